// The help popup: the texts of a help record's interactions and the table of keys mapped to its key functions.
#include "src/input/inputmanager.h"
#include "src/input/keyfunctions.h"
#include "src/screens/helpoverlay.h"

#include "lib/widget/scrollablelist.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Trigger = WidgetHelp::InteractionTriggers;

// The texts of every label below the widget.
std::vector<std::string> labelTexts(WIDGET &widget)
{
	std::vector<std::string> texts;
	std::function<void(WIDGET &)> walk = [&](WIDGET &w)
	{
		if (auto *label = dynamic_cast<W_LABEL *>(&w))
		{
			texts.push_back(label->getString().toStdString());
		}
		for (const auto &child : w.children())
		{
			walk(*child);
		}
	};
	walk(widget);
	return texts;
}

bool contains(const std::vector<std::string> &texts, const std::string &text)
{
	return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(HelpPopup, TriggersAreListedInValueOrderOnePerLine)
{
	const struct
	{
		std::set<Trigger> triggers;
		std::string text;
	} cases[] = {
	    {{}, ""},
	    {{Trigger::Misc}, "Other"},
	    {{Trigger::ClickTapAndHold, Trigger::ClickTap}, "Click/Tap\nClick/Tap and Hold"},
	    {{Trigger::ClickTapAndHold, Trigger::RightClick}, "Right-Click\nClick/Tap and Hold"},
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(to_string(c.triggers), c.text);
	}
}

TEST(HelpPopup, RelatedKeyFunctionsShowTheirCurrentKeysAndThoseWithoutAKeyAreLeftOut)
{
	KeyMappings &mappings = gInputManager().mappings();
	const auto saved = std::vector<KeyMapping>(mappings.all().begin(), mappings.all().end());
	mappings.clear();
	const KeyFunctionConfiguration &functions = keyFunctionConfiguration();
	const KeyFunctionInfo &both = functions.keyFunctionInfoByName("SelectGrouping_1")->get();
	const KeyFunctionInfo &secondaryOnly = functions.keyFunctionInfoByName("AssignGrouping_1")->get();
	const KeyFunctionInfo &unmapped = functions.keyFunctionInfoByName("AddGrouping_1")->get();
	mappings.add(KeyCombination(KEY_IGNORE, KEY_CODE(49)), both, KeyMappingSlot::PRIMARY);
	mappings.add(KeyCombination(KEY_IGNORE, KEY_CODE(50)), both, KeyMappingSlot::SECONDARY);
	mappings.add(KeyCombination(KEY_LCTRL, KEY_CODE(49)), secondaryOnly, KeyMappingSlot::SECONDARY);

	WidgetHelp help;
	help.setTitle("Group 1");
	for (const KeyFunctionInfo *info : {&both, &secondaryOnly, &unmapped})
	{
		help.addRelatedKeyFunction(info->name);
	}
	const auto popup = HelpDisplayForm::make(help);
	ASSERT_NE(popup->m_keyMappingsList, nullptr);
	EXPECT_EQ(popup->m_interactionsList, nullptr);
	const auto texts = labelTexts(*popup->m_keyMappingsList);
	EXPECT_TRUE(contains(texts, "Related Keymappings:"));
	EXPECT_TRUE(contains(texts, both.displayName));
	EXPECT_TRUE(contains(texts, secondaryOnly.displayName)) << "a secondary mapping names its own function";
	EXPECT_FALSE(contains(texts, unmapped.displayName)) << "a function without a key gets no row";
	EXPECT_EQ(popup->idealHeight(), popup->m_keyMappingsList->y() + popup->m_keyMappingsList->height() + 15);

	WidgetHelp titleOnly;
	titleOnly.setTitle("Only a title");
	EXPECT_EQ(HelpDisplayForm::make(titleOnly)->m_keyMappingsList, nullptr);

	mappings.clear();
	for (const KeyMapping &mapping : saved)
	{
		mappings.add(mapping.keys, mapping.info, mapping.slot);
	}
}
} // namespace

// The option-form framework and its value widgets: how a row shares its width, how the wrapper places and shields
// its widget, the order in which conditions are asked, the dropdown picking through its set function,
// the button, and the key-binding editor.
#include "tests/src/titleui/titlefixture.h"

#include "src/titleui/options/audiooptions.h"
#include "src/titleui/widgets/optionsdropdown.h"
#include "src/titleui/widgets/optionsform.h"

#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/textshape.h"
#include "src/input/inputmanager.h"
#include "src/input/keyfunctions.h"
#include "src/titleui/options/controlsoptions.h"

#include <SDL3/SDL.h>
#include <physfs.h>

namespace
{
class FixedName : public VxOptionsChoiceWidget
{
public:
	explicit FixedName(int w) : VxOptionsChoiceWidget(font_regular), ideal(w) {}
	int32_t idealWidth() override { return ideal; }
	int32_t idealHeight() override { return 20; }
	int ideal;
};

class FixedValue : public WIDGET
{
public:
	explicit FixedValue(int w) : WIDGET(WIDG_UNSPECIFIED), ideal(w) {}
	int32_t idealWidth() override { return ideal; }
	int32_t idealHeight() override { return 24; }
	int ideal;
};

struct Row
{
	std::shared_ptr<OptionRow> row;
	std::shared_ptr<FixedName> name;
	std::shared_ptr<OptionsValueChangerWidgetWrapper> wrapper;
};

Row makeRow(int nameWidth, int valueWidth, int16_t indent)
{
	Row r;
	r.name = std::make_shared<FixedName>(nameWidth);
	r.wrapper = std::make_shared<OptionsValueChangerWidgetWrapper>();
	r.wrapper->wrappedWidget = std::make_shared<FixedValue>(valueWidth);
	r.wrapper->attach(r.wrapper->wrappedWidget);
	r.row = OptionRow::make("x.row", r.name, r.wrapper, indent);
	return r;
}
} // namespace

// The name shrinks to 100 pixels first, then the value down to 100; below that the columns overlap.
TEST_F(TitleFixture, OptionRowSharesItsWidth)
{
	struct Case
	{
		int name, value, indent, rowWidth;
		int nameX, nameW, valueX, valueW;
	};
	const Case cases[] = {
	    {80, 150, 2, 278, 21, 80, 127, 150},  // at its ideal width
	    {80, 150, 2, 228, 21, 80, 107, 120},  // the short name cannot shrink: the value loses 30
	    {80, 150, 2, 200, 21, 80, 99, 100},   // the value stops at 100 and overlaps the name
	    {300, 150, 0, 8 + 450 - 250, 1, 100, 107, 100}, // the name loses 200, the value the other 50
	    {80, 40, 0, 8 + 120 - 1, 1, 80, 26, 100},      // a 40-pixel value gets a 100-pixel column
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << "name " << c.name << " value " << c.value << " in " << c.rowWidth);
		Row r = makeRow(c.name, c.value, int16_t(c.indent));
		if (c.rowWidth == 278)
		{
			EXPECT_EQ(r.row->idealWidth(), 278);
		}
		r.row->setGeometry(0, 0, c.rowWidth, 30);
		EXPECT_EQ(r.name->x(), c.nameX);
		EXPECT_EQ(r.name->width(), c.nameW);
		EXPECT_EQ(r.wrapper->x(), c.valueX);
		EXPECT_EQ(r.wrapper->width(), c.valueW);
		EXPECT_EQ(r.name->y(), 5) << "centred in the row";
		EXPECT_EQ(r.wrapper->y(), 3);
	}
	// The last case: the wrapper right-aligns its 40-pixel widget in the 100-pixel column.
	Row r = makeRow(80, 40, 0);
	r.row->setGeometry(0, 0, 127, 30);
	EXPECT_EQ(r.wrapper->wrappedWidget->x(), 60);
	EXPECT_EQ(r.wrapper->wrappedWidget->width(), 40);
}

// A wrapper narrower than its widget cuts it; an unavailable one takes the mouse itself.
TEST_F(TitleFixture, ValueWrapperPlacesAndShieldsItsWidget)
{
	Row r = makeRow(80, 200, 0);
	r.wrapper->setGeometry(0, 0, 120, 24);
	EXPECT_EQ(r.wrapper->wrappedWidget->x(), 0);
	EXPECT_EQ(r.wrapper->wrappedWidget->width(), 120);
	r.wrapper->setGeometry(0, 0, 280, 24);
	EXPECT_EQ(r.wrapper->wrappedWidget->x(), 80);

	W_CONTEXT context;
	context.mx = 150;
	context.my = 10;
	EXPECT_EQ(r.wrapper->findMouseTargetRecursive(&context, WKEY_PRIMARY, false), r.wrapper->wrappedWidget);
	r.wrapper->setUnavailable(true);
	EXPECT_EQ(r.wrapper->findMouseTargetRecursive(&context, WKEY_PRIMARY, false), r.wrapper)
	    << "the value widget gets no mouse input while unavailable";
	r.wrapper->setUnavailable(false);
	EXPECT_EQ(r.wrapper->findMouseTargetRecursive(&context, WKEY_PRIMARY, false), r.wrapper->wrappedWidget);
}

// The hover search highlights a row only over the rows themselves: the margins of a list narrower than the form
// are outside them.
TEST_F(TitleFixture, OptionsFormHighlightsOnlyOverItsRows)
{
	auto form = OptionsForm::make();
	auto dropdown = OptionsDropdown<int>::make([] {
		OptionChoices<int> choices;
		choices.choices = {{"Low", "", 1}, {"High", "", 2}};
		return choices;
	},
	                                           [](const int &) { return true; }, false);
	form->addOptionInternal(OptionInfo("x.first", "First", ""), dropdown, true, 0);
	form->setGeometry(0, 0, 1000, 300);
	form->setMaxListWidth(450); // rows from 275 to 725
	widgRunScreen(W_SCREEN::make());
	auto row = form->optionRow("x.first");
	ASSERT_NE(row, nullptr);
	const int y = row->absolutePosY() - form->absolutePosY() + row->height() / 2;
	const struct
	{
		int x;
		bool over;
	} cases[] = {{500, true}, {275, true}, {725, true}, {274, false}, {726, false}, {100, false}, {-5, false}};
	for (const auto &c : cases)
	{
		W_CONTEXT context;
		context.mx = c.x;
		context.my = y;
		form->findMouseTargetRecursive(&context, WKEY_NONE, false);
		form->run(&context);
		EXPECT_EQ(row->highlighted(), c.over) << "mouse at x " << c.x;
	}
}

// Conditions are all asked for the reasons, in order; the availability stops at the first refusal. Calls chain.
TEST(OptionInfo, ConditionsInOrder)
{
	std::vector<char> asked;
	OptionInfo info("x.y", "Name", "");
	info.addAvailabilityCondition([&](const OptionInfo &) {
		    asked.push_back('a');
		    return OptionInfo::AvailabilityResult{false, "a"};
	    })
	    .addAvailabilityCondition([&](const OptionInfo &) {
		    asked.push_back('b');
		    return OptionInfo::AvailabilityResult{true, "b"};
	    })
	    .setRequiresRestart(true);
	EXPECT_TRUE(info.requiresRestart);
	EXPECT_FALSE(info.isAvailable());
	EXPECT_EQ(asked, std::vector<char>{'a'});
	asked.clear();
	const auto results = info.getAvailabilityResults();
	ASSERT_EQ(results.size(), 2u);
	EXPECT_EQ(results[0].unavailabilityReason, "a");
	EXPECT_TRUE(results[1].available);
	EXPECT_EQ(asked, (std::vector<char>{'a', 'b'}));
	EXPECT_EQ(info.getTranslatedHelpDescription(), "");
	EXPECT_TRUE(OptionInfo("x", "", "").getAvailabilityResults().empty());
	EXPECT_EQ(availableWhenNotInGame(info).unavailabilityReason, "Not editable while in a game.")
	    << "the reason is given even when available";
}

// The set function decides every pick but the first selection; a refused choice is dimmed until the list changes;
// an update with a new index picks it; a list that refreshes always is read again after an accepted pick.
TEST_F(TitleFixture, OptionsDropdownPicksThroughTheSetFunction)
{
	int populated = 0;
	std::vector<int> applied;
	bool accept = true;
	OptionChoices<int> source;
	source.choices = {{"Low", "", 1}, {"High", "Very.", 2}, {"Max", "", 3}};
	source.currentIdx = 1;
	auto dropdown = OptionsDropdown<int>::make([&] { ++populated; return source; },
	                                           [&](const int &v) { applied.push_back(v); return accept; }, true);
	ASSERT_NE(dropdown, nullptr);
	int changes = 0, opened = 0, closed = 0;
	dropdown->addOnChangeHandler([&](WIDGET &) { ++changes; });
	dropdown->addStartingCapturedEditingHandler([&](WIDGET &) { ++opened; });
	dropdown->addEndingCapturedEditingHandler([&](WIDGET &) { ++closed; });
	EXPECT_EQ(dropdown->shownText(), "High");
	EXPECT_TRUE(applied.empty()) << "making the dropdown applies nothing";
	EXPECT_EQ(populated, 1);

	accept = false;
	dropdown->pick(2);
	EXPECT_EQ(applied, std::vector<int>{3});
	EXPECT_EQ(dropdown->shownText(), "High");
	EXPECT_EQ(dropdown->choices().currentIdx, 1u);
	EXPECT_TRUE(dropdown->choices().choices[2].disabled);
	EXPECT_TRUE(std::static_pointer_cast<VxOptionsChoiceWidget>(dropdown->getItem(2))->getDisabled());
	dropdown->pick(2);
	EXPECT_EQ(applied.size(), 1u) << "a dimmed choice is not offered to the set function again";
	EXPECT_EQ(changes, 0);

	accept = true;
	dropdown->pick(0);
	EXPECT_EQ(applied.back(), 1);
	EXPECT_EQ(dropdown->shownText(), "Low");
	EXPECT_EQ(changes, 1);
	EXPECT_EQ(populated, 1);
	source.currentIdx = 0;
	widgRunScreen(W_SCREEN::make()); // the deferred refresh
	widgRunScreen(W_SCREEN::make());
	EXPECT_EQ(populated, 3) << "read after the pick, and again after the rebuild's own pick";
	EXPECT_FALSE(dropdown->choices().choices[2].disabled) << "the list as the source has it now";
	EXPECT_EQ(applied, (std::vector<int>{3, 1, 1})) << "a rebuilt list's selection is a pick too";
	EXPECT_EQ(changes, 2);

	source.currentIdx = 1; // the same choices, another current one: picked as the player would
	dropdown->update(false);
	EXPECT_EQ(applied.back(), 2);
	EXPECT_EQ(dropdown->shownText(), "High");
	EXPECT_EQ(changes, 3);
	widgRunScreen(W_SCREEN::make());

	const auto help = dropdown->getChoiceHelpDescriptions();
	ASSERT_TRUE(help.has_value());
	ASSERT_EQ(help->size(), 1u);
	EXPECT_EQ((*help)[0].displayName, "High");
	EXPECT_EQ(dropdown->getHelpDescriptionForCurrentValue()->helpDescription, "Very.");
	EXPECT_EQ(opened + closed, 0) << "the list never opened";

	// Made to refresh only when forced, the source is not read otherwise.
	auto lazy = OptionsDropdown<int>::make([&] { ++populated; return source; }, [](const int &) { return true; }, false);
	const int before = populated;
	lazy->update(false);
	EXPECT_EQ(populated, before);
	lazy->update(true);
	EXPECT_EQ(populated, before + 1);
}

// The button is set up once when made and again only when an update asks; availability replaces the lock too.
TEST_F(TitleFixture, OptionsButtonIsSetUpByItsUpdateFunction)
{
	int calls = 0;
	auto button = OptionsButton::make([&](OptionsButton &b) { ++calls; b.setString("Open"); }, false);
	ASSERT_NE(button, nullptr);
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(button->idealWidth(), 28 + iV_MeasureTextWidth(VxString::fromUtf8("Open"), font_regular));
	button->update(false);
	EXPECT_EQ(calls, 1);
	button->update(true);
	EXPECT_EQ(calls, 2);
	button->setState(WBUT_LOCK);
	button->informAvailable(false);
	EXPECT_EQ(button->getState() & (WBUT_DISABLED | WBUT_LOCK), unsigned(WBUT_DISABLED));
	button->informAvailable(true);
	EXPECT_EQ(button->getState() & (WBUT_DISABLED | WBUT_LOCK), 0u);
	EXPECT_EQ(OptionsButton::make(nullptr, true), nullptr);
}

// A combination bound to the other slot moves there; one that an always-active function uses is refused and
// changes nothing; the key map is written once when the form that saw a change goes away.
TEST_F(TitleFixture, KeyBindingMovesBetweenSlotsAndRespectsGlobalKeys)
{
	InputManager &input = gInputManager();
	const std::string pathBefore = input.getKeyMapJsonPath();
	input.setKeyMapJsonPath("keymap.json");
	input.resetMappings(true, keyFunctionConfiguration());
	PHYSFS_delete("keymap.json");
	{
		auto untouched = KeyOptionsForm::make();
	}
	EXPECT_FALSE(PHYSFS_exists("keymap.json")) << "no change, nothing written";
	const auto quickSave = keyFunctionConfiguration().keyFunctionInfoByName("QuickSave");
	ASSERT_TRUE(quickSave.has_value());
	auto form = KeyOptionsForm::make();
	auto editor = OptionsKeyBindingsEdit::make(form, input, quickSave->get());
	const auto text = [&](KeyMappingSlot slot) { return editor->slotButton(slot)->text(); };
	EXPECT_EQ(text(KeyMappingSlot::PRIMARY), "F7");
	EXPECT_FALSE(editor->slotButton(KeyMappingSlot::SECONDARY)->visible()) << "one default binding: one button";
	int changes = 0;
	editor->addOnChangeHandler([&](WIDGET &) { ++changes; });

	EXPECT_TRUE(editor->onPushedKeyCombo(KeyMappingSlot::SECONDARY, KeyMappingInput(KEY_F7), std::nullopt));
	EXPECT_EQ(text(KeyMappingSlot::PRIMARY), "");
	EXPECT_EQ(text(KeyMappingSlot::SECONDARY), "F7");
	EXPECT_EQ(changes, 1);
	editor->setGeometry(0, 0, 300, 40);
	EXPECT_TRUE(editor->slotButton(KeyMappingSlot::SECONDARY)->visible());
	EXPECT_EQ(editor->idealWidth(), 230);

	EXPECT_FALSE(editor->onPushedKeyCombo(KeyMappingSlot::PRIMARY, KeyMappingInput(KEY_RETURN), KEY_LALT))
	    << "the full-screen switch keeps its keys";
	EXPECT_EQ(text(KeyMappingSlot::PRIMARY), "");
	EXPECT_EQ(changes, 1);
	ASSERT_TRUE(input.mappings().get("ToggleFullscreen", KeyMappingSlot::PRIMARY).has_value());

	form->mappingsChanged = true;
	editor.reset();
	form.reset();
	EXPECT_TRUE(PHYSFS_exists("keymap.json"));
	input.resetMappings(true, keyFunctionConfiguration());
	input.setKeyMapJsonPath(pathBefore);
}

// The slot button lets its rendered text go once it has not been drawn for 100 ms.
TEST_F(TitleFixture, KeyBindingTextIsReleasedWhenNotDrawn)
{
	InputManager &input = gInputManager();
	input.resetMappings(true, keyFunctionConfiguration());
	auto form = KeyOptionsForm::make();
	auto editor = OptionsKeyBindingsEdit::make(form, input, keyFunctionConfiguration().keyFunctionInfoByName("QuickSave")->get());
	const auto &button = editor->slotButton(KeyMappingSlot::PRIMARY);
	button->setGeometry(0, 0, 110, button->idealHeight());
	button->display(0, 0);
	EXPECT_TRUE(button->holdsRenderedText());
	SDL_Delay(150);
	button->run(nullptr);
	EXPECT_FALSE(button->holdsRenderedText());
}

namespace
{
// An interface sheet whose track picture (142) is 120 x 20; the slider reads only the sizes. The sheet is never
// freed: it was not loaded, so the sheet registry would refuse it.
class SliderSheet
{
public:
	SliderSheet() : saved(IntImages)
	{
		static IMAGEFILE *const sheet = [] {
			auto *made = new IMAGEFILE;
			made->imageDefs.resize(IMAGE_FRONTEND_SLIDER_KNOB + 1);
			made->imageDefs[IMAGE_FRONTEND_SLIDER].ImageWidth = 120;
			made->imageDefs[IMAGE_FRONTEND_SLIDER].ImageHeight = 20;
			return made;
		}();
		IntImages = sheet;
	}
	~SliderSheet() { IntImages = saved; }

private:
	IMAGEFILE *saved;
};
} // namespace

// A slider starts at the stop of the stored value and shows that stop's value, not the stored one; the room kept
// for the number fits the wider bound.
TEST_F(TitleFixture, OptionsSliderStartsAtTheStopOfTheStoredValue)
{
	SliderSheet sheet;
	const struct
	{
		int minValue, maxValue, step, stored;
		uint16_t stops, position;
		const char *shown, *sample;
	} cases[] = {
	    {0, 100, 1, 37, 100, 37, "37", "444"},
	    {8, 64, 4, 10, 14, 0, "8", "44"},
	    {0, 10, 3, 9, 3, 3, "9", "44"},
	    {-100, 100, 1, 0, 200, 100, "0", "4444"},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.minValue);
		const int stored = c.stored;
		auto slider = OptionsSlider::make(c.minValue, c.maxValue, c.step, [stored] { return stored; }, nullptr, false);
		ASSERT_NE(slider, nullptr);
		EXPECT_EQ(slider->sliderWidget().numStops, c.stops);
		EXPECT_EQ(slider->sliderWidget().pos, c.position);
		EXPECT_EQ(slider->shownValueText().toUtf8(), c.shown);
		EXPECT_EQ(slider->idealWidth(), 30 + 120 + iV_MeasureTextWidth(VxString(c.sample), font_regular) + 2);
	}
	// A bad range or getter makes no slider.
	EXPECT_EQ(OptionsSlider::make(5, 5, 1, [] { return 5; }, nullptr, false), nullptr);
	EXPECT_EQ(OptionsSlider::make(0, 5, 1, nullptr, nullptr, false), nullptr);
	EXPECT_EQ(OptionsSlider::make(0, 5, 0, [] { return 0; }, nullptr, false), nullptr);
	IntImages = nullptr;
	EXPECT_EQ(OptionsSlider::make(0, 5, 1, [] { return 0; }, nullptr, false), nullptr);
}

// A move applies the stop's value first and runs the added handlers after; a refresh moves only the knob, and only
// when forced or always refreshed.
TEST_F(TitleFixture, OptionsSliderAppliesMovesAndRefreshesOnlyItsKnob)
{
	SliderSheet sheet;
	int stored = 200;
	std::vector<std::string> calls;
	auto slider = OptionsSlider::make(
	    100, 5000, 100, [&stored] { return stored; },
	    [&stored, &calls](int v) {
		    stored = v;
		    calls.push_back("set " + std::to_string(v));
	    },
	    false);
	ASSERT_NE(slider, nullptr);
	slider->addOnChangeHandler([&](WIDGET &w) {
		calls.push_back(&w == &slider->sliderWidget() ? "handler on the track" : "handler on something else");
	});
	slider->sliderWidget().setPosition(4);
	EXPECT_EQ(calls, (std::vector<std::string>{"set 500", "handler on the track"}));
	EXPECT_EQ(slider->shownValueText().toUtf8(), "500");

	stored = 1000;
	slider->update(false);
	EXPECT_EQ(slider->sliderWidget().pos, 4) << "not forced, not always refreshed";
	slider->update(true);
	EXPECT_EQ(slider->sliderWidget().pos, 9);
	EXPECT_EQ(slider->shownValueText().toUtf8(), "500") << "the number follows only the player's moves";

	auto always = OptionsSlider::make(0, 100, 1, [&stored] { return stored / 100; }, nullptr, true);
	always->update(false);
	EXPECT_EQ(always->sliderWidget().pos, 10);
}

// The track keeps its own width in a wide row and shrinks with a narrow one; the number is cut only when the row
// has no room for it.
TEST_F(TitleFixture, OptionsSliderFitsItsTrackAndNumberToTheRow)
{
	SliderSheet sheet;
	auto slider = OptionsSlider::make(0, 100, 1, [] { return 37; }, nullptr, false);
	ASSERT_NE(slider, nullptr);
	const struct
	{
		int rowWidth, trackWidth;
		bool cut;
	} cases[] = {{400, 120, false}, {100, 80, true}, {15, -5, true}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.rowWidth);
		slider->setGeometry(0, 0, c.rowWidth, 40);
		EXPECT_EQ(slider->sliderWidget().width(), c.trackWidth);
		EXPECT_EQ(slider->sliderWidget().y(), (40 - 20) / 2);
		slider->display(0, 0);
		EXPECT_EQ(slider->valueTextTruncated(), c.cut);
	}
}

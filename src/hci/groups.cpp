// The unit-groups bar and its buttons.
#include "src/hci/groups.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/listwidget.h"
#include "src/hci/controlgroups.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/objects_stats.h"
#include "src/input/keybind.h"
#include "src/objects/droid.h"
#include "src/objects/experience.h"
#include "src/objects/group.h"
#include "src/objects/objmem.h"
#include "src/objects/selection.h"
#include "src/objects/unitstats.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

// Counts the selected player's units by group and draws a button for each of ten groups. The form
// creates one controller and hands it to the buttons, so they all read and write the same ten
// records. A recount replaces the sizes, body points and pictured design but leaves the damage
// fields alone. Damage reported between draws piles up in the record until the button's next draw
// turns it into a fading red glow and clears it. The form must be initialised before counts or
// damage reach it, because that step creates the controller.
std::shared_ptr<GroupsForum> groupsUI;

namespace
{
constexpr uint16_t IMAGE_GROUP_GLOW = 448;

// A translated format may be longer than any fixed buffer would hold: the text is measured first.
VxString formatNumberToVxString(const char *format, size_t value)
{
	// With no buffer and size 0, snprintf writes nothing and returns the length without the
	// terminator: "Group %zu" with 5 gives 7. The format must hold a single conversion, for a
	// size_t.
	const int length = snprintf(nullptr, 0, format, value);
	if (length <= 0)
	{
		return VxString();
	}
	std::string text(size_t(length), '\0');
	snprintf(text.data(), text.size() + 1, format, value);
	return VxString::fromUtf8(text);
}

// Units of the same design have equal signatures.
std::vector<uint32_t> designSignature(const DROID &droid)
{
	// Only the weapon slots in use are appended, so leftovers in unused slots cannot split one
	// design in two. Order counts: the same two weapons swapped give another signature.
	std::vector<uint32_t> signature(std::begin(droid.asBits), std::end(droid.asBits));
	for (unsigned i = 0; i < droid.numWeaps; ++i)
		signature.push_back(droid.asWeaps[i].nStat);
	return signature;
}

class GroupButton : public DynamicIntFancyButton
{
public:
	GroupButton(std::shared_ptr<GroupsUIController> controller_, size_t groupNumber_)
	    : controller(std::move(controller_)), groupNumber(groupNumber_)
	{
		frameStyle = 1;
	}
	static std::shared_ptr<GroupButton> make(const std::shared_ptr<GroupsUIController> &controller, size_t number)
	{
		auto button = std::make_shared<GroupButton>(controller, number);
		button->groupNumberLabel = button->addLabel(2, 3, formatNumberToVxString("%zu", number).toUtf8());
		button->groupCountLabel = button->addLabel(42, 28, "");
		button->groupRepairLabel = button->addLabel(0, 0, "");
		button->groupRepairLabel->fontID = font_regular;
		button->groupRepairLabel->fontColour = pal_RGBA(255, 0, 0, 255);
		button->setTip(_("Select / Assign Group Number: ") + std::to_string(number));
		WidgetHelp help;
		help.setTitle(formatNumberToVxString(_("Group %zu"), number).toUtf8());
		using Trigger = WidgetHelp::InteractionTriggers;
		help.addInteraction({Trigger::ClickTap},
		                    formatNumberToVxString(_("Select the Units in Group %zu"), number).toUtf8());
		help.addInteraction({Trigger::RightClick, Trigger::ClickTapAndHold},
		                    formatNumberToVxString(_("Assign Selected Units to Group %zu"), number).toUtf8());
		help.addInteraction({Trigger::Misc}, _("Center Camera on this Group by clicking or tapping twice"));
		help.addRelatedKeyFunction("SelectGrouping_" + std::to_string(number));
		help.addRelatedKeyFunction("AssignGrouping_" + std::to_string(number));
		help.addRelatedKeyFunction("AddGrouping_" + std::to_string(number));
		button->setHelp(help);
		return button;
	}
	bool isSelected() const override { return false; }
	void clickPrimary() override { kf_SelectGrouping(unsigned(groupNumber)); }
	void clickSecondary(bool) override { assignObjectToGroup(selectedPlayer, unsigned(groupNumber), true); }
	ImdObject faceObject(AtlasImage *) const override
	{
		// Points into the shared controller's fixed array, so the address holds while the button
		// keeps its controller, and a recount changes the picture in place.
		return {IMDTYPE_DROIDTEMPLATE, &controller->groups[groupNumber].displayTemplate};
	}
	void display(int xOffset, int yOffset) override;

private:
	std::shared_ptr<W_LABEL> addLabel(int x, int y, const std::string &text)
	{
		auto label = std::make_shared<W_LABEL>();
		attach(label);
		label->setGeometry(x, y, 16, 16);
		label->setString(VxString::fromUtf8(text));
		// The labels lie over the button and let the pointer through, so a click on a number still
		// reaches the button.
		label->setTransparentToMouse(true);
		return label;
	}

	std::shared_ptr<GroupsUIController> controller;
	std::shared_ptr<W_LABEL> groupNumberLabel, groupCountLabel, groupRepairLabel;
	size_t groupNumber;
	uint32_t lastUpdatedGlowTime = 0;
};

void GroupButton::display(int xOffset, int yOffset)
{
	ASSERT_OR_RETURN(, groupNumber < 10, "Invalid group index (%zu); max: (%zu)", groupNumber, size_t(10));
	GroupInfo &info = controller->groups[groupNumber];
	if (info.damageThisTick > 0)
	{
		// Share of the group's body points lost since the last draw: 150 of 1000 give 15, while a
		// lost unit gives 100 at once. The test avoids a division by zero, and the cap at 100
		// keeps the cast to eight bits from wrapping.
		const uint64_t percent = info.totalBodyPoints > 0 ? info.damageThisTick * 100 / info.totalBodyPoints : 0;
		const uint8_t strength = info.unitsLostThisTick > 0 ? 100 : uint8_t(std::min<uint64_t>(percent, 100));
		// A weaker hit must not dim a stronger glow that is still fading: 15 after 60 leaves 60.
		info.lastDamageGlow = std::max(info.lastDamageGlow, strength);
		lastUpdatedGlowTime = realTime;
		// Cleared so that the next draw sees only new damage; otherwise the fading branch would
		// never be reached.
		info.damageThisTick = 0;
		info.unitsLostThisTick = 0;
	}
	else if (info.lastDamageGlow > 0 && realTime - lastUpdatedGlowTime > 100)
	{
		// The glow loses 50 a second in whole numbers. Waiting for more than 100 ms makes each
		// step at least 5 (101 * 50 / 1000); stepping at every 16 ms frame would round to 0 and
		// the glow would never fade.
		const uint32_t drop = (realTime - lastUpdatedGlowTime) * 50 / 1000;
		info.lastDamageGlow = uint8_t(info.lastDamageGlow > drop ? info.lastDamageGlow - drop : 0);
		lastUpdatedGlowTime = realTime;
	}
	const int x = xOffset + this->x(), y = yOffset + this->y();
	if (info.numberInGroup > 0 || info.numberInRepair > 0)
	{
		// The design's picture in the group frame, with no hover highlight: the bar shows a press, not the pointer.
		displayIMD(AtlasImage(), faceObject(nullptr), xOffset, yOffset);
		groupCountLabel->setString(
		    formatNumberToVxString("%zu", size_t(info.numberInGroup)));
		const int countWidth = widgTextWidth(groupCountLabel->getString().toStdString(), font_regular);
		const int repairWidth = widgTextWidth(groupRepairLabel->getString().toStdString(), font_regular);
		// Up to 16 wide, the count starts at 42; a wider one moves left to keep its right edge at
		// 58. The repair text shifts it further by its own width: a count 20 wide with a repair
		// text 12 wide starts at 58 - 20 - 12 = 26.
		groupCountLabel->setGeometry((countWidth <= 16 ? 42 : 58 - countWidth) - repairWidth, groupCountLabel->y(),
		                             groupCountLabel->width(), groupCountLabel->height());
	}
	else
	{
		groupCountLabel->setString("");
		displayBlank(xOffset, yOffset, false);
	}
	if (info.numberInRepair > 0)
	{
		groupRepairLabel->setString(
		    formatNumberToVxString("+%zu", size_t(info.numberInRepair)));
		// Placed from the count label's new position, so this has to follow the count's own
		// placement.
		groupRepairLabel->setGeometry(groupCountLabel->x() +
		                                  widgTextWidth(groupCountLabel->getString().toStdString(), font_regular),
		                              groupCountLabel->y(), groupRepairLabel->width(), groupRepairLabel->height());
	}
	else
	{
		groupRepairLabel->setString("");
	}
	// The atlas pointer is null after the interface shuts down, and the index is checked against
	// the atlas size. The glow value, at most 100, serves as the alpha, so the picture stays
	// visible underneath.
	if (info.lastDamageGlow > 0 && IntImages != nullptr && IMAGE_GROUP_GLOW < IntImages->imageDefs.size())
	{
		iV_DrawAtlasImageScaled(IntImages, IMAGE_GROUP_GLOW, float(x), float(y),
		                        pal_RGBA(170, 0, 0, info.lastDamageGlow), std::nullopt,
		                        pie_ScreenOrthoMatrix());
	}
}
} // namespace

void GroupsUIController::updateData()
{
	ASSERT_OR_RETURN(, selectedPlayer < MAX_PLAYERS, "selectedPlayer: %u", selectedPlayer);
	struct Count
	{
		uint64_t inGroup = 0, inRepair = 0, body = 0;
		std::map<std::vector<uint32_t>, size_t> designs;
		size_t best = 0;
		const DROID *shown = nullptr;
	};
	// Tallies start from zero on each run and only the totals are copied at the end, so the glow
	// and damage fields of the records survive a recount.
	std::array<Count, 10> counts;
	for (const DROID *droid : apsDroidLists[selectedPlayer])
	{
		// Repair is counted apart from membership: a unit with both numbers set counts in both.
		if (droid->repairGroup < 10)
			++counts[droid->repairGroup].inRepair;
		unsigned group = droid->group;
		if (group >= 10)
		{
			// A unit without a group of its own counts with its commander's group. This test must
			// come first, since it guards the two pointers followed on the next line; 255 stands
			// for no group.
			const bool commanded = hasCommander(droid);
			group = commanded ? droid->psGroup->psCommander->group : 255;
			if (group >= 10)
				continue;
		}
		Count &count = counts[group];
		const size_t same = ++count.designs[designSignature(*droid)];
		// Strictly greater, so on a tie the design that got there first stays: for units A, B, B,
		// A the picture is B, as the second A only equals its 2.
		if (same > count.best)
		{
			count.best = same;
			count.shown = droid;
		}
		++count.inGroup;
		count.body += droid->originalBody;
	}
	for (size_t g = 0; g < 10; ++g)
	{
		GroupInfo &info = groups[g];
		info.numberInGroup = counts[g].inGroup;
		info.numberInRepair = counts[g].inRepair;
		info.totalBodyPoints = counts[g].body;
		// An empty group keeps its last design, which the button still draws while units are away
		// for repair.
		if (counts[g].inGroup > 0 && counts[g].shown != nullptr)
			templateFromDroid(counts[g].shown, &info.displayTemplate);
	}
}

void GroupsForum::initialize()
{
	groupsUIController = std::make_shared<GroupsUIController>();
	id = IDINT_GROUPS_FORM;
	setCalcLayout(
	    [](WIDGET *widget)
	    {
		    // Centres a layout 640 wide: on a screen 1920 wide, c is 640 and the form starts at
		    // 784.
		    const int c = (widgScreenWidth() - 640) / 2, h = widgScreenHeight();
		    widget->setGeometry({c + 144, h - 96, c + 464, h - 21});
	    });
	groupsList = IntListTabWidget::make(TAB_ALIGN_RIGHT);
	attach(groupsList);
	groupsList->setChildSize(60, 92);
	groupsList->setChildSpacing(2, 2);
	groupsList->setTitle(VxString::fromUtf8(std::string(_("Unit Groups:")) + " "));
	groupsList->setGeometry({6, 6, 314, 115});
	// Group 0 comes last. updateSelectedGroup turns a group number into a position by this same
	// order, so the two must change together.
	for (size_t n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0})
	{
		auto cell = makeEmptyWidget();
		groupsList->attach(cell);
		groupsList->addWidgetToLayout(cell);
		auto button = GroupButton::make(groupsUIController, n);
		cell->attach(button);
		button->setGeometry({0, 0, 60, 46});
	}
	WidgetHelp barHelp;
	barHelp.setTitle(_("Unit Groups"));
	barHelp.setDescription(
	    std::string(_("View and configure groups of units, which can be quickly selected and ordered.")) + "\n\n" +
	    _("Group buttons will glow red when units are lost (or taking lots of damage)."));
	using Trigger = WidgetHelp::InteractionTriggers;
	barHelp.addInteraction({Trigger::ClickTap}, _("Select a Group"));
	barHelp.addInteraction({Trigger::RightClick, Trigger::ClickTapAndHold}, _("Assign Selected Units to a Group"));
	barHelp.addInteraction({Trigger::Misc},
	                       _("Center Camera on a Group by clicking or tapping twice on the group button"));
	setHelp(barHelp);
}

void GroupsForum::updateData()
{
	groupsUIController->updateData();
}

void GroupsForum::updateSelectedGroup(size_t groupNumber)
{
	const size_t position = groupNumber == 0 ? 9 : groupNumber - 1;
	if (!groupsList || position >= groupsList->childrenSize())
		return;
	// The last column has no gap after it, hence the + 2: a width of 308 gives 310 / 62 = 5
	// columns. With one row, group 8 at position 7 is then on page 7 / 5 = 1, counted from 0. The
	// numbers repeat the cell size and spacing set in initialize and must match them.
	const int columns = std::max(1, (groupsList->list().width() + 2) / (60 + 2));
	const int rows = std::max(1, (groupsList->list().height() + 2) / (92 + 2));
	groupsList->setCurrentPage(position / size_t(columns * rows));
}

void GroupsForum::addGroupDamageForCurrentTick(size_t groupNumber, uint64_t damage, bool unitDestroyed)
{
	if (groupNumber >= 10)
		return;
	GroupInfo &info = groupsUIController->groups[groupNumber];
	info.damageThisTick += damage;
	if (unitDestroyed)
	{
		++info.unitsLostThisTick;
		// The button looks at losses only when the damage is above 0, so a loss reported without
		// damage is raised to 1.
		info.damageThisTick = std::max<uint64_t>(info.damageThisTick, 1);
	}
}

void GroupsForum::addCommanderGroupDamageForCurrentTick(const DROID *commander, uint64_t damage, bool unitDestroyed)
{
	// Follows the rule of the count: damage to a commanded unit goes to the commander's group, if
	// it has one.
	if (commander != nullptr && commander->group < 10)
		addGroupDamageForCurrentTick(commander->group, damage, unitDestroyed);
}

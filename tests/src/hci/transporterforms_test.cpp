// The transporter panels: which transporters and units they list, loading and unloading through them, the capacity
// label, the launch button and closing.
#include "../structure/structureworld.h"

#include "src/droid/action.h"
#include "src/hci/hci.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/intforms.h"
#include "src/objects/missionlists.h"
#include "src/hci/missiontimer.h"
#include "src/objects/group.h"
#include "src/structure/transporter.h"
#include "src/hci/transporterforms.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/widget/listwidget.h"
#include "lib/widget/screen.h"

namespace
{
// Drives the transporter panels through their click handler and reads the result back from the
// widgets, found by id, and from the droids' groups. List buttons have consecutive ids from a
// start id, and their userData points at the listed droid, so start id plus position identifies a
// row. Off-world tests fill the mission droid lists, while on-map tests pass the transporter in.
// The current transporter, the interface mode, the screen and the mission are globals, which the
// fixture or the test itself sets and puts back.
class TransporterForms : public StructureWorld
{
protected:
	void SetUp() override
	{
		StructureWorld::SetUp();
		psWScreen = W_SCREEN::make();
		intMode = INT_TRANSPORTER;
	}
	void TearDown() override
	{
		// The widgets hold pointers to droids, so the screen goes before the droids do.
		psWScreen.reset();
		intMode = INT_NORMAL;
		transporterReset();
		// The mission lists outlive the test; entries left in them would turn up in the next
		// test's panels.
		for (auto &list : mission.apsDroidLists)
		{
			list.clear();
		}
		bMultiPlayer = false;
		StructureWorld::TearDown();
	}

	// A transporter waiting off world.
	DROID *waitingTransporter(const char *name)
	{
		DROID *t = makeDroid(0, DROID_SUPERTRANSPORTER, false);
		droidSetName(t, name);
		// Cargo is held as members of the transporter's group, so a transporter needs a group
		// before anything can be loaded.
		grpCreate()->add(t);
		addDroid(t, mission.apsDroidLists);
		return t;
	}
	DROID *waitingUnit(uint32_t body = 100)
	{
		DROID *d = makeDroid(0, DROID_WEAPON, false);
		// With a full body of 100, the body value is also the percentage the repair bar shows: 37
		// gives a bar of 37.
		d->originalBody = 100;
		d->body = body;
		addDroid(d, mission.apsDroidLists);
		return d;
	}
	// Null means either no such widget or a widget without an object, so the tests look the widget
	// up directly when they check that a button is absent.
	static void *objectOf(uint32_t id)
	{
		WIDGET *psWidget = widgGetFromID(psWScreen, id);
		return psWidget != nullptr ? psWidget->userData : nullptr;
	}
};

TEST_F(TransporterForms, OffWorldPanelsListTransportersCargoAndWaitingUnitsAndLoadThroughAClick)
{
	DROID *flying = waitingTransporter("flying");
	DROID *second = waitingTransporter("second");
	DROID *first = waitingTransporter("first"); // newest first in the list
	// The one in flight was added first and so is last in the list; leaving it out shortens the
	// row of buttons without shifting the other two.
	flying->action = DACTION_TRANSPORTIN;
	DROID *damaged = waitingUnit(37);
	DROID *healthy = waitingUnit();
	setCurrentTransporter(first, true);
	// This third unit goes straight aboard, so it appears in the contents and not among the
	// waiting units.
	transporterAddDroid(first, waitingUnit());

	ASSERT_TRUE(intAddTransporter(nullptr, true));
	EXPECT_EQ(currentTransporter(), first) << "the first transporter not in flight";
	EXPECT_EQ(objectOf(IDTRANS_START), first);
	EXPECT_EQ(objectOf(IDTRANS_START + 1), second);
	EXPECT_EQ(widgGetFromID(psWScreen, IDTRANS_START + 2), nullptr) << "no button for one in flight";
	EXPECT_EQ(widgGetButtonState(psWScreen, IDTRANS_START), unsigned(WBUT_LOCK));
	EXPECT_NE(widgGetFromID(psWScreen, IDTRANS_LAUNCH), nullptr) << "off world the launch button sits in the contents";
	EXPECT_NE(widgGetFromID(psWScreen, IDTRANS_CONTSTART), nullptr);
	EXPECT_EQ(widgGetFromID(psWScreen, IDTRANS_CONTSTART + 1), nullptr);
	EXPECT_EQ(objectOf(IDTRANS_DROIDSTART), healthy);
	EXPECT_EQ(objectOf(IDTRANS_DROIDSTART + 1), damaged);
	// The bar shares its offset with the unit's button, here 1 for the damaged unit, and is a
	// child of that button.
	auto *bar = dynamic_cast<W_BARGRAPH *>(widgGetFromID(psWScreen, IDTRANS_REPAIRBARSTART + 1));
	ASSERT_NE(bar, nullptr);
	EXPECT_EQ(bar->majorSize, 37);
	EXPECT_EQ(bar->parent().get(), widgGetFromID(psWScreen, IDTRANS_DROIDSTART + 1));
	EXPECT_EQ(bar->majorColour.rgba, pal_Colours[69].rgba);
	EXPECT_EQ(bar->minorColour.rgba, pal_Colours[70].rgba);

	intHandleTransporterClick(IDTRANS_DROIDSTART + 1);
	EXPECT_EQ(damaged->psGroup, first->psGroup) << "loaded";
	EXPECT_EQ(objectOf(IDTRANS_DROIDSTART + 1), damaged) << "the panels wait for the refresh the loading asks for";
	// Loading only asks for a refresh; the rebuild happens here, outside the click handler. The
	// damaged unit then leaves the available list and becomes the second entry of the contents.
	intDoScreenRefresh();
	EXPECT_EQ(objectOf(IDTRANS_DROIDSTART), healthy) << "the available list is rebuilt";
	EXPECT_EQ(widgGetFromID(psWScreen, IDTRANS_DROIDSTART + 1), nullptr);
	EXPECT_NE(widgGetFromID(psWScreen, IDTRANS_CONTSTART + 1), nullptr);

	intHandleTransporterClick(IDTRANS_START + 1);
	EXPECT_EQ(currentTransporter(), second);
	EXPECT_EQ(widgGetFromID(psWScreen, IDTRANS_CONTSTART), nullptr) << "the second one is empty";
	// Back on the ground, this one counts again, so three transporters are available at positions
	// 0 to 2. Position 5 is still past the end, and the click clears the current transporter
	// instead of keeping the old one.
	flying->action = DACTION_NONE;
	intHandleTransporterClick(IDTRANS_START + 5);
	EXPECT_EQ(currentTransporter(), nullptr) << "no transporter has that button";
}

TEST_F(TransporterForms, UnloadingAButtonClosesUpTheCargoListAndTheCloseButtonsCloseTheirPanels)
{
	DROID *t = makeDroid(0, DROID_SUPERTRANSPORTER);
	t->pos = {16 * 128, 16 * 128, 0};
	grpCreate()->add(t);
	setCurrentTransporter(t, false);
	std::vector<DROID *> cargo;
	for (int i = 0; i < 3; ++i)
	{
		cargo.push_back(makeDroid(0));
		transporterAddDroid(t, cargo.back());
	}
	ASSERT_TRUE(intAddTransporter(t, false));
	EXPECT_EQ(widgGetFromID(psWScreen, IDTRANS_DROIDS), nullptr) << "no waiting units on the map";
	EXPECT_EQ(widgGetFromID(psWScreen, IDTRANS_LAUNCH), nullptr);
	// The cargo list runs newest first: cargo[2], cargo[1], cargo[0]. The middle unit has the same
	// position in either direction.
	EXPECT_EQ(objectOf(IDTRANS_CONTSTART + 1), cargo[1]);

	intHandleTransporterClick(IDTRANS_CONTSTART + 1);
	EXPECT_EQ(cargo[1]->psGroup, nullptr) << "unloaded";
	EXPECT_TRUE(cargo[1]->selected);
	// With the middle one gone, cargo[0] moves up from position 2 to 1, so a button id names a
	// position and not a lasting unit.
	EXPECT_EQ(objectOf(IDTRANS_CONTSTART), cargo[2]);
	EXPECT_EQ(objectOf(IDTRANS_CONTSTART + 1), cargo[0]);
	EXPECT_EQ(widgGetFromID(psWScreen, IDTRANS_CONTSTART + 2), nullptr);

	cargo[0]->selected = true; // on its way out: hidden from the list
	// Setting the flag changes no widget by itself, so the contents form is built again; of the
	// two units left, only cargo[2] is still shown.
	intAddTransContentsForm();
	EXPECT_EQ(widgGetFromID(psWScreen, IDTRANS_CONTSTART + 1), nullptr);

	// The order alone marks the transporter as leaving. It is taken back after the click so that
	// it does not affect the steps that follow.
	t->order.type = DORDER_TRANSPORTOUT;
	intHandleTransporterClick(IDTRANS_CONTSTART);
	EXPECT_EQ(cargo[2]->psGroup, t->psGroup) << "nothing unloads while it flies";
	t->order.type = DORDER_NONE;

	// A closing form can still be found by its id while its animation runs, so finding it does not
	// prove that it is open. The result is also false when there is no such form.
	auto closing = [](uint32_t id)
	{
		auto *form = dynamic_cast<IntFormAnimated *>(widgGetFromID(psWScreen, id));
		return form != nullptr && form->isClosing();
	};
	intHandleTransporterClick(IDTRANS_CONTCLOSE);
	EXPECT_TRUE(closing(IDTRANS_CONTENTFORM)) << "the panel closes with its animation";
	EXPECT_FALSE(closing(IDTRANS_FORM));
	// Closing the main panel also ends the transporter mode and drops the current transporter;
	// closing the contents before it left the main panel open.
	intHandleTransporterClick(IDTRANS_CLOSE);
	EXPECT_TRUE(closing(IDTRANS_FORM));
	EXPECT_EQ(intMode, INT_NORMAL);
	EXPECT_EQ(currentTransporter(), nullptr);
	// Opened again while the old panels still close, the new ones replace them without an opening animation.
	ASSERT_TRUE(intAddTransporter(t, false));
	EXPECT_FALSE(closing(IDTRANS_FORM));
	for (uint32_t id : {uint32_t(IDTRANS_FORM), uint32_t(IDTRANS_CONTENTFORM)})
	{
		EXPECT_FALSE(static_cast<IntFormAnimated *>(widgGetFromID(psWScreen, id))->childrenSuppressed) << id;
	}
}

TEST_F(TransporterForms, CapacityLabelAndLaunchButtonFollowTheLoad)
{
	bMultiPlayer = true;
	DROID *t = makeDroid(0, DROID_SUPERTRANSPORTER);
	grpCreate()->add(t);
	setCurrentTransporter(t, false);
	for (int i = 0; i < 3; ++i)
	{
		transporterAddDroid(t, makeDroid(0));
	}
	ASSERT_TRUE(intAddTransporter(t, false));
	WIDGET *label = widgGetFromID(psWScreen, IDTRANS_CAPACITY);
	ASSERT_NE(label, nullptr);
	// The label starts at zero whatever is aboard; its update callback, called by hand here, puts
	// in the real count of 3.
	EXPECT_EQ(label->getString(), "00/10");
	updateCapacityLabel(label, nullptr);
	EXPECT_EQ(label->getString(), "03/10");
	// The call reports success although it adds no button, so its result does not tell whether a
	// button exists.
	EXPECT_TRUE(intAddTransporterLaunchButton(t));
	EXPECT_EQ(widgGetFromID(psWScreen, IDTRANS_LAUNCH), nullptr) << "never in a multiplayer game";
	intRemoveTransporterForms(false);
	bMultiPlayer = false;

	// Six more join the three already aboard, which makes nine, one short of the capacity of ten.
	for (int i = 0; i < 6; ++i)
	{
		transporterAddDroid(t, makeDroid(0));
	}
	ASSERT_TRUE(intAddTransporterLaunchButton(t));
	WIDGET *launch = widgGetFromID(psWScreen, IDTRANS_LAUNCH);
	ASSERT_NE(launch, nullptr);
	EXPECT_EQ(launch->userData2, 231761u) << "nine aboard: steady";
	DROID *last = makeDroid(0);
	transporterAddDroid(t, last);
	// Loading updates the existing button directly; no form is rebuilt between the two checks.
	EXPECT_EQ(launch->userData2, 1280337u) << "the tenth fills it: flashing";
	transporterRemoveDroid(t, last, ModeImmediate);
	EXPECT_EQ(launch->userData2, 231761u);

	// Fills the last place again before the button is recreated, so the flashing has to come from
	// adding the button and not from the loading.
	transporterAddDroid(t, makeDroid(0));
	intDeleteTransporterLaunchButton();
	ASSERT_TRUE(intAddTransporterLaunchButton(t));
	// The earlier pointer belonged to the deleted button, so the new one has to be looked up.
	launch = widgGetFromID(psWScreen, IDTRANS_LAUNCH);
	EXPECT_EQ(launch->userData2, 1280337u) << "added for a full transporter: flashing at once";

	// A bare widget with the right id is enough to represent an open object list, as the reset
	// removes it by id.
	auto objectList = std::make_shared<WIDGET>();
	objectList->id = IDINT_OBJECT_LIST;
	psWScreen->psForm->attach(objectList);
	intMode = INT_OBJECT;
	intHandleTransporterLaunch();
	EXPECT_EQ(widgGetFromID(psWScreen, IDINT_OBJECT_LIST), nullptr) << "launching resets the whole interface";
	EXPECT_EQ(intMode, INT_NORMAL);
	// The launch button itself survives the reset: the same pointer is used again, now steady and
	// locked until the launch button is reset.
	EXPECT_EQ(launch->userData2, 231761u);
	EXPECT_EQ(widgGetButtonState(psWScreen, IDTRANS_LAUNCH), unsigned(WBUT_LOCK));
	intResetTransporterLaunchButton();
	EXPECT_EQ(widgGetButtonState(psWScreen, IDTRANS_LAUNCH), 0u);
}
// A rebuild of the mission timers (after the in-game menu, a load) puts the launch button up for a transporter
// standing on the map where the player launches it: outside the reinforcement missions, and at the home base of a
// campaign's start while no reinforcement is on its way.
TEST_F(TransporterForms, TheTimersRebuiltGiveTheLaunchButtonBackWhereThePlayerLaunches)
{
	// The fixture starts in transporter mode, but this case is about the timers being rebuilt with
	// no panel open.
	intMode = INT_NORMAL;
	DROID *t = makeDroid(0, DROID_TRANSPORTER);
	grpCreate()->add(t);
	const struct
	{
		LEVEL_TYPE type;
		bool launchButton;
	} cases[] = {
	    {LDS_CAMSTART, true}, {LDS_EXPAND, true}, {LDS_CAMCHANGE, false}, {LDS_MKEEP, false}, {LDS_NONE, false}};
	// The mission is global, so its type and arrival time are saved here and put back at the end
	// for later tests.
	const LEVEL_TYPE before = mission.type;
	const int32_t etaBefore = mission.ETA;
	// A negative arrival time means that no reinforcement is on its way, the condition under which
	// the campaign start gives the button.
	mission.ETA = -1;
	for (const auto &c : cases)
	{
		SCOPED_TRACE(int(c.type));
		mission.type = c.type;
		// Each round starts without timers, so the button put up for LDS_EXPAND cannot carry over
		// into LDS_CAMCHANGE, the next row, which expects none.
		intRemoveMissionTimers();
		intRebuildMissionTimers();
		EXPECT_EQ(widgGetFromID(psWScreen, IDTRANS_LAUNCH) != nullptr, c.launchButton);
	}
	intRemoveMissionTimers();
	mission.type = before;
	mission.ETA = etaBefore;
}
} // namespace

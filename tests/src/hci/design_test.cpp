// The design screen without a window: the road from a new design through body, propulsion and turret to a stored
// template the factories can build, the rules by which a component goes into a design, the lists offered, and the
// comparisons of the stats bars.
#include "../objects/unitworld.h"

#include <SDL3/SDL.h>
#include <algorithm>

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/listwidget.h"
#include "lib/widget/screen.h"
#include "src/hci/design.h"
#include "src/hci/designwidgets.h"
#include "src/hci/hci.h"
#include "src/hci/interfacescreen.h"
#include "src/main/loop.h"
#include "src/hci/fancybutton.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/unitstats.h"
#include "src/stats/availability.h"
#include "src/stats/templatename.h"
#include "src/stats/templaterules.h"
#include "src/stats/upgrades.h"
#include "tests/framework/log_capture.h"
#include "tests/src/data/datatest.h"

namespace
{
class DesignScreen : public UnitWorld
{
protected:
	void SetUp() override
	{
		UnitWorld::SetUp();
		NET_InitPlayers();
		NetPlay.players[0].allocated = true;
		bMultiPlayer = false;
		includeRedundantDesigns = false;
		for (int kind = 0; kind < COMP_NUMCOMPONENTS; ++kind)
		{
			ASSERT_TRUE(allocComponentAvailability(kind, componentCount(COMPONENT_TYPE(kind))));
			for (size_t i = 1; i < componentCount(COMPONENT_TYPE(kind)); ++i)
				componentStats(COMPONENT_TYPE(kind), i)->designable = true;
		}
		makeEverythingAvailable();
		localTemplates.clear();
		widgStartup();
		psWScreen = W_SCREEN::make();
		intMode = INT_NORMAL;
		resetGameTimeState();
	}
	void TearDown() override
	{
		intCloseDesignScreen();
		psWScreen.reset();
		widgShutdown();
		localTemplates.clear();
		freeComponentAvailability();
		NET_InitPlayers();
		UnitWorld::TearDown();
	}
	static uint32_t index(COMPONENT_TYPE kind, const char *id) { return uint32_t(getCompFromID(kind, id)); }
	// The id of the list button that shows a component, 0 when it is not offered.
	static uint32_t buttonOf(COMPONENT_TYPE kind, const char *id)
	{
		const std::vector<COMPONENT_STATS *> &list =
		    designComponentMode == IDES_SYSTEM ? designExtraSystemList : designComponentList;
		for (size_t i = 0; i < list.size(); ++i)
		{
			if (list[i]->compType == kind && list[i]->id == id)
				return uint32_t((designComponentMode == IDES_SYSTEM ? IDDES_EXTRASYSSTART : IDDES_COMPSTART) + i);
		}
		return 0;
	}
	static bool shown(uint32_t id)
	{
		WIDGET *widget = widgGetFromID(psWScreen, id);
		return widget != nullptr && widget->visible();
	}
};

TEST_F(DesignScreen, ANewDesignIsLedFromBodyToPropulsionToTurretAndStoredForTheFactories)
{
	ASSERT_TRUE(intAddDesign(false));
	EXPECT_FALSE(shown(IDDES_FORM)) << "only the template list shows until an entry is picked";
	EXPECT_FALSE(shown(IDDES_STATSFORM));
	EXPECT_TRUE(shown(IDDES_TEMPLFORM));
	EXPECT_EQ(currentDesignName, "New Vehicle");
	EXPECT_TRUE(isGameTimeStopped()) << "a single-player game waits while the player designs";

	intProcessDesign(IDDES_TEMPLSTART);
	EXPECT_TRUE(shown(IDDES_FORM));
	EXPECT_EQ(designComponentMode, IDES_BODY);
	const uint32_t light = buttonOf(COMP_BODY, "Light");
	ASSERT_NE(light, 0u);
	intProcessDesign(light);
	EXPECT_EQ(currentDesign.asParts[COMP_BODY], index(COMP_BODY, "Light"));
	EXPECT_EQ(designComponentMode, IDES_PROPULSION) << "an incomplete design leads on to the propulsions";
	intProcessDesign(buttonOf(COMP_PROPULSION, "Wheels"));
	EXPECT_EQ(designComponentMode, IDES_TURRET);
	EXPECT_TRUE(localTemplates.empty()) << "a design without a turret is not stored";
	const uint32_t gun = buttonOf(COMP_WEAPON, "Gun");
	ASSERT_NE(gun, 0u);
	EXPECT_EQ(buttonOf(COMP_WEAPON, "Bomb"), 0u) << "a ground design is offered no weapon with attack runs";
	intProcessDesign(gun);

	ASSERT_EQ(localTemplates.size(), 1u);
	const DROID_TEMPLATE &stored = localTemplates.back();
	EXPECT_EQ(stored.name, "Gun Light Wheels");
	EXPECT_EQ(stored.numWeaps, 1);
	EXPECT_TRUE(stored.enabled);
	EXPECT_NE(findTemplateByMultiPlayerId(stored.multiPlayerID), nullptr) << "the factories can build it";
	EXPECT_EQ(designTemplateList.size(), 2u);
	EXPECT_EQ(selectedTemplateButtonId, IDDES_TEMPLSTART + 1) << "the stored design's entry is the locked one";

	// Storing again replaces the same entry: a typed name survives a component change.
	asBodyStats[index(COMP_BODY, "Medium")].weaponSlots = 1;
	widgSetString(psWScreen, IDDES_NAMEBOX, "Scout");
	intProcessDesign(IDDES_NAMEBOX);
	intSwitchDesignMode(IDES_BODY, false);
	intProcessDesign(buttonOf(COMP_BODY, "Medium"));
	ASSERT_EQ(localTemplates.size(), 1u);
	EXPECT_EQ(localTemplates.back().name, "Scout");
	EXPECT_EQ(localTemplates.back().asParts[COMP_BODY], index(COMP_BODY, "Medium"));
	// A name the player cleared is theirs as well: the next component leaves it empty.
	widgSetString(psWScreen, IDDES_NAMEBOX, "");
	intProcessDesign(IDDES_NAMEBOX);
	intSwitchDesignMode(IDES_BODY, false);
	intProcessDesign(buttonOf(COMP_BODY, "Light"));
	EXPECT_EQ(currentDesign.asParts[COMP_BODY], index(COMP_BODY, "Light"));
	EXPECT_EQ(currentDesign.name, "") << "a cleared name is not replaced by the default name";

	intCloseDesignScreen();
	EXPECT_FALSE(isGameTimeStopped());
	EXPECT_EQ(widgGetFromID(psWScreen, IDDES_FORM), nullptr);
}

TEST_F(DesignScreen, AComponentReplacesWhatMayNotStayWithIt)
{
	const uint32_t gun = index(COMP_WEAPON, "Gun");
	DROID_TEMPLATE t;
	t.asParts[COMP_BODY] = uint8_t(index(COMP_BODY, "Light"));
	t.asParts[COMP_PROPULSION] = uint8_t(index(COMP_PROPULSION, "Wheels"));
	t.asWeaps[0] = gun;
	t.numWeaps = 1;

	setTemplateStat(&t, componentStats(COMP_SENSOR, index(COMP_SENSOR, "Mast")));
	EXPECT_EQ(t.numWeaps, 0) << "a sensor clears the weapons";
	EXPECT_EQ(t.asParts[COMP_SENSOR], index(COMP_SENSOR, "Mast"));

	designComponentMode = IDES_TURRET;
	setTemplateStat(&t, componentStats(COMP_WEAPON, gun));
	EXPECT_EQ(t.asParts[COMP_SENSOR], 0) << "a weapon clears the sensor";
	EXPECT_EQ(t.numWeaps, 1);

	setTemplateStat(&t, componentStats(COMP_BRAIN, index(COMP_BRAIN, "Cmd")));
	EXPECT_EQ(t.numWeaps, 1) << "a brain brings exactly its own weapon";
	EXPECT_EQ(t.asParts[COMP_BRAIN], index(COMP_BRAIN, "Cmd"));

	designComponentMode = IDES_TURRET;
	setTemplateStat(&t, componentStats(COMP_WEAPON, gun));
	setTemplateStat(&t, componentStats(COMP_PROPULSION, index(COMP_PROPULSION, "Rotor")));
	EXPECT_EQ(t.numWeaps, 0) << "going over to lift clears every turret";
	setTemplateStat(&t, nullptr); // asserts and changes nothing
	EXPECT_EQ(t.asParts[COMP_PROPULSION], index(COMP_PROPULSION, "Rotor"));
}

// A default name is the turret's name, "Hydra " for more than one weapon, then body and propulsion; the kinds with
// fixed bodies keep their own names.
TEST_F(DesignScreen, DefaultNamesNameTheTurretBeforeHydraBodyAndPropulsion)
{
	auto design = [](DROID_TYPE type, int weapons, const char *sensor)
	{
		DROID_TEMPLATE t;
		t.droidType = type;
		t.name = "Own";
		t.asParts[COMP_BODY] = uint8_t(index(COMP_BODY, "Light"));
		t.asParts[COMP_PROPULSION] = uint8_t(index(COMP_PROPULSION, "Wheels"));
		for (int i = 0; i < weapons; ++i)
			t.asWeaps[i] = index(COMP_WEAPON, "Gun");
		t.numWeaps = int8_t(weapons);
		if (sensor != nullptr)
			t.asParts[COMP_SENSOR] = uint8_t(index(COMP_SENSOR, sensor));
		return t;
	};
	const struct
	{
		DROID_TEMPLATE t;
		const char *name;
	} cases[] = {
	    {design(DROID_GENERIC, 1, nullptr), "Gun Light Wheels"},
	    {design(DROID_GENERIC, 2, nullptr), "Gun Hydra Light Wheels"},
	    {design(DROID_GENERIC, 0, "Mast"), " Light Wheels"}, // the test rules' sensor has no name: a space alone
	    {design(DROID_GENERIC, 0, nullptr), "Light Wheels"},
	    {design(DROID_CYBORG, 1, nullptr), "Own"},
	    {design(DROID_TRANSPORTER, 0, nullptr), "Transport"},
	    {design(DROID_SUPERTRANSPORTER, 0, nullptr), "Super Transport"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(GetDefaultTemplateName(&c.t), c.name);

	DROID_TEMPLATE broken = design(DROID_GENERIC, 1, nullptr);
	broken.asParts[COMP_BODY] = 250;
	EXPECT_EQ(GetDefaultTemplateName(&broken), "") << "a body outside its table gives no name";
}

TEST_F(DesignScreen, ListsOfferOnlyAvailableDesignableComponentsAndRedundantOnesOnRequest)
{
	const uint32_t medium = index(COMP_BODY, "Medium");
	auto offeredBodies = []
	{
		std::vector<std::string> ids;
		bodyIterator()(
		    [&ids](COMPONENT_STATS &c, size_t)
		    {
			    ids.push_back(c.id);
			    return true;
		    });
		std::sort(ids.begin(), ids.end());
		return ids;
	};
	EXPECT_EQ(offeredBodies(), (std::vector<std::string>{"Light", "Medium"})) << "the empty body is not designable";
	componentAvailability[0][COMP_BODY][medium] = ITEM_SUPERSEDED;
	EXPECT_EQ(offeredBodies(), (std::vector<std::string>{"Light"}));
	includeRedundantDesigns = true;
	EXPECT_EQ(offeredBodies(), (std::vector<std::string>{"Light", "Medium"}));
	componentStats(COMP_BODY, medium)->designable = false;
	EXPECT_EQ(offeredBodies(), (std::vector<std::string>{"Light"})) << "what is not designable is never offered";
	EXPECT_EQ(findMax(concatIterators({}), [](COMPONENT_STATS &) { return 7u; }), 0u);
	{
		// A viewer outside the player slots is offered nothing, and the iterator asked says so under its name.
		const unsigned selectedBefore = selectedPlayer;
		selectedPlayer = 11;
		LogCapture log;
		EXPECT_TRUE(offeredBodies().empty());
		selectedPlayer = selectedBefore;
		EXPECT_TRUE(log.contains("[bodyIterator:")) << "reported under the iterator's name";
		EXPECT_TRUE(log.contains("selectedPlayer: 11"));
		EXPECT_TRUE(log.contains("(selectedPlayer < 11)"));
	}

	// A flying design is offered only weapons with attack runs.
	ASSERT_TRUE(intAddDesign(false));
	intProcessDesign(IDDES_TEMPLSTART);
	currentDesign.asParts[COMP_BODY] = uint8_t(index(COMP_BODY, "Light"));
	currentDesign.asParts[COMP_PROPULSION] = uint8_t(index(COMP_PROPULSION, "Rotor"));
	intSwitchDesignMode(IDES_TURRET, true);
	EXPECT_EQ(buttonOf(COMP_WEAPON, "Gun"), 0u);
	EXPECT_NE(buttonOf(COMP_WEAPON, "Bomb"), 0u);
	EXPECT_EQ(widgGetFromID(psWScreen, IDDES_SYSTEMS), nullptr) << "a lift design has no systems button";

	// A brain's button pictures its turret weapon and is named after the brain.
	auto *brain = static_cast<BRAIN_STATS *>(componentStats(COMP_BRAIN, index(COMP_BRAIN, "Cmd")));
	auto *gun = static_cast<WEAPON_STATS *>(componentStats(COMP_WEAPON, index(COMP_WEAPON, "Gun")));
	brain->name = "Command Turret";
	gun->name = "Gun Turret";
	brain->turretWeapon = gun;
	currentDesign.asParts[COMP_PROPULSION] = 0;
	intSwitchDesignMode(IDES_SYSTEM, true);
	auto *button = dynamic_cast<IntStatsButton *>(widgGetFromID(psWScreen, buttonOf(COMP_BRAIN, "Cmd")));
	ASSERT_NE(button, nullptr);
	EXPECT_EQ(button->psStats, gun);
	EXPECT_EQ(button->getTip(), "Command Turret");
	brain->turretWeapon = nullptr;
}

TEST_F(DesignScreen, DeletingTheFirstStoredDesignSelectsTheNewDesignEntry)
{
	ASSERT_TRUE(intAddDesign(false));
	intProcessDesign(IDDES_TEMPLSTART);
	intProcessDesign(buttonOf(COMP_BODY, "Light"));
	intProcessDesign(buttonOf(COMP_PROPULSION, "Wheels"));
	intProcessDesign(buttonOf(COMP_WEAPON, "Gun"));
	ASSERT_EQ(localTemplates.size(), 1u);
	intProcessDesign(IDDES_DEL);
	EXPECT_TRUE(localTemplates.empty());
	EXPECT_EQ(designTemplateList.size(), 1u);
	EXPECT_EQ(selectedTemplateButtonId, uint32_t(IDDES_TEMPLSTART));
	intProcessDesign(IDDES_DEL); // nothing left to delete
	EXPECT_EQ(designTemplateList.size(), 1u);
}
} // namespace

namespace
{
uint16_t minorOf(uint32_t id)
{
	auto *bar = dynamic_cast<W_BARGRAPH *>(widgGetFromID(psWScreen, id));
	return bar ? bar->minorValue : uint16_t(0xFFFF);
}

uint16_t valueOf(uint32_t id)
{
	auto *bar = dynamic_cast<W_BARGRAPH *>(widgGetFromID(psWScreen, id));
	return bar ? bar->majorValue : uint16_t(0xFFFF);
}

// A design of the light body on wheels with the gun, its weapon form and ground propulsion form up.
void designGunOnWheels(uint32_t (*buttonOf)(COMPONENT_TYPE, const char *))
{
	ASSERT_TRUE(intAddDesign(false));
	intProcessDesign(IDDES_TEMPLSTART);
	intProcessDesign(buttonOf(COMP_BODY, "Light"));
	intProcessDesign(buttonOf(COMP_PROPULSION, "Wheels"));
	intProcessDesign(buttonOf(COMP_WEAPON, "Gun"));
	ASSERT_EQ(designSystemFormMode, IDES_WEAPON);
	ASSERT_EQ(designPropulsionMode, IDES_GROUND);
}

TEST_F(DesignScreen, ComparisonsCompareOnlyWhatTheShownFormsCanShow)
{
	designGunOnWheels(&DesignScreen::buttonOf);
	auto *bomb = componentStats(COMP_WEAPON, index(COMP_WEAPON, "Bomb"));
	auto *mast = componentStats(COMP_SENSOR, index(COMP_SENSOR, "Mast"));
	auto *rotor = static_cast<PROPULSION_STATS *>(componentStats(COMP_PROPULSION, index(COMP_PROPULSION, "Rotor")));
	ASSERT_TRUE(propulsionTravelsByAir(*rotor));
	bomb->weight = 30;
	mast->weight = 20;
	rotor->weight = 150;

	intSetSystemShadowStats(bomb);
	EXPECT_EQ(minorOf(IDDES_SYSTEMWEIGHT), bomb->weight) << "another weapon is compared, by its weight too";
	EXPECT_EQ(minorOf(IDDES_WEAPDAMAGE), uint16_t(weaponDamage(static_cast<WEAPON_STATS *>(bomb), 0)));
	intSetSystemShadowStats(mast);
	for (uint32_t id : {IDDES_WEAPRANGE, IDDES_WEAPROF, IDDES_WEAPDAMAGE, IDDES_SYSTEMWEIGHT})
		EXPECT_EQ(minorOf(id), 0u) << "a sensor is not compared with a weapon at all, bar " << id;

	// Over the ground form an air propulsion compares no speed, only its weight.
	intSetPropulsionShadowStats(rotor);
	for (uint32_t id : {IDDES_PROPROAD, IDDES_PROPCOUNTRY, IDDES_PROPWATER})
		EXPECT_EQ(minorOf(id), 0u) << "bar " << id;
	EXPECT_EQ(minorOf(IDDES_PROPWEIGHT), uint16_t(designPropulsionWeight(*rotor)));
	EXPECT_GT(minorOf(IDDES_PROPWEIGHT), 0u);

	// A sensor form compares another system's weight but not its range.
	intSetSystemForm(mast);
	ASSERT_EQ(designSystemFormMode, IDES_SENSOR);
	intSetSystemShadowStats(bomb);
	EXPECT_EQ(minorOf(IDDES_SENSORRANGE), 0u);
	EXPECT_EQ(minorOf(IDDES_SYSTEMWEIGHT), bomb->weight);
	intSetSystemShadowStats(nullptr);
	EXPECT_EQ(minorOf(IDDES_SYSTEMWEIGHT), 0u);
}

// A record whose kind does not match its component type is reported under the kind's own setter: the design's
// values stay as they were, while a comparison uses the record as it is.
TEST_F(DesignScreen, TurretStatsOfAnotherKindAreReportedByTheirKindsSetters)
{
	designGunOnWheels(&DesignScreen::buttonOf);
	auto *gun = componentStats(COMP_WEAPON, index(COMP_WEAPON, "Gun"));
	const uint16_t range = valueOf(IDDES_WEAPRANGE), weight = valueOf(IDDES_SYSTEMWEIGHT);
	const uint32_t ref = gun->ref;
	gun->ref = STAT_SENSOR | (ref & ~STAT_MASK);
	gun->weight += 7;
	{
		datatest::LogCapture log;
		intSetSystemStats(gun);
		EXPECT_TRUE(log.contains("[intSetWeaponStats:"));
		EXPECT_TRUE(log.contains("stats have wrong type"));
		EXPECT_EQ(valueOf(IDDES_WEAPRANGE), range);
		EXPECT_EQ(valueOf(IDDES_SYSTEMWEIGHT), weight) << "the weight is not set either";

		intSetSystemShadowStats(gun);
		EXPECT_TRUE(log.contains("[intSetWeaponShadowStats:"));
		EXPECT_TRUE(log.contains("psStats == nullptr || psStats->hasType(STAT_WEAPON)"));
		EXPECT_EQ(minorOf(IDDES_SYSTEMWEIGHT), gun->weight) << "the comparison goes on";
	}
	gun->ref = ref;
	gun->weight -= 7;

	// A bar that does not exist is reported by the toolkit and ignored.
	intSetSystemForm(componentStats(COMP_BRAIN, index(COMP_BRAIN, "Cmd")));
	datatest::LogCapture log;
	intSetSystemShadowStats(nullptr);
	intSetBodyShadowStats(nullptr);
	EXPECT_EQ(log.count("Could not find widget from ID"), 0u) << "a brain form compares nothing";
	widgDelete(psWScreen, IDDES_PROPFORM);
	intSetPropulsionShadowStats(nullptr);
	EXPECT_TRUE(log.contains("Could not find widget from ID"));
}
} // namespace

namespace
{
// Puts the pointer over the middle of a widget and lets the design screen see it.
void hoverDesignWidget(uint32_t id)
{
	WIDGET *widget = widgGetFromID(psWScreen, id);
	ASSERT_NE(widget, nullptr) << id;
	SDL_MouseMotionEvent m{};
	m.type = SDL_EVENT_MOUSE_MOTION;
	m.x = float(widget->absolutePosX() + widget->width() / 2);
	m.y = float(widget->absolutePosY() + widget->height() / 2);
	inputHandleMouseMotionEvent(m);
	widgRunScreen(psWScreen);
	ASSERT_EQ(widgGetMouseOver(psWScreen), id);
	intRunDesign();
}

TEST_F(DesignScreen, WhatIsUnderThePointerIsComparedWithTheDesign)
{
	designGunOnWheels(&DesignScreen::buttonOf);
	const DROID_TEMPLATE stored = localTemplates.back();
	intSwitchDesignMode(IDES_BODY, false);
	auto *medium = static_cast<BODY_STATS *>(componentStats(COMP_BODY, index(COMP_BODY, "Medium")));
	medium->weight = 120;
	const uint32_t mediumButton = buttonOf(COMP_BODY, "Medium");
	ASSERT_NE(mediumButton, 0u);

	hoverDesignWidget(mediumButton);
	EXPECT_EQ(minorOf(IDDES_BODYWEIGHT), 120u);
	EXPECT_EQ(minorOf(IDDES_BODYPOINTS), uint16_t(designBodyPointsWithComponent(*medium)));
	EXPECT_EQ(minorOf(IDDES_POWERBAR), uint16_t(designPowerWithComponent(*medium)));

	// The part already in the design is no comparison at all.
	hoverDesignWidget(lockedComponentButtonId);
	for (uint32_t id : {IDDES_BODYWEIGHT, IDDES_BODYARMOUR_K, IDDES_BODYPOINTS, IDDES_POWERBAR})
		EXPECT_EQ(minorOf(id), 0u) << "bar " << id;

	// A stored design compares its totals; the new-design entry changes nothing.
	hoverDesignWidget(IDDES_TEMPLSTART + 1);
	EXPECT_EQ(minorOf(IDDES_BODYPOINTS), uint16_t(calcTemplateBody(&stored, 0)));
	EXPECT_EQ(minorOf(IDDES_POWERBAR), uint16_t(calcPower(&stored)));
	EXPECT_GT(minorOf(IDDES_POWERBAR), 0u);
	hoverDesignWidget(IDDES_TEMPLSTART);
	EXPECT_EQ(minorOf(IDDES_POWERBAR), uint16_t(calcPower(&stored)));
}
} // namespace

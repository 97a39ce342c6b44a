// The design screen's component list with its category buttons, the iterators over the components a player may
// use now, and the maxima and what-if values the bars are scaled and compared with.
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/listwidget.h"
#include "lib/widget/screen.h"
#include "src/stats/availability.h"
#include "src/hci/design.h"
#include "src/hci/designwidgets.h"
#include "src/hci/fancybutton.h"
#include "src/hci/intforms.h"
#include "src/hci/interfacescreen.h"
#include "src/map/mapgrid.h"
#include "src/objects/unitstats.h"
#include "src/stats/propulsiontypes.h"
#include "src/stats/stats.h"
#include "src/stats/templaterules.h"
#include "src/stats/upgrades.h"

#include <algorithm>

// Fills the design screen's component list and works out the scales of its bars.
// intSwitchDesignMode takes the old list down, records the new mode and builds the list for it;
// the iterators walk one component table at a time and feed both the buttons and the maxima.
// Buttons get consecutive ids in step with the two vectors here, so an id minus its start value is
// a position in the vector, which intRunDesign relies on. The what-if functions work on a copy of
// currentDesign, so asking for a value leaves the design unchanged.
std::vector<COMPONENT_STATS *> designComponentList;
std::vector<COMPONENT_STATS *> designExtraSystemList;

namespace
{
// Room of the two lists; a weapon list offers no more buttons than the room.
constexpr size_t COMPONENT_LIST_ROOM = 200;
// Extra-system buttons take ids from 5700 to 5899, so a full list of 80 ends at 5779 and stays
// inside that range.
constexpr size_t EXTRA_SYSTEM_ROOM = 80;

// Binds an iterator to the availability row of the player selected now, not at the time of the
// walk. An iterator kept across a change of selectedPlayer would go on reading the old player's
// row, so the callers build a new one for each use.
ComponentIterator kindIterator(COMPONENT_TYPE kind, const char *name)
{
	// The failure report below spells the limit out as 11, so a change of the constant has to stop
	// the build here.
	static_assert(MAX_PLAYERS_STATS == 11);
	if (selectedPlayer >= MAX_PLAYERS_STATS)
	{
		// Reported under the iterator the list asked for.
		debug_log(__LINE__, LOG_INFO, name, "selectedPlayer: %u", selectedPlayer);
		debug_assertFailed(__LINE__, name, __FILE__ ":" VX_DEBUG_STRINGIFY(__LINE__), "selectedPlayer < 11");
		// An empty walk that counts as finished: findMax then gives 0, a list stays without
		// buttons, and concatIterators goes on to its next part.
		return [](const ComponentCallback &) { return true; };
	}
	return componentIterator(kind, componentAvailability[selectedPlayer][kind]);
}

// Marks the button of the component already in the design. It has to be called straight after the
// button is added, while that button is still the last in the list.
void lockAndShow(ListTabWidget &list, WIDGET &button, uint32_t id)
{
	// intRunDesign compares nothing while the pointer is on this id, since the component would be
	// compared with itself.
	lockedComponentButtonId = id;
	button.setState(WBUT_LOCK);
	// The newest button stands on the last page: with three pages that is page 2. With no pages
	// yet, page 0 is asked for instead of -1.
	list.setCurrentPage(list.pages() > 0 ? list.pages() - 1 : 0);
}

// The button is named after the component even where it pictures another record (a brain its turret weapon).
std::shared_ptr<IntStatsButton> addListButton(ListTabWidget &list, const COMPONENT_STATS &component,
                                              const BASE_STATS *shown, uint32_t id)
{
	auto button = std::make_shared<IntStatsButton>();
	button->psStats = shown;
	button->id = id;
	// An empty name is not sent for translation, because gettext answers an empty string with its
	// catalogue header.
	button->setTip(component.name.empty() ? std::string() : std::string(_(component.name.c_str())));
	list.attach(button);
	list.addWidgetToLayout(button);
	return button;
}

bool designFlies()
{
	// Part index 0 means that no propulsion is chosen, and such a design counts as one that does
	// not fly.
	const PROPULSION_STATS *propulsion =
	    currentDesign.asParts[COMP_PROPULSION] != 0 ? currentDesign.getPropulsionStats() : nullptr;
	return propulsion != nullptr && propulsionTravelsByAir(*propulsion);
}
} // namespace

bool propulsionTravelsByAir(const PROPULSION_STATS &propulsion)
{
	// The type is used as an index, so a value outside the table is answered with false before
	// anything is read.
	const size_t type = size_t(propulsion.propulsionType);
	return type < asPropulsionTypes.size() && asPropulsionTypes[type].travelMedium == AIR;
}

// The returned iterator keeps the availability pointer, not a copy of the row. The row must
// outlive it, and each walk sees the states as they are at that moment.
ComponentIterator componentIterator(COMPONENT_TYPE kind, const uint8_t *availability)
{
	return [kind, availability](const ComponentCallback &callback)
	{
		// The shorter of the two tables sets the limit, so neither is read past its end: 30
		// components with 25 states give a walk over 0 to 24.
		const size_t count = std::min(componentCount(kind), componentAvailabilityCount[kind]);
		// A null row gives a walk over nothing that still ends with true.
		for (size_t i = 0; availability != nullptr && i < count; ++i)
		{
			const uint8_t state = availability[i];
			COMPONENT_STATS *stats = componentStats(kind, i);
			// Superseded components are offered only while includeRedundantDesigns is set.
			const bool offered = state == ITEM_AVAILABLE || (state == ITEM_SUPERSEDED && includeRedundantDesigns);
			if (!offered || stats == nullptr || !stats->designable)
				continue;
			// The callback gets the table index, with gaps where components are skipped. If only 0
			// and 2 are offered, it sees 0 and 2, which is why list positions have to be counted
			// separately.
			if (!callback(*stats, i))
				return false;
		}
		return true;
	};
}

ComponentIterator bodyIterator()
{
	return kindIterator(COMP_BODY, "bodyIterator");
}
ComponentIterator propulsionIterator()
{
	return kindIterator(COMP_PROPULSION, "propulsionIterator");
}
ComponentIterator weaponIterator()
{
	return kindIterator(COMP_WEAPON, "weaponIterator");
}
ComponentIterator sensorIterator()
{
	return kindIterator(COMP_SENSOR, "sensorIterator");
}
ComponentIterator ecmIterator()
{
	return kindIterator(COMP_ECM, "ecmIterator");
}
ComponentIterator constructorIterator()
{
	return kindIterator(COMP_CONSTRUCT, "constructorIterator");
}
ComponentIterator repairIterator()
{
	return kindIterator(COMP_REPAIRUNIT, "repairIterator");
}
ComponentIterator brainIterator()
{
	return kindIterator(COMP_BRAIN, "brainIterator");
}

// Joins iterators into one walk in the given order. The index starts again with each table, so a
// callback that needs to know the table must look at the component's type.
ComponentIterator concatIterators(std::vector<ComponentIterator> iterators)
{
	return [iterators = std::move(iterators)](const ComponentCallback &callback)
	{
		for (const ComponentIterator &iterator : iterators)
		{
			// A callback that stops the walk stops it for the remaining iterators too.
			if (!iterator(callback))
				return false;
		}
		return true;
	};
}

// Keeps the order in which intSwitchDesignMode adds the system buttons.
ComponentIterator systemIterator()
{
	return concatIterators(
	    {sensorIterator(), ecmIterator(), constructorIterator(), repairIterator(), brainIterator()});
}

// Attaches an empty form with its list to the screen and returns the list for the caller to fill.
// The form goes away when intSwitchDesignMode deletes IDDES_COMPFORM, so a second one must not be
// added before that.
std::shared_ptr<ListTabWidget> intAddComponentForm()
{
	auto form = std::make_shared<IntFormAnimated>(false);
	form->id = IDDES_COMPFORM;
	psWScreen->psForm->attach(form);
	form->setCalcLayout(
	    [](WIDGET *widget)
	    {
		    // The rectangle is given by its corners. At 1024 by 768, edge is 384 and top 154, so
		    // the form runs from 853, 213 to 985, 486 and measures 132 by 273.
		    const int edge = 2 * ((widgScreenWidth() - 640) / 2), top = (widgScreenHeight() - 460) / 2;
		    widget->setGeometry({edge + 469, top + 59, edge + 601, top + 332});
	    });
	auto list = IntListTabWidget::make(TAB_ALIGN_LEFT);
	form->attach(list);
	list->setChildSize(60, 46);
	list->setChildSpacing(2, 2);
	list->setCalcLayout(
	    [](WIDGET *widget)
	    {
		    const auto parent = widget->parent();
		    // Without a parent, the form's own size of 132 by 273 is assumed.
		    const int width = parent ? parent->width() : 132, height = parent ? parent->height() : 273;
		    // Two buttons of 60 with a gap of 2 need 122, which leaves 5 on each side of a 132
		    // wide form. The list starts at 40 to leave room for the category buttons above it.
		    const int left = (width - 122) / 2;
		    widget->setGeometry({left, 40, left + 122, height});
	    });
	return list;
}

// Adds the category buttons the design allows and locks the one that fits the mode. The component
// form must exist already, as the buttons are placed in it.
void intAddSystemButtons(int mode)
{
	W_BUTINIT init;
	init.formID = IDDES_COMPFORM;
	init.id = IDDES_WEAPONS;
	init.x = 26;
	init.y = 10;
	init.width = uint16_t(intImageWidth(63));
	init.height = uint16_t(intImageHeight(63));
	init.pTip = _("Weapons");
	init.displayFunction = intDisplayStateButton;
	init.userData2 = packImageIds(0, 89, 63);
	if (!widgAddButton(psWScreen, &init))
		return;
	// The second and third turret slots take weapons only, so no systems button is added for them.
	if (mode == IDES_TURRET_A || mode == IDES_TURRET_B)
	{
		widgSetButtonState(psWScreen, IDDES_WEAPONS, WBUT_LOCK);
		return;
	}
	const PROPULSION_STATS *propulsion =
	    currentDesign.asParts[COMP_PROPULSION] != 0 ? currentDesign.getPropulsionStats() : nullptr;
	// A design with lift propulsion gets the weapons category alone.
	if (propulsion != nullptr && propulsion->propulsionType == PROPULSION_TYPE_LIFT)
	{
		if (mode == IDES_TURRET)
			widgSetButtonState(psWScreen, IDDES_WEAPONS, WBUT_LOCK);
		return;
	}
	// The same init record serves for the second button; the form, the height on the form and the
	// display function carry over from the first.
	init.id = IDDES_SYSTEMS;
	init.x = 68;
	init.width = uint16_t(intImageWidth(65));
	init.height = uint16_t(intImageHeight(65));
	init.pTip = _("Systems");
	init.userData2 = packImageIds(0, 89, 65);
	if (!widgAddButton(psWScreen, &init))
		return;
	if (mode == IDES_SYSTEM)
		widgSetButtonState(psWScreen, IDDES_SYSTEMS, WBUT_LOCK);
	else if (mode == IDES_TURRET)
		widgSetButtonState(psWScreen, IDDES_WEAPONS, WBUT_LOCK);
	else
		ASSERT(false, "unexpected mode");
}

// Walks the iterator three times: once for the buttons and once for each of the two scales. The
// scales therefore also cover weapons that the flight and size tests below keep off the list.
void intAddComponentButtons(ListTabWidget &list, const ComponentIterator &iterator, unsigned partIndex, bool weapons)
{
	const size_t limit = weapons ? COMPONENT_LIST_ROOM : 40;
	bool flies = false;
	int bodySize = 4;
	if (weapons)
	{
		if (currentDesign.asParts[COMP_PROPULSION] != 0)
		{
			ASSERT_OR_RETURN(, currentDesign.getPropulsionStats() != nullptr, "invalid propulsion stats pointer");
			flies = designFlies();
		}
		if (const BODY_STATS *body = currentDesign.getBodyStats(); body && currentDesign.asParts[COMP_BODY] != 0)
			bodySize = int(body->size);
	}
	// Cleared before the new buttons reuse the same ids; an old id left here would suppress the
	// comparison for whichever button now carries it.
	lockedComponentButtonId = 0;
	designComponentList.clear();
	uint32_t nextId = IDDES_COMPSTART;
	iterator(
	    [&](COMPONENT_STATS &component, size_t index)
	    {
		    // A full list ends the walk before another button is made, so buttons and vector stay
		    // equally long.
		    if (designComponentList.size() >= limit)
			    return false;
		    if (weapons)
		    {
			    const auto &weapon = static_cast<const WEAPON_STATS &>(component);
			    // Weapons with attack runs are offered to flying designs only, and the others only
			    // to designs that do not fly.
			    if ((weapon.numAttackRuns > 0) != flies)
				    return true;
			    // A light body rules out heavy weapons and any other body rules out light ones;
			    // weapons of other sizes pass with every body.
			    if ((weapon.weaponSize == WEAPON_SIZE_HEAVY && bodySize == SIZE_LIGHT) ||
			        (weapon.weaponSize == WEAPON_SIZE_LIGHT && bodySize != SIZE_LIGHT))
				    return true;
		    }
		    auto button = addListButton(list, component, &component, nextId);
		    designComponentList.push_back(&component);
		    // partIndex is a table index, so it is compared with index and not with the position
		    // in the list.
		    if (index == partIndex)
			    lockAndShow(list, *button, nextId);
		    ++nextId;
		    return true;
	    });
	widgSetBarGraphRange(psWScreen, IDDES_BODYPOINTS,
	                     uint16_t(findMax(iterator, [](COMPONENT_STATS &c) { return designBodyPointsWithComponent(c); })));
	widgSetBarGraphRange(psWScreen, IDDES_POWERBAR,
	                     uint16_t(findMax(iterator, [](COMPONENT_STATS &c) { return designPowerWithComponent(c); })));
}

// Appends one kind of system to the shared list. nextId is passed by reference so that the
// numbering runs on between calls: three sensors take 5700 to 5702 and the first ECM gets 5703.
void intAddExtraSystemButtons(ListTabWidget &list, const ComponentIterator &iterator, unsigned partIndex,
                              uint32_t &nextId)
{
	iterator(
	    [&](COMPONENT_STATS &component, size_t index)
	    {
		    // Checked before the button is made, so that a button never exists without its entry
		    // in the vector.
		    ASSERT_OR_RETURN(false, designExtraSystemList.size() < EXTRA_SYSTEM_ROOM, "Too many components for the list");
		    const BASE_STATS *shown = &component;
		    if (component.compType == COMP_BRAIN)
			    shown = static_cast<BRAIN_STATS &>(component).turretWeapon;
		    auto button = addListButton(list, component, shown, nextId);
		    designExtraSystemList.push_back(&component);
		    if (index == partIndex)
			    lockAndShow(list, *button, nextId);
		    ++nextId;
		    return true;
	    });
}

// Asking for the current mode does nothing unless forceRefresh is set, which rebuilds the list
// after the design itself has changed.
void intSwitchDesignMode(int newMode, bool forceRefresh)
{
	if (newMode == designComponentMode && !forceRefresh)
		return;
	if (designComponentMode != IDES_NOCOMPONENT)
	{
		widgDelete(psWScreen, IDDES_COMPFORM);
		for (uint32_t form : {IDDES_BODYFORM, IDDES_PROPFORM, IDDES_SYSTEMFORM})
		{
			if (widgGetFromID(psWScreen, form))
			{
				// State 0 takes the lock off. Hiding is needed as well, because the propulsion and
				// system forms occupy the same rectangle of the stats form.
				widgSetButtonState(psWScreen, form, 0);
				widgHide(psWScreen, form);
			}
		}
		for (uint32_t button : {IDDES_BODYBUTTON, IDDES_PROPBUTTON, IDDES_WPABUTTON, IDDES_WPBBUTTON, IDDES_WPCBUTTON})
		{
			if (widgGetFromID(psWScreen, button))
				widgSetButtonState(psWScreen, button, 0);
		}
	}
	// Has to precede the building below. intSetSystemForm can call back with IDES_TURRET and must
	// find that mode current, or the list just built would be torn down and built again;
	// intSetPropulsionForm reads the mode to decide on its lock.
	designComponentMode = newMode;
	auto lockAndReveal = [](uint32_t form, uint32_t button)
	{
		if (widgGetFromID(psWScreen, form))
		{
			widgSetButtonState(psWScreen, form, WBUT_LOCK);
			widgReveal(psWScreen, form);
		}
		if (widgGetFromID(psWScreen, button))
			widgSetButtonState(psWScreen, button, WBUT_CLICKLOCK);
	};
	switch (newMode)
	{
	case IDES_SYSTEM:
	{
		auto list = intAddComponentForm();
		// Cleared once here because the five calls that follow all append to it.
		designExtraSystemList.clear();
		uint32_t nextId = IDDES_EXTRASYSSTART;
		const uint8_t *parts = currentDesign.asParts;
		intAddExtraSystemButtons(*list, sensorIterator(), parts[COMP_SENSOR], nextId);
		intAddExtraSystemButtons(*list, ecmIterator(), parts[COMP_ECM], nextId);
		intAddExtraSystemButtons(*list, constructorIterator(), parts[COMP_CONSTRUCT], nextId);
		intAddExtraSystemButtons(*list, repairIterator(), parts[COMP_REPAIRUNIT], nextId);
		intAddExtraSystemButtons(*list, brainIterator(), parts[COMP_BRAIN], nextId);
		intAddSystemButtons(IDES_SYSTEM);
		// Set over all five kinds together. Done inside each call, the last kind would leave a
		// scale fitted to itself alone.
		widgSetBarGraphRange(psWScreen, IDDES_BODYPOINTS,
		                     uint16_t(findMax(systemIterator(), [](COMPONENT_STATS &c)
		                                      { return designBodyPointsWithComponent(c); })));
		widgSetBarGraphRange(psWScreen, IDDES_POWERBAR,
		                     uint16_t(findMax(systemIterator(),
		                                      [](COMPONENT_STATS &c) { return designPowerWithComponent(c); })));
		lockAndReveal(IDDES_SYSTEMFORM, IDDES_WPABUTTON);
		break;
	}
	case IDES_TURRET:
	case IDES_TURRET_A:
	case IDES_TURRET_B:
	{
		const int slot = newMode == IDES_TURRET ? 0 : newMode == IDES_TURRET_A ? 1 : 2;
		auto list = intAddComponentForm();
		// A slot the design does not use counts as part 0: with one weapon, slot 1 gives 0
		// whatever asWeaps[1] holds.
		const unsigned part = currentDesign.numWeaps > slot ? currentDesign.asWeaps[slot] : 0;
		intAddComponentButtons(*list, weaponIterator(), part, true);
		intAddSystemButtons(newMode);
		const uint32_t button =
		    newMode == IDES_TURRET ? IDDES_WPABUTTON : newMode == IDES_TURRET_A ? IDDES_WPBBUTTON : IDDES_WPCBUTTON;
		lockAndReveal(IDDES_SYSTEMFORM, button);
		if (COMPONENT_STATS *weapon = componentStats(COMP_WEAPON, currentDesign.asWeaps[slot]))
			intSetSystemForm(weapon);
		if (newMode != IDES_TURRET)
			intSetButtonFlash(button, false);
		break;
	}
	case IDES_BODY:
	{
		auto list = intAddComponentForm();
		intAddComponentButtons(*list, bodyIterator(), currentDesign.asParts[COMP_BODY], false);
		lockAndReveal(IDDES_BODYFORM, IDDES_BODYBUTTON);
		break;
	}
	case IDES_PROPULSION:
	{
		auto list = intAddComponentForm();
		intAddComponentButtons(*list, propulsionIterator(), currentDesign.asParts[COMP_PROPULSION], false);
		lockAndReveal(IDDES_PROPFORM, IDDES_PROPBUTTON);
		// This replaces the form that was just revealed; the new one is locked by
		// intSetPropulsionForm itself, as the mode is already set.
		if (auto *propulsion = static_cast<PROPULSION_STATS *>(
		        componentStats(COMP_PROPULSION, currentDesign.asParts[COMP_PROPULSION])))
			intSetPropulsionForm(propulsion);
		break;
	}
	default:
		break;
	}
}

// Walks to the end without stopping and gives 0 when nothing is offered, so a bar's range can be
// 0.
uint32_t findMax(const ComponentIterator &iterator, const std::function<uint32_t(COMPONENT_STATS &)> &value)
{
	uint32_t result = 0;
	iterator(
	    [&](COMPONENT_STATS &component, size_t)
	    {
		    result = std::max(result, value(component));
		    return true;
	    });
	return result;
}

uint32_t findMaxWeight(const ComponentIterator &iterator)
{
	return findMax(iterator, [](COMPONENT_STATS &c) { return c.weight; });
}

uint32_t getDesignMaxBodyArmour(WEAPON_CLASS weaponClass)
{
	const unsigned player = selectedPlayer;
	// Negative values are raised to 0 before the cast; as unsigned, -1 would become 4294967295 and
	// win the maximum.
	return findMax(bodyIterator(), [player, weaponClass](COMPONENT_STATS &c)
	               { return uint32_t(std::max(0, bodyArmour(static_cast<BODY_STATS *>(&c), player, weaponClass))); });
}

uint32_t getDesignMaxEngineOutput()
{
	const unsigned player = selectedPlayer;
	return findMax(bodyIterator(), [player](COMPONENT_STATS &c)
	               { return uint32_t(std::max(0, bodyPower(static_cast<BODY_STATS *>(&c), player))); });
}

uint32_t getDesignMaxSensorRange()
{
	const unsigned player = selectedPlayer;
	return findMax(sensorIterator(),
	               [player](COMPONENT_STATS &c) { return sensorRange(static_cast<SENSOR_STATS *>(&c), player); });
}

uint32_t getDesignMaxEcmRange()
{
	const unsigned player = selectedPlayer;
	return findMax(ecmIterator(), [player](COMPONENT_STATS &c) { return ecmRange(static_cast<ECM_STATS *>(&c), player); });
}

uint32_t getDesignMaxBuildPoints()
{
	const unsigned player = selectedPlayer;
	return findMax(constructorIterator(), [player](COMPONENT_STATS &c)
	               { return constructorPoints(static_cast<CONSTRUCT_STATS *>(&c), player); });
}

// The attribute is captured by reference, which holds because findMax finishes its walk before
// this returns.
uint32_t findMaxWeaponAttribute(const std::function<uint32_t(const WEAPON_STATS &, unsigned player)> &attribute)
{
	const unsigned player = selectedPlayer;
	return findMax(weaponIterator(), [&attribute, player](COMPONENT_STATS &c)
	               { return attribute(static_cast<const WEAPON_STATS &>(c), player); });
}

// Each speed is that of the current design with the propulsion swapped, so the scale changes with
// the body and turret.
uint32_t findMaxPropulsionSpeed(uint32_t terrainType)
{
	return findMax(propulsionIterator(), [terrainType](COMPONENT_STATS &c)
	               { return designSpeedWithPropulsion(terrainType, static_cast<const PROPULSION_STATS &>(c)); });
}

uint32_t designPropulsionWeight(const PROPULSION_STATS &propulsion)
{
	const BODY_STATS *body = currentDesign.asParts[COMP_BODY] != 0 ? currentDesign.getBodyStats() : nullptr;
	// A propulsion's weight is a percentage of the body's: 70 on a body of 1550 gives 108500 / 100
	// = 1085. The product is taken in 64 bits so that it cannot overflow before the division.
	return body != nullptr ? uint32_t(uint64_t(propulsion.weight) * body->weight / 100) : 0;
}

// Swaps the propulsion into a copy of the design, weighs the copy and asks for its speed on the
// terrain. The result is 0 when the design has no weight, the propulsion is not found in its
// table, or it cannot cross water.
uint32_t designSpeedWithPropulsion(uint32_t terrainType, const PROPULSION_STATS &propulsion)
{
	if (templateWeight(&currentDesign) == 0)
		return 0;
	DROID_TEMPLATE copy = currentDesign;
	const int index = getCompFromID(COMP_PROPULSION, propulsion.id);
	if (index < 0)
		return 0;
	copy.asParts[COMP_PROPULSION] = uint8_t(index);
	const uint32_t weight = templateWeight(&copy);
	if (weight == 0)
		return 0;
	// On water only hover and lift propulsion get a speed.
	if (terrainType == TER_WATER && propulsion.propulsionType != PROPULSION_TYPE_HOVER &&
	    propulsion.propulsionType != PROPULSION_TYPE_LIFT)
		return 0;
	return droidSpeedOnTerrain(templateBaseSpeed(&copy, weight, uint8_t(selectedPlayer)), terrainType, uint32_t(index),
	                           0);
}

// The full design is calculated with the component in its place, so the result is a total for the
// unit and not the component's share. The scale and the hover marker both use this function, which
// keeps them comparable.
uint32_t designBodyPointsWithComponent(const COMPONENT_STATS &component)
{
	DROID_TEMPLATE copy = currentDesign;
	setTemplateStat(&copy, &component);
	return calcTemplateBody(&copy, uint8_t(selectedPlayer));
}

uint32_t designPowerWithComponent(const COMPONENT_STATS &component)
{
	DROID_TEMPLATE copy = currentDesign;
	setTemplateStat(&copy, &component);
	return calcPower(&copy);
}

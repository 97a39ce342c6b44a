// Script API production and components. The template builder turns lists of candidate component names into one
// valid design; buildDroid, addDroid and makeTemplate share it with different size and availability rules.
#include "script/api/apiproduction.h"

#include "lib/netplay/netplayer.h"

#include "lib/framework/notbuilt.h"
#include "script/api/scriptcheck.h"
#include "src/stats/availability.h"
#include "src/stats/templatevalidation.h"
#include "src/map/mapgrid.h"
#include "src/objects/missionlists.h"
#include "src/objects/offworld.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/objectlookup.h"
#include "src/objects/droid.h"
#include "src/objects/droidlife.h"
#include "src/objects/group.h"
#include "src/objects/objmem.h"
#include "src/objects/unitstats.h"
#include "src/stats/researchresult.h"
#include "src/stats/stats.h"
#include "src/stats/template.h"
#include "src/stats/templaterules.h"
#include "src/structure/factory.h"
#include "src/structure/structuredef.h"
#include "src/structure/transporter.h"

#include <algorithm>

namespace vxapi
{
namespace
{
// Capacity that admits every body size.
constexpr int ANY_BODY_SIZE = 4;

// A known id of another kind counts as missing, because a component's index has meaning only among
// the stats of its own kind.
const COMPONENT_STATS *componentOfKind(const std::string &id, COMPONENT_TYPE kind)
{
	const COMPONENT_STATS *psComp = lookupStatsById(id);
	return psComp && psComp->compType == kind ? psComp : nullptr;
}

// Player and kind are checked before they serve as indices, and the array pointer and its length
// before the entry is read. Anything out of range reads as 0 instead of past the table.
uint8_t availabilityOf(int player, const COMPONENT_STATS *psComp)
{
	const int kind = psComp->compType;
	if (player < 0 || player >= MAX_PLAYERS || kind < 0 || kind >= COMP_NUMCOMPONENTS ||
	    !componentAvailability[player][kind] || psComp->index >= componentAvailabilityCount[kind])
	{
		return 0;
	}
	return componentAvailability[player][kind][psComp->index];
}

// A superseded part still counts, so a script whose lists name older parts can go on using them.
// ITEM_ENABLED is not enough.
bool usable(int player, const COMPONENT_STATS *psComp)
{
	const uint8_t value = availabilityOf(player, psComp);
	return value == ITEM_AVAILABLE || value == ITEM_SUPERSEDED;
}

// The index of the first candidate of the kind that the player may use (any existing one when not strict) and, for
// bodies, that fits the capacity; -1 for none.
int get_first_available_component(int player, int capacity, const string_or_string_list &candidates,
                                  COMPONENT_TYPE kind, bool strict)
{
	// The order of the names is the order of preference. With candidates X, Y and Z, where X does
	// not exist, Y is not available to the player and Z is, a strict search logs X, passes over Y
	// and returns Z's index.
	for (const std::string &name : candidates.strings)
	{
		const COMPONENT_STATS *psComp = componentOfKind(name, kind);
		if (!psComp)
		{
			debug(LOG_ERROR, "No such component: %s", name.c_str());
			continue;
		}
		if (strict && !usable(player, psComp))
		{
			continue;
		}
		// Capacity limits bodies alone: at capacity 1 a body of size 2 is passed over for a later,
		// smaller candidate, while ANY_BODY_SIZE admits sizes up to 4.
		if (kind == COMP_BODY && static_cast<const BODY_STATS *>(psComp)->size > capacity)
		{
			continue;
		}
		return static_cast<int>(psComp->index);
	}
	return -1;
}

// Picks the parts one at a time, body first, since the body sets how many weapons fit. The first
// part without a match ends the attempt with null. The caller owns the result, which is in no
// template list and has no multiPlayerID assigned yet.
std::unique_ptr<DROID_TEMPLATE> makeTemplateFromComponents(int player, const std::string &name,
                                                           const string_or_string_list &bodies,
                                                           const string_or_string_list &propulsions,
                                                           const va_list<string_or_string_list> &turrets, int capacity,
                                                           bool strict)
{
	auto psTemplate = std::make_unique<DROID_TEMPLATE>();
	const int body = get_first_available_component(player, capacity, bodies, COMP_BODY, strict);
	if (body < 0)
	{
		debug(LOG_SCRIPT, "Wanted to build %s but body types all unavailable", name.c_str());
		return nullptr;
	}
	const int propulsion = get_first_available_component(player, capacity, propulsions, COMP_PROPULSION, strict);
	if (propulsion < 0)
	{
		debug(LOG_SCRIPT, "Wanted to build %s but propulsion types all unavailable", name.c_str());
		return nullptr;
	}
	psTemplate->asParts[COMP_BODY] = static_cast<uint8_t>(body);
	psTemplate->asParts[COMP_PROPULSION] = static_cast<uint8_t>(propulsion);
	psTemplate->numWeaps = 0;
	const BODY_STATS &bodyStats = asBodyStats[static_cast<size_t>(body)];
	// Done before the turret is looked at, so that a turret's own override replaces the body's.
	if (bodyStats.droidTypeOverride != DROID_ANY)
	{
		psTemplate->droidType = bodyStats.droidTypeOverride;
	}
	// Three turret lists on a body with two slots give 2; a single list gives 1. A negative slot
	// count is raised to 0 before the cast, which would otherwise turn it into a huge unsigned
	// number and lift the limit.
	const size_t toFill = std::min(turrets.va_list.size(), static_cast<size_t>(std::max(bodyStats.weaponSlots, 0)));
	if (turrets.va_list.empty() || turrets.va_list[0].strings.empty())
	{
		debug(LOG_SCRIPT, "Wanted to build %s but no turrets provided", name.c_str());
		return nullptr;
	}
	// The first name of the first list decides the kind of turret for the whole design, even if
	// the player cannot use that very part. With gunB and gunA listed and just gunA available,
	// gunB makes this a weapon design and the search below picks gunA.
	const std::string &first = turrets.va_list[0].strings.front();
	const COMPONENT_STATS *psTurret = lookupStatsById(first);
	if (!psTurret)
	{
		debug(LOG_ERROR, "Wanted to build %s but %s does not exist", name.c_str(), first.c_str());
		return nullptr;
	}
	if (psTurret->droidTypeOverride != DROID_ANY)
	{
		psTemplate->droidType = psTurret->droidTypeOverride;
	}
	// A brain takes up one weapon in the count although no entry of asWeaps is filled for it; the
	// brain itself goes into asParts in the last branch below.
	if (psTurret->compType == COMP_BRAIN)
	{
		psTemplate->numWeaps = 1;
	}
	if (psTurret->compType == COMP_WEAPON)
	{
		// Each slot has its own candidate list: list 0 fills the first weapon, list 1 the second.
		// Lists beyond the body's slots or the template's array are ignored. A slot without a
		// usable weapon rejects the whole design rather than leaving it with fewer weapons.
		for (size_t i = 0; i < std::min<size_t>(toFill, MAX_TEMPLATE_WEAPONS); ++i)
		{
			const int weapon =
			    get_first_available_component(player, ANY_BODY_SIZE, turrets.va_list[i], COMP_WEAPON, strict);
			if (weapon < 0)
			{
				debug(LOG_SCRIPT, "Wanted to build %s but no weapon available", name.c_str());
				return nullptr;
			}
			psTemplate->asWeaps[psTemplate->numWeaps++] = static_cast<uint32_t>(weapon);
		}
	}
	else
	{
		// Turrets other than weapons are single parts stored under their kind, so lists after the
		// first are not read. The other names in the first list must share the first one's kind,
		// or componentOfKind turns them down.
		const COMPONENT_TYPE kind = psTurret->compType;
		const int turret = get_first_available_component(player, ANY_BODY_SIZE, turrets.va_list[0], kind, strict);
		if (turret < 0)
		{
			debug(LOG_SCRIPT, "Wanted to build %s but turret unavailable", name.c_str());
			return nullptr;
		}
		psTemplate->asParts[kind] = static_cast<uint8_t>(turret);
	}
	// Up to here each part was chosen on its own. This checks them as a combination, so it has to
	// run once all are in place.
	if (!intValidTemplate(psTemplate.get(), name.c_str(), true, player))
	{
		debug(LOG_ERROR, "Invalid template %s", name.c_str());
		return nullptr;
	}
	return psTemplate;
}

} // namespace

// Builds strictly: the parts must be available to the factory's owner, whichever player's script
// is calling, and the body must fit the factory's capacity. The new design is stored among the
// owner's templates before the factory is told to produce it.
bool buildDroid(const execution_context &context, STRUCTURE *psStruct, const std::string &name,
                string_or_string_list bodies, string_or_string_list propulsions, reservedParam, reservedParam,
                va_list<string_or_string_list> turrets)
{
	SCRIPT_CHECK(context, psStruct, false, "No valid structure provided");
	ASSERT_OR_RETURN(false, psStruct->pStructureType, "Structure %u has no stats", psStruct->id);
	SCRIPT_CHECK(context,
	             (psStruct->pStructureType->type == REF_FACTORY || psStruct->pStructureType->type == REF_CYBORG_FACTORY ||
	              psStruct->pStructureType->type == REF_VTOL_FACTORY),
	             false, "Structure %s is not a factory", objDescription(psStruct));
	const int player = psStruct->player;
	SCRIPT_CHECK_PLAYER(context, false);
	SCRIPT_CHECK(context, !turrets.va_list.empty() && !turrets.va_list[0].strings.empty(), false,
	             "No turrets provided");
	std::unique_ptr<DROID_TEMPLATE> psTemplate =
	    makeTemplateFromComponents(player, name, bodies, propulsions, turrets, psStruct->capacity, true);
	if (!psTemplate)
	{
		return false;
	}
	// Comes before any template is replaced, so a design that this factory cannot build leaves an
	// older one of the same name in production.
	SCRIPT_CHECK(context, validTemplateForFactory(psTemplate.get(), psStruct, true), false,
	             "Invalid template %s for factory %s", name.c_str(), psStruct->pStructureType->name.c_str());
	// A design of the same name that the player already has stops being produced: the new one takes its place.
	for (DROID_TEMPLATE *psOld : designTemplateList)
	{
		if (psOld->name == psTemplate->name)
		{
			debug(LOG_SCRIPT, "deleting %s for player %d", psOld->name.c_str(), player);
			deleteTemplateFromProduction(psOld, static_cast<unsigned>(player), ModeQueue);
			break;
		}
	}
	debug(LOG_SCRIPT, "adding template %s for player %d", name.c_str(), player);
	psTemplate->multiPlayerID = newLocalObjectId();
	// Ownership passes to the player's templates and psTemplate is empty from here on, so
	// production starts from the returned pointer. If the factory then refuses, the call answers
	// false but the new design stays stored.
	DROID_TEMPLATE *psStored = addTemplate(player, std::move(psTemplate));
	if (!psStored || !structSetManufacture(psStruct, psStored, ModeQueue))
	{
		debug(LOG_ERROR, "Could not produce template %s in %s", name.c_str(), objDescription(psStruct));
		return false;
	}
	return true;
}

// Needs no factory, and the parts need only exist: strict is off and any body size passes, so a
// script can create units that the player could not yet build.
const DROID *addDroid(const execution_context &context, int player, int x, int y, const std::string &name,
                      string_or_string_list bodies, string_or_string_list propulsions, reservedParam, reservedParam,
                      va_list<string_or_string_list> turrets)
{
	SCRIPT_CHECK_PLAYER(context, nullptr);
	// Only the pair (-1, -1) asks for the mission list. A single -1, as in (-1, 5), fails the next
	// check.
	const bool onMission = x == -1 && y == -1;
	SCRIPT_CHECK(context, (onMission || (x >= 0 && y >= 0)), nullptr, "Invalid coordinates (%d, %d) for droid", x, y);
	SCRIPT_CHECK(context, !turrets.va_list.empty() && !turrets.va_list[0].strings.empty(), nullptr,
	             "No turrets provided");
	std::unique_ptr<DROID_TEMPLATE> psTemplate =
	    makeTemplateFromComponents(player, name, bodies, propulsions, turrets, ANY_BODY_SIZE, false);
	if (!psTemplate)
	{
		return nullptr;
	}
	// Every machine runs the same script: create the unit here and now instead of sending it.
	const bool wasMultiMessages = bMultiMessages;
	bMultiMessages = false;
	DROID *psDroid = nullptr;
	if (onMission)
	{
		psDroid = buildMissionDroid(psTemplate.get(), 128, 128, static_cast<unsigned>(player));
		if (psDroid)
		{
			debug(LOG_LIFE, "Created mission-list droid %s by script for player %d: %u", objDescription(psDroid),
			      player, psDroid->id);
		}
	}
	else
	{
		// Tile coordinates become world coordinates at the middle of the tile: x = 3 gives three
		// tile widths plus half of one.
		psDroid = ::buildDroid(psTemplate.get(), world_coord(x) + TILE_UNITS / 2, world_coord(y) + TILE_UNITS / 2,
		                       static_cast<unsigned>(player), false, nullptr);
		if (psDroid)
		{
			::addDroid(psDroid, apsDroidLists);
			debug(LOG_LIFE, "Created droid %s by script for player %d: %u", objDescription(psDroid), player,
			      psDroid->id);
		}
	}
	// Puts back the saved value instead of true, because messages may have been off already.
	// Nothing returns between the switch and this line, so a failed creation restores it too; an
	// early return added there would leave messages off.
	bMultiMessages = wasMultiMessages;
	if (!psDroid)
	{
		debug(LOG_ERROR, "Invalid droid %s", name.c_str());
	}
	return psDroid;
}

// Strict about availability like buildDroid but, with no factory involved, open to any body size.
// The design belongs to the caller: it joins no template list and nothing is produced.
std::unique_ptr<DROID_TEMPLATE> makeTemplate(const execution_context &context, int player, const std::string &name,
                                             string_or_string_list bodies, string_or_string_list propulsions,
                                             reservedParam, va_list<string_or_string_list> turrets)
{
	SCRIPT_CHECK_PLAYER(context, nullptr);
	SCRIPT_CHECK(context, !turrets.va_list.empty() && !turrets.va_list[0].strings.empty(), nullptr,
	             "No turrets provided");
	return makeTemplateFromComponents(player, name, bodies, propulsions, turrets, ANY_BODY_SIZE, true);
}

bool componentAvailable(const execution_context &context, const std::string &first, std::optional<std::string> id)
{
	// With two arguments the first is ignored and id names the component; with one, first is
	// itself the name. So ("x", "partA") and ("partA") ask the same question.
	const std::string &name = id.has_value() ? *id : first;
	const int player = context.player();
	SCRIPT_CHECK_PLAYER(context, false);
	const COMPONENT_STATS *psComp = lookupStatsById(name);
	SCRIPT_CHECK(context, psComp, false, "No such component: %s", name.c_str());
	return usable(player, psComp);
}

namespace
{
// Overwrites the entry whatever it held before. The bounds are those of availabilityOf, but here a
// miss is reported, and it must stop the call, since the write would land outside the array.
void setComponentAvailability(const execution_context &context, const std::string &id, int player, uint8_t value)
{
	SCRIPT_CHECK_PLAYER(context, );
	const COMPONENT_STATS *psComp = lookupStatsById(id);
	ASSERT_OR_RETURN(, psComp, "Bad component %s", id.c_str());
	const int kind = psComp->compType;
	ASSERT_OR_RETURN(,
	                 kind >= 0 && kind < COMP_NUMCOMPONENTS && componentAvailability[player][kind] &&
	                     psComp->index < componentAvailabilityCount[kind],
	                 "Bad component %s", id.c_str());
	componentAvailability[player][kind][psComp->index] = value;
}
} // namespace

// A weaker mark than available: usable() does not accept it, so the component still fails
// componentAvailable and strict designs. Set on a component that was available, it takes that
// availability away.
void enableComponent(const execution_context &context, const std::string &id, int player)
{
	setComponentAvailability(context, id, player, ITEM_ENABLED);
}

void makeComponentAvailable(const execution_context &context, const std::string &id, int player)
{
	setComponentAvailability(context, id, player, ITEM_AVAILABLE);
}
} // namespace vxapi

namespace vxapi
{
nlohmann::json getWeaponInfo(const execution_context &context, const std::string &id)
{
	const int weaponIndex = getCompIndexByName(COMP_WEAPON, id);
	// Both ends are tested because the result is used as an index right after. An unknown weapon
	// gives the script a null JSON value, not an object with empty fields.
	SCRIPT_CHECK(context, weaponIndex >= 0 && weaponIndex < static_cast<int>(asWeaponStats.size()), nlohmann::json(),
	             "No such weapon: %s", id.c_str());
	const WEAPON_STATS &weapon = asWeaponStats[static_cast<size_t>(weaponIndex)];
	return nlohmann::json{{"id", id},
	                      {"name", weapon.name},
	                      {"impactClass", weapon.weaponClass == WC_HEAT ? "HEAT" : "KINETIC"},
	                      {"damage", weapon.base.damage},
	                      {"firePause", weapon.base.firePause},
	                      {"fireOnMove", weapon.fireOnMove}};
}

void setDesign(const execution_context &, bool allow)
{
	if (selectedPlayer >= MAX_PLAYERS)
	{
		return;
	}
	const unsigned player = selectedPlayer;
	// The flag is recomputed, not just switched on: with allow false, a design that enableTemplate
	// turned on goes off again unless it is researched. Returning true carries the enumeration on
	// to the next template.
	enumerateTemplates(static_cast<int>(player),
	                   [&](DROID_TEMPLATE *psTemplate)
	                   {
		                   psTemplate->enabled = allow || researchedTemplate(psTemplate, player, true, false);
		                   return true;
	                   });
	for (DROID_TEMPLATE &design : localTemplates)
	{
		design.enabled = allow || researchedTemplate(&design, player, true, false);
	}
}

namespace
{
// Enables or disables the selected player's first template of that id; false when it has none.
bool switchSelectedPlayersTemplate(const std::string &id, bool enabled)
{
	bool found = false;
	if (selectedPlayer < MAX_PLAYERS)
	{
		enumerateTemplates(static_cast<int>(selectedPlayer),
		                   [&](DROID_TEMPLATE *psTemplate)
		                   {
			                   if (psTemplate->id != id)
			                   {
				                   return true;
			                   }
			                   psTemplate->enabled = enabled;
			                   found = true;
			                   return false;
		                   });
	}
	if (!found)
	{
		debug(LOG_ERROR, "Template %s was not found!", id.c_str());
	}
	return found;
}
} // namespace

bool enableTemplate(const execution_context &, const std::string &id)
{
	if (!switchSelectedPlayersTemplate(id, true))
	{
		return false;
	}
	// The player's own list decides success. A design missing from localTemplates is no error, as
	// the player's template is already enabled by now.
	const auto design =
	    std::find_if(localTemplates.begin(), localTemplates.end(), [&](const DROID_TEMPLATE &t) { return t.id == id; });
	if (design != localTemplates.end())
	{
		design->enabled = true;
	}
	return true;
}

// The two lists are treated differently: the player's template stays and is merely disabled, while
// the entry in localTemplates is erased. A later enableTemplate can switch the first back on but
// does not restore the second.
bool removeTemplate(const execution_context &, const std::string &id)
{
	if (!switchSelectedPlayersTemplate(id, false))
	{
		return false;
	}
	const auto design =
	    std::find_if(localTemplates.begin(), localTemplates.end(), [&](const DROID_TEMPLATE &t) { return t.id == id; });
	if (design != localTemplates.end())
	{
		localTemplates.erase(design);
	}
	return true;
}

std::unique_ptr<DROID> getDroidProduction(const execution_context &context, const STRUCTURE *psStruct)
{
	SCRIPT_CHECK(context, psStruct, nullptr, "No valid structure provided");
	SCRIPT_CHECK(context,
	             psStruct->pStructureType->type == REF_FACTORY ||
	                 psStruct->pStructureType->type == REF_CYBORG_FACTORY ||
	                 psStruct->pStructureType->type == REF_VTOL_FACTORY,
	             nullptr, "Structure not a factory");
	// A factory without functionality data is treated like an idle one: both give null without a
	// script error.
	const DROID_TEMPLATE *psTemplate = psStruct->pFunctionality ? psStruct->pFunctionality->factory.psSubject : nullptr;
	if (!psTemplate)
	{
		return nullptr;
	}
	// A unit only for the script to look at: never placed in the world.
	auto psDroid = std::make_unique<DROID>(0, psStruct->player);
	psDroid->pos = psStruct->pos;
	psDroid->rot = psStruct->rot;
	droidSetName(psDroid.get(), psTemplate->name.c_str());
	droidApplyTemplate(psTemplate, psDroid.get());
	psDroid->experience = 0;
	// The weight must be set first, because the base speed is worked out from it.
	psDroid->weight = templateWeight(psTemplate);
	psDroid->baseSpeed = templateBaseSpeed(psTemplate, psDroid->weight, psStruct->player);
	return psDroid;
}
} // namespace vxapi

namespace vxapi
{
// Both objects are looked up among the mission units, so the transporter has to be there as well.
// The move takes two steps: out of the mission list, then into the transporter's group.
bool addDroidToTransporter(const execution_context &context, game_object_identifier transporter,
                           game_object_identifier droid)
{
	// Ids and players outside the lists' range name nothing.
	auto find = [](const game_object_identifier &object) -> DROID *
	{
		return object.id < 0 || object.player < 0
		           ? nullptr
		           : findMissionDroidById(static_cast<uint32_t>(object.id), static_cast<uint32_t>(object.player));
	};
	DROID *psTransporter = find(transporter);
	SCRIPT_CHECK(context, psTransporter, false, "No such transporter id %d belonging to player %d", transporter.id,
	             transporter.player);
	SCRIPT_CHECK(context, psTransporter->isTransporter(), false,
	             "Droid id %d belonging to player %d is not a transporter", transporter.id, transporter.player);
	DROID *psDroid = find(droid);
	SCRIPT_CHECK(context, psDroid, false, "No such droid id %d belonging to player %d", droid.id, droid.player);
	// Named as the check's text names it; a full transporter may flash its capacity as for a player's loading.
	const auto checkTransporterSpace = [](const DROID *psTransporter, const DROID *psDroid)
	{ return ::checkTransporterSpace(psTransporter, psDroid, true); };
	// Has to come before the removal: a unit that finds no room then stays in the mission list
	// instead of being in neither place.
	SCRIPT_CHECK(context, checkTransporterSpace(psTransporter, psDroid), false,
	             "Not enough room in transporter %d for droid %d", transporter.id, droid.id);
	const bool removeSuccessful = droidRemove(psDroid, mission.apsDroidLists);
	SCRIPT_CHECK(context, removeSuccessful, false, "Could not remove droid id %d from mission list", droid.id);
	if (psTransporter->psGroup)
	{
		psTransporter->psGroup->add(psDroid);
	}
	return true;
}
} // namespace vxapi

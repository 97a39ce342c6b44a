// Template rules: researched, designable, offered by a factory.
#include "templaterules.h"

#include "lib/framework/debug.h"
#include "src/stats/availability.h"
#include "src/droid/combat.h"
#include "src/objects/missionlists.h"
#include "src/objects/multiplaystate.h"
#include "src/objects/droid.h"
#include "src/objects/objexternal.h"
#include "src/objects/objmem.h"
#include "src/stats/research.h"
#include "src/stats/stats.h"
#include "src/structure/factory.h"
#include "src/structure/structuredef.h"

#include <algorithm>

// Decides which designs a player may use and which a factory offers. factoryTemplateList combines
// the tests: a design already in the factory's production is kept, while others must be enabled,
// valid for the factory and researched, and all must fit its capacity. researchedTemplate consults
// the player's availability tables, whereas designableTemplate judges the parts' own flags and
// classes. Production entries are matched by multiPlayerID, since a factory may hold a different
// copy of the design. This flag makes the factory list accept superseded parts too.
bool includeRedundantDesigns = false;
// Until this is set, a multiplayer factory list offers only construction designs, apart from those
// already in production.
bool playerBuiltHQ = false;

namespace
{
// A missing availability table or an index past its end counts as not researched. Superseded items
// pass only when allowRedundant is set.
bool componentResearched(unsigned player, COMPONENT_TYPE kind, size_t index, bool allowRedundant)
{
	if (!componentAvailability[player][kind] || index >= componentAvailabilityCount[kind])
	{
		return false;
	}
	const uint8_t value = componentAvailability[player][kind][index];
	return value == ITEM_AVAILABLE || (allowRedundant && value == ITEM_SUPERSEDED);
}

// Returns false in every case, so a rule can log and refuse in one statement. A null part is
// logged with an empty name.
bool cannotDesign(const char *label, const BASE_STATS *part, const DROID_TEMPLATE *psTempl)
{
	debug(LOG_ERROR, "%s \"%s\" for \"%s\" cannot be designed", label, part ? part->name.c_str() : "",
	      psTempl->name.c_str());
	return false;
}
} // namespace

bool researchedTemplate(const DROID_TEMPLATE *psCurr, unsigned player, bool allowRedundant, bool verbose)
{
	ASSERT_OR_RETURN(false, psCurr, "Given a null template");
	ASSERT_OR_RETURN(false, player < MAX_PLAYERS, "Invalid player: %u", player);
	// Index 0 in an optional slot means nothing is fitted and passes untested. Body and propulsion
	// are mandatory, so even their index 0 must be available to the player.
	auto part = [&](COMPONENT_TYPE kind, bool alwaysTested)
	{
		const unsigned index = psCurr->asParts[kind];
		return (!alwaysTested && index == 0) || componentResearched(player, kind, index, allowRedundant);
	};
	// All parts are evaluated before the combined test, so the verbose message can report each
	// result instead of stopping at the first failure.
	const bool body = part(COMP_BODY, true);
	const bool brain = part(COMP_BRAIN, false);
	const bool prop = part(COMP_PROPULSION, true);
	const bool sensor = part(COMP_SENSOR, false);
	const bool ecm = part(COMP_ECM, false);
	const bool repair = part(COMP_REPAIRUNIT, false);
	const bool construct = part(COMP_CONSTRUCT, false);
	if (!(body && brain && prop && sensor && ecm && repair && construct))
	{
		if (verbose)
		{
			debug(LOG_ERROR, "%s : not researched : body=%d brai=%d prop=%d sensor=%d ecm=%d rep=%d con=%d",
			      psCurr->name.c_str(), body, brain, prop, sensor, ecm, repair, construct);
		}
		return false;
	}
	// Each used weapon slot is tested, with no exemption for index 0.
	for (int slot = 0; slot < psCurr->numWeaps; ++slot)
	{
		if (!componentResearched(player, COMP_WEAPON, psCurr->asWeaps[slot], allowRedundant))
		{
			if (verbose)
			{
				debug(LOG_ERROR, "%s : not researched weapon %u", psCurr->name.c_str(), static_cast<unsigned>(slot));
			}
			return false;
		}
	}
	return true;
}

// Applies only to human players in multiplayer; everyone else passes. Cyborgs must consist of
// parts that are not marked designable and have the right class, while other units need designable
// parts, apart from a transporter's body.
bool designableTemplate(const DROID_TEMPLATE *psTempl, unsigned player)
{
	if (!bMultiPlayer || !isHumanPlayer(player))
	{
		return true;
	}
	const BODY_STATS *body = psTempl->getBodyStats();
	const PROPULSION_STATS *propulsion = psTempl->getPropulsionStats();
	const BRAIN_STATS *brain = psTempl->getBrainStats();
	const REPAIR_STATS *repair = psTempl->getRepairStats();
	const COMPONENT_STATS *turrets[3] = {psTempl->getECMStats(), psTempl->getSensorStats(),
	                                     psTempl->getConstructStats()};
	const COMPONENT_TYPE turretKinds[3] = {COMP_ECM, COMP_SENSOR, COMP_CONSTRUCT};
	const char *turretLabels[3] = {"ECM", "Sensor", "Construction part"};
	const char *weaponLabels[3] = {"Weapon 0", "Weapon 1", "Weapon 2"};
	if (!body || !propulsion)
	{
		return cannotDesign(body ? "Propulsion" : "Body", nullptr, psTempl);
	}
	// When this is on, the repair part is accepted whatever its flags, for cyborgs and other units
	// alike.
	const bool selfRepair = selfRepairEnabled(static_cast<uint8_t>(player));

	if (isCyborg(psTempl->droidType))
	{
		const bool repairOk = psTempl->asParts[COMP_REPAIRUNIT] == 0 ||
		                      (repair && !repair->designable && repair->usageClass == 1) || selfRepair;
		if (body->designable || body->bodyClass != "Cyborgs")
		{
			return cannotDesign("Body", body, psTempl);
		}
		if (propulsion->designable || propulsion->propulsionType != PROPULSION_TYPE_LEGGED ||
		    propulsion->usageClass != 1)
		{
			return cannotDesign("Propulsion", propulsion, psTempl);
		}
		if (!repairOk)
		{
			return cannotDesign("Repair unit", repair, psTempl);
		}
		if (psTempl->asParts[COMP_BRAIN] != 0 && brain && (brain->designable || brain->usageClass != 1))
		{
			return cannotDesign("Brain", brain, psTempl);
		}
		for (int i = 0; i < 3; ++i)
		{
			if (psTempl->asParts[turretKinds[i]] != 0 && turrets[i] &&
			    (turrets[i]->designable || turrets[i]->usageClass != 1))
			{
				return cannotDesign(turretLabels[i], turrets[i], psTempl);
			}
		}
		for (int slot = 0; slot < psTempl->numWeaps; ++slot)
		{
			const WEAPON_STATS *weapon = psTempl->getWeaponStats(slot);
			// The weapon belonging to the brain may sit in slot 0 and is exempt from the weapon
			// rules. In any other slot it is tested normally.
			if (slot == 0 && brain && weapon == brain->turretWeapon)
			{
				continue;
			}
			// A body of class 2 requires class 2 weapons, and any other body requires class 1, so
			// a class 1 weapon on a class 2 body is refused.
			const int wantedClass = body->usageClass == 2 ? 2 : 1;
			// getWeaponStats gives null for a bad index, which is refused here before the weapon
			// is read.
			if (!weapon || weapon->designable || weapon->usageClass != wantedClass)
			{
				return cannotDesign(weaponLabels[slot], weapon, psTempl);
			}
		}
		return true;
	}

	// A transporter's body skips the designable test here because the transporter rules at the end
	// demand the opposite.
	const bool transporter = psTempl->droidType == DROID_TRANSPORTER || psTempl->droidType == DROID_SUPERTRANSPORTER;
	const bool repairOk = psTempl->asParts[COMP_REPAIRUNIT] == 0 || (repair && repair->designable) || selfRepair;
	if (!transporter && !body->designable)
	{
		return cannotDesign("Body", body, psTempl);
	}
	if (!propulsion->designable)
	{
		return cannotDesign("Propulsion", propulsion, psTempl);
	}
	if (psTempl->asParts[COMP_BRAIN] != 0 && brain && !brain->designable)
	{
		return cannotDesign("Brain", brain, psTempl);
	}
	if (!repairOk)
	{
		return cannotDesign("Repair unit", repair, psTempl);
	}
	for (int i = 0; i < 3; ++i)
	{
		if (psTempl->asParts[turretKinds[i]] != 0 && turrets[i] && !turrets[i]->designable)
		{
			return cannotDesign(turretLabels[i], turrets[i], psTempl);
		}
	}
	for (int slot = 0; slot < psTempl->numWeaps; ++slot)
	{
		const WEAPON_STATS *weapon = psTempl->getWeaponStats(slot);
		// The exemption for the brain's weapon applies only if a brain is actually fitted.
		if (slot == 0 && brain && psTempl->asParts[COMP_BRAIN] != 0 && weapon == brain->turretWeapon)
		{
			continue;
		}
		if (!weapon || !weapon->designable)
		{
			return cannotDesign(weaponLabels[slot], weapon, psTempl);
		}
	}
	// Transporters also need lift propulsion and a non-designable body of class "Transports".
	// Their propulsion has already passed the designable test above.
	if (transporter)
	{
		if (propulsion->propulsionType != PROPULSION_TYPE_LIFT)
		{
			return cannotDesign("Propulsion", propulsion, psTempl);
		}
		if (body->designable || body->bodyClass != "Transports")
		{
			return cannotDesign("Body", body, psTempl);
		}
	}
	return true;
}

// The mode selects what is removed: ModeQueue only edits the production runs, while any other mode
// only stops the item being built. Clearing a design completely takes a call for each.
void deleteTemplateFromProduction(DROID_TEMPLATE *psTemplate, unsigned player, OrderApplyMode mode)
{
	ASSERT_OR_RETURN(, psTemplate != nullptr, "Null psTemplate");
	ASSERT_OR_RETURN(, player < MAX_PLAYERS, "Invalid player: %u", player);
	auto visit = [&](const StructureList &list)
	{
		for (STRUCTURE *psStruct : list)
		{
			if (!psStruct->isFactory() || !psStruct->pFunctionality)
			{
				continue;
			}
			if (mode == ModeQueue)
			{
				if (ProductionList *run = factoryProductionRun(psStruct, false))
				{
					// remove_if moves the kept items forward and erase drops the rest. Removing id
					// 7 from a run of 7, 9, 7 leaves just 9.
					run->erase(std::remove_if(run->begin(), run->end(),
					                          [&](const ProductionItem &item)
					                          {
						                          return item.psTemplate &&
						                                 item.psTemplate->multiPlayerID == psTemplate->multiPlayerID;
					                          }),
					           run->end());
				}
				continue;
			}
			const DROID_TEMPLATE *product = psStruct->pFunctionality->factory.psSubject;
			if (product && product->multiPlayerID == psTemplate->multiPlayerID)
			{
				_syncDebugStructure(__func__, psStruct, '<');
				syncLogLine(__func__, "Clearing production");
				// The current item is cancelled before the factory picks its next one. The sync
				// records on either side capture the structure before and after the change.
				cancelProduction(psStruct, ModeImmediate, false);
				factoryStartNextInRun(psStruct, nullptr, ModeImmediate);
				_syncDebugStructure(__func__, psStruct, '>');
			}
		}
	};
	// Factories may be in the active lists or in those held by the mission, so both are visited.
	visit(apsStructLists[player]);
	visit(mission.apsStructLists[player]);
}

// The result follows localTemplates order and points into that list, so its pointers last only as
// long as those entries do.
std::vector<DROID_TEMPLATE *> factoryTemplateList(STRUCTURE *psFactory)
{
	std::vector<DROID_TEMPLATE *> result;
	ASSERT_OR_RETURN(result, psFactory && psFactory->isFactory(), "Not a factory");
	const unsigned player = psFactory->player;
	for (DROID_TEMPLATE &psTemplate : localTemplates)
	{
		// A non-zero quantity keeps a design listed even if it has since been disabled or no
		// longer passes the research test.
		bool eligible = factoryProductionEntry(psFactory, &psTemplate).quantity != 0;
		if (!eligible)
		{
			eligible = psTemplate.enabled &&
			           (!bMultiPlayer || playerBuiltHQ || psTemplate.droidType == DROID_CONSTRUCT ||
			            psTemplate.droidType == DROID_CYB_CONSTRUCT) &&
			           validTemplateForFactory(&psTemplate, psFactory, false) &&
			           researchedTemplate(&psTemplate, player, includeRedundantDesigns, false);
		}
		if (!eligible)
		{
			continue;
		}
		const BODY_STATS *body = psTemplate.getBodyStats();
		// The size test also applies to designs already in production. In multiplayer a capacity
		// of 2 additionally admits super heavy bodies.
		const int size = body ? body->size : SIZE_NUM;
		if (size <= psFactory->capacity || (bMultiPlayer && size == SIZE_SUPER_HEAVY && psFactory->capacity == 2))
		{
			result.push_back(&psTemplate);
		}
	}
	return result;
}

// Only the first weapon decides. Kinds that are not weapon units, and designs whose first weapon
// index is invalid, count as not indirect.
bool templateIsIndirect(const DROID_TEMPLATE *psTemplate)
{
	const DROID_TYPE type = psTemplate->droidType;
	if (type != DROID_WEAPON && type != DROID_CYBORG && type != DROID_CYB_SUPER)
	{
		return false;
	}
	const WEAPON_STATS *weapon = psTemplate->getWeaponStats(0);
	return weapon && !proj_Direct(weapon);
}

void notePlayerBuiltHQ(const STRUCTURE *psStruct)
{
	// Only the local player's headquarters counts, because the flag affects the designs offered on
	// this machine.
	if (psStruct && psStruct->player == selectedPlayer && psStruct->pStructureType &&
	    psStruct->pStructureType->type == REF_HQ)
	{
		playerBuiltHQ = true;
	}
}

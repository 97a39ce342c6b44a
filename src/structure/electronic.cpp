// Electronic hits, structure hand-overs between players and the rewards they pay.
#include "structure/electronic.h"
#include "objects/controlhooks.h"

#include "droid/order.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "map/mapgrid.h"
#include "map/visibility.h"
#include "src/objects/multiplaystate.h"
#include "objects/consolekinds.h"
#include "objects/droid.h"
#include "objects/droidlife.h"
#include "objects/effectkinds.h"
#include "objects/feature.h"
#include "objects/objmem.h"
#include "objects/viewnotify.h"
#include "stats/availability.h"
#include "stats/power.h"
#include "stats/researchcontrol.h"
#include "stats/stats.h"
#include "stats/templaterules.h"
#include "structure/construction.h"
#include "structure/deliverypoint.h"
#include "structure/structuredamage.h"
#include "structure/structuredef.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Overwrites the time of the previous hit, which the attack event still needs; electronicDamage
// therefore reads timeLastHit before calling this.
void recordHit(BASE_OBJECT *psTarget)
{
	psTarget->timeLastHit = gameTime;
	psTarget->lastHitSubClass = WSC_ELECTRONIC;
}

// The same six kinds pay a reward in the switch of giftSingleStructure. A kind added to one place
// belongs in the other, or validStructResistance will not hold it to the half resistance limit.
bool rewardingKind(STRUCTURE_TYPE kind)
{
	return kind == REF_HQ || kind == REF_FACTORY || kind == REF_CYBORG_FACTORY || kind == REF_VTOL_FACTORY ||
	       kind == REF_RESEARCH || kind == REF_REPAIR_FACILITY;
}

void consoleAward(const char *award, const char *what)
{
	char line[255];
	snprintf(line, sizeof(line), "%s :- %s", award, what);
	notifyConsoleLine(line, CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM);
}

void electronicallyDamaged(const char *what)
{
	char line[255];
	snprintf(line, sizeof(line), _("%s - Electronically Damaged"), what);
	notifyConsoleLine(line, CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM);
}

// A captured unit sparks; only seen, so the scatter comes from the C library's random numbers.
void captureSparks(const DROID *psDroid)
{
	for (int i = 0; i < 5; ++i)
	{
		// The scatter runs from -29 to 30 around the unit on both ground axes. The effect takes
		// its height as the second coordinate, hence the order x, z, y below.
		const int32_t x = psDroid->pos.x + 30 - rand() % 60;
		const int32_t y = psDroid->pos.y + 30 - rand() % 60;
		const int32_t z = psDroid->pos.z + rand() % 8;
		SimEffect spark{Vector3i{x, z, y},       EFFECT_EXPLOSION, EXPLOSION_FLAME, false, nullptr, 0,
		                gameTime - deltaGameTime};
		spark.auxValue = 80;
		notifyEffect(spark);
	}
}

// Makes the most expensive component of the kind that the loser has and the winner lacks available to the winner;
// the component, or null.
const COMPONENT_STATS *giveBestComponent(COMPONENT_TYPE kind, uint8_t losingPlayer, uint8_t rewardPlayer)
{
	const uint8_t *loser = componentAvailability[losingPlayer][kind];
	uint8_t *winner = componentAvailability[rewardPlayer][kind];
	if (loser == nullptr || winner == nullptr)
	{
		return nullptr;
	}
	// Index 0 is skipped and stands for nothing found. The comparison is strict, so among equals
	// the lowest index stays: with build powers 50, 80 and 80 at indices 1 to 3 the winner gets
	// index 2.
	size_t best = 0;
	uint32_t bestPower = 0;
	for (size_t i = 1; i < componentAvailabilityCount[kind]; ++i)
	{
		const COMPONENT_STATS *psComp = componentStats(kind, i);
		if (psComp != nullptr && loser[i] == ITEM_AVAILABLE && winner[i] != ITEM_AVAILABLE &&
		    (best == 0 || psComp->buildPower > bestPower))
		{
			best = i;
			bestPower = psComp->buildPower;
		}
	}
	if (best == 0)
	{
		return nullptr;
	}
	winner[best] = ITEM_AVAILABLE;
	return componentStats(kind, best);
}

const char *translatedName(const BASE_STATS *psStats)
{
	// gettext answers an empty message with the header of the translation catalogue, so a record
	// without a name must not reach it.
	return psStats->name.empty() ? "" : gettext(psStats->name.c_str());
}

void moveFlagToNewOwner(FLAG_POSITION *psFlag, uint8_t previousOwner, unsigned newOwner, FUNCTIONALITY *pFunctionality,
                        uint8_t kind)
{
	if (psFlag == nullptr)
	{
		return;
	}
	// The old number has to be given back while the flag still carries it, because
	// setFlagPositionInc overwrites it with one from the new owner's numbers.
	releaseFactoryNumber(previousOwner, psFlag->factoryType, psFlag->factoryInc);
	if (previousOwner == selectedPlayer && psFlag->selected)
	{
		notifySelectedDeliveryPointRemoved();
	}
	transferFlagPositionToPlayer(psFlag, previousOwner, newOwner);
	setFlagPositionInc(pFunctionality, newOwner, kind);
}
} // namespace

// Units and structures fall at different points. A unit with resistance 30 hit for 30 drops to 0
// and is taken, while a structure in the same state stays and falls to the next hit that takes it
// below 0. Targets that are neither kind return true at once.
bool electronicDamage(BASE_OBJECT *psTarget, BASE_OBJECT *psAttacker, unsigned damage, uint8_t attackPlayer,
                      bool teleportCapture)
{
	ASSERT_OR_RETURN(false, attackPlayer < MAX_PLAYERS, "Invalid player id %d", int(attackPlayer));
	ASSERT_OR_RETURN(false, psTarget != nullptr, "Target is NULL");
	if (psTarget->type == OBJ_DROID)
	{
		auto *psDroid = static_cast<DROID *>(psTarget);
		const uint32_t lastHit = psDroid->timeLastHit;
		recordHit(psDroid);
		ASSERT_OR_RETURN(true, !bMultiPlayer || !psDroid->isTransporter(),
		                 "Cannot attack a Transporter in multiPlayer");
		// Zero means that the resistance has not been set up yet, so the full value is filled in
		// before the damage is taken off. A negative value marks a unit that has already been
		// taken.
		if (psDroid->resistance == 0)
		{
			psDroid->resistance = int16_t(psDroid->droidResistance());
		}
		if (psDroid->resistance < 0)
		{
			return true;
		}
		control::triggerEventAttacked(psDroid, psAttacker, int(lastHit));
		psDroid->resistance = int16_t(psDroid->resistance - int(damage));
		if (psDroid->resistance >= 1)
		{
			return false;
		}
		if (psDroid->player == selectedPlayer)
		{
			electronicallyDamaged("Unit");
		}
		if (psDroid->visibleForLocalDisplay() != 0)
		{
			captureSparks(psDroid);
		}
		if (psDroid->died < 2)
		{
			// With teleportCapture the unit appears where the attacker stands; without it, or
			// without an attacker, it changes sides on the spot.
			const Vector2i pos = teleportCapture && psAttacker != nullptr
			                         ? Vector2i{psAttacker->pos.x, psAttacker->pos.y}
			                         : Vector2i{psDroid->pos.x, psDroid->pos.y};
			// When no unit comes out of the hand-over, the old one is recycled, so it does not
			// stay with the loser after its resistance has run out.
			if (giftSingleDroid(psDroid, attackPlayer, true, pos) == nullptr)
			{
				recycleDroid(psDroid);
			}
		}
		return true;
	}
	if (psTarget->type == OBJ_STRUCTURE)
	{
		auto *psStruct = static_cast<STRUCTURE *>(psTarget);
		// A structure whose stats give no resistance cannot be taken over. It leaves before the
		// hit is recorded, and no attack event is raised.
		if (structStatsResistance(psStruct->pStructureType, psStruct->player) == 0)
		{
			return false;
		}
		if (psStruct->resistance < 0)
		{
			return true;
		}
		const uint32_t lastHit = psStruct->timeLastHit;
		recordHit(psStruct);
		control::triggerEventAttacked(psStruct, psAttacker, int(lastHit));
		psStruct->resistance = int16_t(psStruct->resistance - int(damage));
		if (psStruct->resistance >= 0)
		{
			return false;
		}
		if (psStruct->player == selectedPlayer)
		{
			electronicallyDamaged(translatedName(psStruct->pStructureType));
		}
		// The result is not looked at, because a multiplayer hand-over returns null even when it
		// succeeds.
		giftSingleStructure(psStruct, attackPlayer, true);
		return true;
	}
	return true;
}

bool validStructResistance(const STRUCTURE *psStruct)
{
	ASSERT_OR_RETURN(false, psStruct != nullptr && psStruct->pStructureType != nullptr, "Invalid structure pointer");
	const int32_t r = structStatsResistance(psStruct->pStructureType, psStruct->player);
	if (r == 0)
	{
		return false;
	}
	// In multiplayer an electronic take-over of a rewarding building pays the reward and leaves
	// the building, still below zero, with its owner. The half limit keeps it from paying again at
	// once: with a resistance of 150 it becomes a target again at 75.
	if (!bMultiPlayer || !rewardingKind(psStruct->pStructureType->type))
	{
		return true;
	}
	// Signed: a building taken below zero is not a target again until it is back at half its resistance.
	return int32_t(psStruct->resistance) >= r / 2;
}

// Call this after the structure's player has been changed, since the flag moves from previousOwner
// to the player the structure names now.
void transferFixupFunctionality(STRUCTURE *psBuilding, uint8_t previousOwner)
{
	checkStructure(psBuilding, __FILE__, __func__, 4);
	FUNCTIONALITY *psFunction = psBuilding->pFunctionality;
	ASSERT_OR_RETURN(, psFunction != nullptr, "Structure does not already have functionality pointer?");
	const STRUCTURE_TYPE kind = psBuilding->pStructureType->type;
	if (psBuilding->isFactory())
	{
		moveFlagToNewOwner(psFunction->factory.psAssemblyPoint, previousOwner, psBuilding->player, psFunction,
		                   uint8_t(kind == REF_FACTORY          ? 0
		                           : kind == REF_CYBORG_FACTORY ? 1
		                                                        : 2));
	}
	else if (kind == REF_RESOURCE_EXTRACTOR)
	{
		// The link is dropped because the generator it points to was tied to the extractor under
		// the previous owner.
		psFunction->resourceExtractor.psPowerGen = nullptr;
	}
	else if (kind == REF_REPAIR_FACILITY)
	{
		moveFlagToNewOwner(psFunction->repairFacility.psDeliveryPoint, previousOwner, psBuilding->player, psFunction,
		                   REPAIR_FLAG);
	}
}

// Multiplayer keeps the record and moves it to the new owner; otherwise the structure is removed
// and a new one is built in its place. After the second way the caller must go on with the
// returned pointer and forget the one passed in.
STRUCTURE *giftSingleStructure(STRUCTURE *psStructure, uint8_t attackPlayer, bool electronic)
{
	ASSERT_OR_RETURN(nullptr, attackPlayer < MAX_PLAYERS, "attackPlayer (%u) must be < MAX_PLAYERS",
	                 unsigned(attackPlayer));
	checkStructure(psStructure, __FILE__, __func__, 4);
	visRemoveVisibility(psStructure);
	const uint8_t losingPlayer = psStructure->player;
	STRUCTURE_STATS *psStats = psStructure->pStructureType;
	// Taken before any reward is paid or building moved, so that each way out can hand the earlier
	// count to notifyResearchButtonFlash.
	const unsigned startableResearch = researchButtonCount();
	if (bMultiPlayer)
	{
		bool rewardPending = true;
		switch (psStats->type)
		{
		case REF_HQ:
			hqReward(losingPlayer, attackPlayer);
			if (attackPlayer == selectedPlayer)
			{
				notifyConsoleLine(_("Electronic Reward - Visibility Report"), CONSOLE_JUSTIFY_LEFT, -1);
			}
			rewardPending = false;
			break;
		case REF_FACTORY:
		case REF_CYBORG_FACTORY:
		case REF_VTOL_FACTORY:
			factoryReward(losingPlayer, attackPlayer);
			rewardPending = false;
			break;
		case REF_RESEARCH:
			researchAward(losingPlayer, attackPlayer);
			rewardPending = false;
			break;
		case REF_REPAIR_FACILITY:
			repairFacilityReward(losingPlayer, attackPlayer);
			rewardPending = false;
			break;
		default:
			break;
		}
		// An electronic capture of a rewarding building ends with the reward and the building
		// stays where it is. A plain gift pays the reward and goes on to move the building as
		// well.
		if (!rewardPending && electronic)
		{
			notifyResearchButtonFlash(startableResearch);
			return nullptr;
		}
		// The record leaves the lists while its player still names the loser, and joins them again
		// once player names the winner. Changing player first would make it belong to one list and
		// stand in another.
		removeStruct(psStructure, false);
		removeStructureFromList(psStructure, apsStructLists);
		psStructure->selected = false;
		psStructure->player = attackPlayer;
		psStructure->resistance = int16_t(uint16_t(structStatsResistance(psStats, attackPlayer)));
		addStructToLists(psStructure);
		++psStats->curCount[attackPlayer];
		// The winner's units may be attacking what has just become their own building. Those with
		// it as order or action target are stopped, and the loop after this one clears it as first
		// target of the winner's structures.
		for (DROID *psDroid : apsDroidLists[attackPlayer])
		{
			bool aimed = psDroid->order.psObj == psStructure;
			for (BASE_OBJECT *psActionTarget : psDroid->psActionTarget)
			{
				aimed = aimed || psActionTarget == psStructure;
			}
			if (aimed)
			{
				orderDroid(psDroid, DORDER_STOP, ModeImmediate);
			}
			orderClearTargetFromDroidList(psDroid, psStructure);
		}
		for (STRUCTURE *psOther : apsStructLists[attackPlayer])
		{
			if (psOther->psTarget[0] == psStructure)
			{
				psOther->psTarget[0] = nullptr;
				psOther->asWeaps[0].origin = 0;
			}
		}
		if (psStructure->pFunctionality != nullptr)
		{
			transferFixupFunctionality(psStructure, losingPlayer);
		}
		if (psStructure->status == STATUS_BUILT)
		{
			buildingComplete(psStructure);
		}
		psStructure->visible[attackPlayer] = 255;
		control::triggerEventObjectTransfer(psStructure, losingPlayer);
		notifyResearchButtonFlash(startableResearch);
		return nullptr;
	}
	// Everything the new structure needs is read out before removeStruct, since the old record is
	// given up there.
	const int32_t x = psStructure->pos.x, y = psStructure->pos.y;
	const uint16_t direction = psStructure->rot.direction;
	const uint8_t modules = psStructure->capacity;
	STRUCTURE_STATS *psModule = getModuleStat(psStructure);
	// Zero stands for a finished structure further down, and any other value is carried over as
	// the progress of an unfinished one.
	const int32_t buildPoints =
	    psStructure->status == STATUS_BEING_BUILT ? int32_t(int16_t(psStructure->currentBuildPts)) : 0;
	removeStruct(psStructure, true);
	// The new owner pays nothing for the rebuilt structure and its modules.
	const bool powerWasCalculated = powerCalcIsOn();
	powerCalc(false);
	STRUCTURE *psNew = buildStructureNewId(psStats, x, y, attackPlayer, true);
	if (psNew != nullptr)
	{
		psNew->rot.direction = direction;
		const STRUCTURE_TYPE kind = psStats->type;
		// A factory gets one placement for each module it had, so a capacity of 2 places the
		// module twice. Power generators and research facilities get one at most, and other kinds
		// none.
		const int count = (kind == REF_FACTORY || kind == REF_VTOL_FACTORY) ? modules
		                  : (kind == REF_POWER_GEN || kind == REF_RESEARCH) ? (modules > 0 ? 1 : 0)
		                                                                    : 0;
		for (int i = 0; i < count && psModule != nullptr; ++i)
		{
			buildStructureNewId(psModule, psNew->pos.x, psNew->pos.y, attackPlayer, false);
		}
		if (buildPoints == 0)
		{
			psNew->status = STATUS_BUILT;
			buildingComplete(psNew);
			control::triggerEventStructBuilt(psNew, nullptr);
			notePlayerBuiltHQ(psNew);
		}
		else
		{
			psNew->status = STATUS_BEING_BUILT;
			psNew->currentBuildPts = uint32_t(buildPoints);
		}
		if (losingPlayer == selectedPlayer)
		{
			psNew->visible[selectedPlayer] = 255;
		}
		control::triggerEventObjectTransfer(psNew, losingPlayer);
	}
	// The earlier setting is put back rather than switched on, so a caller who had already turned
	// power off keeps it off. This also runs when no structure could be built.
	powerCalc(powerWasCalculated);
	notifyResearchButtonFlash(startableResearch);
	return psNew;
}

void hqReward(uint8_t losingPlayer, uint8_t rewardPlayer)
{
	ASSERT_OR_RETURN(, losingPlayer < MAX_PLAYERS && rewardPlayer < MAX_PLAYERS,
	                 "losingPlayer (%hhu), rewardPlayer (%hhu) must both be < MAXPLAYERS", losingPlayer, rewardPlayer);
	for (int32_t y = 0; y < mapHeight; ++y)
	{
		for (int32_t x = 0; x < mapWidth; ++x)
		{
			TERRAIN_TILE *psTile = mapTile(x, y);
			// Each tile holds one explored bit per player. The winner's bit is added where the
			// loser's is set, so nothing the winner had explored is lost.
			if (psTile->tileExploredBits & (1u << losingPlayer))
			{
				psTile->tileExploredBits |= uint16_t(1u << rewardPlayer);
			}
		}
	}
	for (unsigned p = 0; p < unsigned(MAX_PLAYERS); ++p)
	{
		for (STRUCTURE *psStruct : apsStructLists[p])
		{
			if (psStruct->visible[losingPlayer] != 0 && psStruct->died == 0)
			{
				psStruct->visible[rewardPlayer] = psStruct->visible[losingPlayer];
			}
		}
		for (DROID *psDroid : apsDroidLists[p])
		{
			// The loser's own units become visible too, even where their visible entry for the
			// loser is 0.
			if (psDroid->visible[losingPlayer] != 0 || psDroid->player == losingPlayer)
			{
				psDroid->visible[rewardPlayer] = 255;
			}
		}
	}
	for (FEATURE *psFeature : apsFeatures)
	{
		if (psFeature->visible[losingPlayer] != 0)
		{
			psFeature->visible[rewardPlayer] = psFeature->visible[losingPlayer];
		}
	}
}

void factoryReward(uint8_t losingPlayer, uint8_t rewardPlayer)
{
	ASSERT_OR_RETURN(, losingPlayer < MAX_PLAYERS, "Invalid losingPlayer id %d", int(losingPlayer));
	ASSERT_OR_RETURN(, rewardPlayer < MAX_PLAYERS, "Invalid rewardPlayer id %d", int(rewardPlayer));
	const struct
	{
		COMPONENT_TYPE kind;
		const char *award;
	} kinds[] = {{COMP_PROPULSION, N_("Factory Reward - Propulsion")},
	             {COMP_BODY, N_("Factory Reward - Body")},
	             {COMP_WEAPON, N_("Factory Reward - Weapon")}};
	// The kinds are tried in this order and the first that yields a component ends the call, so
	// one factory pays at most one component. N_ above marks the texts for translation, and the
	// lookup happens when the line is shown.
	for (const auto &k : kinds)
	{
		if (const COMPONENT_STATS *psComp = giveBestComponent(k.kind, losingPlayer, rewardPlayer))
		{
			if (rewardPlayer == selectedPlayer)
			{
				consoleAward(gettext(k.award), translatedName(psComp));
			}
			return;
		}
	}
	if (rewardPlayer == selectedPlayer)
	{
		notifyConsoleLine(_("Factory Reward - Nothing"), CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM);
	}
}

void repairFacilityReward(uint8_t losingPlayer, uint8_t rewardPlayer)
{
	ASSERT_OR_RETURN(, losingPlayer < MAX_PLAYERS, "Invalid losingPlayer id %d", int(losingPlayer));
	ASSERT_OR_RETURN(, rewardPlayer < MAX_PLAYERS, "Invalid rewardPlayer id %d", int(rewardPlayer));
	// The component is granted before the test for the local player, since availability has to
	// change whoever is playing here. That test decides only about the message.
	const COMPONENT_STATS *psComp = giveBestComponent(COMP_REPAIRUNIT, losingPlayer, rewardPlayer);
	if (rewardPlayer != selectedPlayer)
	{
		return;
	}
	if (psComp != nullptr)
	{
		consoleAward(_("Repair Facility Award - Repair"), translatedName(psComp));
	}
	else
	{
		notifyConsoleLine(_("Repair Facility Award - Nothing"), CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM);
	}
}

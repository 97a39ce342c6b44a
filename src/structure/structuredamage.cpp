// Structure damage, destruction and removal, releasing what a structure held.
#include "structure/structuredamage.h"
#include "objects/controlhooks.h"
#include "src/objects/scoreindex.h"

#include <algorithm>
#include <cstdlib>

#include "droid/combat.h"
#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/sound/audio.h"
#include "lib/sound/audio_id.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "map/visibility.h"
#include "src/objects/multiplaystate.h"
#include "objects/droid.h"
#include "objects/feature.h"
#include "objects/objmem.h"
#include "objects/viewnotify.h"
#include "stats/power.h"
#include "stats/researchcontrol.h"
#include "structure/construction.h"
#include "structure/deliverypoint.h"
#include "structure/factory.h"
#include "structure/powergen.h"
#include "structure/structuredef.h"

namespace
{
// Takes a structure from a hit to its end: structureDamage applies the damage and on a negative
// result calls destroyStruct, which shows the effects, sets the ground burning, has removeStruct
// undo what the structure held, and then updates scorch marks and scores. removeStruct can also be
// used alone, with or without destruction. Effects and sounds are raised only when the local
// player can see the structure, while the fire on the tile and the release of resources happen
// regardless of that.
uint32_t burnTime(STRUCTURE_TYPE kind)
{
	if (isWallType(kind))
	{
		return 1000;
	}
	return kind == REF_RESOURCE_EXTRACTOR ? 60000 : 10000;
}

// Zero means no shake, and destructionEffects then sends no notice at all.
uint32_t screenShakeOf(STRUCTURE_TYPE kind)
{
	switch (kind)
	{
	case REF_FACTORY:
	case REF_COMMAND_RELAY:
	case REF_CYBORG_FACTORY:
	case REF_VTOL_FACTORY:
		return 750;
	case REF_HQ:
	case REF_POWER_GEN:
	case REF_MISSILE_SILO:
		return 1500;
	case REF_RESOURCE_EXTRACTOR:
		return 400;
	default:
		return 0;
	}
}

// Explosions over the footprint, then fire burning for the burn time and the collapse; only seen and heard, so the
// scatter comes from the C library's random numbers, never from the game's.
void destructionEffects(const STRUCTURE *psDel, STRUCTURE_TYPE kind, uint32_t burn, uint32_t impactTime)
{
	const bool wall = isWallType(kind);
	const int explosions = wall ? 2 : 4;
	for (int i = 0; i < explosions; ++i)
	{
		// With a and b from 0 to 255, the explosions fall between -127 and 128 units from the
		// centre on both ground axes, and 32 to 159 above the structure's height.
		const int a = rand() % 256;
		const int b = rand() % 256;
		const int c = rand() % 128;
		notifyEffect({Vector3i{psDel->pos.x + 128 - a, psDel->pos.z + 32 + c, psDel->pos.y + 128 - b}, EFFECT_EXPLOSION,
		              EXPLOSION_MEDIUM, false, nullptr, 0, impactTime});
	}
	const int32_t width = psDel->pStructureType != nullptr ? int32_t(psDel->pStructureType->baseWidth) : 1;
	// Effect positions carry the height in the second component, so the map's y goes into the
	// third.
	const Vector3i ground{psDel->pos.x, map_Height(psDel->pos.x, psDel->pos.y), psDel->pos.y};
	const EFFECT_TYPE burning = kind == REF_RESOURCE_EXTRACTOR ? FIRE_OIL : FIRE_EXPLODING;
	SimEffect fire{ground, EFFECT_FIRE, burning, false, nullptr, 0, impactTime};
	// With 128 units to a tile, a building two tiles wide gets 256 / 3 = 85, and a wall one tile
	// wide gets 128 / 4 = 32.
	fire.auxValue = width * TILE_UNITS / (wall ? 4 : 3);
	fire.lifeSpan = burn;
	notifyEffect(fire);
	const EFFECT_TYPE collapse = wall                        ? DESTRUCTION_WALL
	                             : kind == REF_POWER_GEN     ? DESTRUCTION_POWER_GEN
	                                                         : DESTRUCTION_STRUCTURE;
	notifyEffect({ground, EFFECT_DESTRUCTION, collapse, false, nullptr, 0, impactTime});
	if (kind == REF_POWER_GEN)
	{
		notifyEffect({Vector3i{ground.x, ground.y + 64, ground.z}, EFFECT_EXPLOSION, EXPLOSION_SHOCKWAVE, false,
		              nullptr, 0, impactTime});
	}
	if (const uint32_t shake = screenShakeOf(kind); shake != 0)
	{
		const Vector2i at{psDel->pos.x, psDel->pos.y};
		notifyScreenShake(shake, &at);
	}
	audio_PlayTrackAtPosition(psDel->pos.x, psDel->pos.y, ID_SOUND_EXPLOSION);
}
} // namespace

uint32_t getStructureDamage(const STRUCTURE *psStructure)
{
	checkStructure(psStructure, __FILE__, __func__, 4);
	// Raised to at least 1 so that the division below is defined even when the maximum is zero.
	const uint64_t maxBody = std::max<uint64_t>(structureCurrentMaxBody(psStructure), 1);
	// The product is formed in 64 bits, as body * 65536 can exceed 32. A body of 300 out of 400
	// gives 49152, so 16384 is returned, a quarter damaged; a body above the maximum returns 0.
	const uint64_t q = uint64_t(psStructure->body) * 65536 / maxBody;
	return q <= 65536 ? uint32_t(65536 - q) : 0;
}

int32_t structureDamage(STRUCTURE *psStructure, PROJECTILE *psProjectile, unsigned damage, WEAPON_CLASS weaponClass,
                        WEAPON_SUBCLASS weaponSubClass, unsigned impactTime, bool isDamagePerSecond, int minDamage,
                        bool empRadiusHit)
{
	checkStructure(psStructure, __FILE__, __func__, 4);
	debug(LOG_ATTACK, "structure id %d, body %d, armour %d, damage: %d", int(psStructure->id), int(psStructure->body),
	      int(objArmour(psStructure, weaponClass)), int(damage));
	const int32_t relativeDamage = objDamage(psStructure, psProjectile, damage, psStructure->structureBody(),
	                                         weaponClass, weaponSubClass, isDamagePerSecond, minDamage, empRadiusHit);
	// Only a negative result means destruction; zero still leaves the structure standing, and it
	// is then checked again.
	if (relativeDamage < 0)
	{
		debug(LOG_ATTACK, "Structure (id %d) DESTROYED", int(psStructure->id));
		destroyStruct(psStructure, impactTime);
	}
	else
	{
		checkStructure(psStructure, __FILE__, __func__, 4);
	}
	return relativeDamage;
}

bool destroyStruct(STRUCTURE *psDel, unsigned impactTime)
{
	checkStructure(psDel, __FILE__, __func__, 4);
	// The impact must not lie before the start of the current tick, since the effects and the time
	// of death are stamped with it.
	ASSERT(gameTime - deltaGameTime <= impactTime, "Expected %u <= %u, gameTime = %u, bad impactTime",
	       gameTime - deltaGameTime, impactTime, gameTime);
	const STRUCTURE_TYPE kind = psDel->pStructureType != nullptr ? psDel->pStructureType->type : REF_GENERIC;
	uint32_t burn = burnTime(kind);
	if (psDel->status == STATUS_BEING_BUILT)
	{
		// A site burns in proportion to how far it was built: at a progress of 0.25, 10000 becomes
		// 2500.
		burn = uint32_t(float(burn) * structureBuildProgress(psDel));
	}
	// Read once, ahead of the removal, and used for both the effects and the scorch marks.
	const bool visible = psDel->visibleForLocalDisplay() != 0;
	if (visible)
	{
		destructionEffects(psDel, kind, burn, impactTime);
	}
	tileSetFire(psDel->pos.x, psDel->pos.y, burn);
	const StructureBounds b = structureBounds(psDel);
	const bool oilPutBack = removeStruct(psDel, true);
	// Set after removeStruct so that the time of impact is what remains, whatever killStruct has
	// stored there.
	psDel->died = impactTime;
	if (!oilPutBack && visible && !isWallType(kind))
	{
		// The scorch darkens the light the local player's view draws, so only where that player has explored,
		// or everywhere while all is revealed.
		const bool everywhere = revealAllEnabled();
		const bool player = selectedPlayer < unsigned(MAX_PLAYERS);
		for (int32_t ty = b.map.y; ty < b.map.y + b.size.y; ++ty)
		{
			for (int32_t tx = b.map.x; tx < b.map.x + b.size.x; ++tx)
			{
				// A footprint at the map's edge may reach past it, so each tile is tested before
				// it is fetched.
				TERRAIN_TILE *psTile = tileOnMap(tx, ty) ? mapTile(tx, ty) : nullptr;
				// The range test on selectedPlayer stands before the shift, which would be
				// undefined for a number too large for the bit mask.
				if (psTile && (everywhere || (player && (psTile->tileExploredBits & (1u << selectedPlayer)))))
				{
					psTile->illumination /= 2;
					psTile->ambientOcclusion /= 2;
				}
			}
		}
	}
	if (bMultiPlayer)
	{
		control::technologyGiveAway(psDel);
	}
	if (!isWallType(kind))
	{
		if (psDel->player == selectedPlayer)
		{
			control::scoreUpdateVar(WD_STR_LOST);
		}
		else if (selectedPlayer < unsigned(MAX_PLAYERS) && psDel->player < MAX_PLAYER_SLOTS &&
		         alliances[selectedPlayer][psDel->player] != ALLIANCE_FORMED)
		{
			// Counted for any structure lost by a player not allied with the local one, whoever
			// brought it down; the losses of allies change neither score.
			control::scoreUpdateVar(WD_STR_KILLED);
		}
	}
	return true;
}

// Without bDestroy the tiles stay held, no oil is put back and killStruct is not called, yet
// links, research, production, the structure count and the power request are still given up.
bool removeStruct(STRUCTURE *psDel, bool bDestroy)
{
	ASSERT_OR_RETURN(false, psDel != nullptr, "Invalid structure pointer");
	// Counted before anything is released, because notifyResearchButtonFlash at the end is given
	// the earlier count.
	const unsigned startableResearch = researchButtonCount();
	bool resourceFound = false;
	const STRUCTURE_TYPE kind = psDel->pStructureType != nullptr ? psDel->pStructureType->type : REF_GENERIC;
	if (bDestroy)
	{
		// The tiles are let go first, so the oil feature is built on ground the derrick no longer
		// occupies.
		releaseStructureTiles(psDel);
		if (kind == REF_RESOURCE_EXTRACTOR && oilResourceStats != nullptr)
		{
			if (FEATURE *psOil = buildFeatureNewId(oilResourceStats, psDel->pos.x, psDel->pos.y, false))
			{
				// What saw the derrick is what is to see the oil now: the feature starts unseen and its first sight
				// comes with the next sensor pass, which tells those players the oil is free again.
				std::copy(std::begin(psDel->visible), std::end(psDel->visible), std::begin(psOil->seenInTick));
				resourceFound = true;
			}
		}
	}
	if (kind == REF_RESOURCE_EXTRACTOR)
	{
		notifyExtractorRemoved(psDel);
	}
	FUNCTIONALITY *psFunction = psDel->pFunctionality;
	if (kind == REF_RESOURCE_EXTRACTOR && psFunction != nullptr)
	{
		releaseResExtractor(psDel);
	}
	if (kind == REF_POWER_GEN && psFunction != nullptr)
	{
		releasePowerGen(psDel);
	}
	if (kind == REF_RESEARCH && psFunction != nullptr && psFunction->researchFacility.psSubject != nullptr)
	{
		cancelResearch(psDel, ModeImmediate);
	}
	// The state is a bare number here: 1 is RepairState::Repairing and 0 is Idle, so a change to
	// that enum has to be carried over. The unit is told its repair stopped, just as when the
	// facility itself lets one go.
	if (kind == REF_REPAIR_FACILITY && psFunction != nullptr && psFunction->repairFacility.state == 1)
	{
		BASE_OBJECT *psRepaired = psFunction->repairFacility.psObj;
		if (psRepaired != nullptr && psRepaired->type == OBJ_DROID)
		{
			droidRepairStopped(static_cast<DROID *>(psRepaired));
		}
		psFunction->repairFacility.psObj = nullptr;
		psFunction->repairFacility.state = 0;
	}
	// The test for a positive count keeps it from dropping below zero.
	if (psDel->pStructureType != nullptr && psDel->player < MAX_PLAYERS &&
	    psDel->pStructureType->curCount[psDel->player] > 0)
	{
		--psDel->pStructureType->curCount[psDel->player];
	}
	ASSERT(psDel->pStructureType != nullptr, "Invalid structureType!");
	// Stays null for structures that are neither factory nor repair facility, which skips the
	// release of a number below.
	FLAG_POSITION *psFlag = nullptr;
	if (psDel->pStructureType != nullptr && psFunction != nullptr)
	{
		if (psDel->isFactory())
		{
			cancelProduction(psDel, ModeImmediate, true);
			psFlag = psFunction->factory.psAssemblyPoint;
		}
		else if (kind == REF_REPAIR_FACILITY)
		{
			psFlag = psFunction->repairFacility.psDeliveryPoint;
		}
	}
	if (psFlag != nullptr)
	{
		// Done ahead of killStruct, while the flag reached through the functionality can still be
		// read.
		releaseFactoryNumber(psDel->player, psFlag->factoryType, psFlag->factoryInc);
		if (psDel->player == selectedPlayer && psFlag->selected)
		{
			notifySelectedDeliveryPointRemoved();
		}
	}
	if (bDestroy)
	{
		debug(LOG_DEATH, "Killing off %s id %d (%p)", objDescription(psDel), int(psDel->id),
		      static_cast<void *>(psDel));
		// psDel is still read after this call, both below and in destroyStruct, so killStruct has
		// to leave the record allocated until they are done.
		killStruct(psDel);
	}
	if (psDel->player == selectedPlayer)
	{
		notifyRefreshPanels();
	}
	delPowerRequest(psDel);
	notifyResearchButtonFlash(startableResearch);
	return resourceFound;
}

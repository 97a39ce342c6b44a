// The structure tick: abandoned sites, targets, resistance recovery, self-repair and each kind's own work.
#include "structure/structureupdate.h"
#include "objects/controlhooks.h"

#include <algorithm>
#include "droid/action.h"
#include "droid/ai.h"
#include "droid/combat.h"
#include "droid/move.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/sound/audio.h"
#include "lib/sound/audio_id.h"
#include "map/mapgrid.h"
#include "map/visibility.h"
#include "src/objects/multiplaystate.h"
#include "objects/baseobject.h"
#include "objects/missionlists.h"
#include "objects/objectwalk.h"
#include "objects/objmem.h"
#include "objects/viewnotify.h"
#include "stats/research.h"
#include "stats/stats.h"
#include "stats/statsqueries.h"
#include "stats/upgrades.h"
#include "structure/construction.h"
#include "structure/factory.h"
#include "structure/gates.h"
#include "structure/rearmpad.h"
#include "structure/repairfacility.h"
#include "structure/researchfacility.h"
#include "structure/structuredamage.h"
#include "structure/structuredef.h"
#include "structure/structurestatsfile.h"

namespace
{
// Milliseconds over which an abandoned site that costs no power loses its build points;
// structureUpdate spreads the loss over the ticks.
constexpr uint32_t DECAY_PERIOD = 60000;
constexpr uint32_t RESISTANCE_INTERVAL = 2000;
// The product of the two, 4000 ms, is scaled by the share of body left plus 0.1 to give the time
// between puffs.
constexpr float SMOKE_INTERVAL_BASE = 400.f;
constexpr float SMOKE_INTERVAL_FACTOR = 10.f;
constexpr unsigned MISC_MODEL_PLASMA = 15; // "fxplasma"
constexpr int SELF_REPAIR_SPARK_SCALE = 30;

// A damaged structure puffs smoke over its footprint, the more often the less body it has left.
void emitDamageSmoke(STRUCTURE *psBuilding)
{
	// Body left is held as a fraction of 65536, so 50 of 200 gives 16384. The lower bound of 1 on
	// maxBody avoids a division by zero.
	const uint64_t maxBody = std::max<uint64_t>(psBuilding->structureBody(), 1);
	const uint64_t h = uint64_t(psBuilding->body) * 65536 / maxBody;
	if (h >= 65536)
	{
		return;
	}
	// This is negative: at half body it is -0.5, so the interval becomes (-0.5 + 1.1) * 4000 =
	// 2400 ms.
	const float lost = float(65536 - h) * (-1.f / 65536.f);
	const uint32_t interval =
	    uint32_t(float((double(lost) + 1.0 + 0.1) * double(SMOKE_INTERVAL_FACTOR) * double(SMOKE_INTERVAL_BASE)));
	// A due time before this tick is pulled up to its first millisecond, so a structure that has
	// not smoked for long puffs once instead of catching up on missed puffs.
	const uint32_t next = std::max(psBuilding->lastEmission + interval, gameTime - deltaGameTime + 1);
	if (next > gameTime)
	{
		return;
	}
	const StructureBounds bounds = structureBounds(psBuilding);
	// A third of half the footprint at 128 units to a tile: one tile gives 21, so x falls between
	// pos.x - 20 and pos.x + 21. The minimum of 1 keeps the modulo valid for a size of 0.
	const int32_t sx = std::max(bounds.size.x * 64 / 3, 1), sy = std::max(bounds.size.y * 64 / 3, 1);
	const int32_t x = psBuilding->pos.x + sx - rand() % (2 * sx);
	const int32_t y = psBuilding->pos.y + sy - rand() % (2 * sy);
	const iIMDShape *model = psBuilding->sDisplay.imd ? psBuilding->sDisplay.imd->displayModel() : nullptr;
	const int32_t height = psBuilding->pos.z + (model ? 3 * model->boundsMax.y / 4 : 0);
	notifyEffect({Vector3i{x, height, y}, EFFECT_SMOKE, SMOKE_BURNING, false, nullptr, 0, next});
	psBuilding->lastEmission = next;
}

// Derricks linked at the same moment do not pump in step.
void startPumpingAtRandomPhase(STRUCTURE *psBuilding)
{
	// animationEvent picks the animation, so the caller must set it first. The caller must also
	// have checked that the display model exists.
	const iIMDBaseShape *anim = psBuilding->sDisplay.imd->displayModel()->objanimpie[psBuilding->animationEvent];
	const iIMDShape *level = anim && anim->displayModel() ? anim->displayModel()->next.get() : nullptr;
	const uint32_t period = level ? uint32_t(std::max(level->objanimframes, 0)) * level->objanimtime : 0;
	// A period of 0 would make the modulo below divide by zero, so the animation starts at once
	// instead.
	if (!level || period == 0)
	{
		ASSERT(level != nullptr, "Unexpected objanimpie");
		psBuilding->timeAnimationStarted = gameTime;
		return;
	}
	// The start lies less than one cycle ahead: 30 frames of 100 ms give a period of 3000 and a
	// delay of 0 to 2999 ms.
	psBuilding->timeAnimationStarted = gameTime + uint32_t(rand()) % period;
}

// In a multiplayer game a structure repairing itself now and then sparks at one of its connection points.
void selfRepairSpark(const STRUCTURE *psBuilding)
{
	if (rand() % 10 != 0 || !psBuilding->sDisplay.imd)
	{
		return;
	}
	const iIMDShape *model = psBuilding->sDisplay.imd->displayModel();
	// The last connection point is never chosen, so a model needs two of them.
	if (!model || model->connectors.size() < 2 || deltaGameTime == 0)
	{
		return;
	}
	const glm::ivec3 &point = model->connectors[size_t(rand()) % (model->connectors.size() - 1)];
	// The point's height grows with build progress, taken as at least 5 percent: at half progress
	// a point at 80 sparks 40 above pos.z.
	const float progress = std::max(structureBuildProgress(psBuilding), 0.05f);
	const int32_t x = psBuilding->pos.x + point.x;
	const int32_t height = int32_t(float(psBuilding->pos.z) + progress * float(point.y));
	const int32_t y = psBuilding->pos.y - point.z;
	// Visibility is judged at the tile of the spark, which can differ from the structure's own
	// tile on a large footprint.
	if (selectedPlayer < MAX_PLAYERS && !revealAllEnabled() &&
	    !tileSeenBySelectedPlayer(mapTile(map_coord(x), map_coord(y))))
	{
		return;
	}
	iIMDBaseShape *plasma = control::getDisplayImdFromIndex(MISC_MODEL_PLASMA);
	iIMDShape *sparkModel = plasma ? plasma->displayModel() : nullptr;
	// The spark gets a random time within the tick just passed. A deltaGameTime of 0 was turned
	// away above because this modulo would fail on it.
	SimEffect spark{Vector3i{x, height, y}, EFFECT_EXPLOSION, EXPLOSION_MODEL_FACING, true, sparkModel, 0,
	                gameTime - deltaGameTime + uint32_t(rand()) % deltaGameTime};
	spark.scale = SELF_REPAIR_SPARK_SCALE;
	notifyEffect(spark);
}

// An empty slot counts as not died, so target slots can be passed in without a null check.
bool targetDied(const BASE_OBJECT *psTarget)
{
	return psTarget != nullptr && isDead(psTarget);
}

// The owner's default repair turret paces self-repair.
void selfRepair(STRUCTURE *psBuilding, bool offWorld)
{
	const unsigned player = psBuilding->player;
	const uint32_t maxBody = psBuilding->structureBody();
	if (!selfRepairEnabled(uint8_t(player)) || psBuilding->body >= maxBody || psBuilding->status == STATUS_BEING_BUILT)
	{
		return;
	}
	// The clock is shared with recoverResistance, and 0 means that it is not running.
	if (psBuilding->lastResistance == 0)
	{
		psBuilding->lastResistance = gameTime;
	}
	const int32_t repairIndex = aDefaultRepair[player];
	if (repairIndex < 0 || size_t(repairIndex) >= asRepairStats.size())
	{
		return;
	}
	const REPAIR_STATS &repair = asRepairStats[size_t(repairIndex)];
	// Integer division: a turret with fewer than 4 repair points repairs nothing.
	const uint32_t points = repair.upgrade[player].repairPoints / 4;
	const uint32_t delay = std::max(repair.time, 1u);
	// The spark does not wait for body points to be earned, so it can show on ticks that add none.
	if (bMultiPlayer && !offWorld)
	{
		selfRepairSpark(psBuilding);
	}
	// Dividing first means that only whole delays count: with 5 points, a delay of 1000 and 2500
	// ms gone, 2 * 5 = 10 body is added.
	const uint32_t add = (gameTime - psBuilding->lastResistance) / delay * points;
	// The clock is left alone while nothing is earned, so short ticks add up to a full delay.
	if (add == 0)
	{
		return;
	}
	psBuilding->body = uint16_t(psBuilding->body + add);
	psBuilding->lastResistance = gameTime;
	// Overshoot is cut to the maximum and the clock stopped, so a later repair starts with a fresh
	// wait.
	if (psBuilding->body > maxBody)
	{
		psBuilding->body = maxBody;
		psBuilding->lastResistance = 0;
	}
}

// Brings resistance back one point at a time and hands over to selfRepair only when it is full, so
// the body is not repaired while resistance is low.
void recoverResistance(STRUCTURE *psBuilding, bool offWorld)
{
	const int16_t maxRes = int16_t(structStatsResistance(psBuilding->pStructureType, psBuilding->player));
	if (psBuilding->resistance >= maxRes)
	{
		selfRepair(psBuilding, offWorld);
		return;
	}
	// The first call below the maximum only starts the clock.
	if (psBuilding->lastResistance == 0)
	{
		psBuilding->lastResistance = gameTime;
		return;
	}
	const uint32_t elapsed = gameTime - psBuilding->lastResistance;
	if (elapsed <= RESISTANCE_INTERVAL)
	{
		return;
	}
	++psBuilding->resistance;
	// In multiplayer a running production has its start moved on by the time just waited, so that
	// time does not count towards it: a start of 10000 becomes 12100 after 2100 ms.
	if (bMultiPlayer && psBuilding->isFactory() && psBuilding->pFunctionality != nullptr &&
	    psBuilding->pFunctionality->factory.psSubject != nullptr &&
	    psBuilding->pFunctionality->factory.timeStarted != 0)
	{
		psBuilding->pFunctionality->factory.timeStarted += elapsed;
	}
	// Stopping the clock at full resistance lets selfRepair begin its own count rather than
	// inherit this one.
	psBuilding->lastResistance = psBuilding->resistance < maxRes ? gameTime : 0;
}

// Each slot picks its own target; a slot without one supports slot 0's.
void updateWeapons(STRUCTURE *psStructure)
{
	// Slot 0 is settled first because later slots may fall back on its choice. If it is skipped,
	// its entry stays null and there is nothing to support.
	BASE_OBJECT *chosen[MAX_WEAPONS] = {};
	int origin = 0;
	for (unsigned i = 0; i < psStructure->numWeaps && i < unsigned(MAX_WEAPONS); ++i)
	{
		const WEAPON_STATS *psStats = psStructure->getWeaponStats(int(i));
		if (psStructure->asWeaps[i].nStat == 0 || psStats == nullptr || psStats->weaponSubClass == WSC_LAS_SAT)
		{
			continue;
		}
		const bool direct = proj_Direct(psStats);
		if (aiChooseTarget(psStructure, &chosen[i], int(i), true, &origin))
		{
			debug_logWithId(int(psStructure->id), __func__, "Weapon %u is targeting %d at (%d, %d)", i,
			                int(chosen[i]->id), chosen[i]->pos.x, chosen[i]->pos.y);
			_setStructureTarget(psStructure, chosen[i], i, uint32_t(origin));
		}
		else if (i > 0 && chosen[0] != nullptr)
		{
			debug_logWithId(int(psStructure->id), __func__, "Weapon %u is supporting main weapon: %d at (%d, %d)", i,
			                int(chosen[0]->id), chosen[0]->pos.x, chosen[0]->pos.y);
			_setStructureTarget(psStructure, chosen[0], i, uint32_t(origin));
			chosen[i] = chosen[0];
		}
		else
		{
			// Storing null also drops a target kept from an earlier tick.
			_setStructureTarget(psStructure, nullptr, i, 0);
			chosen[i] = nullptr;
		}
		BASE_OBJECT *psTarget = chosen[i];
		// A target expected to die anyway stays assigned but draws no more fire; the turret then
		// goes on to the alignment check below.
		if (psTarget != nullptr && !aiObjectWillDie(psTarget, direct))
		{
			// Without a mount there is no turret to turn, so the weapon faces its target at once.
			// A mounted one fires only when the turning call returns true.
			if (psStats->mountModel == nullptr)
			{
				psStructure->asWeaps[i].rotation.direction =
				    directionBetween(psStructure->pos.x, psStructure->pos.y, psTarget->pos.x, psTarget->pos.y);
				combFire(&psStructure->asWeaps[i], psStructure, psTarget, int(i));
			}
			else if (actionTurnTurretToTarget(psStructure, psTarget, int(i)))
			{
				combFire(&psStructure->asWeaps[i], psStructure, psTarget, int(i));
			}
			continue;
		}
		const Rotation &rot = psStructure->asWeaps[i].rotation;
		// A full turn is 65536, so the low 14 bits are zero at each quarter turn. A level turret
		// at 0x4000 is left alone, while one at 0x5000 is aligned.
		if ((rot.direction & 0x3fff) != 0 || rot.pitch != 0)
		{
			actionAlignTurret(psStructure, int(i));
		}
	}
}

// Sensor towers point out targets for the artillery assigned to them; they never fire.
void updateSensor(STRUCTURE *psStructure)
{
	const STRUCTURE_STATS *psStats = psStructure->pStructureType;
	const SENSOR_STATS *psSensor = psStats->pSensor;
	const bool radarDetector = objHasRadarDetector(psStructure);
	// A radar detector works without sensor stats, so a null pSensor alone does not end the
	// update.
	if (psSensor == nullptr && !radarDetector)
	{
		return;
	}
	const bool turretSensor = psSensor != nullptr && psSensor->location == LOC_TURRET &&
	                          (psSensor->type == STANDARD_SENSOR || psSensor->type == SUPER_SENSOR ||
	                           psSensor->type == VTOL_INTERCEPT_SENSOR);
	if (!turretSensor && !radarDetector)
	{
		return;
	}
	BASE_OBJECT *psTarget = nullptr;
	if (aiChooseSensorTarget(psStructure, &psTarget))
	{
		debug_logWithId(int(psStructure->id), __func__, "Sensing (%d)", int(psTarget->id));
		// The target goes into slot 0 although the structure has no weapons. Radar detector wins
		// as the origin when both kinds apply.
		_setStructureTarget(psStructure, psTarget, 0, radarDetector ? ORIGIN_RADAR_DETECTOR : ORIGIN_SENSOR);
	}
	else
	{
		_setStructureTarget(psStructure, nullptr, 0, 0);
	}
}

// Announces once per recharge that the laser satellite can fire again.
void updateLasSat(STRUCTURE *psStructure)
{
	const STRUCTURE_STATS *psStats = psStructure->pStructureType;
	if (psStats->numWeaps == 0 || !isLasSat(psStats))
	{
		return;
	}
	WEAPON &slot = psStructure->asWeaps[0];
	const WEAPON_STATS *psWeapon = psStructure->getWeaponStats(0);
	// The ammo field acts as the announcement flag: clearing it below keeps later ticks silent
	// until it is set again.
	if (psWeapon == nullptr || gameTime - slot.lastFired <= weaponFirePause(psWeapon, psStructure->player) ||
	    slot.ammo == 0)
	{
		return;
	}
	if (psStructure->player == selectedPlayer)
	{
		notifyConsoleLine(_("Laser Satellite is ready to fire!"), 2, -1);
		audio_PlayTrack(ID_SOUND_LASSAT_READY);
	}
	control::triggerEventStructureReady(psStructure);
	slot.ammo = 0;
}
} // namespace

// Target and origin are written as a pair, and null with origin 0 clears a slot. A bad index or a
// dead target is refused and leaves the slot unchanged.
void _setStructureTarget(STRUCTURE *psStructure, BASE_OBJECT *psNewTarget, unsigned idx, uint32_t origin)
{
	ASSERT_OR_RETURN(, idx < unsigned(MAX_WEAPONS), "Bad index");
	ASSERT_OR_RETURN(, psNewTarget == nullptr || !isDead(psNewTarget), "setStructureTarget set dead target");
	psStructure->psTarget[idx] = psNewTarget;
	psStructure->asWeaps[idx].origin = origin;
}

void aiUpdateStructure(STRUCTURE *psStructure, bool offWorld)
{
	checkStructure(psStructure, __FILE__, __func__, 4);
	uint32_t previous = psStructure->time;
	// A second update in the same tick is logged with the number of times the structure stands in
	// each of its owner's lists. prevTime is then put one below, so it stays earlier than time.
	if (psStructure->time == gameTime)
	{
		const unsigned player = psStructure->player;
		const auto times = [psStructure](const auto &list)
		{ return int(std::count(list.begin(), list.end(), psStructure)); };
		debug(LOG_ERROR, "psStructure->prevTime = %u, psStructure->time = %u, gameTime = %u, count1 = %d, count2 = %d",
		      psStructure->prevTime, psStructure->time, gameTime, times(apsStructLists[player]),
		      times(mission.apsStructLists[player]));
		previous = psStructure->time - 1;
	}
	psStructure->prevTime = previous;
	psStructure->time = gameTime;
	// Slot 0 is saved even without weapons, since the sensor rotation below uses it. Saving must
	// come before the rotations change, or prevRotation would hold the new value.
	for (uint32_t i = 0; i < std::max<uint32_t>(psStructure->numWeaps, 1) && i < uint32_t(MAX_WEAPONS); ++i)
	{
		psStructure->asWeaps[i].prevRotation = psStructure->asWeaps[i].rotation;
	}
	const STRUCTURE_TYPE kind = psStructure->pStructureType->type;
	// Off world, only factories and research facilities go on from here.
	if (offWorld && !psStructure->isFactory() && kind != REF_RESEARCH)
	{
		return;
	}
	if (psStructure->numWeaps == 0 && psStructure->asWeaps[0].nStat == 0 && kind != REF_REPAIR_FACILITY)
	{
		// One turn takes 3000 ms, offset by position so that neighbours need not turn in step. A
		// coordinate sum ending in 4 at gameTime 1500 gives 26200 + 32768 = 58968. The 64-bit
		// product avoids overflow and the cast wraps full turns.
		const int32_t offset = ((psStructure->pos.x + psStructure->pos.y) % 10) * 6550;
		psStructure->asWeaps[0].rotation.direction = uint16_t(offset + int64_t(gameTime) * 65536 / 3000);
		psStructure->asWeaps[0].rotation.pitch = 0;
	}
	updateLasSat(psStructure);
	if (psStructure->numWeaps > 0)
	{
		updateWeapons(psStructure);
	}
	else
	{
		updateSensor(psStructure);
	}
	if (psStructure->pFunctionality == nullptr)
	{
		return;
	}
	if (psStructure->isFactory())
	{
		factoryProductionStep(psStructure, offWorld);
	}
	else if (kind == REF_RESEARCH)
	{
		researchFacilityStep(psStructure);
	}
	else if (kind == REF_REPAIR_FACILITY)
	{
		aiUpdateRepairStation(psStructure);
	}
	else if (kind == REF_REARM_PAD)
	{
		rearmPadStep(psStructure);
	}
}

void structureUpdate(STRUCTURE *psBuilding, bool offWorld)
{
	ASSERT_OR_RETURN(, psBuilding != nullptr && psBuilding->pStructureType != nullptr, "Invalid structure");
	_syncDebugStructure(__func__, psBuilding, '<');
	// The flag stays set while the structure is off world, so the update is put off until it is on
	// the map.
	if (psBuilding->testFlag(OBJECT_FLAG_STATS_CHANGED) && !offWorld)
	{
		// An upgrade changed what it can see.
		visTilesUpdate(psBuilding);
		psBuilding->setFlag(OBJECT_FLAG_STATS_CHANGED, false);
	}
	if (psBuilding->pStructureType->type == REF_RESOURCE_EXTRACTOR && psBuilding->pFunctionality != nullptr)
	{
		// Comparing the link with animationEvent makes the change once, when the link appears or
		// goes, and not on each tick.
		const bool linked = psBuilding->pFunctionality->resourceExtractor.psPowerGen != nullptr;
		if (!linked && psBuilding->animationEvent == 1)
		{
			resetObjectAnimationState(psBuilding);
		}
		else if (linked && psBuilding->animationEvent == 0 && psBuilding->sDisplay.imd &&
		         psBuilding->sDisplay.imd->displayModel())
		{
			psBuilding->animationEvent = 1;
			startPumpingAtRandomPhase(psBuilding);
		}
	}
	if (psBuilding->pStructureType->type == REF_GATE)
	{
		gateStep(psBuilding);
	}
	// All slots are swept, not just numWeaps, because sensor towers keep a target in slot 0. This
	// comes before aiUpdateStructure so that it does not start from dead targets.
	for (unsigned i = 0; i < unsigned(MAX_WEAPONS); ++i)
	{
		if (targetDied(psBuilding->psTarget[i]))
		{
			_syncDebugObject(__func__, psBuilding->psTarget[i], '-');
			psBuilding->psTarget[i] = nullptr;
			psBuilding->asWeaps[i].origin = 0;
		}
	}
	if (psBuilding->status == STATUS_BUILT)
	{
		aiUpdateStructure(psBuilding, offWorld);
	}
	else
	{
		psBuilding->selected = false;
		// buildRate is cleared at the end of each tick on the map, so 0 here means that no
		// building was done since.
		if (!offWorld && psBuilding->status == STATUS_BEING_BUILT && psBuilding->buildRate == 0 &&
		    psBuilding->capacity == 0)
		{
			if (psBuilding->pStructureType->buildPower == 0)
			{
				const int64_t p = structureBuildPointsToCompletion(*psBuilding);
				// Subtracting two rounded-down totals keeps fractions from getting lost between
				// ticks. With 600 points, gameTime 1000 and a tick of 100, 11 - 10 = 1 point goes.
				const int64_t decay =
				    (int64_t(gameTime) + deltaGameTime) * p / DECAY_PERIOD - int64_t(gameTime) * p / DECAY_PERIOD;
				// The loss is capped at what is left, or the unsigned count would wrap.
				psBuilding->currentBuildPts -= uint32_t(std::min<int64_t>(psBuilding->currentBuildPts, decay));
			}
			if (psBuilding->currentBuildPts == 0)
			{
				removeStruct(psBuilding, true);
				// The structure has been removed, so nothing below may touch it.
				return;
			}
		}
	}
	if (!offWorld)
	{
		psBuilding->lastBuildRate = psBuilding->buildRate;
		psBuilding->buildRate = 0;
		const STRUCTURE_TYPE kind = psBuilding->pStructureType->type;
		if (kind != REF_WALL && kind != REF_CORNER_WALL && kind != REF_GATE &&
		    psBuilding->status != STATUS_BEING_BUILT && psBuilding->body < psBuilding->structureBody() &&
		    psBuilding->visibleForLocalDisplay() != 0)
		{
			emitDamageSmoke(psBuilding);
		}
	}
	// Periodical damage lasts only while its start equals the time at which this tick began; any
	// other start drops the total.
	if (psBuilding->periodicalDamageStart != 0 && psBuilding->periodicalDamageStart != gameTime - deltaGameTime)
	{
		psBuilding->periodicalDamageStart = 0;
		psBuilding->periodicalDamage = 0;
	}
	// Unfinished sites get here too: their resistance recovers, but selfRepair turns away those
	// being built.
	recoverResistance(psBuilding, offWorld);
	_syncDebugStructure(__func__, psBuilding, '>');
	checkStructure(psBuilding, __FILE__, __func__, 4);
}

void updatePlayerStructures(unsigned player, bool offWorld)
{
	auto &list = offWorld ? mission.apsStructLists[player] : apsStructLists[player];
	// structureUpdate may remove the structure it is given, so the walk has to cope with the list
	// changing.
	forEachSurvivor(list, [offWorld](STRUCTURE *psStruct) { structureUpdate(psStruct, offWorld); });
}

void updateAllStructures()
{
	for (unsigned player = 0; player < unsigned(MAX_PLAYERS); ++player)
	{
		updatePlayerStructures(player, false);
		updatePlayerStructures(player, true);
	}
}

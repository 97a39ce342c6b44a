// The end of a unit's life: damage, destruction and the two removal routines.
#include <algorithm>
#include "objects/controlhooks.h"
#include "src/objects/scoreindex.h"
#include <cstdlib>

#include "droid/combat.h"
#include "droid/secondary.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/sound/audio.h"
#include "lib/sound/audio_id.h"
#include "map/formation.h"
#include "map/mapgrid.h"
#include "map/objectgrid.h"
#include "map/visibility.h"
#include "objects/droid.h"
#include "objects/droidlife.h"
#include "objects/experience.h"
#include "objects/group.h"
#include "objects/missionlists.h"
#include "objects/objexternal.h"
#include "objects/objmem.h"
#include "objects/viewnotify.h"
#include "stats/stats.h"
#include "structure/structuredef.h"
#include "structure/transporter.h"

// The "unit lost" voice is not repeated within this many milliseconds.
static constexpr unsigned UNIT_LOST_DELAY = 5000;

// Tells whether a flying machine is caught on the ground, where droidDamage triples the damage, so
// that 20 becomes 60. isVtol leaves transporters out, so they are asked for separately and count
// just in multiplayer.
static bool onGroundForTripleDamage(const DROID *psDroid)
{
	bool vtolOrTransporter = psDroid->isVtol() || (psDroid->isTransporter() && bMultiPlayer);
	return vtolOrTransporter && psDroid->sMove.Status == MOVEINACTIVE;
}

// The pieces of a dying unit carry on with the part of its movement along its heading.
static glm::vec3 dyingVelocity(const DROID *psDroid)
{
	const uint16_t direction = psDroid->rot.direction;
	// Projects the speed onto the heading: a unit moving the way it faces keeps its full speed,
	// one sliding sideways at a right angle gives 0. The cast to 16 bits lets the angle difference
	// wrap around the circle.
	const int32_t v = iCosineR(uint16_t(direction - psDroid->sMove.moveDirection), psDroid->sMove.moveSpeed);
	return glm::vec3(float(iSineR(direction, v)), float(iCosineR(direction, v)), 0.f);
}

// A unit whose model has a dying animation plays it; a person only when burnt, screaming.
static void startDyingAnimation(DROID *psDroid, WEAPON_CLASS weaponClass)
{
	const iIMDBaseShape *imd = psDroid->sDisplay.imd;
	// The animationEvent test keeps an animation that is already running from being started again.
	if (imd == nullptr || imd->displayModel()->objanimpie[DYING_ANIMATION] == nullptr ||
	    psDroid->animationEvent == DYING_ANIMATION)
	{
		return;
	}
	if (psDroid->droidType == DROID_PERSON)
	{
		if (weaponClass != WC_HEAT)
		{
			return;
		}
		// Picks one of three consecutive sounds. The C library's rand is enough because the choice
		// affects just what is heard, not the game state.
		audio_PlayTrackAtObject(psDroid, ID_SOUND_SCREAM_1 + rand() % 3);
	}
	notifyDroidDying(psDroid, dyingVelocity(psDroid));
	debug(LOG_DEATH, "%s droid %d (%p) is starting death animation", objDescription(psDroid), (int)psDroid->id,
	      static_cast<void *>(psDroid));
	// destroyDroid reads this mark and then leaves out the flying body parts.
	psDroid->animationEvent = DYING_ANIMATION;
}

// The sign of the result tells the outcome: 0 for no damage, positive when the unit was hurt but
// lives, negative when it was destroyed. In the last case destroyDroid has already run on the unit
// by the time this returns.
int32_t droidDamage(DROID *psDroid, PROJECTILE *psProjectile, unsigned damage, WEAPON_CLASS weaponClass,
                    WEAPON_SUBCLASS weaponSubClass, unsigned impactTime, bool isDamagePerSecond, int minDamage,
                    bool empRadiusHit)
{
	CHECK_DROID(psDroid);
	// Applied to the raw damage, so objDamage works from the tripled figure.
	if (onGroundForTripleDamage(psDroid))
	{
		damage *= 3;
	}
	int32_t relativeDamage = objDamage(psDroid, psProjectile, damage, psDroid->originalBody, weaponClass,
	                                   weaponSubClass, isDamagePerSecond, minDamage, empRadiusHit);
	if (relativeDamage == 0)
	{
		return 0;
	}
	// The groups bar glows for the local player's groups hit in this tick.
	if (psDroid->player == selectedPlayer && psDroid->timeLastHit == gameTime)
	{
		// A destroying hit has a negative value that would turn into a huge unsigned number, so it
		// is shown as 0 and reported through the separate flag.
		const uint64_t shown = relativeDamage > 0 ? uint64_t(relativeDamage) : 0;
		// The unit's own control group takes precedence; its commander's group is told just when
		// it has none.
		if (psDroid->group != UINT8_MAX)
		{
			notifyGroupDamaged(psDroid->group, shown, relativeDamage < 0);
		}
		else if (hasCommander(psDroid))
		{
			notifyCommanderGroupDamaged(psDroid->psGroup->psCommander, shown, relativeDamage < 0);
		}
	}
	if (relativeDamage > 0)
	{
		// A unit told never to fire returns fire once it is hit (hold fire becomes return fire, never fire at will).
		if ((psDroid->secondaryOrder & 0x30) == SECSTATE_ALEV_NEVER)
		{
			secondarySetState(psDroid, SECORDER_ATTACK_LEVEL, SECSTATE_ALEV_ATTACKED, ModeQueue);
		}
		// Damaged beyond its repair level, it goes off to be repaired.
		secondaryCheckDamageLevel(psDroid);
		CHECK_DROID(psDroid);
		return relativeDamage;
	}
	debug(LOG_ATTACK, "droid (%d): DESTROYED", (int)psDroid->id);
	// The mission statistics the result screen shows: own losses, and kills of players not allied with us.
	if (psDroid->player == selectedPlayer)
	{
		char text[255];
		// snprintf cuts the text to fit the buffer, so a long unit name can't overrun it.
		snprintf(text, sizeof(text), _("%s Lost!"), objDescription(psDroid));
		notifyConsoleLine(text, CONSOLE_JUSTIFY_LEFT, CONSOLE_INFO);
		control::scoreUpdateVar(WD_UNITS_LOST);
		audio_EnqueueTrackMinDelayAt(ID_SOUND_UNIT_DESTROYED, UNIT_LOST_DELAY, psDroid->pos.x, psDroid->pos.y,
		                             psDroid->pos.z);
	}
	else if (selectedPlayer < MAX_PLAYERS && psDroid->player < MAX_PLAYER_SLOTS &&
	         alliances[selectedPlayer][psDroid->player] != ALLIANCE_FORMED)
	{
		control::scoreUpdateVar(WD_UNITS_KILLED);
	}
	// Must come before destroyDroid, which looks at animationEvent to choose between the animation
	// and body parts.
	startDyingAnimation(psDroid, weaponClass);
	debug(LOG_DEATH, "%s droid %d (%p) is toast", objDescription(psDroid), (int)psDroid->id,
	      static_cast<void *>(psDroid));
	// Message mode is switched on around the destruction just when it was off in multiplayer, and
	// setMessages remembers that, so a caller that had it on finds it unchanged.
	bool setMessages = bMultiPlayer && !bMultiMessages;
	if (setMessages)
	{
		bMultiMessages = true;
	}
	destroyDroid(psDroid, impactTime);
	if (setMessages)
	{
		bMultiMessages = false;
	}
	return relativeDamage;
}

// A laser-satellite strike darkens the ground the local player sees around the unit it destroyed.
static void scorchAroundLaserStrike(const DROID *psDel)
{
	// Past this point either godMode is set or selectedPlayer is a valid shift count for the
	// explored bits tested below.
	if (!godMode && selectedPlayer >= MAX_PLAYERS)
	{
		return;
	}
	const int32_t cx = map_coord(psDel->pos.x);
	const int32_t cy = map_coord(psDel->pos.y);
	for (int32_t ty = cy - 1; ty <= cy + 1; ++ty)
	{
		for (int32_t tx = cx - 1; tx <= cx + 1; ++tx)
		{
			TERRAIN_TILE *psTile = tileOnMap(tx, ty) ? mapTile(tx, ty) : nullptr;
			if (psTile != nullptr && (godMode || (psTile->tileExploredBits & (1u << selectedPlayer)) != 0))
			{
				// The halving adds up: a tile next to two units destroyed this way is left with
				// about a quarter of its light.
				psTile->illumination /= 2;
				psTile->ambientOcclusion /= 2;
			}
		}
	}
}

bool destroyDroid(DROID *psDel, unsigned impactTime)
{
	// The impact may not lie before the start of the current tick: with gameTime 1000 and a tick
	// of 100, the earliest accepted time is 900.
	ASSERT(gameTime - deltaGameTime <= impactTime, "Expected %u <= %u, gameTime = %u, bad impactTime",
	       gameTime - deltaGameTime, impactTime, gameTime);
	if (psDel->lastHitSubClass == WSC_LAS_SAT)
	{
		scorchAroundLaserStrike(psDel);
	}
	CHECK_DROID(psDel);
	// The wreck flies apart and explodes; only seen and heard, from the C library's random numbers.
	if (psDel->visibleForLocalDisplay())
	{
		const glm::vec3 velocity = dyingVelocity(psDel) * 0.9f;
		if (psDel->animationEvent != DYING_ANIMATION)
		{
			notifyDroidBodyParts(psDel, velocity);
		}
		if (psDel->droidType != DROID_PERSON)
		{
			notifyDroidDebris(psDel, impactTime, velocity);
			const Vector3i at{psDel->pos.x, psDel->pos.z, psDel->pos.y};
			if (psDel->droidType == DROID_SUPERTRANSPORTER)
				notifyEffect({at, EFFECT_EXPLOSION, EXPLOSION_LARGE, false, nullptr, 0, impactTime});
			else
				notifyEffect({at, EFFECT_DESTRUCTION, DESTRUCTION_UNIT, false, nullptr, 0, impactTime});
		}
		audio_PlayTrackAtPosition(psDel->pos.x, psDel->pos.y,
		                          psDel->droidType == DROID_PERSON ? ID_SOUND_BARB_SQUISH : ID_SOUND_EXPLOSION);
	}
	// The removal has to come before died is set, because removeDroidBase returns at once for a
	// unit whose died is above OFF_CURRENT_LISTS and would skip all its cleanup.
	removeDroidBase(psDel);
	psDel->died = impactTime;
	return true;
}

// Cuts the ties other objects have to the unit, tells the interface, and hands the unit to
// killDroid last, so the steps before that still find it in its lists. Calling it again for a dead
// unit does nothing and also returns true.
bool removeDroidBase(DROID *psDel)
{
	CHECK_DROID(psDel);
	if (psDel->died > OFF_CURRENT_LISTS)
	{
		syncLogLine(__func__, "droid already dead");
		return true;
	}
	_syncDebugDroid(__func__, psDel, '#');
	formationLeaveAny(psDel);
	// A repairer that goes must give back its share of the target's repair count, or the target
	// would stay marked as under repair. The type test makes the cast valid.
	if (psDel->action == DACTION_DROIDREPAIR && psDel->psActionTarget[0] != nullptr &&
	    psDel->psActionTarget[0]->type == OBJ_DROID)
	{
		droidRepairStopped(static_cast<DROID *>(psDel->psActionTarget[0]));
	}
	if (psDel->isTransporter() && psDel->psGroup != nullptr)
	{
		// Copied first because removing each cargo unit takes it out of the very list being read.
		// The cargo stands ahead of the transporter, so the loop ends there.
		std::vector<DROID *> cargo;
		for (DROID *psMember : psDel->psGroup->psList)
		{
			if (psMember == psDel)
			{
				break;
			}
			cargo.push_back(psMember);
		}
		for (DROID *psCargo : cargo)
		{
			// Cargo joins the current lists before going through the same removal as a unit on the
			// map.
			addDroid(psCargo, apsDroidLists);
			removeDroidBase(psCargo);
		}
	}
	if (psDel->psGroup != nullptr)
	{
		psDel->psGroup->remove(psDel);
		// Cleared so that the destructor doesn't leave the group a second time.
		psDel->psGroup = nullptr;
	}
	// Factories assigned to this commander drop it, since they would otherwise keep a pointer to a
	// unit that is gone.
	if (psDel->droidType == DROID_COMMAND && psDel->player < MAX_PLAYERS)
	{
		for (STRUCTURE *psStruct : apsStructLists[psDel->player])
		{
			if (psStruct->isFactory() && psStruct->pFunctionality != nullptr &&
			    psStruct->pFunctionality->factory.psCommander == psDel)
			{
				assignFactoryCommandDroid(psStruct, nullptr);
			}
		}
	}
	if (psDel->player == selectedPlayer && psDel->selected && psDel->isConstructionDroid())
	{
		unsigned builders = 0; // the unit going counts too
		for (const DROID *psDroid : apsDroidLists[psDel->player])
		{
			builders += psDroid->selected && psDroid->isConstructionDroid();
		}
		// The unit itself is still listed and selected, so a count of 1 means that no other
		// selected builder remains.
		if (builders < 2)
		{
			notifyLastBuildersRemoved();
		}
	}
	if (psDel->group != UINT8_MAX)
	{
		notifyControlGroupsChanged();
	}
	if (psDel->player == selectedPlayer)
	{
		notifyObjectRemoved(psDel);
		notifyRefreshPanels();
	}
	killDroid(psDel);
	return true;
}

// Takes a living unit off the given lists without killing it, as giftSingleDroid needs before
// changing the owner. It returns false for a dead unit and leaves player unchanged, so the caller
// must assign a new owner afterwards, not before.
bool droidRemove(DROID *psDroid, PerPlayerDroidLists &pList)
{
	CHECK_DROID(psDroid);
	if (psDroid->died > OFF_CURRENT_LISTS)
	{
		return false;
	}
	formationLeaveAny(psDroid);
	// A transporter keeps its group, and with it its cargo.
	if (!psDroid->isTransporter() && psDroid->psGroup != nullptr)
	{
		psDroid->psGroup->remove(psDroid);
		psDroid->psGroup = nullptr;
	}
	if (psDroid->underRepair != 0)
	{
		for (unsigned player = 0; player < MAX_PLAYERS; ++player)
		{
			// Repairers are looked for among the owner's units and those of its allies; other
			// players are skipped.
			if (player != psDroid->player && alliances[player][psDroid->player] != ALLIANCE_FORMED)
			{
				continue;
			}
			for (DROID *psRepairer : pList[player])
			{
				if (psRepairer->action != DACTION_DROIDREPAIR)
				{
					continue;
				}
				// A repairer counts once however many of its slots point at the unit, so the match
				// is noted in the loop and the count lowered once after it.
				bool matched = false;
				for (int i = 0; i < MAX_WEAPONS; ++i)
				{
					if (psRepairer->psActionTarget[i] == psDroid)
					{
						if (i > 0)
						{
							debug(LOG_INFO, "Found actionTarget[%d] that matches droid", i);
						}
						psRepairer->psActionTarget[i] = nullptr;
						// The grid keeps track of which units have a target, so each write to
						// psActionTarget has to be reported.
						gridObjectMarkChanged(psRepairer);
						matched = true;
					}
				}
				if (matched)
				{
					droidRepairStopped(psDroid);
				}
			}
			for (STRUCTURE *psStruct : apsStructLists[player])
			{
				if (psStruct->pStructureType != nullptr && psStruct->pStructureType->type == REF_REPAIR_FACILITY &&
				    psStruct->pFunctionality != nullptr && psStruct->pFunctionality->repairFacility.state == 1 &&
				    psStruct->pFunctionality->repairFacility.psObj == psDroid)
				{
					// A repair facility working on the unit holds one count as well; it is given
					// back and the facility released.
					droidRepairStopped(psDroid);
					psStruct->pFunctionality->repairFacility.psObj = nullptr;
					psStruct->pFunctionality->repairFacility.state = 0;
				}
			}
		}
		_syncDebugObject(__func__, psDroid, 'r');
		// By now each repairer found has given back its count, so anything left over means that
		// starts and stops did not balance.
		ASSERT(psDroid->underRepair == 0, "DROID.underRepair = %hu", psDroid->underRepair);
	}
	psDroid->psBaseStruct = nullptr;
	removeDroid(psDroid, pList);
	if (psDroid->player == selectedPlayer)
	{
		notifyObjectRemoved(psDroid);
		notifyRefreshPanels();
	}
	return true;
}

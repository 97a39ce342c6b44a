// The sounds a unit makes as it sets off, moves and stops, by its propulsion type's sound entry.
#include "droid/move.h"

#include "lib/framework/debug.h"
#include "lib/sound/audio.h"
#include "lib/sound/audio_id.h"
#include "objects/droid.h"
#include "stats/propulsiontypes.h"

// The move sound loops while the unit is alive, moving and seen; a transporter with no order falls silent.
bool moveCheckDroidMovingAndVisible(void *psObj)
{
	auto *psDroid = static_cast<DROID *>(psObj);
	if (psDroid == nullptr || psDroid->type != OBJ_DROID)
	{
		return false;
	}
	const bool moving = psDroid->sMove.Status != MOVEINACTIVE || psDroid->sMove.moveSpeed != 0;
	const bool keep = psDroid->died == 0 && moving &&
	                  !(psDroid->isTransporter() && psDroid->order.type == DORDER_NONE) &&
	                  psDroid->visibleForLocalDisplay();
	if (!keep)
	{
		psDroid->activeAudioId = -1;
	}
	return keep;
}

namespace
{
// A start or shut-down sound plays out. The sound library asks this callback every frame whether to go on, and
// once more as the sound ends, right before its stopped callback clears the unit's track: a move sound started
// from here would start every frame, or be forgotten as it began and then doubled. So the unit, still moving with
// no track, starts its move sound on the next tick.
bool movePlayOut(void *)
{
	return true;
}

// The sounds of a unit's propulsion, or null when the local player cannot see the unit: an unseen unit is silent.
const PROPULSION_TYPES *soundsHeardOf(DROID *psDroid, PROPULSION_TYPE *type)
{
	if (!psDroid->visibleForLocalDisplay())
	{
		return nullptr;
	}
	const PROPULSION_STATS *psProp = psDroid->getPropulsionStats();
	ASSERT_OR_RETURN(nullptr, psProp != nullptr, "Invalid propulsion stats pointer");
	*type = psProp->propulsionType;
	return size_t(*type) < asPropulsionTypes.size() ? &asPropulsionTypes[size_t(*type)] : nullptr;
}

void playOn(DROID *psDroid, int trackId, AUDIO_CALLBACK callback)
{
	if (trackId != NO_SOUND && audio_PlayTrackOnObject(psDroid, trackId, callback))
	{
		psDroid->activeAudioId = trackId;
	}
}
} // namespace

void movePlayDroidMoveAudio(DROID *psDroid)
{
	ASSERT_OR_RETURN(, psDroid != nullptr, "Unit pointer invalid");
	PROPULSION_TYPE type = PROPULSION_TYPE_NUM;
	const PROPULSION_TYPES *sounds = soundsHeardOf(psDroid, &type);
	if (sounds == nullptr)
	{
		return;
	}
	int trackId = sounds->soundMove;
	if (type == PROPULSION_TYPE_WHEELED)
	{
		trackId = psDroid->droidType == DROID_CONSTRUCT ? int(sounds->soundMove) : int(ID_SOUND_TREAD);
	}
	else if (psDroid->isTransporter())
	{
		trackId = ID_SOUND_BLIMP_FLIGHT;
	}
	else if (type == PROPULSION_TYPE_LEGGED && psDroid->isCyborg() && sounds->soundMove == NO_SOUND)
	{
		trackId = ID_SOUND_CYBORG_MOVE;
	}
	playOn(psDroid, trackId, moveCheckDroidMovingAndVisible);
}

void movePlayAudio(DROID *psDroid, bool started, bool stoppedBefore, int32_t aimSpeed)
{
	PROPULSION_TYPE type = PROPULSION_TYPE_NUM;
	const PROPULSION_TYPES *sounds = soundsHeardOf(psDroid, &type);
	if (sounds == nullptr)
	{
		return;
	}
	const bool plainWheels = type == PROPULSION_TYPE_WHEELED && psDroid->droidType != DROID_CONSTRUCT;
	const MOVE_CONTROL &m = psDroid->sMove;
	if (started)
	{
		if (plainWheels || sounds->soundStart == NO_SOUND)
		{
			movePlayDroidMoveAudio(psDroid);
		}
		else
		{
			playOn(psDroid, psDroid->isTransporter() ? int(ID_SOUND_BLIMP_TAKE_OFF) : int(sounds->soundStart), movePlayOut);
		}
	}
	else if (m.Status == MOVEINACTIVE && aimSpeed == 0 && m.moveSpeed == 0 && !stoppedBefore &&
	         sounds->soundShutDown != NO_SOUND)
	{
		if (!plainWheels)
		{
			playOn(psDroid, psDroid->isTransporter() ? int(ID_SOUND_BLIMP_LAND) : int(sounds->soundShutDown), movePlayOut);
		}
	}
	else if ((m.Status != MOVEINACTIVE || m.moveSpeed != 0) && psDroid->activeAudioId == -1)
	{
		movePlayDroidMoveAudio(psDroid);
	}
}

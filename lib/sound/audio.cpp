// The sample queue and positional playback: this owns every sample record, starts queued samples one after
// another, limits crowding, and keeps samples attached to game objects where their objects are.
#include "lib/sound/audio.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <vector>

#include "lib/framework/debug.h"
#include "lib/framework/resource.h"
#include "lib/gamelib/gtime.h"
#include "lib/sound/audio_id.h"

namespace
{
// Each request becomes a heap-allocated AUDIO_SAMPLE_ENTRY that sits in sampleQueue while it waits
// and in sampleList once it has started. Immediate sounds go straight to sampleList, while queued
// ones move there through audio_UpdateQueue, which starts at most one per call. That same call
// frees records marked finishedPlay, a flag this code reads but does not set, so stopping a sound
// leaves its record listed until a later update. While soundEnabled is false, the playing,
// queueing and removing functions return before touching either list.
constexpr int NO_POSITION = -5;
constexpr int PREVIOUS_NONE = -2;
constexpr unsigned ERROR_BEEP_GAP_MS = 100;
constexpr uint32_t RADAR_BLIP_MS = 5000;

bool soundEnabled = false;
std::list<AUDIO_SAMPLE_ENTRY *> sampleQueue;
std::list<AUDIO_SAMPLE_ENTRY *> sampleList;
AudioGameHooks gameHooks;

// The last queued message that started playing with a position. A later message without one leaves
// this untouched, so the position can be older than the latest message; audio_Init clears it.
struct PreviousQueued
{
	int track = PREVIOUS_NONE;
	int32_t x = NO_POSITION, y = NO_POSITION, z = NO_POSITION;
	uint32_t startTime = 0;
} previous;
uint32_t lastErrorBeep = 0;
// Objects whose samples audio_RemoveObj is taking away: the finished callbacks it delivers may ask for a new sound
// on the object (a builder's start sound goes on to its loop), which must not outlive the object.
std::vector<const void *> objectsLeaving;

AUDIO_SAMPLE_ENTRY *newSample(int trackId)
{
	auto *psSample = new (std::nothrow) AUDIO_SAMPLE_ENTRY;
	if (psSample != nullptr)
	{
		psSample->iTrack = trackId;
	}
	return psSample;
}

// Only unlinks the record. The caller still holds it and must delete it or put it in another list.
void removeSample(std::list<AUDIO_SAMPLE_ENTRY *> &list, AUDIO_SAMPLE_ENTRY *psSample)
{
	if (psSample == nullptr)
	{
		return;
	}
	const auto it = std::find(list.begin(), list.end(), psSample);
	ASSERT_OR_RETURN(, it != list.end(), "audio_RemoveSample: sample not found in list");
	list.erase(it);
}

// Without the hook the outputs keep what the caller put in them: playAtObject then plays at 0, 0,
// 0, and audio_UpdateQueue keeps the sample's last position.
void objectPosition(void *psObj, int32_t *x, int32_t *y, int32_t *z)
{
	if (gameHooks.objectPosition)
	{
		gameHooks.objectPosition(psObj, x, y, z);
	}
}

// Removes the object's samples from one list; how many there were.
unsigned removeObjectFrom(std::list<AUDIO_SAMPLE_ENTRY *> &list, const void *psObj)
{
	unsigned found = 0;
	for (auto it = list.begin(); it != list.end();)
	{
		AUDIO_SAMPLE_ENTRY *psSample = *it;
		if (psSample->psObj != psObj)
		{
			++it;
			continue;
		}
		debug(LOG_MEMORY, "audio_RemoveObj: callback %p sample %d\n", reinterpret_cast<void *>(psSample->pCallback),
		      psSample->iTrack);
		// This must run while the record still exists. A callback delivered here may start another
		// sound and push onto the list; std::list keeps the iterator valid through that, which a
		// vector would not.
		sound_RemoveObjectFromActiveSamples(psSample);
		it = list.erase(it);
		delete psSample;
		++found;
	}
	return found;
}

void playAtObject(void *psObj, int trackId, AUDIO_CALLBACK callback, bool &result)
{
	int32_t x = 0, y = 0, z = 0;
	objectPosition(psObj, &x, &y, &z);
	result = audio_Play3DTrack(x, y, z, trackId, psObj, callback);
}
} // namespace

void audio_SetGameHooks(AudioGameHooks hooks)
{
	gameHooks = std::move(hooks);
}

bool audio_Init(AUDIO_CALLBACK stoppedCallback, HRTFMode hrtf, bool enabled)
{
	previous = PreviousQueued{};
	if (soundEnabled && enabled)
	{
		// Already running: a second start would open another device and forget every registered track.
		sound_SetStoppedCallback(stoppedCallback);
		return true;
	}
	soundEnabled = enabled;
	if (enabled)
	{
		soundEnabled = sound_Init(hrtf);
		if (soundEnabled)
		{
			sound_SetStoppedCallback(stoppedCallback);
		}
	}
	return soundEnabled;
}

bool audio_Shutdown()
{
	if (!soundEnabled)
	{
		return true;
	}
	// The sound library goes down while the records handed to it still exist; only then are they
	// freed.
	const bool result = sound_Shutdown();
	for (AUDIO_SAMPLE_ENTRY *psSample : sampleList)
	{
		delete psSample;
	}
	for (AUDIO_SAMPLE_ENTRY *psSample : sampleQueue)
	{
		delete psSample;
	}
	sampleList.clear();
	sampleQueue.clear();
	soundEnabled = false;
	return result;
}

bool audio_Disabled()
{
	return !soundEnabled;
}

// The queue keeps ownership of the returned record: callers may fill in a position but must not
// delete it. Null means sound is off, memory ran out or the track is already queued often enough.
AUDIO_SAMPLE_ENTRY *audio_QueueSample(int trackId)
{
	if (!soundEnabled)
	{
		return nullptr;
	}
	ASSERT(sound_CheckTrack(trackId), "audio_QueueSample: track %i outside limits\n", trackId);
	const auto sameTrack = std::count_if(sampleQueue.begin(), sampleQueue.end(),
	                                     [trackId](const AUDIO_SAMPLE_ENTRY *s) { return s->iTrack == trackId; });
	// At most three entries of one track wait at a time: with two waiting a third is accepted,
	// with three the next is dropped.
	if (sameTrack > 2)
	{
		return nullptr;
	}
	AUDIO_SAMPLE_ENTRY *psSample = newSample(trackId);
	if (psSample == nullptr)
	{
		debug(LOG_ERROR, "audio_QueueSample: Out of memory");
		return nullptr;
	}
	sampleQueue.push_back(psSample);
	return psSample;
}

void audio_EnqueueTrack(int trackId)
{
	audio_QueueSample(trackId);
}

void audio_EnqueueTrackAt(int trackId, int x, int y, int z)
{
	if (AUDIO_SAMPLE_ENTRY *psSample = audio_QueueSample(trackId))
	{
		psSample->x = x;
		psSample->y = y;
		psSample->z = z;
	}
}

void audio_EnqueueTrackMinDelay(int trackId, unsigned delayMs)
{
	audio_EnqueueTrackMinDelayAt(trackId, delayMs, NO_POSITION, NO_POSITION, NO_POSITION);
}

void audio_EnqueueTrackMinDelayAt(int trackId, unsigned delayMs, int x, int y, int z)
{
	if (!soundEnabled)
	{
		return;
	}
	const uint32_t now = gameTime;
	// Unsigned subtraction gives the elapsed time. With a last time of 10000 and a delay of 3000,
	// a request at 12000 is dropped and one at 13000 goes through. If the clock now reads less
	// than the stored time, the difference wraps to a huge number and the track is queued.
	if (now - uint32_t(sound_GetTrackTimeLastFinished(trackId)) < delayMs)
	{
		return;
	}
	if (AUDIO_SAMPLE_ENTRY *psSample = audio_QueueSample(trackId))
	{
		psSample->x = x;
		psSample->y = y;
		psSample->z = z;
		// Queueing counts as finishing, so a repeat within the delay is refused even while this
		// message still waits its turn. A request the queue turned down does not restart the
		// delay.
		sound_SetTrackTimeLastFinished(trackId, int32_t(now));
	}
}

bool audio_PlayTrack(int trackId)
{
	if (!soundEnabled)
	{
		return false;
	}
	AUDIO_SAMPLE_ENTRY *psSample = newSample(trackId);
	if (psSample == nullptr)
	{
		debug(LOG_ERROR, "audio_PlayTrack: Out of memory");
		return false;
	}
	if (!sound_Play2DTrack(psSample, false))
	{
		debug(LOG_NEVER, "audio_PlayTrack: couldn't play sample\n");
		delete psSample;
		return false;
	}
	sampleList.push_front(psSample);
	return true;
}

// All the refusals come before the allocation, so a sound that is crowded out or out of earshot
// costs no record. A refused sound is not kept for later: it stays silent even if the listener
// then moves closer.
bool audio_Play3DTrack(int x, int y, int z, int trackId, void *psObj, AUDIO_CALLBACK callback)
{
	if (!soundEnabled)
	{
		return false;
	}
	// Refuses sounds for an object that audio_RemoveObj is working on; otherwise a finished
	// callback could attach a new sample to it after its list had been passed.
	if (psObj != nullptr && std::find(objectsLeaving.begin(), objectsLeaving.end(), psObj) != objectsLeaving.end())
	{
		return false;
	}
	const int radius = sound_GetTrackAudibleRadius(trackId);
	const int32_t radiusSquared = radius * radius;
	int nearby = 0;
	for (const AUDIO_SAMPLE_ENTRY *psSample : sampleList)
	{
		if (psSample->iTrack != trackId)
		{
			continue;
		}
		const int32_t dx = psSample->x - x, dy = psSample->y - y, dz = psSample->z - z;
		// Squared distances avoid a square root, and the count only rises for samples strictly
		// inside the radius. With a radius of 300, a sample 180 and 240 away on two axes gives
		// 90000, which is not below 90000 and so does not count. Three close copies may play
		// together; the fourth is refused.
		if (dx * dx + dy * dy + dz * dz < radiusSquared && ++nearby > 2)
		{
			return false;
		}
	}
	float lx = 0.f, ly = 0.f, lz = 0.f;
	if (!sound_GetListenerPosition(lx, ly, lz))
	{
		return false;
	}
	const float dx = float(x) - lx, dy = float(y) - ly, dz = float(z) - lz;
	if (sound_DistanceGain(std::sqrt(dx * dx + dy * dy + dz * dz)) == 0.f)
	{
		return false;
	}
	AUDIO_SAMPLE_ENTRY *psSample = newSample(trackId);
	if (psSample == nullptr)
	{
		debug(LOG_ERROR, "audio_Play3DTrack: Out of memory");
		return false;
	}
	psSample->x = x;
	psSample->y = y;
	psSample->z = z;
	psSample->psObj = psObj;
	psSample->pCallback = callback;
	if (!sound_Play3DTrack(psSample))
	{
		debug(LOG_NEVER, "audio_Play3DTrack: couldn't play sample\n");
		delete psSample;
		return false;
	}
	sampleList.push_front(psSample);
	return true;
}

bool audio_PlayTrackAtPosition(int mapX, int mapY, int trackId)
{
	if (!soundEnabled)
	{
		return false;
	}
	int32_t x = 0, y = 0, z = 0;
	if (gameHooks.staticPosition)
	{
		gameHooks.staticPosition(mapX, mapY, &x, &y, &z);
	}
	return audio_Play3DTrack(x, y, z, trackId);
}

bool audio_PlayTrackAtObject(void *psObj, int trackId)
{
	bool result = false;
	if (soundEnabled)
	{
		playAtObject(psObj, trackId, nullptr, result);
	}
	return result;
}

bool audio_PlayTrackOnObject(void *psObj, int trackId, AUDIO_CALLBACK callback)
{
	bool result = false;
	if (soundEnabled)
	{
		playAtObject(psObj, trackId, callback, result);
	}
	return result;
}

bool audio_PlayObjStaticTrackCallback(void *psObj, int trackId, AUDIO_CALLBACK callback)
{
	bool result = false;
	if (soundEnabled)
	{
		playAtObject(psObj, trackId, callback, result);
		if (result)
		{
			// Relies on audio_Play3DTrack having just pushed its record to the front. The flag
			// makes audio_UpdateQueue skip the sample's object altogether, so it is neither moved
			// nor stopped there, and the callback is not asked every frame.
			sampleList.front()->staticAtObject = true;
		}
	}
	return result;
}

bool audio_PlayTrackAtObjectWithCallback(void *psObj, int trackId, AUDIO_CALLBACK callback)
{
	return audio_PlayTrackOnObject(psObj, trackId, callback);
}

void audio_PlayErrorBeepThrottled()
{
	const uint32_t now = realTime;
	// After a beep at 5000, a call at 5099 is silent and one at 5100 beeps. The time is stored
	// even when the track could not be played.
	if (now - lastErrorBeep >= ERROR_BEEP_GAP_MS)
	{
		audio_PlayTrack(ID_SOUND_BUILD_FAIL);
		lastErrorBeep = now;
	}
}

AUDIO_STREAM *audio_PlayStream(const char *fileName, const AudioStreamFinished &onFinished, const void *userData,
                               float volume)
{
	if (!soundEnabled)
	{
		return nullptr;
	}
	return sound_PlayStream(fileName, false, onFinished, userData, volume);
}

// Stops one sample only. New records go to the front of the list, so it is the most recently
// started match.
void audio_StopObjTrack(void *psObj, int trackId)
{
	if (!soundEnabled)
	{
		return;
	}
	for (AUDIO_SAMPLE_ENTRY *psSample : sampleList)
	{
		if (psSample->psObj == psObj && psSample->iTrack == trackId)
		{
			sound_StopTrack(psSample);
			return;
		}
	}
}

void audio_StopAllSamples()
{
	if (!soundEnabled)
	{
		return;
	}
	for (AUDIO_SAMPLE_ENTRY *psSample : sampleList)
	{
		sound_StopTrack(psSample);
		// The record outlives this call, so the object is detached to keep later updates from
		// asking about it. Queued records never started and can be deleted at once.
		psSample->psObj = nullptr;
	}
	for (AUDIO_SAMPLE_ENTRY *psSample : sampleQueue)
	{
		delete psSample;
	}
	sampleQueue.clear();
}

void audio_RemoveObj(const void *psObj)
{
	if (!soundEnabled)
	{
		return;
	}
	// Must come before either list is walked. The vector works as a stack: if a callback removes
	// another object, that inner call pushes and pops its own entry and leaves this one in place.
	objectsLeaving.push_back(psObj);
	const unsigned queued = removeObjectFrom(sampleQueue, psObj);
	if (queued > 0)
	{
		debug(LOG_MEMORY, "audio_RemoveObj: BASE_OBJECT* 0x%p was found %u times in the audio sample queue", psObj,
		      queued);
	}
	const unsigned playing = removeObjectFrom(sampleList, psObj);
	if (playing > 0)
	{
		debug(LOG_MEMORY, "audio_RemoveObj: ***Warning! psOBJ %p was found %u times in the list of playing audio samples",
		      psObj, playing);
	}
	objectsLeaving.pop_back();
}

void audio_UpdateQueue()
{
	if (!soundEnabled)
	{
		return;
	}
	sound_GetError();
	if (!sound_QueueSamplePlaying() && !sampleQueue.empty())
	{
		AUDIO_SAMPLE_ENTRY *psSample = sampleQueue.front();
		// Unlinked before the attempt to play, so the record ends up either in sampleList or
		// deleted, and a track that fails to start cannot block the queue.
		removeSample(sampleQueue, psSample);
		if (sound_Play2DTrack(psSample, true))
		{
			sampleList.push_front(psSample);
			// One coordinate equal to NO_POSITION is enough to make the whole position count as
			// absent.
			if (psSample->x != NO_POSITION && psSample->y != NO_POSITION && psSample->z != NO_POSITION)
			{
				previous.track = psSample->iTrack;
				previous.x = psSample->x;
				previous.y = psSample->y;
				previous.z = psSample->z;
				previous.startTime = realTime;
			}
		}
		else
		{
			debug(LOG_NEVER, "audio_UpdateQueue: couldn't play sample\n");
			delete psSample;
		}
	}
	sound_GetError();
	if (gameHooks.listenerPosition)
	{
		float x = 0.f, y = 0.f, z = 0.f;
		gameHooks.listenerPosition(&x, &y, &z);
		sound_SetListenerPosition(x, y, z);
	}
	if (gameHooks.listenerYaw)
	{
		sound_SetListenerOrientation(gameHooks.listenerYaw());
	}
	for (auto it = sampleList.begin(); it != sampleList.end();)
	{
		AUDIO_SAMPLE_ENTRY *psSample = *it;
		// Checked first, so a finished sample no longer asks about its object. erase already
		// yields the next element, hence the continue past the increment.
		if (psSample->finishedPlay)
		{
			it = sampleList.erase(it);
			delete psSample;
			continue;
		}
		if (psSample->psObj != nullptr && !psSample->staticAtObject)
		{
			const bool dead = gameHooks.objectDead && gameHooks.objectDead(psSample->psObj);
			// The dead test comes first, and its short circuit keeps the callback from running on
			// a dead object. A callback that returns false ends the sound; clearing psObj then
			// keeps later frames from repeating the stop while the record waits to be freed.
			if (dead || (psSample->pCallback != nullptr && !psSample->pCallback(psSample->psObj)))
			{
				sound_StopTrack(psSample);
				psSample->psObj = nullptr;
			}
			else
			{
				objectPosition(psSample->psObj, &psSample->x, &psSample->y, &psSample->z);
				sound_SetObjectPosition(psSample);
			}
		}
		++it;
	}
	sound_Update();
}

bool audio_GetPreviousQueueTrackPos(int32_t *x, int32_t *y, int32_t *z)
{
	if (previous.x == NO_POSITION || previous.y == NO_POSITION || previous.z == NO_POSITION)
	{
		return false;
	}
	*x = previous.x;
	*y = previous.y;
	*z = previous.z;
	return true;
}

bool audio_GetPreviousQueueTrackRadarBlipPos(int32_t *x, int32_t *y)
{
	if (previous.x == NO_POSITION || previous.y == NO_POSITION)
	{
		return false;
	}
	const int t = previous.track;
	// In the fixed table these ids are "pcv337.ogg", "pcv399.ogg", "pcv650.ogg" and "pcv657.ogg".
	// They are bare numbers here, so a change in the table's order has to be carried over by hand.
	if (t != 16 && t != 77 && t != 334 && t != 335)
	{
		return false;
	}
	// A message started at 20000 still gives a position at 25000 and none from 25001 on.
	if (previous.startTime + RADAR_BLIP_MS < realTime)
	{
		return false;
	}
	*x = previous.x;
	*y = previous.y;
	return true;
}

unsigned audio_GetSampleQueueCount()
{
	return unsigned(sampleQueue.size());
}

unsigned audio_GetSampleListCount()
{
	return unsigned(sampleList.size());
}

int audio_GetTrackID(const char *fileName)
{
	if (fileName == nullptr || *fileName == '\0')
	{
		debug(LOG_WARNING, "fileName is %s", fileName ? "empty" : "a NULL pointer");
		return SAMPLE_NOT_FOUND;
	}
	if (!soundEnabled)
	{
		return SAMPLE_NOT_FOUND;
	}
	// Looks only among resources registered under "WAV", so the result depends on what has been
	// loaded, unlike the fixed table's lookup.
	auto *psTrack = static_cast<SOUND_TRACK *>(resGetData("WAV", fileName));
	if (psTrack == nullptr)
	{
		return SAMPLE_NOT_FOUND;
	}
	return sound_GetTrackID(psTrack);
}

int audio_SetTrackVals(const char *fileName, bool loop, int volume, int audibleRadius)
{
	if (!soundEnabled)
	{
		return 1;
	}
	return sound_SetTrackVals(fileName, loop, volume, audibleRadius);
}

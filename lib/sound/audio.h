// How the game plays sound effects: at once without position (interface sounds), at once at a place in the world
// or attached to a game object, or through a queue of spoken messages that play one after another. Everything
// answers false, null or -3 while sound is off.
#pragma once

#include <cstdint>
#include <functional>

#include "lib/sound/track.h"

// A track id that names no track (also every answer while sound is off).
constexpr int SAMPLE_NOT_FOUND = -3;

// What the sound library asks of the game; start-up installs it. Positions are sound coordinates: x, the map
// height in world units minus y, and the height.
struct AudioGameHooks
{
	std::function<void(void *psObj, int32_t *x, int32_t *y, int32_t *z)> objectPosition;
	std::function<bool(void *psObj)> objectDead;
	std::function<void(int32_t mapX, int32_t mapY, int32_t *x, int32_t *y, int32_t *z)> staticPosition;
	std::function<void(float *x, float *y, float *z)> listenerPosition;
	std::function<float()> listenerYaw; // radians
};
void audio_SetGameHooks(AudioGameHooks hooks);

bool audio_Init(AUDIO_CALLBACK stoppedCallback, HRTFMode hrtf, bool enabled);
bool audio_Shutdown();
// True when sound is not enabled.
bool audio_Disabled();

// The queue: non-positional samples played one at a time in order.
AUDIO_SAMPLE_ENTRY *audio_QueueSample(int trackId);
void audio_EnqueueTrack(int trackId);
// Queues a track and remembers the map position (x, y, height) it is about.
void audio_EnqueueTrackAt(int trackId, int x, int y, int z);
// Queues a track only when the delay (ms of game time) has passed since it last finished or was queued.
void audio_EnqueueTrackMinDelay(int trackId, unsigned delayMs);
void audio_EnqueueTrackMinDelayAt(int trackId, unsigned delayMs, int x, int y, int z);

// Immediate playback.
bool audio_PlayTrack(int trackId);
bool audio_Play3DTrack(int x, int y, int z, int trackId, void *psObj = nullptr, AUDIO_CALLBACK callback = nullptr);
bool audio_PlayTrackAtPosition(int mapX, int mapY, int trackId);
bool audio_PlayTrackAtObject(void *psObj, int trackId);
bool audio_PlayTrackOnObject(void *psObj, int trackId, AUDIO_CALLBACK callback);
bool audio_PlayTrackAtObjectWithCallback(void *psObj, int trackId, AUDIO_CALLBACK callback);
// Plays at the object's position without following it; the callback runs with the object when the track ends
// (the object's removal drops the sample first).
bool audio_PlayObjStaticTrackCallback(void *psObj, int trackId, AUDIO_CALLBACK callback);
// The error beep, at most once every 100 ms of real time.
void audio_PlayErrorBeepThrottled();
AUDIO_STREAM *audio_PlayStream(const char *fileName, const AudioStreamFinished &onFinished, const void *userData,
                               float volume);

// Stopping and removing.
void audio_StopObjTrack(void *psObj, int trackId);
void audio_StopAllSamples();
// After this no sample refers to the object.
void audio_RemoveObj(const void *psObj);

// Once a frame: the next queued sample, the listener, attached samples following their objects, finished ones freed.
void audio_UpdateQueue();

// Where the last positioned queued message came from; the radar form only for blip messages and for 5 seconds.
bool audio_GetPreviousQueueTrackPos(int32_t *x, int32_t *y, int32_t *z);
bool audio_GetPreviousQueueTrackRadarBlipPos(int32_t *x, int32_t *y);
unsigned audio_GetSampleQueueCount();
unsigned audio_GetSampleListCount();

// Track ids: the id of the loaded track of that resource name, or -3; registering a loaded sound (1 while off).
int audio_GetTrackID(const char *fileName);
int audio_SetTrackVals(const char *fileName, bool loop, int volume, int audibleRadius);

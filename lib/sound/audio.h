// Sound samples: tracks by name, the sample queue, positional sounds and their attachment to world objects.
#pragma once

// A track id that names no track (also every answer while sound is off).
constexpr int SAMPLE_NOT_FOUND = -3;

// True when sound is not enabled.
bool audio_Disabled();
// Removes every queued and playing sample attached to the object.
void audio_RemoveObj(const void *psObj);

// The id of the registered track loaded from that file, or SAMPLE_NOT_FOUND.
int audio_GetTrackID(const char *fileName);
// Registers the loaded sound as a new track; its id (1 without doing anything while sound is off).
int audio_SetTrackVals(const char *fileName, bool loop, int volume, int audibleRadius);
// Queues a track as an interface sound (nothing while sound is off).
void audio_EnqueueTrack(int trackId);
// Plays an interface sound now; while sound is paused only with playWhilePaused (nothing while sound is off).
void audio_PlayTrack(int trackId, bool playWhilePaused);
// Queues an interface sound unless the same track played less than minDelayMs ago (nothing while sound is off).
void queueTrackWithMinDelay(int trackId, unsigned minDelayMs);
// Queues a track at a world position (x, y, height).
void audio_EnqueueTrackAt(int trackId, int x, int y, int z);
// Plays a track now at a world position; whether it started (never while sound is off).
bool audio_Play3DTrack(int x, int y, int z, int trackId);

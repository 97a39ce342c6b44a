// The unit per-tick update, run by the game loop for every unit of every player.
#pragma once

struct DROID;

void droidUpdate(DROID *psDroid);
// The sound module's callback when the unit's sound ends.
bool droidAudioTrackStopped(void *psObj);

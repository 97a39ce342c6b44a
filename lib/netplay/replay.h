// Replay recording and playback: the game queues of a game written to a replay file and read back from one.
#pragma once

#include <string>

// Starts recording into the "replay/<subFolder>" folder, keeping at most maxReplays files there; returns the new
// replay's file name, or empty when nothing is recorded.
std::string NETreplaySaveStart(const char *subFolder, int maxReplays, bool multiplayer);
// Writes the end records and closes the replay being recorded.
void NETreplaySaveStop();
// A loaded replay is being played back.
bool NETisReplayPlayback();
// Ends a loaded replay's playback state.
void stopReplayPlayback();

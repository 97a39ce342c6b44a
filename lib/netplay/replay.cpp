// Replay recording and playback.
#include "lib/netplay/replay.h"

#include "lib/framework/notbuilt.h"

namespace
{
bool replayPlayback = false;
}

std::string NETreplaySaveStart(const char *, int, bool)
{
	VX_NOT_BUILT_YET("NETreplaySaveStart");
	return {};
}

void NETreplaySaveStop()
{
	VX_NOT_BUILT_YET("NETreplaySaveStop");
}

bool NETisReplayPlayback()
{
	return replayPlayback;
}

void stopReplayPlayback()
{
	VX_NOT_BUILT_YET("stopReplayPlayback");
}

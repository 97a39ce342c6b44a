// Video sequence list and switches; decoding and drawing come with the video player.
#include "lib/sequence/sequence.h"

#include "lib/framework/debug.h"

#include <deque>

namespace
{
bool subtitles = true;
int scanlineMode = 0;
struct QueuedVideo
{
	std::string video;
	std::string audioTrack;
	std::string subtitles;
	bool loop = false;
};
std::deque<QueuedVideo> videoList;
}

void seq_setSubtitles(bool enabled)
{
	subtitles = enabled;
}

bool seq_getSubtitles()
{
	return subtitles;
}

void seq_setScanlineMode(int mode)
{
	scanlineMode = mode;
}

int seq_getScanlineMode()
{
	return scanlineMode;
}

void seq_ResetSeqList()
{
	videoList.clear();
}

bool seq_AddSeqToList(const std::string &video, const std::string &audioTrack, const std::string &subs, bool loop)
{
	videoList.push_back({video, audioTrack, subs, loop});
	return true;
}

bool seq_HasNextVideo()
{
	return !videoList.empty();
}

// No decoder yet: a started video ends at once, so callers move on to what follows it.
bool seq_PlayNextSeqInList()
{
	if (videoList.empty())
		return false;
	debug(LOG_VIDEO, "No video player available; skipping %s", videoList.front().video.c_str());
	videoList.pop_front();
	return false;
}

bool seq_videosAvailable()
{
	return false;
}

bool seq_UpdateVideo()
{
	return false;
}

void seq_StopVideo()
{
}

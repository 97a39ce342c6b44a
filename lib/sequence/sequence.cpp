// Video sequence list and switches; decoding and drawing come with the video player.
#include "lib/sequence/sequence.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"

#include <physfs.h>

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

// Without the video player a started video ends at once, so callers move on to what follows it.
bool seq_PlayNextSeqInList()
{
	if (videoList.empty())
		return false;
	VX_NOT_BUILT_YET("video playback (Ogg Theora player and timed subtitles)");
	videoList.pop_front();
	return false;
}

// The campaign videos are there when the intro's second video is; on-demand download starts switched off.
bool seq_videosAvailable()
{
	return PHYSFS_exists("sequences/devastation.ogg") != 0;
}

bool seq_UpdateVideo()
{
	return false;
}

void seq_StopVideo()
{
}

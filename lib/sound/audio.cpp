// Sound samples attached to world objects, and the track and sample entry points. Sound output (the mixer
// and its device) is not built yet, so sound counts as off and every entry answers as it does then.
#include "lib/sound/audio.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"

#include <cstring>

bool audio_Disabled()
{
	VX_NOT_BUILT_YET("audio_Disabled");
	return true;
}

void audio_RemoveObj(const void *)
{
	VX_NOT_BUILT_YET("audio_RemoveObj");
}

int audio_GetTrackID(const char *fileName)
{
	if (fileName == nullptr || *fileName == '\0')
	{
		debug(LOG_WARNING, "fileName is %s", fileName ? "empty" : "a NULL pointer");
		return SAMPLE_NOT_FOUND;
	}
	if (audio_Disabled())
	{
		return SAMPLE_NOT_FOUND;
	}
	VX_NOT_BUILT_YET("sound track table");
	return SAMPLE_NOT_FOUND;
}

int audio_SetTrackVals(const char *, bool, int, int)
{
	if (audio_Disabled())
	{
		return 1;
	}
	VX_NOT_BUILT_YET("sound track table");
	return SAMPLE_NOT_FOUND;
}

void audio_EnqueueTrack(int)
{
	if (!audio_Disabled())
	{
		VX_NOT_BUILT_YET("sound sample queue");
	}
}

void audio_PlayTrack(int, bool)
{
	if (!audio_Disabled())
	{
		VX_NOT_BUILT_YET("sound sample queue");
	}
}

void queueTrackWithMinDelay(int, unsigned)
{
	if (!audio_Disabled())
	{
		VX_NOT_BUILT_YET("sound sample queue");
	}
}

void audio_EnqueueTrackAt(int, int, int, int)
{
	if (!audio_Disabled())
	{
		VX_NOT_BUILT_YET("sound sample queue");
	}
}

bool audio_Play3DTrack(int, int, int, int)
{
	if (audio_Disabled())
	{
		return false;
	}
	VX_NOT_BUILT_YET("positional sound");
	return false;
}

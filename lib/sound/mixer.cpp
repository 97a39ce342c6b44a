// The music volume and mode; music playback is not built yet.
#include "lib/sound/mixer.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"

#include <algorithm>

namespace
{
float musicVolume = 1.f;
int musicMode = -1; // -1: the menus' music
int songContext = 0;
bool inGamePlayPending = false;
// Set once the music folder has been opened; opening it (the playlist) is not built yet.
bool musicOpen = false;
bool musicPlaying = false;

bool openTrack()
{
	if (!musicOpen)
	{
		return false;
	}
	VX_NOT_BUILT_YET("music streams");
	return false;
}

float clampVolume(float v)
{
	return std::clamp(v, 0.f, 1.f);
}
} // namespace

void sound_SetMusicVolume(float volume)
{
	musicVolume = clampVolume(volume);
}


float sound_GetMusicVolume()
{
	return musicVolume;
}

void cdAudio_SetGameMode(int mode)
{
	if (mode == musicMode)
	{
		return;
	}
	musicMode = mode;
	if (inGamePlayPending)
	{
		inGamePlayPending = false;
		cdAudio_PlayTrack(songContext);
	}
}

int cdAudio_GetGameMode()
{
	return musicMode;
}

bool cdAudio_PlayTrack(int context)
{
	debug(LOG_SOUND, "called(%d)", context);
	songContext = context;
	switch (context)
	{
	case 0:
		return openTrack();
	case 1:
		if (musicMode == -1)
		{
			// Starts when the game sets its music mode.
			inGamePlayPending = true;
			return true;
		}
		return openTrack();
	default:
		ASSERT(!"Invalid songcontext", "Invalid song context specified for playing: %u",
		       static_cast<unsigned>(context));
		return false;
	}
}

void cdAudio_Stop()
{
	musicPlaying = false;
	debug(LOG_SOUND, "called, cdStream=%p", static_cast<void *>(nullptr));
}

bool cdAudio_IsPlaying()
{
	return musicPlaying;
}

// Stored volumes and the music mode; playback comes with the sound subsystem.
#include "lib/sound/mixer.h"

#include "lib/framework/notbuilt.h"

#include <algorithm>

namespace
{
float voiceVolume = 1.f;
float effectsVolume = 1.f;
float musicVolume = 1.f;
int musicMode = -1;

float clampVolume(float v)
{
	return std::clamp(v, 0.f, 1.f);
}
}

void sound_SetVoiceVolume(float volume)
{
	voiceVolume = clampVolume(volume);
}

void sound_SetEffectsVolume(float volume)
{
	effectsVolume = clampVolume(volume);
}

void sound_SetMusicVolume(float volume)
{
	musicVolume = clampVolume(volume);
}

float sound_GetVoiceVolume()
{
	return voiceVolume;
}

float sound_GetFxVolume()
{
	return effectsVolume;
}

float sound_GetMusicVolume()
{
	return musicVolume;
}

void audio_UpdateQueue()
{
	VX_NOT_BUILT_YET("audio_UpdateQueue");
}

void audio_StopAllSamples()
{
	VX_NOT_BUILT_YET("audio_StopAllSamples");
}

void cdAudio_SetGameMode(int mode)
{
	musicMode = mode;
}

int cdAudio_GetGameMode()
{
	return musicMode;
}

// The music volume and mode; the sample volumes and the queue come with the effect library.
#pragma once

#include "lib/sound/audio.h"

void sound_SetMusicVolume(float volume);
float sound_GetMusicVolume();
// Music set: -1 none, 0 campaign, 1 challenge, 2 skirmish, 3 multiplayer.
void cdAudio_SetGameMode(int mode);
int cdAudio_GetGameMode();
// Music of a song context (0 the menus, 1 the game); whether music plays (or will once a game mode is set).
bool cdAudio_PlayTrack(int songContext);
// Stops the music.
void cdAudio_Stop();
bool cdAudio_IsPlaying();

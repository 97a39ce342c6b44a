// Sound volumes, the sample queue and the music mode.
#pragma once

void sound_SetVoiceVolume(float volume);
void sound_SetEffectsVolume(float volume);
void sound_SetMusicVolume(float volume);
float sound_GetVoiceVolume();
float sound_GetFxVolume();
float sound_GetMusicVolume();
void audio_UpdateQueue();
void audio_StopAllSamples();
// Music set: -1 none, 0 campaign, 1 challenge, 2 skirmish, 3 multiplayer.
void cdAudio_SetGameMode(int mode);
int cdAudio_GetGameMode();
// Music of a song context (0 the menus, 1 the game); whether music plays (or will once a game mode is set).
bool cdAudio_PlayTrack(int songContext);
// Stops the music.
void cdAudio_Stop();
bool cdAudio_IsPlaying();

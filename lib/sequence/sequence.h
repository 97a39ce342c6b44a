// Full-screen video sequences: the list of videos to play and the player's switches.
#pragma once

#include <string>

void seq_setSubtitles(bool enabled);
bool seq_getSubtitles();
void seq_setScanlineMode(int mode);
int seq_getScanlineMode();

void seq_ResetSeqList();
bool seq_AddSeqToList(const std::string &video, const std::string &audioTrack, const std::string &subtitles, bool loop);
bool seq_PlayNextSeqInList();
bool seq_HasNextVideo();
// Whether the campaign videos can be played: "sequences/devastation.ogg" is in the game data.
bool seq_videosAvailable();
bool seq_UpdateVideo();
void seq_StopVideo();

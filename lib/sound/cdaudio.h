// The music: one track at a time as an OpenAL stream. The front end repeats the menu track; a game plays the
// playlist's tracks enabled for the current music mode, from a random one on in playlist order. Listeners hear
// when tracks start, end, pause or resume and when the music stops. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lib/sound/playlist.h"

enum class SongContext : uint32_t
{
	Frontend = 0, // the menu track
	InGame = 1,   // the playlist
};

class CDAudioEventSink
{
public:
	virtual ~CDAudioEventSink();
	virtual void startedPlayingTrack(const std::shared_ptr<const VX_TRACK> &track);
	virtual void trackEnded(const std::shared_ptr<const VX_TRACK> &track);
	virtual void musicStopped();
	virtual void musicPaused(const std::shared_ptr<const VX_TRACK> &track);
	virtual void musicResumed(const std::shared_ptr<const VX_TRACK> &track);
	// True once the sink wants no more events; it is dropped before the next notification.
	virtual bool wantsRemoval() const;
};

// The translated name of a music mode ("Menu", "Campaign" ...), empty for an unknown value.
std::string to_string(MusicGameMode mode);

bool cdAudio_Open(const char *musicFolder);
void cdAudio_Close();
bool cdAudio_PlayTrack(SongContext context);
void cdAudio_SetGameMode(MusicGameMode mode);
void cdAudio_Stop();
void cdAudio_Pause();
void cdAudio_Resume();
bool cdAudio_PlaySpecificTrack(const std::shared_ptr<const VX_TRACK> &track);
SongContext cdAudio_CurrentSongContext();
std::shared_ptr<const VX_TRACK> cdAudio_GetCurrentTrack();
void cdAudio_RegisterForEvents(const std::shared_ptr<CDAudioEventSink> &sink);

void sound_SetMusicVolume(float volume);
float sound_GetMusicVolume();

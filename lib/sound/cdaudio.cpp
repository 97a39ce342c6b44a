// Music playback over the OpenAL streams: the song context, the current track and stream, the listeners.
#include "lib/sound/cdaudio.h"

#include <algorithm>
#include <vector>

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/sound/track.h"

namespace
{
using TrackPtr = std::shared_ptr<const VX_TRACK>;

// Keeps at most one music stream running and decides what follows it. Each start goes through
// cdAudio_OpenTrack, which first stops the old stream, then opens the new one with a callback to
// cdAudio_TrackFinished; that callback runs from inside sound_Update when the stream is destroyed,
// and picks the next track by songContext. The flags musicPlaying and changingTrack tell it
// whether the end was natural, asked for, or part of a change of track. No track starts before
// cdAudio_Open has succeeded, and the listeners are told of each step through notifySinks.
bool musicOpen = false;
bool musicPlaying = false;
SongContext songContext = SongContext::Frontend;
// Set when the game's music is asked for while the playlist's mode is still MENUS;
// cdAudio_SetGameMode then makes the start.
bool inGamePlayPending = false;
bool changingTrack = false;
AUDIO_STREAM *cdStream = nullptr;
TrackPtr currentTrack;
std::vector<std::shared_ptr<CDAudioEventSink>> eventSinks;
float musicVolume = 0.5f;

TrackPtr menuTrack()
{
	auto track = std::make_shared<VX_TRACK>();
	track->filename = "music/menu.opus";
	track->title = _("Menu Music");
	track->author = "The Vexmoor composers";
	track->base_volume = 100;
	track->bpm = 80;
	return track;
}

// Sinks that want removal are dropped before the calls start. The loop goes by index and holds its
// own shared_ptr because a sink may register another from its callback, which can move the
// vector's storage.
template <typename Call>
void notifySinks(const Call &call)
{
	eventSinks.erase(std::remove_if(eventSinks.begin(), eventSinks.end(),
	                                [](const std::shared_ptr<CDAudioEventSink> &sink)
	                                { return !sink || sink->wantsRemoval(); }),
	                 eventSinks.end());
	for (size_t i = 0; i < eventSinks.size(); ++i)
	{
		const std::shared_ptr<CDAudioEventSink> sink = eventSinks[i];
		call(*sink);
	}
}

// Scales the user's volume by the track's own percentage: 0.5 with a base_volume of 60 gives 0.3,
// while 0.8 with 150 gives 1.2 and is cut to 1.
float trackVolume(const TrackPtr &track)
{
	if (!track || track->base_volume == 100)
	{
		return musicVolume;
	}
	return std::clamp(musicVolume * float(track->base_volume) / 100.f, 0.f, 1.f);
}

void cdAudio_Stop_Internal(bool quiet);
void cdAudio_TrackFinished(const TrackPtr &finished);

bool cdAudio_OpenTrack(const TrackPtr &track)
{
	if (!musicOpen)
	{
		return false;
	}
	debug(LOG_SOUND, "called(%s)", track->filename.c_str());
	// Keeps cdAudio_TrackFinished from taking another track off the playlist while the old stream
	// is torn down.
	changingTrack = true;
	cdAudio_Stop_Internal(true);
	changingTrack = false;
	PlayList_SetCurrentTrack(track);
	cdStream = sound_PlayStream(
		track->filename.c_str(), songContext == SongContext::Frontend,
		[track](const AUDIO_STREAM *, const void *) { cdAudio_TrackFinished(track); }, nullptr, trackVolume(track));
	if (cdStream == nullptr)
	{
		debug(LOG_ERROR, "Failed creating audio stream for %s", track->filename.c_str());
		notifySinks([](CDAudioEventSink &sink) { sink.musicStopped(); });
		return false;
	}
	currentTrack = track;
	notifySinks([&track](CDAudioEventSink &sink) { sink.startedPlayingTrack(track); });
	debug(LOG_SOUND, "successful(%s)", track->filename.c_str());
	musicPlaying = true;
	return true;
}

void cdAudio_Stop_Internal(bool quiet)
{
	musicPlaying = false;
	debug(LOG_SOUND, "called, cdStream=%p", static_cast<void *>(cdStream));
	if (cdStream == nullptr)
	{
		return;
	}
	sound_StopStream(cdStream);
	// Cleared before sound_Update, so the listeners told of the end already find no current track.
	cdStream = nullptr;
	currentTrack.reset();
	// Destroys the stream now; its finished callback reports the end, and nothing follows while not playing.
	sound_Update();
	if (!quiet)
	{
		notifySinks([](CDAudioEventSink &sink) { sink.musicStopped(); });
	}
}

void cdAudio_TrackFinished(const TrackPtr &finished)
{
	// After a natural end the track is still current while the listeners hear of it; it is cleared
	// only afterwards.
	notifySinks([&finished](CDAudioEventSink &sink) { sink.trackEnded(finished); });
	cdStream = nullptr;
	currentTrack.reset();
	if (changingTrack)
	{
		return;
	}
	// Chosen even after a stop, so a stop also moves the playlist on.
	TrackPtr next;
	switch (songContext)
	{
	case SongContext::InGame:
		next = PlayList_NextTrack();
		break;
	case SongContext::Frontend:
		next = menuTrack();
		break;
	}
	if (!musicPlaying)
	{
		return;
	}
	if (next)
	{
		if (cdAudio_OpenTrack(next))
		{
			debug(LOG_SOUND, "Now playing %s (was playing %s)", next->filename.c_str(), finished->filename.c_str());
		}
	}
	else
	{
		debug(LOG_SOUND, "Out of playlist - was playing %s", finished->filename.c_str());
		notifySinks([](CDAudioEventSink &sink) { sink.musicStopped(); });
	}
}
} // namespace

CDAudioEventSink::~CDAudioEventSink() = default;
void CDAudioEventSink::startedPlayingTrack(const std::shared_ptr<const VX_TRACK> &)
{
}
void CDAudioEventSink::trackEnded(const std::shared_ptr<const VX_TRACK> &)
{
}
void CDAudioEventSink::musicStopped()
{
}
void CDAudioEventSink::musicPaused(const std::shared_ptr<const VX_TRACK> &)
{
}
void CDAudioEventSink::musicResumed(const std::shared_ptr<const VX_TRACK> &)
{
}
bool CDAudioEventSink::wantsRemoval() const
{
	return false;
}

std::string to_string(MusicGameMode mode)
{
	switch (mode)
	{
	case MusicGameMode::MENUS:
		return _("Menu");
	case MusicGameMode::CAMPAIGN:
		return _("Campaign");
	case MusicGameMode::CHALLENGE:
		return _("Challenge");
	case MusicGameMode::SKIRMISH:
		return _("Skirmish");
	case MusicGameMode::MULTIPLAYER:
		return _("Multiplayer");
	}
	return std::string();
}

bool cdAudio_Open(const char *musicFolder)
{
	PlayList_Init();
	if (musicFolder == nullptr || !PlayList_Read(musicFolder))
	{
		return false;
	}
	debug(LOG_SOUND, "called(%s)", musicFolder);
	musicOpen = true;
	musicPlaying = false;
	return true;
}

void cdAudio_Close()
{
	debug(LOG_SOUND, "called");
	// Comes before PlayList_Shutdown because the stream's end callback may still ask the playlist
	// for its next track.
	cdAudio_Stop_Internal(false);
	PlayList_Shutdown();
	musicOpen = false;
	musicPlaying = false;
}

bool cdAudio_PlayTrack(SongContext context)
{
	debug(LOG_SOUND, "called(%d)", static_cast<int>(context));
	songContext = context;
	switch (context)
	{
	case SongContext::Frontend:
		return cdAudio_OpenTrack(menuTrack());
	case SongContext::InGame:
		if (PlayList_MusicMode() == MusicGameMode::MENUS)
		{
			// Starts when the game sets its music mode.
			inGamePlayPending = true;
			// True here means accepted: nothing has been started yet.
			return true;
		}
		if (TrackPtr track = PlayList_RandomTrack())
		{
			return cdAudio_OpenTrack(track);
		}
		// With no track to play, the music of the previous context must not run on.
		cdAudio_Stop_Internal(false);
		return false;
	}
	ASSERT(!"Invalid songcontext", "Invalid song context specified for playing: %u", static_cast<unsigned>(context));
	return false;
}

void cdAudio_SetGameMode(MusicGameMode mode)
{
	if (mode == PlayList_MusicMode())
	{
		return;
	}
	const size_t enabled = PlayList_FilterByMusicMode(mode);
	if (mode != MusicGameMode::MENUS && enabled == 0)
	{
		debug(LOG_WARNING, "No music configured for current game mode");
	}
	// The playlist is filtered by now, so the postponed start chooses among the new mode's tracks.
	if (inGamePlayPending)
	{
		inGamePlayPending = false;
		cdAudio_PlayTrack(songContext);
	}
}

void cdAudio_Stop()
{
	cdAudio_Stop_Internal(false);
}

void cdAudio_Pause()
{
	if (cdStream == nullptr)
	{
		return;
	}
	sound_PauseStream(cdStream);
	// A copy, since a listener may change the current track during the round.
	const TrackPtr track = currentTrack;
	notifySinks([&track](CDAudioEventSink &sink) { sink.musicPaused(track); });
}

void cdAudio_Resume()
{
	if (cdStream == nullptr)
	{
		return;
	}
	sound_ResumeStream(cdStream);
	const TrackPtr track = currentTrack;
	notifySinks([&track](CDAudioEventSink &sink) { sink.musicResumed(track); });
}

// Leaves songContext alone, so what follows this track is still chosen by the context set last.
bool cdAudio_PlaySpecificTrack(const std::shared_ptr<const VX_TRACK> &track)
{
	if (!track)
	{
		return false;
	}
	return cdAudio_OpenTrack(track);
}

SongContext cdAudio_CurrentSongContext()
{
	return songContext;
}

std::shared_ptr<const VX_TRACK> cdAudio_GetCurrentTrack()
{
	return currentTrack;
}

void cdAudio_RegisterForEvents(const std::shared_ptr<CDAudioEventSink> &sink)
{
	if (!sink || sink->wantsRemoval())
	{
		return;
	}
	// There is no check for duplicates: a sink registered twice hears each event twice.
	eventSinks.push_back(sink);
}

// Acts at once on a running stream; otherwise the next cdAudio_OpenTrack picks the value up.
void sound_SetMusicVolume(float volume)
{
	musicVolume = std::clamp(volume, 0.f, 1.f);
	if (cdStream != nullptr)
	{
		sound_SetStreamVolume(cdStream, trackVolume(currentTrack));
	}
}

float sound_GetMusicVolume()
{
	return musicVolume;
}

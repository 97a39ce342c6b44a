// Music: albums and the playlist with its per-mode flags and preferences file, and music playback across the
// song contexts on OpenAL Soft's wave output.
#include "tests/sound/sound_fixture.h"

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "framework/log_capture.h"
#include "lib/sound/cdaudio.h"
#include "lib/sound/playlist.h"

namespace
{
namespace fs = std::filesystem;

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read straight away.
void writeText(const fs::path &path, const std::string &text)
{
	fs::create_directories(path.parent_path());
	std::ofstream(path, std::ios::binary) << text;
}

// Builds a track entry with every key the tests need, so a test makes a bad one by erasing a key.
// The title comes from the file name ("one.ogg" gives "T one.ogg"), which lets a list of titles
// identify the tracks.
nlohmann::json track(const std::string &file, const std::vector<std::string> &modes, int baseVolume = 100)
{
	return {{"filename", file}, {"title", "T " + file}, {"author", "A"}, {"base_volume", baseVolume}, {"bpm", 90},
	        {"default_music_modes", modes}};
}

// Tracks as a vector: a one-element brace list would make a JSON object, not an array.
nlohmann::json album(const std::string &title, const std::vector<nlohmann::json> &tracks)
{
	// An empty vector still becomes a JSON array here, which keeps an album without tracks
	// distinct from one whose "tracks" is an object.
	return {{"title", title}, {"author", "A"}, {"date", "2026"}, {"description", "D"},
	        {"album_cover_filename", ""}, {"tracks", nlohmann::json(tracks)}};
}

std::vector<std::string> titles(const std::vector<std::shared_ptr<const VX_TRACK>> &tracks)
{
	std::vector<std::string> out;
	for (const auto &t : tracks)
	{
		out.push_back(t->title);
	}
	return out;
}

// A folder of albums in its own virtual file system, which is also the write directory ("music.json").
class Playlist : public ::testing::Test
{
protected:
	// The same folder is mounted for reading and set as the write directory, so a music.json
	// written at shutdown is found again by the next open.
	void SetUp() override
	{
		root = soundtest::scratchDir() / ("playlist-" + std::to_string(counter++));
		fs::create_directories(root / "music" / "albums");
		ASSERT_NE(PHYSFS_init(nullptr), 0);
		ASSERT_NE(PHYSFS_setWriteDir(root.c_str()), 0);
		ASSERT_NE(PHYSFS_mount(root.c_str(), nullptr, 1), 0);
	}
	// The playlist and its mode filter outlive the fixture object, so both are put back to the
	// empty, unfiltered state for the next test.
	void TearDown() override
	{
		PlayList_Clear();
		PlayList_FilterByMusicMode(MusicGameMode::MENUS);
		PHYSFS_deinit();
	}
	void writeAlbum(const std::string &folder, const nlohmann::json &json)
	{
		writeText(root / "music" / "albums" / folder / "album.json", json.dump());
	}
	bool open()
	{
		PlayList_Init();
		return PlayList_Read("music");
	}
	fs::path root;
	// Static, so it counts across the tests of the fixture: each gets a new folder and sees no
	// albums or preferences from an earlier one.
	static inline int counter = 0;
};

TEST_F(Playlist, AlbumsLoadInOrderWithTheOstFirstAndABadTrackDropsItsAlbum)
{
	// The folder prefixes fix the alphabetical order. The OST sits in "z-ost", last by name, so
	// finding it first below shows that it was moved to the front.
	writeAlbum("a-first", album("First", {track("one.ogg", {"campaign"}), track("two.ogg", {"Campaign", "skirmish"})}));
	writeAlbum("b-empty", album("Empty", {}));
	auto noBpm = track("x.ogg", {"skirmish"});
	noBpm.erase("bpm");
	// The good track stands before the bad one, so the absence of "T ok.ogg" from the result shows
	// that the whole album goes, not just the entry without "bpm".
	writeAlbum("c-nobpm", album("NoBpm", {track("ok.ogg", {"skirmish"}), noBpm}));
	// This and the next two albums fail at different depths: text that does not parse, an array in
	// place of the album object, and an object in place of the track array.
	writeText(root / "music" / "albums" / "d-broken" / "album.json", "{\"title\": ");
	writeAlbum("e-array", nlohmann::json::array());
	auto tracksObject = album("Obj", {});
	tracksObject["tracks"] = nlohmann::json::object();
	writeAlbum("f-tracks-object", tracksObject);
	fs::create_directories(root / "music" / "albums" / "g-nojson");
	writeAlbum("z-ost", album("Vexmoor OST", {track("ost.ogg", {"campaign", "challenge", "skirmish", "multiplayer"})}));

	LogCapture log;
	// The switch has to follow the capture, because a new capture starts the log afresh.
	debug_enable_switch("warning");
	ASSERT_TRUE(open());
	EXPECT_EQ(titles(PlayList_AllTracks()), (std::vector<std::string>{"T ost.ogg", "T one.ogg", "T two.ogg"}));

	// The album file names only "one.ogg"; the loaded track carries the full virtual path. The
	// track refers to its album weakly, hence the lock() on the next line.
	EXPECT_EQ(PlayList_AllTracks()[1]->filename, "music/albums/a-first/one.ogg");
	EXPECT_EQ(PlayList_AllTracks()[0]->album.lock()->title, "Vexmoor OST");
	EXPECT_TRUE(log.contains("music/albums/c-nobpm/album.json: Missing required track key: `bpm`"));
	EXPECT_TRUE(log.contains("Failed to load album JSON: music/albums/c-nobpm/album.json"));
	EXPECT_TRUE(log.contains("album JSON file music/albums/d-broken/album.json is invalid"));
	EXPECT_TRUE(log.contains("music/albums/e-array/album.json: Missing required `title` key"));
	EXPECT_TRUE(log.contains("Required key `tracks` should be an array"));
	EXPECT_TRUE(log.contains("`default_music_modes` array item is unknown value: Campaign"));
	EXPECT_FALSE(log.contains("g-nojson"));
	// The case-sensitive match leaves "Campaign" out: the second track plays only in skirmish.
	const auto two = PlayList_AllTracks()[2];
	// Modes are passed as numbers that match positions in the stored "music_modes" array: 0 is
	// campaign, 2 skirmish and 3 multiplayer.
	EXPECT_FALSE(PlayList_IsTrackEnabledForMode(two, 0));
	EXPECT_TRUE(PlayList_IsTrackEnabledForMode(two, 2));
	// The preferences key drops the leading "music/albums/"; a path outside that folder is used
	// whole.
	EXPECT_EQ(VX_Playlist_Preferences::keyForTrack(*two), "a-first/two.ogg");
	VX_TRACK outside;
	outside.filename = "other/place.ogg";
	EXPECT_EQ(VX_Playlist_Preferences::keyForTrack(outside), "other/place.ogg");

	// No album at all: the music cannot open.
	PlayList_Clear();
	fs::remove_all(root / "music" / "albums");
	fs::create_directories(root / "music" / "albums" / "empty");
	EXPECT_FALSE(open());
}

TEST_F(Playlist, StoredSettingsWinAndShutdownWritesEveryTracksSettings)
{
	writeAlbum("ost", album("Vexmoor OST", {track("intro.ogg", {"campaign", "skirmish"}), track("b.ogg", {"skirmish"}),
	                                        track("c.ogg", {"multiplayer"})}));
	// intro: stored campaign only; c: a stored value of the wrong shape, replaced by the defaults.
	writeText(root / "music.json",
	          R"({"keep": 1, "tracks": {"ost/intro.ogg": {"settings": {"music_modes": [true, false]}},
	              "ost/c.ogg": {"settings": {"music_modes": 5}}}})");
	LogCapture log;
	debug_enable_switch("warning");
	ASSERT_TRUE(open());
	const auto &tracks = PlayList_AllTracks();
	// The stored array has only two entries. Skirmish, at position 2, is beyond its end and counts
	// as disabled, although the album lists it for this track.
	EXPECT_TRUE(PlayList_IsTrackEnabledForMode(tracks[0], 0));
	EXPECT_FALSE(PlayList_IsTrackEnabledForMode(tracks[0], 2));
	EXPECT_TRUE(log.contains("music_modes type must be an array, but is number"));
	EXPECT_TRUE(PlayList_IsTrackEnabledForMode(tracks[2], 3));

	// Changes b.ogg in memory only, from skirmish alone to skirmish and multiplayer; the shutdown
	// then writes it as false, false, true, true.
	PlayList_SetTrackEnabledForMode(tracks[1], 3, true);
	PlayList_Shutdown();
	std::ifstream in(root / "music.json");
	const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// The raw text is searched before parsing, since the parsed value no longer shows the
	// indentation.
	EXPECT_NE(text.find("\n    \"keep\": 1"), std::string::npos) << "other members are kept, indented by four";
	const auto json = nlohmann::json::parse(text);
	// A stored array is written back at its own length, not padded to four entries.
	EXPECT_EQ(json["tracks"]["ost/intro.ogg"]["settings"]["music_modes"], nlohmann::json({true, false}));
	EXPECT_EQ(json["tracks"]["ost/b.ogg"]["settings"]["music_modes"], nlohmann::json({false, false, true, true}));
	EXPECT_EQ(json["tracks"]["ost/c.ogg"]["settings"]["music_modes"], nlohmann::json({false, false, false, true}));

	// Without a file, the first close writes the defaults of every track.
	fs::remove(root / "music.json");
	ASSERT_TRUE(open());
	PlayList_Shutdown();
	const auto fresh = nlohmann::json::parse(std::ifstream(root / "music.json"));
	EXPECT_EQ(fresh["tracks"].size(), 3u);
	// With the stored file gone, skirmish is on again for this track: the earlier restriction came
	// from the file and did not linger in memory.
	EXPECT_EQ(fresh["tracks"]["ost/intro.ogg"]["settings"]["music_modes"],
	          nlohmann::json({true, false, true, false}));
}

TEST_F(Playlist, TheChoosersFollowTheModeFilterAndWrap)
{
	// skirmish: a, c, d; campaign: b only.
	writeAlbum("one", album("One", {track("a.ogg", {"skirmish"}), track("b.ogg", {"campaign"}),
	                                track("c.ogg", {"skirmish"}), track("d.ogg", {"skirmish"})}));
	ASSERT_TRUE(open());
	const auto &all = PlayList_AllTracks();
	// In the menus there is no filter: nothing is chosen.
	EXPECT_EQ(PlayList_CurrentTrack(), nullptr);
	EXPECT_EQ(PlayList_NextTrack(), nullptr);
	EXPECT_EQ(PlayList_RandomTrack(), nullptr);

	// The filter returns how many tracks are enabled for the mode, here 3 of 4. The current track
	// is then the first enabled one, and each step passes over b, which is campaign only.
	EXPECT_EQ(PlayList_FilterByMusicMode(MusicGameMode::SKIRMISH), 3u);
	EXPECT_EQ(PlayList_CurrentTrack(), all[0]);
	EXPECT_EQ(PlayList_NextTrack(), all[2]);
	EXPECT_EQ(PlayList_NextTrack(), all[3]);
	EXPECT_EQ(PlayList_NextTrack(), all[0]) << "wraps";
	// The same mode again keeps the current track; another mode clears it.
	PlayList_NextTrack();
	PlayList_FilterByMusicMode(MusicGameMode::SKIRMISH);
	EXPECT_EQ(PlayList_CurrentTrack(), all[2]);
	// Disabling the current track keeps it current; the next choice skips it.
	PlayList_SetTrackEnabledForMode(all[3], 2, false);
	EXPECT_EQ(PlayList_CurrentTrack(), all[2]);
	// The current track is c and d is now off for skirmish, so the step after c wraps round to a.
	EXPECT_EQ(PlayList_NextTrack(), all[0]);

	EXPECT_EQ(PlayList_FilterByMusicMode(MusicGameMode::CAMPAIGN), 1u);
	EXPECT_EQ(PlayList_NextTrack(), all[1]);
	EXPECT_EQ(PlayList_NextTrack(), all[1]) << "the only enabled track comes again";
	// One draw could hit b by luck. If the filter were ignored and the four tracks drawn evenly,
	// eight hits in a row would have a chance of 1 in 65536.
	for (int i = 0; i < 8; ++i)
	{
		EXPECT_EQ(PlayList_RandomTrack(), all[1]);
	}
	EXPECT_EQ(PlayList_FilterByMusicMode(MusicGameMode::MULTIPLAYER), 0u);
	EXPECT_EQ(PlayList_RandomTrack(), nullptr);

	VX_TRACK stranger;
	EXPECT_FALSE(PlayList_SetCurrentTrack(std::make_shared<const VX_TRACK>(stranger)));
	EXPECT_FALSE(PlayList_SetCurrentTrack(nullptr));
	// Accepted although the filter is on multiplayer, where no track is enabled: the track must
	// belong to the playlist, but the mode does not matter.
	EXPECT_TRUE(PlayList_SetCurrentTrack(all[2]));
}

// What the music told its listener, in order.
struct RecordingSink : CDAudioEventSink
{
	// Events are kept as short strings in one list, so a test can compare order, count and file
	// names in a single assertion.
	std::vector<std::string> events;
	bool remove = false;
	void startedPlayingTrack(const std::shared_ptr<const VX_TRACK> &t) override { events.push_back("start " + t->filename); }
	void trackEnded(const std::shared_ptr<const VX_TRACK> &t) override { events.push_back("end " + t->filename); }
	void musicStopped() override { events.push_back("stopped"); }
	void musicPaused(const std::shared_ptr<const VX_TRACK> &) override { events.push_back("paused"); }
	void musicResumed(const std::shared_ptr<const VX_TRACK> &) override { events.push_back("resumed"); }
	bool wantsRemoval() const override { return remove; }
};

// The music over the sound library's device: a 0.2 s menu track and an album of three 0.2 s tracks.
class MusicPlayback : public SoundLibrary
{
protected:
	// The base class must go first: it starts the virtual file system that the write directory is
	// set on, and mounts the data folder.
	void SetUp() override
	{
		SoundLibrary::SetUp();
		const fs::path data = soundtest::scratchDir() / "data";
		// The scratch folder lasts for the whole process, so the tones are encoded and written
		// only for the first test.
		static bool written = false;
		if (!written)
		{
			written = true;
			fs::create_directories(data / "music" / "albums" / "ost");
			const auto tone = soundtest::vorbisTone(1, 22050, 0.2, 330);
			for (const char *name : {"a.ogg", "b.ogg", "c.ogg"})
			{
				soundtest::writeFile(std::string("music/albums/ost/") + name, tone);
			}
			soundtest::writeFile("music/menu.opus", soundtest::opusTone(0.2, 220));
			writeText(data / "music" / "albums" / "ost" / "album.json",
			          album("Vexmoor OST", {track("a.ogg", {"skirmish"}), track("b.ogg", {"skirmish", "campaign"}),
			                                track("c.ogg", {"skirmish"}, 50)})
			              .dump());
		}
		// A preferences file left by an earlier test would override the album's default modes.
		fs::remove(data / "music.json");
		ASSERT_NE(PHYSFS_setWriteDir(data.c_str()), 0);
	}
	// The music closes while the sound library and the file system are still up; the base class
	// takes those down afterwards.
	void TearDown() override
	{
		cdAudio_Close();
		cdAudio_SetGameMode(MusicGameMode::MENUS);
		SoundLibrary::TearDown();
	}
	// Starts sound, opens the music and registers a recording listener.
	void openMusic()
	{
		// Tests create their LogCapture before calling this, so that the log parts switched on
		// here stay on. The listener is registered after the opening and records only what
		// follows.
		start();
		enableSoundLog();
		ASSERT_TRUE(cdAudio_Open("music"));
		cdAudio_RegisterForEvents(sink);
	}
	// The fixture holds its own reference, so the events can still be read after the music has
	// dropped the listener.
	std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();

	// Runs the per-frame update until the condition holds or two seconds pass.
	template <typename Condition>
	bool updateUntil(const Condition &condition)
	{
		// The tones play in real time, so the loop must really wait; each sound_Update then lets
		// the music notice a track that has ended. The condition is tested once more on return, so
		// a success in the last update still counts.
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
		while (!condition() && std::chrono::steady_clock::now() < deadline)
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
			sound_Update();
		}
		return condition();
	}
};

TEST_F(MusicPlayback, TheMenuTrackRepeatsAndGameMusicWaitsForTheGameModeThenGoesOnInPlaylistOrder)
{
	LogCapture log;
	openMusic();

	ASSERT_TRUE(cdAudio_PlayTrack(SongContext::Frontend));
	EXPECT_EQ(cdAudio_GetCurrentTrack()->filename, "music/menu.opus");
	// Waits for at least three events, not exactly three, because a 0.2 s track may end again
	// before the check.
	EXPECT_TRUE(updateUntil([&] { return sink->events.size() >= 3; })) << "the menu track ends and starts again";
	EXPECT_EQ(sink->events[0], "start music/menu.opus");
	EXPECT_EQ(sink->events[1], "end music/menu.opus");
	EXPECT_EQ(sink->events[2], "start music/menu.opus");

	// Crossing into the game before its mode is set: the menu track goes on, nothing starts yet.
	sink->events.clear();
	EXPECT_TRUE(cdAudio_PlayTrack(SongContext::InGame));
	EXPECT_TRUE(sink->events.empty());
	srand(1);
	cdAudio_SetGameMode(MusicGameMode::SKIRMISH);
	// Stops the test here if events are missing, since the next lines index the list.
	ASSERT_GE(sink->events.size(), 2u);
	EXPECT_EQ(sink->events[0], "end music/menu.opus") << "replaced";
	// rfind with position 0 tests for a prefix: any track of the album may be the first, and the
	// expected follower is worked out from it below.
	EXPECT_EQ(sink->events[1].rfind("start music/albums/ost/", 0), 0u) << sink->events[1];
	EXPECT_FALSE(log.contains("Now playing music/albums/ost")) << "no line for a replaced track";
	EXPECT_EQ(cdAudio_CurrentSongContext(), SongContext::InGame);

	// At its end the next track of the playlist follows.
	const auto first = cdAudio_GetCurrentTrack();
	const auto &all = PlayList_AllTracks();
	// Stepping through the full list works because all three tracks are enabled for skirmish. From
	// the last one, index 2, (2 + 1) % 3 leads back to track 0.
	const size_t index = size_t(std::find(all.begin(), all.end(), first) - all.begin());
	const auto expected = all[(index + 1) % all.size()];
	EXPECT_TRUE(updateUntil([&] { return cdAudio_GetCurrentTrack() == expected; }));
	EXPECT_TRUE(log.contains("Now playing " + expected->filename + " (was playing " + first->filename + ")"));

	// A stop: the end, then the stop, and nothing more.
	sink->events.clear();
	cdAudio_Stop();
	EXPECT_EQ(sink->events, (std::vector<std::string>{"end " + expected->filename, "stopped"}));
	// Thirty rounds of 10 ms outlast a 0.2 s track, so a late end or an automatic next start would
	// show up in the list.
	for (int i = 0; i < 30; ++i)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
		sound_Update();
	}
	EXPECT_EQ(cdAudio_GetCurrentTrack(), nullptr);
	EXPECT_EQ(sink->events.size(), 2u);

	// A sink that asks for removal hears nothing more.
	sink->remove = true;
	// The track does start, which would normally add an event; the unchanged count of 2 shows that
	// the listener was dropped.
	EXPECT_TRUE(cdAudio_PlaySpecificTrack(all[0]));
	EXPECT_EQ(sink->events.size(), 2u);
	EXPECT_FALSE(cdAudio_PlaySpecificTrack(nullptr));
}

TEST_F(MusicPlayback, AModeWithoutMusicStopsTheGameMusicAndAMissingFileReportsTheStop)
{
	LogCapture log;
	openMusic();
	// No track of the album lists multiplayer, so the mode has nothing to play and starting the
	// game music fails.
	cdAudio_SetGameMode(MusicGameMode::MULTIPLAYER);
	EXPECT_TRUE(log.contains("No music configured for current game mode"));
	EXPECT_FALSE(cdAudio_PlayTrack(SongContext::InGame));

	// This track is not in the playlist. Playing a specific track does not require that, so it
	// fails only when the stream is created.
	auto missing = std::make_shared<VX_TRACK>();
	missing->filename = "music/albums/ost/missing.ogg";
	EXPECT_FALSE(cdAudio_PlaySpecificTrack(missing));
	EXPECT_TRUE(log.contains("Failed creating audio stream for music/albums/ost/missing.ogg"));
	// The list covers everything since the opening: one stop in all, and no start or end for a
	// track that never played.
	EXPECT_EQ(sink->events, (std::vector<std::string>{"stopped"}));

	// Pause and resume reach the listener; the music volume clamps.
	cdAudio_SetGameMode(MusicGameMode::CAMPAIGN);
	ASSERT_TRUE(cdAudio_PlayTrack(SongContext::InGame));
	// Drops the start event of b.ogg, the only campaign track, so that just the pause and the
	// resume remain to compare.
	sink->events.clear();
	cdAudio_Pause();
	cdAudio_Resume();
	EXPECT_EQ(sink->events, (std::vector<std::string>{"paused", "resumed"}));
	sound_SetMusicVolume(2.f);
	EXPECT_EQ(sound_GetMusicVolume(), 1.f);
	sound_SetMusicVolume(0.5f);
}

// A plain test without the fixture, as the names need neither sound nor files. A value outside the
// enumeration gives an empty name.
TEST(MusicModeNames, EachModeHasItsNameAndOthersNone)
{
	EXPECT_EQ(to_string(MusicGameMode::MENUS), "Menu");
	EXPECT_EQ(to_string(MusicGameMode::MULTIPLAYER), "Multiplayer");
	EXPECT_EQ(to_string(static_cast<MusicGameMode>(7)), "");
}
} // namespace

// The music manager without a window or sound device: its layout, the per-mode check boxes in the front end and in a
// game, the row of the playing track, and opening it from the front end.
#include "tests/src/titleui/titlefixture.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "lib/sound/cdaudio.h"
#include "lib/widget/table.h"
#include "src/musicmanager/musicmanager.h"
#include "src/musicmanager/musicmanagertitleui.h"

namespace
{
// Each test starts from one album on disk with three tracks, which is why the tests expect three
// table rows and index the tracks from 0 to 2.
class MusicManager : public TitleFixture
{
protected:
	void SetUp() override
	{
		TitleFixture::SetUp();
		const auto folder = writeDir / "music" / "albums" / "ost";
		std::filesystem::create_directories(folder);
		nlohmann::json tracks = nlohmann::json::array();
		for (const char *name : {"a.ogg", "b.ogg", "c.ogg"})
		{
			// Each track is ticked for campaign and skirmish only, which the check box tests below
			// see as modes 0 and 2.
			tracks.push_back({{"filename", name}, {"title", std::string("Track ") + name}, {"author", "Us"},
			                  {"base_volume", 100}, {"bpm", 90},
			                  {"default_music_modes", {"campaign", "skirmish"}}});
		}
		// The stream is a temporary, so the file is flushed and closed at the end of this
		// statement, before cdAudio_Open looks for albums.
		std::ofstream(folder / "album.json")
		    << nlohmann::json{{"title", "Vexmoor OST"}, {"author", "Us"}, {"date", "2026"},
		                      {"description", "Our music"}, {"album_cover_filename", "cover.jpg"}, {"tracks", tracks}};
		ASSERT_TRUE(cdAudio_Open("music"));
	}
	void TearDown() override
	{
		// The screen goes first, so that no form is still up when the playlists behind its rows
		// are closed.
		switchTitleUI(nullptr);
		cdAudio_Close();
		// The game mode outlives a test; without this the skirmish mode set below would leak into
		// the next one.
		cdAudio_SetGameMode(MusicGameMode::MENUS);
		TitleFixture::TearDown();
	}
};

TEST_F(MusicManager, TheFormLaysOutTableAndDetailsAndShowsThePlayingTrack)
{
	auto form = MusicManagerForm::make(false);
	form->setGeometry(0, 0, 640, 600);
	// The details box keeps to the bottom edge: 600 - 84 = 516. The table gets the width less 6 on
	// both sides: 640 - 12 = 628.
	EXPECT_EQ(form->details().y(), 516);
	EXPECT_EQ(form->details().height(), 84);
	EXPECT_EQ(form->table().x(), 6);
	EXPECT_EQ(form->table().width(), 628);
	EXPECT_EQ(form->table().height(), 511);
	EXPECT_GE(form->idealWidth(), 626);
	ASSERT_EQ(form->table().numRows(), 3u);
	EXPECT_EQ(form->details().headingText(), "") << "nothing plays";

	const auto &tracks = PlayList_AllTracks();
	// The track is handed to the form directly, so nothing has to play; null clears the texts
	// again.
	form->updateActiveTrackImpl(tracks[1]);
	EXPECT_EQ(form->details().headingText(), "NOW PLAYING:");
	EXPECT_EQ(form->details().titleText(), "Track b.ogg");
	EXPECT_EQ(form->details().albumText(), "Album: Vexmoor OST");
	EXPECT_EQ(form->details().dateText(), "Date: 2026");
	EXPECT_EQ(form->details().descriptionItems(), 1u);
	EXPECT_FALSE(form->details().hasCover()) << "not a PNG";
	form->updateActiveTrackImpl(nullptr);
	EXPECT_EQ(form->details().titleText(), "");
	EXPECT_EQ(form->details().descriptionItems(), 0u);
	EXPECT_EQ(loadImageToTexture(""), nullptr);
}

TEST_F(MusicManager, InAGameOnlyTheCurrentModesBoxesChange)
{
	cdAudio_SetGameMode(MusicGameMode::SKIRMISH);
	const struct
	{
		bool inGame;
		// Indexed by mode. In a game only entry 2, the skirmish mode set above, may be changed.
		std::vector<bool> enabled;
	} cases[] = {{true, {false, false, true, false}}, {false, {true, true, true, true}}};
	for (const auto &c : cases)
	{
		auto form = MusicManagerForm::make(c.inGame);
		for (size_t row = 0; row < 3; ++row)
		{
			for (size_t mode = 0; mode < NUM_MUSICGAMEMODES; ++mode)
			{
				const auto box = form->checkbox(row, mode);
				ASSERT_NE(box, nullptr);
				EXPECT_EQ((box->getState() & WBUT_DISABLED) == 0, c.enabled[mode])
				    << "in game " << c.inGame << " row " << row << " mode " << mode;
				// Ticks don't depend on the enabled state: in a game the campaign box is disabled
				// yet still ticked.
				EXPECT_EQ(box->isChecked(), mode == 0 || mode == 2);
			}
		}
	}
}

TEST_F(MusicManager, OpenedFromTheFrontEndItsBoxesChangeThePlaylistAndEscapeGoesBack)
{
	switchToTitleMode(MAINMENU);
	auto mainMenu = currentTitleUI;
	openMusicManagerTitleUI();
	auto screen = std::dynamic_pointer_cast<VxMusicManagerTitleUI>(currentTitleUI);
	ASSERT_NE(screen, nullptr);
	settle();
	ASSERT_NE(screen->form(), nullptr);
	EXPECT_GT(screen->form()->width(), 500);

	// Untick the campaign box of the first track.
	const auto box = screen->form()->checkbox(0, 0);
	const int x = box->absolutePosX() + box->width() / 2, y = box->absolutePosY() + box->height() / 2;
	const auto track = PlayList_AllTracks()[0];
	// Without this the checks after the click could pass on a track that was never enabled.
	ASSERT_TRUE(PlayList_IsTrackEnabledForMode(track, 0));
	clickAt(x, y);
	EXPECT_FALSE(box->isChecked());
	EXPECT_FALSE(PlayList_IsTrackEnabledForMode(track, 0));

	tap(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	titleFrame();
	// Compares pointers: Escape must bring back the same menu object, not a new one.
	EXPECT_EQ(currentTitleUI, mainMenu);
}
} // namespace

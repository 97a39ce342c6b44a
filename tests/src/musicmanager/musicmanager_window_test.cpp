// The music manager drawn in a real window: the table with its mode pictures and check boxes, the playing track's
// row and the details box, read back from the screen.
#include "tests/widget/window_fixture.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "lib/sound/cdaudio.h"
#include "lib/widget/table.h"
#include "src/musicmanager/musicmanager.h"

namespace
{
class MusicManagerWindow : public WidgetWindowFixture
{
protected:
	void SetUp() override
	{
		WidgetWindowFixture::SetUp();
		if (window == nullptr)
			return;
		const auto folder = writeDir / "music" / "albums" / "ost";
		std::filesystem::create_directories(folder);
		nlohmann::json tracks = nlohmann::json::array();
		for (const char *name : {"Moorland", "Ironworks", "Daybreak"})
		{
			tracks.push_back({{"filename", std::string(name) + ".ogg"}, {"title", name}, {"author", "Us"},
			                  {"base_volume", 100}, {"bpm", 90}, {"default_music_modes", {"campaign", "skirmish"}}});
		}
		std::ofstream(folder / "album.json")
		    << nlohmann::json{{"title", "Vexmoor OST"}, {"author", "Us"}, {"date", "2026"},
		                      {"description", "Music written for Vexmoor."}, {"album_cover_filename", ""},
		                      {"tracks", tracks}};
		ASSERT_TRUE(cdAudio_Open("music"));
	}
	void TearDown() override
	{
		if (window != nullptr)
		{
			cdAudio_Close();
			cdAudio_SetGameMode(MusicGameMode::MENUS);
		}
		WidgetWindowFixture::TearDown();
	}
};

TEST_F(MusicManagerWindow, TheTableTheActiveRowAndTheDetailsBoxAreDrawn)
{
	cdAudio_SetGameMode(MusicGameMode::SKIRMISH);
	auto screen = W_SCREEN::make();
	auto form = MusicManagerForm::make(true);
	screen->psForm->attach(form);
	form->setGeometry(0, 0, WIDTH, HEIGHT);
	form->updateActiveTrackImpl(PlayList_AllTracks()[1]);
	runFrame(screen);
	const auto shot = readBack(screen, "musicmanager");
	ASSERT_NE(shot, nullptr);
	if (const char *keep = getenv("VX_SHOT_DIR"))
		std::filesystem::copy_file(lastShotPath, std::filesystem::path(keep) / "musicmanager.png",
		                           std::filesystem::copy_options::overwrite_existing);

	// The details box (black at alpha 100 over the background) holds the playing track's texts.
	EXPECT_GT(drawnPixels(*shot, VxRect{20, HEIGHT - 84 + 14, 300, HEIGHT - 84 + 70}), 100);
	// Every row's title and check boxes; row 1 has the active background.
	const auto &rows = form->table().getRows();
	ASSERT_EQ(rows.size(), PlayList_AllTracks().size());
	for (const auto &row : rows)
	{
		const VxRect rect{row->absolutePosX(), row->absolutePosY(), row->absolutePosX() + row->width(),
		                  row->absolutePosY() + row->height()};
		EXPECT_GT(drawnPixels(*shot, rect), 50) << "row at " << rect.y0;
	}
	// A check box of the current mode (skirmish, ticked) is brighter than a disabled one (campaign, ticked).
	auto brightness = [&](const std::shared_ptr<W_MusicModeCheckboxButton> &box)
	{
		const int cx = box->absolutePosX() + 6, cy = box->absolutePosY() + box->height() / 2;
		const uint8_t *p = pixelAt(*shot, cx, cy);
		return p[0] + p[1] + p[2];
	};
	EXPECT_GT(brightness(form->checkbox(0, 2)), brightness(form->checkbox(0, 0)) + 60);
}
} // namespace

// The in-game options frame: the pause it holds while open and undoes when closed, the guard against an early
// outside click, one frame at a time, and a networked game that is never paused.
#include "tests/framework/log_capture.h"

#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/screen.h"
#include "src/comms/console.h"
#include "src/objects/gamemode.h"
#include "src/main/loop.h"
#include "src/musicmanager/musicmanager.h"
#include "src/multiplay/multiplay.h"
#include "src/screens/ingameoptions.h"
#include "src/titleui/options/audiooptions.h"
#include "src/titleui/options/optionsforms.h"
#include "src/titleui/widgets/optionsdropdown.h"
#include "src/titleui/widgets/optionsform.h"
#include "tests/src/hci/formframes.h"
#include "tests/widget/widget_fixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
class InGameOptions : public ::testing::Test
{
protected:
	void SetUp() override
	{
		widgStartup();
		parent = W_SCREEN::make();
		debug_enable_switch("console");
		initConsoleMessages();
		while (isGameTimeStopped())
		{
			resumeGameTime();
		}
	}
	void TearDown() override
	{
		if (auto open = openInGameOptionsScreen())
		{
			open->closeScreen(true);
		}
		bMultiPlayer = false;
		NetPlay.bComms = false;
		setGamePaused(false);
		widgShutdown();
	}
	static std::shared_ptr<WIDGET> page()
	{
		auto content = std::make_shared<W_FORM>();
		content->setGeometry(0, 0, 300, 200);
		return content;
	}
	std::shared_ptr<W_SCREEN> parent;
	LogCapture log;
};
} // namespace

TEST_F(InGameOptions, TheFramePausesTheGameUntilItClosesAndIgnoresAnOutsideClickAtFirst)
{
	int closed = 0;
	openInGameOptionsOverlay(parent, page(), [&closed] { ++closed; });
	auto screen = openInGameOptionsScreen();
	ASSERT_NE(screen, nullptr);
	EXPECT_TRUE(isGameTimeStopped());
	EXPECT_TRUE(isGamePaused());
	EXPECT_TRUE(screen->psForm->visible()) << "the backdrop dims the paused game";
	EXPECT_TRUE(log.contains("PAUSED"));

	screen->closeScreen(false); // a click outside right after opening
	EXPECT_EQ(closed, 0);
	EXPECT_TRUE(isGameTimeStopped());
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	screen->closeScreen(false);
	EXPECT_EQ(closed, 1);
	EXPECT_FALSE(isGameTimeStopped());
	EXPECT_FALSE(isGamePaused());
	EXPECT_EQ(activeConsoleMessageCount(), 0u) << "\"PAUSED\" is cleared";
	screen->closeScreen(true);
	EXPECT_EQ(closed, 1) << "the close function runs once";
}

TEST_F(InGameOptions, OpeningASecondFrameClosesTheFirstAndAPausedGameStaysAsItWas)
{
	stopGameTime(); // paused by the pause key before
	int firstClosed = 0, secondClosed = 0;
	openInGameOptionsOverlay(parent, page(), [&] { ++firstClosed; });
	auto first = openInGameOptionsScreen();
	EXPECT_FALSE(first->psForm->visible()) << "no backdrop when game time was already stopped";
	openInGameOptionsOverlay(parent, page(), [&] { ++secondClosed; });
	EXPECT_EQ(firstClosed, 1);
	EXPECT_NE(openInGameOptionsScreen(), first);
	openInGameOptionsScreen()->closeScreen(true);
	EXPECT_EQ(secondClosed, 1);
	EXPECT_TRUE(isGameTimeStopped()) << "the frame resumes only what it stopped";
	resumeGameTime();
}

TEST_F(InGameOptions, ANetworkedGameKeepsRunningBehindTheFrame)
{
	bMultiPlayer = true;
	NetPlay.bComms = true;
	openInGameOptionsOverlay(parent, page(), nullptr);
	auto screen = openInGameOptionsScreen();
	EXPECT_FALSE(isGameTimeStopped());
	EXPECT_FALSE(screen->psForm->visible());
	EXPECT_FALSE(log.contains("PAUSED"));
	screen->closeScreen(true);
	EXPECT_FALSE(isGameTimeStopped());
}

namespace
{
class InGameOptionsMouse : public WidgetInputFixture
{
protected:
	const std::vector<std::shared_ptr<WIDGET>> &runFrame(const std::shared_ptr<W_SCREEN> &screen) override
	{
		realTimeUpdate();
		const auto &returned = widgRunScreen(screen);
		widgDisplayScreen(screen);
		displayAnimatedForms({screen});
		inputNewFrame();
		return returned;
	}
	void TearDown() override
	{
		if (auto open = openInGameOptionsScreen())
		{
			open->closeScreen(true);
		}
		bMultiPlayer = false;
		NetPlay.bComms = false;
		WidgetInputFixture::TearDown();
	}
};
} // namespace

// In a networked game the frame's root form is hidden: the page in the frame still takes its clicks, and a click
// beside the frame reaches the game's screen below instead of closing the frame.
TEST_F(InGameOptionsMouse, ANetworkedGamesFrameTakesItsOwnClicksAndLetsTheOthersThrough)
{
	bMultiPlayer = true;
	NetPlay.bComms = true;
	auto game = W_SCREEN::make();
	std::vector<uint32_t> clicked;
	const auto addProbe = [&](const std::shared_ptr<WIDGET> &parent, uint32_t id, int x, int y, int w, int h)
	{ addButton(parent, id, x, y, w, h)->addOnClickHandler([&clicked](W_BUTTON &b) { clicked.push_back(b.id); }); };
	addProbe(game->psForm, 1, 0, 0, 640, 480); // the whole game screen
	auto page = std::make_shared<W_FORM>();
	page->setGeometry(0, 0, 300, 200);
	addProbe(page, 2, 0, 0, 300, 200);
	int closed = 0;
	openInGameOptionsOverlay(game, page, [&closed] { ++closed; });
	auto screen = openInGameOptionsScreen();
	ASSERT_NE(screen, nullptr);
	ASSERT_FALSE(screen->psForm->visible());
	frame(game, [] {});
	std::this_thread::sleep_for(std::chrono::milliseconds(400)); // the frame slides open
	frame(game, [] {});
	const int px = page->absolutePosX() + 150, py = page->absolutePosY() + 100;
	frame(game, [&] { click(px, py); });
	EXPECT_EQ(clicked, (std::vector<uint32_t>{2})) << "page at (" << px << ", " << py << ")";
	frame(game, [&] { click(5, 5); });
	EXPECT_EQ(clicked, (std::vector<uint32_t>{2, 1}));
	EXPECT_EQ(closed, 0) << "a click beside the frame does not close it in a running networked game";
}

namespace
{
template <typename T> T *findWidget(WIDGET &root)
{
	if (auto *found = dynamic_cast<T *>(&root))
		return found;
	for (const auto &child : root.children())
		if (T *found = findWidget<T>(*child))
			return found;
	return nullptr;
}
} // namespace

TEST_F(InGameOptions, OpenMusicManagerInAGameShowsTheMusicManagerInPlaceOfTheOptions)
{
	SetGameMode(GS_NORMAL);
	int optionsClosed = 0;
	openInGameOptionsOverlay(parent, makeAudioOptionsForm(), [&optionsClosed] { ++optionsClosed; });
	auto options = openInGameOptionsScreen();
	ASSERT_NE(options, nullptr);
	auto *button = findWidget<OptionsButton>(*options->psForm);
	ASSERT_NE(button, nullptr);
	{
		LogCapture log;
		button->clicked(nullptr, WKEY_PRIMARY);
		button->released(nullptr, WKEY_PRIMARY);
		widgRunScreen(options); // the click's work may be deferred to the widgets' next run
		EXPECT_FALSE(log.contains("All columns are fixed width")) << "the track table waits for its width";
	}
	auto manager = openInGameOptionsScreen();
	ASSERT_NE(manager, nullptr);
	EXPECT_NE(manager, options) << "the options overlay gave way";
	EXPECT_EQ(optionsClosed, 1);
	EXPECT_NE(findWidget<MusicManagerForm>(*manager->psForm), nullptr);
	EXPECT_EQ(findWidget<OptionsForm>(*manager->psForm), nullptr);
	SetGameMode(GS_TITLE_SCREEN);
}

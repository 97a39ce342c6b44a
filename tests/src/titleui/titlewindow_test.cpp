// The program in a real window under the virtual X server: it starts to the title screen, the menus are walked
// with clicks and keys pushed into the window system's queue, an options change is saved and is still there after
// a restart, and the bundled campaign is started from the campaign selector. Each run is the whole program in a child process; frames are read back through the screen services.
#include <gtest/gtest.h>

#include "lib/gamelib/gtime.h"
#include "lib/sdl/frame.h"
#include "lib/sdl/vxthreads.h"
#include "lib/sound/audio.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/netplay/netlisting.h"
#include "lib/widget/dropdown.h"
#include "lib/widget/scrollablelist.h"
#include "lib/widget/screen.h"
#include "lib/widget/slider.h"
#include "src/comms/notifications_local.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/intforms.h"
#include "src/main/clparse.h"
#include "src/objects/gamemode.h"
#include "src/main/startup.h"
#include "src/screens/lobbyscreen/lobbyscreen.h"
#include "src/mission/campaigninfo.h"
#include "src/titleui/campaignselector.h"
#include "src/titleui/campaignstart.h"
#include "src/titleui/campaignwidgets.h"
#include "src/titleui/frontend.h"
#include "src/titleui/frontendwidgets.h"
#include "src/input/inputmanager.h"
#include "src/titleui/options/controlsoptions.h"
#include "src/titleui/options/optionsforms.h"
#include "src/titleui/optionstitleui.h"
#include "src/titleui/widgets/optionsdropdown.h"
#include "tests/src/screens/windowdriver.h"

#include <SDL3/SDL.h>
#include <physfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace
{
using namespace std::chrono_literals;

using windowdriver::animating;
using windowdriver::clickable;
using windowdriver::clickAt;
using windowdriver::onMain;
using windowdriver::push;
using windowdriver::tapKey;
using windowdriver::waitFrames;

// On a slow, loaded machine a screen can take long to build: every wait here allows a minute.
bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds limit = 60s)
{
	return windowdriver::waitFor(condition, limit);
}

std::string sessionConfigDir;
// When the session's program was started, for the start-up figure.
std::chrono::steady_clock::time_point started;

struct Point
{
	int x = -1, y = -1;
	bool valid() const { return x >= 0; }
};

Point centreOf(WIDGET *widget)
{
	if (widget == nullptr)
		return {};
	return {widget->absolutePosX() + widget->width() / 2, widget->absolutePosY() + widget->height() / 2};
}

// No form anywhere on the screen is still sliding.
bool settled(const WIDGET &widget)
{
	if (animating(widget))
		return false;
	for (const auto &child : widget.children())
		if (!settled(*child))
			return false;
	return true;
}

bool screenSettled()
{
	return psWScreen && settled(*psWScreen->psForm);
}

void clickWidget(const std::function<WIDGET *()> &find)
{
	if (!waitFor([find] { return clickable(find()); }))
	{
		fprintf(stderr, "widget to click not found\n");
		_exit(91);
	}
	const Point p = onMain([find] { return centreOf(find()); });
	clickAt(p.x, p.y);
}

tMode titleMode()
{
	auto old = std::dynamic_pointer_cast<VxOldTitleUI>(currentTitleUI);
	return old ? old->getMode() : tMode(-1);
}

bool menuShown(tMode mode, uint32_t id)
{
	return titleMode() == mode && psWScreen && widgGetFromID(psWScreen, id) != nullptr;
}

// Clicks the widget and waits for the state the click leads to. On a loaded machine a click can be lost (it lands
// while the screen is still being laid out); it is clicked again only while the screen it was on is still the
// current one, so a click that was taken but is slow to show is never doubled.
void clickToReach(const std::function<WIDGET *()> &find, const std::function<bool()> &reached, int code)
{
	for (int attempt = 0; attempt < 3; ++attempt)
	{
		const auto screen = onMain([] { return std::make_pair(std::weak_ptr<VxTitleUI>(currentTitleUI), titleMode()); });
		clickWidget(find);
		if (waitFor(reached, 15s))
			return;
		const bool unchanged = onMain([&screen] {
			return !screen.first.expired() && screen.first.lock() == currentTitleUI && titleMode() == screen.second;
		});
		if (!unchanged)
			break;
		fprintf(stderr, "the click was not taken; clicking again (exit code %d on failure)\n", code);
	}
	CHECK_OR_EXIT(waitFor(reached), code);
}

WIDGET *frontendButton(uint32_t id)
{
	return psWScreen ? widgGetFromID(psWScreen, id) : nullptr;
}

std::shared_ptr<VxOptionsTitleUI> optionsScreen()
{
	return std::dynamic_pointer_cast<VxOptionsTitleUI>(currentTitleUI);
}

// The start options of the campaign selector once it is current and settled.
CampaignStartOptionsForm *startOptions()
{
	auto selector = std::dynamic_pointer_cast<VxCampaignSelectorTitleUI>(currentTitleUI);
	return selector ? dynamic_cast<CampaignStartOptionsForm *>(selector->startOptionsForm().get()) : nullptr;
}

// Saves a frame of the settled screen as "shots/<name>.png" in the configuration folder and waits until the file
// is whole (the encoder writes it on a thread of its own).
void screenshot(const std::string &name)
{
	if (!waitFor(screenSettled))
	{
		fprintf(stderr, "screen did not settle for %s\n", name.c_str());
		_exit(94);
	}
	waitFrames(2);
	onMain([name] {
		PHYSFS_mkdir("shots");
		screen_RequestScreenshotNamed("shots/" + name + ".png");
	});
	const std::string path = sessionConfigDir + "/shots/" + name + ".png";
	static const std::string pngEnd("IEND\xAE\x42\x60\x82", 8);
	const auto end = std::chrono::steady_clock::now() + 20s;
	while (std::chrono::steady_clock::now() < end)
	{
		std::ifstream in(path, std::ios::binary);
		std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		if (data.size() > pngEnd.size() && data.compare(data.size() - pngEnd.size(), pngEnd.size(), pngEnd) == 0)
			return;
		std::this_thread::sleep_for(50ms);
	}
	fprintf(stderr, "screenshot %s not written\n", name.c_str());
	_exit(95);
}


std::shared_ptr<OptionsForm> showOptionsPage(OptionsBrowserForm::Modes mode)
{
	const size_t index = mode == OptionsBrowserForm::Interface ? 0 : size_t(mode);
	auto shown = [mode] { return optionsScreen() && optionsScreen()->browser()->currentMode() == mode; };
	// On a loaded machine a click while the strip is still being laid out can miss its tab: wait for the screen to
	// settle, and click again if the page did not switch.
	for (int attempt = 0; attempt < 3 && !onMain(shown); ++attempt) {
		CHECK_OR_EXIT(waitFor(screenSettled), 24);
		clickWidget([index]() -> WIDGET * {
			auto screen = optionsScreen();
			return screen ? screen->browser()->pageTabs()->tabs().at(index).get() : nullptr;
		});
		waitFor(shown, 7s);
	}
	CHECK_OR_EXIT(onMain(shown), 20);
	return onMain([] { return optionsScreen()->browser()->currentForm(); });
}

// Opens a dropdown of the page on show and picks the choice with that label.
void pickChoice(const std::string &optionId, const std::string &label)
{
	clickWidget([optionId]() -> WIDGET * {
		auto form = optionsScreen()->browser()->currentForm();
		return form ? form->valueWidget(optionId).get() : nullptr;
	});
	CHECK_OR_EXIT(waitFor([optionId] {
		              auto *dropdown =
		                  dynamic_cast<DropdownWidget *>(optionsScreen()->browser()->currentForm()->valueWidget(optionId).get());
		              return dropdown && dropdown->isOpen() && dropdown->openList()->parent() != nullptr;
	              }),
	              30);
	// The open list is laid out over a few frames: a click before it settles can land on a neighbouring item.
	CHECK_OR_EXIT(waitFor(screenSettled), 31);
	clickWidget(
	    [optionId, label]() -> WIDGET *
	    {
		    auto *dropdown =
		        dynamic_cast<DropdownWidget *>(optionsScreen()->browser()->currentForm()->valueWidget(optionId).get());
		    ScrollableListWidget *list = dropdown ? dropdown->openList() : nullptr;
		    for (size_t i = 0; list && i < list->numItems(); ++i)
			    if (dropdown->getItem(i)->getString().toStdString() == label)
				    return list->item(i).get();
		    return nullptr;
	    });
}

// An option's open list, opened by a click where the option is drawn, lines up under the shown choice and gives
// every choice the room it needs (beside its scrollbar "None" of the spectator seats was cut to "N..."); the caret
// is the front end's own picture. Escape closes the list and leaves the page open.
void openListFitsItsChoices(const std::string &optionId)
{
	auto dropdown = [optionId]
	{
		return std::dynamic_pointer_cast<VxOptionsDropdownWidget>(
		    optionsScreen()->browser()->currentForm()->valueWidget(optionId));
	};
	onMain([optionId] { optionsScreen()->browser()->currentForm()->jumpToOptionId(optionId); });
	CHECK_OR_EXIT(waitFor(screenSettled), 70);
	CHECK_OR_EXIT(onMain([dropdown] { return dropdown() && dropdown()->getCaretImageUsedWidth() == 20; }), 71);
	clickWidget([dropdown] { return dropdown().get(); });
	CHECK_OR_EXIT(waitFor([dropdown] { return dropdown()->isOpen() && dropdown()->openList()->parent() != nullptr; }),
	              72);
	CHECK_OR_EXIT(waitFor(screenSettled), 73);
	screenshot("options-list-open");
	const std::string faults = onMain(
	    [dropdown]
	    {
		    auto d = dropdown();
		    std::string what;
		    for (size_t i = 0; i < d->numItems(); ++i)
			    if (d->getItem(i)->width() < d->getItem(i)->idealWidth())
				    what += " \"" + d->getItem(i)->getString().toStdString() + "\" has " +
				            std::to_string(d->getItem(i)->width()) + " of " +
				            std::to_string(d->getItem(i)->idealWidth()) + " px;";
		    const int listX = d->listScreenRect().x0;
		    const int shownX = d->children().empty() ? -1 : d->absolutePosX() + d->children().front()->x();
		    if (listX != shownX)
			    what +=
			        " the list starts at " + std::to_string(listX) + ", the shown choice at " + std::to_string(shownX);
		    return what;
	    });
	if (!faults.empty())
	{
		fprintf(stderr, "the open list of %s:%s\n", optionId.c_str(), faults.c_str());
		_exit(74);
	}
	tapKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	CHECK_OR_EXIT(waitFor([dropdown] { return !dropdown()->isOpen() && optionsScreen() != nullptr; }), 75);
}

// Every build of the main menu and the campaign selector queues the missing-videos notice anew; after the first
// look it is withdrawn, so that it does not cover the options' tab strip.
void withdrawVideoNotice()
{
	onMain([] { cancelOrDismissNotificationsWithTag("videoMissing"); });
}

// Session one: walk the menus, change options, leave through "Quit Game".
void firstSession()
{
	// The start-up figure: the end of the first frame pass after one that drew the main menu, taken on the main
	// thread and polled often, so that the figure is the program's and not the poll's.
	std::optional<uint32_t> menuFrame;
	std::optional<std::chrono::steady_clock::time_point> drawn;
	const auto giveUp = std::chrono::steady_clock::now() + 120s;
	while (!drawn && std::chrono::steady_clock::now() < giveUp)
	{
		onMain([&menuFrame, &drawn] {
			if (!menuFrame && menuShown(MAINMENU, FRONTEND_SINGLEPLAYER))
				menuFrame = frameGetFrameNumber();
			else if (menuFrame && frameGetFrameNumber() > *menuFrame)
				drawn = std::chrono::steady_clock::now();
		});
		std::this_thread::sleep_for(5ms);
	}
	CHECK_OR_EXIT(drawn.has_value(), 10);
	const auto startUp = std::chrono::duration_cast<std::chrono::milliseconds>(*drawn - started);
	std::ofstream(sessionConfigDir + "/../startup-ms.txt") << startUp.count();
	screenshot("mainmenu");
	// The bundled data has no videos: a second after the main menu the notice about them slides in at the top,
	// with the site's button beside Dismiss. It is looked at and dismissed.
	CHECK_OR_EXIT(waitFor([] {
		              auto panel = currentNotificationWidget();
		              return panel && panel->getRequest()->state == VX_Notification_State::shown;
	              }),
	              50);
	CHECK_OR_EXIT(onMain([] {
		              const VX_Notification &shown = currentNotificationWidget()->getRequest()->notification;
		              return shown.tag == "videoMissing" && shown.action.title == "Open vexmoor.example.org";
	              }),
	              51);
	waitFrames(2);
	onMain([] { screen_RequestScreenshotNamed("shots/notice-videos.png"); });
	waitFrames(10);
	// The notices' screen has a hidden root that lets clicks beside the panel through: Dismiss is clicked where it is.
	// On a loaded machine a click can land while the panel still moves; it is clicked again where it is then.
	bool dismissed = false;
	for (int attempt = 0; attempt < 3 && !dismissed; ++attempt)
	{
		const Point dismiss = onMain([] {
			auto panel = currentNotificationWidget();
			return centreOf(panel ? widgFormGetFromID(panel, 3).get() : nullptr);
		});
		if (!dismiss.valid())
		{
			dismissed = onMain([] { return currentNotificationWidget() == nullptr; });
			CHECK_OR_EXIT(dismissed, 52);
			break;
		}
		clickAt(dismiss.x, dismiss.y);
		dismissed = waitFor([] { return currentNotificationWidget() == nullptr; }, 5s);
	}
	CHECK_OR_EXIT(dismissed, 53);
	clickToReach([] { return frontendButton(FRONTEND_SINGLEPLAYER); },
	             [] { return menuShown(SINGLEPLAYER, FRONTEND_SKIRMISH); }, 11);
	screenshot("singleplayer");
	// Skirmish opens the lobby screen, whose return button leads back to this menu. (The lobby and the campaign
	// selector that "New Campaign" opens have window tests of their own.)
	clickToReach([] { return frontendButton(FRONTEND_SKIRMISH); }, [] { return frontendButton(MULTIOP_BACK) != nullptr; },
	             32);
	// Leaving the lobby also drops a password lock the game had.
	onMain([] { NETGameLocked(true); });
	clickToReach([] { return frontendButton(MULTIOP_BACK); }, [] { return menuShown(SINGLEPLAYER, FRONTEND_SKIRMISH); },
	             29);
	CHECK_OR_EXIT(onMain([] { return !NETisGamePasswordLocked(); }), 30);
	CHECK_OR_EXIT(onMain([] { return titleMode() == SINGLEPLAYER; }), 12);
	// "New Campaign" opens the campaign selector, whose start options offer the bundled campaign; Return goes back.
	clickToReach([] { return frontendButton(FRONTEND_NEWGAME); }, [] { return startOptions() != nullptr; }, 26);
	CHECK_OR_EXIT(onMain([] { return startOptions()->campaigns().size() == 1 &&
	                                 startOptions()->campaigns()[0].name == "Ridgeline"; }),
	              27);
	screenshot("campaign-selector");
	clickToReach([] { return frontendButton(FRONTEND_QUIT); }, [] { return menuShown(SINGLEPLAYER, FRONTEND_NEWGAME); },
	             28);
	clickToReach([] { return frontendButton(FRONTEND_QUIT); }, // Return
	             [] { return menuShown(MAINMENU, FRONTEND_TUTORIAL); }, 13);
	withdrawVideoNotice();
	clickToReach([] { return frontendButton(FRONTEND_TUTORIAL); }, [] { return menuShown(TUTORIALS, FRONTEND_FASTPLAY); },
	             14);
	tapKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	CHECK_OR_EXIT(waitFor([] { return menuShown(MAINMENU, FRONTEND_OPTIONS); }), 15);
	withdrawVideoNotice();

	clickToReach([] { return frontendButton(FRONTEND_OPTIONS); }, [] { return optionsScreen() != nullptr; }, 16);
	showOptionsPage(OptionsBrowserForm::Audio);
	// The voice volume slider clicked a third of the way along its track.
	CHECK_OR_EXIT(waitFor(screenSettled), 25);
	const Point knob = onMain([] {
		auto slider = std::dynamic_pointer_cast<OptionsSlider>(
		    optionsScreen()->browser()->currentForm()->valueWidget("audio.voiceVol"));
		W_SLIDER &track = slider->sliderWidget();
		return Point{track.absolutePosX() + track.width() / 3, track.absolutePosY() + track.height() / 2};
	});
	clickAt(knob.x, knob.y);
	CHECK_OR_EXIT(waitFor([] { return sound_GetVoiceVolume() < 0.6f; }), 17);
	pickChoice("audio.cues.groupReporting", "Off");
	CHECK_OR_EXIT(waitFor([] { return !vex_getAudioCueGroupReporting(); }), 18);
	screenshot("options-audio");
	const std::string shownVolume = onMain([] {
		return std::dynamic_pointer_cast<OptionsSlider>(
		           optionsScreen()->browser()->currentForm()->valueWidget("audio.voiceVol"))
		    ->shownValueText()
		    .toUtf8();
	});
	std::ofstream(sessionConfigDir + "/../expected-volume.txt") << shownVolume;

	// Controls: QuickSave's primary slot captures J; the key map is written when the page goes away.
	showOptionsPage(OptionsBrowserForm::Controls);
	onMain([] { optionsScreen()->browser()->currentForm()->jumpToOptionId("keybinding.QuickSave"); });
	waitFrames(2);
	auto quickSaveEditor = [] {
		return std::dynamic_pointer_cast<OptionsKeyBindingsEdit>(
		    optionsScreen()->browser()->currentForm()->valueWidget("keybinding.QuickSave"));
	};
	CHECK_OR_EXIT(onMain([quickSaveEditor] { return quickSaveEditor()->slotButton(KeyMappingSlot::PRIMARY)->text(); }) ==
	                  "F7",
	              21);
	clickWidget([quickSaveEditor] { return quickSaveEditor()->slotButton(KeyMappingSlot::PRIMARY).get(); });
	CHECK_OR_EXIT(waitFor([quickSaveEditor] { return quickSaveEditor()->capturing(); }), 22);
	screenshot("options-controls-capture");
	tapKey(SDL_SCANCODE_J, SDLK_J);
	CHECK_OR_EXIT(waitFor([quickSaveEditor] { return !quickSaveEditor()->capturing(); }), 23);
	CHECK_OR_EXIT(onMain([quickSaveEditor] { return quickSaveEditor()->slotButton(KeyMappingSlot::PRIMARY)->text(); }) ==
	                  "J",
	              24);
	screenshot("options-controls-bound");
	onMain([] { optionsScreen()->browser()->currentForm()->jumpToOptionId("controls.mouse.rightClickOrders"); });
	screenshot("options-controls-mouse");
	// The colour swatches of the Defaults page in their team colours.
	showOptionsPage(OptionsBrowserForm::Defaults);
	screenshot("options-defaults");
	openListFitsItsChoices("defaults.hosting.spectatorSlots");

	// Escape goes back to the main menu; "Quit Game" ends the program and the settings are written.
	tapKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	CHECK_OR_EXIT(waitFor([] { return menuShown(MAINMENU, FRONTEND_QUIT); }), 19);
	clickWidget([] { return widgGetFromID(psWScreen, FRONTEND_QUIT); });
}

// Session two: the changed options are in force at start and shown on the page.
void secondSession()
{
	CHECK_OR_EXIT(waitFor([] { return menuShown(MAINMENU, FRONTEND_OPTIONS); }), 40);
	withdrawVideoNotice();
	// The settings file keeps whole percent.
	int saved = -1;
	std::ifstream(sessionConfigDir + "/../saved-volume.txt") >> saved;
	CHECK_OR_EXIT(onMain([] { return int(sound_GetVoiceVolume() * 100.0f + 0.5f); }) == saved, 41);
	CHECK_OR_EXIT(!onMain([] { return vex_getAudioCueGroupReporting(); }), 42);
	CHECK_OR_EXIT(onMain([] {
		              auto mapping = gInputManager().mappings().get("QuickSave", KeyMappingSlot::PRIMARY);
		              return mapping && mapping->get().keys.input.is(KEY_CODE('j'));
	              }),
	              45);
	clickToReach([] { return frontendButton(FRONTEND_OPTIONS); }, [] { return optionsScreen() != nullptr; }, 43);
	showOptionsPage(OptionsBrowserForm::Audio);
	const std::string shown = onMain([] {
		auto dropdown = std::dynamic_pointer_cast<VxOptionsDropdownWidget>(
		    optionsScreen()->browser()->currentForm()->valueWidget("audio.cues.groupReporting"));
		return dropdown ? dropdown->shownText() : std::string();
	});
	CHECK_OR_EXIT(shown == "Off", 44);
	screenshot("options-after-restart");

	// The bundled campaign starts from the campaign selector: its first level is loaded and the game runs.
	tapKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	CHECK_OR_EXIT(waitFor([] { return menuShown(MAINMENU, FRONTEND_SINGLEPLAYER); }), 46);
	withdrawVideoNotice();
	clickToReach([] { return frontendButton(FRONTEND_SINGLEPLAYER); },
	             [] { return menuShown(SINGLEPLAYER, FRONTEND_NEWGAME); }, 33);
	clickToReach([] { return frontendButton(FRONTEND_NEWGAME); }, [] { return startOptions() != nullptr; }, 47);
	clickWidget([]() -> WIDGET * { return startOptions()->startButton().get(); });
	CHECK_OR_EXIT(waitFor([] { return GetGameMode() == GS_NORMAL && gameTime > 2000; }, 180s), 48);
	CHECK_OR_EXIT(onMain([] { return std::string(aLevelName) == "CAM_1A" && getCampaignName() == "Ridgeline"; }), 49);
	waitFrames(2);
	onMain([] { screen_RequestScreenshotNamed("shots/campaign-started.png"); });
	waitFrames(10);
	SDL_Event quit{};
	quit.type = SDL_EVENT_QUIT;
	push(quit);
}

// The whole program with a driver thread, in this process: the session's own run of the test binary.
[[noreturn]] void runSession(void (*driver)())
{
	started = std::chrono::steady_clock::now();
	std::thread([driver] {
		driver();
		std::this_thread::sleep_for(60s);
		fprintf(stderr, "the program did not end\n");
		_exit(92);
	}).detach();
	std::string configArg = "--configdir=" + sessionConfigDir;
	std::vector<std::string> args = {"vexmoor", configArg, "--resolution=800x600", "--gfxbackend=opengl",
	                                 "--nosound"};
	std::vector<char *> argv;
	for (auto &a : args)
		argv.push_back(a.data());
	argv.push_back(nullptr);
	_exit(realmain(int(args.size()), argv.data()));
}

// One session in a fresh run of this test binary, started clean of every test run before it; the child's exit code
// is returned (-1 when it ran past four minutes).
int runProgram(const char *session)
{
	const pid_t pid = windowdriver::startSessionProcess(
	    "TitleWindowSession.DISABLED_Run",
	    {{"VX_TITLEWINDOW_SESSION", session}, {"VX_TITLEWINDOW_CONFIG", sessionConfigDir}}, "");
	return windowdriver::waitChild(pid, 240);
}

std::string readFile(const std::string &path)
{
	std::ifstream in(path);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}
}

TEST(TitleWindow, MenusAreWalkedAndAnOptionChangeSurvivesARestart)
{
	if (!getenv("DISPLAY"))
		GTEST_SKIP() << "no display (the test command runs this under a virtual X server)";
	std::string pattern = (std::filesystem::temp_directory_path() / "vxtitlewinXXXXXX").string();
	ASSERT_NE(mkdtemp(pattern.data()), nullptr);
	sessionConfigDir = pattern + "/config";
	std::filesystem::create_directories(sessionConfigDir);

	EXPECT_EQ(runProgram("first"), 0) << readFile(sessionConfigDir + "/../run1.txt");
	const std::string config = readFile(sessionConfigDir + "/config");
	int expected = -1;
	std::ifstream(pattern + "/expected-volume.txt") >> expected;
	// The slider showed the value it set; the settings store writes it as whole percent, cut (0.32 as 31).
	ASSERT_GT(expected, 0);
	const size_t at = config.find("\nvoicevol=");
	ASSERT_NE(at, std::string::npos) << config;
	const int saved = std::stoi(config.substr(at + 10));
	EXPECT_GE(saved, expected - 1);
	EXPECT_LE(saved, expected);
	std::ofstream(pattern + "/saved-volume.txt") << saved;
	EXPECT_TRUE(std::filesystem::exists(sessionConfigDir + "/shots/mainmenu.png"));
	const std::string keymap = readFile(sessionConfigDir + "/keymap.json");
	const size_t quickSave = keymap.find("\"QuickSave\"");
	ASSERT_NE(quickSave, std::string::npos) << keymap;
	const size_t entryStart = keymap.rfind('{', quickSave), entryEnd = keymap.find('}', quickSave);
	EXPECT_NE(keymap.substr(entryStart, entryEnd - entryStart).find("\"sub\": 106"), std::string::npos) << keymap;
	std::string startUp;
	std::ifstream(pattern + "/startup-ms.txt") >> startUp;
	printf("start to the first title frame in a window: %s ms\n", startUp.c_str());
	RecordProperty("startup_ms", startUp);
	EXPECT_EQ(runProgram("second"), 0);
	if (const char *keep = getenv("VX_KEEP_SHOTS"))
		std::filesystem::copy(sessionConfigDir + "/shots", keep,
		                      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
	std::filesystem::remove_all(pattern);
}

// A session of the test above, run only by it (in a process of its own, named by the environment).
TEST(TitleWindowSession, DISABLED_Run)
{
	const char *session = getenv("VX_TITLEWINDOW_SESSION");
	const char *config = getenv("VX_TITLEWINDOW_CONFIG");
	if (!session || !config)
		GTEST_SKIP() << "run by TitleWindow.MenusAreWalkedAndAnOptionChangeSurvivesARestart";
	sessionConfigDir = config;
	runSession(std::string(session) == "first" ? firstSession : secondSession);
}

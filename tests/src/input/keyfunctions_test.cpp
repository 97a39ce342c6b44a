// Key functions against the game state they read: the derrick jump through removals and mission ends, quick save
// and quick load with their refusals, the screenshot key's file name and the trap-cursor key's modes.
#include "../objects/objects_fixture.h"

#include <physfs.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "lib/ivis_opengl/screen.h"
#include "lib/netplay/netplayer.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/comms/console.h"
#include "src/hci/ingameop.h"
#include "src/hci/interfaceflags.h"
#include "src/input/keybind.h"
#include "src/main/clparse.h"
#include "src/main/loop.h"
#include "src/main/startup.h"
#include "src/scene/camera.h"
#include "src/structure/structuredamage.h"
#include "tests/framework/log_capture.h"

#include "src/titleui/frontend.h"

#include <nlohmann/json.hpp>

namespace
{
class KeyFunctions : public ObjectWorld
{
protected:
	void SetUp() override
	{
		ObjectWorld::SetUp();
		debug_enable_switch("console");
		initConsoleMessages();
		ownsFileSystem = !PHYSFS_isInit();
		if (ownsFileSystem)
		{
			ASSERT_NE(PHYSFS_init(nullptr), 0);
		}
		std::string pattern = (std::filesystem::temp_directory_path() / "vxkfXXXXXX").string();
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		dir = pattern;
		ASSERT_NE(PHYSFS_setWriteDir(dir.c_str()), 0);
		ASSERT_NE(PHYSFS_mount(dir.c_str(), nullptr, 0), 0);
		kf_ResetExtractorJump();
	}
	void TearDown() override
	{
		resetGameState();
		PHYSFS_unmount(dir.c_str());
		PHYSFS_setWriteDir(nullptr);
		// A file system this test started goes with it: a later test starting its own would fail.
		if (ownsFileSystem)
			PHYSFS_deinit();
		std::filesystem::remove_all(dir);
		ObjectWorld::TearDown();
	}

	static void resetGameState()
	{
		bMultiPlayer = false;
		NetPlay.bComms = false;
		bInTutorial = InGameOpUp = isInGamePopupUp = false;
		setCampaignTweakOptions(nlohmann::json::object());
		loopMissionState = 0;
	}
	bool loggedSince(size_t from, const char *text) const
	{
		return std::any_of(log.lines.begin() + std::ptrdiff_t(from), log.lines.end(),
		                   [&](const CapturedLine &line) { return line.text.find(text) != std::string::npos; });
	}
	STRUCTURE *derrickAt(int32_t tileX, int32_t tileY)
	{
		STRUCTURE *s = makeStructure(0, &derrickStats);
		s->pos = {tileX * 128 + 64, tileY * 128 + 64, 0};
		return s;
	}
	static Vector2i cameraTile() { return {playerCamera.p.x / 128, playerCamera.p.z / 128}; }
	static Vector2i tileOf(const STRUCTURE *s) { return {s->pos.x / 128, s->pos.y / 128}; }

	STRUCTURE_STATS derrickStats = []
	{
		STRUCTURE_STATS stats;
		stats.type = REF_RESOURCE_EXTRACTOR;
		return stats;
	}();
	std::filesystem::path dir;
	bool ownsFileSystem = false; // whether SetUp started the file system
	LogCapture log;
};

TEST_F(KeyFunctions, TheDerrickJumpCyclesAndStartsAgainAfterItsDerrickIsRemovedOrTheMissionEnds)
{
	kf_JumpToResourceExtractor();
	EXPECT_TRUE(log.contains("Unable to locate any oil derricks!"));

	derrickAt(3, 4);
	derrickAt(10, 12);
	derrickAt(20, 7);
	const std::vector<STRUCTURE *> order(apsExtractorLists[0].begin(), apsExtractorLists[0].end());
	ASSERT_EQ(order.size(), 3u);
	playerCamera.r.y = 1234;
	for (size_t press = 0; press < 4; ++press)
	{
		kf_JumpToResourceExtractor();
		EXPECT_EQ(cameraTile(), tileOf(order[press % 3])) << "press " << press;
	}
	EXPECT_EQ(playerCamera.r.y, 0);

	// Removing another derrick keeps the cycle going from where it stands.
	kf_JumpToResourceExtractor(); // the second
	removeStruct(order[2], false);
	removeStructureFromList(order[2], apsStructLists);
	kf_JumpToResourceExtractor();
	EXPECT_EQ(cameraTile(), tileOf(order[0])) << "the third is gone: the cycle wraps";
	kf_JumpToResourceExtractor();
	EXPECT_EQ(cameraTile(), tileOf(order[1]));

	// Removing the derrick under the jump position starts again at the first.
	removeStruct(order[1], false);
	removeStructureFromList(order[1], apsStructLists);
	STRUCTURE *later = derrickAt(30, 30); // now first in the list
	kf_JumpToResourceExtractor();
	EXPECT_EQ(cameraTile(), tileOf(later));

	// A mission's end does the same.
	kf_JumpToResourceExtractor();
	EXPECT_EQ(cameraTile(), tileOf(order[0]));
	kf_ResetExtractorJump();
	kf_JumpToResourceExtractor();
	EXPECT_EQ(cameraTile(), tileOf(later));
}

TEST_F(KeyFunctions, QuickSaveAndQuickLoadRefuseWhereTheyMustAndLoadOnlyAnExistingSave)
{
	const struct Case
	{
		const char *what;
		std::function<void()> state;
		const char *saveLine; // null: the key does nothing and says nothing
		const char *loadLine;
	} cases[] = {
	    {"networked game",
	     []
	     {
		     bMultiPlayer = true;
		     NetPlay.bComms = true;
	     },
	     "QuickSave not allowed for multiplayer or tutorial games",
	     "QuickLoad not allowed for multiplayer or tutorial games"},
	    {"tutorial", [] { bInTutorial = true; }, "QuickSave not allowed for multiplayer or tutorial games",
	     "QuickLoad not allowed for multiplayer or tutorial games"},
	    {"in-game options open", [] { InGameOpUp = true; }, nullptr, nullptr},
	    {"in-game popup open", [] { isInGamePopupUp = true; }, nullptr, nullptr},
	    {"autosaves only", [] { setCampaignTweakOptions({{"autosavesOnly", true}}); },
	     "QuickSave not allowed in Autosaves-Only mode", "QuickLoad not allowed in Autosaves-Only mode"},
	};
	std::filesystem::create_directories(dir / "savegames/campaign");
	std::ofstream(dir / "savegames/campaign/QuickSave.gam") << "{}"; // there is a save to load
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		c.state();
		const size_t from = log.lines.size();
		kf_QuickSave();
		kf_QuickLoad();
		if (c.saveLine != nullptr)
		{
			EXPECT_TRUE(loggedSince(from, c.saveLine));
			EXPECT_TRUE(loggedSince(from, c.loadLine));
		}
		EXPECT_FALSE(loggedSince(from, "QuickSave failed") || loggedSince(from, "does not exist"));
		EXPECT_EQ(loopMissionState, 0u) << "nothing is loaded";
		EXPECT_FALSE(std::filesystem::exists(dir / "savegames/campaign/QuickSave")) << "nothing is saved";
		resetGameState();
	}

	// No refusal: a campaign quick load takes the ".gam" save; with none, nor a folder's "gam.json", it says so.
	kf_QuickLoad();
	EXPECT_EQ(loopMissionState, 4u);
	EXPECT_STREQ(requestedSaveGamePath, "savegames/campaign/QuickSave.gam");
	loopMissionState = 0;
	bMultiPlayer = true; // a skirmish
	kf_QuickLoad();
	EXPECT_TRUE(log.contains("QuickSave file does not exist yet"));
	EXPECT_EQ(loopMissionState, 0u);
	std::filesystem::create_directories(dir / "savegames/skirmish/QuickSave");
	std::ofstream(dir / "savegames/skirmish/QuickSave/gam.json") << "{}";
	kf_QuickLoad();
	EXPECT_EQ(loopMissionState, 4u);
	EXPECT_STREQ(requestedSaveGamePath, "savegames/skirmish/QuickSave.gam");
}

TEST_F(KeyFunctions, TheScreenshotKeyNamesItsFileAfterTheLevelAndNeverOverwritesOne)
{
	snprintf(ScreenDumpPath, sizeof(ScreenDumpPath), "%s", "screenshots/");
	std::filesystem::create_directories(dir / "screenshots");
	screenCancelPendingDump();
	kf_ScreenDump();
	const std::string first = screen_PendingScreenshot();
	EXPECT_EQ(first.rfind("screenshots/vexmoor-", 0), 0u) << first;
	EXPECT_EQ(first.substr(first.size() - 4), ".png") << first;
	std::ofstream(dir / first) << "taken";
	kf_ScreenDump();
	const std::string second = screen_PendingScreenshot();
	if (second.substr(0, second.size() - 6) == first.substr(0, first.size() - 4))
	{
		EXPECT_EQ(second.substr(second.size() - 6), "-1.png") << "the same second: a counter, not the same file";
	}
	EXPECT_NE(second, first);
	screenCancelPendingDump();
}
} // namespace

TEST_F(KeyFunctions, TheTrapCursorKeyLeavesAutomaticForOnAndComesBackFromOffToTheRememberedMode)
{
	const TrapCursorMode saved = vex_getTrapCursor();
	// No window: automatic does not trap, so the first press turns trapping on rather than off.
	vex_setTrapCursor(TrapCursorMode::Automatic);
	const std::pair<TrapCursorMode, const char *> presses[] = {
	    {TrapCursorMode::Enabled, "Trap cursor ON"},
	    {TrapCursorMode::Disabled, "Trap cursor OFF"},
	    {TrapCursorMode::Enabled, "Trap cursor ON"}, // on was remembered when it was turned off
	};
	for (const auto &[mode, line] : presses)
	{
		const size_t from = log.lines.size();
		kf_toggleTrapCursor();
		EXPECT_EQ(vex_getTrapCursor(), mode) << line;
		EXPECT_TRUE(loggedSince(from, line)) << line;
		EXPECT_EQ(shouldTrapCursor(), mode == TrapCursorMode::Enabled) << line;
	}
	vex_setTrapCursor(saved);
}

// The settings file read into the settings (checks, migrations, value forms) and written back.
#include "../data/datatest.h"
#include "../killedwrite.h"

#include "lib/framework/videobackend.h"
#include "lib/netplay/netplayer.h"
#include "lib/online/publicaddress.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/sound/audio.h"
#include "src/droid/difficulty.h"
#include "src/hci/hcisettings.h"
#include "src/main/configuration.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/playercolour.h"
#include "src/scene/terrainquality.h"
#include "src/services/activity.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <utility>

namespace
{
// Feeds settings text through the real load and save code and checks both ends: what the getters
// and globals hold after a load, and which lines the file holds after a save. Each test starts
// with its own write directory on the search path and the settings back at their defaults, because
// the settings live in process-wide state that would otherwise leak from one test into the next.
// From there control usually runs from load() to the getters, then to saved() and a search of its
// text. A few tests skip the settings and work on the INI document directly.
class SettingsFile : public datatest::VfsTest
{
protected:
	void SetUp() override
	{
		// The base set-up comes first, since the mount below needs its write directory.
		datatest::VfsTest::SetUp();
		// The last argument 0 puts the directory at the front of the PhysFS search path, so the
		// config written here is found before a file of the same name mounted earlier.
		PHYSFS_mount(writeDir.c_str(), nullptr, 0);
		installSettingsHooks();
		vex_resetToDefaults();
		// Difficulty and port mapping are set apart from the reset above, so that cases such as
		// UPnP=0 start from the opposite value and show a real change.
		setDifficultyLevel(DL_NORMAL);
		NetPlay.isPortMappingEnabled = true;
	}
	void load(const std::string &text)
	{
		// Written with plain file access instead of saveConfig(), so a test decides the exact
		// bytes, broken ones included.
		datatest::writeFile(writeDir / "config", text);
		loadConfig();
	}
	std::string saved()
	{
		// A fatal ASSERT cannot be used in a function that returns a value, so a failed save is
		// recorded and reading goes on; a missing file then yields an empty string.
		EXPECT_TRUE(saveConfig());
		std::ifstream in(writeDir / "config");
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
};

struct Case
{
	// The body of the [General] section; a line break separates several keys.
	const char *lines;
	std::function<bool()> check;
	const char *logged; // a log line the case must write, or null
};
} // namespace

TEST_F(SettingsFile, KeysAreCheckedMigratedAndConverted)
{
	// A file without configVersion counts as an old one: difficulty=1 is read as 2 there, but
	// stays 1 under version 4. Likewise trapCursor is a truth value in version 2 and a number in
	// version 4, and a fullscreen size from version 3 is dropped. Sizes stand or fall as a pair:
	// 800 by 400 becomes 640 by 480, not 800 by 480. Integers are read up to the first character
	// that does not fit, so 0x gives 0, while abc has no digits and leaves the default 1.
	const Case cases[] = {
	    {"mapZoom=2700", [] { return vex_getMapZoom() == 2600; }, nullptr},
	    {"mapZoom=5200", [] { return vex_getMapZoom() == 2600; }, nullptr},
	    {"mapZoom=1800", [] { return vex_getMapZoom() == 1800; }, nullptr},
	    {"vsync=abc", [] { return vex_getVsync() == 1; }, "Failed to convert value for key: \"vsync\" to integer"},
	    {"vsync=0x", [] { return vex_getVsync() == 0; }, nullptr},
	    {"shadows=yes", [] { return getDrawShadows(); }, "Failed to convert value for key: \"shadows\""},
	    {"shadows=2", [] { return getDrawShadows(); }, nullptr},
	    {"shadows=FALSE", [] { return !getDrawShadows(); }, nullptr},
	    {"server_name=\"My Server\"", [] { return vex_getServerName() == "My Server"; }, nullptr},
	    {"server_name=\"\"", [] { return vex_getServerName().empty(); }, nullptr},
	    {"difficulty=1", [] { return getDifficultyLevel() == 2; }, nullptr},
	    {"configVersion=4\ndifficulty=1", [] { return getDifficultyLevel() == 1; }, nullptr},
	    {"configVersion=2\ntrapCursor=true", [] { return vex_getTrapCursor() == TrapCursorMode::Enabled; }, nullptr},
	    {"configVersion=2\ntrapCursor=false", [] { return vex_getTrapCursor() == TrapCursorMode::Automatic; }, nullptr},
	    {"configVersion=4\ntrapCursor=5", [] { return vex_getTrapCursor() == TrapCursorMode::Automatic; }, nullptr},
	    {"configVersion=3\nfullscreenWidth=1920\nfullscreenHeight=1080\nfullscreenRefreshRate=60",
	     [] { return vex_getFullscreenWidth() == 0 && vex_getFullscreenHeight() == 0; }, nullptr},
	    {"configVersion=4\nfullscreenWidth=1920\nfullscreenHeight=1080\nfullscreenRefreshRate=60",
	     [] { return vex_getFullscreenWidth() == 1920 && vex_getFullscreenRefreshRate() == 60.f; }, nullptr},
	    {"configVersion=4\nfullscreenWidth=320\nfullscreenHeight=1080",
	     [] { return vex_getFullscreenWidth() == 0 && vex_getFullscreenHeight() == 0; }, nullptr},
	    {"width=800\nheight=400", [] { return vex_getWidth() == 640 && vex_getHeight() == 480; }, nullptr},
	    {"width=0\nheight=0", [] { return vex_getWidth() == 640 && vex_getHeight() == 480; }, nullptr},
	    {"", [] { return vex_getFullscreenScreen() == 0 && vex_getScreen() == 0; }, nullptr},
	    {"UPnP=0", [] { return !NetPlay.isPortMappingEnabled; }, nullptr},
	    {"FXVOL=50", [] { return sound_GetFxVolume() == 0.5f; }, nullptr},
	    {"gfxbackend=Direct3D", [] { return vex_getGfxBackend() == video_backend::opengl; },
	     "Unsupported / invalid gfxbackend value: Direct3D; defaulting to: opengl"},
	    {"gfxbackend=VULKAN", [] { return vex_getGfxBackend() == video_backend::vulkan; }, nullptr},
	    {"jsbackend=none", [] { return vex_getJsBackend() == JS_BACKEND::quickjs; },
	     "Unsupported / invalid jsbackend value: none; defaulting to: quickjs"},
	    {"hostConnectionProvider=gns",
	     [] { return vex_getHostConnectionProvider() == ConnectionProviderType::GNS; }, nullptr},
	    {"mouseKeyPan=9", [] { return getPanCameraButton() == MOUSE_MMB; },
	     "Unsupported / invalid MOUSE_KEY_CODE value: 9"},
	    {"playerLeaveModeMP=7", [] { return vex_getPlayerLeaveModeMP() == 1; },
	     "Unsupported / invalid PLAYER_LEAVE_MODE value: 7; defaulting to: 1"},
	    {"radarTerrainMode=9", [] { return radarTerrainMode == 3; }, nullptr},
	    {"openSpectatorSlotsMP=40", [] { return vex_getOpenSpectatorSlotsMP() == 10; }, nullptr},
	};
	for (const Case &c : cases)
	{
		// The framework runs set-up once per test, so each case renews it by hand. Tearing down
		// first keeps the calls paired: the first pass undoes the framework's set-up, and the
		// framework's own tear-down undoes the last one.
		TearDown();
		SetUp();
		// SetUp() does not set this button, and the mouseKeyPan=9 case needs a known value to find
		// after its refused load.
		setPanCameraButton(MOUSE_MMB);
		// Made anew after set-up and before the load, so a case cannot be satisfied by a line that
		// an earlier case logged.
		datatest::LogCapture log;
		load(std::string("[General]\n") + c.lines + "\n");
		EXPECT_TRUE(c.check()) << c.lines;
		// Null means that nothing is claimed about the log, not that the load must be silent.
		if (c.logged)
		{
			EXPECT_TRUE(log.contains(c.logged)) << c.lines;
		}
	}
}

TEST_F(SettingsFile, StoreChangesReachActivityColourAndTheFile)
{
	struct SettingSink : ActivitySink
	{
		std::vector<std::pair<std::string, std::string>> changes;
		void changedSetting(const std::string &setting, const std::string &value) override
		{
			changes.emplace_back(setting, value);
		}
	};
	auto &activity = ActivityManager::instance();
	auto sink = std::make_shared<SettingSink>();
	activity.addActivitySink(sink);
	// Ends the loading state, in which changes are not reported; without this call the sink would
	// not hear of the colour below.
	activity.endLoadingSettings();
	// Colour 2 is not taken: player 0 ends with 0, and the sink is told "0", the value in force
	// rather than the one asked for.
	vex_setSPcolor(2);
	EXPECT_EQ(playerColourIndex(0), 0);
	using Change = std::pair<std::string, std::string>;
	EXPECT_EQ(sink->changes, (std::vector<Change>{{"SPcolor", "0"}}));

	// While the file loads, activity tracking ignores reports but player 0 still takes the colour.
	load("[General]\ncolour=5\n");
	EXPECT_EQ(vex_getSPcolor(), 5);
	EXPECT_EQ(playerColourIndex(0), 5);
	EXPECT_EQ(sink->changes, (std::vector<Change>{{"SPcolor", "0"}}));
	// The activity manager outlives the test, so the sink is taken out again.
	activity.removeActivitySink(sink);

	vex_setGfxBackend(video_backend::vulkan);
	vex_setAntialiasing(4);
	// Saving the graphics settings must leave the rest of the file in place, hence the check that
	// colour=5 from the load above is still there.
	ASSERT_TRUE(vex_saveGfxConfig());
	std::ifstream in(writeDir / "config");
	const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	EXPECT_NE(text.find("gfxbackend=vulkan\n"), std::string::npos);
	EXPECT_NE(text.find("antialiasing=4\n"), std::string::npos);
	EXPECT_NE(text.find("colour=5\n"), std::string::npos);
}

TEST_F(SettingsFile, UnparsableFileIsKeptAsBackupBeforeTheDefaultsReplaceIt)
{
	// The zoom line is valid by itself, yet 2600 is expected below: one bad line rejects the whole
	// file, not just that line.
	const std::string broken = "[General]\nmapZoom=1800\nthis line has no equals sign\n";
	datatest::LogCapture log;
	load(broken);
	EXPECT_EQ(vex_getMapZoom(), 2600);
	EXPECT_TRUE(log.contains("Kept the unreadable configuration file as \"")) << "log names where it went";
	// The directory differs from run to run, so the end of the path is matched.
	EXPECT_TRUE(log.contains("/config.bak\""));
	const std::string written = saved();
	EXPECT_NE(written.find("configVersion=4"), std::string::npos);
	std::ifstream in(writeDir / "config.bak");
	// The backup must equal the broken text byte for byte, even after saved() has replaced the
	// config.
	EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), broken);
}

TEST_F(SettingsFile, MigrationsNeedAParsedFile)
{
	// Starts away from the expected 2, so that value can come only from the load.
	setDifficultyLevel(3);
	loadConfig(); // no file at all: every key absent, nothing migrated
	EXPECT_EQ(getDifficultyLevel(), 2);
	EXPECT_EQ(vex_getTrapCursor(), TrapCursorMode::Automatic);
}

// The trap-cursor mode is kept in the file as its number, so files written before and after read the same.
TEST_F(SettingsFile, TrapCursorModeIsWrittenAsItsNumberAndReadBack)
{
	// The line breaks on both sides pin the whole line, so a longer number or a key that merely
	// ends in this name does not match.
	const std::pair<TrapCursorMode, const char *> modes[] = {
	    {TrapCursorMode::Disabled, "\ntrapCursor=0\n"},
	    {TrapCursorMode::Enabled, "\ntrapCursor=1\n"},
	    {TrapCursorMode::Automatic, "\ntrapCursor=2\n"},
	};
	for (const auto &[mode, line] : modes)
	{
		vex_setTrapCursor(mode);
		EXPECT_NE(saved().find(line), std::string::npos) << line;
		// Moves the setting to a different mode before reading, so a load that did nothing would
		// fail: Enabled goes to Disabled, the other two go to Enabled.
		vex_setTrapCursor(mode == TrapCursorMode::Enabled ? TrapCursorMode::Disabled : TrapCursorMode::Enabled);
		loadConfig();
		EXPECT_EQ(vex_getTrapCursor(), mode) << line;
	}
}

TEST_F(SettingsFile, WritingKeepsUnknownKeysAndWritesSortedValues)
{
	// Volume 29 does not survive the conversion to the internal scale and back, and comes out as
	// 28. The UPnP value is written under portMapping as well, while the old key stays like an
	// unknown one.
	load("[General]\nvoicevol=29\nFXVOL=50\nUPnP=0\nmyOwnKey=x\n[Other]\nk=v\n");
	const std::string first = saved();
	EXPECT_NE(first.find("voicevol=28\n"), std::string::npos);
	EXPECT_NE(first.find("FXVOL=50\n"), std::string::npos);
	EXPECT_NE(first.find("portMapping=0\n"), std::string::npos);
	EXPECT_NE(first.find("UPnP=0\n"), std::string::npos);
	EXPECT_NE(first.find("myOwnKey=x\n"), std::string::npos);
	EXPECT_NE(first.find("[Other]\nk=v\n"), std::string::npos);
	EXPECT_EQ(first.find("hostAutoLagKickAggressiveness"), std::string::npos);
	// The order ignores case: by byte value the capital B would come before the small a.
	EXPECT_LT(first.find("altEnterToggleMode="), first.find("BlueprintTrackAnimationSpeed="));
	EXPECT_LT(first.find("BlueprintTrackAnimationSpeed="), first.find("bpp="));
	EXPECT_LT(first.find("vsync="), first.find("width="));
	// 28 stays 28 from then on.
	loadConfig();
	EXPECT_NE(saved().find("voicevol=28\n"), std::string::npos);
}

// Outside multiplayer a file written from nothing holds every key of the settings file once, in name order.
TEST_F(SettingsFile, AFileWrittenFromNothingHoldsEveryKeyOnceInNameOrder)
{
	bMultiPlayer = false;
	loadConfig();
	std::istringstream lines(saved());
	std::vector<std::string> keys;
	for (std::string line; std::getline(lines, line);)
	{
		// Section headers and blank lines have no equals sign and are passed over.
		if (line.find('=') != std::string::npos)
			keys.push_back(line.substr(0, line.find('=')));
	}
	// Fatal, because the lines below index into the list. A setting added to or removed from the
	// file changes this count.
	ASSERT_EQ(keys.size(), 100u);
	EXPECT_EQ(keys.front(), "altEnterToggleMode");
	EXPECT_EQ(keys[5], "BlueprintTrackAnimationSpeed");
	EXPECT_EQ(keys.back(), "width");
	EXPECT_EQ(std::count(keys.begin(), keys.end(), "colour"), 1);
	EXPECT_EQ(std::count(keys.begin(), keys.end(), "threads"), 1);
	EXPECT_EQ(std::count(keys.begin(), keys.end(), "playerName"), 0);
}

TEST_F(SettingsFile, SizeLimitIsTwoMebibytes)
{
	for (size_t extra : {0u, 1u})
	{
		TearDown();
		SetUp();
		std::string text = "[General]\nmapZoom=1800\n";
		// Fills the file to exactly 2097152 bytes: 23 are already there and one is kept for the
		// line break, which leaves 2097128 filler characters. They form a comment line, so size
		// alone decides whether the file loads.
		text += std::string(2097152 - text.size() - 1, '#');
		// With extra at 1, a single further character makes 2097153 bytes, and the file must be
		// refused.
		text += "\n" + std::string(extra, '#');
		datatest::writeFile(writeDir / "config", text);
		datatest::LogCapture log;
		INIReaderWriter doc = loadConfigIniFile();
		EXPECT_EQ(doc.LoadedFromData(), extra == 0) << extra;
		EXPECT_EQ(log.contains("exceeds max"), extra == 1) << extra;
	}
}

TEST_F(SettingsFile, TypedGettersFollowTheirForms)
{
	INIReaderWriter doc;
	auto &s = doc.GetSection("General");
	s.SetString("i", " -12abc");
	s.SetString("big", "99999999999");
	s.SetString("quote", "\"");
	s.SetString("b", "TRUE");
	s.SetString("b1", "1");
	s.SetString("b5", "5");
	EXPECT_EQ(iniSectionGetInteger(s, "i"), -12);
	// 99999999999 does not fit a 32-bit integer, so the caller's default comes back instead of a
	// cut-off number.
	EXPECT_EQ(iniSectionGetInteger(s, "big", 7), 7);
	EXPECT_EQ(iniSectionGetInteger(s, "missing", 3), 3);
	// A lone quote mark is both first and last character, the edge case for stripping a pair of
	// quotes.
	EXPECT_EQ(iniSectionGetString(s, "quote"), "");
	EXPECT_EQ(iniSectionGetBool(s, "b"), true);
	EXPECT_EQ(iniSectionGetBool(s, "b1"), true);
	// Numbers other than 0 and 1 are not truth values, so 5 gives the default.
	EXPECT_EQ(iniSectionGetBool(s, "b5", false), false);
	iniSectionSetInteger(s, "none", std::nullopt);
	// Setting no value stores 0; the key is not left out.
	EXPECT_EQ(s.Get("none", ""), "0");
}

// Text from an editor in another encoding, or cut at the name's size, becomes valid UTF-8 that every JSON document
// the name goes into (replays, profiles, saves) can take; what the player chose besides stays.
TEST_F(SettingsFile, NamesAreKeptAsValidUtf8)
{
	// A lone \xe9 byte is not valid UTF-8 and becomes a question mark. In the second case 126
	// letters and a two-byte character make 128 bytes; the cut falls between those two bytes, so
	// the whole character goes and 126 letters remain.
	const struct
	{
		std::string line;
		std::string name;
	} cases[] = {
	    {"playerName=Jos\xe9", "Jos?"},
	    {"playerName=" + std::string(126, 'a') + "\xc3\xa9", std::string(126, 'a')}, // the cut would split the é
	    {"playerName=Ren\xc3\xa9", "Ren\xc3\xa9"},
	};
	for (const auto &c : cases)
	{
		load("[General]\n" + c.line + "\n");
		EXPECT_EQ(std::string(localPlayerName), c.name);
		// The JSON library throws on dumping invalid UTF-8, which makes this a check independent
		// of the expected text.
		EXPECT_NO_THROW(nlohmann::json(localPlayerName).dump()) << c.line;
		// Names set while running get the same repair: each of the two bad bytes becomes its own
		// question mark, and the space stays.
		setPlayerName(0, "Jos\xe9 \xff");
		EXPECT_STREQ(NetPlay.players[0].name, "Jos? ?");
	}
}

// Settings written before the computer players are listed (start-up writes them early) keep the player's choice.
TEST_F(SettingsFile, TheDefaultComputerPlayerSurvivesAnEarlyWrite)
{
	std::vector<AIDATA> listed;
	// Puts the process-wide list aside, leaving it empty as it is early in start-up. The second
	// swap must be reached, so the check between them is a non-fatal one.
	std::swap(listed, getAIData());
	load("[General]\ndefaultSkirmishAI=bonecrusher.js\n");
	EXPECT_NE(saved().find("defaultSkirmishAI=bonecrusher.js\n"), std::string::npos);
	std::swap(listed, getAIData());
}

// A run that writes its settings before a renderer has chosen a terrain quality still writes every key.
TEST_F(SettingsFile, AWriteBeforeTheRendererChoosesKeepsTheTerrainKey)
{
	load("");
	const std::string current = "terrainMode=" + std::to_string(int(currentTerrainShaderQuality())) + "\n";
	EXPECT_NE(saved().find(current), std::string::npos);
	load("[General]\nterrainMode=2\n");
	EXPECT_NE(saved().find("terrainMode=2\n"), std::string::npos);
}

// A kill just before the file's rename leaves the old settings whole; after it, the new ones.
TEST_F(SettingsFile, AKillWhileWritingLeavesWholeSettings)
{
	load("[General]\nmapZoom=1800\n");
	const std::string old = saved();
	vex_setMapZoom(2000);
	// Kills the save before its first rename, then its second, and so on; the loop ends when a
	// save has no further rename to be killed at and completes.
	for (int rename = 0;; ++rename)
	{
		const auto outcome = killedwrite::runKilledBeforeRename(rename, [] { saveConfig(); });
		ASSERT_NE(outcome, killedwrite::Outcome::Failed);
		std::ifstream in(writeDir / "config");
		const std::string now(std::istreambuf_iterator<char>(in), {});
		if (outcome == killedwrite::Outcome::Killed)
		{
			EXPECT_EQ(now, old) << rename;
			continue;
		}
		EXPECT_NE(now.find("mapZoom=2000\n"), std::string::npos);
		// At least one round must have been killed. A save that wrote straight over the file would
		// complete in round 0 and fail here.
		EXPECT_GE(rename, 1);
		break;
	}
}

// A lookup pair with an empty part is not taken as a whole, and the file is written with the pair in force.
TEST_F(SettingsFile, ARefusedLookupPairIsWrittenBackAsThePairInForce)
{
	// The IPv6 key is present but empty, so its address is refused with it and both fall back to
	// the defaults. The IPv4 address is merely absent, which does not stop its key addr from being
	// taken.
	load("[General]\npublicIPv6LookupService_Url=https://v6.example.invalid/?format=json\n"
	     "publicIPv6LookupService_JSONKey=\"\"\npublicIPv4LookupService_JSONKey=addr\n");
	EXPECT_EQ(getPublicIPv6LookupServiceJSONKey(), "ip");
	EXPECT_EQ(getPublicIPv6LookupServiceUrl(), kDefaultIPv6LookupUrl);
	EXPECT_EQ(getPublicIPv4LookupServiceJSONKey(), "addr");
	const std::string written = saved();
	EXPECT_NE(written.find("publicIPv6LookupService_JSONKey=ip\n"), std::string::npos) << written;
	EXPECT_NE(written.find(std::string("publicIPv6LookupService_Url=") + kDefaultIPv6LookupUrl + "\n"),
	          std::string::npos)
	    << written;
	EXPECT_NE(written.find("publicIPv4LookupService_JSONKey=addr\n"), std::string::npos) << written;
	// The load changed the IPv4 pair for the whole process, so it is put back for later tests.
	setPublicIPv4LookupService(kDefaultIPv4LookupUrl, "ip");
}

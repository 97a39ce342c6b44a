// The full command-line pass: the scanner's rules and what options leave behind.
#include "lib/ivis_opengl/pieglue.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netsettings.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/data/levels.h"
#include "src/data/modding.h"
#include "src/main/clparse.h"
#include "src/main/frontendstate.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/gamemode.h"

#include <gtest/gtest.h>

namespace
{
// Each test here runs the parser against process-wide state, so the fixture saves the render size
// and game mode, clears what options can set, and puts everything back afterwards.
class CommandLinePass : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Saved before anything is reset or parsed, because TearDown restores exactly these
		// values.
		renderWidth = pie_GetRenderWidth();
		renderHeight = pie_GetRenderHeight();
		gameMode = GetGameMode();
		reset();
		SetGameMode(GS_TITLE_SCREEN);
	}
	// What the options leave behind (a headless request, a render size, mods) would change later tests.
	void TearDown() override
	{
		reset();
		pie_SetRenderWidth(renderWidth);
		pie_SetRenderHeight(renderHeight);
		SetGameMode(gameMode);
	}
	// State piles up from one parse to the next until this runs; globalMods, for one, is a plain
	// list that would still hold an earlier test's names.
	static void reset()
	{
		vex_resetToDefaults();
		resetCommandLineState();
		resetHostLaunch();
		setHeadlessRequested(false);
		globalMods.clear();
	}
	int renderWidth = 0, renderHeight = 0, gameMode = 0;
	// Runs one whole pass with a program name put in front as argv[0]. Nothing is reset here, so a
	// second call in the same test builds on the first.
	bool parse(std::vector<std::string> args)
	{
		args.insert(args.begin(), "vexmoor");
		// The pointers borrow from the strings in args, so they are collected only after the
		// insert, which may move those strings. No null pointer ends the array; the count alone
		// bounds it.
		std::vector<const char *> argv;
		for (const auto &a : args)
			argv.push_back(a.c_str());
		return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
	}
};
}

TEST_F(CommandLinePass, LaterOptionsWinAndValuesToValuelessOptionsAreDropped)
{
	ASSERT_TRUE(parse({"--window", "--fullscreen=yes"}));
	EXPECT_EQ(vex_getFullscreen(), 1);
	ASSERT_TRUE(parse({"--fullscreen", "--window"}));
	EXPECT_EQ(vex_getFullscreen(), 0);
}

TEST_F(CommandLinePass, ResolutionIsCorrectedUpwards)
{
	ASSERT_TRUE(parse({"--resolution=320x200"}));
	EXPECT_EQ(vex_getWidth(), 640);
	EXPECT_EQ(vex_getHeight(), 480);
	EXPECT_EQ(pie_GetRenderWidth(), 640u);
	// This size is above the 640x480 minimum and stays as given; the letters after the height are
	// ignored.
	ASSERT_TRUE(parse({"--resolution=800x600abc"}));
	EXPECT_EQ(vex_getWidth(), 800);
	EXPECT_EQ(vex_getHeight(), 600);
}

TEST_F(CommandLinePass, ModsKeepOrderEmptyNamesAndQuotedValues)
{
	// The quoted value arrives split over two arguments and is joined again with a space, without
	// its quotes, so five arguments give four names.
	ASSERT_TRUE(parse({"--mod=b.vx", "--mod=", "--mod=\"two", "words.vx\"", "--mod=a.vx"}));
	EXPECT_EQ(globalMods, (std::vector<std::string>{"b.vx", "", "two words.vx", "a.vx"}));
}

TEST_F(CommandLinePass, ProcessSerialNumbersAreSkippedEvenInsideValues)
{
	// The marker inside the --datadir value drops that whole argument, while the --mod after it
	// still counts.
	ASSERT_TRUE(parse({"-psn_0_12345", "--datadir=/tmp/x-psn_y", "--mod=kept.vx"}));
	EXPECT_TRUE(dataDirOverride().empty());
	EXPECT_EQ(globalMods, (std::vector<std::string>{"kept.vx"}));
}

TEST_F(CommandLinePass, HeadlessNeedsAnAutomaticLaunchInEitherOrder)
{
	ASSERT_TRUE(parse({"--headless"}));
	EXPECT_FALSE(isHeadlessGameMode());
	// The headless request from the previous parse is still held, so the launch option alone
	// completes the pair.
	ASSERT_TRUE(parse({"--autogame"}));
	EXPECT_TRUE(isHeadlessGameMode());
	// Clears the request and the launch mode, so that the opposite order is tested from nothing.
	SetUp();
	ASSERT_TRUE(parse({"--autohost=test", "--headless"}));
	EXPECT_TRUE(isHeadlessGameMode());
	EXPECT_EQ(testSettingsKey(), "test");
	EXPECT_EQ(getHostLaunch(), HostLaunch::Autohost);
}

TEST_F(CommandLinePass, NetworkAndInterfaceOptions)
{
	// A port that is not a number becomes 0 yet counts as given, a limit of 12 minutes comes out
	// as 30, and unixsocket without a path gets the default one.
	ASSERT_TRUE(parse({"--host-connection-provider=GNS", "--gameport=abc", "--startplayers=0", "--portmapping=false",
	                   "--gametimelimit=12", "--enablecmdinterface=unixsocket"}));
	EXPECT_EQ(vex_getHostConnectionProvider(), ConnectionProviderType::GNS);
	EXPECT_EQ(NETgetHostingPort(), 0u);
	EXPECT_TRUE(gamePortGiven());
	EXPECT_EQ(autoStartPlayerCount(), 0);
	EXPECT_FALSE(NetPlay.isPortMappingEnabled);
	EXPECT_EQ(vex_getGameTimeLimitMinutesMP(), 30u);
	EXPECT_EQ(game.gameTimeLimitMinutes, 30u);
	EXPECT_EQ(cmdInterfaceMode(), CmdInterfaceMode::UnixSocket);
	EXPECT_EQ(cmdInterfaceSocketPath(), "./vexmoor.cmd.sock");
}

TEST_F(CommandLinePass, GamePortMustBeAPort)
{
	// Text without a number reads as 0 and a leading blank is skipped. The last value would wrap
	// to 2100 in 32 bits (4294967296 - 4294965196), so it shows that the range is checked before
	// any narrowing.
	const struct
	{
		const char *value;
		int port; // -1: refused
	} cases[] = {{"2100", 2100}, {"65535", 65535}, {"0", 0}, {"abc", 0},           {" 7", 7},
	             {"-1", -1},     {"65536", -1},    {"99999999999999999999", -1}, {"-4294965196", -1}};
	// Tests run before this one in the same process leave threads behind, and a forked child can wait forever on a
	// lock one of them held: the dying child starts the program afresh instead.
	const std::string style = GTEST_FLAG_GET(death_test_style);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	for (const auto &c : cases)
	{
		const std::string option = std::string("--gameport=") + c.value;
		if (c.port < 0)
		{
			// A refused port ends the process with code 1, so the parse runs in a child and this
			// process keeps its port.
			EXPECT_EXIT(parse({option}), ::testing::ExitedWithCode(1), "Bad game server port") << c.value;
			continue;
		}
		EXPECT_TRUE(parse({option})) << c.value;
		EXPECT_EQ(NETgetHostingPort(), static_cast<unsigned>(c.port)) << c.value;
	}
	// The style is global to the test program. The loop uses only EXPECT checks, so a failed case
	// still gets here.
	GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(CommandLinePass, GameOptionPreparesALocalGame)
{
	ASSERT_TRUE(parse({"--game=FASTPLAY"}));
	// SetUp left the title screen mode, so this change comes from the option itself.
	EXPECT_EQ(GetGameMode(), GS_NORMAL);
	EXPECT_STREQ(aLevelName, "FASTPLAY");
	EXPECT_EQ(game.type, CAMPAIGN);
	EXPECT_FALSE(bMultiPlayer);
	EXPECT_TRUE(NetPlay.players[0].allocated);
}

TEST_F(CommandLinePass, OnlyTheEarlyPassTakesTheConfigurationFolder)
{
	const char *argv[] = {"vexmoor", "--configdir=/tmp/vx-folder", "--flush-debug-stderr"};
	// The debug pass must accept the folder option without acting on it. It reports success as
	// true, the early pass as 0.
	ASSERT_TRUE(parseDebugOptions(3, argv));
	EXPECT_TRUE(configDirOverride().empty());
	ASSERT_EQ(parseEarlyCommandLine(3, argv), 0);
	EXPECT_EQ(configDirOverride(), "/tmp/vx-folder");
}

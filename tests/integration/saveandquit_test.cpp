// A headless game started with "--saveandquit" saves itself as soon as the level has started and ends.
#include "run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(SaveAndQuit, TheGameIsSavedAtTheStartOfTheLevelAndTheProgramEnds)
{
	const fs::path root = fs::temp_directory_path() / ("vx-saveandquit-" + std::to_string(getpid()));
	fs::remove_all(root);
	fs::create_directories(root);
	const ProgramResult result =
	    runVexmoor({"--configdir=" + root.string(), "--headless", "--nosound", "--autogame", "--skirmish=duel.json",
	                "--saveandquit=savegames/skirmish/quit.gam"},
	               "timeout -s KILL 300");
	EXPECT_EQ(result.exitCode, 0) << result.output.substr(result.output.size() > 4000 ? result.output.size() - 4000 : 0);
	EXPECT_TRUE(fs::exists(root / "savegames" / "skirmish" / "quit" / "droid.json")); // the save folder
	if (!::testing::Test::HasFailure())
	{
		fs::remove_all(root);
	}
}

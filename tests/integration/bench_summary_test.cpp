// The skirmish benchmark's summary, run over the output of a stand-in program: the figures come from the tables
// the game prints, not from a game.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

// Tables every five seconds of wall time, then the one printed when the game ends a moment later: that last
// window is partial and is not the worst.
TEST(SkirmishBenchmark, TheWorstWindowLeavesOutThePartialLastOne)
{
	const fs::path build = fs::temp_directory_path() / ("vx-bench-summary-" + std::to_string(getpid()));
	fs::create_directories(build / "bin");
	const fs::path program = build / "bin" / "vexmoor";
	std::ofstream(program) << "#!/bin/sh\n"
	                          "echo 'Game State [gameTime: 0]'\n"
	                          "echo 'Game State [gameTime: 10000]'\n"
	                          "echo 'Game State [gameTime: 15000]'\n"
	                          "echo 'warning |00:00:00: [endAutomaticGameAfterGameOver:1] Autogame completed "
	                          "successfully!' >&2\n"
	                          "echo 'Game State [gameTime: 15100]'\n";
	fs::permissions(program, fs::perms::owner_all);
	const std::string command = std::string(VX_TEST_SOURCE_DIR) + "/bench/skirmish/run.sh " + build.string() + " 2>&1";
	std::string output;
	FILE *pipe = popen(command.c_str(), "r");
	ASSERT_NE(pipe, nullptr);
	std::array<char, 4096> buffer{};
	while (fgets(buffer.data(), buffer.size(), pipe))
		output += buffer.data();
	EXPECT_EQ(pclose(pipe), 0) << output;
	fs::remove_all(build);
	// 5000 ms over the 50 ticks of the slowest whole window; the last one (1 tick) would give 5000.
	EXPECT_NE(output.find("worst five-second window 100.000"), std::string::npos) << output;
}

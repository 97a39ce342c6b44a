// The skirmish benchmark's summary, run over the output of a stand-in program: the figures come from the tables
// the game prints and the real time each arrives at, not from a game.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

// A stand-in program that loads for half a second, prints a table at the start, two more 0.2 s apart (100 ticks
// each), the one printed as the game ends, and takes half a second more to quit: the tick figures cover only the
// span between the first and the last table, never the loading or the quitting, and two runs of one game agree.
TEST(SkirmishBenchmark, TheTickFigureLeavesOutLoadingAndQuitting)
{
	const fs::path build = fs::temp_directory_path() / ("vx-bench-summary-" + std::to_string(getpid()));
	fs::create_directories(build / "bin");
	const fs::path program = build / "bin" / "vexmoor";
	std::ofstream(program) << "#!/bin/sh\n"
	                          "sleep 0.5\n"
	                          "echo 'Game State [gameTime: 0]'\n"
	                          "sleep 0.2\n"
	                          "echo 'Game State [gameTime: 10000]'\n"
	                          "sleep 0.2\n"
	                          "echo 'Game State [gameTime: 20000]'\n"
	                          "echo 'warning |00:00:00: [endAutomaticGameAfterGameOver:1] Autogame completed "
	                          "successfully!' >&2\n"
	                          "echo 'Game State [gameTime: 20100]'\n"
	                          "sleep 0.5\n";
	fs::permissions(program, fs::perms::owner_all);
	const std::string command =
	    std::string(VX_TEST_SOURCE_DIR) + "/bench/skirmish/run.sh -n 2 -m 30 " + build.string() + " 2>&1";
	std::string output;
	FILE *pipe = popen(command.c_str(), "r");
	ASSERT_NE(pipe, nullptr);
	std::array<char, 4096> buffer{};
	while (fgets(buffer.data(), buffer.size(), pipe))
		output += buffer.data();
	EXPECT_EQ(pclose(pipe), 0) << output;
	fs::remove_all(build);
	// About 0.4 s over 201 ticks: 2 ms a tick; with the loading and quitting counted it would be over 7.
	double median = 0;
	const size_t at = output.find("ms per tick: median ");
	ASSERT_NE(at, std::string::npos) << output;
	ASSERT_EQ(std::sscanf(output.c_str() + at, "ms per tick: median %lf", &median), 1) << output;
	EXPECT_GT(median, 1.0) << output;
	EXPECT_LT(median, 5.0) << output;
	EXPECT_EQ(output.find("ended differently"), std::string::npos) << output;
}

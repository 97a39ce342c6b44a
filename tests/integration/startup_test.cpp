#include "run_program.h"

#include <gtest/gtest.h>

TEST(Startup, ProgramStartsAndExitsCleanly)
{
	ProgramResult r = runVexmoor({});
	EXPECT_EQ(r.exitCode, 0) << r.output;
}

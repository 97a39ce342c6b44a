// Runs the built vexmoor binary with arguments and collects its exit code and output.
#pragma once
#include <string>
#include <vector>

struct ProgramResult
{
	int exitCode = -1;
	std::string output; // standard output and standard error, interleaved
};

ProgramResult runVexmoor(const std::vector<std::string> &args, const std::string &extraEnv = "");

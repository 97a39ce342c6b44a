// Runs the built vexmoor binary with arguments and collects its exit code and output.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

struct ProgramResult
{
	int exitCode = -1;
	std::string output; // standard output and standard error, interleaved
};

ProgramResult runVexmoor(const std::vector<std::string> &args, const std::string &extraEnv = "");

// Writes a file the program will read, creating its folders.
void writeFile(const std::filesystem::path &path, const std::string &text);

// Facts about the running process gathered once at start-up: its executable and its chain of parents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Length of the resolved executable path, or -1. Writes only when `capacity` suffices (no terminator);
// `dirnameLength` receives the position of the last '/'.
int64_t getExecutablePath(char *out, size_t capacity, int64_t *dirnameLength = nullptr);

struct ProcessDetails
{
	int32_t pid = 0;
	std::string imagePath;
	int64_t dirnameLength = -1;
};

class LaunchInfo
{
public:
	static void initialize(int argc, const char *const *argv);
	static const ProcessDetails &getCurrentProcessDetails();
	static const std::string &getParentImageName();
	static const std::vector<ProcessDetails> &getAncestorProcesses();

	// The ancestor walk over any process table: the next id and image path of a process.
	struct ProcessQueries
	{
		int32_t (*parentOf)(int32_t pid);
		std::string (*imagePathOf)(int32_t pid);
	};
	static std::vector<ProcessDetails> walkAncestors(int32_t firstParent, const ProcessQueries &queries);

private:
	LaunchInfo();
	static LaunchInfo &instance();
	void _initialize();

	bool initialized = false;
	ProcessDetails currentProcess;
	std::vector<ProcessDetails> ancestors;
};

// Starts the built vexmoor binary in the background so a test can watch its log and stop it.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct RunningProgram
{
	pid_t pid = -1;
	std::string outputPath; // standard output and standard error
};

// `unsetDisplay` removes DISPLAY and WAYLAND_DISPLAY from the child's environment.
RunningProgram spawnVexmoor(const std::vector<std::string> &args, const std::string &outputPath,
                            bool unsetDisplay = false);
// Waits until the file contains the text (true) or the time runs out or the program ended (false).
bool waitForText(const RunningProgram &program, const std::string &file, const std::string &text, int timeoutMs);
// Sends the signal and waits for the exit code (-1 when it did not exit within the time, after killing it).
int stopVexmoor(RunningProgram &program, int signal, int timeoutMs);
std::string readTextFile(const std::string &path);
// Settings that keep a hosting process on this machine: no port mapping on the router, and the given lobby server
// (none: the game is not listed).
void writeLoopbackHostSettings(const std::string &configDir, const std::string &lobbyServer = "");
// The checksum line of every tick from the verbose sync log of a configuration folder, in order.
std::vector<std::string> tickChecksums(const std::string &configDir);
// For a failure message: each desync log one peer wrote (logs/desyncN.txt), set against the same tick's log of the
// other peer where it wrote one too: the first lines where they part.
std::string desyncReport(const std::string &configDir, const std::string &otherConfigDir);
// The last `n` characters of a program's output, for failure messages.
std::string tail(const std::string &text, size_t n = 3000);
// A fresh, empty folder for one test.
std::string makeTempFolder(const std::string &name);
// The run's log file in a configuration folder ("" when there is none).
std::string findRunLog(const std::string &configDir);

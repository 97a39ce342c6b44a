// Crash reporting, crash-dump information, the HTTP layer, update checks and rich presence as start-up uses them.
#pragma once

#include <functional>
#include <map>
#include <string>

bool shouldInitCrashHandlingProvider(int argc, const char *const *argv);
bool initCrashHandlingProvider(const std::string &prefDir, const std::string &logPath, bool debugCrashHandler);
void shutdownCrashHandlingProvider();
// Keys up to 32 bytes, values up to 200; false while the provider does not run.
bool crashHandlingProviderSetTag(const std::string &key, const std::string &value);
bool crashHandlingProviderSetContext(const std::string &key, const std::map<std::string, std::string> &context);
// A handled event written as a report of its own; false while the provider does not run.
bool captureCrashReportEvent(const char *type, const char *value, const std::string &description, bool handled);
// Writes a test event, waits 5 s and aborts the process; false while the provider does not run.
bool crashHandlingProviderTestCrash();
void initCrashDumpInfo(int argc, const char *const *argv, const char *versionBanner, const char *productName,
                       bool flag);
bool setCrashDumpDirectory(const char *folder);
void appendCrashDumpLine(const char *line);
const std::string &crashDumpInfo();

void discordInitialise();
void discordPerFrame();
void discordShutdown();

struct CompatCheckResults;
namespace VxInfoManager
{
// Creates "cache" in the write directory; the update and compatibility checks start with the HTTP layer.
void initialize();
void setCompatCheckResultsHandler(void (*handler)(CompatCheckResults results));
} // namespace VxInfoManager

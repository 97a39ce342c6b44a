// Crash reporting, crash-dump information, the HTTP layer, update checks and rich presence as start-up uses them.
#pragma once

#include <functional>
#include <map>
#include <string>

bool shouldInitCrashHandlingProvider(int argc, const char *const *argv);
bool initCrashHandlingProvider(const std::string &prefDir, const std::string &logPath, bool debugCrashHandler);
void shutdownCrashHandlingProvider();
void crashHandlingProviderSetTag(const std::string &key, const std::string &value);
void crashHandlingProviderSetContext(const std::string &key, const std::map<std::string, std::string> &context);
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
}

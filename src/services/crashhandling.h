// Crash reporting, crash-dump information, the HTTP layer and update checks as start-up uses them.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <string>

bool shouldInitCrashHandlingProvider(int argc, const char *const *argv);
bool initCrashHandlingProvider(const std::string &prefDir, const std::string &logPath, bool debugCrashHandler);
void shutdownCrashHandlingProvider();
// Keys up to 32 bytes, values up to 200; false while the provider does not run.
bool crashHandlingProviderSetTag(const std::string &key, const std::string &value);
bool crashHandlingProviderSetContext(const std::string &key, const std::map<std::string, std::string> &context);
// Sets a named context from a JSON object (anything else fails the assertion); integers become 32-bit.
bool crashHandlingProviderSetContext_Sentry(const std::string &name, const nlohmann::json &context);
// A JSON value as reports hold it: integers read as signed 32-bit, binary values null.
nlohmann::json mapJsonToReportValue(const nlohmann::json &value);
// An object converted member by member; null for anything that is no object.
nlohmann::json mapJsonObjectToReportValue(const nlohmann::json &value);
// A handled event written as a report of its own; false while the provider does not run.
bool captureCrashReportEvent(const char *type, const char *value, const std::string &description, bool handled);
// Writes a test event, waits 5 s and aborts the process; false while the provider does not run.
bool crashHandlingProviderTestCrash();
void initCrashDumpInfo(int argc, const char *const *argv, const char *versionBanner, const char *productName,
                       bool flag);
bool setCrashDumpDirectory(const char *folder);
void appendCrashDumpLine(const char *line);
const std::string &crashDumpInfo();

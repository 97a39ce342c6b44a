// Crash reporting, crash-dump information, the HTTP layer and update checks as start-up uses them.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <string>

#include <cstddef>

constexpr size_t tagKeyMaxLength = 32;
constexpr size_t tagValueMaxLength = 200;

// False for the crash-report process (its command line holds "--vx-crash-rpt", in any case).
bool useCrashHandlingProvider(int argc, const char *const *argv);
// Reports go to ".crash-db" in the folder, each with the log file (relative to the folder) copied beside it.
bool initCrashHandlingProvider(const std::string &platformPrefDir, const std::string &defaultLogFilePath);
bool shutdownCrashHandlingProvider();
// Keys up to tagKeyMaxLength bytes, values up to tagValueMaxLength; false while the provider does not run.
bool crashHandlingProviderSetTag(const std::string &key, const std::string &value);
bool crashHandlingProviderSetContext(const std::string &key, const std::map<std::string, std::string> &context);
// Sets a named context from a JSON object (anything else fails the assertion); integers become 32-bit.
bool crashHandlingProviderSetContext_Sentry(const std::string &name, const nlohmann::json &context);
// A JSON value as reports hold it: integers read as signed 32-bit, binary values null.
nlohmann::json mapJsonToSentryValue(const nlohmann::json &value);
// An object converted member by member; null for anything that is no object.
nlohmann::json mapJsonObjectToSentryValue(const nlohmann::json &value);
// A handled event written as a report of its own; false while the provider does not run.
bool captureCrashReportEvent(const char *type, const char *value, const std::string &description, bool handled);
// Writes a test event, waits 5 s and aborts the process; false while the provider does not run.
bool crashHandlingProviderTestCrash();
// The fallback when the provider did not start: records the launch information.
void setupExceptionHandler(int argc, const char *const *argv, const char *versionBanner, const char *productName,
                           bool flag);
// Later reports go to ".crash-db" in this folder (the configuration folder, known once the command line is read).
bool setExceptionHandlerDirectory(const char *folder);
void appendCrashDumpLine(const char *line);
const std::string &crashDumpInfo();

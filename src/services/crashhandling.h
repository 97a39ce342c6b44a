// Crash reporting, crash-dump information, the HTTP layer and update checks as start-up uses them.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>

#include <cstddef>

constexpr size_t tagKeyMaxLength = 32;
constexpr size_t tagValueMaxLength = 200;

// False for the crash-report process (its command line holds "--vx-crash-rpt", in any case).
bool useCrashHandlingProvider(int argc, const char *const *argv);
// Reports go to ".crash-db" in the preference folder, each with the log file (relative to it) copied beside it.
bool initCrashHandlingProvider(const std::string &platformPrefDir, const std::string &defaultLogFilePath);
bool shutdownCrashHandlingProvider();
// Keys up to tagKeyMaxLength bytes, values up to tagValueMaxLength; false while the provider does not run.
bool crashHandlingProviderSetTag(const std::string &key, const std::string &value);
// False while the provider does not run; otherwise as crashHandlingProviderSetContext_Sentry.
bool crashHandlingProviderSetContext(const std::string &name, const nlohmann::json &context);
// Sets a named context from a JSON object (anything else fails the assertion); integers become 32-bit.
bool crashHandlingProviderSetContext_Sentry(const std::string &name, const nlohmann::json &context);
// A JSON value as reports hold it: integers read as signed 32-bit, binary values null.
nlohmann::json mapJsonToSentryValue(const nlohmann::json &value);
// An object converted member by member; null for anything that is no object.
nlohmann::json mapJsonObjectToSentryValue(const nlohmann::json &value);
// A non-fatal event written as a report of its own, with the calling thread's stack when asked for and the
// data object (when given) on its mechanism; false while the provider does not run.
bool captureCrashReportEvent(const char *type, const char *value, const std::string &description, bool withStackTrace,
                             bool handled, const nlohmann::json *data);
// Writes a test event, waits 5 s and aborts the process; false while the provider does not run.
bool crashHandlingProviderTestCrash();
// The fallback when the provider did not start: records the launch information.
void setupExceptionHandler(int argc, const char *const *argv, const char *versionBanner, const char *productName,
                           bool flag);
// Reports stay where the provider started them: does nothing.
bool setExceptionHandlerDirectory(const char *folder);
void appendCrashDumpLine(const char *line);
const std::string &crashDumpInfo();

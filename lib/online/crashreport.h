// The crash-report layer of this platform (no crash-reporting kit is available here): it keeps tags,
// contexts and breadcrumbs, and when the process dies of a fatal signal, an uncaught exception or
// std::terminate it writes one report file into its database folder: the state above, the signal, the
// time, the symbolised stack of the crashing thread (and, for an exception, of the place it was thrown),
// with a copy of the run's log beside it.
// Then the signal ends the process as it would have. It sends nothing anywhere.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace crashreport
{
struct Options
{
	std::string databasePath;   // the folder reports go to (made when the first report is written)
	std::string attachmentPath; // named in every report and copied beside a crash report (the run's log file)
	std::string release;
	std::string environment;
	size_t maxBreadcrumbs = 60;
};

// Installs the handlers (fatal signals on a stack of their own, std::terminate); false when the folder
// cannot hold a report's name.
bool init(const Options &options);
void close();
bool running();
// Moves where later reports go and which log file they name (the configuration folder is known only
// after the command line is read); false, keeping the old folder, when the new one cannot be used.
bool moveTo(const std::string &databasePath, const std::string &attachmentPath);
void setTag(const std::string &key, const std::string &value);
void setContext(const std::string &name, const nlohmann::json &context);
void removeContext(const std::string &name);
// A breadcrumb object ("type", "category", "data", ...); the layer adds its "timestamp" and keeps the
// newest up to the limit.
void addBreadcrumb(nlohmann::json breadcrumb);
// A handled event: written at once as a report of its own, its exception with the calling thread's stack (frames
// as a crash report's "stack") when asked for; true when it was written.
bool captureEvent(const std::string &type, const std::string &value, const nlohmann::json &mechanism,
                  bool withStackTrace = false);

} // namespace crashreport

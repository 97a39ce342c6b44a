#include "lib/online/crashreport.h"

#include <csignal>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace crashreport
{
namespace
{
const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::mutex stateMutex;
bool isRunning = false;
Options current;
std::map<std::string, std::string> tags;
nlohmann::json contexts = nlohmann::json::object();
std::deque<nlohmann::json> breadcrumbs;
unsigned eventCount = 0;

// What the signal handler writes: the report prefix and the file path, rendered whenever the state
// changes, so the handler itself only opens, writes and closes.
constexpr size_t kReportBufferSize = 256 * 1024;
char reportBuffer[kReportBufferSize];
volatile size_t reportLength = 0;
char reportPath[4096];

nlohmann::json stateJson()
{
	nlohmann::json state = {{"release", current.release},
	                        {"environment", current.environment},
	                        {"attachments", {current.attachmentPath}},
	                        {"tags", tags},
	                        {"contexts", contexts},
	                        {"breadcrumbs", nlohmann::json(breadcrumbs)}};
	return state;
}

void renderForSignal()
{
	std::string text = stateJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
	text = "{\"state\":" + text + ",\"signal\":";
	// The report is never left half-current: the length drops to 0 while the text changes.
	reportLength = 0;
	size_t length = std::min(text.size(), kReportBufferSize);
	std::memcpy(reportBuffer, text.data(), length);
	reportLength = length;
}

void writeDigits(int fd, long value)
{
	char digits[24];
	int n = 0;
	if (value < 0)
	{
		(void)!write(fd, "-", 1);
		value = -value;
	}
	do
	{
		digits[n++] = static_cast<char>('0' + value % 10);
		value /= 10;
	} while (value > 0 && n < 23);
	while (n > 0)
		(void)!write(fd, &digits[--n], 1);
}

void onFatalSignal(int signal)
{
	int fd = open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd >= 0)
	{
		size_t length = reportLength;
		if (length > 0)
			(void)!write(fd, reportBuffer, length);
		else
			(void)!write(fd, "{\"signal\":", 10);
		writeDigits(fd, signal);
		(void)!write(fd, "}\n", 2);
		::close(fd);
	}
	// The default action ends the process with the same signal.
	std::signal(signal, SIG_DFL);
	raise(signal);
}

std::string reportFileName(const char *kind)
{
	return current.databasePath + "/" + kind + "-" + std::to_string(std::time(nullptr)) + "-" +
	       std::to_string(getpid());
}

// Makes the folder and points the crash report's path into it; the caller holds the lock.
bool useFolder(const std::string &databasePath)
{
	std::error_code ec;
	std::filesystem::create_directories(databasePath, ec);
	if (ec || !std::filesystem::is_directory(databasePath))
		return false;
	const std::string previous = current.databasePath;
	current.databasePath = databasePath;
	const std::string path = reportFileName("crash") + ".json";
	if (path.size() >= sizeof(reportPath))
	{
		current.databasePath = previous;
		return false;
	}
	// The handler reads the path only while the report text is current; drop it during the change.
	reportLength = 0;
	std::memcpy(reportPath, path.c_str(), path.size() + 1);
	return true;
}
} // namespace

bool init(const Options &options)
{
	std::lock_guard<std::mutex> lock(stateMutex);
	const Options previous = current;
	current = options;
	if (!useFolder(options.databasePath))
	{
		current = previous;
		return false;
	}
	renderForSignal();
	for (int signal : kFatalSignals)
		std::signal(signal, onFatalSignal);
	isRunning = true;
	return true;
}

void close()
{
	std::lock_guard<std::mutex> lock(stateMutex);
	if (!isRunning)
		return;
	for (int signal : kFatalSignals)
		std::signal(signal, SIG_DFL);
	isRunning = false;
	tags.clear();
	contexts = nlohmann::json::object();
	breadcrumbs.clear();
}

bool moveTo(const std::string &databasePath, const std::string &attachmentPath)
{
	std::lock_guard<std::mutex> lock(stateMutex);
	if (!isRunning || !useFolder(databasePath))
		return false;
	current.attachmentPath = attachmentPath;
	renderForSignal();
	return true;
}

bool running()
{
	std::lock_guard<std::mutex> lock(stateMutex);
	return isRunning;
}

void setTag(const std::string &key, const std::string &value)
{
	std::lock_guard<std::mutex> lock(stateMutex);
	tags[key] = value;
	renderForSignal();
}

void setContext(const std::string &name, const nlohmann::json &context)
{
	std::lock_guard<std::mutex> lock(stateMutex);
	contexts[name] = context;
	renderForSignal();
}

void removeContext(const std::string &name)
{
	std::lock_guard<std::mutex> lock(stateMutex);
	contexts.erase(name);
	renderForSignal();
}

void addBreadcrumb(nlohmann::json breadcrumb)
{
	std::lock_guard<std::mutex> lock(stateMutex);
	if (!breadcrumb.is_object())
		return;
	breadcrumb["timestamp"] = std::time(nullptr);
	breadcrumbs.push_back(std::move(breadcrumb));
	while (breadcrumbs.size() > current.maxBreadcrumbs)
		breadcrumbs.pop_front();
	renderForSignal();
}

bool captureEvent(const std::string &type, const std::string &value, const nlohmann::json &mechanism)
{
	std::lock_guard<std::mutex> lock(stateMutex);
	if (!isRunning)
		return false;
	nlohmann::json report = {{"state", stateJson()},
	                         {"exception", {{"type", type}, {"value", value}, {"mechanism", mechanism}}}};
	const std::string path = reportFileName("event") + "-" + std::to_string(++eventCount) + ".json";
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
	return static_cast<bool>(out);
}
} // namespace crashreport

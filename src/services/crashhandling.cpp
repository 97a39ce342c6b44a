// The crash-handling provider over our own crash-report layer (reports are written into ".crash-db"
// of the configuration folder), the crash-dump fallback lines, and rich presence, not started yet.
#include "src/services/crashhandling.h"

#include "lib/framework/debug.h"
#include "lib/framework/launchinfo.h"
#include "lib/framework/notbuilt.h"
#include "lib/framework/timeutil.h"
#include "lib/framework/version.h"
#include "lib/online/crashreport.h"

#include <physfs.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <strings.h>
#include <thread>

namespace
{
bool providerStarted = false;
std::string dumpInfo;
std::string logFileRelativePath; // the run's log file, relative to the folder reports go to

std::string withSeparator(std::string folder)
{
	if (folder.empty() || folder.back() != '/')
		folder += '/';
	return folder;
}
} // namespace

bool shouldInitCrashHandlingProvider(int argc, const char *const *argv)
{
	for (int i = 0; i < argc; ++i)
	{
		if (argv[i] && strcasecmp(argv[i], "--vx-crash-rpt") == 0)
			return false;
	}
	return true;
}

bool initCrashHandlingProvider(const std::string &prefDir, const std::string &logPath, bool)
{
	ASSERT_OR_RETURN(true, !providerStarted, "Called more than once");
	if (!debugAssert(!prefDir.empty(), "platformPrefDir must not be empty") ||
	    !debugAssert(!logPath.empty(), "defaultLogFilePath must not be empty"))
	{
		providerStarted = false;
		return false;
	}
	const std::string base = withSeparator(prefDir);
	logFileRelativePath = logPath;
	crashreport::Options options;
	options.databasePath = base + ".crash-db";
	options.attachmentPath = base + logPath;
	options.release = getReleaseIdentifier();
	options.environment = getReleaseChannel();
	options.maxBreadcrumbs = 60;
	providerStarted = crashreport::init(options);
	if (providerStarted)
		VX_NOT_BUILT_YET("SentryCrashHandlerActivitySink");
	return providerStarted;
}

void shutdownCrashHandlingProvider()
{
	ASSERT_OR_RETURN(, providerStarted, "Already shut-down");
	crashreport::close();
	providerStarted = false;
}

bool crashHandlingProviderSetTag(const std::string &key, const std::string &value)
{
	ASSERT_OR_RETURN(false, key.size() <= 32, "Maximum key length exceeded");
	ASSERT_OR_RETURN(false, value.size() <= 200, "Maximum value length exceeded");
	if (!providerStarted)
		return false;
	crashreport::setTag(key, value);
	return true;
}

bool crashHandlingProviderSetContext(const std::string &name, const std::map<std::string, std::string> &context)
{
	if (!providerStarted)
		return false;
	crashreport::setContext(name, nlohmann::json(context));
	return true;
}

bool captureCrashReportEvent(const char *type, const char *value, const std::string &description, bool handled)
{
	if (!providerStarted)
		return false;
	nlohmann::json mechanism = {{"type", "generic"}, {"handled", handled}};
	if (!description.empty())
		mechanism["description"] = description;
	return crashreport::captureEvent(type ? type : "", value ? value : "", mechanism);
}

bool crashHandlingProviderTestCrash()
{
	if (!providerStarted)
		return false;
	captureCrashReportEvent("crashHandlingProviderTestCrash", "testexception", "Test crash initiated", true);
	std::this_thread::sleep_for(std::chrono::seconds(5));
	std::abort();
}

void initCrashDumpInfo(int argc, const char *const *argv, const char *, const char *, bool)
{
	LaunchInfo::initialize(argc, argv);
}

// The configuration folder (a --configdir one included) holds the run's log file: reports follow it there.
bool setCrashDumpDirectory(const char *folder)
{
	if (!providerStarted || folder == nullptr || *folder == '\0')
		return true;
	const std::string base = withSeparator(folder);
	return crashreport::moveTo(base + ".crash-db", base + logFileRelativePath);
}

void appendCrashDumpLine(const char *line)
{
	char stamp[16];
	std::time_t now = std::time(nullptr);
	std::tm local{};
	localtime_r(&now, &local);
	strftime(stamp, sizeof(stamp), "%H:%M:%S", &local);
	dumpInfo += std::string("[") + stamp + "]" + line + "\n";
}

const std::string &crashDumpInfo()
{
	return dumpInfo;
}

void discordInitialise()
{
	VX_NOT_BUILT_YET("discordInitialise");
}

void discordPerFrame()
{
	VX_NOT_BUILT_YET("discordPerFrame");
}

void discordShutdown()
{
	VX_NOT_BUILT_YET("discordShutdown");
}

namespace VxInfoManager
{
namespace
{
void (*compatResultsHandler)(CompatCheckResults) = nullptr;
}

void initialize()
{
	PHYSFS_mkdir("cache");
	VX_NOT_BUILT_YET("VxInfoManager::initialize");
}

// The receiver is kept for the compatibility check, which hands it the results once they are known.
void setCompatCheckResultsHandler(void (*handler)(CompatCheckResults))
{
	compatResultsHandler = handler;
}
} // namespace VxInfoManager

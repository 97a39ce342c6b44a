// No crash-report kit exists on this platform: the provider never starts, the fallback only keeps
// the crash-dump lines, and rich presence has nothing to start yet.
#include "src/services/crashhandling.h"

#include "lib/framework/debug.h"
#include "lib/framework/launchinfo.h"
#include "lib/framework/notbuilt.h"
#include "lib/framework/timeutil.h"

#include <physfs.h>

#include <ctime>
#include <strings.h>

namespace
{
bool providerStarted = false;
std::string dumpInfo;
}

bool shouldInitCrashHandlingProvider(int argc, const char *const *argv)
{
	for (int i = 0; i < argc; ++i)
	{
		if (argv[i] && strcasecmp(argv[i], "--vx-crash-rpt") == 0)
			return false;
	}
	return true;
}

bool initCrashHandlingProvider(const std::string &, const std::string &, bool)
{
	providerStarted = false;
	return providerStarted;
}

void shutdownCrashHandlingProvider()
{
	providerStarted = false;
}

void crashHandlingProviderSetTag(const std::string &, const std::string &)
{
}

void crashHandlingProviderSetContext(const std::string &, const std::map<std::string, std::string> &)
{
}

void initCrashDumpInfo(int argc, const char *const *argv, const char *, const char *, bool)
{
	LaunchInfo::initialize(argc, argv);
}

bool setCrashDumpDirectory(const char *)
{
	return true;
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
}

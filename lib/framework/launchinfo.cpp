// Launch information from /proc: the executable path and the parent-process chain.
#include "lib/framework/launchinfo.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace
{
// Records which executable is running and which processes led to its start. LaunchInfo::initialize
// fills the single shared instance once; the static getters then read it. Paths come from the
// /proc links, and parents are followed through the stat files until the chain ends. Until then
// the instance holds this placeholder, so the getters have something to return.
const char *const notInitialized = "<not initialized>";

int64_t lastSlash(const std::string &path)
{
	const auto pos = path.rfind('/');
	return pos == std::string::npos ? -1 : static_cast<int64_t>(pos);
}

// readlink into a growing buffer; empty when the link cannot be read.
std::string readLink(const std::string &link)
{
	std::vector<char> buffer(1024);
	for (;;)
	{
		const ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
		if (length < 0)
		{
			return {};
		}
		// readlink cuts a long target without saying so. A completely filled buffer may therefore
		// be incomplete and is retried at twice the size.
		if (static_cast<size_t>(length) < buffer.size())
		{
			return std::string(buffer.data(), static_cast<size_t>(length));
		}
		buffer.resize(buffer.size() * 2);
	}
}

// Gives 0 when the file cannot be read or parsed, which ends the walk in walkAncestors. From "42
// (a) b) S 7" it reads state 'S' and parent 7.
int32_t procParentOf(int32_t pid)
{
	std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
	std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
	// The command name in field 2 may hold blanks and parentheses: fields 3 on follow the last ')'.
	const auto close = content.rfind(')');
	if (close == std::string::npos)
	{
		return 0;
	}
	char state = 0;
	int parent = 0;
	if (sscanf(content.c_str() + close + 1, " %c %d", &state, &parent) != 2)
	{
		return 0;
	}
	return parent;
}

std::string procImagePathOf(int32_t pid)
{
	return readLink("/proc/" + std::to_string(pid) + "/exe");
}
} // namespace

// Returns the path's length without a terminator, or -1 on failure. Nothing is written when `out`
// is null or too small, so callers can ask for the length first. For "/usr/bin/app" the result is
// 12 and the directory length 8.
int64_t getExecutablePath(char *out, size_t capacity, int64_t *dirnameLength)
{
	const std::string link = readLink("/proc/self/exe");
	if (link.empty())
	{
		return -1;
	}
	char *resolved = realpath(link.c_str(), nullptr);
	if (resolved == nullptr)
	{
		return -1;
	}
	const size_t length = strlen(resolved);
	if (length <= capacity && out != nullptr)
	{
		memcpy(out, resolved, length);
		if (dirnameLength != nullptr)
		{
			const char *slash = strrchr(resolved, '/');
			if (slash != nullptr)
			{
				*dirnameLength = slash - resolved;
			}
		}
	}
	// realpath allocated this string with malloc, so it is released here.
	free(resolved);
	return static_cast<int64_t>(length);
}

LaunchInfo::LaunchInfo()
{
	currentProcess = {0, notInitialized, -1};
	// Keeps `ancestors` from being empty, because getParentImageName calls front() without a
	// check.
	ancestors.push_back(currentProcess);
}

LaunchInfo &LaunchInfo::instance()
{
	static LaunchInfo info;
	return info;
}

void LaunchInfo::initialize(int, const char *const *)
{
	instance()._initialize();
}

const ProcessDetails &LaunchInfo::getCurrentProcessDetails()
{
	return instance().currentProcess;
}

const std::string &LaunchInfo::getParentImageName()
{
	return instance().ancestors.front().imagePath;
}

const std::vector<ProcessDetails> &LaunchInfo::getAncestorProcesses()
{
	return instance().ancestors;
}

std::vector<ProcessDetails> LaunchInfo::walkAncestors(int32_t firstParent, const ProcessQueries &queries)
{
	std::vector<ProcessDetails> result;
	std::set<int32_t> visited;
	// Ends at pid 0 or at a pid already seen, so a loop in the reported parents cannot run
	// forever. Parents 50, 7, 1, 0 give three entries, nearest first.
	for (int32_t pid = firstParent; pid != 0 && visited.insert(pid).second; pid = queries.parentOf(pid))
	{
		ProcessDetails details;
		details.pid = pid;
		details.imagePath = queries.imagePathOf(pid);
		details.dirnameLength = lastSlash(details.imagePath);
		result.push_back(std::move(details));
	}
	if (result.empty())
	{
		result.push_back({0, "<unknown>", -1});
	}
	return result;
}

void LaunchInfo::_initialize()
{
	if (initialized)
	{
		return;
	}
	currentProcess.pid = static_cast<int32_t>(getpid());
	const int64_t length = getExecutablePath(nullptr, 0);
	if (length > 0)
	{
		std::string path(static_cast<size_t>(length) + 1, '\0');
		int64_t dirname = -1;
		// The path is taken over only if the second call reports the same length; otherwise the
		// placeholder stays.
		if (getExecutablePath(path.data(), path.size(), &dirname) == length)
		{
			path.resize(static_cast<size_t>(length));
			currentProcess.imagePath = std::move(path);
			currentProcess.dirnameLength = dirname;
		}
	}
	// Replaces the vector's contents, so a reference from getParentImageName must not be kept
	// across this step.
	ancestors = walkAncestors(static_cast<int32_t>(getppid()), {procParentOf, procImagePathOf});
	initialized = true;
}

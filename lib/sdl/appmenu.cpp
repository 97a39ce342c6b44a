// Without application bundles there is no Help menu; the Frameworks folder is derived from the
// executable's path in the same way a bundle lays it out.
#include "lib/sdl/appmenu.h"

#include "lib/framework/notbuilt.h"

#include <unistd.h>
#include <vector>

bool cocoaAddHelpMenu()
{
	// The Help menu's handler object, its two document items and their alerts need the macOS application menu.
	VX_NOT_BUILT_YET("macOS Help menu (no application menu bar on this system)");
	return false;
}

std::string cocoaGetExecutablePath()
{
	// The system's own report of the running program here is /proc/self/exe; the buffer grows until the path fits.
	std::vector<char> buffer(1024, '\0');
	for (;;)
	{
		ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
		if (n < 0)
			return {};
		if (static_cast<size_t>(n) < buffer.size())
			return std::string(buffer.data(), static_cast<size_t>(n));
		buffer.resize(buffer.size() * 2);
	}
}

std::string frameworksPathForExecutable(const std::string &executable, const char *fileName)
{
	std::string path = executable;
	for (int i = 0; i < 2; ++i)
	{
		size_t slash = path.rfind('/');
		if (slash != std::string::npos)
			path.erase(slash);
	}
	if (path.empty())
		return {};
	path += "/Frameworks/";
	if (fileName)
		path += fileName;
	return path;
}

std::string cocoaGetFrameworksPath(const char *fileName)
{
	std::string executable = cocoaGetExecutablePath();
	if (executable.empty())
		return {};
	return frameworksPathForExecutable(executable, fileName);
}

// Links and folders open through xdg-open; a file is revealed through the freedesktop file-manager
// interface when a file manager offers it, else its folder is opened.
#include "lib/framework/platformglue.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <physfs.h>
#include <utf8.h>

extern char **environ;

namespace
{
constexpr int OpenerWaitSteps = 300; // 10 ms each

bool validText(const char *text)
{
	return utf8::is_valid(text, text + std::strlen(text));
}

// Runs a program with the given arguments (no shell). True when it exited with status 0, or is still
// running after a few seconds (a handler that stays open); it is then reaped in the background.
bool runDesktopCommand(const std::vector<std::string> &args)
{
	std::vector<char *> argv;
	for (const std::string &a : args)
	{
		argv.push_back(const_cast<char *>(a.c_str()));
	}
	argv.push_back(nullptr);
	pid_t pid = 0;
	if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
	{
		return false;
	}
	for (int i = 0; i < OpenerWaitSteps; ++i)
	{
		int status = 0;
		const pid_t r = waitpid(pid, &status, WNOHANG);
		if (r == pid)
		{
			return WIFEXITED(status) && WEXITSTATUS(status) == 0;
		}
		if (r < 0)
		{
			return false;
		}
		usleep(10000);
	}
	std::thread(
	    [pid]
	    {
		    int status = 0;
		    waitpid(pid, &status, 0);
	    })
	    .detach();
	return true;
}

// A path never reaches the opener looking like an option.
std::string asArgument(const std::string &path)
{
	return (!path.empty() && path[0] == '-') ? "./" + path : path;
}

std::string fileUri(const std::string &path)
{
	static const char hex[] = "0123456789ABCDEF";
	std::string uri = "file://";
	for (unsigned char c : path)
	{
		if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
		{
			uri += char(c);
		}
		else
		{
			uri += '%';
			uri += hex[c >> 4];
			uri += hex[c & 0xF];
		}
	}
	return uri;
}

std::string absolutePath(const std::string &path)
{
	if (!path.empty() && path[0] == '/')
	{
		return path;
	}
	char cwd[4096];
	return getcwd(cwd, sizeof(cwd)) ? std::string(cwd) + "/" + path : path;
}
} // namespace

bool cocoaOpenURL(const char *url)
{
	if (url == nullptr || url[0] == '\0' || url[0] == '-' || !validText(url))
	{
		return false;
	}
	return runDesktopCommand({"xdg-open", url});
}

bool cocoaOpenFolder(const char *path)
{
	if (path == nullptr || path[0] == '\0' || !validText(path))
	{
		return false;
	}
	return runDesktopCommand({"xdg-open", asArgument(path)});
}

bool cocoaSelectFileInFinder(const char *path)
{
	if (path == nullptr || path[0] == '\0' || !validText(path))
	{
		return false;
	}
	const std::string file = absolutePath(path);
	if (runDesktopCommand({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.FileManager1",
	                       "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
	                       "array:string:" + fileUri(file), "string:"}))
	{
		return true;
	}
	const size_t slash = file.find_last_of('/');
	const std::string folder = slash == 0 ? "/" : file.substr(0, slash);
	return runDesktopCommand({"xdg-open", asArgument(folder)});
}

bool cocoaOpenUserCrashReportFolder()
{
	const char *writeDir = PHYSFS_isInit() ? PHYSFS_getWriteDir() : nullptr;
	if (writeDir == nullptr)
	{
		return false;
	}
	std::string logs = writeDir;
	if (!logs.empty() && logs.back() != '/')
	{
		logs += '/';
	}
	logs += "logs";
	return cocoaOpenFolder(logs.c_str());
}

bool cocoaSetFileQuarantineAttribute(const char *)
{
	return false;
}

bool cocoaTransformProcessType(int)
{
	return false;
}

bool cocoaTransformToBackgroundApplication()
{
	return cocoaTransformProcessType(2);
}

bool cocoaIsOperatingSystemAtLeastVersion(int, int)
{
	return false;
}

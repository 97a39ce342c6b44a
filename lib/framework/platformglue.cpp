// Links and folders open through xdg-open and link schemes are registered through xdg-mime; a file is
// revealed through the freedesktop file-manager interface when a file manager offers it, else its folder is opened.
#include "lib/framework/platformglue.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <physfs.h>
#include <utf8.h>

// Starts desktop helper programs and answers from their exit status. The entry points check their
// text first, then pass a program name and its arguments to runDesktopCommand, which holds the
// caller for up to about three seconds while the helper runs. platformRegisterUrlScheme works in
// steps that each need the one before: the folder, the entry file, then the choice of default
// handler.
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
		// The pointers borrow the strings in args, which outlive the spawn call; the cast is there
		// because posix_spawnp takes non-const pointers.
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
		// With WNOHANG the result is 0 while the child still runs, its pid once it is reaped, and
		// -1 on error.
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
	// Something must still wait for the child, or it would stay a zombie after it exits.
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
	// As unsigned char, bytes above 0x7F are valid for isalnum and give a table index from 0 to
	// 15. A space becomes %20, and the bytes C3 A9 become %C3%A9.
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
	// The opener would read a leading '-' as an option. A link is refused here, since the "./"
	// that asArgument puts before a path would change what the link means.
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
	// --print-reply makes dbus-send wait for the answer, so a missing file manager shows up as a
	// failed exit status. dbus-send splits array values at commas, which fileUri has turned into
	// %2C.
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

namespace
{
// A desktop entry's Exec value: the program path in double quotes, with the characters the quoting
// reserves escaped, so no path can add an argument or a field code of its own.
std::string quotedExecArgument(const std::string &path)
{
	std::string quoted = "\"";
	for (char c : path)
	{
		if (c == '"' || c == '`' || c == '$' || c == '\\')
		{
			quoted += '\\';
		}
		// A single % starts a field code, so a literal one is doubled: "a%u" becomes "a%%u".
		if (c == '%')
		{
			quoted += '%';
		}
		quoted += c;
	}
	return quoted + "\"";
}

bool plainSchemeName(const std::string &scheme)
{
	if (scheme.empty() || scheme.size() > 64)
	{
		return false;
	}
	for (unsigned char c : scheme)
	{
		// The name becomes a file name and part of the entry's text, so '/', ';', spaces and line
		// breaks have to stay out.
		if (!std::isalnum(c) && c != '-' && c != '.' && c != '+')
		{
			return false;
		}
	}
	return true;
}

std::string userApplicationsFolder()
{
	const char *dataHome = getenv("XDG_DATA_HOME");
	// Relative values are passed over here and for HOME; an empty result tells the caller that
	// there is no folder.
	if (dataHome != nullptr && dataHome[0] == '/')
	{
		return std::string(dataHome) + "/applications";
	}
	const char *home = getenv("HOME");
	if (home == nullptr || home[0] != '/')
	{
		return std::string();
	}
	return std::string(home) + "/.local/share/applications";
}

bool foldersExist(const std::string &path)
{
	std::error_code error;
	// Creates whatever is missing. The call returns false for a folder that already exists, so
	// only the error code tells of a failure.
	std::filesystem::create_directories(path, error);
	return !error;
}

bool writeByRename(const std::string &path, const std::string &text)
{
	const std::string temporary = path + ".tmp";
	FILE *out = fopen(temporary.c_str(), "wb");
	if (out == nullptr)
	{
		return false;
	}
	const bool written = fwrite(text.data(), 1, text.size(), out) == text.size();
	// fclose comes first so that the file is closed on every route, and because buffered bytes may
	// fail to be written only then. The rename replaces an existing entry in one step.
	if (fclose(out) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0)
	{
		remove(temporary.c_str());
		return false;
	}
	return true;
}
} // namespace

bool platformRegisterUrlScheme(const std::string &scheme, const std::string &displayName)
{
	if (!plainSchemeName(scheme) || !validText(displayName.c_str()) ||
	    displayName.find_first_of("\r\n") != std::string::npos)
	{
		return false;
	}
	char program[4096];
	const ssize_t length = readlink("/proc/self/exe", program, sizeof(program) - 1);
	const std::string folder = userApplicationsFolder();
	if (length <= 0 || folder.empty() || !foldersExist(folder))
	{
		return false;
	}
	// readlink adds no terminator; the size passed to it kept one byte free for this one.
	program[length] = '\0';
	if (!validText(program) || std::strpbrk(program, "\r\n") != nullptr)
	{
		return false;
	}
	const std::string entryName = scheme + ".desktop";
	const std::string entry = "[Desktop Entry]\nName=" + displayName + "\nExec=" + quotedExecArgument(program) +
	                          " %u\nType=Application\nNoDisplay=true\nCategories=Game;\nMimeType=x-scheme-handler/" +
	                          scheme + ";\n";
	if (!writeByRename(folder + "/" + entryName, entry))
	{
		return false;
	}
	return runDesktopCommand({"xdg-mime", "default", entryName, "x-scheme-handler/" + scheme});
}

#include "spawn_program.h"

#include "tests/online/httpsserver.h"

#include <curl/curl.h>
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

RunningProgram spawnVexmoor(const std::vector<std::string> &args, const std::string &outputPath, bool unsetDisplay)
{
	RunningProgram program;
	program.outputPath = outputPath;
	pid_t pid = fork();
	if (pid == 0)
	{
		FILE *out = freopen(outputPath.c_str(), "w", stdout);
		(void)out;
		dup2(STDOUT_FILENO, STDERR_FILENO);
		if (unsetDisplay)
		{
			unsetenv("DISPLAY");
			unsetenv("WAYLAND_DISPLAY");
		}
		// The game trusts libcurl's default bundle only: in a mount namespace of its own, a test's authority is that
		// bundle, and nothing else on the machine changes.
		if (const char *ca = std::getenv(trustedTestAuthorityVariable()); ca != nullptr && *ca != '\0')
		{
			const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
			const char *bundle = info != nullptr && info->age >= CURLVERSION_SEVENTH ? info->cainfo : nullptr;
			// Inside a chroot the root is no mount point and cannot be made private (EINVAL); such a root is
			// already set apart by whoever made it, so the bind stays in this namespace all the same.
			const auto privateRoot = []
			{ return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 || errno == EINVAL; };
			if (bundle == nullptr || unshare(CLONE_NEWNS) != 0 || !privateRoot() ||
			    mount(ca, bundle, nullptr, MS_BIND, nullptr) != 0)
			{
				perror("the test authority cannot stand in for the default certificate bundle");
				_exit(126);
			}
		}
		std::vector<char *> argv;
		argv.push_back(const_cast<char *>(VX_VEXMOOR_BIN));
		for (const auto &a : args)
			argv.push_back(const_cast<char *>(a.c_str()));
		argv.push_back(nullptr);
		execv(VX_VEXMOOR_BIN, argv.data());
		_exit(127);
	}
	program.pid = pid;
	return program;
}

std::string readTextFile(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

bool waitForText(const RunningProgram &program, const std::string &file, const std::string &text, int timeoutMs)
{
	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	while (std::chrono::steady_clock::now() < deadline)
	{
		if (readTextFile(file).find(text) != std::string::npos)
			return true;
		int status = 0;
		if (waitpid(program.pid, &status, WNOHANG) == program.pid)
			return readTextFile(file).find(text) != std::string::npos;
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	return false;
}

int stopVexmoor(RunningProgram &program, int signal, int timeoutMs)
{
	if (program.pid <= 0)
		return -1;
	kill(program.pid, signal);
	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	while (std::chrono::steady_clock::now() < deadline)
	{
		int status = 0;
		if (waitpid(program.pid, &status, WNOHANG) == program.pid)
		{
			program.pid = -1;
			return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	kill(program.pid, SIGKILL);
	waitpid(program.pid, nullptr, 0);
	program.pid = -1;
	return -1;
}

std::string makeTempFolder(const std::string &name)
{
	// VX_TEST_TMP lets several copies of one test run at once, each in its own folder.
	const char *root = std::getenv("VX_TEST_TMP");
	std::filesystem::path dir =
	    (root && *root ? std::filesystem::path(root) : std::filesystem::path(VX_TEST_BINARY_DIR) / "integration-tmp") /
	    name;
	std::filesystem::remove_all(dir);
	std::filesystem::create_directories(dir);
	return dir.string();
}

std::string findRunLog(const std::string &configDir)
{
	std::error_code ec;
	for (const auto &entry : std::filesystem::directory_iterator(std::filesystem::path(configDir) / "logs", ec))
	{
		std::string name = entry.path().filename().string();
		if (name.rfind("VXlog-", 0) == 0)
			return entry.path().string();
	}
	return {};
}

void writeLoopbackHostSettings(const std::string &configDir, const std::string &lobbyServer)
{
	std::filesystem::create_directories(configDir);
	// A host that is not listed looks up its public addresses for the presence's join code: at a closed loopback
	// port here, so that a test never reaches beyond this machine.
	std::ofstream(configDir + "/config") << "[General]\nportMapping=0\nlobbyserver=\"" << lobbyServer << "\"\n"
	                                     << "publicIPv4LookupService_Url=\"http://127.0.0.1:1/\"\n"
	                                     << "publicIPv4LookupService_JSONKey=ip\n"
	                                     << "publicIPv6LookupService_Url=\"http://127.0.0.1:1/\"\n"
	                                     << "publicIPv6LookupService_JSONKey=ip\n";
}

std::vector<std::string> tickChecksums(const std::string &configDir)
{
	std::vector<std::string> sums;
	std::ifstream in(std::filesystem::path(configDir) / "logs" / "syncverbose.txt", std::ios::binary);
	std::string line;
	while (std::getline(in, line))
	{
		if (line.rfind("--- game time ", 0) == 0)
			sums.push_back(line);
	}
	return sums;
}

std::string desyncReport(const std::string &configDir, const std::string &otherConfigDir)
{
	namespace fs = std::filesystem;
	auto linesOf = [](const fs::path &path)
	{
		std::vector<std::string> lines;
		std::ifstream in(path, std::ios::binary);
		for (std::string line; std::getline(in, line);)
			lines.push_back(line);
		return lines;
	};
	std::string report;
	std::error_code ec;
	for (const auto &entry : fs::directory_iterator(fs::path(configDir) / "logs", ec))
	{
		const std::string name = entry.path().filename().string();
		if (name.rfind("desync", 0) != 0)
			continue;
		const auto mine = linesOf(entry.path());
		const auto theirs = linesOf(fs::path(otherConfigDir) / "logs" / name);
		report += "\n" + (fs::path(configDir).filename() / name).string() + ": " + (mine.empty() ? "" : mine[0]) +
		          (theirs.empty() ? " (the other peer wrote none)" : "");
		// Line by line from the header on; the first few that differ.
		for (size_t i = 1, shown = 0; i < std::max(mine.size(), theirs.size()) && shown < 12 && !theirs.empty(); ++i)
		{
			const std::string a = i < mine.size() ? mine[i] : "(none)", b = i < theirs.size() ? theirs[i] : "(none)";
			if (a == b)
				continue;
			report += "\n  line " + std::to_string(i) + ": " + a + "\n       against: " + b;
			++shown;
		}
	}
	return report;
}

std::string tail(const std::string &text, size_t n)
{
	return text.size() > n ? text.substr(text.size() - n) : text;
}

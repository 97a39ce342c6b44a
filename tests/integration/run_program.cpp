/*
 * Joins the arguments into one shell command, drains its output through a pipe, then reads the
 * exit status.
 */
#include "run_program.h"

#include <fstream>

#include <array>
#include <cstdio>
#include <sys/wait.h>

static std::string shellQuote(const std::string &s)
{
	std::string out = "'";
	for (char c : s)
	{
		// Nothing escapes a quote inside single quotes, so close, add \' and reopen: a'b becomes
		// 'a'\''b'.
		if (c == '\'')
			out += "'\\''";
		else
			out += c;
	}
	return out + "'";
}

ProgramResult runVexmoor(const std::vector<std::string> &args, const std::string &extraEnv)
{
	// Left unquoted so the shell splits it into variable assignments or a wrapper such as timeout.
	std::string cmd = extraEnv + " " + shellQuote(VX_VEXMOOR_BIN);
	for (const auto &a : args)
		cmd += " " + shellQuote(a);
	cmd += " 2>&1";
	ProgramResult result;
	FILE *pipe = popen(cmd.c_str(), "r");
	if (!pipe)
		return result;
	std::array<char, 4096> buf{};
	size_t n;
	while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0)
		result.output.append(buf.data(), n);
	int status = pclose(pipe);
	// -1 also when a signal ended the shell.
	result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return result;
}

void writeFile(const std::filesystem::path &path, const std::string &text)
{
	std::filesystem::create_directories(path.parent_path());
	std::ofstream(path, std::ios::binary) << text;
}

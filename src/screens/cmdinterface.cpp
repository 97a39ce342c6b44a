// Command interface configuration; its threads come with the join and game-start screens.
#include "src/screens/cmdinterface.h"

#include "lib/framework/notbuilt.h"

#include <cstdarg>
#include <cstdio>
#include <unistd.h>

namespace
{
// Keeps the chosen command mode and socket path in file-level state, which the accessors hand
// back. Configuring replaces both, but is ignored while the running flag is set; the same flag
// gates writing and flushing output.
CmdInterfaceMode configuredMode = CmdInterfaceMode::Disabled;
std::string configuredPath;
bool running = false;
} // namespace

void cmdInterfaceConfigure(CmdInterfaceMode mode, const std::string &socketPath)
{
	if (running)
		return;
	configuredMode = mode;
	configuredPath = socketPath;
	if (mode == CmdInterfaceMode::UnixSocket && socketPath.empty())
	{
		// getcwd only serves the message. It fails if the directory does not fit the buffer, and
		// then the message goes out without it.
		char cwd[4096];
		if (getcwd(cwd, sizeof(cwd)))
			fprintf(stderr, "VXCMD INFO: No unix socket path specified - will create vexmoor.cmd.sock in: %s\n", cwd);
		else
			fprintf(stderr, "VXCMD INFO: No unix socket path specified - will create vexmoor.cmd.sock in the working "
			                "directory\n");
		configuredPath = "./vexmoor.cmd.sock";
	}
}

bool cmdInterfaceIsActive()
{
	// Tells only that a mode is configured, not that anything is running.
	return configuredMode != CmdInterfaceMode::Disabled;
}

CmdInterfaceMode cmdInterfaceMode()
{
	return configuredMode;
}

const std::string &cmdInterfaceSocketPath()
{
	return configuredPath;
}

// Without the input and output threads the interface does not run; nothing claims it does.
void startCmdInterfaceThreads()
{
	if (cmdInterfaceIsActive())
		VX_NOT_BUILT_YET("startCmdInterfaceThreads");
}

void cmdInterfaceThreadShutdown()
{
	// Mode and path are left alone, so the interface still counts as active afterwards.
	running = false;
}

void cmdInterfaceOutputf(const char *format, ...)
{
	if (!running)
		return;
	va_list ap;
	va_start(ap, format);
	vfprintf(stdout, format, ap);
	va_end(ap);
}

void cmdInterfaceFlushOutput()
{
	if (running)
		fflush(stdout);
}

// The host command interface: its configuration and per-frame steps.
#pragma once

#include <string>

// Declares the choice of command channel and the start, output and shutdown steps around it; an
// empty socket path gets a default only in UnixSocket mode.
enum class CmdInterfaceMode
{
	Disabled = 0,
	Stdin = 1,
	UnixSocket = 2
};

void cmdInterfaceConfigure(CmdInterfaceMode mode, const std::string &socketPath);
bool cmdInterfaceIsActive();
CmdInterfaceMode cmdInterfaceMode();
const std::string &cmdInterfaceSocketPath();
void startCmdInterfaceThreads();
void cmdInterfaceThreadShutdown();
void cmdInterfaceOutputf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void cmdInterfaceFlushOutput();

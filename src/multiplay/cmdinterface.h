// The host command interface: an outside controller drives a hosting process through command lines on standard
// input or one local-socket connection; the process answers with "VXCMD" lines, "VXEVENT" and "VXCHAT" lines and
// a one-line JSON room status.
//
// Who can reach it: only whoever started the process (its standard input) or can connect to the socket file,
// which is created with the process's permissions in a folder the operator chooses; it is off unless the command
// line switches it on, and only one controller connection is ever taken.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
// Start-up: the transport and its threads (in socket mode start-up waits here for the controller).
void cmdInterfaceThreadInit();
void cmdInterfaceThreadShutdown();
// One piece of output (whole lines), never cut.
void cmdInterfaceOutputStr(const std::string &text);
void cmdInterfaceOutputf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Once per frame, at the end of the main loop's frame: a deferred room status line.
void cmdInterfaceFrameUpdate();

// Bytes received from the controller, cut into lines at line feeds (a carriage return stays in the line). A line
// has no length limit: its bytes are held until its line feed arrives.
class CmdLineReader
{
public:
	// One read from the input; then the next complete line, if one is held, goes to `line` (else it is left empty).
	// False when the input ended or failed.
	bool getInputLine(int fd, bool isSocket, std::optional<std::string> &line);
	void append(const std::string &bytes);
	std::optional<std::string> extractLine();

private:
	std::vector<char> buffer;
	size_t held = 0, scan = 0;
};

// Parses one command line and posts its main-thread task (or its parse-error reply); false after "exit" and
// "shutdown now", after which no more lines are read.
bool cmdInterfaceDispatchLine(const std::string &line);

struct KickRedirectInfo;
// "type:port:spectator[:password]" as the controller writes a redirect; nothing when it is invalid.
std::optional<KickRedirectInfo> parseCmdInterfaceRedirectStringToRedirectInfo(const std::string &text);

struct NetworkTextMessage;
// The room status line: at once, or (defer) once at the end of the frame.
void cmdInterfaceOutputRoomStatusJSON(bool defer);
// The room status document without its framing.
std::string cmdInterfaceRoomStatusJSON();
// A chat line for the controller with its tag ("VXCHATLOB", "VXCHATCMD", "VXCHATGAM", "VXCHATSPC").
// The identity texts, when a caller has them already, are used instead of being computed again.
void cmdInterfaceLogChatMsg(const NetworkTextMessage &message, const char *prefix,
                            std::optional<std::string> identityHash = std::nullopt,
                            std::optional<std::string> publicKey = std::nullopt);
// A slot's fields as event lines write them: Base64 public key, its hash, "V" or "?", Base64 name, address.
struct CmdPlayerFields
{
	std::string pk, hash, verified, name, ip;
};
CmdPlayerFields cmdInterfacePlayerFields(uint32_t player);
// The event line of a player's free-chat permission set by the host ("Y" allowed, "N" not).
void cmdInterfaceOutputHostChatPermissions(uint32_t player, bool allowed);

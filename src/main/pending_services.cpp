// Plain stand-ins for network, lobby and mod-list services until their subsystems land.
#include "src/main/pending_services.h"

#include "lib/framework/debug.h"

#include <physfs.h>
#include <vector>

// Keeps host, lobby and default-AI settings in file-level variables: setters overwrite them
// without checking the value, and getters hand them back. The functions for replays, incoming
// messages, timeouts and level hooks do nothing or report that nothing is active, so their callers
// can run straight through. The values last as long as the process and are not written to disk
// here.
const char *NETgetDefaultLobbyServerName()
{
	return "https://lobby.vexmoor.invalid/lobby";
}

namespace
{
unsigned hostingPort = kDefaultGamePort;
bool hostingChatDefault = true;
std::string lobbyServerName = NETgetDefaultLobbyServerName();
bool preferIPv6 = true;
bool tcpNoDelay = true;
LobbyHostJoinOptions lobbyHostJoinOptions;
std::vector<std::string> lobbyAdminHashes;
std::vector<std::string> lobbyAdminKeys;
std::string defaultSkirmishAI = "nexus.js";
}

void NETsetHostingPort(unsigned port)
{
	hostingPort = port;
}

unsigned NETgetHostingPort()
{
	return hostingPort;
}

void NETsetHostingChatDefault(bool freeChat)
{
	hostingChatDefault = freeChat;
}

bool NETgetHostingChatDefault()
{
	return hostingChatDefault;
}

void NETsetAsyncJoinApprovalRequired(bool required)
{
	// Nothing is stored: the requirement is only logged, and false leaves no trace.
	if (required)
		debug(LOG_INFO, "Async join approval is required");
}

void NETflush()
{
}

void NETsetLobbyServerName(const std::string &name)
{
	lobbyServerName = name;
}

const std::string &NETgetLobbyServerName()
{
	// This is a reference to the stored string, so a later NETsetLobbyServerName changes what the
	// caller sees.
	return lobbyServerName;
}

void NETsetPreferIPv6(bool prefer)
{
	preferIPv6 = prefer;
}

bool NETgetPreferIPv6()
{
	return preferIPv6;
}

void NETsetTCPNoDelay(bool noDelay)
{
	tcpNoDelay = noDelay;
}

bool NETgetTCPNoDelay()
{
	return tcpNoDelay;
}

void NETsetLobbyHostJoinOptions(const LobbyHostJoinOptions &options)
{
	lobbyHostJoinOptions = options;
}

LobbyHostJoinOptions NETgetLobbyHostJoinOptions()
{
	return lobbyHostJoinOptions;
}

void NETmarkLobbyUnavailable(const std::string &infoLink)
{
	// Only logs the link; the stored lobby server name stays as it was.
	debug(LOG_INFO, "Lobby marked unavailable: %s", infoLink.c_str());
}

void addLobbyAdminIdentityHash(const std::string &hash)
{
	lobbyAdminHashes.push_back(hash);
}

void addLobbyAdminPublicKey(const std::string &key)
{
	lobbyAdminKeys.push_back(key);
}

void setDefaultSkirmishAI(const std::string &name)
{
	defaultSkirmishAI = name;
}

std::string resolveDefaultSkirmishAI()
{
	// An empty name counts as not set, so setting an empty string brings nexus.js back.
	return defaultSkirmishAI.empty() ? "nexus.js" : defaultSkirmishAI;
}

void recvMessage()
{
}

void flushQueuedDroidInfo()
{
}

void NETraiseConnectionTimeouts()
{
}

std::string NETreplaySaveStart(const char *, int, bool)
{
	// The empty path tells the caller that no replay file was started.
	return {};
}

void NETreplaySaveStop()
{
}

bool NETisReplayPlayback()
{
	return false;
}

void stopReplayPlayback()
{
}

void multiGameShutdown()
{
}

void loadFavoriteStructsFile(const char *fileName)
{
	if (!PHYSFS_exists(fileName))
		debug(LOG_INFO, "%s not found (or loadable)", fileName);
}

void saveFavoriteStructsFile(const char *)
{
}

// Services of the network core, lobby, replays and multiplayer rules that start-up calls.
// They stand here until those subsystems provide them in their own folders.
#pragma once

#include <cstdint>
#include <string>

constexpr int kDefaultGamePort = 2100;
constexpr const char *kDefaultIPv4LookupUrl = "https://ipv4.lookup.vexmoor.invalid/?format=json";
constexpr const char *kDefaultIPv6LookupUrl = "https://ipv6.lookup.vexmoor.invalid/?format=json";
const char *NETgetDefaultLobbyServerName();

void NETsetHostingPort(unsigned port);
unsigned NETgetHostingPort();
void NETsetHostingChatDefault(bool freeChat);
bool NETgetHostingChatDefault();
void NETsetAsyncJoinApprovalRequired(bool required);
void NETflush();
void NETsetLobbyServerName(const std::string &name);
const std::string &NETgetLobbyServerName();
void NETsetPreferIPv6(bool prefer);
bool NETgetPreferIPv6();
void NETsetTCPNoDelay(bool noDelay);
bool NETgetTCPNoDelay();
struct LobbyHostJoinOptions
{
	int32_t botProtection = 0;
	int32_t proxyAddresses = 0;
	int32_t hostingAddresses = 0;
};
void NETsetLobbyHostJoinOptions(const LobbyHostJoinOptions &options);
LobbyHostJoinOptions NETgetLobbyHostJoinOptions();
void NETmarkLobbyUnavailable(const std::string &infoLink);

void addLobbyAdminIdentityHash(const std::string &hash);
void addLobbyAdminPublicKey(const std::string &key);
void setDefaultSkirmishAI(const std::string &name);
std::string resolveDefaultSkirmishAI();

// Level loading, script and mission hooks that entering a game calls.
void recvMessage();
void flushQueuedDroidInfo();
void NETraiseConnectionTimeouts();
std::string NETreplaySaveStart(const char *subFolder, int maxReplays, bool multiplayer);
void NETreplaySaveStop();
bool NETisReplayPlayback();
void stopReplayPlayback();
void multiGameShutdown();
void loadFavoriteStructsFile(const char *fileName);
void saveFavoriteStructsFile(const char *fileName);

// State shared by the network core's files; not for users of the core.
#pragma once

#include "lib/netplay/connectionprovider.h"
#include "lib/netplay/netmessage.h"
#include "lib/netplay/netplay.h"

#include <array>
#include <memory>

struct NetCoreState
{
	std::shared_ptr<VxConnectionProvider> provider;
	std::unique_ptr<IListenSocket> listenSocket;
	std::unique_ptr<IConnectionPollGroup> pollGroup; // established connections
	std::array<IClientConnection *, MAX_CONNECTED_PLAYERS> connections{};
	std::array<uint32_t, MAX_CONNECTED_PLAYERS> invalidClaims{};
	uint16_t listenPort = 0;
	bool allowJoining = false;
	NetCoreHooks hooks;
};
NetCoreState &netCore();
// An event line for the host's controller through the core's hook (printf-style, whole lines).
void NETeventLinef(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Hosting listens now: "readyForJoins" goes out once no port mapping is in progress any more (netlisting.cpp).
void NETexpectReadyForJoins();
// Port mapping settled: sends the pending "readyForJoins".
void NETannounceReadyForJoins();

// Writes one framed message to a connection (queued for the writer thread); false on a write error.
bool NETwriteMessage(IClientConnection *conn, const NetMessage &message);
// Writes raw bytes (the join preamble answer) and flushes.
bool NETwriteRaw(IClientConnection *conn, const void *data, size_t size);

// Joining, host side (netjoin.cpp).
void NETacceptIncomingConnections();
void NETprocessPendingJoins();
void NETclosePendingJoins();

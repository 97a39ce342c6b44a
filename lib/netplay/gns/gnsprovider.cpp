// The GameNetworkingSockets provider, its resolved address and the error category of the library's result codes.
#include "lib/netplay/gns/gnsprovider.h"

#include "lib/framework/debug.h"
#include "lib/netplay/compression.h"
#include "lib/netplay/pendingwrites.h"
#include "lib/netplay/tcp/tcpprovider.h"

#include <fmt/core.h>

#include <stdexcept>

namespace gns
{
namespace
{
// Reached by the library's status callbacks, which are plain functions.
GNSConnectionProvider *connProvider = nullptr;
// The library starts once per process; a failed start is tried again by the next initialize(). Not std::call_once:
// an exception leaving it aborts the process with this system's C library.
std::mutex libraryInitMutex;
// Guarded by libraryInitMutex. It becomes true only after a successful start and shutdown() leaves
// it set, so a later initialize() does not start the library again.
bool libraryStarted = false;

constexpr const char *kResultMessages[] = {
	"No result", // 0
	"Success", // 1
	"Generic failure", // 2
	"No/failed network connection", // 3
	"Unknown error", // 4
	"Password/ticket is invalid", // 5
	"Same user logged in elsewhere", // 6
	"Protocol version is incorrect", // 7
	"A parameter is incorrect", // 8
	"File was not found", // 9
	"Called method busy - action not taken", // 10
	"Called object was in an invalid state", // 11
	"Name is invalid", // 12
	"Email is invalid", // 13
	"Name is not unique", // 14
	"Access is denied", // 15
	"Operation timed out", // 16
	"VAC2 banned", // 17
	"Account not found", // 18
	"SteamID is invalid", // 19
	"The requested service is currently unavailable", // 20
	"The user is not logged on", // 21
	"Request is pending (may be in process, or waiting on third party)", // 22
	"Encryption or Decryption failed", // 23
	"Insufficient privilege", // 24
	"Limit exceeded", // 25
	"Access has been revoked (used for revoked guest passes)", // 26
	"License/Guest pass the user is trying to access is expired", // 27
	"Guest pass has already been redeemed by account, cannot be acked again", // 28
	"The request is a duplicate and the action has already occurred in the past, ignored this time", // 29
	"All the games in this guest pass redemption request are already owned by the user", // 30
	"IP address not found", // 31
	"Failed to write change to the data store", // 32
	"Failed to acquire access lock for this operation", // 33
	"Logon session replaced", // 34
	"Connect failed", // 35
	"Handshake failed", // 36
	"IO failure", // 37
	"Remote disconnect", // 38
	"Failed to find the shopping cart requested", // 39
	"A user didn't allow it", // 40
	"Target is ignoring sender", // 41
	"Nothing matching the request found", // 42
	"Account disabled", // 43
	"This service is not accepting content changes right now", // 44
	"Account doesn't have value, so this feature isn't available", // 45
	"Allowed to take this action, but only because requester is admin", // 46
	"A Version mismatch in content transmitted within the Steam protocol", // 47
	"The current CM can't service the user making a request, user should try another", // 48
	"You are already logged in elsewhere, this cached credential login has failed", // 49
	"You are already logged in elsewhere, you must wait", // 50
	"Long running operation (content download) suspended/paused", // 51
	"Operation canceled (typically by user: content download)", // 52
	"Operation canceled because data is ill-formed or unrecoverable", // 53
	"Operation canceled - not enough disk space", // 54
	"An remote call or IPC call failed", // 55
	"Password could not be verified as it's unset server side", // 56
	"External account (PSN, Facebook...) is not linked to a Steam account", // 57
	"PSN ticket was invalid", // 58
	"External account (PSN, Facebook...) is already linked to some other account, must explicitly request to replace/delete the link first", // 59
	"The sync cannot resume due to a conflict between the local and remote files", // 60
	"The requested new password is not legal", // 61
	"New value is the same as the old one (secret question and answer)", // 62
	"Account login denied due to 2nd factor authentication failure", // 63
	"The requested new password is not legal", // 64
	"Account login denied due to auth code invalid", // 65
	"Account login denied due to 2nd factor auth failure - and no mail has been sent - partner site specific", // 66
	"Hardware not capable of IPT", // 67
	"IPT init error", // 68
	"Operation failed due to parental control restrictions for current user", // 69
	"Facebook query returned an error", // 70
	"Account login denied due to auth code expired", // 71
	"IP login restriction failed", // 72
	"Account locked down", // 73
	"Account logon denied. Verified email required", // 74
	"No matching URL", // 75
	"Bad response: parse failure, missing field, etc.", // 76
	"The user cannot complete the action until they re-enter their password", // 77
	"The value entered is outside the acceptable range", // 78
	"Something happened that we didn't expect to ever happen", // 79
	"The requested service has been configured to be unavailable", // 80
	"The set of files submitted to the CEG server are not valid!", // 81
	"The device being used is not allowed to perform this action", // 82
	"The action could not be complete because it is region restricted", // 83
	"Temporary rate limit exceeded, try again later", // 84
	"Need two-factor code to login", // 85
	"The thing we're trying to access has been deleted", // 86
	"Login attempt failed, try to throttle response to possible attacker", // 87
	"Two factor code mismatch", // 88
	"Activation code for two-factor didn't match", // 89
	"Account has been associated with multiple partners", // 90
	"Data not modified", // 91
	"The account does not have a mobile device associated with it", // 92
	"The time presented is out of range or tolerance", // 93
	"SMS code failure (no match, none pending, etc.)", // 94
	"Too many accounts access this resource", // 95
	"Too many changes to this account", // 96
	"Too many changes to this phone", // 97
	"Cannot refund to payment method, must use wallet", // 98
	"Cannot send an email", // 99
	"Can't perform operation till payment has settled", // 100
	"Needs to provide a valid captcha", // 101
	"A game server login token owned by this token's owner has been banned", // 102
	"Game server owner is denied for other reason (account lock, community ban, vac ban, missing phone)", // 103
	"The type of thing we were requested to act on is invalid", // 104
	"The ip address has been banned from taking this action", // 105
	"This token has expired from disuse; can be reset for use", // 106
	"User doesn't have enough wallet funds to complete the action", // 107
	"There are too many of this thing pending already", // 108
	"No site licenses found", // 109
	"The WG couldn't send a response because we exceeded max network send size", // 110
	"The user is not mutually friends", // 111
	"The user is limited", // 112
	"Item can't be removed", // 113
	"Account has been deleted", // 114
	"A license for this already exists, but cancelled", // 115
	"Access is denied because of a community cooldown (probably from support profile data resets)", // 116
	"No launcher was specified, but a launcher was needed to choose correct realm for operation", // 117
	"User must agree to china SSA or global SSA before login", // 118
	"The specified launcher type is no longer supported; the user should be directed elsewhere", // 119
	"The user's realm does not match the realm of the requested resource", // 120
	"Signature check did not match", // 121
	"Failed to parse input", // 122
	"Account does not have a verified phone number", // 123
	"User device doesn't have enough battery charge currently to complete the action", // 124
	"The operation requires a charger to be plugged in, which wasn't present", // 125
	"Cached credential was invalid - user must reauthenticate", // 126
	"The phone number provided is a Voice Over IP number", // 127
	"The data being accessed is not supported by this API", // 128
	"Reached the maximum size of the family", // 129
};
// The result code is the index into the table, so entries must keep their places and gaps need a
// filler, as code 4 has. This check catches an added or dropped entry, but not two that were
// swapped.
static_assert(sizeof(kResultMessages) / sizeof(kResultMessages[0]) == 130);

// The one pending-writes manager for this provider type. Listen sockets and client connections are
// built with it, and disposeConnectionImpl() uses the same one to drop a connection's queued
// writes.
PendingWritesManager &gnsPendingWrites()
{
	return PendingWritesManagerMap::instance().get(ConnectionProviderType::GNS);
}

SteamNetworkingConfigValue_t int32Option(ESteamNetworkingConfigValue option, int32_t value)
{
	SteamNetworkingConfigValue_t entry{};
	entry.SetInt32(option, value);
	return entry;
}

// The option record has no function-pointer member, so the callback travels as a void pointer and
// its type is lost on the way. Taking FnSteamNetConnectionStatusChanged as the parameter is what
// lets the compiler check the signature.
SteamNetworkingConfigValue_t callbackOption(FnSteamNetConnectionStatusChanged callback)
{
	SteamNetworkingConfigValue_t entry{};
	entry.SetPtr(k_ESteamNetworkingConfig_Callback_ConnectionStatusChanged, reinterpret_cast<void *>(callback));
	return entry;
}
} // namespace

const char *GNSGeneralErrorCategory::name() const noexcept
{
	return "GNS general error codes (described by EResult)";
}

// The range check covers negative values as well as those past the table: 129 gives the last
// entry, while 130 and -1 both give "Unknown error".
std::string GNSGeneralErrorCategory::message(int value) const
{
	if (value < 0 || value >= int(sizeof(kResultMessages) / sizeof(kResultMessages[0])))
	{
		return "Unknown error";
	}
	return kResultMessages[value];
}

// Translates library codes to portable conditions, so that callers can compare an error with
// std::errc values without knowing EResult. For example, a code of 3 compares equal to
// std::errc::connection_reset. Codes without a counterpart keep their value in this category, so 2
// matches only condition 2 of this same category.
std::error_condition GNSGeneralErrorCategory::default_error_condition(int value) const noexcept
{
	switch (value)
	{
	// Both "no result" and "success" become condition 0, which tests false. An error_code built
	// from 1 still tests true by itself, because its bool conversion looks only at the raw value
	// being non-zero.
	case 0:
	case 1:
		return std::error_condition(0, std::system_category());
	case 3:
	case 35:
	case 38:
		return std::errc::connection_reset;
	case 8:
		return std::errc::invalid_argument;
	case 10:
	case 20:
	case 22:
	case 80:
		// A busy or pending library call asks to try again, whichever of the two names of EAGAIN a caller tests.
		static_assert(std::errc::resource_unavailable_try_again == std::errc::operation_would_block);
		return std::errc::resource_unavailable_try_again;
	case 16:
		return std::errc::timed_out;
	case 37:
		return std::errc::io_error;
	default:
		return std::error_condition(value, *this);
	}
}

const std::error_category &gnsGeneralErrorCategory()
{
	// Categories compare by address, so the whole process has to share one object. A local static
	// is built on first use, and the language makes that construction thread-safe.
	static GNSGeneralErrorCategory category;
	return category;
}

std::error_code make_gns_error_code(int value)
{
	return std::error_code(value, gnsGeneralErrorCategory());
}

net::result<std::string> GNSConnectionAddress::toString() const
{
	// The longest text just fits in 48 bytes: 39 characters for eight full hex groups, 2 brackets,
	// a colon, 5 port digits and the terminating zero.
	char buf[SteamNetworkingIPAddr::k_cchMaxString];
	addr_.ToString(buf, sizeof(buf), true);
	return std::string(buf);
}

// Does nothing when already initialized. Failures are thrown rather than returned, and each throw
// comes before initialized_ is set, so a failed call can simply be repeated.
void GNSConnectionProvider::initialize()
{
	if (initialized_)
	{
		return;
	}
	{
		// The lock spans both the test and the start, so two providers initializing at once cannot
		// both start the library. If the throw below leaves the block, the guard releases the
		// mutex and libraryStarted stays false.
		std::lock_guard<std::mutex> guard(libraryInitMutex);
		if (!libraryStarted)
		{
			SteamNetworkingErrMsg errMsg = {};
			if (!GameNetworkingSockets_Init(nullptr, errMsg))
			{
				throw std::runtime_error(fmt::format("GameNetworkingSockets_Init failure: {}", errMsg));
			}
			libraryStarted = true;
		}
	}
	networkInterface_ = SteamNetworkingSockets();
	if (!networkInterface_)
	{
		throw std::runtime_error("Failed to initialize GNS network interface");
	}
	initialized_ = true;
	addressResolver_ = std::make_unique<tcp::TCPAddressResolver>();

	// These lists are handed to the library whenever a socket or connection is created. The
	// callback has to be among the options from the beginning, because state changes reach the
	// provider only through it.
	serverConnectionOptions_.push_back(callbackOption(&GNSConnectionProvider::ServerConnectionStateChanged));
	// Times are in milliseconds: 15 seconds to complete a connection and 10 seconds of silence on
	// an established one. The client list gets no timeouts here, since openClientConnectionAny()
	// adds its own for each connection.
	serverConnectionOptions_.push_back(int32Option(k_ESteamNetworkingConfig_TimeoutInitial, 15000));
	serverConnectionOptions_.push_back(int32Option(k_ESteamNetworkingConfig_TimeoutConnected, 10000));
	clientConnectionOptions_.push_back(callbackOption(&GNSConnectionProvider::ClientConnectionStateChanged));
	// The loop goes over pointers, so the member lists themselves are extended and not copies of
	// them.
	for (auto *list : {&serverConnectionOptions_, &clientConnectionOptions_})
	{
		// Buffers are 1 MiB for sending and 2 MiB for receiving. Giving the minimum and maximum
		// send rate the same value, 10 MiB per second, pins the rate instead of letting the
		// library's estimate move it.
		list->push_back(int32Option(k_ESteamNetworkingConfig_SendBufferSize, 1048576));
		list->push_back(int32Option(k_ESteamNetworkingConfig_RecvBufferSize, 2097152));
		list->push_back(int32Option(k_ESteamNetworkingConfig_SendRateMin, 10485760));
		list->push_back(int32Option(k_ESteamNetworkingConfig_SendRateMax, 10485760));
	}
	// Published last, so a status callback that finds a provider here finds one whose interface
	// and options are already set up.
	connProvider = this;
}

// Clearing connProvider turns later status callbacks and listenSocketDestroyed() into no-ops.
// Connections are not closed here. networkInterface_ is kept, so a connection disposed of after
// this call still has its handle closed.
void GNSConnectionProvider::shutdown()
{
	if (!initialized_)
	{
		return;
	}
	initialized_ = false;
	addressResolver_.reset();
	connProvider = nullptr;
}

// Borrows the TCP resolver for the name lookup and carries the answer over as text: the resolved
// address is printed and then parsed into the library's own record. The resolver exists only
// between initialize() and shutdown(). The port in the result is the one found in that text;
// nothing here sets it separately.
net::result<std::unique_ptr<IConnectionAddress>> GNSConnectionProvider::resolveHost(const char *host,
                                                                                   uint16_t port) const
{
	if (!addressResolver_)
	{
		ASSERT(false, "Address resolver not initialized");
		return tl::make_unexpected(make_network_error_code(EINVAL));
	}
	auto resolved = addressResolver_->resolveHost(host, port);
	if (!resolved.has_value())
	{
		ASSERT(false, "Address resolver error");
		return tl::make_unexpected(resolved.error());
	}
	auto text = resolved.value()->toString();
	if (!text.has_value())
	{
		ASSERT(false, "Failed to cast network address to string");
		return tl::make_unexpected(text.error());
	}
	SteamNetworkingIPAddr addr;
	addr.Clear();
	// The text must have one of the forms ParseString() accepts; anything else is reported as
	// EFAULT, without an assertion.
	if (!addr.ParseString(text->c_str()))
	{
		return tl::make_unexpected(make_network_error_code(EFAULT));
	}
	return std::make_unique<GNSConnectionAddress>(addr);
}

net::result<IListenSocket *> GNSConnectionProvider::openListenSocket(uint16_t port)
{
	if (!networkInterface_)
	{
		// Never started (the library is missing): there is nothing to listen with.
		return tl::make_unexpected(make_network_error_code(EBADF));
	}
	SteamNetworkingIPAddr localAddress;
	// The record has no initializers of its own, so it must be cleared before use. An all-zero
	// address asks the library to listen on every local interface, and only the port is filled in.
	localAddress.Clear();
	localAddress.m_port = port;
	const HSteamListenSocket sock = networkInterface_->CreateListenSocketIP(
	    localAddress, int(serverConnectionOptions_.size()), serverConnectionOptions_.data());
	if (sock == k_HSteamListenSocket_Invalid)
	{
		return tl::make_unexpected(make_network_error_code(EBADF));
	}
	auto *listenSocket = new GNSListenSocket(*this, VxCompressionProvider::Instance(), gnsPendingWrites(),
	                                         networkInterface_, sock);
	// The handle and the object are remembered together: the server callback compares the handle
	// with that of an incoming connection and passes accepted ones to the object. There is room
	// for one pair, so opening another socket replaces the earlier one. The caller receives the
	// same plain pointer, which listenSocketDestroyed() clears here when the object goes away.
	activeListenSocket_ = {sock, listenSocket};
	return listenSocket;
}

net::result<IClientConnection *> GNSConnectionProvider::openClientConnectionAny(const IConnectionAddress &addr,
                                                                                 unsigned timeoutMs)
{
	// Casting a pointer rather than a reference gives null on a mismatch instead of throwing, so
	// an address made by another provider ends in EINVAL.
	const auto *gnsAddr = dynamic_cast<const GNSConnectionAddress *>(&addr);
	if (!gnsAddr)
	{
		ASSERT(false, "Expected to have GNSConnectionAddress instance");
		return tl::make_unexpected(make_network_error_code(EINVAL));
	}
	if (!networkInterface_)
	{
		return tl::make_unexpected(make_network_error_code(EBADF));
	}
	// Works on a copy, so this connection's timeouts do not pile up in the list shared by later
	// connections.
	auto options = clientConnectionOptions_;
	options.push_back(int32Option(k_ESteamNetworkingConfig_TimeoutInitial, static_cast<int32_t>(timeoutMs)));
	options.push_back(int32Option(k_ESteamNetworkingConfig_TimeoutConnected, 10000));
	const HSteamNetConnection handle =
	    networkInterface_->ConnectByIPAddress(gnsAddr->asIPAddr(), int(options.size()), options.data());
	if (handle == k_HSteamNetConnection_Invalid)
	{
		return tl::make_unexpected(make_network_error_code(EBADF));
	}
	// A valid handle means only that the attempt has begun. Its outcome arrives later, through the
	// status callback or a status query on the connection.
	auto *conn = new GNSClientConnection(*this, VxCompressionProvider::Instance(), gnsPendingWrites(),
	                                     networkInterface_, handle);
	{
		// Registration under the handle is what lets a later failure callback reach this object;
		// without the entry, disposeConnectionImpl() would close the handle but leave the object
		// unaware of it.
		std::lock_guard<std::mutex> guard(activeClientsMtx_);
		activeClients_.max_load_factor(1.0f);
		activeClients_.emplace(handle, conn);
	}
	return conn;
}

IConnectionPollGroup *GNSConnectionProvider::newConnectionPollGroup()
{
	// A provider without an interface takes the same path as a library that refused the group:
	// both give the invalid handle and a null return, which callers have to check for.
	const HSteamNetPollGroup group = networkInterface_ ? networkInterface_->CreatePollGroup()
	                                                   : k_HSteamNetPollGroup_Invalid;
	if (group == k_HSteamNetPollGroup_Invalid)
	{
		ASSERT(false, "Failed to create poll group");
		return nullptr;
	}
	return new GNSConnectionPollGroup(networkInterface_, group);
}

// The event type is ignored, and each caller gets a dummy set of its own.
std::unique_ptr<IDescriptorSet> GNSConnectionProvider::newDescriptorSet(PollEventType)
{
	return std::make_unique<DummyDescriptorSet>();
}

// The library delivers status changes from inside RunCallbacks(), on the calling thread, so the
// two static handlers below run before this returns. They lock activeClientsMtx_, which is not
// recursive, so this must not be called with that mutex held.
void GNSConnectionProvider::processConnectionStateChanges()
{
	if (!networkInterface_)
	{
		ASSERT(false, "Invalid GNS network interface pointer");
		return;
	}
	networkInterface_->RunCallbacks();
}

// Both bits are set because the library's traffic is UDP over either address family.
PortMappingInternetProtocolMask GNSConnectionProvider::portMappingProtocolTypes() const
{
	return static_cast<PortMappingInternetProtocolMask>(PortMappingInternetProtocol::UDP_IPV4) |
	       static_cast<PortMappingInternetProtocolMask>(PortMappingInternetProtocol::UDP_IPV6);
}

void GNSConnectionProvider::disposeConnection(IClientConnection *connection)
{
	auto *gnsConn = dynamic_cast<GNSClientConnection *>(connection);
	if (!gnsConn)
	{
		ASSERT(false, "Expected GNSClientConnection instance");
		return;
	}
	// Only the handle is passed on. The object is not deleted here, and the caller's pointer still
	// refers to it afterwards.
	disposeConnectionImpl(gnsConn->connectionHandle());
}

void GNSConnectionProvider::registerAcceptedConnection(GNSClientConnection *connection)
{
	if (!connection || !connection->isValid())
	{
		ASSERT(false, "Invalid GNS client connection handle");
		return;
	}
	std::lock_guard<std::mutex> guard(activeClientsMtx_);
	// Assignment through the index is needed: the server callback has already stored a null entry
	// under this handle, and emplace() would leave that null in place.
	activeClients_[connection->connectionHandle()] = connection;
}

size_t GNSConnectionProvider::activeClientCount()
{
	std::lock_guard<std::mutex> guard(activeClientsMtx_);
	return activeClients_.size();
}

// Shared end of a connection's life, reached both from disposeConnection() and from the status
// callbacks. It unregisters the handle, detaches the object from the pending writes and its poll
// group, and closes the handle last. If two calls race for one handle, only the one that finds the
// entry touches the object; the other goes straight to closing.
void GNSConnectionProvider::disposeConnectionImpl(HSteamNetConnection handle)
{
	if (handle == k_HSteamNetConnection_Invalid)
	{
		return;
	}
	// A unique_lock rather than a lock_guard, because it has to be released halfway through.
	std::unique_lock<std::mutex> lock(activeClientsMtx_);
	auto it = activeClients_.find(handle);
	if (it != activeClients_.end())
	{
		GNSClientConnection *conn = it->second;
		// Erased before the lock is released, so no other thread can find the entry while the
		// object is being detached.
		activeClients_.erase(it);
		// Never held while the writer's lock is taken: the writer's lock is the outer one.
		lock.unlock();
		// Null for a connection that was accepted but never given an object through
		// registerAcceptedConnection(); then there is nothing to detach and only the handle is
		// closed.
		if (conn)
		{
			// Queued writes are discarded before the handle expires, and messages already given to
			// the library are flushed while it is still open.
			gnsPendingWrites().discardQueued(conn);
			conn->flushPendingMessages();
			if (GNSConnectionPollGroup *group = conn->getPollGroup())
			{
				group->remove(conn);
			}
			conn->expireConnectionHandle();
		}
	}
	if (networkInterface_)
	{
		// Uses the handle parameter, since the object's own handle has been expired by now. The
		// last argument asks the library to linger, which lets reliable data already sent go out
		// before the connection is torn down.
		networkInterface_->CloseConnection(handle, 0, nullptr, true);
	}
}

// Removes only the registration and leaves the handle open.
void GNSConnectionProvider::forgetDestroyedConnection(HSteamNetConnection handle,
                                                      const GNSClientConnection *connection)
{
	std::lock_guard<std::mutex> guard(activeClientsMtx_);
	auto it = activeClients_.find(handle);
	// The pointer is compared as well as the handle, so an entry that now belongs to another
	// object, or is still null, is left alone.
	if (it != activeClients_.end() && it->second == connection)
	{
		activeClients_.erase(it);
	}
}

// Static, and reaches the provider through connProvider, so that a listen socket destroyed after
// shutdown() finds null and returns. Only the object pointer is cleared; the handle stays, so
// events from that socket still match it.
void GNSConnectionProvider::listenSocketDestroyed(const GNSListenSocket *socket)
{
	GNSConnectionProvider *provider = connProvider;
	if (!provider)
	{
		return;
	}
	std::lock_guard<std::mutex> guard(provider->activeClientsMtx_);
	if (provider->activeListenSocket_.second == socket)
	{
		provider->activeListenSocket_.second = nullptr;
	}
}

// Follows an incoming connection through its states. Connecting accepts it and reserves a null
// entry, Connected passes the handle to the listen socket, and registerAcceptedConnection() later
// replaces the null with the object. Either closing state disposes of whatever exists by then.
void GNSConnectionProvider::ServerConnectionStateChanged(SteamNetConnectionStatusChangedCallback_t *pInfo)
{
	if (!pInfo)
	{
		ASSERT(false, "Invalid SteamNetConnectionStatusChangedCallback_t pointer");
		return;
	}
	GNSConnectionProvider *provider = connProvider;
	if (!provider)
	{
		// A shut-down provider has nobody left to tell.
		return;
	}
	const HSteamNetConnection handle = pInfo->m_hConn;
	switch (pInfo->m_info.m_eState)
	{
	case k_ESteamNetworkingConnectionState_Connecting:
	{
		ASSERT(pInfo->m_info.m_hListenSocket == provider->activeListenSocket_.first, "Unexpected listen socket handle");
		// A refused connection is closed at once, without lingering, as nothing has been sent on
		// it. No entry is made for it.
		if (provider->networkInterface_->AcceptConnection(handle) != k_EResultOK)
		{
			debug(LOG_WARNING, "ServerConnectionStateChanged: Failed to accept connection %u", handle);
			provider->networkInterface_->CloseConnection(handle, 0, nullptr, false);
			break;
		}
		// Taken only after the library calls, so the mutex is not held while accepting or closing.
		std::lock_guard<std::mutex> guard(provider->activeClientsMtx_);
		ASSERT(provider->activeClients_.count(handle) == 0, "Expected to have a new connection");
		provider->activeClients_.max_load_factor(1.0f);
		provider->activeClients_.emplace(handle, nullptr);
		break;
	}
	case k_ESteamNetworkingConnectionState_Connected:
	{
		std::lock_guard<std::mutex> guard(provider->activeClientsMtx_);
		ASSERT(provider->activeClients_.count(handle) != 0, "Expected to be a connection that we are aware of");
		ASSERT(pInfo->m_info.m_hListenSocket == provider->activeListenSocket_.first, "Unexpected listen socket handle");
		// The lock keeps listenSocketDestroyed() from clearing this pointer between the test and
		// the call. As addPendingAcceptedConnection() runs under it, that method must not call
		// back into provider methods that take the same mutex, such as
		// registerAcceptedConnection().
		if (provider->activeListenSocket_.second)
		{
			provider->activeListenSocket_.second->addPendingAcceptedConnection(handle);
		}
		break;
	}
	case k_ESteamNetworkingConnectionState_ClosedByPeer:
		debug(LOG_ERROR, "Connection closed by peer: %u", handle);
		// No lock may be held here: disposeConnectionImpl() takes activeClientsMtx_ itself. The
		// guards in the cases above end with their own blocks.
		provider->disposeConnectionImpl(handle);
		break;
	case k_ESteamNetworkingConnectionState_ProblemDetectedLocally:
		debug(LOG_ERROR, "Connection closed, problem detected locally: %u", handle);
		provider->disposeConnectionImpl(handle);
		break;
	// The None and FindingRoute states need no action.
	default:
		break;
	}
}

// Handles only the two endings. Connecting and Connected fall through to the default, because
// openClientConnectionAny() registers the object itself and nothing has to be accepted on this
// side.
void GNSConnectionProvider::ClientConnectionStateChanged(SteamNetConnectionStatusChangedCallback_t *pInfo)
{
	if (!pInfo)
	{
		ASSERT(false, "Invalid SteamNetConnectionStatusChangedCallback_t pointer");
		return;
	}
	GNSConnectionProvider *provider = connProvider;
	if (!provider)
	{
		return;
	}
	const HSteamNetConnection handle = pInfo->m_hConn;
	switch (pInfo->m_info.m_eState)
	{
	case k_ESteamNetworkingConnectionState_ClosedByPeer:
		debug(LOG_WARNING, "Connection closed by peer: %u", handle);
		// The object stays alive with its handle expired, so whoever holds the pointer from
		// openClientConnectionAny() can still use it to learn that the connection has ended.
		provider->disposeConnectionImpl(handle);
		break;
	case k_ESteamNetworkingConnectionState_ProblemDetectedLocally:
		debug(LOG_ERROR, "Connection closed, problem detected locally: %u", handle);
		provider->disposeConnectionImpl(handle);
		break;
	default:
		break;
	}
}
} // namespace gns

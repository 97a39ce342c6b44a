// Connections, poll groups and listen sockets of the GameNetworkingSockets backend. Each send is one reliable
// message; the reader concatenates the received payloads, so message boundaries carry no meaning.
#include "lib/framework/debug.h"
#include "lib/netplay/gns/gnsprovider.h"

#include <algorithm>
#include <cstring>

namespace gns
{
namespace
{
// Carries the connection interface over GameNetworkingSockets messages. A poll group fetches
// waiting messages for all its members at once and hands each to its connection by handle;
// recvImpl then copies the payloads out as a byte stream and releases them. recvImpl never asks
// the library for messages itself, so a connection has data only after it was handed some. A
// connection and its group refer to each other, so whichever is destroyed first clears the link on
// the other side. A listen socket turns queued handles into connection objects when accept is
// called.
constexpr size_t kMaxMessageBytes = 524288;
constexpr int kMaxMessagesPerCheck = 1024;
} // namespace

GNSClientConnection::GNSClientConnection(VxConnectionProvider &provider, VxCompressionProvider &compressionProvider,
                                         PendingWritesManager &pendingWritesManager,
                                         ISteamNetworkingSockets *networkInterface, HSteamNetConnection handle)
    : IClientConnection(provider, compressionProvider, pendingWritesManager), networkInterface_(networkInterface),
      conn_(handle)
{
	ASSERT(networkInterface_ != nullptr && conn_ != k_HSteamNetConnection_Invalid,
	       "Invalid GNS client connection handle");
}

GNSClientConnection::~GNSClientConnection()
{
	if (isValid())
	{
		// Destroyed without disposal (closed while bytes were still queued): leave the provider's and the poll
		// group's tables too, so that no later status change or message reaches a destroyed object.
		if (pollGroup_)
		{
			pollGroup_->forget(conn_);
			pollGroup_ = nullptr;
		}
		// Only a weak reference is held, so when the provider is already gone there is no table
		// left to leave and this step is skipped.
		if (auto provider = std::dynamic_pointer_cast<GNSConnectionProvider>(connProvider_.lock()))
		{
			provider->forgetDestroyedConnection(conn_, this);
		}
		// Must come before the close, while the handle still works. It pushes out delayed sends;
		// the final true below then asks the library to linger and try to deliver reliable data
		// that is still unsent.
		flushPendingMessages();
		if (!networkInterface_->CloseConnection(conn_, 0, nullptr, true))
		{
			ASSERT(false, "Failed to close client connection properly");
		}
	}
	else
	{
		debug(LOG_WARNING, "~GNSClientConnection: expired connection handle");
	}
	// Has work only for an invalid handle, since flushPendingMessages has otherwise emptied the
	// list already. Each message must be released exactly once.
	for (SteamNetworkingMessage_t *message : receivedMessages_)
	{
		message->Release();
	}
	receivedMessages_.clear();
}

bool GNSClientConnection::isValid() const
{
	return networkInterface_ != nullptr && conn_ != k_HSteamNetConnection_Invalid;
}

net::result<ssize_t> GNSClientConnection::sendImpl(const std::vector<uint8_t> &data)
{
	if (!isValid())
	{
		ASSERT(false, "Invalid GNS client connection handle");
		return tl::make_unexpected(make_gns_error_code(22));
	}
	// One message carries at most kMaxMessageBytes, and the caller learns from the result how much
	// was taken: of 600000 bytes, 524288 are sent and 75712 remain for a later call.
	const size_t n = std::min(data.size(), kMaxMessageBytes);
	const int flags = useNagle_ ? k_nSteamNetworkingSend_Reliable : k_nSteamNetworkingSend_ReliableNoNagle;
	const EResult result =
	    networkInterface_->SendMessageToConnection(conn_, data.data(), static_cast<uint32_t>(n), flags, nullptr);
	if (result != k_EResultOK)
	{
		return tl::make_unexpected(make_gns_error_code(result));
	}
	return static_cast<ssize_t>(n);
}

net::result<ssize_t> GNSClientConnection::recvImpl(char *dst, size_t maxSize)
{
	if (!isValid())
	{
		ASSERT(false, "Invalid GNS client connection handle");
		return tl::make_unexpected(make_gns_error_code(22));
	}
	if (!readReady())
	{
		ASSERT(false, "No data to read from the connection");
		return 0;
	}
	// readOffset_ counts the bytes of the front message that earlier calls already returned. With
	// maxSize 100 and messages of 60 and 70 bytes, the first is copied whole, then 40 bytes of the
	// second; readOffset_ becomes 40 and the next call starts with the remaining 30.
	size_t total = 0;
	while (total < maxSize && !receivedMessages_.empty())
	{
		SteamNetworkingMessage_t *head = receivedMessages_.front();
		const size_t available = static_cast<size_t>(head->m_cbSize) - readOffset_;
		const size_t space = maxSize - total;
		const char *payload = static_cast<const char *>(head->m_pData) + readOffset_;
		// Strictly greater: a message that fits exactly takes the path below and is released, so
		// no fully read message stays at the front.
		if (available > space)
		{
			std::memcpy(dst + total, payload, space);
			readOffset_ += space;
			total = maxSize;
			break;
		}
		receivedMessages_.pop_front();
		std::memcpy(dst + total, payload, available);
		total += available;
		readOffset_ = 0;
		head->Release();
	}
	return static_cast<ssize_t>(total);
}

std::string GNSClientConnection::textAddress() const
{
	SteamNetConnectionInfo_t info;
	if (!networkInterface_ || !networkInterface_->GetConnectionInfo(conn_, &info))
	{
		return {};
	}
	char buf[SteamNetworkingIdentity::k_cchMaxString] = {};
	switch (info.m_identityRemote.m_eType)
	{
	case k_ESteamNetworkingIdentityType_Invalid:
		ASSERT(false, "Connection identity type is invalid?");
		return {};
	case k_ESteamNetworkingIdentityType_IPAddress:
		// The false leaves the port out, so the text is the bare address.
		info.m_identityRemote.GetIPAddr()->ToString(buf, sizeof(buf), false);
		return buf;
	default:
		info.m_identityRemote.ToString(buf, sizeof(buf));
		return buf;
	}
}

net::result<void> GNSClientConnection::connectionStatus() const
{
	if (!isValid())
	{
		ASSERT(false, "Invalid GNS network interface pointer");
		return tl::make_unexpected(make_network_error_code(EINVAL));
	}
	SteamNetConnectionRealTimeStatus_t status;
	const EResult result = networkInterface_->GetConnectionRealTimeStatus(conn_, &status, 0, nullptr);
	if (result != k_EResultOK)
	{
		return tl::make_unexpected(make_gns_error_code(result));
	}
	// A successful query only shows that the handle is known. A connection still being set up, or
	// one closed by the peer, can also answer, so the state decides.
	if (status.m_eState != k_ESteamNetworkingConnectionState_Connected)
	{
		return tl::make_unexpected(make_gns_error_code(3));
	}
	return {};
}

void GNSClientConnection::setConnectedTimeout(std::chrono::milliseconds timeout)
{
	if (!isValid())
	{
		ASSERT(false, "Invalid GNS client connection handle");
		return;
	}
	ISteamNetworkingUtils *utils = SteamNetworkingUtils();
	if (!utils || !utils->SetConnectionConfigValueInt32(conn_, k_ESteamNetworkingConfig_TimeoutConnected,
	                                                    static_cast<int32_t>(timeout.count())))
	{
		ASSERT(false, "Failed to set connected timeout for connection %u", conn_);
	}
}

// Works in both directions: sends held back are pushed out, while received messages not read yet
// are released and lost to the reader.
void GNSClientConnection::flushPendingMessages()
{
	if (!isValid())
	{
		ASSERT(false, "Invalid GNS client connection handle");
		return;
	}
	const EResult result = networkInterface_->FlushMessagesOnConnection(conn_);
	if (result != k_EResultOK && result != k_EResultIgnored)
	{
		debug(LOG_WARNING, "Failed to flush messages on connection: %s",
		      make_gns_error_code(result).message().c_str());
	}
	for (SteamNetworkingMessage_t *message : receivedMessages_)
	{
		message->Release();
	}
	receivedMessages_.clear();
	// The offset referred to a front message that is now gone; kept, it would skip the start of
	// the next one received.
	readOffset_ = 0;
}

GNSConnectionPollGroup::GNSConnectionPollGroup(ISteamNetworkingSockets *networkInterface, HSteamNetPollGroup group)
    : networkInterface_(networkInterface), group_(group)
{
	ASSERT(networkInterface_ != nullptr && group_ != k_HSteamNetPollGroup_Invalid, "Invalid internal GNS handles");
	connections_.max_load_factor(1.0f);
	readableConnections_.max_load_factor(1.0f);
}

GNSConnectionPollGroup::~GNSConnectionPollGroup()
{
	if (networkInterface_ && !networkInterface_->DestroyPollGroup(group_))
	{
		ASSERT(false, "Passed invalid group handle");
	}
	// The network core may destroy a group before it closes its members; their later disposal must not reach it.
	std::lock_guard<std::mutex> guard(connectionsMtx_);
	for (auto &entry : connections_)
	{
		if (entry.second && entry.second->pollGroup_ == this)
		{
			entry.second->pollGroup_ = nullptr;
		}
	}
}

void GNSConnectionPollGroup::forget(HSteamNetConnection handle)
{
	std::lock_guard<std::mutex> guard(connectionsMtx_);
	connections_.erase(handle);
}

net::result<int> GNSConnectionPollGroup::checkConnectionsReadable(std::chrono::milliseconds)
{
	std::unique_lock<std::mutex> emptyCheck(connectionsMtx_);
	if (connections_.empty())
	{
		return 0;
	}
	emptyCheck.unlock();
	std::lock_guard<std::mutex> guard(connectionsMtx_);
	SteamNetworkingMessage_t *messages[kMaxMessagesPerCheck];
	const int n = networkInterface_->ReceiveMessagesOnPollGroup(group_, messages, kMaxMessagesPerCheck);
	if (n < 0)
	{
		return tl::make_unexpected(make_gns_error_code(-n));
	}
	if (n == 0)
	{
		// Members may still hold messages of earlier checks: callers look at every member's readReady().
		return static_cast<int>(connections_.size());
	}
	readableConnections_.clear();
	for (int i = 0; i < n; ++i)
	{
		SteamNetworkingMessage_t *message = messages[i];
		auto it = connections_.find(message->m_conn);
		if (it == connections_.end() || !it->second)
		{
			ASSERT(false, "Received a message for connection %u outside the poll group", message->m_conn);
			// No member will take this message, so it is released here instead of being leaked.
			message->Release();
			continue;
		}
		// This path does not release the message: recvImpl does so once the payload has been
		// copied out.
		it->second->enqueueMessage(message);
		readableConnections_.insert(message->m_conn);
	}
	// Counts connections, not messages: five messages from two members give 2. Members that only
	// hold older messages are not included.
	return static_cast<int>(readableConnections_.size());
}

void GNSConnectionPollGroup::add(IClientConnection *conn)
{
	auto *gnsConn = dynamic_cast<GNSClientConnection *>(conn);
	if (!gnsConn)
	{
		ASSERT(false, "Expected GNSClientConnection instance");
		return;
	}
	// A connection has a single back pointer, so it must be removed from its old group first.
	// Adding it twice to the same group also ends here.
	if (gnsConn->pollGroup_ != nullptr)
	{
		ASSERT(false, "Connection belongs to another poll group");
		return;
	}
	if (!gnsConn->isValid())
	{
		ASSERT(false, "Invalid GNS client connection handle");
		return;
	}
	const HSteamNetConnection handle = gnsConn->connectionHandle();
	// Done before the table entry and the back pointer are set, so a refusal by the library leaves
	// both untouched.
	if (!networkInterface_->SetConnectionPollGroup(handle, group_))
	{
		ASSERT(false, "Failed to assign connection %u to poll group %u", handle, group_);
		return;
	}
	std::lock_guard<std::mutex> guard(connectionsMtx_);
	connections_.emplace(handle, gnsConn);
	gnsConn->pollGroup_ = this;
}

void GNSConnectionPollGroup::remove(IClientConnection *conn)
{
	auto *gnsConn = dynamic_cast<GNSClientConnection *>(conn);
	if (!gnsConn)
	{
		ASSERT(false, "Expected GNSClientConnection instance");
		return;
	}
	if (gnsConn->isValid())
	{
		const HSteamNetConnection handle = gnsConn->connectionHandle();
		if (!networkInterface_->SetConnectionPollGroup(handle, k_HSteamNetPollGroup_Invalid))
		{
			ASSERT(false, "Failed to remove connection %u from poll group %u", handle, group_);
		}
		std::lock_guard<std::mutex> guard(connectionsMtx_);
		connections_.erase(handle);
	}
	// Without this the connection's destructor would call forget on a group that may be gone, and
	// add would refuse the connection.
	gnsConn->pollGroup_ = nullptr;
}

GNSListenSocket::GNSListenSocket(VxConnectionProvider &provider, VxCompressionProvider &compressionProvider,
                                 PendingWritesManager &pendingWritesManager, ISteamNetworkingSockets *networkInterface,
                                 HSteamListenSocket sock)
    : IListenSocket(provider, compressionProvider, pendingWritesManager), networkInterface_(networkInterface),
      sock_(sock)
{
	ASSERT(networkInterface_ != nullptr && sock_ != k_HSteamListenSocket_Invalid, "Invalid internal GNS handles");
}

GNSListenSocket::~GNSListenSocket()
{
	// A connection offered before the close may still report that it connected: it must not be queued on this
	// destroyed object.
	GNSConnectionProvider::listenSocketDestroyed(this);
	if (networkInterface_ && !networkInterface_->CloseListenSocket(sock_))
	{
		ASSERT(false, "Failed to close listen socket properly");
	}
}

IClientConnection *GNSListenSocket::accept()
{
	if (pendingAcceptedConnections_.empty())
	{
		return nullptr;
	}
	const HSteamNetConnection handle = pendingAcceptedConnections_.front();
	pendingAcceptedConnections_.pop_front();
	auto *conn = new GNSClientConnection(connProvider_, compressionProvider_, pendingWritesManager_,
	                                     networkInterface_, handle);
	// The cast is unchecked: this socket must have been constructed with a GNSConnectionProvider,
	// since the base provider class has no such registration.
	static_cast<GNSConnectionProvider &>(connProvider_).registerAcceptedConnection(conn);
	return conn;
}
} // namespace gns

// The transport's abstract connections: established client connections, listen sockets, poll groups, readiness
// sets and resolved addresses. Backends (tcp/, gns/) implement them; the network core sees only these.
//
// Design: nothing is written on the caller's thread. writeAll queues bytes in the provider type's pending-writes
// table and its writer thread sends them; a send error is recorded on the connection and returned by the next
// write. Connections are released only with close(), which defers deletion while bytes are still queued.
#pragma once

#include "lib/netplay/neterrors.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <string>
#include <vector>

class VxConnectionProvider;
class VxCompressionProvider;
class ICompressionAdapter;
class PendingWritesManager;
enum class ConnectionProviderType : uint8_t;

enum class PollEventType : uint8_t
{
	Readable = 0,
	Writable = 1,
};

// Bit set of the IP versions a listen socket accepts.
using IPVersionsMask = uint8_t;
namespace IPVersions
{
constexpr IPVersionsMask IPv4 = 1;
constexpr IPVersionsMask IPv6 = 2;
} // namespace IPVersions

// One protocol a host needs forwarded on the router; bit values so that a set fits one byte.
enum class PortMappingInternetProtocol : uint8_t
{
	TCP_IPV4 = 1,
	TCP_IPV6 = 2,
	UDP_IPV4 = 4,
	UDP_IPV6 = 8,
};
using PortMappingInternetProtocolMask = uint8_t;

// Why a readiness set cannot answer for one connection.
enum class PollErrorType : uint8_t
{
	PollInvalidConn = 0,
	PollError = 1,
	PollHangUp = 2,
};

class IClientConnection
{
public:
	IClientConnection(VxConnectionProvider &provider, VxCompressionProvider &compressionProvider,
	                  PendingWritesManager &pwm);
	virtual ~IClientConnection();

	// Bytes placed in buf; rawByteCount gets the bytes taken from the transport (compressed ones when compressed).
	net::result<ssize_t> readNoInt(void *buf, size_t size, size_t *rawByteCount);
	// Queues all bytes for the writer thread; rawByteCount gets the bytes queued for the transport now.
	net::result<ssize_t> writeAll(const void *buf, size_t size, size_t *rawByteCount);
	// On a compressed connection, queues what the compressor still holds.
	net::result<void> flush(size_t *rawByteCount);
	// Both ends switch at the same point of the byte stream.
	void enableCompression();
	bool isCompressed() const { return isCompressed_; }
	// Releases the connection; the pointer must not be used afterwards.
	void close();
	void setWriteErrorCode(std::optional<std::error_code> ec);
	// A send failed or the peer stopped reading: nothing more reaches it.
	bool hasWriteError() const { return hasWriteError_; }
	// Bytes queued for the writer thread and not sent yet.
	size_t pendingBytes();

	// Write as much as the transport takes now, without blocking.
	virtual net::result<ssize_t> sendImpl(const std::vector<uint8_t> &data) = 0;
	// Read at most maxSize bytes; a closed peer is an error, never 0.
	virtual net::result<ssize_t> recvImpl(char *dst, size_t maxSize) = 0;
	virtual void setReadReady(bool ready) = 0;
	virtual bool readReady() const = 0;
	virtual void useNagleAlgorithm(bool enable) = 0;
	virtual std::string textAddress() const = 0;
	virtual bool isValid() const = 0;
	virtual net::result<void> connectionStatus() const = 0;
	virtual void setConnectedTimeout(std::chrono::milliseconds timeout) = 0;

	// The compression adapter, once compression is on (the readability check looks at it).
	const ICompressionAdapter *compressionAdapter() const { return compressionAdapter_.get(); }

protected:
	// This connection alone, for polling it by itself.
	std::vector<IClientConnection *> selfConnList_;
	std::weak_ptr<VxConnectionProvider> connProvider_;
	VxCompressionProvider *compressionProvider_;
	PendingWritesManager &pendingWritesManager_;

private:
	friend class PendingWritesManager;

	std::atomic<bool> hasWriteError_{false};
	std::mutex writeErrorMutex_;
	std::optional<std::error_code> writeErrorCode_;
	std::unique_ptr<ICompressionAdapter> compressionAdapter_;
	bool deleteLaterRequested_ = false;
	bool isCompressed_ = false;
};

class IListenSocket
{
public:
	IListenSocket(VxConnectionProvider &provider, VxCompressionProvider &compressionProvider,
	              PendingWritesManager &pwm)
	    : connProvider_(provider), compressionProvider_(compressionProvider), pendingWritesManager_(pwm)
	{
	}
	virtual ~IListenSocket() = default;
	// A new connection owned by the caller, or null when none is waiting.
	virtual IClientConnection *accept() = 0;
	virtual IPVersionsMask supportedIpVersions() const = 0;
	virtual ConnectionProviderType type() const = 0;

protected:
	VxConnectionProvider &connProvider_;
	VxCompressionProvider &compressionProvider_;
	PendingWritesManager &pendingWritesManager_;
};

class IConnectionPollGroup
{
public:
	virtual ~IConnectionPollGroup() = default;
	// After success each member's readReady() tells whether it can be read.
	virtual net::result<int> checkConnectionsReadable(std::chrono::milliseconds timeout) = 0;
	virtual void add(IClientConnection *conn) = 0;
	virtual void remove(IClientConnection *conn) = 0;
};

class IDescriptorSet
{
public:
	virtual ~IDescriptorSet() = default;
	virtual bool add(IClientConnection *conn) = 0;
	virtual bool remove(IClientConnection *conn) = 0;
	virtual void clear() = 0;
	virtual bool empty() const = 0;
	// Count of ready descriptors; 0 on time-out.
	virtual net::result<int> poll(std::chrono::milliseconds timeout) = 0;
	virtual tl::expected<bool, PollErrorType> isSet(IClientConnection *conn) const = 0;
};

class IConnectionAddress
{
public:
	virtual ~IConnectionAddress() = default;
	virtual net::result<std::string> toString() const = 0;
};

class IAddressResolver
{
public:
	virtual ~IAddressResolver() = default;
	virtual net::result<std::unique_ptr<IConnectionAddress>> resolveHost(const char *host, uint16_t port) const = 0;
};

// Sets every connection's read-ready flag from one poll of the set; used by poll groups and connection status.
net::result<int> checkConnectionsReadable(const std::vector<IClientConnection *> &conns, IDescriptorSet &readableSet,
                                          std::chrono::milliseconds timeout);

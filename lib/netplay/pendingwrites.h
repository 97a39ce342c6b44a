// One writer thread per provider type performs every send: connections append bytes to its table and it sends
// them when the sockets can take data, recording write errors on the connections.
#pragma once

#include "lib/netplay/connection.h"
#include "lib/sdl/vxthreads.h"

#include <memory>
#include <unordered_map>

// Unsent bytes one connection may hold; past this its reader counts as gone.
constexpr size_t kMaxPendingBytesPerConnection = 4u << 20;

class PendingWritesManager
{
public:
	~PendingWritesManager();
	// Starts the writer thread "VxPendingWrites" once.
	void initialize(VxConnectionProvider &provider);
	// Discards what is queued and waits for the thread to end. It runs as the process ends, so a connection closed
	// with bytes still queued is left as it is.
	void deinitialize();
	// Deletes the connection now, or once its queued bytes are sent or failed.
	void safeDispose(IClientConnection *conn);

	// Used by the connections under the lock: queue bytes and wake the thread when the table was empty.
	void lock()
	{
		if (mutex_)
			vxLockMutex(mutex_);
	}
	void unlock()
	{
		if (mutex_)
			vxUnlockMutex(mutex_);
	}
	void append(IClientConnection *conn, const uint8_t *data, size_t size);
	// Bytes queued for a connection; for tests and statistics.
	size_t queuedBytes(IClientConnection *conn);
	// Drops what is queued for a connection whose peer is gone, under the lock; the connection stays.
	void discardQueued(IClientConnection *conn);

private:
	static int threadFunc(void *self);
	void threadImplFunction();
	void populateWritableSet(IDescriptorSet &set);
	net::result<int> checkConnectionsWritable(IDescriptorSet &set, std::chrono::milliseconds timeout);
	// Removes the entry; deletes the connection when close() asked for it.
	void dropEntry(IClientConnection *conn);

	std::unordered_map<IClientConnection *, std::vector<uint8_t>> pendingWrites_;
	VX_MUTEX *mutex_ = nullptr;
	VX_SEMAPHORE *semaphore_ = nullptr;
	VX_THREAD *thread_ = nullptr;
	bool stopRequested_ = false;
	std::unique_ptr<IDescriptorSet> writableSet_;
};

class PendingWritesManagerMap
{
public:
	static PendingWritesManagerMap &instance();
	// The manager of a registered provider type, created and started on first request.
	PendingWritesManager &get(ConnectionProviderType type);
	PendingWritesManager &get(const VxConnectionProvider &provider);
	void Shutdown();

private:
	std::unordered_map<ConnectionProviderType, std::unique_ptr<PendingWritesManager>> managers_;
};

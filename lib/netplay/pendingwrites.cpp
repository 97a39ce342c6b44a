// The writer threads and the shared readability check.
#include "lib/netplay/pendingwrites.h"

#include "lib/framework/debug.h"
#include "lib/netplay/compression.h"
#include "lib/netplay/connectionprovider.h"
#include "lib/netplay/netlogbudget.h"

namespace
{
// A connection that gets its first bytes during a poll is not in that poll's set, so it can wait
// this long for its turn. Stopping the thread can take as long.
constexpr std::chrono::milliseconds kWriterPollTimeout{50};

// Logs a failed or timed-out poll; true when something is ready.
bool logPollOutcome(const net::result<int> &ready, std::chrono::milliseconds timeout)
{
	if (!ready.has_value())
	{
		debug(LOG_ERROR, "poll failed: %s", ready.error().message().c_str());
		return false;
	}
	if (*ready == 0)
	{
		debug(LOG_WARNING, "poll timed out after waiting for %u milliseconds", unsigned(timeout.count()));
		return false;
	}
	return true;
}
} // namespace

PendingWritesManager::~PendingWritesManager()
{
	deinitialize();
}

void PendingWritesManager::initialize(VxConnectionProvider &provider)
{
	// A set thread_ means the manager is running. All that the thread uses is created before it
	// starts.
	if (thread_)
	{
		return;
	}
	writableSet_ = provider.newDescriptorSet(PollEventType::Writable);
	stopRequested_ = false;
	mutex_ = vxCreateMutex();
	semaphore_ = vxCreateSemaphore(0);
	thread_ = vxCreateThread(&PendingWritesManager::threadFunc, this, "VxPendingWrites");
	vxStartThread(thread_);
}

void PendingWritesManager::deinitialize()
{
	if (!thread_)
	{
		return;
	}
	vxLockMutex(mutex_);
	stopRequested_ = true;
	pendingWrites_.clear();
	vxUnlockMutex(mutex_);
	// The thread may be asleep on the semaphore with an empty table, and without this post the
	// join would never return. The mutex and semaphore are destroyed only after the join, as the
	// thread uses both until it ends.
	vxPostSemaphore(semaphore_);
	vxJoinThread(thread_);
	thread_ = nullptr;
	writableSet_.reset();
	vxDestroyMutex(mutex_);
	vxDestroySemaphore(semaphore_);
	mutex_ = nullptr;
	semaphore_ = nullptr;
}

// The caller holds the lock. Bytes are accepted whole or not at all, and exactly 4194304 queued
// bytes are still allowed: with 4194000 queued, 304 more fit and 305 fail the connection.
void PendingWritesManager::append(IClientConnection *conn, const uint8_t *data, size_t size)
{
	auto it = pendingWrites_.find(conn);
	const size_t queued = it == pendingWrites_.end() ? 0 : it->second.size();
	if (queued + size > kMaxPendingBytesPerConnection)
	{
		// A peer that stops reading would make us hold everything sent to it: it fails like a reset one.
		{
			NetLogEvent event;
			debug(LOG_NET, "Peer %s reads too slowly (%zu bytes unsent); dropping it", conn->textAddress().c_str(),
			      queued);
		}
		// The error is recorded before dropEntry, which may delete the connection.
		conn->setWriteErrorCode(make_network_error_code(ENOBUFS));
		if (it != pendingWrites_.end())
		{
			dropEntry(conn);
		}
		return;
	}
	// The thread sleeps only while the table is empty, so only the first entry needs a post.
	// Posting before the insert is fine because the caller's lock keeps the thread from looking at
	// the table until the bytes are in.
	if (pendingWrites_.empty() && semaphore_)
	{
		vxPostSemaphore(semaphore_);
	}
	std::vector<uint8_t> &queue = it == pendingWrites_.end() ? pendingWrites_[conn] : it->second;
	queue.insert(queue.end(), data, data + size);
}

size_t PendingWritesManager::queuedBytes(IClientConnection *conn)
{
	lock();
	auto it = pendingWrites_.find(conn);
	const size_t n = it == pendingWrites_.end() ? 0 : it->second.size();
	unlock();
	return n;
}

void PendingWritesManager::discardQueued(IClientConnection *conn)
{
	lock();
	pendingWrites_.erase(conn);
	unlock();
}

// The caller gives up the connection here and must not use it afterwards, whether it is deleted
// now or later.
void PendingWritesManager::safeDispose(IClientConnection *conn)
{
	if (!mutex_)
	{
		// No writer thread: nothing can be queued.
		if (auto provider = conn->connProvider_.lock())
		{
			provider->disposeConnection(conn);
		}
		delete conn;
		return;
	}
	vxLockMutex(mutex_);
	if (pendingWrites_.count(conn) != 0)
	{
		// The writer still needs the connection for its queued bytes. dropEntry reads this flag
		// under the same mutex and does the delete.
		conn->deleteLaterRequested_ = true;
	}
	else
	{
		if (auto provider = conn->connProvider_.lock())
		{
			provider->disposeConnection(conn);
		}
		else
		{
			ASSERT(false, "IClientConnection::connProvider_ has gone away before safeDispose!");
		}
		delete conn;
	}
	vxUnlockMutex(mutex_);
}

// Runs under the lock. Afterwards the caller's iterator and queue reference for this entry are
// invalid, and the connection itself may be gone.
void PendingWritesManager::dropEntry(IClientConnection *conn)
{
	pendingWrites_.erase(conn);
	if (conn->deleteLaterRequested_)
	{
		delete conn;
	}
}

void PendingWritesManager::populateWritableSet(IDescriptorSet &set)
{
	for (auto it = pendingWrites_.begin(); it != pendingWrites_.end();)
	{
		// Taken first because dropEntry erases the current element; erasing from an unordered_map
		// leaves iterators to the others valid.
		auto next = std::next(it);
		if (it->second.empty())
		{
			ASSERT(false, "Empty buffer for pending socket writes");
			dropEntry(it->first);
		}
		else
		{
			set.add(it->first);
		}
		it = next;
	}
}

net::result<int> PendingWritesManager::checkConnectionsWritable(IDescriptorSet &set, std::chrono::milliseconds timeout)
{
	// Happens when the thread wakes to an empty table, for instance on a post left over from an
	// entry it had already sent. The thread then goes back to sleep without polling.
	if (set.empty())
	{
		return 0;
	}
	// The mutex is released during the poll so that senders can append meanwhile. The table may
	// therefore differ afterwards, and no iterator or reference into it may be kept across this
	// call.
	vxUnlockMutex(mutex_);
	const auto ready = set.poll(timeout);
	vxLockMutex(mutex_);
	logPollOutcome(ready, timeout);
	return ready;
}

int PendingWritesManager::threadFunc(void *self)
{
	static_cast<PendingWritesManager *>(self)->threadImplFunction();
	return 0;
}

void PendingWritesManager::threadImplFunction()
{
	// What this thread says is about peers' connections: a stranger whose connections fail must not fill the log.
	NETchargeThisThreadToPeers();
	// The thread holds the mutex throughout the loop except while it polls or sleeps, so the
	// table, the sends and the deletions are all covered by it.
	vxLockMutex(mutex_);
	while (!stopRequested_)
	{
		writableSet_->clear();
		populateWritableSet(*writableSet_);
		ASSERT(!writableSet_->empty() || pendingWrites_.empty(),
		       "writableSet must not be empty if there are pending writes.");
		const auto ready = checkConnectionsWritable(*writableSet_, kWriterPollTimeout);
		// After a timeout or failed poll nothing is sent; the queues stay and the next pass builds
		// the set again.
		if (ready.has_value() && *ready > 0)
		{
			for (auto it = pendingWrites_.begin(); it != pendingWrites_.end();)
			{
				auto next = std::next(it);
				IClientConnection *conn = it->first;
				std::vector<uint8_t> &queue = it->second;
				ASSERT(!queue.empty(), "writeQueue[sock] must not be empty.");
				const auto writable = writableSet_->isSet(conn);
				if (!writable.has_value())
				{
					switch (writable.error())
					{
					case PollErrorType::PollHangUp:
						debug(LOG_NET, "Socket error: PollHangUp");
						conn->setWriteErrorCode(make_network_error_code(ECONNRESET));
						break;
					case PollErrorType::PollError:
						debug(LOG_INFO, "Socket error: PollError");
						conn->setWriteErrorCode(make_network_error_code(EBADF));
						break;
					default:
						debug(LOG_ERROR, "Socket error: PollInvalidConn?");
						conn->setWriteErrorCode(make_network_error_code(EBADF));
						break;
					}
					dropEntry(conn);
				}
				else if (*writable)
				{
					const auto sent = conn->sendImpl(queue);
					if (sent.has_value())
					{
						// A send may take only part of the queue: of 1000 bytes with 300 sent, the
						// other 700 move to the front and go out in a later pass, keeping their
						// order.
						queue.erase(queue.begin(), queue.begin() + *sent);
						if (queue.empty())
						{
							dropEntry(conn);
						}
					}
					else if (sent.error() != std::errc::interrupted)
					{
						// A failed send alone does not end the connection. If it is still valid
						// and its status can be read, the bytes stay queued for another try;
						// otherwise the error is recorded and the entry dropped.
						const auto status = conn->connectionStatus();
						const bool valid = conn->isValid();
						if (!(valid && status.has_value()))
						{
							if (status.has_value())
							{
								debug(LOG_NET, "Socket error: connection is not valid");
								conn->setWriteErrorCode(make_network_error_code(ECONNRESET));
							}
							else
							{
								debug(LOG_NET, "Socket error: %s", status.error().message().c_str());
								conn->setWriteErrorCode(status.error());
							}
							dropEntry(conn);
						}
					}
				}
				it = next;
			}
		}
		if (pendingWrites_.empty())
		{
			// Sleeping with the mutex held would block the append that is to wake this thread. A
			// post arriving between the unlock and the wait is not lost, because the semaphore
			// counts it.
			vxUnlockMutex(mutex_);
			vxWaitSemaphore(semaphore_);
			vxLockMutex(mutex_);
		}
	}
	vxUnlockMutex(mutex_);
}

PendingWritesManagerMap &PendingWritesManagerMap::instance()
{
	static PendingWritesManagerMap map;
	return map;
}

PendingWritesManager &PendingWritesManagerMap::get(ConnectionProviderType type)
{
	auto it = managers_.find(type);
	if (it != managers_.end())
	{
		return *it->second;
	}
	auto &registry = ConnectionProviderRegistry::Instance();
	ASSERT(registry.IsRegistered(type), "Connection provider %d is not registered", int(type));
	auto provider = registry.Get(type);
	ASSERT(provider != nullptr, "Null connection provider");
	// The manager enters the map only once it is initialised, so later calls find it already
	// started.
	auto manager = std::make_unique<PendingWritesManager>();
	manager->initialize(*provider);
	return *(managers_[type] = std::move(manager));
}

PendingWritesManager &PendingWritesManagerMap::get(const VxConnectionProvider &provider)
{
	return get(provider.type());
}

void PendingWritesManagerMap::Shutdown()
{
	for (auto &entry : managers_)
	{
		entry.second->deinitialize();
	}
	// A later get builds and starts a new manager for its type.
	managers_.clear();
}

namespace
{
void resetDescriptorSet(IDescriptorSet &dset, const std::vector<IClientConnection *> &conns)
{
	dset.clear();
	for (IClientConnection *conn : conns)
	{
		ASSERT(dset.add(conn), "Failed to add connection to descriptor set");
	}
}
} // namespace

net::result<int> checkConnectionsReadable(const std::vector<IClientConnection *> &conns, IDescriptorSet &readableSet,
                                          std::chrono::milliseconds timeout)
{
	if (conns.empty())
	{
		return 0;
	}
	bool anyBuffered = false;
	for (IClientConnection *conn : conns)
	{
		ASSERT(conn->isValid(), "Invalid connection!");
		const ICompressionAdapter *adapter = conn->compressionAdapter();
		anyBuffered = anyBuffered || (conn->isCompressed() && adapter && !adapter->decompressionNeedInput());
	}
	// Input that an adapter already holds does not make its socket readable, so a poll could wait
	// out the timeout with data at hand. These connections are served first, and the others are
	// marked not ready until a later call.
	if (anyBuffered)
	{
		for (IClientConnection *conn : conns)
		{
			const ICompressionAdapter *adapter = conn->compressionAdapter();
			conn->setReadReady(conn->isCompressed() && adapter && !adapter->decompressionNeedInput());
		}
		// This counts all connections given, not the ready ones: with three connections and one
		// holding buffered data it returns 3. Callers learn which to read from each connection's
		// read-ready mark.
		return static_cast<int>(conns.size());
	}
	resetDescriptorSet(readableSet, conns);
	const auto ready = readableSet.poll(timeout);
	if (!logPollOutcome(ready, timeout))
	{
		return ready;
	}
	for (IClientConnection *conn : conns)
	{
		const auto set = readableSet.isSet(conn);
		conn->setReadReady(set.has_value() && *set);
	}
	return ready;
}

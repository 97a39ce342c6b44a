// What every client connection shares: reading with optional decompression, queued writing, flushing, closing.
#include "lib/netplay/connection.h"

#include "lib/framework/debug.h"
#include "lib/netplay/compression.h"
#include "lib/netplay/connectionprovider.h"
#include "lib/netplay/pendingwrites.h"

// Moves bytes between callers and a transport backend, through a compression adapter once
// enableCompression has switched one on. Plain writes go straight to the shared pending-writes
// queue; compressed writes stay in the adapter until flush queues its output, so a writer must
// flush for the peer to see them. Reads call the backend's recvImpl on the caller's thread and,
// when compressed, first use up input the adapter already holds. A send error stored by
// setWriteErrorCode is returned by later writeAll calls, and by flush on a compressed connection.
IClientConnection::IClientConnection(VxConnectionProvider &provider, VxCompressionProvider &compressionProvider,
                                     PendingWritesManager &pwm)
    : selfConnList_({this}), connProvider_(provider.weak_from_this()), compressionProvider_(&compressionProvider),
      pendingWritesManager_(pwm)
{
	// weak_from_this() is empty unless a shared_ptr owns the provider, so a provider built on the
	// stack or through a bare new is refused here.
	if (connProvider_.expired())
	{
		throw std::bad_weak_ptr();
	}
}

IClientConnection::~IClientConnection() = default;

net::result<ssize_t> IClientConnection::readNoInt(void *buf, size_t size, size_t *rawByteCount)
{
	if (rawByteCount)
	{
		*rawByteCount = 0;
	}
	if (!isValid())
	{
		debug(LOG_ERROR, "IClientConnection::readNoInt: Invalid socket");
		return tl::make_unexpected(make_network_error_code(EBADF));
	}
	if (!isCompressed_)
	{
		const auto received = recvImpl(static_cast<char *>(buf), size);
		if (!received.has_value())
		{
			return received;
		}
		setReadReady(false);
		if (rawByteCount)
		{
			*rawByteCount = static_cast<size_t>(*received);
		}
		return received;
	}
	// While this flag is off the adapter may still hold undecoded input, so the transport is not
	// read and rawByteCount stays 0 even though bytes may be returned.
	if (compressionAdapter_->decompressionNeedInput())
	{
		std::vector<uint8_t> &in = compressionAdapter_->decompressionInBuffer();
		in.resize(size + 1000);
		const auto received = recvImpl(reinterpret_cast<char *>(in.data()), in.size());
		if (!received.has_value())
		{
			return received;
		}
		compressionAdapter_->resetDecompressionStreamInputSize(static_cast<size_t>(*received));
		if (rawByteCount)
		{
			*rawByteCount = static_cast<size_t>(*received);
		}
		compressionAdapter_->setDecompressionNeedInput(false);
	}
	const auto decompressed = compressionAdapter_->decompress(buf, size);
	if (!decompressed.has_value())
	{
		return tl::make_unexpected(decompressed.error());
	}
	// Output room left over means the decoder ran out of input: with size 100 and 40 left, the
	// call returns 60 and the next one reads the transport. A completely filled buffer leaves the
	// flag off, since more output may be waiting.
	if (compressionAdapter_->availableSpaceToDecompress() != 0)
	{
		compressionAdapter_->setDecompressionNeedInput(true);
		ASSERT(compressionAdapter_->decompressionStreamConsumedAllInput(),
		       "Compression algorithm impl not consuming all input!");
	}
	return static_cast<ssize_t>(size - compressionAdapter_->availableSpaceToDecompress());
}

net::result<ssize_t> IClientConnection::writeAll(const void *buf, size_t size, size_t *rawByteCount)
{
	if (!isValid())
	{
		debug(LOG_ERROR, "IClientConnection::writeAll: Invalid socket (EBADF)");
		return tl::make_unexpected(make_network_error_code(EBADF));
	}
	if (hasWriteError_)
	{
		std::lock_guard<std::mutex> guard(writeErrorMutex_);
		if (writeErrorCode_.has_value())
		{
			return tl::make_unexpected(*writeErrorCode_);
		}
	}
	if (rawByteCount)
	{
		*rawByteCount = 0;
	}
	if (size == 0)
	{
		return 0;
	}
	if (isCompressed_)
	{
		const auto compressed = compressionAdapter_->compress(buf, size);
		if (!compressed.has_value())
		{
			debug(LOG_ERROR, "IClientConnection::writeAll: compress failed?");
			return tl::make_unexpected(compressed.error());
		}
		// The bytes count as accepted, but rawByteCount stays 0 because nothing is queued for the
		// transport until flush.
		return static_cast<ssize_t>(size);
	}
	pendingWritesManager_.lock();
	pendingWritesManager_.append(this, static_cast<const uint8_t *>(buf), size);
	pendingWritesManager_.unlock();
	if (rawByteCount)
	{
		*rawByteCount = size;
	}
	return static_cast<ssize_t>(size);
}

net::result<void> IClientConnection::flush(size_t *rawByteCount)
{
	if (!isValid())
	{
		debug(LOG_ERROR, "IClientConnection::flush: Invalid socket (EBADF)");
		return tl::make_unexpected(make_network_error_code(EBADF));
	}
	if (rawByteCount)
	{
		*rawByteCount = 0;
	}
	if (!isCompressed_)
	{
		return {};
	}
	if (hasWriteError_)
	{
		std::lock_guard<std::mutex> guard(writeErrorMutex_);
		if (writeErrorCode_.has_value())
		{
			debug(LOG_ERROR, "Socket write error encountered in flush: %s", writeErrorCode_->message().c_str());
			return tl::make_unexpected(*writeErrorCode_);
		}
	}
	const auto flushed = compressionAdapter_->flushCompressionStream();
	if (!flushed.has_value())
	{
		debug(LOG_ERROR, "Socket write error encountered flushing compression stream");
		return flushed;
	}
	std::vector<uint8_t> &out = compressionAdapter_->compressionOutBuffer();
	if (!out.empty())
	{
		pendingWritesManager_.lock();
		pendingWritesManager_.append(this, out.data(), out.size());
		pendingWritesManager_.unlock();
		if (rawByteCount)
		{
			*rawByteCount = out.size();
		}
		// Emptied once queued; otherwise the next flush would queue the same compressed bytes
		// again and corrupt the peer's stream.
		out.clear();
	}
	return {};
}

void IClientConnection::enableCompression()
{
	if (isCompressed_)
	{
		return;
	}
	if (compressionProvider_ == nullptr)
	{
		ASSERT(false, "Invalid compression provider");
		return;
	}
	pendingWritesManager_.lock();
	compressionAdapter_ = compressionProvider_->newCompressionAdapter();
	const auto initialized = compressionAdapter_->initialize();
	if (initialized.has_value())
	{
		// Set only after initialize() succeeded: the read, write and flush paths use the adapter
		// without a null check whenever this is true. After a failure the connection goes on
		// sending and reading plain bytes.
		isCompressed_ = true;
	}
	else
	{
		debug(LOG_NET,
		      "Failed to initialize compression algorithms. Sockets won't work properly! Detailed error message: %s",
		      initialized.error().message().c_str());
	}
	pendingWritesManager_.unlock();
}

void IClientConnection::setWriteErrorCode(std::optional<std::error_code> ec)
{
	{
		std::lock_guard<std::mutex> guard(writeErrorMutex_);
		writeErrorCode_ = ec;
	}
	// Raised after the code is stored, so a thread that sees the flag also finds the code.
	hasWriteError_ = true;
}

size_t IClientConnection::pendingBytes()
{
	return pendingWritesManager_.queuedBytes(this);
}

void IClientConnection::close()
{
	pendingWritesManager_.safeDispose(this);
}

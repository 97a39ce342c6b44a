// Stream compression of a connection: one never-finished zlib stream per direction, flushed partially so the peer
// can decode everything sent so far. The adapter does no input or output itself; the connection feeds and drains it.
#pragma once

#include "lib/netplay/neterrors.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ICompressionAdapter
{
public:
	virtual ~ICompressionAdapter() = default;
	virtual net::result<void> initialize() = 0;
	virtual net::result<void> compress(const void *src, size_t size) = 0;
	virtual net::result<void> flushCompressionStream() = 0;
	virtual std::vector<uint8_t> &compressionOutBuffer() = 0;
	virtual const std::vector<uint8_t> &compressionOutBuffer() const = 0;
	virtual net::result<void> decompress(void *dst, size_t size) = 0;
	virtual std::vector<uint8_t> &decompressionInBuffer() = 0;
	virtual const std::vector<uint8_t> &decompressionInBuffer() const = 0;
	// Output room of the last decompress call that stayed unfilled.
	virtual size_t availableSpaceToDecompress() const = 0;
	virtual bool decompressionStreamConsumedAllInput() const = 0;
	virtual bool decompressionNeedInput() const = 0;
	virtual void setDecompressionNeedInput(bool needInput) = 0;
	// The first n bytes of the input buffer become the decompressor's new input.
	virtual void resetDecompressionStreamInputSize(size_t n) = 0;
};

class VxCompressionProvider
{
public:
	static VxCompressionProvider &Instance();
	// Not initialised yet: the caller calls initialize().
	std::unique_ptr<ICompressionAdapter> newCompressionAdapter();
};

// The zlib compression adapter.
#include "lib/netplay/compression.h"

#include "lib/framework/debug.h"

#include <zlib.h>

namespace
{
// Compresses and decompresses a byte stream through two zlib streams that keep their state from
// call to call. initialize must succeed before any data passes. Compressed bytes collect at the
// end of the output buffer, which the caller empties through the reference it gets. For the other
// direction the caller fills the input buffer, announces its size with
// resetDecompressionStreamInputSize, then calls decompress.
class ZlibCompressionAdapter final : public ICompressionAdapter
{
public:
	ZlibCompressionAdapter()
	{
		deflateStream_ = {};
		inflateStream_ = {};
	}
	~ZlibCompressionAdapter() override
	{
		if (initialized_)
		{
			deflateEnd(&deflateStream_);
			inflateEnd(&inflateStream_);
		}
	}

	net::result<void> initialize() override
	{
		deflateStream_.zalloc = Z_NULL;
		deflateStream_.zfree = Z_NULL;
		deflateStream_.opaque = Z_NULL;
		int ret = deflateInit(&deflateStream_, 6);
		if (!debugAssert(ret == 0 /* Z_OK */, "deflateInit failed! Sockets won't work."))
		{
			return tl::make_unexpected(make_zlib_error_code(ret));
		}
		inflateStream_.next_in = Z_NULL;
		inflateStream_.avail_in = 0;
		inflateStream_.zalloc = Z_NULL;
		inflateStream_.zfree = Z_NULL;
		inflateStream_.opaque = Z_NULL;
		ret = inflateInit(&inflateStream_);
		if (!debugAssert(ret == 0 /* Z_OK */, "inflateInit failed! Sockets won't work."))
		{
			// The destructor frees the streams only when initialized_ is set, so the finished
			// deflate half must be released here.
			deflateEnd(&deflateStream_);
			return tl::make_unexpected(make_zlib_error_code(ret));
		}
		initialized_ = true;
		decompressionNeedInput_ = true;
		return {};
	}

	net::result<void> compress(const void *src, size_t size) override
	{
		deflateStream_.next_in = static_cast<Bytef *>(const_cast<void *>(src));
		deflateStream_.avail_in = static_cast<uInt>(size);
		do
		{
			// deflate may hold input back until a flush. A full output buffer means there may be
			// more to write, so another pass follows.
			runDeflate(size + 20, Z_NO_FLUSH);
		} while (deflateStream_.avail_out == 0);
		ASSERT(deflateStream_.avail_in == 0, "zlib didn't compress everything!");
		return {};
	}

	net::result<void> flushCompressionStream() override
	{
		do
		{
			deflateStream_.next_in = nullptr;
			deflateStream_.avail_in = 0;
			// Pushes out what compress left pending without ending the stream. 2500 pending bytes
			// take passes of 1000, 1000 and 500.
			runDeflate(1000, Z_PARTIAL_FLUSH);
		} while (deflateStream_.avail_out == 0);
		return {};
	}

	std::vector<uint8_t> &compressionOutBuffer() override { return compressOutBuffer_; }
	const std::vector<uint8_t> &compressionOutBuffer() const override { return compressOutBuffer_; }

	net::result<void> decompress(void *dst, size_t size) override
	{
		inflateStream_.next_out = static_cast<Bytef *>(dst);
		inflateStream_.avail_out = static_cast<uInt>(size);
		// Success may still leave dst partly filled: with size 100 and availableSpaceToDecompress
		// at 30, 70 bytes were written.
		const int ret = inflate(&inflateStream_, Z_NO_FLUSH);
		if (ret == Z_STREAM_ERROR)
		{
			ASSERT(ret != (-2) /* Z_STREAM_ERROR */, "zlib inflate not working!");
			debug(LOG_ERROR, "Couldn't decompress data from socket. Unknown zlib error");
			return tl::make_unexpected(make_zlib_error_code(ret));
		}
		return {};
	}

	std::vector<uint8_t> &decompressionInBuffer() override { return decompressInBuffer_; }
	const std::vector<uint8_t> &decompressionInBuffer() const override { return decompressInBuffer_; }
	size_t availableSpaceToDecompress() const override { return inflateStream_.avail_out; }
	bool decompressionStreamConsumedAllInput() const override { return inflateStream_.avail_in == 0; }
	bool decompressionNeedInput() const override { return decompressionNeedInput_; }
	void setDecompressionNeedInput(bool needInput) override { decompressionNeedInput_ = needInput; }
	void resetDecompressionStreamInputSize(size_t n) override
	{
		// The stream reads straight from this buffer, so resizing it before the input is consumed
		// would leave next_in dangling.
		inflateStream_.next_in = decompressInBuffer_.data();
		inflateStream_.avail_in = static_cast<uInt>(n);
	}

private:
	// Grows the output by room bytes, runs deflate into it and gives back what stayed empty.
	void runDeflate(size_t room, int flush)
	{
		const size_t oldSize = compressOutBuffer_.size();
		compressOutBuffer_.resize(oldSize + room);
		// Set on each pass because resize can move the storage. From 100 bytes with room 120, 80
		// left empty gives a final size of 140.
		deflateStream_.next_out = compressOutBuffer_.data() + oldSize;
		deflateStream_.avail_out = static_cast<uInt>(room);
		const int ret = deflate(&deflateStream_, flush);
		ASSERT(ret != (-2) /* Z_STREAM_ERROR */, "zlib compression failed!");
		compressOutBuffer_.resize(compressOutBuffer_.size() - deflateStream_.avail_out);
	}

	std::vector<uint8_t> compressOutBuffer_;
	std::vector<uint8_t> decompressInBuffer_;
	z_stream deflateStream_;
	z_stream inflateStream_;
	bool decompressionNeedInput_ = false;
	bool initialized_ = false;
};
} // namespace

VxCompressionProvider &VxCompressionProvider::Instance()
{
	static VxCompressionProvider provider;
	return provider;
}

// Each adapter has its own streams and still needs initialize.
std::unique_ptr<ICompressionAdapter> VxCompressionProvider::newCompressionAdapter()
{
	return std::make_unique<ZlibCompressionAdapter>();
}

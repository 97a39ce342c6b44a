// The libzip source-command handler and the virtual-file-system byte source.
#include "lib/vxmap/zipsource.h"

#include <physfs.h>

#include <cerrno>
#include <cstdint>
#include <limits>

// Lets libzip read an archive through a provider of random-access bytes. libzip sends commands to
// vxZipIOSourceCallback, which turns them into calls on the provider given as user data. The
// PhysFS provider answers from a file opened by name or from a stream handed in. Failures the
// callback records go into the provider's zip_error_t, which libzip fetches with ZIP_SOURCE_ERROR.
// ZIP_SOURCE_FREE only lowers a count, so the owner must keep the provider alive until then.
VxZipIOSourceReadProvider::VxZipIOSourceReadProvider()
{
	zip_error_init(&m_error);
}

VxZipIOSourceReadProvider::~VxZipIOSourceReadProvider()
{
	zip_error_fini(&m_error);
}

zip_int64_t vxZipIOSourceCallback(void *userdata, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
{
	auto *source = static_cast<VxZipIOSourceReadProvider *>(userdata);
	constexpr uint64_t maxSigned = static_cast<uint64_t>(std::numeric_limits<zip_int64_t>::max());
	switch (cmd)
	{
	case ZIP_SOURCE_OPEN:
		source->seek(0);
		return 0;
	case ZIP_SOURCE_READ:
	{
		// The byte count goes back as a signed value in which -1 means failure, so a length above
		// the signed maximum could not be reported.
		if (len > maxSigned)
		{
			zip_error_set(source->error(), ZIP_ER_INVAL, 0);
			return -1;
		}
		auto count = source->readBytes(data, len);
		return count.has_value() ? static_cast<zip_int64_t>(*count) : -1;
	}
	case ZIP_SOURCE_CLOSE:
		return 0;
	case ZIP_SOURCE_STAT:
	{
		if (len < sizeof(zip_stat_t))
		{
			zip_error_set(source->error(), ZIP_ER_INVAL, 0);
			return -1;
		}
		if (data == nullptr)
		{
			return -1;
		}
		auto *st = static_cast<zip_stat_t *>(data);
		zip_stat_init(st);
		// A field counts for libzip only when its bit is set in valid, so an unknown time or size
		// is left unflagged rather than reported as 0.
		if (auto mtime = source->modTime())
		{
			st->mtime = *mtime;
			st->valid |= ZIP_STAT_MTIME;
		}
		if (auto size = source->fileSize())
		{
			st->size = *size;
			st->valid |= ZIP_STAT_SIZE;
		}
		return sizeof(zip_stat_t);
	}
	case ZIP_SOURCE_ERROR:
		return zip_error_to_data(source->error(), data, len);
	case ZIP_SOURCE_FREE:
		source->dropLibzipReference();
		return 0;
	case ZIP_SOURCE_SEEK:
	{
		auto current = source->tell();
		if (!current.has_value())
		{
			zip_error_set(source->error(), ZIP_ER_TELL, ECANCELED);
			return -1;
		}
		// The request in data holds an offset and its base: start, current position or end. In a
		// 1000-byte file, -22 from the end gives 978. A negative result means the request was
		// refused and the error is already recorded.
		const zip_int64_t newOffset =
		    zip_source_seek_compute_offset(*current, source->fileSize().value_or(0), data, len, source->error());
		if (newOffset < 0)
		{
			return -1;
		}
		return source->seek(static_cast<uint64_t>(newOffset)) ? 0 : -1;
	}
	case ZIP_SOURCE_TELL:
	{
		auto current = source->tell();
		if (!current.has_value())
		{
			zip_error_set(source->error(), ZIP_ER_TELL, ECANCELED);
			return -1;
		}
		if (*current > maxSigned)
		{
			zip_error_set(source->error(), ZIP_ER_TELL, EOVERFLOW);
			return -1;
		}
		return static_cast<zip_int64_t>(*current);
	}
	case ZIP_SOURCE_SUPPORTS:
		// libzip goes by this set to know what it may ask, so it must agree with the cases above.
		// It holds no write command, which makes the source read-only. The -1 ends the argument
		// list.
		return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
		                                      ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, -1);
	default:
		zip_error_set(source->error(), ZIP_ER_OPNOTSUPP, 0);
		return -1;
	}
}

namespace
{
// The provider over an opened file, once its length and stat record are taken; null when the length is unknown.
template <typename Provider>
std::shared_ptr<Provider> withLength(std::shared_ptr<Provider> provider, PHYSFS_sint64 length, const std::string &path,
                                     uint64_t &fileLength, PHYSFS_Stat &stat)
{
	if (length < 0)
	{
		return nullptr;
	}
	fileLength = static_cast<uint64_t>(length);
	// A failed stat is no reason to refuse the file: the record is zeroed, and modTime then
	// reports no time.
	if (PHYSFS_stat(path.c_str(), &stat) == 0)
	{
		stat = PHYSFS_Stat{};
	}
	return provider;
}
} // namespace

std::shared_ptr<VxZipIOPHYSFSSourceReadProvider> VxZipIOPHYSFSSourceReadProvider::make(const std::string &path)
{
	PHYSFS_File *file = PHYSFS_openRead(path.c_str());
	if (file == nullptr)
	{
		return nullptr;
	}
	// The constructor is private, so std::make_shared cannot reach it.
	auto provider = std::shared_ptr<VxZipIOPHYSFSSourceReadProvider>(new VxZipIOPHYSFSSourceReadProvider());
	provider->m_file = file; // closed by the destructor from here on
	return withLength(provider, PHYSFS_fileLength(file), path, provider->m_fileLength, provider->m_stat);
}

std::shared_ptr<VxZipIOPHYSFSSourceReadProvider> VxZipIOPHYSFSSourceReadProvider::make(const std::string &path,
                                                                                        PHYSFS_Io *stream)
{
	if (stream == nullptr)
	{
		return nullptr;
	}
	auto provider = std::shared_ptr<VxZipIOPHYSFSSourceReadProvider>(new VxZipIOPHYSFSSourceReadProvider());
	provider->m_stream = stream; // destroyed by the destructor from here on
	// The path serves only the stat record here; the bytes come from the stream. If the length is
	// unknown, the last reference goes when this returns and the destructor destroys the stream.
	return withLength(provider, stream->length(stream), path, provider->m_fileLength, provider->m_stat);
}

VxZipIOPHYSFSSourceReadProvider::~VxZipIOPHYSFSSourceReadProvider()
{
	if (m_file != nullptr)
	{
		PHYSFS_close(m_file);
	}
	if (m_stream != nullptr)
	{
		m_stream->destroy(m_stream);
	}
}

std::optional<uint64_t> VxZipIOPHYSFSSourceReadProvider::tell()
{
	const PHYSFS_sint64 pos = m_stream ? m_stream->tell(m_stream) : PHYSFS_tell(m_file);
	return pos < 0 ? std::nullopt : std::optional<uint64_t>(static_cast<uint64_t>(pos));
}

bool VxZipIOPHYSFSSourceReadProvider::seek(uint64_t pos)
{
	return (m_stream ? m_stream->seek(m_stream, pos) : PHYSFS_seek(m_file, pos)) != 0;
}

std::optional<uint64_t> VxZipIOPHYSFSSourceReadProvider::readBytes(void *data, uint64_t len)
{
	const PHYSFS_sint64 count = m_stream ? m_stream->read(m_stream, data, len) : PHYSFS_readBytes(m_file, data, len);
	return count < 0 ? std::nullopt : std::optional<uint64_t>(static_cast<uint64_t>(count));
}

std::optional<uint64_t> VxZipIOPHYSFSSourceReadProvider::fileSize()
{
	return m_fileLength;
}

std::optional<time_t> VxZipIOPHYSFSSourceReadProvider::modTime()
{
	// PhysFS gives -1 for an unknown time and a failed stat leaves 0, so both count as unknown.
	return m_stat.modtime > 0 ? std::optional<time_t>(static_cast<time_t>(m_stat.modtime)) : std::nullopt;
}

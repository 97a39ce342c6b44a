// Map library adapters: PhysicsFS streams and listings, whole files through the framework, log parts.
#include "src/map/maplibraryio.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"

#include <algorithm>
#include <cstring>
#include <physfs.h>

namespace
{

// Lets the map library read, write and list files through the game's virtual file system and print
// to its log. VxMapPhysFSIO resolves each path against its base folder before passing it on. A
// stream it opens holds either a read handle or a write handle, never both, and small reads are
// served from a buffer filled ahead of the caller. Log messages get a log part by level and are
// dropped when that part is off.
code_part partForLevel(VxMap::LoggingProtocol::LogLevel level)
{
	switch (level)
	{
	case VxMap::LoggingProtocol::LogLevel::Info_Verbose:
		return LOG_NEVER;
	case VxMap::LoggingProtocol::LogLevel::Info:
		return LOG_MAP;
	case VxMap::LoggingProtocol::LogLevel::Warning:
		return LOG_WARNING;
	case VxMap::LoggingProtocol::LogLevel::Error:
		return LOG_ERROR;
	}
	// Reached only by a value outside the four named levels.
	return LOG_INFO;
}

} // namespace

VxMapBinaryPhysFSStream::VxMapBinaryPhysFSStream(const std::string &path, OpenMode mode)
{
	switch (mode)
	{
	case OpenMode::READ:
		// Read through the handle that was judged: a pipe swapped in after the look is never waited on.
		m_stream = vxOpenReadStream(path.c_str());
		break;
	case OpenMode::WRITE:
		m_file = PHYSFS_openWrite(path.c_str());
		break;
	}
	// Null after a failed open and in read mode; a failed open throws nothing and shows only
	// through isOpen().
	if (m_file != nullptr)
	{
		physfsSetBuffer(m_file, 4096, "VxMapBinaryPhysFSStream", __LINE__);
	}
}

VxMapBinaryPhysFSStream::~VxMapBinaryPhysFSStream()
{
	close();
}

// Drains the buffer first, then reads a large remainder straight into the caller's memory or
// refills the buffer for a small one. With 4086 bytes buffered, a request for 9000 copies those
// and reads the other 4914 directly. A length of 0 on an open read stream gives 0.
std::optional<size_t> VxMapBinaryPhysFSStream::readBytes(void *buffer, size_t len)
{
	if (m_stream == nullptr)
	{
		return std::nullopt;
	}
	// A buffer of 4096 bytes, as the virtual file system's own handles are given for writing: the read handle
	// is a stream of the framework's, which the file system cannot buffer.
	constexpr size_t readAheadSize = 4096;
	char *out = static_cast<char *>(buffer);
	size_t done = 0;
	while (done < len)
	{
		if (m_readAheadPos < m_readAhead.size())
		{
			const size_t take = std::min(len - done, m_readAhead.size() - m_readAheadPos);
			std::memcpy(out + done, m_readAhead.data() + m_readAheadPos, take);
			m_readAheadPos += take;
			done += take;
			continue;
		}
		// The buffer is empty by now, so bypassing it keeps the bytes in file order.
		if (len - done >= readAheadSize)
		{
			const int64_t count = vxReadStream(m_stream, out + done, len - done);
			if (count < 0)
			{
				// Bytes already copied are reported as a short read; an error with none copied
				// gives nullopt.
				return done > 0 ? std::optional<size_t>(done) : std::nullopt;
			}
			return done + static_cast<size_t>(count);
		}
		m_readAhead.resize(readAheadSize);
		const int64_t count = vxReadStream(m_stream, m_readAhead.data(), readAheadSize);
		// Shrinks to what really arrived, so leftover bytes are never served after a short read,
		// an end or an error.
		m_readAhead.resize(count > 0 ? static_cast<size_t>(count) : 0);
		m_readAheadPos = 0;
		if (count <= 0)
		{
			// The end of the file is not an error: it gives the count so far, which may be 0.
			return count < 0 && done == 0 ? std::nullopt : std::optional<size_t>(done);
		}
	}
	return done;
}

std::optional<size_t> VxMapBinaryPhysFSStream::writeBytes(const void *buffer, size_t len)
{
	if (m_file == nullptr)
	{
		return std::nullopt;
	}
	const PHYSFS_sint64 count = PHYSFS_writeBytes(m_file, buffer, len);
	return count < 0 ? std::nullopt : std::optional<size_t>(static_cast<size_t>(count));
}

bool VxMapBinaryPhysFSStream::endOfStream()
{
	if (m_stream != nullptr)
	{
		// The handle can be at its end while bytes still wait in the buffer, so both must be used
		// up.
		return m_readAheadPos >= m_readAhead.size() && vxStreamAtEnd(m_stream);
	}
	return m_file != nullptr && PHYSFS_eof(m_file) != 0;
}

// Clearing the pointer lets the destructor call this again after an explicit close; a repeated
// call releases nothing and returns false.
bool VxMapBinaryPhysFSStream::close()
{
	if (m_stream != nullptr)
	{
		m_stream->destroy(m_stream);
		m_stream = nullptr;
		m_readAhead.clear();
		m_readAheadPos = 0;
		return true;
	}
	if (m_file == nullptr)
	{
		return false;
	}
	PHYSFS_close(m_file);
	m_file = nullptr;
	return true;
}

std::string VxMapPhysFSIO::resolve(const std::string &path) const
{
	return m_baseFolder.empty() ? path : pathJoin(m_baseFolder, path);
}

std::unique_ptr<VxMap::BinaryIOStream> VxMapPhysFSIO::openBinaryStream(const std::string &filename,
                                                                       VxMap::BinaryIOStream::OpenMode mode)
{
	auto stream = std::make_unique<VxMapBinaryPhysFSStream>(resolve(filename), mode);
	// The half-made stream is destroyed here, so callers get either an open stream or null.
	if (!stream->isOpen())
	{
		return nullptr;
	}
	return stream;
}

VxMap::LoadFullFileResult VxMapPhysFSIO::loadFullFile(const std::string &filename, std::vector<char> &fileData,
                                                      uint32_t, bool appendNullCharacter)
{
	const std::string path = resolve(filename);
	if (PHYSFS_exists(path.c_str()) == 0)
	{
		return VxMap::LoadFullFileResult::FAILURE_OPEN;
	}
	// A loader failure gives the same result as a missing file, so callers cannot tell them apart.
	if (!loadFileToBufferVector(path.c_str(), fileData, true, appendNullCharacter))
	{
		return VxMap::LoadFullFileResult::FAILURE_OPEN;
	}
	return VxMap::LoadFullFileResult::SUCCESS;
}

bool VxMapPhysFSIO::writeFullFile(const std::string &filename, const char *ptr, uint32_t size)
{
	return saveFile(resolve(filename).c_str(), ptr, size);
}

bool VxMapPhysFSIO::makeDirectory(const std::string &directoryPath)
{
	return PHYSFS_mkdir(resolve(directoryPath).c_str()) != 0;
}

bool VxMapPhysFSIO::fileExists(const std::string &filename)
{
	PHYSFS_Stat stat;
	// A directory of that name counts as not existing.
	return PHYSFS_stat(resolve(filename).c_str(), &stat) != 0 && stat.filetype == PHYSFS_FILETYPE_REGULAR;
}

bool VxMapPhysFSIO::enumerateFiles(const std::string &basePath, const EnumerateCallback &enumFunc)
{
	if (!enumFunc)
	{
		return false;
	}
	const std::string folder = resolve(basePath);
	return VX_PHYSFS_enumerateFiles(folder.c_str(),
	                                [&](const char *name) -> bool
	                                {
		                                if (name == nullptr || name[0] == 0)
		                                {
			                                return true;
		                                }
		                                // The lookup needs the whole path, while the callback gets
		                                // the bare name.
		                                const std::string full = folder + "/" + name;
		                                PHYSFS_Stat stat;
		                                // An entry whose lookup fails is still passed to the
		                                // callback.
		                                if (PHYSFS_stat(full.c_str(), &stat) != 0 &&
		                                    stat.filetype == PHYSFS_FILETYPE_DIRECTORY)
		                                {
			                                return true;
		                                }
		                                return enumFunc(name);
	                                });
}

bool VxMapPhysFSIO::enumerateFolders(const std::string &basePath, const EnumerateCallback &enumFunc)
{
	if (!enumFunc)
	{
		return false;
	}
	return VX_PHYSFS_enumerateFolders(resolve(basePath).c_str(), enumFunc);
}

void VxMapDebugLogger::printLog(LogLevel level, const char *function, int line, const char *message)
{
	const code_part part = partForLevel(level);
	if (debugPartEnabled[part])
	{
		// The message goes in as an argument, so a percent sign in it is printed as it stands.
		debug_log(line, part, function, "%s", message);
	}
}

// Logging entry point, typed little-endian stream access, path helpers and default recursive listings.
#include "lib/vxmap/fileaccess.h"

#include <cstdarg>
#include <cstdio>
#include <deque>

namespace VxMap
{

// Formats log messages and gives the map code its typed stream, path and file helpers. The typed
// stream calls go through two templates that turn an integer into bytes or back and treat a short
// transfer as failure. The path helpers take the separator from the provider, and the recursive
// listings use them to build names relative to the starting folder. The reader and writer helpers
// put the usual open, check and log steps in one place, so callers test a single result.
void _printLog(LoggingProtocol *logger, int line, LoggingProtocol::LogLevel level, const char *function,
               const char *format, ...)
{
	// Tested before formatting, so a discarded message costs no formatting work.
	if (logger == nullptr)
	{
		return;
	}
	char buffer[2048];
	va_list args;
	va_start(args, format);
	vsnprintf(buffer, sizeof(buffer), format, args);
	va_end(args);
	logger->printLog(level, function, line, buffer);
}

namespace
{

// Assembles the value from single bytes, so the result does not depend on the byte order of the
// host. The width comes from T, and signed types are built unsigned and cast at the end: bytes FF
// FF read as int16_t give -1.
template <typename T> bool readLE(BinaryIOStream &stream, T *val)
{
	// Zeroed so that a short read leaves the missing high bytes at 0 instead of indeterminate.
	uint8_t bytes[sizeof(T)] = {};
	auto count = stream.readBytes(bytes, sizeof(T));
	if (!count.has_value())
	{
		return false;
	}
	// The bytes are already consumed here, so the stream position moves on with or without a
	// destination.
	if (val != nullptr)
	{
		using U = std::make_unsigned_t<T>;
		U value = 0;
		for (size_t i = 0; i < sizeof(T); ++i)
		{
			// Widening to U before the shift keeps a high byte of a 32-bit value out of the sign
			// bit of int. Bytes 34 12 give 0x34 | 0x12 << 8 = 0x1234.
			value |= static_cast<U>(static_cast<U>(bytes[i]) << (8 * i));
		}
		*val = static_cast<T>(value);
	}
	// After a short read the destination has been overwritten with a partial value, so callers
	// must test the result before using it.
	return *count == sizeof(T);
}

template <typename T> bool writeOrdered(BinaryIOStream &stream, T val, bool bigEndian)
{
	using U = std::make_unsigned_t<T>;
	// Unsigned, so the right shifts below bring in zeros and not copies of the sign bit.
	U value = static_cast<U>(val);
	uint8_t bytes[sizeof(T)];
	for (size_t i = 0; i < sizeof(T); ++i)
	{
		// For 0x01020304 the first byte has shift 3 in big-endian order, giving 01, and shift 0 in
		// little-endian order, giving 04.
		size_t shift = bigEndian ? (sizeof(T) - 1 - i) : i;
		bytes[i] = static_cast<uint8_t>(value >> (8 * shift));
	}
	auto count = stream.writeBytes(bytes, sizeof(T));
	return count.has_value() && *count == sizeof(T);
}

} // namespace

// In this and the following wrappers the parameter type alone selects T, and with it the byte
// count and signedness.
bool BinaryIOStream::readULE8(uint8_t *val)
{
	return readLE(*this, val);
}
bool BinaryIOStream::readULE16(uint16_t *val)
{
	return readLE(*this, val);
}
bool BinaryIOStream::readULE32(uint32_t *val)
{
	return readLE(*this, val);
}
bool BinaryIOStream::readSLE8(int8_t *val)
{
	return readLE(*this, val);
}
bool BinaryIOStream::readSLE16(int16_t *val)
{
	return readLE(*this, val);
}
bool BinaryIOStream::readSLE32(int32_t *val)
{
	return readLE(*this, val);
}
bool BinaryIOStream::writeULE8(uint8_t val)
{
	return writeOrdered(*this, val, false);
}
bool BinaryIOStream::writeULE16(uint16_t val)
{
	return writeOrdered(*this, val, false);
}
bool BinaryIOStream::writeULE32(uint32_t val)
{
	return writeOrdered(*this, val, false);
}
bool BinaryIOStream::writeSLE8(int8_t val)
{
	return writeOrdered(*this, val, false);
}
bool BinaryIOStream::writeSLE16(int16_t val)
{
	return writeOrdered(*this, val, false);
}
bool BinaryIOStream::writeSLE32(int32_t val)
{
	return writeOrdered(*this, val, false);
}
// The two big-endian writers differ from the others only in the flag; the class has no matching
// big-endian reads.
bool BinaryIOStream::writeUBE32(uint32_t val)
{
	return writeOrdered(*this, val, true);
}
bool BinaryIOStream::writeSBE32(int32_t val)
{
	return writeOrdered(*this, val, true);
}

std::string IOProvider::pathJoin(const std::string &base, const std::string &relativePath) const
{
	// The folder walk relies on this: joining with its empty first entry must give the base path
	// unchanged.
	if (relativePath.empty())
	{
		return base;
	}
	std::string result = base;
	// A null separator is treated as empty, because building a std::string from null is undefined.
	const std::string sep = pathSeparator() ? pathSeparator() : "";
	// An empty base gets no separator, so "" and "a" give "a", still a relative name. "maps" and
	// "maps/" both give "maps/a".
	if (!result.empty() && !sep.empty() &&
	    (result.size() < sep.size() || result.compare(result.size() - sep.size(), sep.size(), sep) != 0))
	{
		result += sep;
	}
	result += relativePath;
	return result;
}

// Returns the part before the last separator that has a name after it: "a/b/" first drops its
// trailing separator, then yields "a". Without a parent the result is empty.
std::string IOProvider::pathDirName(const std::string &path) const
{
	const std::string sep = pathSeparator() ? pathSeparator() : "";
	if (sep.empty())
	{
		return path;
	}
	size_t end = path.size();
	// This bound also keeps the subtraction in the rfind call from wrapping below zero.
	while (end >= sep.size())
	{
		size_t pos = path.rfind(sep, end - sep.size());
		if (pos == std::string::npos)
		{
			return std::string();
		}
		if (pos + sep.size() == end)
		{
			end = pos; // trailing separator: look before it
			continue;
		}
		return path.substr(0, pos);
	}
	return std::string();
}

std::optional<std::vector<char>> loadFileForReader(IOProvider &io, const std::string &path, uint32_t maxFileSize,
                                                   bool appendNullCharacter, LoggingProtocol *logger,
                                                   const char *function)
{
	std::vector<char> data;
	switch (io.loadFullFile(path, data, maxFileSize, appendNullCharacter))
	{
	case LoadFullFileResult::SUCCESS:
		break;
	case LoadFullFileResult::FAILURE_OPEN:
		return std::nullopt;
	case LoadFullFileResult::FAILURE_READ:
		VXMAP_LOG_AS(logger, Error, function, "Failed to read file: %s", path.c_str());
		return std::nullopt;
	case LoadFullFileResult::FAILURE_EXCEEDS_MAXFILESIZE:
		VXMAP_LOG_AS(logger, Error, function, "File is too large: %s", path.c_str());
		return std::nullopt;
	}
	// Refused here so callers may look at the first or last byte without a check of their own.
	if (data.empty())
	{
		VXMAP_LOG_AS(logger, Error, function, "Empty file: %s", path.c_str());
		return std::nullopt;
	}
	return data;
}

std::unique_ptr<BinaryIOStream> openFileForWriter(IOProvider &io, const std::string &path, const char magic[4],
                                                  std::initializer_list<uint32_t> headerFields, LoggingProtocol *logger,
                                                  const char *function)
{
	auto stream = io.openBinaryStream(path, BinaryIOStream::OpenMode::WRITE);
	if (!stream)
	{
		VXMAP_LOG_AS(logger, Error, function, "Failed to open file for writing: %s", path.c_str());
		return nullptr;
	}
	VXMAP_LOG_AS(logger, Info, function, "Writing: %s", path.c_str());
	// The length is spelled out because the array parameter is really a pointer; no terminator is
	// written.
	const auto magicCount = stream->writeBytes(magic, 4);
	bool written = magicCount.has_value() && *magicCount == 4;
	for (const uint32_t field : headerFields)
	{
		// The short circuit stops writing at the first failed field, so no later field lands at a
		// wrong offset.
		written = written && stream->writeULE32(field);
	}
	if (!written)
	{
		VXMAP_LOG_AS(logger, Error, function, "Failed writing header to: %s", path.c_str());
		return nullptr;
	}
	return stream;
}

bool IOProvider::enumerateFoldersRecursive(const std::string &basePath, const EnumerateCallback &enumFunc)
{
	if (!enumFunc)
	{
		return false;
	}
	// The empty relative path stands for basePath itself, which is listed first but not reported.
	std::deque<std::string> queue{std::string()};
	bool stop = false;
	bool result = true;
	do
	{
		const std::string current = queue.front();
		result = enumerateFolders(pathJoin(basePath, current),
		                          [&](const char *name) -> bool
		                          {
			                          std::string relative = pathJoin(current, name);
			                          if (!enumFunc(relative.c_str()))
			                          {
				                          stop = true;
				                          return false;
			                          }
			                          // Subfolders wait at the back of the queue: with a and b in
			                          // the base and c inside a, the order is a, b, a/c.
			                          queue.push_back(std::move(relative));
			                          return true;
		                          });
		queue.pop_front();
	} while (result && !stop && !queue.empty());
	return result;
}

bool IOProvider::enumerateFilesRecursive(const std::string &basePath, const EnumerateCallback &enumFunc)
{
	if (!enumFunc)
	{
		return false;
	}
	bool stop = false;
	// Files directly in basePath need their own pass, since the folder walk reports only
	// subfolders.
	if (!enumerateFiles(basePath,
	                    [&](const char *name) -> bool
	                    {
		                    if (!enumFunc(name))
		                    {
			                    stop = true;
			                    return false;
		                    }
		                    return true;
	                    }))
	{
		return false;
	}
	// A stop asked for by the callback counts as success, not as a listing error.
	if (stop)
	{
		return true;
	}
	return enumerateFoldersRecursive(basePath,
	                                 [&](const char *folder) -> bool
	                                 {
		                                 const std::string relFolder = folder;
		                                 bool listed = enumerateFiles(pathJoin(basePath, relFolder),
		                                                              [&](const char *name) -> bool
		                                                              {
			                                                              std::string relative =
			                                                                  pathJoin(relFolder, name);
			                                                              if (!enumFunc(relative.c_str()))
			                                                              {
				                                                              stop = true;
				                                                              return false;
			                                                              }
			                                                              return true;
		                                                              });
		                                 // Returning false ends the folder walk too, so the caller
		                                 // gets no more names after it has stopped.
		                                 return listed && !stop;
	                                 });
}

} // namespace VxMap

// In-memory provider and capturing logger for the map library's tests.
#pragma once

#include "lib/vxmap/fileaccess.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace VxMapTest
{

using Bytes = std::vector<char>;

struct LogLine
{
	VxMap::LoggingProtocol::LogLevel level;
	std::string function;
	std::string message;
};

class CaptureLogger : public VxMap::LoggingProtocol
{
public:
	// A null function is stored as an empty string, because a std::string cannot be built from a
	// null pointer. The message has no such guard and must not be null.
	void printLog(LogLevel level, const char *function, int, const char *message) override
	{
		lines.push_back({level, function ? function : "", message});
	}
	bool contains(const std::string &text) const
	{
		return std::any_of(lines.begin(), lines.end(),
		                   [&](const LogLine &l) { return l.message.find(text) != std::string::npos; });
	}
	size_t count(LogLevel level) const
	{
		return std::count_if(lines.begin(), lines.end(), [&](const LogLine &l) { return l.level == level; });
	}
	std::vector<LogLine> lines;
};

// Files live in a flat map keyed by "/"-separated path; folders are implied by file paths.
class MemoryIO : public VxMap::IOProvider
{
public:
	class Stream : public VxMap::BinaryIOStream
	{
	public:
		// Indexing the map creates an empty file when the path is absent, so openBinaryStream has
		// to rule out missing paths before it makes a reading stream.
		Stream(MemoryIO &io, const std::string &path, bool write) : m_data(io.files[path]), m_write(write) {}
		~Stream() override { close(); }
		// A short read is not an error: with 5 bytes stored, two reads of 4 return 4 and then 1,
		// and the next returns 0. An empty optional means the stream is closed or was opened for
		// writing.
		std::optional<size_t> readBytes(void *buffer, size_t len) override
		{
			if (m_write || m_closed)
			{
				return std::nullopt;
			}
			// The subtraction is unsigned and relies on m_pos not passing the size, which capping
			// n maintains. Do not shorten a file while a stream is reading it.
			size_t n = std::min(len, m_data.size() - m_pos);
			if (n > 0)
			{
				memcpy(buffer, m_data.data() + m_pos, n);
			}
			m_pos += n;
			return n;
		}
		std::optional<size_t> writeBytes(const void *buffer, size_t len) override
		{
			if (!m_write || m_closed)
			{
				return std::nullopt;
			}
			const char *p = static_cast<const char *>(buffer);
			// Bytes go straight into the provider's map, so they can be seen in files before the
			// stream is closed.
			m_data.insert(m_data.end(), p, p + len);
			return len;
		}
		bool endOfStream() override { return m_write || m_closed || m_pos >= m_data.size(); }
		bool close() override
		{
			// The first call returns true and later ones false, so the destructor can call close
			// again after an explicit close.
			bool was = !m_closed;
			m_closed = true;
			return was;
		}

	private:
		// The stream must not outlive its MemoryIO, and its map entry must not be erased while the
		// stream is open.
		Bytes &m_data; // std::map keeps element references valid
		bool m_write;
		size_t m_pos = 0;
		bool m_closed = false;
	};

	std::unique_ptr<VxMap::BinaryIOStream> openBinaryStream(const std::string &path,
	                                                        VxMap::BinaryIOStream::OpenMode mode) override
	{
		// Counted before the lookup, so failed attempts to open a missing file count too.
		++opens[path];
		if (mode == VxMap::BinaryIOStream::OpenMode::WRITE)
		{
			// Opening for writing empties or creates the file at once, even if nothing is written
			// afterwards.
			files[path].clear();
			return std::make_unique<Stream>(*this, path, true);
		}
		if (files.count(path) == 0)
		{
			return nullptr;
		}
		return std::make_unique<Stream>(*this, path, false);
	}
	VxMap::LoadFullFileResult loadFullFile(const std::string &path, std::vector<char> &out, uint32_t maxFileSize,
	                                       bool appendNull) override
	{
		++opens[path];
		auto it = files.find(path);
		if (it == files.end())
		{
			return VxMap::LoadFullFileResult::FAILURE_OPEN;
		}
		// A limit of 0 means no limit, and a file exactly at the limit passes. The null added
		// below is not counted.
		if (maxFileSize != 0 && it->second.size() > maxFileSize)
		{
			return VxMap::LoadFullFileResult::FAILURE_EXCEEDS_MAXFILESIZE;
		}
		// The caller's buffer is replaced on success and keeps its old content on both failures.
		out = it->second;
		if (appendNull)
		{
			out.push_back(0);
		}
		return VxMap::LoadFullFileResult::SUCCESS;
	}
	bool writeFullFile(const std::string &path, const char *ptr, uint32_t size) override
	{
		files[path].assign(ptr, ptr + size);
		return true;
	}
	bool makeDirectory(const std::string &) override { return true; }
	const char *pathSeparator() const override { return "/"; }
	bool fileExists(const std::string &path) override { return files.count(path) != 0; }
	// Lists direct children by name without the base path: for base "a", the file "a/b" gives "b",
	// while "a/b/c" is skipped for its further slash. The result is true even if the callback
	// stops the walk.
	bool enumerateFiles(const std::string &basePath, const EnumerateCallback &cb) override
	{
		const std::string prefix = basePath.empty() ? "" : basePath + "/";
		for (const auto &[path, data] : files)
		{
			if (path.compare(0, prefix.size(), prefix) == 0 && path.find('/', prefix.size()) == std::string::npos)
			{
				if (!cb(path.c_str() + prefix.size()))
				{
					break;
				}
			}
		}
		return true;
	}
	bool enumerateFolders(const std::string &basePath, const EnumerateCallback &cb) override
	{
		const std::string prefix = basePath.empty() ? "" : basePath + "/";
		// Several files can imply the same folder, so names are gathered in a set and each is
		// reported once, in sorted order and without a trailing slash.
		std::set<std::string> folders;
		for (const auto &[path, data] : files)
		{
			if (path.compare(0, prefix.size(), prefix) != 0)
			{
				continue;
			}
			size_t slash = path.find('/', prefix.size());
			if (slash != std::string::npos)
			{
				folders.insert(path.substr(prefix.size(), slash - prefix.size()));
			}
		}
		for (const auto &folder : folders)
		{
			if (!cb(folder.c_str()))
			{
				break;
			}
		}
		return true;
	}

	void put(const std::string &path, const std::string &text) { files[path].assign(text.begin(), text.end()); }
	void put(const std::string &path, const Bytes &bytes) { files[path] = bytes; }

	std::map<std::string, Bytes> files;
	// Attempts per path through openBinaryStream and loadFullFile; put, writeFullFile and
	// fileExists leave it alone.
	std::map<std::string, int> opens;
};

// Little-endian byte builder for binary fixtures.
struct ByteWriter
{
	Bytes bytes;
	ByteWriter &raw(const std::string &s)
	{
		bytes.insert(bytes.end(), s.begin(), s.end());
		return *this;
	}
	// Writes exactly width bytes: "abc" in a width of 5 is followed by two zeros, and a longer
	// string is cut with no terminator.
	ByteWriter &fixed(const std::string &s, size_t width)
	{
		Bytes field(width, 0);
		memcpy(field.data(), s.data(), std::min(width, s.size()));
		bytes.insert(bytes.end(), field.begin(), field.end());
		return *this;
	}
	ByteWriter &u8(uint8_t v)
	{
		bytes.push_back(static_cast<char>(v));
		return *this;
	}
	// The low byte goes first: 0x1234 becomes 0x34, 0x12.
	ByteWriter &u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
	ByteWriter &u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
};

} // namespace VxMapTest

/*
 * Serves the map library's file interface from the real file system and prints its log messages to
 * stderr. Paths are first joined to the root folder by resolve, then go to a one-way FileStream,
 * to a whole-file read or write, or to the standard filesystem calls. Both listings share
 * listFolder, which sorts the names before it hands them to the callback. Failed opens, reads and
 * size checks come back as nullopt, nullptr, false or a result code and are not logged here.
 */
#include "tools/mapgen/fsio.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace VxMapGen
{

namespace
{

class FileStream : public VxMap::BinaryIOStream
{
public:
	FileStream(const std::string &path, OpenMode mode) : m_write(mode == OpenMode::WRITE)
	{
		m_file = std::fopen(path.c_str(), m_write ? "wb" : "rb");
	}
	~FileStream() override { close(); }
	bool isOpen() const { return m_file != nullptr; }
	std::optional<size_t> readBytes(void *buffer, size_t len) override
	{
		if (!m_file || m_write)
		{
			return std::nullopt;
		}
		const size_t n = std::fread(buffer, 1, len, m_file);
		// A short count is a normal result at the end of the file, down to 0; only a read error
		// gives nullopt.
		if (n < len && std::ferror(m_file))
		{
			return std::nullopt;
		}
		return n;
	}
	std::optional<size_t> writeBytes(const void *buffer, size_t len) override
	{
		if (!m_file || !m_write)
		{
			return std::nullopt;
		}
		const size_t n = std::fwrite(buffer, 1, len, m_file);
		if (n < len)
		{
			return std::nullopt;
		}
		return n;
	}
	bool endOfStream() override
	{
		if (!m_file || m_write)
		{
			return true;
		}
		// The C library notices the end only after a read has hit it, so one byte is read ahead
		// and put back.
		const int c = std::fgetc(m_file);
		if (c == EOF)
		{
			return true;
		}
		std::ungetc(c, m_file);
		return false;
	}
	// Only an explicit call learns of a failed close, which can be a late write error; the
	// destructor drops the result. A second call returns false.
	bool close() override
	{
		if (!m_file)
		{
			return false;
		}
		const bool ok = std::fclose(m_file) == 0;
		m_file = nullptr;
		return ok;
	}

private:
	std::FILE *m_file = nullptr;
	bool m_write;
};

bool listFolder(const std::string &path, bool wantFolders, const VxMap::IOProvider::EnumerateCallback &enumFunc)
{
	std::error_code ec;
	std::vector<std::string> names;
	for (const auto &entry : std::filesystem::directory_iterator(path, ec))
	{
		if (entry.is_directory(ec) == wantFolders)
		{
			names.push_back(entry.path().filename().string());
		}
	}
	if (ec)
	{
		return false;
	}
	std::sort(names.begin(), names.end()); // listings in a fixed order, whatever the file system
	for (const std::string &name : names)
	{
		// A callback that returns false ends the listing early, which still counts as success.
		if (!enumFunc(name.c_str()))
		{
			break;
		}
	}
	return true;
}

} // namespace

std::string FileSystemIO::resolve(const std::string &path) const
{
	if (m_root.empty())
	{
		return path;
	}
	return m_root + "/" + path;
}

std::unique_ptr<VxMap::BinaryIOStream> FileSystemIO::openBinaryStream(const std::string &filename,
                                                                      VxMap::BinaryIOStream::OpenMode mode)
{
	auto stream = std::make_unique<FileStream>(resolve(filename), mode);
	if (!stream->isOpen())
	{
		return nullptr;
	}
	return stream;
}

VxMap::LoadFullFileResult FileSystemIO::loadFullFile(const std::string &filename, std::vector<char> &fileData,
                                                     uint32_t maxFileSize, bool appendNullCharacter)
{
	std::ifstream in(resolve(filename), std::ios::binary);
	if (!in)
	{
		return VxMap::LoadFullFileResult::FAILURE_OPEN;
	}
	std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	if (in.bad())
	{
		return VxMap::LoadFullFileResult::FAILURE_READ;
	}
	// 0 means no limit. With a limit of 10, a 10-byte file passes and may come back as 11 bytes,
	// since the added null is not counted. On failure fileData keeps its old contents.
	if (maxFileSize != 0 && data.size() > maxFileSize)
	{
		return VxMap::LoadFullFileResult::FAILURE_EXCEEDS_MAXFILESIZE;
	}
	if (appendNullCharacter)
	{
		data.push_back(0);
	}
	fileData = std::move(data);
	return VxMap::LoadFullFileResult::SUCCESS;
}

bool FileSystemIO::writeFullFile(const std::string &filename, const char *ptr, uint32_t size)
{
	std::ofstream out(resolve(filename), std::ios::binary | std::ios::trunc);
	out.write(ptr, size);
	return static_cast<bool>(out);
}

bool FileSystemIO::makeDirectory(const std::string &directoryPath)
{
	std::error_code ec;
	// create_directories returns false for a folder that already exists, so success is judged by
	// the error code.
	std::filesystem::create_directories(resolve(directoryPath), ec);
	return !ec;
}

bool FileSystemIO::fileExists(const std::string &filename)
{
	std::error_code ec;
	return std::filesystem::exists(resolve(filename), ec);
}

bool FileSystemIO::enumerateFiles(const std::string &basePath, const EnumerateCallback &enumFunc)
{
	return listFolder(resolve(basePath), false, enumFunc);
}

bool FileSystemIO::enumerateFolders(const std::string &basePath, const EnumerateCallback &enumFunc)
{
	return listFolder(resolve(basePath), true, enumFunc);
}

// Counts errors and prints only warnings and errors, relying on LogLevel values that grow with
// severity; null strings print as empty.
void StderrLogger::printLog(LogLevel level, const char *function, int line, const char *message)
{
	if (level == LogLevel::Error)
	{
		++errors;
	}
	if (level >= LogLevel::Warning)
	{
		std::fprintf(stderr, "%s: %s:%d: %s\n", level == LogLevel::Error ? "error" : "warning",
		             function ? function : "", line, message ? message : "");
	}
}

} // namespace VxMapGen

// The map library's only ways to reach files and the log: a provider, a sequential stream and a logger.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VxMap
{

class LoggingProtocol
{
public:
	enum class LogLevel
	{
		Info_Verbose = 0,
		Info = 1,
		Warning = 2,
		Error = 3
	};

	virtual ~LoggingProtocol() = default;
	virtual void printLog(LogLevel level, const char *function, int line, const char *message) = 0;
};

// The only way the library logs; a null logger discards the message. Messages are cut to 2047 bytes.
void _printLog(LoggingProtocol *logger, int line, LoggingProtocol::LogLevel level, const char *function,
               const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 5, 6)))
#endif
    ;

class BinaryIOStream
{
public:
	enum class OpenMode
	{
		READ = 0,
		WRITE = 1
	};

	virtual ~BinaryIOStream() = default;
	virtual std::optional<size_t> readBytes(void *buffer, size_t len) = 0;
	virtual std::optional<size_t> writeBytes(const void *buffer, size_t len) = 0;
	virtual bool endOfStream() = 0;
	virtual bool close() = 0;

	// Little-endian typed access on top of readBytes / writeBytes; a null destination skips the bytes.
	virtual bool readULE8(uint8_t *val);
	virtual bool readULE16(uint16_t *val);
	virtual bool readULE32(uint32_t *val);
	virtual bool readSLE8(int8_t *val);
	virtual bool readSLE16(int16_t *val);
	virtual bool readSLE32(int32_t *val);
	virtual bool writeULE8(uint8_t val);
	virtual bool writeULE16(uint16_t val);
	virtual bool writeULE32(uint32_t val);
	virtual bool writeSLE8(int8_t val);
	virtual bool writeSLE16(int16_t val);
	virtual bool writeSLE32(int32_t val);
	virtual bool writeUBE32(uint32_t val);
	virtual bool writeSBE32(int32_t val);
};

enum class LoadFullFileResult
{
	SUCCESS = 0,
	FAILURE_OPEN = 1,
	FAILURE_READ = 2,
	FAILURE_EXCEEDS_MAXFILESIZE = 3
};

class IOProvider
{
public:
	using EnumerateCallback = std::function<bool(const char *name)>;

	virtual ~IOProvider() = default;
	virtual std::unique_ptr<BinaryIOStream> openBinaryStream(const std::string &filename,
	                                                         BinaryIOStream::OpenMode mode) = 0;
	virtual LoadFullFileResult loadFullFile(const std::string &filename, std::vector<char> &fileData,
	                                        uint32_t maxFileSize = 0, bool appendNullCharacter = false) = 0;
	virtual bool writeFullFile(const std::string &filename, const char *ptr, uint32_t size) = 0;
	virtual bool makeDirectory(const std::string &directoryPath) = 0;
	virtual const char *pathSeparator() const = 0;
	virtual bool fileExists(const std::string &filename) = 0;
	virtual bool enumerateFiles(const std::string &basePath, const EnumerateCallback &enumFunc) = 0;
	virtual bool enumerateFolders(const std::string &basePath, const EnumerateCallback &enumFunc) = 0;
	// Breadth-first defaults built on the two listings above; names are relative to basePath.
	virtual bool enumerateFilesRecursive(const std::string &basePath, const EnumerateCallback &enumFunc);
	virtual bool enumerateFoldersRecursive(const std::string &basePath, const EnumerateCallback &enumFunc);

	std::string pathJoin(const std::string &base, const std::string &relativePath) const;
	std::string pathDirName(const std::string &path) const;
};

// Reads a whole file for a text reader: nothing (silently) when it is missing, else the read, size and
// empty-file failures are logged as from `function`.
std::optional<std::vector<char>> loadFileForReader(IOProvider &io, const std::string &path, uint32_t maxFileSize,
                                                   bool appendNullCharacter, LoggingProtocol *logger,
                                                   const char *function);

// Opens a binary file for a writer and writes its four-byte magic and the 32-bit header fields; null when that
// fails, logged as from `function`.
std::unique_ptr<BinaryIOStream> openFileForWriter(IOProvider &io, const std::string &path, const char magic[4],
                                                  std::initializer_list<uint32_t> headerFields, LoggingProtocol *logger,
                                                  const char *function);

} // namespace VxMap

#define VXMAP_LOG(logger, level, ...)                                                                                  \
	::VxMap::_printLog((logger), __LINE__, ::VxMap::LoggingProtocol::LogLevel::level, __func__, __VA_ARGS__)
#define VXMAP_LOG_AS(logger, level, function, ...)                                                                     \
	::VxMap::_printLog((logger), __LINE__, ::VxMap::LoggingProtocol::LogLevel::level, (function), __VA_ARGS__)

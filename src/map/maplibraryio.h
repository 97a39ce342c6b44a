// The map library's file access and logger over the game's virtual file system and log.
#pragma once

#include "lib/vxmap/fileaccess.h"

#include <memory>
#include <string>
#include <vector>

typedef struct PHYSFS_File PHYSFS_File;
typedef struct PHYSFS_Io PHYSFS_Io;

class VxMapBinaryPhysFSStream : public VxMap::BinaryIOStream
{
public:
	VxMapBinaryPhysFSStream(const std::string &path, OpenMode mode);
	~VxMapBinaryPhysFSStream() override;

	std::optional<size_t> readBytes(void *buffer, size_t len) override;
	std::optional<size_t> writeBytes(const void *buffer, size_t len) override;
	bool endOfStream() override;
	bool close() override;

	bool isOpen() const { return m_file != nullptr || m_stream != nullptr; }

private:
	PHYSFS_File *m_file = nullptr;  // written
	PHYSFS_Io *m_stream = nullptr; // read
	// What was read from `m_stream` ahead of the caller: the map reads its files a few bytes at a time.
	std::vector<char> m_readAhead;
	size_t m_readAheadPos = 0;
};

class VxMapPhysFSIO : public VxMap::IOProvider
{
public:
	explicit VxMapPhysFSIO(std::string baseFolder = std::string()) : m_baseFolder(std::move(baseFolder)) {}

	std::unique_ptr<VxMap::BinaryIOStream> openBinaryStream(const std::string &filename,
	                                                        VxMap::BinaryIOStream::OpenMode mode) override;
	// maxFileSize has no effect here: the framework's loader has its own limit.
	VxMap::LoadFullFileResult loadFullFile(const std::string &filename, std::vector<char> &fileData,
	                                       uint32_t maxFileSize = 0, bool appendNullCharacter = false) override;
	bool writeFullFile(const std::string &filename, const char *ptr, uint32_t size) override;
	bool makeDirectory(const std::string &directoryPath) override;
	const char *pathSeparator() const override { return "/"; }
	bool fileExists(const std::string &filename) override;
	bool enumerateFiles(const std::string &basePath, const EnumerateCallback &enumFunc) override;
	bool enumerateFolders(const std::string &basePath, const EnumerateCallback &enumFunc) override;

private:
	std::string resolve(const std::string &path) const;

	std::string m_baseFolder;
};

class VxMapDebugLogger : public VxMap::LoggingProtocol
{
public:
	void printLog(LogLevel level, const char *function, int line, const char *message) override;
};

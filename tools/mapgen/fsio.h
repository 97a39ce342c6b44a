// The map library's file access over the host file system, for the map tool and the data checks.
#pragma once

#include "lib/vxmap/fileaccess.h"

#include <string>

namespace VxMapGen
{

// Paths are "/"-separated and relative to the root folder given at construction.
class FileSystemIO : public VxMap::IOProvider
{
public:
	explicit FileSystemIO(std::string root) : m_root(std::move(root)) {}

	std::unique_ptr<VxMap::BinaryIOStream> openBinaryStream(const std::string &filename,
	                                                        VxMap::BinaryIOStream::OpenMode mode) override;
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
	std::string m_root;
};

// Prints warnings and errors to stderr; keeps a count of errors.
class StderrLogger : public VxMap::LoggingProtocol
{
public:
	void printLog(LogLevel level, const char *function, int line, const char *message) override;
	unsigned errors = 0;
};

} // namespace VxMapGen

// A zip archive seen as a read-only folder tree by the map library.
#pragma once

#include "lib/vxmap/fileaccess.h"
#include "lib/vxmap/zipsource.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct WrappedZipArchive;

class VxMapZipIO : public VxMap::IOProvider
{
public:
	// The archive held in `data` (taken over); null when it cannot be opened.
	static std::shared_ptr<VxMapZipIO> openZipArchiveMemory(std::unique_ptr<std::vector<uint8_t>> data,
	                                                        bool extraConsistencyChecks = false);
	// The archive read through `source`; null (with the reason logged) when it cannot be opened.
	static std::shared_ptr<VxMapZipIO> openZipArchiveReadIOProvider(std::shared_ptr<VxZipIOSourceReadProvider> source,
	                                                                VxMap::LoggingProtocol *logger = nullptr,
	                                                                bool extraConsistencyChecks = false);

	std::unique_ptr<VxMap::BinaryIOStream> openBinaryStream(const std::string &filename,
	                                                        VxMap::BinaryIOStream::OpenMode mode) override;
	VxMap::LoadFullFileResult loadFullFile(const std::string &filename, std::vector<char> &fileData,
	                                       uint32_t maxFileSize = 0, bool appendNullCharacter = false) override;
	bool writeFullFile(const std::string &filename, const char *ptr, uint32_t size) override;
	bool makeDirectory(const std::string &) override { return true; }
	const char *pathSeparator() const override { return "/"; }
	bool fileExists(const std::string &filename) override;
	bool enumerateFiles(const std::string &basePath, const EnumerateCallback &enumFunc) override;
	bool enumerateFolders(const std::string &basePath, const EnumerateCallback &enumFunc) override;
	bool enumerateFilesRecursive(const std::string &basePath, const EnumerateCallback &enumFunc) override;
	bool enumerateFoldersRecursive(const std::string &basePath, const EnumerateCallback &enumFunc) override;

	explicit VxMapZipIO(std::shared_ptr<WrappedZipArchive> archive);

private:
	std::optional<uint64_t> locate(const std::string &path);
	bool useWindowsSeparatorWorkaround();
	bool enumerateFilesImpl(const std::string &basePath, const EnumerateCallback &enumFunc, bool recursive);
	bool enumerateFoldersImpl(const std::string &basePath, const EnumerateCallback &enumFunc, bool recursive);

	// One node per folder name part, so a deep path costs its own length once, not once per prefix.
	struct FolderNode
	{
		std::map<std::string, size_t> children; // part with its trailing "/" -> node index, in byte order
		bool listed = false;                    // a folder the listings report (ends a run of "/")
	};
	void buildFolderTree();

	std::shared_ptr<WrappedZipArchive> m_archive;
	std::vector<FolderNode> m_folderTree; // [0] is the root; empty until the first folder listing
	std::optional<bool> m_malformedSeparators;
};

// Random-access byte sources that libzip reads archives through, and the one over a virtual-file-system file.
#pragma once

#include <physfs.h>
#include <zip.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

class VxZipIOSourceReadProvider
{
public:
	VxZipIOSourceReadProvider();
	virtual ~VxZipIOSourceReadProvider();
	VxZipIOSourceReadProvider(const VxZipIOSourceReadProvider &) = delete;
	VxZipIOSourceReadProvider &operator=(const VxZipIOSourceReadProvider &) = delete;

	virtual std::optional<uint64_t> tell() = 0;
	virtual bool seek(uint64_t pos) = 0;
	virtual std::optional<uint64_t> readBytes(void *data, uint64_t len) = 0;
	virtual std::optional<uint64_t> fileSize() = 0;
	virtual std::optional<time_t> modTime() = 0;

	zip_error_t *error() { return &m_error; }
	uint32_t libzipReferences() const { return m_libzipReferences; }
	void addLibzipReference() { ++m_libzipReferences; }
	void dropLibzipReference()
	{
		if (m_libzipReferences > 0)
		{
			--m_libzipReferences;
		}
	}

private:
	zip_error_t m_error;
	uint32_t m_libzipReferences = 0;
};

// libzip's source callback over a VxZipIOSourceReadProvider given as user data.
zip_int64_t vxZipIOSourceCallback(void *userdata, void *data, zip_uint64_t len, zip_source_cmd_t cmd);

class VxZipIOPHYSFSSourceReadProvider : public VxZipIOSourceReadProvider
{
public:
	// Null when the file cannot be opened for reading or its length is unknown.
	static std::shared_ptr<VxZipIOPHYSFSSourceReadProvider> make(const std::string &path);
	// The same over a stream the caller opened for `path` (one that judged the file it opened); the provider owns
	// it from here on, also when it fails. A null stream gives null.
	static std::shared_ptr<VxZipIOPHYSFSSourceReadProvider> make(const std::string &path, PHYSFS_Io *stream);
	~VxZipIOPHYSFSSourceReadProvider() override;

	std::optional<uint64_t> tell() override;
	bool seek(uint64_t pos) override;
	std::optional<uint64_t> readBytes(void *data, uint64_t len) override;
	std::optional<uint64_t> fileSize() override;
	std::optional<time_t> modTime() override;

private:
	VxZipIOPHYSFSSourceReadProvider() = default;

	PHYSFS_File *m_file = nullptr; // opened here by name, or
	PHYSFS_Io *m_stream = nullptr; // handed in
	uint64_t m_fileLength = 0;
	PHYSFS_Stat m_stat{}; // all zero when the path could not be stat-ed
};

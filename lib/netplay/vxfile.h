// One map or mod file in transfer, with the file handle (a download's) or the stream (an upload's) it owns.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

struct PHYSFS_File;
struct PHYSFS_Io;

struct VXFile
{
	using ReleaseFunction = void (*)(PHYSFS_File *);

	VXFile() = default;
	VXFile(PHYSFS_File *handle, std::string name, ReleaseFunction release = VXFile::releaseHandle);
	// A file read from a stream of vxOpenReadStream, which it owns.
	VXFile(PHYSFS_Io *stream, std::string name);
	VXFile(VXFile &&other) noexcept;
	VXFile &operator=(VXFile &&other) noexcept;
	VXFile(const VXFile &) = delete;
	VXFile &operator=(const VXFile &) = delete;
	~VXFile();

	// Closes the handle at the end of a transfer; false when none was held or the file system is gone.
	bool closeFile();
	PHYSFS_File *handle() const { return handle_; }
	PHYSFS_Io *stream() const { return stream_.get(); }

	// The release function stored with handles the network core opens.
	static void releaseHandle(PHYSFS_File *handle);

	std::string name;
	std::array<uint8_t, 32> hash = {};
	uint32_t size = 0;
	uint32_t pos = 0;

private:
	struct StreamCloser
	{
		void operator()(PHYSFS_Io *stream) const;
	};
	PHYSFS_File *handle_ = nullptr;
	ReleaseFunction release_ = nullptr;
	std::unique_ptr<PHYSFS_Io, StreamCloser> stream_;
};

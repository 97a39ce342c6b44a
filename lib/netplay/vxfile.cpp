// Files in transfer give their handle back exactly once, and never after the file system is shut down.
#include "lib/netplay/vxfile.h"

#include <physfs.h>
#include <utility>

VXFile::VXFile(PHYSFS_File *handle, std::string fileName, ReleaseFunction release)
    : name(std::move(fileName)), handle_(handle), release_(release)
{
}

VXFile::VXFile(PHYSFS_Io *stream, std::string fileName) : name(std::move(fileName)), stream_(stream) {}

// The exchange leaves null in other, so its destructor releases nothing and the handle has one
// owner.
VXFile::VXFile(VXFile &&other) noexcept
    : name(std::move(other.name)), hash(other.hash), size(other.size), pos(other.pos),
      handle_(std::exchange(other.handle_, nullptr)), release_(other.release_), stream_(std::move(other.stream_))
{
}

VXFile &VXFile::operator=(VXFile &&other) noexcept
{
	if (this != &other)
	{
		// The old handle would leak if it were overwritten unreleased. The old stream needs no
		// such step, as assigning stream_ destroys it.
		if (handle_ && release_)
		{
			release_(handle_);
		}
		name = std::move(other.name);
		hash = other.hash;
		size = other.size;
		pos = other.pos;
		handle_ = std::exchange(other.handle_, nullptr);
		release_ = other.release_;
		stream_ = std::move(other.stream_);
	}
	return *this;
}

VXFile::~VXFile()
{
	if (handle_ && release_)
	{
		release_(handle_);
	}
}

bool VXFile::closeFile()
{
	stream_.reset();
	// Cleared before the early returns, so that neither a second call nor the destructor closes
	// the handle again.
	PHYSFS_File *handle = std::exchange(handle_, nullptr);
	if (!handle)
	{
		return false;
	}
	if (!PHYSFS_isInit())
	{
		return false;
	}
	PHYSFS_close(handle);
	return true;
}

void VXFile::StreamCloser::operator()(PHYSFS_Io *stream) const
{
	// A PHYSFS_Io is freed through its own destroy callback, not with delete.
	stream->destroy(stream);
}

void VXFile::releaseHandle(PHYSFS_File *handle)
{
	if (handle && PHYSFS_isInit())
	{
		PHYSFS_close(handle);
	}
}

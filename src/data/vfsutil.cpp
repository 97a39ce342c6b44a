// Virtual-file-system helpers of the data subsystem.
#include "vfsutil.h"

#include "lib/framework/debug.h"

#include <physfs.h>
#include <vector>

// Wraps PhysicsFS listing and whole-file reading so that callers handle neither its lists nor its
// file handles. Stopping a listing early through the callback still counts as success. The two
// readers share one size limit and treat a short read as failure.
bool vfsEnumerateFiles(const std::string &folder, const std::function<bool(const char *)> &callback)
{
	char **list = PHYSFS_enumerateFiles(folder.c_str());
	if (!list)
	{
		debug(LOG_ERROR, "PHYSFS_enumerateFiles(\"%s\") failed: %s", folder.c_str(),
		      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
		return false;
	}
	for (char **i = list; *i != nullptr; ++i)
	{
		if (!callback(*i))
		{
			break;
		}
	}
	PHYSFS_freeList(list);
	return true;
}

Sha256 vfsSha256OfFile(const std::string &path)
{
	Sha256 zero;
	zero.setZero();
	PHYSFS_Stat st;
	if (!PHYSFS_stat(path.c_str(), &st) || st.filetype == PHYSFS_FILETYPE_DIRECTORY)
	{
		return zero;
	}
	PHYSFS_File *file = PHYSFS_openRead(path.c_str());
	if (!file)
	{
		ASSERT(false, "file %s could not be opened: %s", path.c_str(), PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
		return zero;
	}
	const PHYSFS_sint64 size = PHYSFS_fileLength(file);
	// A negative length means PhysicsFS cannot tell the size. An empty file passes and yields the
	// checksum of no bytes, not the all-zero value.
	if (size < 0 || size >= 2147483647)
	{
		PHYSFS_close(file);
		return zero;
	}
	std::vector<unsigned char> data(static_cast<size_t>(size));
	const bool ok = PHYSFS_readBytes(file, data.data(), data.size()) == size;
	PHYSFS_close(file);
	return ok ? sha256Sum(data.data(), data.size()) : zero;
}

// Use the contents only when the result is true: after a short read the string has already been
// resized.
bool vfsLoadFile(const std::string &path, std::string &contents)
{
	PHYSFS_File *file = PHYSFS_openRead(path.c_str());
	if (!file)
	{
		return false;
	}
	const PHYSFS_sint64 size = PHYSFS_fileLength(file);
	bool ok = size >= 0 && size < 2147483647;
	if (ok)
	{
		contents.resize(static_cast<size_t>(size));
		ok = PHYSFS_readBytes(file, contents.data(), contents.size()) == size;
	}
	PHYSFS_close(file);
	return ok;
}

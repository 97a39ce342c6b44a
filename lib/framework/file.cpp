// Whole-file loading and saving, enumeration and old-file clean-up over PhysicsFS.
#include "lib/framework/file.h"

#include "lib/framework/debug.h"

#include <physfs.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VX_SOURCE_RESOURCE_DIR
#define VX_SOURCE_RESOURCE_DIR "."
#endif

namespace
{
const char *physfsError()
{
	return PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
}

// The entries of a folder, or null with the reason logged under the enumerating function's name. Listing before
// the file system is set up would crash inside PhysicsFS.
char **listFolder(const char *folder, const char *function)
{
	if (!PHYSFS_isInit())
	{
		if (debugPartEnabled[LOG_ERROR])
		{
			debug_log(__LINE__, LOG_ERROR, function, "Cannot list \"%s\": the file system is not set up", folder);
		}
		return nullptr;
	}
	char **list = PHYSFS_enumerateFiles(folder);
	if (list == nullptr && debugPartEnabled[LOG_ERROR])
	{
		debug_log(__LINE__, LOG_ERROR, function, "PHYSFS_enumerateFiles(\"%s\") failed: %s", folder, physfsError());
	}
	return list;
}

bool isDirectory(const char *name)
{
	PHYSFS_Stat st;
	return PHYSFS_stat(name, &st) != 0 && st.filetype == PHYSFS_FILETYPE_DIRECTORY;
}

bool isExistingFolder(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

namespace
{
bool sizeIsReadable(const char *name, uint64_t size, uint64_t maxSize)
{
	if (size > maxSize)
	{
		debug(LOG_ERROR, "%s is too large to read (%llu bytes; at most %llu)", name,
		      static_cast<unsigned long long>(size), static_cast<unsigned long long>(maxSize));
		return false;
	}
	return true;
}

// What an opened file is: a folder is refused quietly (unless allowed), anything but a regular file loudly.
bool openedIsReadable(const char *name, const struct stat &st, uint64_t maxSize, bool folderAllowed)
{
	if (S_ISDIR(st.st_mode))
	{
		return folderAllowed;
	}
	if (!S_ISREG(st.st_mode))
	{
		debug(LOG_ERROR, "%s is not a regular file", name);
		return false;
	}
	return sizeIsReadable(name, static_cast<uint64_t>(st.st_size), maxSize);
}

// The outcome of opening a path of the operating system for reading.
enum class NativeOpen
{
	Opened,  // `fd` is a file (or an allowed folder) that passed the checks, in blocking mode
	Missing,    // nothing of that name
	Refused,    // not a file to read, or too large; logged
	Unreadable, // there, but the game may not open it; logged
};

// Opened first and judged by the handle, so that nothing swapped in after a check is read: without blocking, as
// a named pipe or a device would hold the open for ever, and only then put back into blocking mode.
// Files of the search path follow a symbolic link only where the virtual file system's own opens do. With
// `openError`, a file that is there but cannot be opened is not logged: its reason is handed back for the caller's
// own message.
NativeOpen openNative(const std::string &path, const char *name, uint64_t maxSize, bool folderAllowed, int &fd,
                      bool followLinks = true, std::string *openError = nullptr)
{
	fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
	if (fd < 0)
	{
		if (errno == ENOENT || errno == ENOTDIR)
		{
			return NativeOpen::Missing;
		}
		if (openError != nullptr)
		{
			*openError = strerror(errno);
		}
		else
		{
			debug(LOG_WARNING, "%s cannot be read: %s", name, strerror(errno));
		}
		return NativeOpen::Unreadable;
	}
	struct stat st;
	const int flags = fcntl(fd, F_GETFL);
	if (fstat(fd, &st) != 0 || !openedIsReadable(name, st, maxSize, folderAllowed) || flags < 0 ||
	    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
	{
		close(fd);
		fd = -1;
		return NativeOpen::Refused;
	}
	return NativeOpen::Opened;
}

// The path in the operating system of a file of the search path that lies in a mounted folder; none for a file in
// an archive (which holds no pipes and does not change under the game) or one that is not found.
std::optional<std::string> nativePathOf(const char *fileName)
{
	const char *realDir = PHYSFS_isInit() ? PHYSFS_getRealDir(fileName) : nullptr;
	if (realDir == nullptr || !isExistingFolder(realDir))
	{
		return std::nullopt;
	}
	std::string name = fileName;
	name.erase(0, name.find_first_not_of('/'));
	if (const char *mountPoint = PHYSFS_getMountPoint(realDir))
	{
		std::string mount = mountPoint;
		mount.erase(0, mount.find_first_not_of('/'));
		if (!mount.empty() && name.compare(0, mount.size(), mount) == 0)
		{
			name.erase(0, mount.size());
		}
	}
	return std::string(realDir) + "/" + name;
}

// Opens a file of the search path for reading, judged by its handle when it lies in a folder.
NativeOpen openSearchPathFile(const char *fileName, uint64_t maxSize, int &fd, std::string *openError = nullptr)
{
	fd = -1;
	const std::optional<std::string> path = fileName != nullptr ? nativePathOf(fileName) : std::nullopt;
	if (!path)
	{
		return NativeOpen::Missing;
	}
	return openNative(*path, fileName, maxSize, false, fd, PHYSFS_symbolicLinksPermitted() != 0, openError);
}

// A file to load that cannot be opened: a hard load fails its assertion, an optional one says so under "vx".
void reportLoadOpenFailure(const char *fileName, bool hard, const char *error)
{
	if (hard)
	{
		ASSERT(false, "file %s could not be opened: %s", fileName, error);
	}
	else
	{
		debug(LOG_VX, "optional file %s could not be opened: %s", fileName, error);
	}
}

// Reads what is left of `fd`, refusing more than `maxSize` bytes however much the file grew after it was judged.
template <typename T>
VxFileRead readNative(int fd, const char *fileName, uint64_t maxSize, std::vector<T> &out)
{
	struct stat st;
	const uint64_t expected = fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
	out.clear();
	out.resize(static_cast<size_t>(std::min<uint64_t>(expected, maxSize)) + 1);
	size_t length = 0;
	for (;;)
	{
		if (length == out.size())
		{
			if (length > maxSize)
			{
				out.clear();
				sizeIsReadable(fileName, length, maxSize);
				return VxFileRead::Refused;
			}
			out.resize(std::min<uint64_t>(uint64_t(length) * 2, maxSize + 1));
		}
		const ssize_t got = read(fd, out.data() + length, out.size() - length);
		if (got < 0 && errno == EINTR)
		{
			continue;
		}
		if (got < 0)
		{
			debug(LOG_ERROR, "Reading %s short: %s", fileName, strerror(errno));
			out.clear();
			return VxFileRead::Unreadable;
		}
		if (got == 0)
		{
			break;
		}
		length += static_cast<size_t>(got);
	}
	out.resize(length);
	return VxFileRead::Read;
}

// The whole of a file of the search path, at most `maxSize` bytes; `out` is empty unless it was read. With the
// default bound, an oversized file fails the loaders' own assertion.
template <typename T>
VxFileRead readWholeFile(const char *fileName, bool hard, uint64_t maxSize, std::vector<T> &out)
{
	out.clear();
	const bool defaultBound = maxSize >= kMaxReadableFileSize;
	const uint64_t bound = defaultBound ? kMaxReadableFileSize - 1 : maxSize;
	auto oversized = [&]()
	{
		debugAssert(false, "\"%s\" filesize >= std::numeric_limits<PHYSFS_sint32>::max()", fileName);
		return VxFileRead::Refused;
	};
	int fd = -1;
	std::string openError;
	switch (openSearchPathFile(fileName, defaultBound ? UINT64_MAX : bound, fd, &openError))
	{
	case NativeOpen::Refused:
		return VxFileRead::Refused;
	case NativeOpen::Unreadable:
		reportLoadOpenFailure(fileName, hard, openError.c_str());
		return VxFileRead::Unreadable;
	case NativeOpen::Opened:
	{
		struct stat st;
		if (defaultBound && fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) > bound)
		{
			close(fd);
			return oversized();
		}
		const VxFileRead read = readNative(fd, fileName, bound, out);
		close(fd);
		return read;
	}
	case NativeOpen::Missing:
		break;
	}
	PHYSFS_Stat st;
	if (PHYSFS_stat(fileName, &st) != 0 && st.filetype == PHYSFS_FILETYPE_DIRECTORY)
	{
		return VxFileRead::Refused;
	}
	const bool exists = PHYSFS_exists(fileName) != 0;
	PHYSFS_Io *file = openLoadFile(fileName, hard);
	if (file == nullptr)
	{
		return exists ? VxFileRead::Unreadable : VxFileRead::Missing;
	}
	const PHYSFS_sint64 length = file->length(file);
	if (length < 0 || static_cast<uint64_t>(length) > bound)
	{
		file->destroy(file);
		if (length < 0)
		{
			return VxFileRead::Unreadable;
		}
		return defaultBound ? oversized() : (sizeIsReadable(fileName, length, bound), VxFileRead::Refused);
	}
	out.resize(static_cast<size_t>(length));
	const int64_t got = vxReadStream(file, out.data(), static_cast<uint64_t>(length));
	file->destroy(file);
	if (got != length)
	{
		out.clear();
		debug(LOG_ERROR, "Reading %s short: %s", fileName, physfsError());
		return VxFileRead::Unreadable;
	}
	return VxFileRead::Read;
}
} // namespace

bool vxFileIsReadable(const char *fileName, uint64_t maxSize)
{
	int fd = -1;
	const NativeOpen opened = openSearchPathFile(fileName, maxSize, fd);
	if (opened == NativeOpen::Opened)
	{
		close(fd);
	}
	return opened == NativeOpen::Opened || opened == NativeOpen::Missing;
}

bool vxRealFileIsReadable(const std::string &path, uint64_t maxSize, bool folderAllowed)
{
	int fd = -1;
	const NativeOpen opened = openNative(path, path.c_str(), maxSize, folderAllowed, fd);
	if (opened == NativeOpen::Opened)
	{
		close(fd);
	}
	return opened == NativeOpen::Opened || opened == NativeOpen::Missing;
}

int vxOpenRealFile(const std::string &path, uint64_t maxSize, bool folderAllowed)
{
	int fd = -1;
	return openNative(path, path.c_str(), maxSize, folderAllowed, fd) == NativeOpen::Opened ? fd : -1;
}

namespace
{
// A PhysicsFS stream over an opened file: what is mounted is the file that was judged, not whatever the name
// names by the time PhysicsFS would open it.
struct DescriptorIo
{
	int fd;
	PHYSFS_uint64 position;
	PHYSFS_uint64 limit; // no byte past it is read, however the file grew after it was judged
	std::string name;    // the file's name in messages
};

DescriptorIo &descriptorOf(PHYSFS_Io *io)
{
	return *static_cast<DescriptorIo *>(io->opaque);
}

PHYSFS_Io *makeDescriptorIo(int fd, uint64_t limit = UINT64_MAX, std::string name = {});

PHYSFS_sint64 descriptorRead(PHYSFS_Io *io, void *buffer, PHYSFS_uint64 length)
{
	DescriptorIo &d = descriptorOf(io);
	// Past the limit one byte more is asked for: if it is there, the file outgrew its bound and is refused.
	const PHYSFS_uint64 room = d.limit - std::min(d.position, d.limit);
	const bool bounded = length > room;
	const PHYSFS_uint64 wanted = bounded ? room + 1 : length;
	ssize_t got;
	do
	{
		got = pread(d.fd, buffer, static_cast<size_t>(wanted), static_cast<off_t>(d.position));
	} while (got < 0 && errno == EINTR);
	if (got < 0)
	{
		PHYSFS_setErrorCode(PHYSFS_ERR_IO);
		return -1;
	}
	if (bounded && static_cast<PHYSFS_uint64>(got) > room)
	{
		sizeIsReadable(d.name.c_str(), d.position + static_cast<PHYSFS_uint64>(got), d.limit);
		PHYSFS_setErrorCode(PHYSFS_ERR_IO);
		return -1;
	}
	d.position += static_cast<PHYSFS_uint64>(got);
	return got;
}

PHYSFS_sint64 descriptorWrite(PHYSFS_Io *, const void *, PHYSFS_uint64)
{
	PHYSFS_setErrorCode(PHYSFS_ERR_READ_ONLY);
	return -1;
}

int descriptorSeek(PHYSFS_Io *io, PHYSFS_uint64 offset)
{
	descriptorOf(io).position = offset;
	return 1;
}

PHYSFS_sint64 descriptorTell(PHYSFS_Io *io)
{
	return static_cast<PHYSFS_sint64>(descriptorOf(io).position);
}

PHYSFS_sint64 descriptorLength(PHYSFS_Io *io)
{
	struct stat st;
	if (fstat(descriptorOf(io).fd, &st) != 0)
	{
		PHYSFS_setErrorCode(PHYSFS_ERR_IO);
		return -1;
	}
	return static_cast<PHYSFS_sint64>(st.st_size);
}

PHYSFS_Io *descriptorDuplicate(PHYSFS_Io *io)
{
	const int fd = fcntl(descriptorOf(io).fd, F_DUPFD_CLOEXEC, 0);
	if (fd < 0)
	{
		PHYSFS_setErrorCode(PHYSFS_ERR_IO);
		return nullptr;
	}
	return makeDescriptorIo(fd, descriptorOf(io).limit, descriptorOf(io).name);
}

int descriptorFlush(PHYSFS_Io *)
{
	return 1;
}

void descriptorDestroy(PHYSFS_Io *io)
{
	close(descriptorOf(io).fd);
	delete static_cast<DescriptorIo *>(io->opaque);
	delete io;
}

PHYSFS_Io *makeDescriptorIo(int fd, uint64_t limit, std::string name)
{
	return new PHYSFS_Io{0, new DescriptorIo{fd, 0, limit, std::move(name)}, descriptorRead, descriptorWrite,
	                     descriptorSeek, descriptorTell, descriptorLength, descriptorDuplicate, descriptorFlush,
	                     descriptorDestroy};
}
} // namespace

bool vxMountRealArchive(int fd, const std::string &path, bool append, const char *mountPoint)
{
	// PhysicsFS answers a mount of a path already mounted with success and never takes the stream it was given:
	// the archive stays mounted as it was, and the descriptor opened for it again is closed here.
	if (PHYSFS_getMountPoint(path.c_str()) != nullptr)
	{
		close(fd);
		return true;
	}
	PHYSFS_Io *io = makeDescriptorIo(fd);
	if (!PHYSFS_mountIo(io, path.c_str(), mountPoint, append ? 1 : 0))
	{
		// A refused stream stays the caller's: the descriptor is closed with it, the error code kept.
		const PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
		descriptorDestroy(io);
		PHYSFS_setErrorCode(code);
		return false;
	}
	return true;
}

std::string vxFolderMountName(const std::string &path)
{
	const std::string separator = PHYSFS_getDirSeparator();
	const bool ends = path.size() >= separator.size() &&
	                  path.compare(path.size() - separator.size(), separator.size(), separator) == 0;
	return ends ? path : path + separator;
}

VxMountReal vxMountRealFolderOrArchive(const std::string &path, const char *mountPoint, bool append,
                                       const std::function<bool(int fd)> &refuseArchive)
{
	const int fd = vxOpenRealFile(path, UINT64_MAX, true);
	if (fd < 0)
	{
		return VxMountReal::Refused;
	}
	struct stat st;
	if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
	{
		close(fd);
		return PHYSFS_mount(vxFolderMountName(path).c_str(), mountPoint, append ? 1 : 0) ? VxMountReal::MountedFolder
		                                                                                  : VxMountReal::Failed;
	}
	if (refuseArchive && refuseArchive(fd))
	{
		close(fd);
		return VxMountReal::Refused;
	}
	return vxMountRealArchive(fd, path, append, mountPoint) ? VxMountReal::MountedArchive : VxMountReal::Failed;
}

namespace
{
// A file of an archive as a stream: archives hold no pipes and do not change under the game, so PhysicsFS's own
// handle serves.
PHYSFS_File *archivedOf(PHYSFS_Io *io)
{
	return static_cast<PHYSFS_File *>(io->opaque);
}

PHYSFS_sint64 archivedRead(PHYSFS_Io *io, void *buffer, PHYSFS_uint64 length)
{
	return PHYSFS_readBytes(archivedOf(io), buffer, length);
}

int archivedSeek(PHYSFS_Io *io, PHYSFS_uint64 offset)
{
	return PHYSFS_seek(archivedOf(io), offset);
}

PHYSFS_sint64 archivedTell(PHYSFS_Io *io)
{
	return PHYSFS_tell(archivedOf(io));
}

PHYSFS_sint64 archivedLength(PHYSFS_Io *io)
{
	return PHYSFS_fileLength(archivedOf(io));
}

PHYSFS_Io *archivedDuplicate(PHYSFS_Io *)
{
	PHYSFS_setErrorCode(PHYSFS_ERR_UNSUPPORTED);
	return nullptr;
}

// Closed only while the file system is up: after its shutdown the handle is gone already.
void archivedDestroy(PHYSFS_Io *io)
{
	if (PHYSFS_isInit())
	{
		PHYSFS_close(archivedOf(io));
	}
	delete io;
}

// vxOpenReadStream, with `refused` set when the file was found and refused (already logged) rather than not opened.
// With `openError`, a file that is there but cannot be opened is not refused: null, with the reason in `openError`.
PHYSFS_Io *openStream(const char *fileName, uint64_t maxSize, bool &refused, std::string *openError = nullptr)
{
	refused = false;
	int fd = -1;
	switch (openSearchPathFile(fileName, maxSize, fd, openError))
	{
	case NativeOpen::Opened:
		return makeDescriptorIo(fd, maxSize, fileName);
	case NativeOpen::Unreadable:
		refused = openError == nullptr;
		return nullptr;
	case NativeOpen::Refused:
		refused = true;
		return nullptr;
	case NativeOpen::Missing:
		break;
	}
	PHYSFS_File *file = PHYSFS_openRead(fileName);
	if (file == nullptr)
	{
		return nullptr;
	}
	const PHYSFS_sint64 length = PHYSFS_fileLength(file);
	if (length >= 0 && !sizeIsReadable(fileName, static_cast<uint64_t>(length), maxSize))
	{
		PHYSFS_close(file);
		refused = true;
		return nullptr;
	}
	return new PHYSFS_Io{0, file, archivedRead, descriptorWrite, archivedSeek, archivedTell, archivedLength,
	                     archivedDuplicate, descriptorFlush, archivedDestroy};
}
} // namespace

PHYSFS_Io *vxOpenReadStream(const char *fileName, uint64_t maxSize)
{
	bool refused = false;
	return openStream(fileName, maxSize, refused);
}

bool vxStreamAtEnd(PHYSFS_Io *stream)
{
	const PHYSFS_sint64 position = stream->tell(stream), length = stream->length(stream);
	return position < 0 || length < 0 || position >= length;
}

int64_t vxReadStream(PHYSFS_Io *stream, void *buffer, uint64_t length)
{
	uint64_t done = 0;
	while (done < length)
	{
		const PHYSFS_sint64 got = stream->read(stream, static_cast<char *>(buffer) + done, length - done);
		if (got < 0)
		{
			return -1;
		}
		if (got == 0)
		{
			break;
		}
		done += static_cast<uint64_t>(got);
	}
	return static_cast<int64_t>(done);
}

PHYSFS_Io *openLoadFile(const char *fileName, bool hard)
{
	// Only the kind is checked here: the whole-file loaders refuse an oversized file with their own assertion.
	bool refused = false;
	std::string openError;
	PHYSFS_Io *file = openStream(fileName, UINT64_MAX, refused, &openError);
	if (refused)
	{
		return nullptr;
	}
	if (debugPartEnabled[LOG_NEVER])
	{
		const char *realDir = PHYSFS_getRealDir(fileName);
		debug(LOG_NEVER, "Reading...[directory: %s] %s", realDir ? realDir : "", fileName);
	}
	if (file == nullptr)
	{
		reportLoadOpenFailure(fileName, hard, openError.empty() ? physfsError() : openError.c_str());
	}
	return file;
}

namespace
{
// Opens `openName` for writing; a failure is reported under `fileName`, the name the caller writes. `error` receives
// the reason (reading it clears it in PhysicsFS).
PHYSFS_File *openWriteReported(const char *openName, const char *fileName, const char **error)
{
	PHYSFS_File *file = PHYSFS_openWrite(openName);
	if (file == nullptr)
	{
		*error = physfsError();
		debug(LOG_ERROR, "%s could not be opened: %s", fileName, *error);
		const char *found = PHYSFS_getRealDir(fileName);
		if (found != nullptr)
		{
			debug(LOG_ERROR, "%s found as %s", fileName, found);
		}
	}
	return file;
}
} // namespace

PHYSFS_File *openSaveFile(const char *fileName)
{
	const char *error = nullptr;
	return openWriteReported(fileName, fileName, &error);
}

bool loadFile2(const char *fileName, char **data, uint32_t *size, bool allocate, bool hard)
{
	std::vector<char> bytes;
	if (readWholeFile(fileName, hard, kMaxReadableFileSize, bytes) != VxFileRead::Read)
	{
		return false;
	}
	if (allocate)
	{
		*data = static_cast<char *>(malloc(bytes.size() + 1));
		if (*data == nullptr)
		{
			return false;
		}
	}
	else if (*size <= bytes.size())
	{
		debug(LOG_ERROR, "No room for file %s, buffer is too small! Got: %d Need: %ld", fileName,
		      static_cast<int>(*size), static_cast<long>(bytes.size() + 1));
		return false;
	}
	std::copy(bytes.begin(), bytes.end(), *data);
	(*data)[bytes.size()] = '\0';
	*size = static_cast<uint32_t>(bytes.size());
	return true;
}

bool loadFile(const char *fileName, char **data, uint32_t *size, bool hard)
{
	return loadFile2(fileName, data, size, true, hard);
}

bool loadFileToBuffer(const char *fileName, char *buffer, int bufferSize, uint32_t *fileSize)
{
	*fileSize = static_cast<uint32_t>(bufferSize);
	return loadFile2(fileName, &buffer, fileSize, false, true);
}

bool loadFileToBufferNoError(const char *fileName, char *buffer, int bufferSize, uint32_t *fileSize)
{
	*fileSize = static_cast<uint32_t>(bufferSize);
	return loadFile2(fileName, &buffer, fileSize, false, false);
}

template <typename T>
bool loadFileToBufferVectorT(const char *fileName, std::vector<T> &out, bool hard, bool appendNullCharacter,
                             uint64_t maxSize)
{
	if (readWholeFile(fileName, hard, maxSize, out) != VxFileRead::Read)
	{
		return false;
	}
	if (appendNullCharacter)
	{
		out.push_back(T(0));
	}
	return true;
}

template bool loadFileToBufferVectorT<char>(const char *, std::vector<char> &, bool, bool, uint64_t);
template bool loadFileToBufferVectorT<uint8_t>(const char *, std::vector<uint8_t> &, bool, bool, uint64_t);

bool loadFileToBufferVector(const char *fileName, std::vector<char> &out, bool hard, bool appendNullCharacter,
                            uint64_t maxSize)
{
	return loadFileToBufferVectorT(fileName, out, hard, appendNullCharacter, maxSize);
}

VxFileRead vxReadWholeFile(const char *fileName, std::vector<char> &out, uint64_t maxSize)
{
	return readWholeFile(fileName, false, maxSize, out);
}

namespace
{
std::function<void(const char *from, const char *to)> renameObserver;

// The temporary file takes the permissions of the file it replaces: a file made private stays private.
void keepPermissions(const char *fileName, const std::string &temporary)
{
	const char *writeDir = PHYSFS_getWriteDir();
	struct stat st;
	if (writeDir != nullptr && stat((std::string(writeDir) + "/" + fileName).c_str(), &st) == 0)
	{
		if (chmod((std::string(writeDir) + "/" + temporary).c_str(), st.st_mode & 07777) != 0)
		{
			debug(LOG_WARNING, "Could not give %s the permissions of %s", temporary.c_str(), fileName);
		}
	}
}
} // namespace

void setWriteDirRenameObserver(std::function<void(const char *from, const char *to)> observer)
{
	renameObserver = std::move(observer);
}

void physfsSetBuffer(PHYSFS_File *file, uint64_t size, const char *function, int line)
{
	PHYSFS_Version linked;
	PHYSFS_getLinkedVersion(&linked);
	const bool bufferingIsSafe = linked.major > 3 || (linked.major == 3 && linked.minor > 0) ||
	                             (linked.major == 3 && linked.minor == 0 && linked.patch >= 2);
	if (!bufferingIsSafe || PHYSFS_setBuffer(file, size) != 0)
		return;
	const PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
	PHYSFS_setBuffer(file, 0);
	if (code != PHYSFS_ERR_OK && code != PHYSFS_ERR_UNSUPPORTED)
		debug_log(line, LOG_ERROR, function, "PHYSFS_setBuffer failed with error code: %d", static_cast<int>(code));
}

bool renameInWriteDir(const char *from, const char *to)
{
	const char *writeDir = PHYSFS_getWriteDir();
	if (writeDir == nullptr)
	{
		debug(LOG_ERROR, "Could not rename %s to %s: no write directory", from, to);
		return false;
	}
	if (renameObserver)
	{
		renameObserver(from, to);
	}
	if (rename((std::string(writeDir) + "/" + from).c_str(), (std::string(writeDir) + "/" + to).c_str()) != 0)
	{
		debug(LOG_ERROR, "Could not rename %s to %s: %s", from, to, strerror(errno));
		return false;
	}
	return true;
}

bool saveFile(const char *fileName, const char *data, uint32_t size)
{
	debug(LOG_VX, "We are to write (%s) of size %d", fileName, static_cast<int>(size));
	// Written under a temporary name and renamed over the file: a kill or a full disk part-way leaves the old file
	// whole, never an empty or cut one.
	const std::string temporary = std::string(fileName) + ".part";
	const char *error = "";
	PHYSFS_File *file = openWriteReported(temporary.c_str(), fileName, &error);
	if (file == nullptr)
	{
		ASSERT(false, "Couldn't save file %s (%s)?", fileName, error);
		return false;
	}
	keepPermissions(fileName, temporary);
	bool written = PHYSFS_writeBytes(file, data, size) == static_cast<PHYSFS_sint64>(size);
	if (!written)
	{
		debug(LOG_ERROR, "%s could not write: %s", fileName, physfsError());
	}
	if (!PHYSFS_close(file) && written)
	{
		debug(LOG_ERROR, "Error closing %s: %s", fileName, physfsError());
		written = false;
	}
	if (!written || !renameInWriteDir(temporary.c_str(), fileName))
	{
		PHYSFS_delete(temporary.c_str());
		return false;
	}
	const char *realDir = PHYSFS_getRealDir(fileName);
	if (realDir != nullptr)
	{
		debug(LOG_VX, "Successfully wrote to %s%s with %d bytes", realDir, fileName, static_cast<int>(size));
	}
	else
	{
		debug(LOG_ERROR, "PHYSFS_getRealDir(%s) returns NULL (%s)?!", fileName, physfsError());
	}
	return true;
}

Sha256 sha256OfFile(const char *fileName)
{
	char *data = nullptr;
	uint32_t size = 0;
	if (!loadFile2(fileName, &data, &size, true, true))
	{
		return Sha256{};
	}
	const Sha256 digest = sha256Sum(data, size);
	free(data);
	return digest;
}

bool VX_PHYSFS_isRegularFile(const char *path)
{
	PHYSFS_Stat stat;
	return path && PHYSFS_stat(path, &stat) != 0 && stat.filetype == PHYSFS_FILETYPE_REGULAR;
}

bool VX_PHYSFS_enumerateFiles(const char *folder, const std::function<bool(const char *)> &callback)
{
	char **list = listFolder(folder, __func__);
	if (list == nullptr)
	{
		return false;
	}
	for (char **entry = list; *entry != nullptr; ++entry)
	{
		if (!callback(*entry))
		{
			break;
		}
	}
	PHYSFS_freeList(list);
	return true;
}

bool VX_PHYSFS_enumerateFolders(const char *folder, const std::function<bool(const char *)> &callback)
{
	char **list = listFolder(folder, __func__);
	if (list == nullptr)
	{
		return false;
	}
	std::string prefix = folder;
	if (prefix.empty() || prefix.back() != '/')
	{
		prefix += '/';
	}
	for (char **entry = list; *entry != nullptr; ++entry)
	{
		if (isDirectory((prefix + *entry).c_str()) && !callback(*entry))
		{
			break;
		}
	}
	PHYSFS_freeList(list);
	return true;
}

namespace
{
enum class EnumerateOutcome
{
	Failed,
	Stopped,
	Finished
};

EnumerateOutcome VX_PHYSFS_enumerateFilesEx_Impl(const std::string &base, const std::string &relative,
                                                 const std::function<bool(const char *)> &callback, bool recurse)
{
	std::string folder = relative.empty() ? base : base + "/" + relative;
	char **list = listFolder(folder.c_str(), __func__);
	if (list == nullptr)
	{
		return EnumerateOutcome::Failed;
	}
	if (folder.empty() || folder.back() != '/')
	{
		folder += '/';
	}
	std::string prefix = relative;
	if (!prefix.empty() && prefix.back() != '/')
	{
		prefix += '/';
	}
	EnumerateOutcome outcome = EnumerateOutcome::Finished;
	for (char **entry = list; *entry != nullptr; ++entry)
	{
		const bool folderEntry = isDirectory((folder + *entry).c_str());
		if (folderEntry)
		{
			if (recurse &&
			    VX_PHYSFS_enumerateFilesEx_Impl(base, prefix + *entry, callback, recurse) == EnumerateOutcome::Stopped)
			{
				outcome = EnumerateOutcome::Stopped;
				break;
			}
			continue;
		}
		if (!callback((prefix + *entry).c_str()))
		{
			outcome = EnumerateOutcome::Stopped;
			break;
		}
	}
	PHYSFS_freeList(list);
	return outcome;
}
} // namespace

bool VX_PHYSFS_enumerateFilesEx(const char *folder, const std::function<bool(const char *)> &callback, bool recurse)
{
	return VX_PHYSFS_enumerateFilesEx_Impl(folder, std::string(), callback, recurse) == EnumerateOutcome::Finished;
}

bool fileNameEndsWith(const char *name, const char *suffix)
{
	const size_t nameLength = strlen(name);
	const size_t suffixLength = strlen(suffix);
	return nameLength > suffixLength && strcmp(name + nameLength - suffixLength, suffix) == 0;
}

int VX_PHYSFS_cleanupOldFilesInFolder(const char *folder, const char *extension, int fileLimit,
                                      const std::function<bool(const char *)> &deleteFile)
{
	if (!debugAssert(extension != nullptr, "Null extension"))
	{
		return -1;
	}
	const std::string suffix = extension;
	CleanupFileFilters filters;
	filters.fileNameFilter = [suffix](const char *name) { return fileNameEndsWith(name, suffix.c_str()); };
	return VX_PHYSFS_cleanupOldFilesInFolder(folder, filters, fileLimit, deleteFile);
}

int VX_PHYSFS_cleanupOldFilesInFolder(const char *folder, const CleanupFileFilters &filters, int fileLimit,
                                      const std::function<bool(const char *)> &deleteFile)
{
	if (!debugAssert(folder != nullptr, "Null path") || !debugAssert(bool(deleteFile), "No deleteFileFunction"))
	{
		return -1;
	}
	char **list = PHYSFS_enumerateFiles(folder);
	if (!debugAssert(list != nullptr, "PHYSFS_enumerateFiles(\"%s\") failed: %s", folder, physfsError()))
	{
		return -1;
	}
	std::vector<std::string> accepted;
	for (char **entry = list; *entry != nullptr; ++entry)
	{
		if (!filters.fileNameFilter || filters.fileNameFilter(*entry))
		{
			accepted.emplace_back(*entry);
		}
	}
	PHYSFS_freeList(list);

	int count = static_cast<int>(accepted.size());
	if (count == 0 || count <= fileLimit)
	{
		return 0;
	}
	debug(LOG_SAVE, "found %i matching files in %s, limit is %i", count, folder, fileLimit);

	// Oldest first; equal times keep the listing order. Unreadable times count as oldest.
	std::multimap<PHYSFS_sint64, std::string> candidates;
	for (const std::string &name : accepted)
	{
		PHYSFS_Stat st;
		const PHYSFS_sint64 modified =
		    PHYSFS_stat((std::string(folder) + "/" + name).c_str(), &st) != 0 ? st.modtime : -1;
		if (filters.fileLastModifiedFilter && !filters.fileLastModifiedFilter(static_cast<std::time_t>(modified)))
		{
			continue;
		}
		candidates.emplace(modified, name);
	}

	int deleted = 0;
	for (auto it = candidates.begin(); count > fileLimit && it != candidates.end();)
	{
		std::string path = std::string(folder) + "/" + it->second;
		if (path.size() > 1023)
		{
			path.resize(1023);
		}
		it = candidates.erase(it);
		if (deleteFile(path.c_str()))
		{
			--count;
			++deleted;
		}
		if (fileLimit < 0)
		{
			break;
		}
	}
	return deleted;
}

std::optional<VxString> vxMacAppBundleGetResourceDirectoryPath()
{
	char exe[4096];
	const ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
	if (length > 0)
	{
		exe[length] = '\0';
		std::string dir(exe);
		dir.resize(dir.rfind('/'));
		char *resolved = realpath((dir + "/../share/vexmoor").c_str(), nullptr);
		if (resolved != nullptr)
		{
			const std::string installed = resolved;
			free(resolved);
			if (isExistingFolder(installed + "/data"))
			{
				return VxString::fromUtf8(installed);
			}
		}
	}
	if (!isExistingFolder(VX_SOURCE_RESOURCE_DIR))
	{
		debug(LOG_ERROR, "Could not get resources directory.");
		return std::nullopt;
	}
	return VxString::fromUtf8(VX_SOURCE_RESOURCE_DIR);
}

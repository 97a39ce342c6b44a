// Whole-file access, enumeration and clean-up over the PhysicsFS virtual file system.
// Names use '/' and are relative to the search path (reads) or the write directory (writes).
// Failures return false/null/-1/empty after a log line; "hard" loads of missing files assert.
#pragma once

#include "lib/framework/crc.h"
#include "lib/framework/vxstring.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct PHYSFS_File PHYSFS_File;
typedef struct PHYSFS_Io PHYSFS_Io;

// The largest file the game reads from the player's folders or the data where its reader sets no lower limit.
constexpr uint64_t kMaxReadableFileSize = 0x7fffffff;
// Every file the game reads from the player's folders or the data passes this check, whichever way it is opened: a
// named pipe, a device or a socket in its place would block the open or the first read for ever, and a file past
// `maxSize` bytes would be read at a cost nobody can pay. The file is opened without blocking and judged by the
// handle. Those are refused with the file's name logged, as is a file the game may not read (at warning level); a
// folder is refused quietly (its open fails anyway). A name that does not exist passes: its open says so.
// `fileName` is a name of the search path. The whole-file loaders make this check on the handle they read.
bool vxFileIsReadable(const char *fileName, uint64_t maxSize = kMaxReadableFileSize);
// The same for a path of the operating system (an archive to mount, a database, a file a library opens), where a
// folder passes when `folderAllowed`.
bool vxRealFileIsReadable(const std::string &path, uint64_t maxSize = kMaxReadableFileSize, bool folderAllowed = false);
// A regular file of the operating system opened for reading after the same check, made on the handle (or a folder,
// when `folderAllowed`); -1 when refused or missing. The caller closes it.
int vxOpenRealFile(const std::string &path, uint64_t maxSize = kMaxReadableFileSize, bool folderAllowed = false);
// Mounts the archive opened as `fd` (from vxOpenRealFile) under the name `path`, read through that descriptor;
// `fd` is closed when the archive is unmounted or the mount fails (the error code then tells why).
bool vxMountRealArchive(int fd, const std::string &path, bool append, const char *mountPoint = nullptr);
enum class VxMountReal
{
	MountedFolder,  // under vxFolderMountName(path)
	MountedArchive, // under `path`
	Refused,        // not a folder or an archive to mount; logged (or refused by the caller's check)
	Failed,         // PhysicsFS's error code tells why
};
// Mounts a folder or an archive of the operating system (a mod), opened once without blocking and judged by its
// handle (its kind only: an archive is mounted, never read whole). An archive is read through that handle, unless
// `refuseArchive` refuses it by the handle. A folder is mounted under its name with a separator after it, which
// names nothing but a folder: whatever is swapped in after the look fails the mount instead of being opened as an
// archive (a named pipe would block the open).
VxMountReal vxMountRealFolderOrArchive(const std::string &path, const char *mountPoint, bool append,
                                       const std::function<bool(int fd)> &refuseArchive = {});
// The name vxMountRealFolderOrArchive mounts the folder `path` under (`path` itself when it ends with a separator).
std::string vxFolderMountName(const std::string &path);
// A file of the search path opened for reading as a stream (read, seek, tell, length; `destroy` closes it), or null
// when refused or not opened. A file in a folder is read through the handle vxFileIsReadable judged, and a read that
// would pass `maxSize` bytes (the file grew after its open) fails with the file's name logged; a file in an
// archive is read through PhysicsFS. A failed open leaves PhysicsFS's error code telling why, where it set one.
PHYSFS_Io *vxOpenReadStream(const char *fileName, uint64_t maxSize = kMaxReadableFileSize);
// Whether a stream's position is at (or past) its end, or either cannot be told.
bool vxStreamAtEnd(PHYSFS_Io *stream);
// Reads up to `length` bytes of a stream, fewer only at its end; -1 on a read error.
int64_t vxReadStream(PHYSFS_Io *stream, void *buffer, uint64_t length);

// vxOpenReadStream (of any size: the caller bounds it) with a failed open logged: asserted when `hard`, else at
// LOG_VX. A file refused by its handle is logged as such, not as a failed open.
PHYSFS_Io *openLoadFile(const char *fileName, bool hard);
PHYSFS_File *openSaveFile(const char *fileName);

// With `allocate`, *data receives a malloc'ed buffer (caller frees); otherwise *data is the caller's
// buffer of *size bytes. On success the bytes are followed by a zero byte and *size is the file length.
bool loadFile2(const char *fileName, char **data, uint32_t *size, bool allocate, bool hard);
bool loadFile(const char *fileName, char **data, uint32_t *size, bool hard = true);
bool loadFileToBuffer(const char *fileName, char *buffer, int bufferSize, uint32_t *fileSize);
bool loadFileToBufferNoError(const char *fileName, char *buffer, int bufferSize, uint32_t *fileSize);
// The whole file into a vector of one-byte elements (char or uint8_t), with a zero byte after it when asked.
// A file in a folder is opened first and judged by the handle (see vxFileIsReadable); at most `maxSize` bytes are
// read, however much the file grew after its open.
template <typename T>
bool loadFileToBufferVectorT(const char *fileName, std::vector<T> &out, bool hard, bool appendNullCharacter,
                             uint64_t maxSize = kMaxReadableFileSize);
extern template bool loadFileToBufferVectorT<char>(const char *, std::vector<char> &, bool, bool, uint64_t);
extern template bool loadFileToBufferVectorT<uint8_t>(const char *, std::vector<uint8_t> &, bool, bool, uint64_t);
bool loadFileToBufferVector(const char *fileName, std::vector<char> &out, bool hard, bool appendNullCharacter,
                            uint64_t maxSize = kMaxReadableFileSize);
// What a whole-file load found. `Unreadable`: the file is there but the game may not or could not read it
// (permissions, another owner, a read error); a caller that rewrites such a file leaves it as it is.
enum class VxFileRead
{
	Read,
	Missing,
	Refused, // not a regular file, or too large
	Unreadable,
};
// loadFileToBufferVector (not hard, no zero byte added) that says which.
VxFileRead vxReadWholeFile(const char *fileName, std::vector<char> &out, uint64_t maxSize = kMaxReadableFileSize);
// Writes the file whole under "<fileName>.part" and renames it over fileName, so the old file stays until the new
// one is complete; false (the old file kept) on failure.
bool saveFile(const char *fileName, const char *data, uint32_t size);
// Renames a file or folder of the write directory, replacing a file of the new name; false with the reason logged.
bool renameInWriteDir(const char *from, const char *to);
// Gives an open file a read or write buffer of the given size, on PhysicsFS 3.0.2 and later only (earlier releases
// lose data with buffered files). A refused buffer leaves the file unbuffered; the failure is logged as coming from
// the caller's function and line, unless the archive simply cannot buffer.
void physfsSetBuffer(PHYSFS_File *file, uint64_t size, const char *function, int line);
// Called before every rename of renameInWriteDir, with its two names; tests stop the process there to see what a
// kill between two renames leaves. Empty by default.
void setWriteDirRenameObserver(std::function<void(const char *from, const char *to)> observer);
Sha256 sha256OfFile(const char *fileName);

// Whether the path names a regular file (not a folder) in the search path.
bool VX_PHYSFS_isRegularFile(const char *path);
bool VX_PHYSFS_enumerateFiles(const char *folder, const std::function<bool(const char *)> &callback);
bool VX_PHYSFS_enumerateFolders(const char *folder, const std::function<bool(const char *)> &callback);
// Relative paths of files ("sub/file.txt" when recursing); folders are never passed.
bool VX_PHYSFS_enumerateFilesEx(const char *folder, const std::function<bool(const char *)> &callback, bool recurse);

struct CleanupFileFilters
{
	std::function<bool(const char *fileName)> fileNameFilter;
	std::function<bool(std::time_t modified)> fileLastModifiedFilter;
};
// Deletes the oldest files beyond `fileLimit` through `deleteFile` (full path → deleted?); returns the
// number deleted or -1. A negative limit deletes exactly the oldest candidate.
int VX_PHYSFS_cleanupOldFilesInFolder(const char *folder, const char *extension, int fileLimit,
                                      const std::function<bool(const char *)> &deleteFile);
int VX_PHYSFS_cleanupOldFilesInFolder(const char *folder, const CleanupFileFilters &filters, int fileLimit,
                                      const std::function<bool(const char *)> &deleteFile);

// True when `name` is strictly longer than `suffix` and ends with it.
bool fileNameEndsWith(const char *name, const char *suffix);

// The folder that holds the program's resources ("data", "locale"): an installed share folder next to
// the executable, else the source tree this build came from.
std::optional<VxString> vxMacAppBundleGetResourceDirectoryPath();

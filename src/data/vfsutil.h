// Small virtual-file-system helpers used by the data subsystem.
#pragma once

#include "lib/framework/crc.h"

#include <functional>
#include <string>

// Calls `callback` for each entry of a virtual folder (merged over all mounts, ascending byte order)
// until it returns false; false when the folder cannot be listed.
bool vfsEnumerateFiles(const std::string &folder, const std::function<bool(const char *)> &callback);
// Reads a whole file; false when it is missing or unreadable.
bool vfsLoadFile(const std::string &path, std::string &contents);
// SHA-256 of a whole file of the virtual file system; all zero for a folder or an unreadable file.
Sha256 vfsSha256OfFile(const std::string &path);

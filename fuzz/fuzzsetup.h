// Set-up shared by the fuzz targets: a silent log and, for readers that go through the virtual file
// system, a private scratch folder mounted as both the write and the read folder.
#pragma once

#include <cstdlib>
#include <string>

#include <physfs.h>

#include "lib/framework/debug.h"

// Log lines cost time and hide the sanitizers' reports.
inline void fuzzQuietLog()
{
	debug_init();
	for (bool &on : debugPartEnabled)
	{
		on = false;
	}
}

// Returns the folder, or an empty string when it cannot be made.
inline std::string fuzzScratchFolder(const char *prefix)
{
	std::string pattern = "/tmp/" + std::string(prefix) + "XXXXXX";
	if (!mkdtemp(pattern.data()))
	{
		return {};
	}
	PHYSFS_init(nullptr);
	PHYSFS_setWriteDir(pattern.c_str());
	PHYSFS_mount(pattern.c_str(), nullptr, 0);
	return pattern;
}

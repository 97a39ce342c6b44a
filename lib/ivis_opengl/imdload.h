// Reader of the text model file format: one file becomes a chain of model levels.
#pragma once

#include "lib/framework/vxstring.h"
#include "lib/ivis_opengl/imd.h"

#include <memory>

// Loads directory + file name from the virtual file system; empty (silently) when the file is absent,
// empty with a log line when it is broken.
std::unique_ptr<iIMDShape> tryLoadDisplayModelInternal(const VxString &directory, const VxString &filename,
                                                       bool skipGPUData, bool reload);
// Parses model text; `end` points past the last character. Empty with a log line on any fault.
std::unique_ptr<iIMDShape> iV_ProcessIMD(const char *filename, const char *begin, const char *end, bool skipGPUData,
                                         bool reload);

// Intelligence view data: loaded from message files, looked up by name, released per file.
#pragma once

#include <cstdint>

struct VIEWDATA;

// The view data of that name, or null.
VIEWDATA *getViewData(const char *name);

// Each load returns a handle, a heap text naming the file the view data came from (free with viewDataShutDown and
// then free()), or null on failure.
const char *loadViewData(const char *buffer, uint32_t size);
const char *loadResearchViewData(const char *fileName);
const char *loadProximityViewData(const char *fileName);
const char *loadFlicViewData(const char *fileName);
// Removes the view data loaded from that file.
void viewDataShutDown(const char *fileName);

// Intelligence view data looked up by name.
#pragma once

struct VIEWDATA;

// The view data of that name, or null.
VIEWDATA *getViewData(const char *name);

// Sound ids of the built-in effect table, by file name.
#pragma once

// The id of a sound file name in the built-in table (0 to 356), or -1 when the name is not in it.
int audioID_GetIDFromStr(const char *fileName);

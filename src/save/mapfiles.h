// The map and terrain-type files of a save, written in the map library's formats.
#pragma once

// The running map as "game.map" (map file version 40); false when it cannot be exported or written.
bool writeMapFile(const char *fileName);
// The terrain type of every tile texture as "ttypes.ttp" (255 entries, file version 39).
bool writeTerrainTypeMapFile(const char *fileName);
// The script states as "scriptstate.json" in the folder of path, any file inside the save folder; false when the
// path has no folder or the file's path would not fit in 1024 bytes, or when the states cannot be written.
bool saveScriptStatesBesideSave(const char *path);

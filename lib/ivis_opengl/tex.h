// Texture pages of the terrain tiles.
#pragma once

// Loads a tileset's tile pages from its folder; false when they cannot be loaded.
bool texLoad(const char *fileName);

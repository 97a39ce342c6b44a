// Texture pages: the table of named textures that model and image drawing share, addressed by page
// number.
#pragma once

#include "lib/ivis_opengl/gfx_api.h"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>

void pie_TexInit();
// Appends a page (the table owns the texture from now on) and returns its number.
size_t pie_AddTexPage(gfx_api::texture *texture, const char *name, gfx_api::texture_type type);
// Puts a texture into an existing page under a new name.
size_t pie_AddTexPage(gfx_api::texture *texture, const char *name, gfx_api::texture_type type, size_t page);
// The page of a file of the texture folder, loading it on first use; empty when it cannot be loaded.
std::optional<size_t> iV_GetTexture(const char *filename, gfx_api::texture_type type, int maxWidth = -1,
                                    int maxHeight = -1);
gfx_api::texture *pie_PageTexture(size_t page);
size_t pie_TexPageCount();
// The name of the team-colour mask page that belongs to a "page-NN..." texture.
std::string pie_TCMaskPageName(const std::string &name);
bool replaceTexture(const std::string &oldFile, const std::string &newFile);
bool debugReloadTexturesFromDisk(const std::unordered_set<size_t> &pages);
void pie_TexShutDown();

// The icon of a weapon subclass as a texture.
#pragma once

#include "src/stats/statsdef.h"

namespace gfx_api
{
class texture;
}

// A new texture of the subclass icon owned by the caller, or null.
gfx_api::texture *loadImageForWeapSubclass(WEAPON_SUBCLASS value);

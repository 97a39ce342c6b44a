// Texture pages of the terrain tiles.
#include "lib/ivis_opengl/tex.h"

#include "lib/framework/notbuilt.h"

bool texLoad(const char *)
{
	VX_NOT_BUILT_YET("texLoad");
	return false;
}

// Start positions of the player slots: the scripts that register them are not built yet.
#include "script/startpositions.h"

#include "lib/framework/notbuilt.h"

Vector2i scriptGetStartPos(int)
{
	VX_NOT_BUILT_YET("scriptGetStartPos");
	return {-1, -1};
}

// Sound samples attached to world objects.
#include "lib/sound/audio.h"

#include "lib/framework/notbuilt.h"

bool audio_Disabled()
{
	VX_NOT_BUILT_YET("audio_Disabled");
	return true;
}

void audio_RemoveObj(const void *)
{
	VX_NOT_BUILT_YET("audio_RemoveObj");
}

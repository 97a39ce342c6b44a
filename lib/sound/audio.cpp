// No sample queue exists until sound is initialised, so nothing can be attached yet.
#include "lib/sound/audio.h"

void audio_RemoveObj(const void *)
{
}

// Sound samples attached to world objects.
#pragma once

// Removes every queued and playing sample attached to the object.
void audio_RemoveObj(const void *psObj);

// Sound samples attached to world objects, and whether sound runs at all.
#pragma once

// True when sound is not enabled.
bool audio_Disabled();
// Removes every queued and playing sample attached to the object.
void audio_RemoveObj(const void *psObj);

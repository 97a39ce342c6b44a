// Human-readable reports on the OpenAL installation (playback devices, a device's version, extensions and rates),
// built whole and handed as one text to the caller's sink; the reports log nothing themselves.
#pragma once

#include <functional>
#include <string>

#include <AL/alc.h>

namespace OpenALInfo
{
using Sink = std::function<void(const std::string &)>;

// The playback devices, the default one, then the library's information (no device).
void Output_PlaybackDevices(const Sink &sink);
// The information of one device, or of the library as a whole when device is null.
void Output_ALCInfo(ALCdevice *device, const Sink &sink);

// The extension list as the reports write it: entries two blanks apart, lines starting with four blanks and
// wrapped before the entry that would reach column 78; "!!! none !!!" for an empty list.
std::string formatExtensionList(const char *list);
} // namespace OpenALInfo

// Reports on the OpenAL installation; only OpenAL's standard string and integer queries are used.
#include "lib/sound/openalinfo.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

namespace
{
// Reads the device's error; a code is written with its text and the call site. Answers the code.
ALCenum checkError(ALCdevice *device, std::ostringstream &out, int site)
{
	const ALCenum error = alcGetError(device);
	if (error != ALC_NO_ERROR)
	{
		const char *text = alcGetString(device, error);
		char code[16];
		snprintf(code, sizeof(code), "%04X", static_cast<unsigned>(error));
		out << "ALC Error: " << (text ? text : "<n/a>") << " (0x" << code << "), @ " << site << "\n";
	}
	return error;
}

// A list of zero-terminated names ending with an empty one.
void writeDeviceList(std::ostringstream &out, const char *list)
{
	if (list == nullptr || *list == '\0')
	{
		out << "    !!! none !!!\n";
		return;
	}
	for (const char *name = list; *name != '\0'; name += strlen(name) + 1)
	{
		out << "    " << name << "\n";
	}
}
} // namespace

std::string OpenALInfo::formatExtensionList(const char *list)
{
	std::ostringstream out;
	std::vector<std::string> entries;
	if (list != nullptr)
	{
		std::istringstream words(list);
		for (std::string word; words >> word;)
		{
			entries.push_back(word);
		}
	}
	if (entries.empty())
	{
		out << "\n    !!! none !!!";
		return out.str();
	}
	size_t column = 80;
	for (size_t i = 0; i < entries.size(); ++i)
	{
		const std::string &entry = entries[i];
		if (entry.size() + column >= 78)
		{
			out << "\n    ";
			column = 4;
		}
		else
		{
			out << ' ';
			column += 1;
		}
		out << entry;
		if (i + 1 < entries.size())
		{
			out << ' ';
			column += entry.size() + 1;
		}
	}
	return out.str();
}

void OpenALInfo::Output_ALCInfo(ALCdevice *device, const Sink &sink)
{
	std::ostringstream out;
	if (device != nullptr)
	{
		out << "\n";
		const char *name = nullptr;
		if (alcIsExtensionPresent(device, "ALC_ENUMERATE_ALL_EXT"))
		{
			name = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
		}
		if (checkError(device, out, __LINE__) != ALC_NO_ERROR || name == nullptr)
		{
			name = alcGetString(device, ALC_DEVICE_SPECIFIER);
		}
		out << "** Info for device \"" << (name ? name : "<Name not found>") << "\" **\n";
	}
	ALCint major = 0, minor = 0;
	alcGetIntegerv(device, ALC_MAJOR_VERSION, 1, &major);
	alcGetIntegerv(device, ALC_MINOR_VERSION, 1, &minor);
	if (checkError(device, out, __LINE__) == ALC_NO_ERROR)
	{
		out << "ALC version: " << major << "." << minor << "\n";
	}
	if (device != nullptr)
	{
		out << "ALC extensions:" << formatExtensionList(alcGetString(device, ALC_EXTENSIONS)) << "\n";
		checkError(device, out, __LINE__);
		ALCint frequency = 0, refresh = 0;
		alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
		alcGetIntegerv(device, ALC_REFRESH, 1, &refresh);
		out << "Output frequency: " << frequency << " Hz \n";
		out << "Update rate: " << refresh << " Hz \n";
	}
	if (sink)
	{
		sink(out.str());
	}
}

void OpenALInfo::Output_PlaybackDevices(const Sink &sink)
{
	std::ostringstream out;
	out << "Available playback devices:\n";
	const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
	writeDeviceList(out, alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER));
	const char *defaultName =
		alcGetString(nullptr, all ? ALC_DEFAULT_ALL_DEVICES_SPECIFIER : ALC_DEFAULT_DEVICE_SPECIFIER);
	out << "Default playback device: " << (defaultName ? defaultName : "<Not found>") << "\n";
	Output_ALCInfo(nullptr, [&out](const std::string &text) { out << text; });
	sink(out.str());
}

/*
 * Converts graphics backends to and from their names, gives window modes a readable name, and
 * holds one process-wide mouse-warp flag.
 */
#include "lib/framework/videobackend.h"

#include "lib/framework/debug.h"

#include <strings.h>

namespace
{
// Indexed by the value of video_backend, so both must keep the same order; the last entry answers
// for num_backends and values out of range.
const char *const backendNames[] = {"opengl", "opengles", "vulkan", "invalid"};
bool mouseWarp = false;
} // namespace

bool videoBackendFromString(const std::string &name, video_backend &out)
{
	// Stops before num_backends, so the text "invalid" is never accepted as a backend.
	for (int i = 0; i < static_cast<int>(video_backend::num_backends); ++i)
	{
		if (strcasecmp(name.c_str(), backendNames[i]) == 0)
		{
			out = static_cast<video_backend>(i);
			return true;
		}
	}
	return false;
}

std::string to_string(video_backend backend)
{
	const int i = static_cast<int>(backend);
	return (i >= 0 && i <= 3) ? backendNames[i] : backendNames[3];
}

std::string to_display_string(video_backend backend)
{
	switch (backend)
	{
	case video_backend::opengl:
		return "OpenGL";
	case video_backend::opengles:
		return "OpenGL ES";
	case video_backend::vulkan:
		return "Vulkan";
	case video_backend::num_backends:
		debug(LOG_FATAL, "Should never happen");
		break;
	}
	// Also reached by a value cast from a number that matches no enumerator.
	return "n/a";
}

const char *windowModeName(WINDOW_MODE mode)
{
	switch (mode)
	{
	case WINDOW_MODE_windowed:
		return "Windowed";
	case WINDOW_MODE_fullscreen:
		return "Fullscreen";
	}
	return "n/a";
}

void setMouseWarpEnabled(bool enabled)
{
	mouseWarp = enabled;
}

bool mouseWarpEnabled()
{
	return mouseWarp;
}

// Names of the graphics backends (settings file, command line, interface), of the window modes,
// and the stored mouse-warp setting.
#pragma once

#include <string>

enum class video_backend
{
	opengl = 0,
	opengles = 1,
	vulkan = 2,
	num_backends = 3, // a count, not a backend
};

enum WINDOW_MODE : int
{
	WINDOW_MODE_windowed = 0,
	WINDOW_MODE_fullscreen = 1,
};

// Case-insensitive "opengl", "opengles" or "vulkan"; the output is left alone otherwise.
bool videoBackendFromString(const std::string &name, video_backend &out);
std::string to_string(video_backend backend);
std::string to_display_string(video_backend backend);
const char *windowModeName(WINDOW_MODE mode);

void setMouseWarpEnabled(bool enabled);
bool mouseWarpEnabled();

// Graphics backend start-up: the window for a backend, the renderer on it, and falling back to another backend.
#pragma once

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/version.h"
#include "lib/framework/videobackend.h"
#include "lib/sdl/gfx_glue.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The common base lets vxMainScreenSetup catch window and renderer failures in one place and go on
// to the next backend. The text from what() ends up in the message shown when all backends have
// failed.
class VxInitializeBackendError : public std::runtime_error
{
public:
	using std::runtime_error::runtime_error;
};
// Thrown when the window or its OpenGL attributes cannot be set up, before a renderer is started.
class VxCreateWindowError : public VxInitializeBackendError
{
public:
	using VxInitializeBackendError::VxInitializeBackendError;
};
// Thrown when the renderer does not start on a finished window; that window is destroyed before
// the throw.
class VxInitializeGraphicsContextError : public VxInitializeBackendError
{
public:
	using VxInitializeBackendError::VxInitializeBackendError;
};

// An empty backend asks for a headless start. False means that no renderer is running, but some
// failures end the process instead of returning.
bool vxMainScreenSetup(std::optional<video_backend> backend, int antialiasing, WINDOW_MODE mode, int vsync,
                       int lodDistanceBias, unsigned shadowMapResolution, bool highDensity);
bool vxSDLOneTimeInit();
SDL_gfx_api_Impl_Factory::Configuration vxMainScreenSetup_CreateVideoWindow(video_backend backend, WINDOW_MODE mode,
                                                                            bool highDensity);
bool vxSDLPreWindowCreate_InitOpenGLAttributes(bool useOpenGLES, bool debug);
void vxSDLPreWindowCreate_InitVulkanLibrary();
bool vxMainScreenSetup_VerifyWindow();
void failedToInitializeAnyGraphicsBackendMessage_internal(const std::vector<std::string> &errors);
std::vector<video_backend> vxGetAvailableGfxBackendsForCurrentSystem();
video_backend vxGetDefaultGfxBackendForCurrentSystem();
video_backend vxGetNextFallbackGfxBackendForCurrentSystem(video_backend current);
bool vxPromptToChangeGfxBackendOnFailure(const std::string &details);
bool shouldResetGfxBackendPrompt_internal(video_backend current, video_backend next, const std::string &verb,
                                          const std::string &noun, const std::string &details);
// Changes the stored setting only: the running backend stays until a restart, and saving the
// configuration is left to the caller.
void vxChangeGfxBackendSetting(video_backend backend, bool showDialog);
void vxDisableAntialiasingSetting();
void vxShowGfxBackendFatalError(const std::string &details);
// The swap interval a vsync setting asks for (any other value logs a warning and means on).
gfx_api::context::swap_interval_mode vxSwapIntervalForVsync(int vsync);
// Builds the all-backends-failed message text.
std::string vxAllBackendsFailedText(const std::vector<std::string> &errors);

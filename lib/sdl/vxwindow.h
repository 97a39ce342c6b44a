// The platform layer's window: window modes, the event loop, the quit request and system queries.
#pragma once

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/version.h"
#include "lib/framework/videobackend.h"
#include "lib/framework/vxstring.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct SDL_Window;

// The one window of the program, or null.
SDL_Window *vxGetWindow();
void vxSetWindow(SDL_Window *window);
std::optional<video_backend> vxGetCurrentGfxBackend();
void vxSetCurrentGfxBackend(std::optional<video_backend> backend);
unsigned vxGetCurrentScreen();
void vxSetCurrentScreen(unsigned screen);

void vxMainEventLoop(const std::function<void()> &onShutdown);
void vxEventLoopOneFrame(bool *arg);
void vxPumpEvents();
void vxShutdown();
void vxQuit(int exitCode);
int vxGetQuitExitCode();
// Whether a quit is asked for (a signal, the window closed, vxQuit) and waits for the event loop; for work that
// keeps the main thread from its event loop for long. The request stays queued for the loop.
bool vxQuitRequested();
// Whether a quit already waits in the queue for the event loop (vxQuit's own request among them); it pumps nothing.
bool vxQuitPending();

WINDOW_MODE vxGetCurrentWindowMode();
bool vxIsSupportedWindowMode(WINDOW_MODE mode);
bool vxChangeWindowMode(WINDOW_MODE mode, bool silent = false);
bool vxToggleFullscreen();
void vxSetWindowIsResizable(bool resizable);
bool vxIsFullscreen();
bool vxIsMaximized();
bool vxWindowHasFocus();
void vxGrabMouse();
void vxReleaseMouse();
void vxShowCursor(bool visible);
uint64_t vxGetTicks();
int vxGetMinimizeOnFocusLoss();
void vxSetMinimizeOnFocusLoss(int mode);
bool vxOpenURL(const char *url);
int vxGetSystemRamMB();
int vxGetLogicalCPUCount();
VxString vxGetPlatformName();

// The main-loop step the event loop runs every frame; start-up installs it.
void vxSetMainLoopStep(void (*step)());
// Hands a change of the game size to the interface; start-up installs it.
void vxSetGameSizeChangeHandler(void (*handler)(unsigned oldW, unsigned oldH, unsigned newW, unsigned newH));

// Game-size changes collected since the interface last heard of them; hands them over now.
void vxApplyDeferredSizeChange();
void vxNoteDeferredSizeChange(unsigned oldW, unsigned oldH, unsigned newW, unsigned newH);

// Minimum window size for the current display scale.
unsigned vxMinimumWindowWidth();
unsigned vxMinimumWindowHeight();

// Screen services: bringing the screen layer up and down, the full-screen backdrop (a random picture or the
// generated map preview with numbered start positions) and screenshots encoded on worker threads.
#pragma once

#include "lib/ivis_opengl/ivimage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

constexpr int SCREEN_PREVIEW_SLOTS = 11;
constexpr int32_t SCREEN_NO_START_POSITION = 0x77777777;

struct ScreenStartPosition
{
	int32_t x, y;
};

// What the screen layer needs of the window layer, the thread layer and the console; set at start-up.
struct ScreenPlatformHooks
{
	// The interface size in interface pixels.
	unsigned (*interfaceWidth)() = nullptr;
	unsigned (*interfaceHeight)() = nullptr;
	void (*setInterfaceSize)(unsigned width, unsigned height) = nullptr;
	// Starts a thread running the function (it writes a file: shutdown waits for it); false when none could be made.
	bool (*startFileThread)(int (*func)(void *), void *data) = nullptr;
	// Runs the task later on the main thread; callable from any thread.
	void (*postToMainThread)(std::function<void()> task) = nullptr;
	void (*consoleMessage)(const std::string &text, int player) = nullptr;
};
void screen_SetPlatformHooks(const ScreenPlatformHooks &hooks);

struct ScreenshotSaveRequest
{
	ScreenshotSaveRequest(std::string fileName, std::unique_ptr<iV_Image> image,
	                      std::function<void(ScreenshotSaveRequest &)> completion);
	~ScreenshotSaveRequest();
	ScreenshotSaveRequest(const ScreenshotSaveRequest &) = delete;
	ScreenshotSaveRequest &operator=(const ScreenshotSaveRequest &) = delete;

	std::string fileName;
	std::unique_ptr<iV_Image> image;
	std::function<void(ScreenshotSaveRequest &)> completion;
};

bool screen_Startup();
void screen_Shutdown();

// The directory ends with "/"; a file whose name starts with the prefix is picked at random.
void screen_SetRandomBackdrop(const char *dirname, const char *prefix);
void screen_SetMapPreviewTexture(iV_Image &&image);
void screen_SetMapPreviewPlayers(uint32_t previewWidth, uint32_t previewHeight,
                                 const ScreenStartPosition (&positions)[SCREEN_PREVIEW_SLOTS]);
void screen_ClearMapPreviewPlayers();
// Whether the start-position numbers are drawn over the backdrop.
bool screen_MapPreviewPlayersShown();
void screen_RefreshBackdropGeometry();
// True when the backdrop was disabled before.
bool screen_EnableBackdrop();
void screen_DisableBackdrop();
bool screen_IsBackdropEnabled();
void screen_DrawBackdrop();
// Ends and reopens the frame when the backdrop was switched since the last call, so the change shows at once.
void screen_ApplyBackdropTransition();

// Names the file from the local time and the label and marks a screenshot as pending.
void screen_RequestScreenshot(const char *prefix, const char *label);
// Marks a screenshot of the given name as pending.
void screen_RequestScreenshotNamed(const std::string &fileName);
// The pending name, empty when none is pending.
std::string screen_PendingScreenshot();
void screenCancelPendingDump();
// At the end of a frame, before it is presented.
void screenDoDumpToDiskIfRequired();
int saveScreenshotThreadFunc(void *request);

// The screen dump: one capture of a whole frame kept as a texture and drawn in place of the world behind the
// screens that pause the game (the mission result, the design screen), so that the world need not be drawn live
// behind them, nor be seen half torn down while the next level is set up behind the result screen.
// Asks for the capture of the next whole frame; nothing while one is pending or held.
void screenWantsDumpRequest();
// A capture is asked for and not yet taken.
bool screenHasDumpRequest();
// Drops a pending request and the capture held.
void screenClearDumpRequest();
// Called when a frame begins: a request pending then makes this frame the one captured.
void screenDumpFrameBegin();
// This frame is captured at its end; the game leaves the interface out of it, so the capture is the world alone.
bool screenDumpFrame();
bool screenHasScreenDump();
// Draws the capture over the whole render area (stretched when the window changed size since).
void screenDrawScreenDump();

// Where the number of a start position of the map preview is drawn, in interface pixels.
std::pair<int32_t, int32_t> screen_PreviewLabelPosition(ScreenStartPosition position);
// The backdrop quad as last laid out: left, top, right, bottom and the texture coordinates' far corner.
struct ScreenBackdropQuad
{
	float left, top, right, bottom, u1, v1;
};
ScreenBackdropQuad screen_BackdropQuad();

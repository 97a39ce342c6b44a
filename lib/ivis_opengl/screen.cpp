// Screen services: start-up and shutdown of the screen layer, the backdrop and its geometry, and screenshots
// taken at the end of a frame and written as PNG files by detached worker threads.
#include "lib/ivis_opengl/screen.h"
#include "lib/ivis_opengl/skybox.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/timeutil.h"
#include "lib/ivis_opengl/gfxdrawable.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piedraw.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/ivis_opengl/tex.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"

#include <physfs.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace
{
// Side of the square texture a map preview is placed in; a preview 256 wide uses the left half, so
// its right edge lies at texture coordinate 0.5.
constexpr unsigned PREVIEW_TEXTURE_SIZE = 512;
constexpr size_t SCREENSHOT_NAME_MAX = 1024;
constexpr size_t CONSOLE_TEXT_MAX = 255;

using BackdropPSO = gfx_api::GfxTexturedPipeline<REND_MODE::blend_none>;

// Any hook may be empty; the code below tests a hook before calling it and falls back or does
// without.
ScreenPlatformHooks hooks;

GFX *backdropObject = nullptr;
bool backdropEnabled = false;
// The backdrop state at the last transition, compared with backdropEnabled to notice a change.
bool lastAppliedBackdrop = false;
// Selects how the quad is laid out: a backdrop picture fills the screen, a map preview is centred
// at a whole-number scale.
bool isMapPreview = false;
bool playersShown = false;
uint32_t previewWidth = 0, previewHeight = 0;
std::array<ScreenStartPosition, SCREEN_PREVIEW_SLOTS> startPositions{};
std::array<VxText, SCREEN_PREVIEW_SLOTS> playerNumbers;
ScreenBackdropQuad backdropQuad{};

bool screenshotPending = false;
std::string screenshotName;

// The wish for a dump, which may arrive at any moment in a frame. dumpThisFrame below is its copy
// taken at the start of a frame, so a frame already half drawn is not captured.
bool dumpRequested = false;
bool dumpThisFrame = false;
GFX *dumpObject = nullptr; // holds a texture exactly while a capture is held

// Draws the textured quad without blending; its point (x, y) lands at (x × scaleX, y × scaleY) of the render area,
// taken as a unit square from its top left corner.
void drawUnblended(GFX &object, float scaleX, float scaleY)
{
	gfx_api::constant_buffer_type<SHADER_GFX_TEXT> block{};
	block.transform_matrix = glm::mat4(1.f);
	// Maps to clip space as 2 × scaleX × x - 1 and 1 - 2 × scaleY × y. With a scaleX of 1/800, x =
	// 400 lands at 0, the middle; y = 0 lands at 1, the top edge.
	block.transform_matrix[0][0] = 2.f * scaleX;
	block.transform_matrix[1][1] = -2.f * scaleY;
	block.transform_matrix[2][2] = -1.f;
	block.transform_matrix[3] = glm::vec4(-1.f, 1.f, 0.f, 1.f);
	block.colour = glm::vec4(1.f);
	auto &pipeline = BackdropPSO::instance();
	pipeline.use();
	pipeline.set_constants(block);
	object.draw();
}

void releaseScreenDump()
{
	delete dumpObject;
	dumpObject = nullptr;
}

void storeScreenDump(std::unique_ptr<iV_Image> image)
{
	// A capture can fail or come back empty; the dump held so far, if there is one, is then left
	// alone.
	if (!image || image->width() == 0 || image->height() == 0)
	{
		debug(LOG_3D, "Failed to get the screen dump");
		return;
	}
	// An RGB capture needs one step to reach four channels. A failing step ends the attempt, so
	// the loop cannot hang.
	while (image->channels() < 4)
	{
		if (!image->expand_channels_towards_rgba())
		{
			debug(LOG_3D, "Failed to convert the screen dump");
			return;
		}
	}
	releaseScreenDump();
	dumpObject = new GFX(GFX_TEXTURE, 2);
	dumpObject->makeCompatibleTexture(image.get(), "mem::screen_dump");
	// The object is dropped when no texture could be made, because its mere existence tells the
	// rest of the code that a dump is held.
	if (!dumpObject->texture())
	{
		releaseScreenDump();
		return;
	}
	dumpObject->updateTexture(*image);
	// A unit quad; the captured rows run from the bottom of the screen up.
	const float vertices[] = {0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 1.f, 1.f};
	// The top corners take texture coordinate 1 and the bottom ones 0, which turns the captured
	// rows upright.
	const float texcoords[] = {0.f, 1.f, 1.f, 1.f, 0.f, 0.f, 1.f, 0.f};
	dumpObject->buffers(4, vertices, texcoords);
}

unsigned interfaceWidth()
{
	return hooks.interfaceWidth ? hooks.interfaceWidth() : static_cast<unsigned>(pie_GetRenderWidth());
}

unsigned interfaceHeight()
{
	return hooks.interfaceHeight ? hooks.interfaceHeight() : static_cast<unsigned>(pie_GetRenderHeight());
}

std::string clipped(const char *format, const std::string &argument)
{
	char text[CONSOLE_TEXT_MAX];
	// The result is cut to 254 bytes plus the terminator. The format must contain exactly one
	// string placeholder.
	snprintf(text, sizeof(text), format, argument.c_str());
	return text;
}

void screen_UpdateBackdropGeometry()
{
	const unsigned w = interfaceWidth(), h = interfaceHeight();
	float left = 0, top = 0, right = static_cast<float>(w), bottom = static_cast<float>(h);
	float u1 = 1.f, v1 = 1.f;
	if (!isMapPreview)
	{
		// Scales the picture, taken as 4:3, until it covers the screen, and lets the surplus hang
		// over two opposite edges. At 1920 × 1080 it becomes 1440 high, so d is -180 and the quad
		// runs from -180 to 1260. At 1000 × 1000 d is -166 and it runs from -166 to 1166 sideways.
		const float aspect = 4.f / 3.f;
		const float fw = static_cast<float>(w), fh = static_cast<float>(h);
		if (fw / fh < aspect)
		{
			const auto d = static_cast<int>((fw - aspect * fh) * 0.5f);
			left = static_cast<float>(d);
			right = static_cast<float>(static_cast<int>(w) - d);
		}
		else
		{
			const auto d = static_cast<int>((fh - fw / aspect) * 0.5f);
			top = static_cast<float>(d);
			bottom = static_cast<float>(static_cast<int>(h) - d);
		}
	}
	else if (previewWidth > 0 && previewHeight > 0)
	{
		// The largest whole factor that fits both ways keeps map tiles even. A 128 × 96 preview at
		// 1920 × 1080 gets min(15, 11) = 11, so the quad spans 256 to 1664 across and 12 to 1068
		// down, with texture edges at 0.25 and 0.1875.
		const unsigned s = std::min(w / previewWidth, h / previewHeight);
		const int halfW = static_cast<int>(previewWidth * s / 2), halfH = static_cast<int>(previewHeight * s / 2);
		left = static_cast<float>(static_cast<int>(w / 2) - halfW);
		right = static_cast<float>(static_cast<int>(w / 2) + halfW);
		top = static_cast<float>(static_cast<int>(h / 2) - halfH);
		bottom = static_cast<float>(static_cast<int>(h / 2) + halfH);
		u1 = static_cast<float>(previewWidth) / PREVIEW_TEXTURE_SIZE;
		v1 = static_cast<float>(previewHeight) / PREVIEW_TEXTURE_SIZE;
	}
	// Stored before the test for the object, so screen_BackdropQuad reports the current layout
	// even when there is nothing to draw.
	backdropQuad = {left, top, right, bottom, u1, v1};
	if (!backdropObject)
		return;
	const float vertices[] = {left, top, right, top, left, bottom, right, bottom};
	const float texcoords[] = {0.f, 0.f, u1, 0.f, 0.f, v1, u1, v1};
	backdropObject->buffers(4, vertices, texcoords);
}

void drawPlayerNumbers()
{
	if (previewWidth == 0 || previewHeight == 0)
		return;
	for (int slot = 0; slot < SCREEN_PREVIEW_SLOTS; ++slot)
	{
		const ScreenStartPosition position = startPositions[static_cast<size_t>(slot)];
		if (position.x == SCREEN_NO_START_POSITION)
			continue;
		VxText &label = playerNumbers[static_cast<size_t>(slot)];
		label.setText(VxString::fromUtf8(std::to_string(slot)), font_large);
		const auto [x, y] = screen_PreviewLabelPosition(position);
		const float fx = static_cast<float>(x), fy = static_cast<float>(y);
		// Four copies shifted by one pixel diagonally form an outline in the first palette colour.
		// The number itself is drawn last so that it lies on top.
		label.render(fx - 1, fy - 1, pal_Colours[0]);
		label.render(fx + 1, fy - 1, pal_Colours[0]);
		label.render(fx - 1, fy + 1, pal_Colours[0]);
		label.render(fx + 1, fy + 1, pal_Colours[0]);
		label.render(fx, fy, pal_Colours[1]);
	}
}

std::tm localNow()
{
	return getLocalTime(std::time(nullptr));
}

void screenshotCallback(const std::string &name, std::unique_ptr<iV_Image> image)
{
	if (!image)
	{
		debug(LOG_3D, "Failed to get screenshot %s", name.c_str());
		return;
	}
	if (hooks.consoleMessage)
		hooks.consoleMessage(clipped("Saving screenshot %s ...", name), -3);
	// The request owns the image and travels to the worker as a raw pointer. Once the thread has
	// started, saveScreenshotThreadFunc deletes it.
	auto *request = new ScreenshotSaveRequest(name, std::move(image),
	                                          [](ScreenshotSaveRequest &r)
	                                          {
		                                          if (r.image)
			                                          r.image->clear();
	                                          });
	// With no hook or no thread, nobody else will take the request, so it is deleted here. The two
	// paths exclude each other, and it is freed once.
	if (!hooks.startFileThread || !hooks.startFileThread(saveScreenshotThreadFunc, request))
	{
		debug(LOG_ERROR, "Failed to create thread for PNG encoding");
		delete request;
	}
}
} // namespace

void screen_SetPlatformHooks(const ScreenPlatformHooks &newHooks)
{
	hooks = newHooks;
}

// The parameters share the names of the members; inside the parentheses the name means the
// parameter, which is moved from and not used afterwards.
ScreenshotSaveRequest::ScreenshotSaveRequest(std::string fileName, std::unique_ptr<iV_Image> image,
                                             std::function<void(ScreenshotSaveRequest &)> completion)
    : fileName(std::move(fileName)), image(std::move(image)), completion(std::move(completion))
{
}

ScreenshotSaveRequest::~ScreenshotSaveRequest()
{
	// Runs while the members still exist, so the callback can use the image, and on whichever
	// thread deletes the request.
	if (completion)
		completion(*this);
}

bool screen_Startup()
{
	const unsigned w = interfaceWidth(), h = interfaceHeight();
	// Raises just the side that is too small: 800 × 400 becomes 800 × 480. Without the hook the
	// size stays as it is.
	if ((w < 640 || h < 480) && hooks.setInterfaceSize)
		hooks.setInterfaceSize(std::max(w, 640u), std::max(h, 480u));
	pie_CreateSkybox();
	// Lets the function run a second time without leaking the previous object.
	delete backdropObject;
	backdropObject = new GFX(GFX_TEXTURE, 2);
	return true;
}

void screen_Shutdown()
{
	pie_ReleaseDrawState();
	pie_TexShutDown();
	iV_TextShutdown();
	pie_ReleaseSkybox();
	delete backdropObject;
	backdropObject = nullptr;
	releaseScreenDump();
	// Drops requests along with the held dump, so no later frame tries to fulfil them.
	dumpRequested = dumpThisFrame = false;
	pie_ReleaseRectBuffer();
	// The labels have static lifetime; replacing them with empty ones releases their text now and
	// not at process exit.
	for (VxText &label : playerNumbers)
		label = VxText();
	iV_ImageFileShutdown();
}

void screen_SetRandomBackdrop(const char *dirname, const char *prefix)
{
	ASSERT_OR_RETURN(, dirname != nullptr, "dirname is null");
	const size_t prefixLength = strlen(prefix);
	std::vector<std::string> names;
	VX_PHYSFS_enumerateFiles(dirname,
	                         [&](const char *name)
	                         {
		                         // Compares the start of the name only, so numbers and extensions
		                         // after the prefix may vary.
		                         if (strncmp(name, prefix, prefixLength) == 0)
			                         names.emplace_back(name);
		                         return true;
	                         });
	if (names.empty())
	{
		const size_t length = strlen(dirname);
		const bool slash = length > 0 && dirname[length - 1] == '/';
		// The screens cannot be drawn without their pictures: the data is broken, and the game stops here.
		debug(LOG_FATAL, "Missing files: \"%s%s%s*\" - data files / folders may be corrupt.", dirname, slash ? "" : "/",
		      prefix);
		abort();
	}
	// The directory is joined to the name as it stands and so has to end in a slash; the check for
	// one above only shapes the message. The list cannot be empty here, which keeps the remainder
	// valid.
	const std::string path = std::string(dirname) + names[static_cast<size_t>(rand()) % names.size()];
	if (backdropObject)
	{
		const int maxSize =
		    gfx_api::context::get().get_context_value(gfx_api::context::context_value::MAX_TEXTURE_SIZE);
		backdropObject->loadTexture(path.c_str(), gfx_api::texture_type::interface_image, maxSize, maxSize);
	}
	// Set before the geometry is computed, which lays the quad out according to this flag.
	isMapPreview = false;
	screen_UpdateBackdropGeometry();
}

void screen_SetMapPreviewTexture(iV_Image &&image)
{
	if (backdropObject)
		backdropObject->loadTexture(std::move(image), gfx_api::texture_type::interface_image,
		                            "mem::generated_map_preview");
	// The layout uses the size from the last screen_SetMapPreviewPlayers call. That function does
	// not recompute it, so if it is called after this one, screen_RefreshBackdropGeometry has to
	// follow.
	isMapPreview = true;
	screen_UpdateBackdropGeometry();
}

void screen_SetMapPreviewPlayers(uint32_t width, uint32_t height,
                                 const ScreenStartPosition (&positions)[SCREEN_PREVIEW_SLOTS])
{
	previewWidth = width;
	previewHeight = height;
	std::copy(std::begin(positions), std::end(positions), startPositions.begin());
	playersShown = true;
}

void screen_ClearMapPreviewPlayers()
{
	// Only hides the numbers; the preview size and positions stay stored and still shape the
	// layout.
	playersShown = false;
}

bool screen_MapPreviewPlayersShown()
{
	return playersShown;
}

void screen_RefreshBackdropGeometry()
{
	if (backdropObject)
		screen_UpdateBackdropGeometry();
}

std::pair<int32_t, int32_t> screen_PreviewLabelPosition(ScreenStartPosition position)
{
	const auto w = static_cast<int32_t>(interfaceWidth()), h = static_cast<int32_t>(interfaceHeight());
	// Without a preview size there is no scale to compute, and the divisions below would be by
	// zero, so the middle of the interface is returned.
	if (previewWidth == 0 || previewHeight == 0)
		return {w / 2, h / 2};
	const auto s = static_cast<int32_t>(
	    std::min(static_cast<uint32_t>(w) / previewWidth, static_cast<uint32_t>(h) / previewHeight));
	const auto pw = static_cast<int32_t>(previewWidth), ph = static_cast<int32_t>(previewHeight);
	// Uses the scale and centring of the preview quad, so labels sit on their map tiles. At x = 64
	// of a 128-wide preview, scale 11 and width 1920, this gives 704 - 704 + 960 = 960, the
	// middle.
	return {position.x * s - (pw * s) / 2 + w / 2, position.y * s - (ph * s) / 2 + h / 2};
}

ScreenBackdropQuad screen_BackdropQuad()
{
	return backdropQuad;
}

bool screen_EnableBackdrop()
{
	// The result tells the caller whether this call switched the backdrop on or found it on
	// already.
	const bool wasOff = !backdropEnabled;
	backdropEnabled = true;
	return wasOff;
}

void screen_DisableBackdrop()
{
	backdropEnabled = false;
}

bool screen_IsBackdropEnabled()
{
	return backdropEnabled;
}

void screen_DrawBackdrop()
{
	if (backdropObject && backdropObject->texture())
	{
		const auto w = static_cast<float>(pie_GetRenderWidth()), h = static_cast<float>(pie_GetRenderHeight());
		drawUnblended(*backdropObject, 1.f / w, 1.f / h);
	}
	if (playersShown)
		drawPlayerNumbers();
}

void screen_ApplyBackdropTransition()
{
	// The backdrop is drawn at the start of a frame, so a change in the middle of one needs a new
	// frame to show. Without a change the frame goes on untouched.
	if (backdropEnabled == lastAppliedBackdrop)
		return;
	dumpThisFrame = false; // the frame cut short here is not the whole frame a screen dump wants
	pie_ScreenFrameRenderEnd();
	// dumpRequested is still set if a dump is wanted, so this call latches it again for the new
	// frame.
	pie_ScreenFrameRenderBegin();
	lastAppliedBackdrop = backdropEnabled;
}

void screen_RequestScreenshot(const char *prefix, const char *label)
{
	const std::tm t = localNow();
	char name[SCREENSHOT_NAME_MAX];
	// tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
	snprintf(name, sizeof(name), "%svexmoor-%04d%02d%02d_%02d%02d%02d-%s.png", prefix, t.tm_year + 1900, t.tm_mon + 1,
	         t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, label);
	// The time is exact to the second only, so a second screenshot within it may find its name
	// taken. The counter then adds -1, -2 and so on until a name is free.
	for (int counter = 1; PHYSFS_exists(name); ++counter)
	{
		snprintf(name, sizeof(name), "%svexmoor-%04d%02d%02d_%02d%02d%02d-%s-%d.png", prefix, t.tm_year + 1900,
		         t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, label, counter);
	}
	screen_RequestScreenshotNamed(name);
}

void screen_RequestScreenshotNamed(const std::string &fileName)
{
	// Cut to the length the name buffer allows without its terminator. A further request before
	// the frame ends replaces this one.
	screenshotName = fileName.substr(0, SCREENSHOT_NAME_MAX - 1);
	screenshotPending = true;
}

std::string screen_PendingScreenshot()
{
	return screenshotPending ? screenshotName : std::string();
}

void screenCancelPendingDump()
{
	screenshotPending = false;
}

void screenWantsDumpRequest()
{
	// While a dump is held a new request is ignored; screenClearDumpRequest has to release it
	// first.
	if (!dumpObject)
		dumpRequested = true;
}

bool screenHasDumpRequest()
{
	return dumpRequested;
}

void screenClearDumpRequest()
{
	dumpRequested = dumpThisFrame = false;
	releaseScreenDump();
}

void screenDumpFrameBegin()
{
	// A request made after this point waits for the next frame.
	dumpThisFrame = dumpRequested;
}

bool screenDumpFrame()
{
	return dumpThisFrame;
}

bool screenHasScreenDump()
{
	return dumpObject != nullptr;
}

void screenDrawScreenDump()
{
	if (dumpObject)
		drawUnblended(*dumpObject, 1.f, 1.f); // a unit quad over the whole render area
}

void screenDoDumpToDiskIfRequired()
{
	if (dumpThisFrame)
	{
		// Both flags are cleared before the attempt, so a failing capture is not repeated frame
		// after frame.
		dumpThisFrame = dumpRequested = false;
		if (!gfx_api::context::get().getScreenshot([](std::unique_ptr<iV_Image> image)
		                                           { storeScreenDump(std::move(image)); }))
			debug(LOG_3D, "Failed to take the screen dump");
	}
	if (!screenshotPending)
		return;
	debug(LOG_3D, "Saving screenshot %s", screenshotName.c_str());
	screenshotPending = false;
	// The callback captures its own copy, because screenshotName may have been replaced by a newer
	// request by the time it runs.
	const std::string name = screenshotName;
	if (!gfx_api::context::get().getScreenshot([name](std::unique_ptr<iV_Image> image)
	                                           { screenshotCallback(name, std::move(image)); }))
		debug(LOG_3D, "Failed to save screenshot %s", name.c_str());
}

int saveScreenshotThreadFunc(void *data)
{
	// Takes over the pointer that screenshotCallback created with new and must delete it before
	// returning.
	auto *request = static_cast<ScreenshotSaveRequest *>(data);
	const std::string error = iV_saveImage_PNG(request->fileName.c_str(), *request->image);
	// The name and the error text are captured by value below, since the posted functions may run
	// after the request has been deleted.
	const std::string name = request->fileName;
	// This runs on a worker thread, so logging and console output are handed to the main thread.
	// Without the hook the outcome is not reported.
	if (hooks.postToMainThread)
	{
		if (!error.empty())
			hooks.postToMainThread([error]() { debug(LOG_ERROR, "%s\n", error.c_str()); });
		else
			hooks.postToMainThread(
			    [name]()
			    {
				    if (hooks.consoleMessage)
					    hooks.consoleMessage(clipped("Screenshot %s saved!", name), -1);
			    });
	}
	// Also runs the completion callback, which clears the image.
	delete request;
	return 0;
}

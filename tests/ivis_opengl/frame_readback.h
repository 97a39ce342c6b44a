// Reading a drawn frame back through the screen services, for tests in a real window: the screenshot is requested,
// taken when the frame ends, written as a PNG file by a worker thread whose result comes back as a main-thread task,
// then loaded (rows top first). The caller's write directory receives the file under "shots/".
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <physfs.h>

#include "lib/ivis_opengl/ivimage.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/ivis_opengl/screen.h"

struct FrameReadBack
{
	std::unique_ptr<iV_Image> image; // null when the file could not be read
	std::string name;                // the file's name in the write directory
	std::vector<std::string> consoleLines;
};

// endFrame ends the frame in which the screenshot is taken (and may draw it first).
inline FrameReadBack readBackFrame(const char *label, const std::function<void()> &endFrame)
{
	struct Tasks
	{
		std::mutex mutex;
		std::condition_variable posted;
		std::vector<std::function<void()>> list;
		std::vector<std::string> console;
	};
	static Tasks tasks;
	ScreenPlatformHooks hooks;
	hooks.startFileThread = [](int (*func)(void *), void *data)
	{
		std::thread(func, data).detach();
		return true;
	};
	hooks.postToMainThread = [](std::function<void()> task)
	{
		std::lock_guard<std::mutex> lock(tasks.mutex);
		tasks.list.push_back(std::move(task));
		tasks.posted.notify_all();
	};
	hooks.consoleMessage = [](const std::string &text, int) { tasks.console.push_back(text); };
	screen_SetPlatformHooks(hooks);
	tasks.console.clear();
	PHYSFS_mkdir("shots");
	screen_RequestScreenshot("shots/", label);
	FrameReadBack result;
	result.name = screen_PendingScreenshot();
	endFrame();
	{
		std::unique_lock<std::mutex> lock(tasks.mutex);
		EXPECT_TRUE(tasks.posted.wait_for(lock, std::chrono::seconds(30), [] { return !tasks.list.empty(); }));
	}
	for (auto &task : tasks.list)
	{
		task();
	}
	tasks.list.clear();
	screen_SetPlatformHooks({});
	result.consoleLines = tasks.console;
	result.image = std::make_unique<iV_Image>();
	if (!iV_loadImage_PNG(result.name.c_str(), *result.image))
	{
		result.image.reset();
	}
	return result;
}

inline const uint8_t *pixelAt(const iV_Image &shot, int x, int y)
{
	return shot.bmp() + (static_cast<size_t>(y) * shot.width() + static_cast<size_t>(x)) * shot.channels();
}

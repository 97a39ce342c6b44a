// A fixture for tests of what reaches the pop-up notification queue: a fresh write folder, the widget system and the
// queue started, frames run on a fake clock, and the stored preferences read back.
#pragma once

#include "src/comms/notifications.h"
#include "src/comms/notifications_local.h"
#include "tests/framework/log_capture.h"

#include "lib/framework/file.h"
#include "lib/gamelib/gtime.h"
#include "lib/sdl/vxthreads.h"
#include "lib/widget/screen.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

class NotificationsFixture : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_NE(PHYSFS_init(nullptr), 0);
		std::string pattern = (std::filesystem::temp_directory_path() / "vxnotifyXXXXXX").string();
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		dir = pattern;
		ASSERT_NE(PHYSFS_setWriteDir(dir.c_str()), 0);
		ASSERT_NE(PHYSFS_mount(dir.c_str(), nullptr, 0), 0);
		realTime = 100000;
		debug_enable_switch("warning");
	}
	void TearDown() override
	{
		stop();
		PHYSFS_deinit();
		std::filesystem::remove_all(dir);
	}
	void start(const std::string &prefs = {})
	{
		// Notices that tests without the notification system queued, and tasks they posted for the main thread
		// and never ran, belong to none of these tests (the queue outlives a shut-down notification system);
		// a system another test left running saves its preferences here on the way out, and they are not this
		// test's either.
		cancelOrDismissNotificationIfTag([](const std::string &) { return true; }, NotificationScope::QUEUED_ONLY);
		shutdownNotifications();
		vxDiscardMainThreadTasks();
		std::filesystem::remove(dir / "notifications.json");
		if (!prefs.empty())
		{
			std::ofstream(dir / "notifications.json") << prefs;
		}
		ASSERT_TRUE(widgStartup());
		ASSERT_TRUE(initNotifications());
		screen = W_SCREEN::make();
		started = true;
	}
	void stop()
	{
		if (started)
		{
			shutdownNotifications();
			screen.reset();
			widgShutdown();
			started = false;
		}
	}
	nlohmann::json savedPrefs()
	{
		stop();
		std::ifstream in(dir / "notifications.json");
		return nlohmann::json::parse(in);
	}
	void frame(uint32_t ms = 20)
	{
		realTime += ms;
		widgRunScreen(screen);
		processNotificationQueue();
	}
	// Frames until the predicate holds; the real time it took.
	uint32_t runUntil(const std::function<bool()> &predicate, uint32_t limitMs = 20000)
	{
		uint32_t spent = 0;
		while (!predicate() && spent < limitMs)
		{
			frame();
			spent += 20;
		}
		return spent;
	}
	static bool shown() { return currentNotificationWidget() != nullptr; }
	static VX_Notification make(const std::string &title, uint32_t duration = 0, const std::string &id = {})
	{
		VX_Notification n;
		n.contentTitle = title;
		n.contentText = "Text of " + title;
		n.duration = duration;
		n.displayOptions = VX_Notification_Display_Options(id);
		return n;
	}

	std::filesystem::path dir;
	std::shared_ptr<W_SCREEN> screen;
	bool started = false;
	LogCapture log;
};

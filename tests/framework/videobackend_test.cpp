// Backend and window-mode names as the settings file and the command line use them.
#include "lib/framework/debug.h"
#include "lib/framework/videobackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(VideoBackend, NamesBothWays)
{
	struct Case
	{
		const char *name;
		bool ok;
		video_backend backend;
	};
	// Case is ignored but the whole name must match, so "OPENGLES" is accepted and "gl" is not.
	// "invalid", the text to_string() gives for the count, is refused too.
	for (const Case &c : {Case{"Vulkan", true, video_backend::vulkan}, Case{"OPENGLES", true, video_backend::opengles},
	                      Case{"opengl", true, video_backend::opengl}, Case{"gl", false, video_backend::vulkan},
	                      Case{"invalid", false, video_backend::vulkan}, Case{"", false, video_backend::vulkan}})
	{
		video_backend out = video_backend::vulkan;
		EXPECT_EQ(videoBackendFromString(c.name, out), c.ok) << c.name;
		EXPECT_EQ(out, c.backend) << c.name;
	}
	for (video_backend b : {video_backend::opengl, video_backend::opengles, video_backend::vulkan})
	{
		// The start value is none of the three backends, so the comparison holds only if the
		// lookup wrote its result.
		video_backend back = video_backend::num_backends;
		ASSERT_TRUE(videoBackendFromString(to_string(b), back));
		EXPECT_EQ(back, b);
	}
	EXPECT_EQ(to_string(video_backend::num_backends), "invalid");
	EXPECT_EQ(to_display_string(video_backend::opengles), "OpenGL ES");
	EXPECT_EQ(windowModeName(WINDOW_MODE_fullscreen), std::string("Fullscreen"));
	EXPECT_EQ(windowModeName(WINDOW_MODE(5)), std::string("n/a"));
}

TEST(VideoBackend, TheCountIsAFatalDisplayNameAnOutOfRangeValueIsNot)
{
	// A lambda without captures can still reach a static variable. Being static, the list outlives
	// one run of the test and has to be cleared first.
	static std::vector<std::string> lines;
	lines.clear();
	debug_init();
	debugPartEnabled[LOG_FATAL] = true;
	debug_register_callback([](void **, const char *text, code_part) { lines.push_back(text); }, nullptr, nullptr,
	                        nullptr);
	// Both calls return "n/a", so only the log tells them apart. The quiet value 7 goes first,
	// while the list must still be empty; the count then adds exactly one line.
	EXPECT_EQ(to_display_string(video_backend(7)), "n/a");
	EXPECT_TRUE(lines.empty());
	EXPECT_EQ(to_display_string(video_backend::num_backends), "n/a");
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_NE(lines[0].find("Should never happen"), std::string::npos);
	debug_exit();
}

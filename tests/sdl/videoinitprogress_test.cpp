// The video-initialisation progress file across starts: crashed attempts, failed backends, other versions.
#include "../framework/log_capture.h"
#include "../framework/vfs_fixture.h"

#include "lib/framework/version.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/sdl/gfx_backend.h"
#include "lib/sdl/videoinitprogress.h"
#include "lib/sdl/vxwindow.h"

#include <nlohmann/json.hpp>

namespace
{
// Each test plants its own progress file below the fixture's root, then checks what the code under
// test makes of it and leaves on disk.
class VideoInitProgressFile : public VfsTest
{
protected:
	// Yields an empty string when the file is missing, since the stream then has nothing to
	// iterate; parsing that as JSON throws, so a vanished file fails the test.
	std::string read()
	{
		std::ifstream in(root / kVideoInitProgressFile);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	void write(const nlohmann::json &doc) { writeFile(kVideoInitProgressFile, doc.dump()); }
};
}

TEST_F(VideoInitProgressFile, NoFileChangesNothing)
{
	std::optional<video_backend> configured = video_backend::vulkan;
	std::vector<video_backend> candidates = {video_backend::opengl, video_backend::vulkan};
	std::vector<std::string> errors;
	// All three arguments are passed as variables because the call may change them: it can clear
	// the configured backend, remove candidates and add error lines.
	auto record = vxResumeFailedVideoInit(configured, candidates, errors);
	EXPECT_EQ(configured, video_backend::vulkan);
	EXPECT_EQ(candidates.size(), 2u);
	EXPECT_TRUE(errors.empty());
	EXPECT_FALSE(std::filesystem::exists(root / kVideoInitProgressFile));
}

TEST_F(VideoInitProgressFile, AnotherVersionIsIgnored)
{
	// The attempt names vulkan, which is both configured and a candidate, so honouring this record
	// would show in the checks below.
	write({{"vx_version", "0.0.1"}, {"attempting_backend", "vulkan"}});
	std::optional<video_backend> configured = video_backend::vulkan;
	std::vector<video_backend> candidates = {video_backend::vulkan, video_backend::opengl};
	std::vector<std::string> errors;
	vxResumeFailedVideoInit(configured, candidates, errors);
	EXPECT_EQ(configured, video_backend::vulkan);
	EXPECT_EQ(candidates.size(), 2u);
}

TEST_F(VideoInitProgressFile, FailedBackendsAreSkippedAndRecorded)
{
	// Both backends failed before: nothing is left, the configured backend is cleared (no message box).
	write({{"vx_version", vexmoorVersionNumber()},
	       {"attempting_backend", "vulkan"},
	       {"failed_backends", {{"opengl", "no context"}}}});
	std::optional<video_backend> configured = video_backend::vulkan;
	std::vector<video_backend> candidates = {video_backend::vulkan, video_backend::opengl};
	std::vector<std::string> errors;
	// An attempting_backend still in the file means that start never got as far as clearing it, so
	// vulkan is counted as failed, with a fixed reason. With opengl already listed, both
	// candidates go.
	auto record = vxResumeFailedVideoInit(configured, candidates, errors);
	EXPECT_FALSE(configured.has_value());
	EXPECT_TRUE(candidates.empty());
	EXPECT_EQ(errors, (std::vector<std::string>{"[OpenGL]: no context", "[Vulkan]: Crashed the process"}));
	// The file is read before any Record call, so the resume itself must have moved vulkan from
	// the attempt to the failures on disk.
	auto doc = nlohmann::json::parse(read());
	EXPECT_FALSE(doc.contains("attempting_backend"));
	EXPECT_EQ(doc["failed_backends"]["vulkan"], "Crashed the process");

	// The first reason recorded for a backend stays; a later one doesn't replace it.
	record->RecordFailedBackend(video_backend::vulkan, "second text");
	EXPECT_EQ(nlohmann::json::parse(read())["failed_backends"]["vulkan"], "Crashed the process");
	// The attempt must be on disk as soon as the call returns, or a crash right after it would
	// leave no trace.
	record->RecordAttemptingBackend(video_backend::opengl);
	EXPECT_EQ(nlohmann::json::parse(read())["attempting_backend"], "opengl");
	record->RecordInitFinished(true);
	EXPECT_FALSE(std::filesystem::exists(root / kVideoInitProgressFile));
}

TEST_F(VideoInitProgressFile, UnknownBackendDropsTheWholeMap)
{
	// The valid opengl entry is lost along with the unknown glide.
	write({{"vx_version", vexmoorVersionNumber()}, {"failed_backends", {{"glide", "x"}, {"opengl", "y"}}}});
	VideoInitProgressImpl record(kVideoInitProgressFile);
	EXPECT_TRUE(record.failedBackends.empty());
	// A failed_backends of the wrong type, here a number, costs only the map: the attempt beside
	// it is still read.
	write({{"vx_version", vexmoorVersionNumber()}, {"attempting_backend", "vulkan"}, {"failed_backends", 3}});
	VideoInitProgressImpl second(kVideoInitProgressFile);
	EXPECT_EQ(second.attemptingBackend, video_backend::vulkan);
	EXPECT_TRUE(second.failedBackends.empty());
}

// A headless start brings up the null backend without a window, names the linked SDL version in the
// crash-report information, and leaves no progress record behind.
TEST_F(VideoInitProgressFile, AHeadlessStartRunsTheNullBackendWithoutAWindow)
{
	// Static because the hook's lambda captures nothing and so can't reach a local; it is cleared
	// for repeated runs in one process.
	static std::string dump;
	dump.clear();
	gfxPlatformHooks.appendCrashDumpLine = [](const char *line) { dump += line; };
	LogCapture log;
	ASSERT_TRUE(vxMainScreenSetup(std::nullopt, 0, WINDOW_MODE_windowed, 5, 0, 0, true));
	// The null backend counts as an initialised context but is not reported as a current backend.
	EXPECT_FALSE(vxGetCurrentGfxBackend().has_value());
	EXPECT_EQ(vxGetWindow(), nullptr);
	EXPECT_TRUE(gfx_api::context::isInitialized());
	// Searching backwards from position 0 can match only at the very start, so 0 means the dump
	// begins with this text.
	EXPECT_EQ(dump.rfind("Linked SDL version: 3.", 0), 0u) << dump;
	EXPECT_TRUE(log.contains("Attempting to initialize backend: (headless)"));
	EXPECT_FALSE(std::filesystem::exists(root / kVideoInitProgressFile));
	gfx_api::context::shutdownContext();
	// The hook is global, so it is reset to keep later tests from appending to this dump.
	gfxPlatformHooks.appendCrashDumpLine = nullptr;
}

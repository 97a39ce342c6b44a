// GPU timing and debug scenes: the drawing code brackets its steps every frame; the renderer context decides
// whether a query is really issued, so the brackets cost nothing while no sample runs.
#include "lib/ivis_opengl/gputiming.h"

#include "lib/framework/debug.h"
#include "lib/framework/timeutil.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/screen.h"

#include <physfs.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

namespace
{
// The step whose bracket is open; PERF_COUNT, which is no step itself, means none is.
PERF_POINT queryActive = PERF_COUNT;
bool perfStarted = false;
std::vector<PerfSample> perfSamples;
// Only the pointer is kept, so the text passed to vxSceneBegin must stay alive until the scene
// ends; string literals do.
const char *sceneActive = nullptr;

const char *const PERF_FILE = "gfx-performance.csv";
// Rows are written by index with no names of their own, so these columns have to follow the
// numeric order of PERF_POINT.
const char *const PERF_HEADER = "START, EFF, TERRAIN, SKY, LOAD, PRTCL, WATER, MODELS, MISC, GUI\n";
} // namespace

void vxPerfSamplingOpen()
{
	// The number of samples already collected serves as the index of the new one, 0 for the first.
	// If the context answers false, vxPerfFrame does nothing.
	perfStarted = gfx_api::context::get().debugPerfStart(perfSamples.size());
}

void vxPerfBegin(PERF_POINT step, const char *description)
{
	ASSERT(queryActive == PERF_COUNT || step > queryActive, "Out of order timer query call");
	queryActive = step;
	gfx_api::context::get().debugPerfBegin(step, description);
}

void vxPerfEnd(PERF_POINT step)
{
	ASSERT(queryActive == step, "Mismatched vxPerfBegin...End");
	queryActive = PERF_COUNT;
	gfx_api::context::get().debugPerfEnd(step);
}

// Reads every step's value before stopping the measurement, then clears perfStarted so that one
// request yields one sample.
void vxPerfFrame()
{
	if (!perfStarted)
		return;
	// A bracket still open at this point would mean the frame's values are read before its last
	// step has ended.
	ASSERT(queryActive == PERF_COUNT, "Missing wfPerfEnd() call");
	gfx_api::context &ctx = gfx_api::context::get();
	PerfSample sample{};
	for (int step = 0; step < PERF_COUNT; ++step)
		sample[static_cast<size_t>(step)] = ctx.debugGetPerfValue(static_cast<PERF_POINT>(step));
	perfSamples.push_back(sample);
	ctx.debugPerfStop();
	perfStarted = false;
	const std::tm t = getLocalTime(std::time(nullptr));
	char name[1024];
	// The sample was stored just above, so size() - 1 is its zero-based number: the third sample
	// gets 02, matching the third data row of the file. tm_year counts from 1900 and tm_mon from
	// 0, hence the two corrections.
	snprintf(name, sizeof(name), "screenshots/vexmoor-perf-sample-%02zu-%04d%02d%02d_%02d%02d%02d.png",
	         perfSamples.size() - 1, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
	screen_RequestScreenshotNamed(name);
	ctx.debugStringMarker("Performance sample complete");
}

void vxPerfSamplingClose()
{
	if (perfSamples.empty())
		return;
	// Write errors are only logged, so the samples are dropped below whether or not the file was
	// completed.
	vxPerfWriteOut(perfSamples, PERF_FILE);
	gfx_api::context::get().debugPerfStop();
	perfStarted = false;
	perfSamples.clear();
	queryActive = PERF_COUNT;
}

size_t vxPerfSampleCount()
{
	return perfSamples.size();
}

void vxPerfWriteOut(const std::vector<PerfSample> &samples, const std::string &fileName)
{
	PHYSFS_File *file = PHYSFS_openWrite(fileName.c_str());
	if (!file)
	{
		debug(LOG_ERROR, "%s could not be opened: %s", fileName.c_str(),
		      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
		return;
	}
	const auto headerLength = static_cast<PHYSFS_uint64>(strlen(PERF_HEADER));
	// PHYSFS_writeBytes returns a signed count, negative or short on failure, so anything other
	// than the full length is treated as an error.
	if (PHYSFS_writeBytes(file, PERF_HEADER, headerLength) != static_cast<PHYSFS_sint64>(headerLength))
	{
		debug(LOG_ERROR, "vxPerfWriteOut: could not write header to %s; PHYSFS error: %s", fileName.c_str(),
		      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
		PHYSFS_close(file);
		return;
	}
	for (const PerfSample &sample : samples)
	{
		std::string line;
		for (size_t step = 0; step < sample.size(); ++step)
		{
			// The separator goes before every value but the first, which leaves no trailing comma
			// on the row.
			if (step > 0)
				line += ", ";
			line += std::to_string(sample[step]);
		}
		line += "\n";
		ASSERT(line.size() <= std::numeric_limits<PHYSFS_uint32>::max(), "Line length exceeds PHYSFS_uint32::max");
		if (PHYSFS_writeBytes(file, line.data(), line.size()) != static_cast<PHYSFS_sint64>(line.size()))
		{
			debug(LOG_ERROR, "vxPerfWriteOut: could not line to %s; PHYSFS error: %s", fileName.c_str(),
			      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
			PHYSFS_close(file);
			return;
		}
	}
	PHYSFS_close(file);
}

void vxSceneBegin(const char *description)
{
	ASSERT(sceneActive == nullptr, "Out of order scenes: Wanted to start %s, was in %s", description,
	       sceneActive ? sceneActive : "(none)");
	// Scenes may be marked before the renderer exists; the order check and sceneActive work
	// without it.
	if (gfx_api::context::isInitialized())
		gfx_api::context::get().debugSceneBegin(description);
	sceneActive = description;
}

void vxSceneEnd(const char *description)
{
	// A null description ends whichever scene is open; a given one is compared by its text, not
	// its address.
	ASSERT(description == nullptr || (sceneActive && strcmp(description, sceneActive) == 0),
	       "Out of order scenes: Wanted to stop %s, was in %s", description ? description : "(none)",
	       sceneActive ? sceneActive : "(none)");
	if (gfx_api::context::isInitialized())
		gfx_api::context::get().debugSceneEnd(description);
	sceneActive = nullptr;
}

// GPU timing of the drawing steps of a frame (one sample per request, written to "gfx-performance.csv") and
// named debug scenes for graphics debuggers.
#pragma once

#include "lib/ivis_opengl/perfpoint.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using PerfSample = std::array<uint64_t, PERF_COUNT>;

// The next frame is measured and a screenshot of it taken.
void vxPerfSamplingOpen();
void vxPerfBegin(PERF_POINT step, const char *description);
void vxPerfEnd(PERF_POINT step);
// At the end of every frame: collects the sample when one runs.
void vxPerfFrame();
// Writes the samples collected so far and discards them.
void vxPerfSamplingClose();
void vxPerfWriteOut(const std::vector<PerfSample> &samples, const std::string &fileName);
size_t vxPerfSampleCount();

void vxSceneBegin(const char *description);
void vxSceneEnd(const char *description);

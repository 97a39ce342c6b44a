// The measured drawing steps of a frame, whose GPU time the renderer can sample.
#pragma once

enum PERF_POINT : int
{
	PERF_START = 0,
	PERF_EFFECTS,
	PERF_TERRAIN,
	PERF_SKYBOX,
	PERF_MODEL_INIT,
	PERF_PARTICLES,
	PERF_WATER,
	PERF_MODELS,
	PERF_MISC,
	PERF_GUI,
	PERF_COUNT // no step open
};

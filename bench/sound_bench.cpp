// The main thread's cost of one frame of sound: audio_UpdateQueue with 64 looping positional samples attached to
// objects that move every frame (listener placement, 64 source positions and gains, finished-sample checks and the
// library update), on OpenAL Soft's null output so no sound card is needed. Goal: 0.2 ms per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <physfs.h>

#include "lib/framework/debug.h"
#include "lib/framework/resource.h"
#include "lib/sound/audio.h"
#include "lib/sound/track.h"
#include "tests/sound/tones.h"

namespace
{
constexpr int SOURCES = 64;

struct Mover
{
	float angle = 0.f;
	float radius = 0.f;
};
Mover movers[SOURCES];

void BM_SoundUpdate64PositionalSamples(benchmark::State &state)
{
	setenv("ALSOFT_DRIVERS", "null", 1);
	const auto dir = std::filesystem::temp_directory_path() / "vxsoundbench";
	std::filesystem::create_directories(dir);
	const auto tone = soundtest::vorbisTone(1, 22050, 0.5, 440);
	std::ofstream(dir / "beep1.ogg", std::ios::binary)
	    .write(reinterpret_cast<const char *>(tone.data()), std::streamsize(tone.size()));
	PHYSFS_init(nullptr);
	PHYSFS_mount(dir.c_str(), nullptr, 1);

	AudioGameHooks hooks;
	hooks.objectPosition = [](void *psObj, int32_t *x, int32_t *y, int32_t *z)
	{
		const Mover &m = *static_cast<Mover *>(psObj);
		*x = int32_t(m.radius * std::cos(m.angle));
		*y = int32_t(m.radius * std::sin(m.angle));
		*z = 0;
	};
	hooks.objectDead = [](void *) { return false; };
	hooks.listenerPosition = [](float *x, float *y, float *z) { *x = *y = *z = 0.f; };
	hooks.listenerYaw = [] { return 0.f; };
	audio_SetGameHooks(hooks);
	if (!audio_Init(nullptr, HRTFMode::Disabled, true))
	{
		state.SkipWithError("no OpenAL device");
		return;
	}
	resInitialise();
	resRegisterFileType(
	    "WAV",
	    [](const char *fileName, void **data)
	    {
		    *data = sound_LoadTrackFromFile(fileName);
		    return *data != nullptr;
	    },
	    [](void *data) { sound_ReleaseTrack(static_cast<SOUND_TRACK *>(data)); });
	resLoadFile("WAV", "beep1.ogg");
	// A small audible radius: the limit of three copies near each other does not stop the 64.
	const int id = sound_SetTrackVals("beep1.ogg", true, 100, 10);
	for (int i = 0; i < SOURCES; ++i)
	{
		movers[i] = {float(i) * 0.098f, 200.f + 40.f * float(i)};
		audio_PlayTrackOnObject(&movers[i], id, [](void *) { return true; });
	}
	state.counters["samples"] = double(audio_GetSampleListCount());
	for (auto _ : state)
	{
		for (Mover &m : movers)
		{
			m.angle += 0.01f;
		}
		audio_UpdateQueue();
	}
	audio_StopAllSamples();
	resShutDown();
	audio_Shutdown();
	PHYSFS_deinit();
	std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SoundUpdate64PositionalSamples)->Unit(benchmark::kMicrosecond);
} // namespace

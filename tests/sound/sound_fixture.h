// Sound tests: OpenAL Soft writes what it mixes to a wave file (its own configuration, set before the first call),
// the virtual file system holds tones encoded as Ogg Vorbis by the test, and the resource system loads them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <physfs.h>

#include "lib/framework/debug.h"
#include "lib/framework/resource.h"
#include "lib/gamelib/gtime.h"
#include "lib/sound/audio.h"
#include "lib/sound/track.h"
#include "tests/sound/tones.h"

namespace soundtest
{
inline std::filesystem::path scratchDir()
{
	static const std::filesystem::path dir = []
	{
		std::string pattern = (std::filesystem::temp_directory_path() / "vxsoundXXXXXX").string();
		if (mkdtemp(pattern.data()) == nullptr)
		{
			abort();
		}
		return std::filesystem::path(pattern);
	}();
	return dir;
}

// Where OpenAL Soft writes its mix; rewritten each time a device opens.
inline std::filesystem::path wavePath()
{
	return scratchDir() / "mix.wav";
}

// OpenAL Soft reads its drivers and configuration once, at its first call: this must run before it.
inline void configureOpenAL()
{
	const auto conf = scratchDir() / "alsoft.conf";
	std::ofstream(conf) << "[general]\nchannels=stereo\nfrequency=44100\nhrtf=false\nsample-type=int16\n[wave]\nfile=" << wavePath().string()
	                    << "\n";
	setenv("ALSOFT_CONF", conf.c_str(), 1);
	setenv("ALSOFT_DRIVERS", "wave", 1);
}

inline void writeFile(const std::string &name, const std::vector<uint8_t> &bytes)
{
	std::ofstream(scratchDir() / "data" / name, std::ios::binary)
	    .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// The left and right RMS of the 16-bit stereo wave file OpenAL Soft wrote.
struct ChannelLevels
{
	double left = 0, right = 0;
	size_t frames = 0;
};
inline ChannelLevels waveLevels()
{
	std::ifstream in(wavePath(), std::ios::binary);
	std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	ChannelLevels levels;
	// Find the "data" chunk.
	for (size_t i = 12; i + 8 <= bytes.size();)
	{
		uint32_t size = 0;
		std::memcpy(&size, bytes.data() + i + 4, 4);
		if (std::memcmp(bytes.data() + i, "data", 4) == 0)
		{
			const size_t end = std::min(bytes.size(), i + 8 + size_t(size));
			double l = 0, r = 0;
			for (size_t p = i + 8; p + 4 <= end; p += 4)
			{
				int16_t s[2];
				std::memcpy(s, bytes.data() + p, 4);
				l += double(s[0]) * s[0];
				r += double(s[1]) * s[1];
				++levels.frames;
			}
			if (levels.frames > 0)
			{
				levels.left = std::sqrt(l / double(levels.frames));
				levels.right = std::sqrt(r / double(levels.frames));
			}
			break;
		}
		i += 8 + size + (size & 1);
	}
	return levels;
}
} // namespace soundtest

// A started sound library over a folder of tones: "beep8.ogg" (error beep), "tone.ogg", "far.ogg" (mono, 0.3 s) and
// "long.ogg" (stereo, 3 s) as "WAV" resources.
class SoundLibrary : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		soundtest::configureOpenAL();
		std::filesystem::create_directories(soundtest::scratchDir() / "data");
		const auto shortTone = soundtest::vorbisTone(1, 22050, 0.3, 440);
		for (const char *name : {"beep8.ogg", "tone.ogg", "far.ogg", "pcv337.ogg"})
		{
			soundtest::writeFile(name, shortTone);
		}
		soundtest::writeFile("long.ogg", soundtest::vorbisTone(2, 44100, 3.0, 330));
		soundtest::writeFile("garbage.ogg", std::vector<uint8_t>(4000, 'x'));
		const auto opus = soundtest::opusTone(1.0, 440);
		soundtest::writeFile("tone.opus", opus);
		soundtest::writeFile("cut.opus", std::vector<uint8_t>(opus.begin(), opus.begin() + std::ptrdiff_t(opus.size() / 2)));
		auto cut = soundtest::vorbisTone(1, 22050, 1.0, 440);
		cut.resize(cut.size() / 2);
		soundtest::writeFile("cut.ogg", cut);
	}

	void SetUp() override
	{
		ASSERT_NE(PHYSFS_init(nullptr), 0);
		ASSERT_NE(PHYSFS_mount((soundtest::scratchDir() / "data").c_str(), nullptr, 1), 0);
		ASSERT_TRUE(resInitialise());
		resRegisterFileType(
		    "WAV",
		    [](const char *fileName, void **data)
		    {
			    *data = sound_LoadTrackFromFile(fileName);
			    return *data != nullptr;
		    },
		    [](void *data) { sound_ReleaseTrack(static_cast<SOUND_TRACK *>(data)); });
		gameTime = 100000;
		realTime = 100000;
	}

	void TearDown() override
	{
		audio_Shutdown();
		resShutDown();
		PHYSFS_deinit();
	}

	// Starts sound and loads and registers the tones; beep8 is id 7, the others get ids from 357.
	void start()
	{
		ASSERT_TRUE(audio_Init(nullptr, HRTFMode::Disabled, true));
		for (const char *name : {"beep8.ogg", "tone.ogg", "far.ogg", "long.ogg", "pcv337.ogg"})
		{
			ASSERT_TRUE(resLoadFile("WAV", name)) << name;
		}
		beep = audio_SetTrackVals("beep8.ogg", false, 100, 1800);
		tone = audio_SetTrackVals("tone.ogg", false, 100, 1000);
		longTone = audio_SetTrackVals("long.ogg", false, 100, 1000);
		blip = audio_SetTrackVals("pcv337.ogg", false, 100, 1000);
		// Ids count as valid only below the number of registrations (the game registers hundreds): registering a
		// fixed name again counts too, so the free ids the tests use come below it.
		const bool soundLog = debugPartEnabled[LOG_SOUND];
		debugPartEnabled[LOG_SOUND] = false; // hundreds of "already set" lines would hide the tests' own
		while (registrations < 362)
		{
			ASSERT_EQ(audio_SetTrackVals("beep8.ogg", false, 100, 1800), beep);
			++registrations;
		}
		debugPartEnabled[LOG_SOUND] = soundLog;
	}

	unsigned registrations = 4;

	// A log capture starts the log afresh: the parts these tests read are switched on again.
	static void enableSoundLog()
	{
		debug_enable_switch("sound");
		debug_enable_switch("warning");
	}

	int beep = 0, tone = 0, longTone = 0, blip = 0;
};

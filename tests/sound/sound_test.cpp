// The sound library on OpenAL Soft's wave output: decoders, the track table, the sample queue and its limits,
// positional playback heard on the listener's side, streams, and sound switched off.
#include "tests/sound/sound_fixture.h"

#include <chrono>
#include <thread>

#include <AL/al.h>
#include <nlohmann/json.hpp>

#include "framework/log_capture.h"
#include "lib/framework/vxconfig.h"
#include "lib/sound/audio_id.h"
#include "lib/sound/decoder.h"
#include "lib/sound/openalinfo.h"

namespace
{
TEST_F(SoundLibrary, DecodersGiveThePcmOfAFileAndRefuseBrokenOnes)
{
	auto decoder = VXVorbisDecoder::fromFilename("tone.ogg");
	ASSERT_NE(decoder, nullptr);
	EXPECT_EQ(decoder->channels(), 1);
	EXPECT_EQ(decoder->frequency(), 22050u);
	// 0.3 s of mono 16-bit: 13230 bytes, less than one request; then the end.
	std::vector<uint8_t> buffer(16384);
	const auto first = decoder->decode(buffer.data(), buffer.size());
	ASSERT_TRUE(first.has_value());
	EXPECT_EQ(*first, 13230u);
	EXPECT_EQ(decoder->decode(buffer.data(), buffer.size()), std::optional<size_t>(0));

	LogCapture log;
	enableSoundLog();
	EXPECT_EQ(VXVorbisDecoder::fromFilename("garbage.ogg"), nullptr);
	EXPECT_TRUE(log.contains("Bitstream does not contain any Vorbis data."));
	EXPECT_EQ(VXVorbisDecoder::fromFilename("missing.ogg"), nullptr);
	EXPECT_TRUE(log.contains("PHYSFS_openRead(\"missing.ogg\") failed"));
	EXPECT_EQ(VXOpusDecoder::fromFilename("garbage.ogg", true), nullptr);
	EXPECT_EQ(VXOpusDecoder::fromFilename("garbage.ogg", false), nullptr);
	EXPECT_TRUE(log.contains("OP failed to create decoder for garbage.ogg"));

	// Opus comes out as stereo at 48 kHz whatever the file holds, in pieces of about 11520 bytes, from a file or
	// from memory alike; a file cut in half ends with the read failure.
	for (const bool inMemory : {false, true})
	{
		auto opus = VXOpusDecoder::fromFilename("tone.opus", inMemory);
		ASSERT_NE(opus, nullptr);
		EXPECT_EQ(opus->channels(), 2);
		EXPECT_EQ(opus->frequency(), 48000u);
		size_t total = 0;
		for (int i = 0; i < 100; ++i)
		{
			const auto got = opus->decode(buffer.data(), buffer.size());
			ASSERT_TRUE(got.has_value());
			if (*got == 0)
				break;
			EXPECT_LE(*got, 11520u + 3840u) << "about 11520 bytes a call, not the whole request";
			total += *got;
		}
		EXPECT_NEAR(double(total), 48000.0 * 4, 48000.0 * 4 * 0.05) << "one second of stereo 16-bit";
	}
	// A cut Opus file is refused when opened or ends its decoding; it never decodes for ever.
	if (auto cutOpus = VXOpusDecoder::fromFilename("cut.opus", true))
	{
		std::optional<size_t> got;
		for (int i = 0; i < 100; ++i)
		{
			got = cutOpus->decode(buffer.data(), buffer.size());
			if (!got || *got == 0)
				break;
		}
		EXPECT_FALSE(got.has_value() && *got != 0) << "the damage ends the decoding";
	}
	else
	{
		EXPECT_TRUE(log.contains("OP failed to create decoder for cut.opus"));
	}

	// A Vorbis file cut in half decodes what is there and then stops, with or without an error; never more.
	auto cut = VXVorbisDecoder::fromFilename("cut.ogg");
	if (cut != nullptr)
	{
		size_t total = 0;
		for (int i = 0; i < 100; ++i)
		{
			const auto got = cut->decode(buffer.data(), buffer.size());
			if (!got || *got == 0)
			{
				break;
			}
			total += *got;
		}
		EXPECT_LT(total, 44100u) << "less than the whole second";
	}
}

TEST_F(SoundLibrary, TracksGetFixedIdsByNameAndFreeIdsFrom357)
{
	start();
	EXPECT_EQ(beep, 7);
	EXPECT_EQ(audioID_GetIDFromStr("beep8.ogg"), 7);
	EXPECT_EQ(audioID_GetIDFromStr("laugh1.ogg"), ID_SOUND_LAUGH1);
	EXPECT_EQ(audioID_GetIDFromStr("col018a.ogg"), ID_SOUND_COLL_DIE);
	EXPECT_EQ(audioID_GetIDFromStr("nothing.ogg"), NO_SOUND);
	EXPECT_EQ(blip, 16);
	EXPECT_EQ(tone, 357);
	EXPECT_EQ(longTone, 358);
	EXPECT_EQ(audio_GetTrackID("tone.ogg"), 357);
	EXPECT_EQ(audio_GetTrackID("far.ogg"), SAMPLE_NOT_FOUND) << "loaded but never registered";

	LogCapture log;
	enableSoundLog();
	EXPECT_EQ(audio_SetTrackVals("beep8.ogg", true, 50, 900), 7);
	EXPECT_TRUE(log.contains("already set"));
	EXPECT_TRUE(sound_IsTrackLooped(7));
	EXPECT_EQ(sound_GetTrackAudibleRadius(7), 900);
	EXPECT_EQ(audio_SetTrackVals("unloaded.ogg", false, 100, 100), 0);
	EXPECT_TRUE(log.contains("track unloaded.ogg resource not found"));
	EXPECT_FALSE(sound_CheckTrack(400));
	EXPECT_TRUE(log.contains("outside max"));
	EXPECT_FALSE(sound_CheckTrack(300));
	EXPECT_TRUE(log.contains("Track 300 NULL"));
}

TEST_F(SoundLibrary, AnIdAboveTheNumberOfRegistrationsIsRefusedEvenWhenItsTrackIsLoaded)
{
	ASSERT_TRUE(audio_Init(nullptr, HRTFMode::Disabled, true));
	ASSERT_TRUE(resLoadFile("WAV", "tone.ogg"));
	ASSERT_TRUE(resLoadFile("WAV", "beep8.ogg"));
	EXPECT_EQ(audio_SetTrackVals("tone.ogg", false, 100, 100), 357);
	EXPECT_EQ(audio_SetTrackVals("beep8.ogg", false, 100, 100), 7);
	EXPECT_FALSE(sound_CheckTrack(357)) << "two registrations";
	EXPECT_FALSE(audio_PlayTrack(7));
}

// A small file can decode to a great deal of sound (a downloaded mod's, say): an effect that decodes past the cap
// is refused instead of filling memory. 1100 s of 8 kHz stereo is about 34 MiB of samples from a file of a few
// hundred kilobytes.
TEST_F(SoundLibrary, AnEffectThatDecodesPastTheCapIsRefused)
{
	soundtest::writeFile("endless.ogg", soundtest::vorbisTone(2, 8000, 1100.0, 110));
	ASSERT_TRUE(audio_Init(nullptr, HRTFMode::Disabled, true));
	LogCapture log;
	EXPECT_FALSE(resLoadFile("WAV", "endless.ogg"));
	EXPECT_TRUE(log.contains("decodes to more than"));
	EXPECT_TRUE(resLoadFile("WAV", "long.ogg")) << "an ordinary effect still loads";
}

TEST_F(SoundLibrary, TheEffectListRegistersItsTracksAndAWrongShapeIsATypeError)
{
	start();
	const auto writeList = [](const char *name, const char *text)
	{
		const std::string s(text);
		soundtest::writeFile(name, std::vector<uint8_t>(s.begin(), s.end()));
	};
	writeList("audio.json", R"({"weapons": {"data": [{"fileName": "far.ogg", "loop": true, "volume": 80.7,
	    "range": 2000}]}})");
	VxConfig good(VxString::fromUtf8("audio.json"), VxConfig::OpenReadOnly);
	ASSERT_TRUE(good.isUsable());
	EXPECT_TRUE(loadAudioEffectFileData(good));
	const int far = audio_GetTrackID("far.ogg");
	EXPECT_EQ(far, 359);
	EXPECT_TRUE(sound_IsTrackLooped(far));

	writeList("broken.json", R"({"weapons": {"data": [{"fileName": "far.ogg", "loop": true, "volume": 80}]}})");
	VxConfig broken(VxString::fromUtf8("broken.json"), VxConfig::OpenReadOnly);
	EXPECT_THROW(loadAudioEffectFileData(broken), nlohmann::json::type_error) << "no range";
}

TEST_F(SoundLibrary, TheQueueHoldsThreeOfATrackAndPlaysThemOneAfterAnother)
{
	start();
	for (int i = 0; i < 3; ++i)
	{
		EXPECT_NE(audio_QueueSample(tone), nullptr);
	}
	EXPECT_EQ(audio_QueueSample(tone), nullptr) << "a fourth of one track";
	audio_EnqueueTrackAt(blip, 640, 1280, 0);
	EXPECT_EQ(audio_GetSampleQueueCount(), 4u);
	audio_UpdateQueue();
	EXPECT_EQ(audio_GetSampleQueueCount(), 3u);
	EXPECT_EQ(audio_GetSampleListCount(), 1u);
	audio_UpdateQueue();
	EXPECT_EQ(audio_GetSampleQueueCount(), 3u) << "the next waits while the first plays";
	// Each tone lasts 0.3 s: the whole queue is through within a few seconds of updates.
	int32_t x = 0, y = 0;
	bool blipSeen = false;
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while ((audio_GetSampleQueueCount() > 0 || audio_GetSampleListCount() > 0) &&
	       std::chrono::steady_clock::now() < deadline)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		audio_UpdateQueue();
		EXPECT_LE(audio_GetSampleListCount(), 1u) << "never two queued samples at once";
		blipSeen = blipSeen || audio_GetPreviousQueueTrackRadarBlipPos(&x, &y);
	}
	EXPECT_EQ(audio_GetSampleQueueCount(), 0u);
	EXPECT_EQ(audio_GetSampleListCount(), 0u) << "finished samples are freed";
	EXPECT_TRUE(blipSeen);
	EXPECT_EQ(x, 640);
	EXPECT_EQ(y, 1280);
	realTime += 5001;
	EXPECT_FALSE(audio_GetPreviousQueueTrackRadarBlipPos(&x, &y)) << "a blip shows for five seconds";
	int32_t z = 0;
	EXPECT_TRUE(audio_GetPreviousQueueTrackPos(&x, &y, &z));

	// The minimum delay counts from the end of the last sample and from the last queuing.
	audio_EnqueueTrackMinDelay(tone, 1000);
	EXPECT_EQ(audio_GetSampleQueueCount(), 0u) << "it has only just finished";
	gameTime += 1000;
	audio_EnqueueTrackMinDelay(tone, 1000);
	audio_EnqueueTrackMinDelay(tone, 1000);
	EXPECT_EQ(audio_GetSampleQueueCount(), 1u);
	gameTime += 1000;
	audio_EnqueueTrackMinDelay(tone, 1000);
	EXPECT_EQ(audio_GetSampleQueueCount(), 2u);
	audio_StopAllSamples();
	EXPECT_EQ(audio_GetSampleQueueCount(), 0u);

	// A start-up forgets where the last message came from, even while the library stays running.
	ASSERT_TRUE(audio_Init(nullptr, HRTFMode::Disabled, true));
	EXPECT_FALSE(audio_GetPreviousQueueTrackPos(&x, &y, &z));
}

TEST_F(SoundLibrary, PositionalCopiesAreLimitedNearEachOtherAndFarSoundsDoNotStart)
{
	start();
	sound_SetListenerPosition(0, 0, 0);
	for (int i = 0; i < 3; ++i)
	{
		EXPECT_TRUE(audio_Play3DTrack(100 + i, 0, 0, tone));
	}
	EXPECT_FALSE(audio_Play3DTrack(110, 0, 0, tone)) << "a fourth copy within the audible radius";
	EXPECT_TRUE(audio_Play3DTrack(100 + 1500, 0, 0, tone)) << "outside the radius of the three";
	EXPECT_FALSE(audio_Play3DTrack(3400, 0, 0, longTone)) << "too far from the listener to be heard";
	EXPECT_EQ(audio_GetSampleListCount(), 4u);

	// The error beep plays at most once in 100 ms of real time.
	audio_PlayErrorBeepThrottled();
	audio_PlayErrorBeepThrottled();
	EXPECT_EQ(audio_GetSampleListCount(), 5u);
	realTime += 100;
	audio_PlayErrorBeepThrottled();
	EXPECT_EQ(audio_GetSampleListCount(), 6u);
}

// Samples attached to an object follow it, ask its callback each frame, and are gone after audio_RemoveObj.
TEST_F(SoundLibrary, AttachedSamplesFollowTheirObjectAndLeaveWithIt)
{
	struct Thing
	{
		int32_t x = 100;
		bool dead = false;
	} thing;
	AudioGameHooks hooks;
	hooks.objectPosition = [](void *obj, int32_t *x, int32_t *y, int32_t *z)
	{
		*x = static_cast<Thing *>(obj)->x;
		*y = 0;
		*z = 0;
	};
	hooks.objectDead = [](void *obj) { return static_cast<Thing *>(obj)->dead; };
	audio_SetGameHooks(hooks);
	start();
	static int callbacks = 0;
	callbacks = 0;
	ASSERT_TRUE(audio_PlayTrackOnObject(&thing, longTone,
	                                    [](void *) {
		                                    ++callbacks;
		                                    return true;
	                                    }));
	ASSERT_TRUE(audio_PlayTrackAtObject(&thing, tone));
	audio_UpdateQueue();
	EXPECT_EQ(callbacks, 1);
	audio_RemoveObj(&thing);
	EXPECT_EQ(audio_GetSampleListCount(), 0u);
	EXPECT_EQ(callbacks, 2) << "the end of the sample is told once";
	audio_UpdateQueue();
	EXPECT_EQ(callbacks, 2) << "no callback with a removed object";

	// A start sound whose end begins a loop on its object, as a builder's does: removing the object while the start
	// sound plays ends it, and the loop its callback asks for must not stay behind holding the removed object.
	static int loopTrack = 0;
	loopTrack = longTone;
	ASSERT_TRUE(audio_PlayObjStaticTrackCallback(&thing, tone,
	                                             [](void *obj)
	                                             {
		                                             audio_PlayTrackOnObject(obj, loopTrack,
		                                                                     [](void *)
		                                                                     {
			                                                                     ++callbacks;
			                                                                     return true;
		                                                                     });
		                                             return true;
	                                             }));
	audio_RemoveObj(&thing);
	EXPECT_EQ(audio_GetSampleListCount(), 0u) << "no sample keeps the removed object";
	EXPECT_EQ(sound_GetActiveSamplesCount(), 0u);
	thing.dead = true;
	callbacks = 0;
	audio_UpdateQueue();
	EXPECT_EQ(callbacks, 0);
	EXPECT_TRUE(audio_PlayTrackOnObject(&thing, tone, nullptr)) << "only while it is being removed";
	audio_SetGameHooks({});
}

// A sample played where an object stands is not asked to go on while it plays; its callback runs once, at its end.
TEST_F(SoundLibrary, AStaticSampleAtAnObjectCallsBackOnlyAtItsEnd)
{
	struct Thing
	{
		int32_t x = 100;
	} thing;
	AudioGameHooks hooks;
	hooks.objectPosition = [](void *obj, int32_t *x, int32_t *y, int32_t *z)
	{
		*x = static_cast<Thing *>(obj)->x;
		*y = 0;
		*z = 0;
	};
	audio_SetGameHooks(hooks);
	start();
	static std::vector<void *> calledWith;
	calledWith.clear();
	ASSERT_TRUE(audio_PlayObjStaticTrackCallback(&thing, tone,
	                                             [](void *obj)
	                                             {
		                                             calledWith.push_back(obj);
		                                             return false; // would stop an attached sample at once
	                                             }));
	audio_UpdateQueue();
	EXPECT_TRUE(calledWith.empty()) << "not asked while it plays";
	EXPECT_EQ(audio_GetSampleListCount(), 1u);
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (audio_GetSampleListCount() > 0 && std::chrono::steady_clock::now() < deadline)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		audio_UpdateQueue();
	}
	ASSERT_EQ(calledWith.size(), 1u);
	EXPECT_EQ(calledWith[0], &thing);
	audio_SetGameHooks({});
}

// With every OpenAL source taken, a sample still starts: it enters the active list and the next update retires it
// with its finished notification, so its owner learns that it ended, plain and at an object alike.
TEST_F(SoundLibrary, ASampleWithoutASourceFinishesAtTheNextUpdate)
{
	struct Thing
	{
		int32_t x = 100;
	} thing;
	AudioGameHooks hooks;
	hooks.objectPosition = [](void *, int32_t *x, int32_t *y, int32_t *z) { *x = *y = *z = 0; };
	audio_SetGameHooks(hooks);
	start();
	std::vector<ALuint> taken;
	for (int i = 0; i < 4096; ++i)
	{
		ALuint source = 0;
		alGetError();
		alGenSources(1, &source);
		if (alGetError() != AL_NO_ERROR)
			break;
		taken.push_back(source);
	}
	ASSERT_LT(taken.size(), 4096u) << "OpenAL never ran out of sources";
	static std::vector<void *> calledWith;
	calledWith.clear();
	ASSERT_TRUE(audio_PlayObjStaticTrackCallback(&thing, tone,
	                                             [](void *obj)
	                                             {
		                                             calledWith.push_back(obj);
		                                             return true;
	                                             }));
	EXPECT_EQ(sound_GetActiveSamplesCount(), 1u);
	audio_UpdateQueue();
	EXPECT_EQ(sound_GetActiveSamplesCount(), 0u);
	ASSERT_EQ(calledWith.size(), 1u);
	EXPECT_EQ(calledWith[0], &thing);
	audio_UpdateQueue();
	EXPECT_EQ(audio_GetSampleListCount(), 0u) << "the finished sample is freed";

	ASSERT_TRUE(audio_PlayTrack(tone));
	EXPECT_EQ(sound_GetActiveSamplesCount(), 1u);
	audio_UpdateQueue();
	audio_UpdateQueue();
	EXPECT_EQ(sound_GetActiveSamplesCount(), 0u);
	EXPECT_EQ(audio_GetSampleListCount(), 0u);
	alDeleteSources(ALsizei(taken.size()), taken.data());
	audio_SetGameHooks({});
}

TEST_F(SoundLibrary, AnEffectAtTheListenersLeftIsLouderInTheLeftChannel)
{
	start();
	sound_SetListenerPosition(0, 0, 0);
	sound_SetListenerOrientation(0.f); // facing +y: +x is to the right
	ASSERT_TRUE(audio_Play3DTrack(-600, 0, 0, tone)); // a mono track: only those are placed in space
	std::this_thread::sleep_for(std::chrono::milliseconds(250));
	audio_UpdateQueue();
	audio_Shutdown(); // closes the device, which finishes the wave file
	const auto levels = soundtest::waveLevels();
	ASSERT_GT(levels.frames, 4410u) << "at least a tenth of a second was written";
	EXPECT_GT(levels.left, 100.0);
	EXPECT_GT(levels.left, levels.right * 1.3) << levels.left << " against " << levels.right;
}

TEST_F(SoundLibrary, AStreamPlaysItsDecoderAndReportsItsEndOnTheUpdateAfterAStop)
{
	start();
	LogCapture log;
	enableSoundLog();
	int finished = 0;
	AUDIO_STREAM *stream =
	    audio_PlayStream("tone.ogg", [&](const AUDIO_STREAM *, const void *) { ++finished; }, nullptr, 0.5f);
	ASSERT_NE(stream, nullptr);
	EXPECT_TRUE(log.contains("freeing unused")) << "0.3 s fills fewer than 32 buffers";
	EXPECT_TRUE(sound_StreamIsPlaying(stream));
	sound_PauseStream(stream);
	EXPECT_FALSE(sound_StreamIsPlaying(stream));
	sound_ResumeStream(stream);
	EXPECT_TRUE(sound_StreamIsPlaying(stream));
	sound_StopStream(stream);
	EXPECT_EQ(finished, 0) << "not during the stop";
	sound_Update();
	EXPECT_EQ(finished, 1);

	// A stream that plays to its end is destroyed by an update after it stops.
	stream = audio_PlayStream("tone.ogg", [&](const AUDIO_STREAM *, const void *) { ++finished; }, nullptr, 0.5f);
	ASSERT_NE(stream, nullptr);
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (finished < 2 && std::chrono::steady_clock::now() < deadline)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		sound_Update();
	}
	EXPECT_EQ(finished, 2);
	EXPECT_EQ(audio_PlayStream("garbage.ogg", {}, nullptr, 1.f), nullptr);
	EXPECT_EQ(audio_PlayStream("tone.wav", {}, nullptr, 1.f), nullptr);
	EXPECT_TRUE(log.contains("couldn't allocate decoder for tone.wav"));
}

TEST_F(SoundLibrary, WithSoundOffEverythingAnswersNoAndVolumesClamp)
{
	ASSERT_FALSE(audio_Init(nullptr, HRTFMode::Disabled, false));
	EXPECT_TRUE(audio_Disabled());
	EXPECT_EQ(audio_GetTrackID("tone.ogg"), SAMPLE_NOT_FOUND);
	EXPECT_EQ(audio_SetTrackVals("tone.ogg", false, 100, 100), 1);
	EXPECT_FALSE(audio_PlayTrack(7));
	EXPECT_FALSE(audio_Play3DTrack(0, 0, 0, 7));
	EXPECT_EQ(audio_QueueSample(7), nullptr);
	EXPECT_EQ(audio_PlayStream("tone.ogg", {}, nullptr, 1.f), nullptr);
	audio_UpdateQueue();
	EXPECT_TRUE(audio_Shutdown());

	// A device that cannot open (the wave output's file cannot be written) is an error the player's console shows,
	// and the game goes on silent.
	std::filesystem::remove(soundtest::wavePath());
	std::filesystem::create_directory(soundtest::wavePath());
	{
		LogCapture log;
		enableSoundLog();
		EXPECT_FALSE(audio_Init(nullptr, HRTFMode::Disabled, true));
		EXPECT_TRUE(audio_Disabled());
		EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(),
		                        [](const CapturedLine &line) {
			                        return line.part == LOG_ERROR &&
			                               line.text.find("Cannot init sound library") != std::string::npos;
		                        }));
	}
	std::filesystem::remove(soundtest::wavePath());

	sound_SetVoiceVolume(1.5f);
	EXPECT_EQ(sound_GetVoiceVolume(), 1.f);
	sound_SetEffectsVolume(-0.2f);
	EXPECT_EQ(sound_GetFxVolume(), 0.f);
	sound_SetEffectsVolume(1.f);
}
} // namespace

namespace
{
TEST_F(SoundLibrary, TheInformationLogNamesTheDeviceAndAStartedLibraryKeepsItsOneDevice)
{
	LogCapture log;
	enableSoundLog();
	start();
	EXPECT_TRUE(log.contains("Available playback devices:"));
	EXPECT_TRUE(log.contains("    Wave File Writer"));
	EXPECT_TRUE(log.contains("Default playback device: Wave File Writer"));
	EXPECT_TRUE(log.contains("** Info for device \"Wave File Writer\" **"));
	EXPECT_TRUE(log.contains("Output frequency: 44100 Hz"));

	// A second start-up keeps the device, and with it the loaded tracks and their ids.
	ASSERT_TRUE(audio_Init(nullptr, HRTFMode::Disabled, true));
	EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
	                        [](const CapturedLine &line)
	                        { return line.text.find("Available playback devices:") != std::string::npos; }),
	          1);
	EXPECT_EQ(audio_GetTrackID("tone.ogg"), tone);
	EXPECT_TRUE(audio_PlayTrack(tone));
}

TEST(OpenALInfoTest, ExtensionListsWrapBeforeColumn78AndAnEmptyListSaysNone)
{
	EXPECT_EQ(OpenALInfo::formatExtensionList(""), "\n    !!! none !!!");
	EXPECT_EQ(OpenALInfo::formatExtensionList(nullptr), "\n    !!! none !!!");
	EXPECT_EQ(OpenALInfo::formatExtensionList("  A   B "), "\n    A  B");
	// Line one holds 4 + 30 + 2 + 30 + 1 = 67 columns before the third entry: one of 11 characters would reach
	// column 78 and wraps, one of 10 stays.
	const std::string a(30, 'a'), b(30, 'b');
	EXPECT_EQ(OpenALInfo::formatExtensionList((a + " " + b + " " + std::string(10, 'c')).c_str()),
	          "\n    " + a + "  " + b + "  " + std::string(10, 'c'));
	EXPECT_EQ(OpenALInfo::formatExtensionList((a + " " + b + " " + std::string(11, 'c')).c_str()),
	          "\n    " + a + "  " + b + " \n    " + std::string(11, 'c'));
}
} // namespace

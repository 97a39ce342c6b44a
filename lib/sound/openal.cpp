// The one OpenAL device and context of the process: the listener, a source per playing effect sample, streaming
// sources fed by decoders, the voice and effects volumes, HRTF, and the per-frame update that retires finished
// samples and refills streams. Every OpenAL call is followed by an error check that logs its call site.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/sound/decoder.h"
#include "lib/sound/openalinfo.h"
#include "lib/sound/track.h"

// Plays samples and streams through OpenAL and cleans up after them by polling. sound_InitLibrary
// must come first; the play functions then hang their work on activeSamples or activeStreams, and
// sound_Update, called regularly, does the rest. For streams it takes back played buffers, has the
// decoder refill them and queues them again, until the data ends or a stop was asked for; then the
// stream is destroyed and its callback runs. For samples it deletes the source once playing is
// over and reports through sound_FinishedCallback. sound_StopStream and sound_StopSample only halt
// a source; the release comes later.
struct AUDIO_STREAM
{
	// ALuint(-1) stands for no source, here and in AUDIO_SAMPLE_ENTRY.
	ALuint source = ALuint(-1);
	std::unique_ptr<VXDecoder> decoder;
	float volume = 0.f;
	// Tells a stop that was asked for from a source that ran dry; OpenAL reports AL_STOPPED for
	// both.
	bool stopRequested = false;
	// Set only once the stream is playing, so a failed start never calls it.
	AudioStreamFinished onFinished;
	const void *userData = nullptr;
};

namespace
{
constexpr size_t STREAM_BUFFERS = 32;
constexpr size_t STREAM_BUFFER_BYTES = 16384;

ALCdevice *device = nullptr;
ALCcontext *context = nullptr;
bool openalInitialised = false;
LPALCRESETDEVICESOFT resetDeviceSoft = nullptr;
std::list<AUDIO_SAMPLE_ENTRY *> activeSamples;
std::list<AUDIO_STREAM *> activeStreams;
ALuint queuedSampleSource = ALuint(-1);
float voiceVolume = 1.f;
float effectsVolume = 1.f;
// Shared by all fills, which is possible because each chunk is uploaded before the next is
// decoded.
std::vector<uint8_t> decodeScratch;

#define CHECK() sound_GetError()
#define CHECK_CONTEXT() __sound_GetContextError(device, __FILE__ ":" VX_SOUND_STR(__LINE__))

void (*crashDumpSink)(const char *line) = nullptr;

void appendCrashDump(const char *text)
{
	if (crashDumpSink != nullptr)
	{
		crashDumpSink(text);
	}
}

// OpenAL holds on to an error until it is read, so a stale one would be blamed on the next checked
// call. Reading it drops it.
void clearError()
{
	alGetError();
}

// The context must be destroyed before, because alcCloseDevice refuses a device that still has
// one. device becomes null even when closing fails, so a later sound_InitLibrary tries afresh.
void closeDevice()
{
	debug(LOG_SOUND, "close device");
	if (alcCloseDevice(device) == ALC_FALSE)
	{
		debug(LOG_SOUND, "OpenAl could not close the audio device.");
	}
	device = nullptr;
}

// The sample leaves the active list with its source deleted and its finished notification given.
std::list<AUDIO_SAMPLE_ENTRY *>::iterator retireSample(std::list<AUDIO_SAMPLE_ENTRY *>::iterator it)
{
	AUDIO_SAMPLE_ENTRY *psSample = *it;
	if (psSample->iSample != ALuint(-1))
	{
		alDeleteSources(1, &psSample->iSample);
		CHECK();
		psSample->iSample = ALuint(-1);
	}
	// psSample is not used after this call, so the callback may free the entry; the erase needs
	// only the list node.
	sound_FinishedCallback(psSample);
	return activeSamples.erase(it);
}

const char *hrtfStatusText(ALCint status)
{
	static const char *const texts[] = {
	    "ALC_HRTF_DISABLED_SOFT: HRTF is disabled",
	    "ALC_HRTF_ENABLED_SOFT: HRTF is enabled",
	    "ALC_HRTF_DENIED_SOFT: HRTF is disabled because it's not allowed on the device.",
	    "ALC_HRTF_REQUIRED_SOFT: HRTF is enabled because it must be used on the device.",
	    "ALC_HRTF_HEADPHONES_DETECTED_SOFT: HRTF is enabled automatically because the device reported itself as "
	    "headphones.",
	    "ALC_HRTF_UNSUPPORTED_FORMAT_SOFT: HRTF is disabled because the device does not support it with the current "
	    "format.",
	};
	return status >= 0 && status <= 5 ? texts[status] : nullptr;
}

bool hasHRTFExtension()
{
	return device != nullptr && alcIsExtensionPresent(device, "ALC_SOFT_HRTF") == ALC_TRUE;
}

ALCint HRTFModeToALCint(HRTFMode mode)
{
	switch (mode)
	{
	case HRTFMode::Enabled:
		return ALC_TRUE;
	case HRTFMode::Auto:
		return ALC_DONT_CARE_SOFT;
	case HRTFMode::Disabled:
		return ALC_FALSE;
	case HRTFMode::Unsupported:
	default:
		debug(LOG_ERROR, "HRTFModeToALCint called with HRTFMode::Unsupported");
		return ALC_FALSE;
	}
}

// Takes the stream out of the list, frees its OpenAL objects and decoder, then reports the end and
// deletes it. The callback may start another stream, so by then this one is off the list and its
// source is given back.
void sound_DestroyStream(AUDIO_STREAM *stream)
{
	activeStreams.remove(stream);
	clearError();
	// Stopping turns all queued buffers into processed ones, which can be unqueued; a buffer still
	// queued on a source cannot be deleted.
	alSourceStop(stream->source);
	CHECK();
	ALint processed = 0;
	alGetSourcei(stream->source, AL_BUFFERS_PROCESSED, &processed);
	if (CHECK() != AL_NO_ERROR || processed <= 0)
	{
		debug(LOG_SOUND, "alGetSourcei(AL_BUFFERS_PROCESSED) returned count: %d", processed > 0 ? 0 : processed);
	}
	else
	{
		std::vector<ALuint> buffers(static_cast<size_t>(processed));
		alSourceUnqueueBuffers(stream->source, processed, buffers.data());
		CHECK();
		alDeleteBuffers(processed, buffers.data());
		CHECK();
	}
	alDeleteSources(1, &stream->source);
	CHECK();
	stream->decoder.reset();
	// The stream passed on is still allocated, but its source and decoder are gone, and it is
	// deleted right after the callback returns.
	const AudioStreamFinished onFinished = std::move(stream->onFinished);
	const void *userData = stream->userData;
	if (onFinished)
	{
		ASSERT(userData == nullptr, "user_data was not null!");
		onFinished(stream, userData);
	}
	delete stream;
}

// Releases what a failed stream start made so far.
AUDIO_STREAM *abandonStream(AUDIO_STREAM *stream, const ALuint *buffers, size_t bufferCount)
{
	if (bufferCount > 0)
	{
		alDeleteBuffers(ALsizei(bufferCount), buffers);
	}
	if (stream->source != ALuint(-1))
	{
		alDeleteSources(1, &stream->source);
	}
	clearError();
	delete stream;
	return nullptr;
}

// One stream's share of the per-frame update; false when the stream is done and must be destroyed.
bool sound_UpdateStream(AUDIO_STREAM *stream)
{
	clearError();
	ALint state = 0;
	alGetSourcei(stream->source, AL_SOURCE_STATE, &state);
	CHECK();
	// A source that stops by itself has either played everything or was not refilled in time; what
	// the decoder gives below decides which.
	const bool stoppedUnasked = state == AL_STOPPED && !stream->stopRequested;
	if (state != AL_PLAYING && state != AL_PAUSED && !stoppedUnasked)
	{
		return false;
	}
	ALint processed = 0;
	alGetSourcei(stream->source, AL_BUFFERS_PROCESSED, &processed);
	if (CHECK() != AL_NO_ERROR)
	{
		return false;
	}
	if (processed <= 0)
	{
		// A source that ran dry with nothing left to refill has played everything.
		return !stoppedUnasked;
	}
	std::vector<ALuint> buffers(static_cast<size_t>(processed));
	alSourceUnqueueBuffers(stream->source, processed, buffers.data());
	if (CHECK() != AL_NO_ERROR)
	{
		return false;
	}
	const int filled = sound_fillNBuffers(buffers.data(), stream->decoder.get(), size_t(processed));
	// End of the data. While the source still plays what is queued the stream stays, with fewer
	// buffers each time; once it has stopped there is nothing left.
	if (filled == 0)
	{
		CHECK();
		alDeleteBuffers(processed, buffers.data());
		return !stoppedUnasked;
	}
	if (filled < 0)
	{
		debug(LOG_ERROR, "bailing out");
		alDeleteBuffers(processed, buffers.data());
		return false;
	}
	alSourceQueueBuffers(stream->source, filled, buffers.data());
	// Near the end fewer come back full: with 3 processed and 1 filled, the first is queued and
	// the other two are deleted.
	if (filled < processed)
	{
		alDeleteBuffers(processed - filled, buffers.data() + filled);
	}
	CHECK();
	// Queueing does not restart a stopped source, so it has to be played again.
	if (stoppedUnasked)
	{
		debug(LOG_SOUND, "Auto-resuming play of stream");
		alSourcePlay(stream->source);
		if (CHECK() != AL_NO_ERROR)
		{
			return false;
		}
	}
	return true;
}

// Only the name is lowered, so the ending must be given in lower case: "MENU.OPUS" matches
// ".opus".
bool endsWithNoCase(const std::string &name, const char *ending)
{
	const size_t n = std::strlen(ending);
	return name.size() >= n &&
	       std::equal(name.end() - std::ptrdiff_t(n), name.end(), ending,
	                  [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}
} // namespace

// Reading the error also resets it, so a second call in a row gives AL_NO_ERROR. The code is
// returned so that callers can act on it as well as have it logged.
int __sound_GetError(const char *location)
{
	const ALenum error = alGetError();
	const char *text = nullptr;
	switch (error)
	{
	case AL_NO_ERROR:
		return AL_NO_ERROR;
	case AL_INVALID_NAME:
		text = "AL_INVALID_NAME: Invalid name parameter passed";
		break;
	case AL_INVALID_ENUM:
		text = "AL_INVALID_ENUM: Invalid enum value";
		break;
	case AL_INVALID_VALUE:
		text = "AL_INVALID_VALUE: Invalid parameter value";
		break;
	case AL_INVALID_OPERATION:
		text = "AL_INVALID_OPERATION: Illegal call";
		break;
	case AL_OUT_OF_MEMORY:
		text = "AL_OUT_OF_MEMORY: OpenAL ran out of memory";
		break;
	default:
		debug(LOG_SOUND,
		      "OpenAL raised an unknown error code (%d), at %s. Please report this number (along with the fact that "
		      "it is an \"unknown OpenAL error code\"): 0x%x",
		      int(error), location, unsigned(error));
		return error;
	}
	debug(LOG_SOUND, "OpenAL raised an error: \"%s\"; at %s", text, location);
	return error;
}

int __sound_GetContextError(void *devicePointer, const char *location)
{
	const ALCenum error = alcGetError(static_cast<ALCdevice *>(devicePointer));
	const char *text = nullptr;
	switch (error)
	{
	case ALC_NO_ERROR:
		return ALC_NO_ERROR;
	case ALC_INVALID_DEVICE:
		text = "ALC_INVALID_DEVICE: Invalid or no device selected";
		break;
	case ALC_INVALID_CONTEXT:
		text = "ALC_INVALID_CONTEXT: Invalid or no context selected";
		break;
	case ALC_INVALID_ENUM:
		text = "ALC_INVALID_ENUM: Invalid enum value";
		break;
	case ALC_INVALID_VALUE:
		text = "ALC_INVALID_VALUE: Invalid parameter value";
		break;
	case ALC_OUT_OF_MEMORY:
		text = "ALC_OUT_OF_MEMORY: OpenAL ran out of memory";
		break;
	default:
		debug(LOG_SOUND,
		      "OpenAL raised an unknown context error code (%d), at %s. Please report this number (along with the "
		      "fact that it is an \"unknown OpenAL error code\"): 0x%x",
		      int(error), location, unsigned(error));
		return error;
	}
	debug(LOG_SOUND, "OpenAL raised a context error: \"%s\"; at %s", text, location);
	return error;
}

void sound_SetCrashDumpSink(void (*sink)(const char *line))
{
	crashDumpSink = sink;
}

bool sound_InitLibrary(HRTFMode hrtf)
{
	if (device != nullptr)
	{
		// A second start-up keeps the device and context already open.
		debug(LOG_SOUND, "The audio device is already open");
		return true;
	}
	if (debugPartEnabled[LOG_SOUND])
	{
		OpenALInfo::Output_PlaybackDevices(
			[](const std::string &text)
			{
				appendCrashDump(text.c_str());
				debug_logMultiline(__LINE__, LOG_SOUND, __FUNCTION__, text.c_str());
			});
	}
	device = alcOpenDevice(nullptr);
	if (device == nullptr)
	{
		debug(LOG_ERROR, "Couldn't open audio device.");
		return false;
	}
	if (debugPartEnabled[LOG_SOUND])
	{
		OpenALInfo::Output_ALCInfo(device, [](const std::string &text)
		                           { debug_logMultiline(__LINE__, LOG_SOUND, __FUNCTION__, text.c_str()); });
	}
	// An extension function, so its address has to be asked for at run time; it may be null.
	resetDeviceSoft = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(device, "alcResetDeviceSOFT"));
	const char *deviceName = alcGetString(device, ALC_DEVICE_SPECIFIER);
	debug(LOG_SOUND, "Current audio device: %s", deviceName ? deviceName : "");
	char line[512];
	snprintf(line, sizeof(line), "OpenAL Device Name: %s", deviceName ? deviceName : "");
	appendCrashDump(line);

	context = alcCreateContext(device, nullptr);
	if (context == nullptr)
	{
		debug(LOG_ERROR, "Couldn't open audio context.");
		closeDevice();
		return false;
	}
	alcMakeContextCurrent(context);
	const ALCenum contextError = CHECK_CONTEXT();
	if (contextError != ALC_NO_ERROR)
	{
		debug(LOG_ERROR, "Couldn't initialize audio context: %s", alcGetString(device, contextError));
		alcGetError(device);
		alcMakeContextCurrent(nullptr);
		CHECK_CONTEXT();
		alcDestroyContext(context);
		CHECK_CONTEXT();
		context = nullptr;
		closeDevice();
		return false;
	}
	const std::array<std::pair<ALenum, const char *>, 4> strings{{{AL_VENDOR, "OpenAL Vendor: %s"},
	                                                             {AL_VERSION, "OpenAL Version: %s"},
	                                                             {AL_RENDERER, "OpenAL Renderer: %s"},
	                                                             {AL_EXTENSIONS, "OpenAL Extensions: %s"}}};
	for (const auto &[name, format] : strings)
	{
		const char *value = alGetString(name);
		snprintf(line, sizeof(line), format, value ? value : "");
		appendCrashDump(line);
		debug(LOG_SOUND, "%s", line);
	}
	openalInitialised = true;

	if (hasHRTFExtension())
	{
		sound_SetHRTFMode(hrtf);
		// The mode was a request; the status tells what the device made of it.
		ALCint status = 0;
		alcGetIntegerv(device, ALC_HRTF_STATUS_SOFT, 1, &status);
		if (const char *text = hrtfStatusText(status))
		{
			debug(LOG_SOUND, "%s", text);
		}
		else
		{
			debug(LOG_SOUND, "OpenAL-Soft returned an unknown ALC_HRTF_STATUS_SOFT result: %d", status);
		}
	}
	else
	{
		debug(LOG_SOUND, "alcIsExtensionPresent(..., \"ALC_SOFT_HRTF\") returned false");
	}
	clearError();
	alcGetError(device);

	const ALfloat zero[3] = {0.f, 0.f, 0.f};
	const ALfloat orientation[6] = {0.f, 0.f, 1.f, 0.f, 1.f, 0.f};
	alListenerfv(AL_POSITION, zero);
	alListenerfv(AL_VELOCITY, zero);
	alListenerfv(AL_ORIENTATION, orientation);
	// All attenuation is the gain sound_SetObjectPosition computes.
	alDistanceModel(AL_NONE);
	CHECK();
	return true;
}

void sound_ShutdownLibrary()
{
	if (!openalInitialised)
	{
		return;
	}
	debug(LOG_SOUND, "starting shutdown");
	// The streams must go while the context is current, because freeing their sources and buffers
	// takes OpenAL calls.
	for (AUDIO_STREAM *stream : std::vector<AUDIO_STREAM *>(activeStreams.begin(), activeStreams.end()))
	{
		sound_StopStream(stream);
	}
	sound_UpdateStreams();
	alcGetError(device);
	debug(LOG_SOUND, "make default context NULL");
	alcMakeContextCurrent(nullptr);
	CHECK_CONTEXT();
	debug(LOG_SOUND, "destroy previous context");
	alcDestroyContext(context);
	CHECK_CONTEXT();
	context = nullptr;
	closeDevice();
	// The sources have gone with the context; no sound_FinishedCallback is made for these entries.
	activeSamples.clear();
	queuedSampleSource = ALuint(-1);
	openalInitialised = false;
}

bool sound_SetHRTFMode(HRTFMode mode)
{
	if (!hasHRTFExtension())
	{
		return false;
	}
	const ALCint attributes[] = {ALC_HRTF_SOFT, HRTFModeToALCint(mode), 0};
	if (resetDeviceSoft == nullptr)
	{
		debug(LOG_ERROR, "ALC_SOFT_HRTF extension is available, but alcResetDeviceSOFT is null");
		return false;
	}
	ASSERT_OR_RETURN(false, device != nullptr, "device is null");
	if (resetDeviceSoft(device, attributes) == ALC_FALSE)
	{
		debug(LOG_ERROR, "Failed to reset device: %s\n", alcGetString(device, alcGetError(device)));
		return false;
	}
	return true;
}

// Auto is never returned: the device reports whether HRTF is on, so a request for Auto comes back
// as Enabled or Disabled.
HRTFMode sound_GetHRTFMode()
{
	if (!hasHRTFExtension())
	{
		return HRTFMode::Unsupported;
	}
	ALCint value = 0;
	alcGetIntegerv(device, ALC_HRTF_SOFT, 1, &value);
	switch (value)
	{
	case ALC_FALSE:
		return HRTFMode::Disabled;
	case ALC_TRUE:
		return HRTFMode::Enabled;
	default:
		debug(LOG_SOUND, "OpenAL-Soft returned an unexpected ALC_HRTF_SOFT result: %d", value);
		return HRTFMode::Unsupported;
	}
}

void sound_Update()
{
	if (!openalInitialised)
	{
		return;
	}
	sound_UpdateStreams();
	for (auto it = activeSamples.begin(); it != activeSamples.end();)
	{
		AUDIO_SAMPLE_ENTRY *psSample = *it;
		ALfloat gain = 0.f;
		alGetSourcef(psSample->iSample, AL_GAIN, &gain);
		CHECK();
		// A sample gone silent is dropped even if it still plays, such as one
		// sound_SetObjectPosition found out of range. An entry without a source ends here too: its
		// query fails and gain stays 0.
		if (gain == 0.f)
		{
			it = retireSample(it);
			continue;
		}
		ALint state = 0;
		alGetSourcei(psSample->iSample, AL_SOURCE_STATE, &state);
		if (CHECK() != AL_NO_ERROR || (state != AL_PLAYING && state != AL_PAUSED))
		{
			it = retireSample(it);
			continue;
		}
		++it;
	}
	alcGetError(device);
	alcProcessContext(context);
	const ALCenum error = CHECK_CONTEXT();
	if (error != ALC_NO_ERROR)
	{
		debug(LOG_ERROR, "Error while processing audio context: %s", alGetString(error));
	}
}

void sound_SetListenerPosition(float x, float y, float z)
{
	alListener3f(AL_POSITION, x, y, z);
	CHECK();
}

void sound_SetListenerOrientation(float angle)
{
	clearError();
	// The angle is in radians and turns about the z axis, which points up: 0 faces along y, and a
	// quarter turn faces along negative x.
	const ALfloat orientation[6] = {-std::sin(angle), std::cos(angle), 0.f, 0.f, 0.f, 1.f};
	alListenerfv(AL_ORIENTATION, orientation);
	CHECK();
}

bool sound_GetListenerPosition(float &x, float &y, float &z)
{
	clearError();
	alGetListener3f(AL_POSITION, &x, &y, &z);
	return CHECK() == AL_NO_ERROR;
}

float sound_DistanceGain(float distance)
{
	// Falls in a straight line: 1000 units give 0.7, and from about 3334 units on the gain is 0.
	return std::clamp(1.f - 0.0003f * distance, 0.f, 1.f);
}

// False means nothing was started and psSample was not put in the active list. The gain is set
// here: an iVol of 80 with a voice volume of 0.5 gives 0.4, and a later sound_SetVoiceVolume does
// not reach a sample already playing.
bool sound_Play2DSample(SOUND_TRACK *psTrack, AUDIO_SAMPLE_ENTRY *psSample, bool bQueued)
{
	if (voiceVolume == 0.f)
	{
		return false;
	}
	psSample->fVol = float(psTrack->iVol) / 100.f;
	const float gain = voiceVolume * psSample->fVol;
	if (gain == 0.f)
	{
		return false;
	}
	clearError();
	// Out of sources the sample still enters the active list: the next update finds no source, retires it and
	// tells its owner that it has finished.
	alGenSources(1, &psSample->iSample);
	if (CHECK() != AL_NO_ERROR)
	{
		psSample->iSample = ALuint(-1);
	}
	alSourcef(psSample->iSample, AL_PITCH, 1.f);
	alSourcef(psSample->iSample, AL_GAIN, gain);
	alSource3f(psSample->iSample, AL_POSITION, 0.f, 0.f, 0.f);
	alSource3f(psSample->iSample, AL_VELOCITY, 0.f, 0.f, 0.f);
	alSourcei(psSample->iSample, AL_BUFFER, ALint(psTrack->iBufferName));
	// The position is relative to the listener and zero, so the sample stays with the listener
	// wherever it goes.
	alSourcei(psSample->iSample, AL_SOURCE_RELATIVE, AL_TRUE);
	CHECK();
	activeSamples.push_front(psSample);
	alSourcei(psSample->iSample, AL_LOOPING, sound_IsTrackLooped(psSample->iTrack) ? AL_TRUE : AL_FALSE);
	CHECK();
	clearError();
	alSourcePlay(psSample->iSample);
	CHECK();
	if (bQueued)
	{
		queuedSampleSource = psSample->iSample;
	}
	else if (queuedSampleSource == psSample->iSample)
	{
		queuedSampleSource = ALuint(-1);
	}
	return true;
}

// Volume and place come from sound_SetObjectPosition, so fVol must be set before that call. A
// sample out of range is still started, with gain 0, and the next update retires it.
bool sound_Play3DSample(SOUND_TRACK *psTrack, AUDIO_SAMPLE_ENTRY *psSample)
{
	if (effectsVolume == 0.f)
	{
		return false;
	}
	psSample->fVol = float(psTrack->iVol) / 100.f;
	if (psSample->fVol == 0.f)
	{
		return false;
	}
	clearError();
	// Out of sources the sample still enters the active list: the next update finds no source, retires it and
	// tells its owner that it has finished.
	alGenSources(1, &psSample->iSample);
	if (CHECK() != AL_NO_ERROR)
	{
		psSample->iSample = ALuint(-1);
	}
	alSourcef(psSample->iSample, AL_PITCH, 1.f);
	sound_SetObjectPosition(psSample);
	alSource3f(psSample->iSample, AL_VELOCITY, 0.f, 0.f, 0.f);
	alSourcei(psSample->iSample, AL_BUFFER, ALint(psTrack->iBufferName));
	CHECK();
	activeSamples.push_front(psSample);
	alSourcei(psSample->iSample, AL_LOOPING, sound_IsTrackLooped(psSample->iTrack) ? AL_TRUE : AL_FALSE);
	CHECK();
	clearError();
	alSourcePlay(psSample->iSample);
	CHECK();
	return true;
}

void sound_SetObjectPosition(AUDIO_SAMPLE_ENTRY *psSample)
{
	if (psSample == nullptr)
	{
		return;
	}
	float lx = 0.f, ly = 0.f, lz = 0.f;
	clearError();
	alGetListener3f(AL_POSITION, &lx, &ly, &lz);
	CHECK();
	const float dx = float(psSample->x) - lx, dy = float(psSample->y) - ly, dz = float(psSample->z) - lz;
	const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
	// At 1000 units, with fVol 0.8 and effects volume 0.5, the gain is 0.7 * 0.8 * 0.5 = 0.28. It
	// is worked out only on this call, so it must be repeated when the sample or the listener
	// moves.
	const float gain = std::clamp(sound_DistanceGain(distance) * psSample->fVol * effectsVolume, 0.f, 1.f);
	alSourcef(psSample->iSample, AL_GAIN, gain);
	alSource3f(psSample->iSample, AL_POSITION, float(psSample->x), float(psSample->y), float(psSample->z));
	CHECK();
}

// Only halts the source. The entry stays in the active list until an update finds it stopped,
// retires it and gives the finished notification.
void sound_StopSample(AUDIO_SAMPLE_ENTRY *psSample)
{
	if (psSample->iSample == ALuint(-1))
	{
		debug(LOG_SOUND,
		      "sound_StopSample: sample number (%u) out of range, we probably have run out of available OpenAL "
		      "sources",
		      psSample->iSample);
		return;
	}
	clearError();
	alSourceStop(psSample->iSample);
	CHECK();
}

// More than a question: once the queued sample no longer plays, it is retired here without waiting
// for sound_Update, so its source is freed right away.
bool sound_QueueSamplePlaying()
{
	if (!openalInitialised || queuedSampleSource == ALuint(-1))
	{
		return false;
	}
	ALint state = 0;
	alGetSourcei(queuedSampleSource, AL_SOURCE_STATE, &state);
	if (CHECK() != AL_NO_ERROR)
	{
		return false;
	}
	if (state == AL_PLAYING)
	{
		return true;
	}
	const auto it = std::find_if(activeSamples.begin(), activeSamples.end(),
	                             [](const AUDIO_SAMPLE_ENTRY *s) { return s->iSample == queuedSampleSource; });
	if (it != activeSamples.end())
	{
		retireSample(it);
	}
	else
	{
		debug(LOG_ERROR, "Sample %u not deleted because it wasn't in the active queue!", queuedSampleSource);
	}
	queuedSampleSource = ALuint(-1);
	return false;
}

void sound_RemoveObjectFromActiveSamples(AUDIO_SAMPLE_ENTRY *psSample)
{
	// Read before the loop, because psSample may itself be retired and given to
	// sound_FinishedCallback there. A null object matches each entry whose psObj is null.
	void *object = psSample->psObj;
	for (auto it = activeSamples.begin(); it != activeSamples.end();)
	{
		if ((*it)->psObj == object)
		{
			debug(LOG_MEMORY, "Removing object 0x%p from active_samples list\n", object);
			sound_StopSample(*it);
			it = retireSample(it);
		}
		else
		{
			++it;
		}
	}
}

unsigned sound_GetActiveSamplesCount()
{
	return unsigned(activeSamples.size());
}

// Chooses the decoder by the file's ending, fills up to 32 buffers before the first sound and
// returns null on a failure, with what was made so far released. The stream still belongs to this
// code; the pointer is good until onFinished has run. With a callback, userData must be null, as
// sound_DestroyStream asserts.
AUDIO_STREAM *sound_PlayStream(const char *fileName, bool bufferEntireFile, const AudioStreamFinished &onFinished,
                               const void *userData, float volume)
{
	if (!openalInitialised)
	{
		debug(LOG_WARNING, "OpenAL isn't initialized, not creating an audio stream");
		return nullptr;
	}
	clearError();
	const std::string name = fileName ? fileName : "";
	std::unique_ptr<VXDecoder> decoder;
	if (name.size() >= 5 && endsWithNoCase(name, ".ogg"))
	{
		decoder = VXVorbisDecoder::fromFilename(fileName);
	}
	else if (name.size() >= 6 && endsWithNoCase(name, ".opus"))
	{
		decoder = VXOpusDecoder::fromFilename(fileName, bufferEntireFile);
	}
	if (decoder == nullptr)
	{
		debug(LOG_ERROR, "couldn't allocate decoder for %s", name.c_str());
		return nullptr;
	}
	auto *stream = new AUDIO_STREAM;
	stream->decoder = std::move(decoder);
	alGenSources(1, &stream->source);
	if (CHECK() != AL_NO_ERROR)
	{
		debug(LOG_SOUND, "alGenSources failed, most likely out of sound sources");
		stream->source = ALuint(-1);
		return abandonStream(stream, nullptr, 0);
	}
	stream->volume = volume;
	alSourcef(stream->source, AL_GAIN, volume);
	alSourcef(stream->source, AL_PITCH, 1.f);
	if (CHECK() != AL_NO_ERROR)
	{
		return abandonStream(stream, nullptr, 0);
	}
	std::array<ALuint, STREAM_BUFFERS> buffers{};
	alGenBuffers(ALsizei(STREAM_BUFFERS), buffers.data());
	if (CHECK() != AL_NO_ERROR)
	{
		return abandonStream(stream, nullptr, 0);
	}
	const int filled = sound_fillNBuffers(buffers.data(), stream->decoder.get(), STREAM_BUFFERS);
	// A file with no sound in it fails here like a broken one.
	if (filled <= 0)
	{
		debug(LOG_ERROR, "Failed to fill buffers with decoded audio data!");
		return abandonStream(stream, buffers.data(), STREAM_BUFFERS);
	}
	clearError();
	if (size_t(filled) < STREAM_BUFFERS)
	{
		debug(LOG_SOUND, "freeing unused %i buffers", int(STREAM_BUFFERS) - filled);
		alDeleteBuffers(ALsizei(STREAM_BUFFERS) - filled, buffers.data() + filled);
		if (CHECK() != AL_NO_ERROR)
		{
			return abandonStream(stream, buffers.data(), size_t(filled));
		}
	}
	alSourceQueueBuffers(stream->source, filled, buffers.data());
	if (CHECK() != AL_NO_ERROR)
	{
		return abandonStream(stream, buffers.data(), size_t(filled));
	}
	clearError();
	alSourcePlay(stream->source);
	if (CHECK() != AL_NO_ERROR)
	{
		alSourceStop(stream->source);
		// Empties the queue, since buffers attached to a source cannot be deleted.
		alSourcei(stream->source, AL_BUFFER, 0);
		return abandonStream(stream, buffers.data(), size_t(filled));
	}
	stream->onFinished = onFinished;
	stream->userData = userData;
	activeStreams.push_front(stream);
	return stream;
}

// Fills from the front and returns how many were filled: fewer than n at the end of the data, 0
// when nothing was left, -1 on a decoding error. The buffers stay the caller's, including those
// filled before an error.
int sound_fillNBuffers(uint32_t *buffers, VXDecoder *decoder, size_t n)
{
	ASSERT_OR_RETURN(-1, n <= size_t(INT_MAX), "number of buffers (%zu) exceeds int::max", n);
	if (decodeScratch.empty())
	{
		decodeScratch.resize(STREAM_BUFFER_BYTES);
	}
	const int channels = decoder->channels();
	for (size_t i = 0; i < n; ++i)
	{
		std::fill(decodeScratch.begin(), decodeScratch.end(), 0);
		const std::optional<size_t> size = decoder->decode(decodeScratch.data(), decodeScratch.size());
		if (!size)
		{
			CHECK();
			return -1;
		}
		if (*size == 0)
		{
			CHECK();
			return int(i);
		}
		ASSERT_OR_RETURN(-1, *size <= size_t(INT_MAX), "read size (%zu) exceeds ALint::max", *size);
		// OpenAL copies the bytes, so the scratch can be reused at once. Just the decoded size is
		// uploaded, not the zeros after it.
		alBufferData(buffers[i], channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, decodeScratch.data(),
		             ALsizei(*size), ALsizei(decoder->frequency()));
		CHECK();
	}
	return int(n);
}

// Needs an update to finish: the stream is destroyed, and its callback runs, in the next
// sound_UpdateStreams. The flag keeps that update from restarting it.
void sound_StopStream(AUDIO_STREAM *stream)
{
	clearError();
	stream->stopRequested = true;
	alSourceStop(stream->source);
	CHECK();
}

namespace
{
// Moves a stream's source from one state to another with the given action; any other state is left alone.
void changeStreamState(AUDIO_STREAM *stream, ALint from, void (*action)(ALuint))
{
	clearError();
	ALint state = 0;
	alGetSourcei(stream->source, AL_SOURCE_STATE, &state);
	CHECK();
	if (state == from)
	{
		action(stream->source);
		CHECK();
	}
}
} // namespace

void sound_PauseStream(AUDIO_STREAM *stream)
{
	changeStreamState(stream, AL_PLAYING, [](ALuint source) { alSourcePause(source); });
}

void sound_ResumeStream(AUDIO_STREAM *stream)
{
	// Only from paused: alSourcePlay on a source already playing would start it again from the
	// beginning.
	changeStreamState(stream, AL_PAUSED, [](ALuint source) { alSourcePlay(source); });
}

bool sound_StreamIsPlaying(AUDIO_STREAM *stream)
{
	if (stream == nullptr)
	{
		return false;
	}
	clearError();
	ALint state = 0;
	alGetSourcei(stream->source, AL_SOURCE_STATE, &state);
	CHECK();
	return state == AL_PLAYING;
}

void sound_SetStreamVolume(AUDIO_STREAM *stream, float volume)
{
	clearError();
	stream->volume = volume;
	alSourcef(stream->source, AL_GAIN, volume);
	CHECK();
}

void sound_UpdateStreams()
{
	// Goes over a copy, because destroying a stream takes it off the list and its callback may add
	// a new one, which is first served in the next round.
	for (AUDIO_STREAM *stream : std::vector<AUDIO_STREAM *>(activeStreams.begin(), activeStreams.end()))
	{
		if (!sound_UpdateStream(stream))
		{
			sound_DestroyStream(stream);
		}
	}
}

float sound_GetVoiceVolume()
{
	return voiceVolume;
}

// Used when the next 2D sample starts; at 0 sound_Play2DSample starts none.
void sound_SetVoiceVolume(float volume)
{
	voiceVolume = std::clamp(volume, 0.f, 1.f);
}

float sound_GetFxVolume()
{
	return effectsVolume;
}

// Reaches playing samples at their next sound_SetObjectPosition; at 0 they get gain 0 and the next
// update retires them.
void sound_SetEffectsVolume(float volume)
{
	effectsVolume = std::clamp(volume, 0.f, 1.f);
}

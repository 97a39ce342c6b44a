// The sound library below the sample queue: effect tracks decoded into OpenAL buffers and addressed by id, the
// samples and streams that play them, the listener, the volumes and the device. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

class VxConfig;
class VXDecoder;

enum class HRTFMode : int32_t
{
	Unsupported = -1,
	Disabled = 0,
	Enabled = 1,
	Auto = 2,
};

// A sample's answer each frame while it plays (false stops it), and once more when it ends.
typedef bool (*AUDIO_CALLBACK)(void *psObj);

// One effect instance, queued or playing. x, y, z are sound coordinates (-5 each: no position).
struct AUDIO_SAMPLE_ENTRY
{
	int32_t iTrack = 0;
	uint32_t iSample = uint32_t(-1); // the OpenAL source, -1 until one is made
	int32_t x = -5, y = -5, z = -5;
	float fVol = 0.f;
	bool finishedPlay = false;
	AUDIO_CALLBACK pCallback = nullptr;
	void *psObj = nullptr;
	// Played where the object was when it started: it does not follow the object, and its callback runs only
	// when it ends.
	bool staticAtObject = false;
};

struct AUDIO_STREAM;
typedef std::function<void(const AUDIO_STREAM *, const void *)> AudioStreamFinished;

// One loaded effect.
struct SOUND_TRACK
{
	bool bLoop = false;
	int32_t iVol = 0;            // percent
	int32_t iAudibleRadius = 0;  // sound-coordinate units
	int32_t iTimeLastFinished = 0;
	uint32_t iBufferName = 0;
	const char *fileName = nullptr; // the resource name
};

// Start-up and shutdown of the whole library (tracks and device).
bool sound_Init(HRTFMode hrtf);
bool sound_Shutdown();
void sound_SetStoppedCallback(AUDIO_CALLBACK stopped);
void sound_CheckAllUnloaded();

// The device. The sink receives the lines the crash report keeps about it (set before start-up).
void sound_SetCrashDumpSink(void (*sink)(const char *line));
bool sound_InitLibrary(HRTFMode hrtf);
void sound_ShutdownLibrary();
bool sound_SetHRTFMode(HRTFMode mode);
HRTFMode sound_GetHRTFMode();
void sound_Update();

// The listener, in sound coordinates; the angle is the yaw in radians.
void sound_SetListenerPosition(float x, float y, float z);
void sound_SetListenerOrientation(float angle);
// The listener's position; false when OpenAL could not say.
bool sound_GetListenerPosition(float &x, float &y, float &z);
// The gain of a positional sound at that distance from the listener before the volumes: 1 at the listener, 0 from
// about 3333 units on.
float sound_DistanceGain(float distance);

// Samples (the track id is checked by the callers).
bool sound_Play2DSample(SOUND_TRACK *psTrack, AUDIO_SAMPLE_ENTRY *psSample, bool bQueued);
bool sound_Play3DSample(SOUND_TRACK *psTrack, AUDIO_SAMPLE_ENTRY *psSample);
void sound_SetObjectPosition(AUDIO_SAMPLE_ENTRY *psSample);
void sound_StopSample(AUDIO_SAMPLE_ENTRY *psSample);
bool sound_QueueSamplePlaying();
void sound_RemoveObjectFromActiveSamples(AUDIO_SAMPLE_ENTRY *psSample);
unsigned sound_GetActiveSamplesCount();

// Streams: a decoder feeding a source buffer by buffer.
AUDIO_STREAM *sound_PlayStream(const char *fileName, bool bufferEntireFile, const AudioStreamFinished &onFinished,
                               const void *userData, float volume);
int sound_fillNBuffers(uint32_t *buffers, VXDecoder *decoder, size_t n);
void sound_StopStream(AUDIO_STREAM *stream);
void sound_PauseStream(AUDIO_STREAM *stream);
void sound_ResumeStream(AUDIO_STREAM *stream);
bool sound_StreamIsPlaying(AUDIO_STREAM *stream);
void sound_SetStreamVolume(AUDIO_STREAM *stream, float volume);
void sound_UpdateStreams();

// Volumes in [0, 1]: voice for samples without position, effects for positional ones.
float sound_GetVoiceVolume();
void sound_SetVoiceVolume(float volume);
float sound_GetFxVolume();
void sound_SetEffectsVolume(float volume);

// Error checks after each OpenAL call: log the error with the call site and return its code (0 for none).
int __sound_GetError(const char *location);
int __sound_GetContextError(void *device, const char *location);
#define VX_SOUND_STR2(x) #x
#define VX_SOUND_STR(x) VX_SOUND_STR2(x)
#define sound_GetError() __sound_GetError(__FILE__ ":" VX_SOUND_STR(__LINE__))

// Effect tracks.
bool loadAudioEffectFileData(VxConfig &config);
int sound_SetTrackVals(const char *fileName, bool loop, int volume, int audibleRadius);
unsigned sound_GetAvailableID();
int sound_GetTrackID(SOUND_TRACK *psTrack);
// Effects are decoded whole into memory: a file that decodes to more than this (about three minutes of 16-bit
// stereo at 44.1 kHz) is refused.
constexpr size_t kMaxEffectPcmBytes = 32u << 20;
SOUND_TRACK *sound_LoadTrackFromFile(const char *fileName);
void sound_ReleaseTrack(SOUND_TRACK *psTrack);
void sound_FreeTrack(SOUND_TRACK *psTrack);
bool sound_CheckTrack(int iTrack);
bool sound_IsTrackLooped(int iTrack);
int sound_GetTrackAudibleRadius(int iTrack);
int sound_GetTrackTimeLastFinished(int iTrack);
void sound_SetTrackTimeLastFinished(int iTrack, int iTime);
bool sound_Play2DTrack(AUDIO_SAMPLE_ENTRY *psSample, bool bQueued);
bool sound_Play3DTrack(AUDIO_SAMPLE_ENTRY *psSample);
void sound_StopTrack(AUDIO_SAMPLE_ENTRY *psSample);
void sound_FinishedCallback(AUDIO_SAMPLE_ENTRY *psSample);

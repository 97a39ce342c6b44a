// Effect tracks: each sound file decoded once into an OpenAL buffer and registered under an id, fixed for the
// built-in file names and from 357 upward for others; the effect list that registers them; and the start-up and
// shutdown of the library.
#include <AL/al.h>

#include <cstring>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/framework/debug.h"
#include "lib/framework/resource.h"
#include "lib/framework/vxconfig.h"
#include "lib/gamelib/gtime.h"
#include "lib/sound/audio_id.h"
#include "lib/sound/decoder.h"
#include "lib/sound/track.h"

namespace
{
// Starting number of slots, not a limit: sound_GetAvailableID adds one when no slot is free.
constexpr size_t TRACK_TABLE_SIZE = 512;

// Indexed by track id, with null marking a free slot. The table does not own the records:
// sound_ReleaseTrack frees them and clears their slots.
std::vector<SOUND_TRACK *> tracks;
unsigned registrations = 0;
AUDIO_CALLBACK stoppedCallback = nullptr;
// While this is false, sound_LoadTrackFromFile returns null and the effect list is parsed without
// registering anything.
bool libraryReady = false;

// The record and a copy of its resource name in one block, so freeing the record frees the name.
SOUND_TRACK *constructTrack(const char *name)
{
	// The extra byte is the terminator, so "a.ogg" adds 6 bytes; a null name adds none and
	// fileName stays null.
	const size_t nameBytes = name ? std::strlen(name) + 1 : 0;
	void *block = ::operator new(sizeof(SOUND_TRACK) + nameBytes, std::nothrow);
	if (block == nullptr)
	{
		debug(LOG_FATAL, "sound_ConstructTrack: couldn't allocate memory\n");
		abort();
	}
	auto *track = new (block) SOUND_TRACK;
	if (name != nullptr)
	{
		// One past the record is the first byte of the name; chars need no alignment, so no
		// padding is required.
		char *copy = reinterpret_cast<char *>(track + 1);
		std::memcpy(copy, name, nameBytes);
		track->fileName = copy;
	}
	return track;
}

// Undoes constructTrack by hand, since the record was placed in raw memory. It does not touch the
// OpenAL buffer, so sound_FreeTrack has to run first for a track that has one.
void destroyTrack(SOUND_TRACK *track)
{
	track->~SOUND_TRACK();
	::operator delete(track);
}

// A JSON member, null when absent, so that a missing key raises the library's type error.
const nlohmann::json &member(const nlohmann::json &object, const char *key)
{
	// Static because the function returns a reference, which must stay valid after the call.
	static const nlohmann::json null;
	const auto it = object.find(key);
	return it != object.end() ? *it : null;
}
} // namespace

bool sound_Init(HRTFMode hrtf)
{
	registrations = 0;
	if (!sound_InitLibrary(hrtf))
	{
		debug(LOG_ERROR, "Cannot init sound library");
		return false;
	}
	// Resizing nulls only the slots it adds; entries already in the table below the new size keep
	// their ids.
	tracks.resize(TRACK_TABLE_SIZE, nullptr);
	libraryReady = true;
	return true;
}

bool sound_Shutdown()
{
	sound_ShutdownLibrary();
	libraryReady = false;
	return true;
}

void sound_SetStoppedCallback(AUDIO_CALLBACK stopped)
{
	stoppedCallback = stopped;
}

void sound_CheckAllUnloaded()
{
	for (const SOUND_TRACK *track : tracks)
	{
		ASSERT(track == nullptr, "A track is not unloaded yet (%s); check audio.json for duplicate IDs",
		       track && track->fileName ? track->fileName : "");
	}
}

bool loadAudioEffectFileData(VxConfig &config)
{
	ASSERT(config.isAtDocumentRoot(), "VxConfig instance is in the middle of traversal");
	for (const VxString &group : config.childGroups())
	{
		config.beginGroup(group);
		const nlohmann::json data = config.json("data");
		ASSERT(data.is_array(), "data is not an array");
		for (const nlohmann::json &effect : data)
		{
			// All four members are read before libraryReady is tested, so a malformed entry raises
			// its type error even when sound did not start.
			const std::string fileName = member(effect, "fileName").get<std::string>();
			const bool loop = member(effect, "loop").get<bool>();
			const int volume = member(effect, "volume").get<int>();
			const int range = member(effect, "range").get<int>();
			if (libraryReady)
			{
				debug(LOG_NEVER, "File: %s, loop: %d, volume: %d, radius: %d", fileName.c_str(), int(loop), volume,
				      range);
				// The result is ignored: an effect whose file was not loaded logs a warning and
				// the rest of the list still registers.
				sound_SetTrackVals(fileName.c_str(), loop, volume, range);
			}
		}
		config.endGroup();
	}
	return true;
}

// Puts a record already loaded as a "WAV" resource into the table and returns its id, or 0 when it
// is refused.
int sound_SetTrackVals(const char *fileName, bool loop, int volume, int audibleRadius)
{
	if (fileName == nullptr || *fileName == '\0')
	{
		debug(LOG_WARNING, "fileName is %s", fileName ? "empty" : "a NULL pointer");
		return 0;
	}
	auto *track = static_cast<SOUND_TRACK *>(resGetData("WAV", fileName));
	if (track == nullptr)
	{
		debug(LOG_WARNING, "track %s resource not found", fileName);
		return 0;
	}
	int id = audioID_GetIDFromStr(fileName);
	if (id == NO_SOUND)
	{
		const unsigned available = sound_GetAvailableID();
		ASSERT_OR_RETURN(0, available <= 65535, "sound_GetTrackID: unused track not found / available!");
		id = int(available);
	}
	ASSERT_OR_RETURN(0, size_t(id) < tracks.size(), "Invalid trackID: %u", unsigned(id));
	// Registering the same record again under its id only refreshes its settings. A different
	// record is refused before anything is written, so the one in the slot stays as it was.
	if (tracks[size_t(id)] != nullptr)
	{
		debug(LOG_SOUND, "sound_SetTrackVals: track %i already set (filename: \"%s\") - overriding", id,
		      tracks[size_t(id)]->fileName ? tracks[size_t(id)]->fileName : "");
		ASSERT_OR_RETURN(0, tracks[size_t(id)] == track, "Data pointer not equal?");
	}
	track->bLoop = loop;
	track->iVol = volume;
	track->iAudibleRadius = audibleRadius;
	track->iTimeLastFinished = 0;
	tracks[size_t(id)] = track;
	++registrations;
	return id;
}

// Finds an id but does not reserve it: the slot stays null until sound_SetTrackVals fills it, so
// two calls in a row give the same id.
unsigned sound_GetAvailableID()
{
	for (size_t id = ID_MAX_SOUND; id < tracks.size(); ++id)
	{
		if (tracks[id] == nullptr)
		{
			return unsigned(id);
		}
	}
	// With 512 slots and none free from ID_MAX_SOUND up, next is 512 and the table grows to 513.
	// The maximum matters for a table still shorter than ID_MAX_SOUND, where the new id must not
	// fall in the built-in range.
	const size_t next = std::max<size_t>(tracks.size(), ID_MAX_SOUND);
	tracks.resize(next + 1, nullptr);
	return unsigned(next);
}

int sound_GetTrackID(SOUND_TRACK *psTrack)
{
	// Without this test a null pointer would match the first free slot and return its index as an
	// id.
	if (psTrack == nullptr)
	{
		return -3;
	}
	for (size_t i = 0; i < tracks.size(); ++i)
	{
		if (tracks[i] == psTrack)
		{
			return int(i);
		}
	}
	return -3;
}

// Returns a record that is not yet in the table and has default settings; sound_SetTrackVals
// supplies both later. Its stored name is the resource name, while fileName is only the path to
// decode.
SOUND_TRACK *sound_LoadTrackFromFile(const char *fileName)
{
	const char *resourceName = resGetLastResourceName();
	if (resourceName == nullptr)
	{
		debug(LOG_WARNING, "sound_LoadTrackFromFile: missing resource filename?");
	}
	SOUND_TRACK *track = constructTrack(resourceName);
	if (!libraryReady)
	{
		destroyTrack(track);
		return nullptr;
	}
	std::unique_ptr<VXVorbisDecoder> decoder = VXVorbisDecoder::fromFilename(fileName);
	if (decoder == nullptr)
	{
		debug(LOG_ERROR, "couldn't allocate decoder for %s", fileName);
		destroyTrack(track);
		return nullptr;
	}
	// The whole file is decoded into memory, then given to one buffer.
	std::vector<uint8_t> pcm;
	std::vector<uint8_t> chunk(1 << 16);
	for (;;)
	{
		// An empty result is a decoding failure and drops the whole track; zero bytes is the
		// normal end of the file.
		const std::optional<size_t> got = decoder->decode(chunk.data(), chunk.size());
		if (!got)
		{
			debug(LOG_ERROR, "failed decoding %s", fileName);
			destroyTrack(track);
			return nullptr;
		}
		if (*got == 0)
		{
			break;
		}
		// Tested before appending, so pcm never passes 33554432 bytes: 33500000 held plus a full
		// chunk of 65536 makes 33565536 and is refused.
		if (pcm.size() + *got > kMaxEffectPcmBytes)
		{
			// A few kilobytes of a downloaded mod can decode to gigabytes; no effect is this long.
			debug(LOG_ERROR, "%s decodes to more than %zu bytes; not loaded", fileName, kMaxEffectPcmBytes);
			destroyTrack(track);
			return nullptr;
		}
		pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(*got));
	}
	ALuint buffer = 0;
	alGenBuffers(1, &buffer);
	sound_GetError();
	ASSERT(pcm.size() <= size_t(std::numeric_limits<ALsizei>::max()), "soundBuffer->size (%u) exceeds ALsizei::max",
	       unsigned(pcm.size()));
	ASSERT(decoder->frequency() <= size_t(std::numeric_limits<ALsizei>::max()),
	       "decoder->frequency() (%zu) exceeds ALsizei::max ??", decoder->frequency());
	// OpenAL copies the samples during this call, so pcm can be released when the function
	// returns.
	alBufferData(buffer, decoder->channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
	             ALsizei(pcm.size()), ALsizei(decoder->frequency()));
	sound_GetError();
	track->iBufferName = buffer;
	return track;
}

void sound_ReleaseTrack(SOUND_TRACK *psTrack)
{
	if (psTrack == nullptr)
	{
		return;
	}
	// Slots are cleared before the record is freed, so no id leads to freed memory. The search
	// does not stop at the first match because a file without a built-in id, listed twice, holds
	// two slots.
	for (SOUND_TRACK *&slot : tracks)
	{
		if (slot == psTrack)
		{
			slot = nullptr;
		}
	}
	sound_FreeTrack(psTrack);
	destroyTrack(psTrack);
}

// Deletes only the OpenAL buffer; the record and its name remain until destroyTrack.
void sound_FreeTrack(SOUND_TRACK *psTrack)
{
	alDeleteBuffers(1, &psTrack->iBufferName);
	sound_GetError();
}

// The gate for every access by id: when it returns true, the slot exists and is not null. The
// negative test comes first because the casts would turn such an id into a huge index.
bool sound_CheckTrack(int iTrack)
{
	if (iTrack < 0 || unsigned(iTrack) >= registrations || size_t(iTrack) >= tracks.size())
	{
		debug(LOG_SOUND, "Track number %i outside max %i (size: %zu)\n", iTrack, int(registrations), tracks.size());
		return false;
	}
	if (tracks[size_t(iTrack)] == nullptr)
	{
		debug(LOG_SOUND, "Track %i NULL\n", iTrack);
		return false;
	}
	return true;
}

bool sound_IsTrackLooped(int iTrack)
{
	return sound_CheckTrack(iTrack) && tracks[size_t(iTrack)]->bLoop;
}

int sound_GetTrackAudibleRadius(int iTrack)
{
	return sound_CheckTrack(iTrack) ? tracks[size_t(iTrack)]->iAudibleRadius : 0;
}

// An unknown track gives 0, the same value as one that has not finished since it was registered.
int sound_GetTrackTimeLastFinished(int iTrack)
{
	return sound_CheckTrack(iTrack) ? tracks[size_t(iTrack)]->iTimeLastFinished : 0;
}

void sound_SetTrackTimeLastFinished(int iTrack, int iTime)
{
	if (sound_CheckTrack(iTrack))
	{
		tracks[size_t(iTrack)]->iTimeLastFinished = iTime;
	}
}

bool sound_Play2DTrack(AUDIO_SAMPLE_ENTRY *psSample, bool bQueued)
{
	if (!sound_CheckTrack(psSample->iTrack))
	{
		return false;
	}
	return sound_Play2DSample(tracks[size_t(psSample->iTrack)], psSample, bQueued);
}

bool sound_Play3DTrack(AUDIO_SAMPLE_ENTRY *psSample)
{
	if (!sound_CheckTrack(psSample->iTrack))
	{
		return false;
	}
	return sound_Play3DSample(tracks[size_t(psSample->iTrack)], psSample);
}

// Stops the sample, then reports its object. The entry is read again after sound_StopSample, and
// the sample's own callback is not called here.
void sound_StopTrack(AUDIO_SAMPLE_ENTRY *psSample)
{
	ASSERT_OR_RETURN(, psSample != nullptr, "Sample pointer invalid");
	sound_StopSample(psSample);
	if (stoppedCallback != nullptr && psSample->psObj != nullptr)
	{
		stoppedCallback(psSample->psObj);
	}
}

void sound_FinishedCallback(AUDIO_SAMPLE_ENTRY *psSample)
{
	ASSERT_OR_RETURN(, psSample != nullptr, "sound_FinishedCallback: sample pointer invalid\n");
	if (!sound_CheckTrack(psSample->iTrack))
	{
		return;
	}
	tracks[size_t(psSample->iTrack)]->iTimeLastFinished = int32_t(gameTime);
	if (psSample->pCallback != nullptr)
	{
		// The answer is ignored, as the sample has already ended. psObj is read again afterwards,
		// so a callback that clears it also prevents the stopped callback.
		psSample->pCallback(psSample->psObj);
		if (psSample->psObj != nullptr && stoppedCallback != nullptr)
		{
			stoppedCallback(psSample->psObj);
		}
	}
	psSample->finishedPlay = true;
}

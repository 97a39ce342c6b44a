// The decoders' data sources (a virtual-file-system file, or for Opus the whole file in memory), their read, seek
// and tell callbacks, and the libraries' results turned into log lines and the program's conventions.
#include "lib/sound/decoder.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <opusfile.h>
#include <physfs.h>
#include <vorbis/vorbisfile.h>

#include "lib/framework/debug.h"
#include "lib/framework/file.h"

namespace
{
// Gives libvorbisfile and libopusfile their input and hands their output on as 16-bit PCM. Each
// fromFilename opens a source, lets the library check it through the callbacks here, and wraps
// both in a decoder or returns null. From then on decode pulls: the library calls back for bytes,
// and the samples land in the caller's buffer. Neither library is given a close callback, so the
// source stays the decoder's to release, after the library's own state. seekFile serves both
// libraries when they read a file, and their differing rules for return values are met in the
// callbacks.
const char *physfsError()
{
	return PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
}

// Opened through the handle that was judged: a file swapped for a pipe after a look at its name is never waited on.
PHYSFS_Io *openForReading(const char *fileName)
{
	PHYSFS_Io *file = vxOpenReadStream(fileName);
	if (debugPartEnabled[LOG_VX])
	{
		const char *dir = PHYSFS_getRealDir(fileName);
		debug(LOG_VX, "Reading...[directory: %s] %s", dir ? dir : "", fileName);
	}
	// The failure is logged here, so the callers just return null. On success the handle is theirs
	// to destroy.
	if (file == nullptr)
	{
		debug(LOG_ERROR, "sound_LoadTrackFromFile: PHYSFS_openRead(\"%s\") failed with error: %s\n", fileName,
		      physfsError());
	}
	return file;
}

// fseek semantics over a file: the new position, or -1.
int64_t seekFile(PHYSFS_Io *file, int64_t offset, int origin)
{
	int64_t position;
	switch (origin)
	{
	case SEEK_SET:
		position = offset;
		break;
	case SEEK_CUR:
	{
		const PHYSFS_sint64 current = file->tell(file);
		if (current < 0)
		{
			return -1;
		}
		position = current + offset;
		break;
	}
	case SEEK_END:
	{
		const PHYSFS_sint64 length = file->length(file);
		if (length < 0)
		{
			return -1;
		}
		position = length + offset;
		break;
	}
	default:
		return -1;
	}
	// A negative position is refused before the cast, which would turn it into a huge unsigned
	// one. In a file of 1000 bytes, offset -100 from SEEK_END gives 900, and -1001 gives -1 and
	// fails. PhysicsFS answers 0 when the seek itself fails.
	if (position < 0 || file->seek(file, PHYSFS_uint64(position)) == 0)
	{
		return -1;
	}
	return position;
}

// Vorbis callbacks: the data source is the file handle.
size_t vx_ogg_read(void *ptr, size_t size, size_t nmemb, void *datasource)
{
	auto *file = static_cast<PHYSFS_Io *>(datasource);
	ASSERT_OR_RETURN(0, file != nullptr, "Bad PhysicsFS file handle passed in");
	const size_t readLen = size * nmemb;
	ASSERT_OR_RETURN(0, readLen <= UINT32_MAX, "readLen (%zu) exceeds PHYSFS_uint32::max", readLen);
	const PHYSFS_sint64 read = file->read(file, ptr, readLen);
	// A failed read answers 0 bytes: the library takes the count as unsigned, and -1 would move its buffer's fill
	// mark backwards.
	return read < 0 ? 0 : size_t(read);
}

int vx_ogg_seek(void *datasource, ogg_int64_t offset, int whence)
{
	auto *file = static_cast<PHYSFS_Io *>(datasource);
	ASSERT_OR_RETURN(-1, file != nullptr, "Bad PhysicsFS file handle passed in");
	const int64_t position = seekFile(file, offset, whence);
	// libvorbisfile takes -1 as failure, so a large position must not turn into it: 4294967295
	// cast to int would be -1. The cap at INT_MAX keeps every success non-negative; the library
	// gets the real position from vx_ogg_tell.
	return position < 0 ? -1 : int(std::min<int64_t>(position, INT_MAX));
}

long vx_ogg_tell(void *datasource)
{
	auto *file = static_cast<PHYSFS_Io *>(datasource);
	ASSERT_OR_RETURN(-1, file != nullptr, "Bad PhysicsFS file handle passed in");
	return long(file->tell(file));
}

// Owns the open file behind an Opus decoder and closes it when destroyed. The handle must not be
// null, since the destructor uses it unchecked.
class VxAudioDataPhysFSHandle : public VXAudioDataResourceInterface
{
public:
	VxAudioDataPhysFSHandle(PHYSFS_Io *handle, std::string fileName) : handle(handle), fileName(std::move(fileName))
	{
	}
	~VxAudioDataPhysFSHandle() override
	{
		debug(LOG_VX, "Closing: %s", fileName.c_str());
		handle->destroy(handle);
	}
	PHYSFS_Io *handle;
	std::string fileName;
};

// Owns the whole file's bytes. position stays between 0 and data.size(), which vx_opus_membuf_read
// relies on when it subtracts.
class VXAudioDataMemoryBuffer : public VXAudioDataResourceInterface
{
public:
	std::vector<uint8_t> data;
	size_t position = 0;
};

int vx_opus_physfs_read(void *source, unsigned char *ptr, int nbytes)
{
	auto *data = static_cast<VxAudioDataPhysFSHandle *>(source);
	ASSERT_OR_RETURN(-1, data != nullptr, "NULL decoder passed!");
	ASSERT_OR_RETURN(-1, data->handle != nullptr, "Bad PhysicsFS file handle passed in");
	ASSERT_OR_RETURN(-1, nbytes >= 0, "readLen (%i) exceeds PHYSFS_uint32::max", nbytes);
	// libopusfile wants a negative count for a failed read and 0 at the end, so PhysicsFS's -1 is
	// passed on as it is, unlike in vx_ogg_read.
	return int(data->handle->read(data->handle, ptr, PHYSFS_uint64(nbytes)));
}

int vx_opus_physfs_seek(void *source, opus_int64 offset, int whence)
{
	auto *data = static_cast<VxAudioDataPhysFSHandle *>(source);
	ASSERT_OR_RETURN(-1, data != nullptr, "NULL decoder passed!");
	ASSERT_OR_RETURN(-1, data->handle != nullptr, "Bad PhysicsFS file handle passed in");
	// Success is 0 here and not the position, as libopusfile expects.
	return seekFile(data->handle, offset, whence) < 0 ? -1 : 0;
}

opus_int64 vx_opus_physfs_tell(void *source)
{
	auto *data = static_cast<VxAudioDataPhysFSHandle *>(source);
	ASSERT_OR_RETURN(-1, data != nullptr, "NULL decoder passed!");
	ASSERT_OR_RETURN(-1, data->handle != nullptr, "Bad PhysicsFS file handle passed in");
	return data->handle->tell(data->handle);
}

int vx_opus_membuf_read(void *source, unsigned char *ptr, int nbytes)
{
	auto *data = static_cast<VXAudioDataMemoryBuffer *>(source);
	ASSERT_OR_RETURN(-1, data != nullptr, "NULL decoder passed!");
	if (nbytes < 0)
	{
		return -1;
	}
	// Near the end the read is short: with 1000 bytes and position 900, a request for 256 copies
	// 100, and the next one returns 0, which libopusfile takes as the end of the data.
	const size_t count = std::min(size_t(nbytes), data->data.size() - data->position);
	if (count > 0) // an empty buffer has no storage to copy from
		std::memcpy(ptr, data->data.data() + data->position, count);
	data->position += count;
	return int(count);
}

int vx_opus_membuf_seek(void *source, opus_int64 offset, int whence)
{
	auto *data = static_cast<VXAudioDataMemoryBuffer *>(source);
	ASSERT_OR_RETURN(-1, data != nullptr, "NULL decoder passed!");
	int64_t position;
	switch (whence)
	{
	case SEEK_SET:
		position = offset;
		break;
	case SEEK_CUR:
		position = int64_t(data->position) + offset;
		break;
	case SEEK_END:
		position = int64_t(data->data.size()) + offset;
		break;
	default:
		return -1;
	}
	// A position equal to the size is allowed, because libopusfile seeks to the end to learn the
	// length. A refused seek leaves the old position in place.
	if (position < 0 || uint64_t(position) > data->data.size())
	{
		return -1;
	}
	data->position = size_t(position);
	return 0;
}

opus_int64 vx_opus_membuf_tell(void *source)
{
	auto *data = static_cast<VXAudioDataMemoryBuffer *>(source);
	ASSERT_OR_RETURN(-1, data != nullptr, "NULL decoder passed!");
	return opus_int64(data->position);
}

// Null for a code not listed; fromFilename then returns null without a reason in the log.
const char *vorbisOpenError(int result)
{
	switch (result)
	{
	case OV_EREAD:
		return "A read from media returned an error.";
	case OV_ENOTVORBIS:
		return "Bitstream does not contain any Vorbis data.";
	case OV_EVERSION:
		return "Vorbis version mismatch.";
	case OV_EBADHEADER:
		return "Invalid Vorbis bitstream header.";
	case OV_EFAULT:
		return "Internal logic fault; indicates a bug or heap/stack corruption.";
	default:
		return nullptr;
	}
}

const char *opusOpenError(int code)
{
	switch (code)
	{
	case OP_EREAD:
		return "An underlying read, seek, or tell operation failed when it should have succeeded, or we failed to "
		       "find data in the stream we had seen before.";
	case OP_EFAULT:
		return "There was a memory allocation failure, or an internal library error.";
	case OP_EIMPL:
		return "The stream used a feature that is not implemented, such as an unsupported channel family.";
	case OP_EINVAL:
		return "seek() was implemented and succeeded on this source, but tell() did not, or the starting position "
		       "indicator was not equal to _initial_bytes.";
	case OP_ENOTFORMAT:
		return "The stream contained a link that did not have any logical Opus streams in it.";
	case OP_EBADHEADER:
		return "A required header packet was not properly formatted, contained illegal values, or was missing "
		       "altogether.";
	case OP_EVERSION:
		return "An ID header contained an unrecognized version number.";
	case OP_EBADLINK:
		return "We failed to find data we had seen before after seeking.";
	case OP_EBADTIMESTAMP:
		return "The first or last timestamp in a link failed basic validity checks.";
	default:
		return nullptr;
	}
}

// Separate from opusOpenError because libopusfile gives the same codes other meanings while
// decoding: OP_EINVAL, for one, is about seek and tell when opening but about a partly open stream
// here.
const char *opusDecodeError(int code)
{
	switch (code)
	{
	case OP_HOLE:
		return "There was a hole in the data, and some samples may have been skipped. Call this function again to "
		       "continue decoding past the hole.";
	case OP_EREAD:
		return "An underlying read operation failed. This may signal a truncation attack from an <https:> source.";
	case OP_EFAULT:
		return "An internal memory allocation failed.";
	case OP_EIMPL:
		return "An unseekable stream encountered a new link that used a feature that is not implemented, such as an "
		       "unsupported channel family.";
	case OP_EINVAL:
		return "The stream was only partially open.";
	case OP_ENOTFORMAT:
		return "An unseekable stream encountered a new link that did not have any logical Opus streams in it. ";
	case OP_EBADHEADER:
		return "An unseekable stream encountered a new link with a required header packet that was not properly "
		       "formatted, contained illegal values, or was missing altogether.";
	case OP_EVERSION:
		return "An unseekable stream encountered a new link with an ID header that contained an unrecognized "
		       "version number.";
	case OP_EBADPACKET:
		return "Failed to properly decode the next packet.";
	case OP_EBADLINK:
		return "We failed to find data we had seen before.";
	case OP_EBADTIMESTAMP:
		return "An unseekable stream encountered a new link with a starting timestamp that failed basic validity "
		       "checks.";
	default:
		return nullptr;
	}
}
} // namespace

// What libvorbisfile works on. It lives on the heap and is handed over by pointer, since
// OggVorbis_File holds pointers into itself and must not be moved. file stays null until the open
// has succeeded.
struct VXVorbisDecoder::State
{
	PHYSFS_Io *file = nullptr;
	OggVorbis_File vorbis{};
	~State()
	{
		// Frees the library's state first; with no close callback given, ov_clear leaves the file
		// open for the destroy below.
		ov_clear(&vorbis);
		if (file != nullptr)
		{
			file->destroy(file);
		}
	}
};

VXVorbisDecoder::VXVorbisDecoder(size_t totalSeconds, int channels, size_t rate, std::unique_ptr<State> state)
    : totalSeconds(totalSeconds), channelCount(channels), rate(rate), state(std::move(state))
{
}

// Defined here because State is incomplete in the header, and unique_ptr needs the whole type to
// delete it.
VXVorbisDecoder::~VXVorbisDecoder() = default;

std::unique_ptr<VXVorbisDecoder> VXVorbisDecoder::fromFilename(const char *fileName)
{
	PHYSFS_Io *file = openForReading(fileName);
	if (file == nullptr)
	{
		return nullptr;
	}
	const ov_callbacks callbacks{vx_ogg_read, vx_ogg_seek, nullptr, vx_ogg_tell};
	auto state = std::make_unique<State>();
	const int result = ov_open_callbacks(file, &state->vorbis, nullptr, 0, callbacks);
	if (result < 0)
	{
		// A failed open leaves nothing for ov_clear to free, and the file is ours to close.
		state->vorbis = OggVorbis_File{};
		file->destroy(file);
		if (const char *text = vorbisOpenError(result))
		{
			debug(LOG_ERROR, "%s", text);
		}
		return nullptr;
	}
	// From here on state owns the file, so each early return below closes it.
	state->file = file;
	// The -1 asks for the current link. Channel count and rate are read once here and hold for the
	// decoder's whole life.
	const vorbis_info *info = ov_info(&state->vorbis, -1);
	if (info == nullptr)
	{
		debug(LOG_ERROR, "ov_info failed on %s", fileName);
		return nullptr;
	}
	if (!ov_seekable(&state->vorbis))
	{
		debug(LOG_ERROR, "Expecting file to be seekable %s", fileName);
		return nullptr;
	}
	const double seconds = ov_time_total(&state->vorbis, -1);
	if (seconds == OV_EINVAL)
	{
		debug(LOG_ERROR,
		      "%s: the argument was invalid.The requested bitstream did not exist or the bitstream is nonseekable.",
		      fileName);
		return nullptr;
	}
	if (ov_bitrate(&state->vorbis, -1) == -1)
	{
		debug(LOG_ERROR, "bitrate failed");
		return nullptr;
	}
	const int channels = info->channels;
	const size_t rate = size_t(info->rate);
	// Fractions are cut off, so 183.7 seconds become 183, and a negative length becomes 0.
	return std::unique_ptr<VXVorbisDecoder>(
	    new VXVorbisDecoder(size_t(seconds > 0 ? seconds : 0), channels, rate, std::move(state)));
}

// Fills as much of the buffer as the data allows, since one ov_read gives at most one packet's
// samples. At the end the last chunk is short and the following call returns 0. An error returns
// nothing, even when earlier reads had already written bytes.
std::optional<size_t> VXVorbisDecoder::decode(uint8_t *buffer, size_t bufferSize)
{
	size_t written = 0;
	while (written < bufferSize)
	{
		const size_t spaceLeft = bufferSize - written;
		ASSERT_OR_RETURN(std::nullopt, spaceLeft <= size_t(INT_MAX), "spaceLeft (%zu) exceeds int::max", spaceLeft);
		int section = 0;
		const long result = ov_read(&state->vorbis, reinterpret_cast<char *>(buffer + written), int(spaceLeft),
		                            0 /* little-endian */, 2 /* 16-bit */, 1 /* signed */, &section);
		if (result == 0)
		{
			break;
		}
		if (result < 0)
		{
			switch (result)
			{
			case OV_EBADLINK:
				debug(LOG_ERROR,
				      "invalid stream section was supplied to libvorbisfile, or the requested link is corrupt, at %zu",
				      written);
				break;
			case OV_EINVAL:
				debug(LOG_ERROR,
				      "initial file headers couldn't be read or are corrupt, or that the initial open call for vf "
				      "failed, at %zu",
				      written);
				break;
			case OV_HOLE:
				debug(LOG_ERROR, "error decoding from OggVorbis file: there was an interruption in the data, at %zu",
				      written);
				break;
			default:
				ASSERT(false, "unexpected error while decoding: %i", int(result));
				break;
			}
			return std::nullopt;
		}
		written += size_t(result);
	}
	return written;
}

struct VXOpusDecoder::Callbacks
{
	OpusFileCallbacks callbacks;
};

VXOpusDecoder::VXOpusDecoder(void *file, std::unique_ptr<VXAudioDataResourceInterface> source)
    : file(file), source(std::move(source))
{
}

VXOpusDecoder::~VXOpusDecoder()
{
	// Runs before the members are destroyed, so the source is still there while libopusfile lets
	// go of it.
	op_free(static_cast<OggOpusFile *>(file));
}

std::unique_ptr<VXOpusDecoder> VXOpusDecoder::fromFilename(const char *fileName, bool readIntoMemory)
{
	std::unique_ptr<VXOpusDecoder> decoder;
	// In memory the file is read once here, and later decoding needs no file access.
	if (readIntoMemory)
	{
		auto memory = std::make_unique<VXAudioDataMemoryBuffer>();
		if (!loadFileToBufferVectorT(fileName, memory->data, false, false))
		{
			debug(LOG_ERROR, "sound_LoadTrackFromFile: Failed to open / read file contents: %s\n", fileName);
			return nullptr;
		}
		// The last callback, close, is null because the source object releases the data itself.
		decoder = openOpusInternal(std::move(memory),
		                           Callbacks{{vx_opus_membuf_read, vx_opus_membuf_seek, vx_opus_membuf_tell, nullptr}});
	}
	else
	{
		PHYSFS_Io *handle = openForReading(fileName);
		if (handle == nullptr)
		{
			return nullptr;
		}
		decoder = openOpusInternal(std::make_unique<VxAudioDataPhysFSHandle>(handle, fileName),
		                           Callbacks{{vx_opus_physfs_read, vx_opus_physfs_seek, vx_opus_physfs_tell, nullptr}});
	}
	if (decoder == nullptr)
	{
		debug(LOG_ERROR, "OP failed to create decoder for %s", fileName);
	}
	return decoder;
}

std::unique_ptr<VXOpusDecoder> VXOpusDecoder::openOpusInternal(std::unique_ptr<VXAudioDataResourceInterface> source,
                                                               const Callbacks &callbacks)
{
	int error = 0;
	// libopusfile keeps the raw source pointer but copies the callback table, so the caller's
	// temporary Callbacks may go afterwards.
	OggOpusFile *file = op_open_callbacks(source.get(), &callbacks.callbacks, nullptr, 0, &error);
	if (file == nullptr)
	{
		if (const char *text = opusOpenError(error))
		{
			debug(LOG_ERROR, "%s", text);
		}
		else
		{
			ASSERT(false, "Unexpected libopusfile error %i", error);
		}
		return nullptr;
	}
	if (op_head(file, -1) == nullptr)
	{
		debug(LOG_ERROR, "OP failed to read header");
		op_free(file);
		return nullptr;
	}
	return std::unique_ptr<VXOpusDecoder>(new VXOpusDecoder(file, std::move(source)));
}

std::optional<size_t> VXOpusDecoder::decode(uint8_t *buffer, size_t bufferSize)
{
	constexpr size_t SCRATCH_VALUES = 11520; // 5760 stereo frames: 120 ms at 48 kHz
	// The loop's target is in bytes and at most 11520. With a buffer of 16384 and packets of 960
	// frames, each read adds 3840 bytes and three end the loop, so a chunk can be shorter than the
	// buffer while more data follows.
	const size_t wanted = std::min(bufferSize, SCRATCH_VALUES);
	size_t written = 0;
	std::array<opus_int16, SCRATCH_VALUES> scratch;
	while (written < wanted)
	{
		const size_t spaceLeft = bufferSize - written;
		ASSERT_OR_RETURN(std::nullopt, spaceLeft <= size_t(INT_MAX), "spaceLeft (%zu) exceeds int::max", spaceLeft);
		// Counts 16-bit values for both channels: 16384 free bytes allow 8192 values, or 4096
		// frames. The room is taken from the full buffer, so a large packet may pass the target
		// but not the buffer's end.
		const int values = int(std::min(SCRATCH_VALUES, spaceLeft / 2));
		// A stereo frame needs two values, so a buffer under 4 bytes yields 0, the same answer as
		// at the end.
		if (values < 2)
		{
			break;
		}
		const int frames = op_read_stereo(static_cast<OggOpusFile *>(file), scratch.data(), values);
		if (frames == 0)
		{
			break;
		}
		if (frames < 0)
		{
			if (const char *text = opusDecodeError(frames))
			{
				debug(LOG_ERROR, "%s", text);
			}
			else
			{
				ASSERT(false, "Unexpected Opus error %i", frames);
			}
			return std::nullopt;
		}
		const size_t bytes = size_t(frames) * 2 * sizeof(opus_int16);
		std::memcpy(buffer + written, scratch.data(), bytes);
		written += bytes;
	}
	return written;
}

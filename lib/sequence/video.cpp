// The video player: Ogg demultiplexing, Theora and Vorbis decoding, a wall clock that paces the frames (a late
// frame is dropped, but one is shown at least every second), the frame converted from YUV 4:2:0 into one texture,
// and the sound queued on two recycled OpenAL buffers of up to a second each.
#include "lib/sequence/video.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/ivis_opengl/gfxdrawable.h"
#include "lib/ivis_opengl/ivimage.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/sound/audio.h"
#include "lib/sound/track.h"

#include <AL/al.h>
#include <glm/gtc/matrix_transform.hpp>
#include <ogg/ogg.h>
#include <physfs.h>
#include <theora/theora.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <sys/time.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{
// The most that one buffer_data call hands to the Ogg layer.
constexpr size_t READ_CHUNK = 262144;
// The side of the square texture. A frame fills its top left corner, so this is also the largest
// frame size.
constexpr size_t TEXTURE_SIZE = 1024;

// The player's wall clock, read from the time of day.
struct PlaybackClock
{
	timeval start{}, end{};
	bool stopped = false;

	void reset()
	{
		start = end = {};
		stopped = false;
	}
	void begin()
	{
		stopped = false;
		gettimeofday(&start, nullptr);
	}
	void stop()
	{
		stopped = true;
		gettimeofday(&end, nullptr);
	}
	// While the clock runs, each call takes a new end time; after stop() the value stays fixed.
	double elapsedMilliseconds()
	{
		if (!stopped)
			gettimeofday(&end, nullptr);
		// Whole microseconds in 64 bits, since seconds times a million overflow 32. From 10 s
		// 900000 to 12 s 100000 is 1200000 microseconds, returned as 1200 milliseconds.
		const int64_t micro = (int64_t(end.tv_sec) * 1000000 + end.tv_usec) - (int64_t(start.tv_sec) * 1000000 + start.tv_usec);
		return double(micro) * 0.001;
	}
};

struct Player
{
	// The single player behind the seq_ functions. This flag says that seq_Play has set up the
	// decoders and that seq_Shutdown has something to release; without it seq_Shutdown returns at
	// once.
	bool videoPlaying = false;
	std::shared_ptr<VideoProvider> provider;
	ogg_sync_state sync{};
	ogg_page page{};

	ogg_stream_state theoraStream{};
	theora_info theoraInfo{};
	theora_comment theoraComment{};
	theora_state theoraState{};
	// 0 means the file has no such stream, 1 and 2 that headers are still missing, 3 that decoding
	// can start. Much of the code tests for non-zero to ask whether there is video; vorbisHeaders
	// works the same way for sound.
	int theoraHeaders = 0;

	ogg_stream_state vorbisStream{};
	vorbis_info vorbisInfo{};
	vorbis_comment vorbisComment{};
	vorbis_dsp_state vorbisDsp{};
	vorbis_block vorbisBlock{};
	int vorbisHeaders = 0;

	bool playbackRunning = false;
	// A decoded frame is waiting for its time. No further frame is decoded until it has been
	// shown.
	bool frameReady = false;
	// frameTime and lastFrameShown are in seconds, baseTime is in milliseconds of the clock. -1
	// means that no frame has been decoded yet.
	double frameTime = 0;
	double lastFrameShown = 0;
	double baseTime = -1;
	int frames = 0;
	int dropped = 0;

	std::vector<int16_t> audioBuffer;
	size_t audioCapacity = 0; // bytes
	size_t audioFill = 0;     // bytes
	// The sample buffer is full; decoding of sound stops until audio_write has passed it on.
	bool audioReady = false;
	ALuint source = 0;
	std::array<ALuint, 2> buffers{};
	int buffersInUse = 0;
	ALint sourceState = 0;

	iV_Image VideoFrameBitmap;
	std::unique_ptr<GFX> gfx;
	// Four corners as x, y pairs: top left, top right, bottom left, bottom right. Element 5 is
	// therefore the height.
	std::array<float, 8> displayRect{};
	std::array<float, 2> drawOffset{};
	SCANLINE_MODE scanlineSetting = 0;
	// Turns scanlines off for the current video only, leaving the player's setting alone.
	bool scanlinesOffForVideo = false;
	int activeScanlines = 0;
	PlaybackClock clock;
};
Player player;

// The video pipeline: the textured rectangle of the GFX drawables, drawn over whatever is there.
using VideoPSO = gfx_api::GfxTexturedPipeline<REND_MODE::blend_none>;

double now()
{
	return player.clock.elapsedMilliseconds();
}

// Hands a page to the streams that were found.
void queuePage(ogg_page *page)
{
	// Both streams are offered the page: libogg refuses one whose serial number belongs to another
	// stream, so it ends up in the right one.
	if (player.theoraHeaders != 0)
		ogg_stream_pagein(&player.theoraStream, page);
	if (player.vorbisHeaders != 0)
		ogg_stream_pagein(&player.vorbisStream, page);
}

void readMoreData()
{
	player.provider->buffer_data(&player.sync);
	// One chunk can complete several pages, so they are drained here. The start of an unfinished
	// page stays in the sync layer until more data comes.
	while (ogg_sync_pageout(&player.sync, &player.page) > 0)
		queuePage(&player.page);
}

void audio_open()
{
	// One second of 16-bit samples: 2 channels at 44100 Hz take 176400 bytes, which is 88200
	// samples.
	player.audioCapacity = size_t(player.vorbisInfo.channels) * size_t(player.vorbisInfo.rate) * 2;
	player.audioBuffer.assign(player.audioCapacity / 2, 0);
	alGenSources(1, &player.source);
	sound_GetError();
	alGenBuffers(2, player.buffers.data());
	sound_GetError();
	player.buffersInUse = 0;
	alSourcef(player.source, AL_GAIN, sound_GetVoiceVolume());
	sound_GetError();
}

void audio_write()
{
	ALint processed = 0;
	alGetSourcei(player.source, AL_BUFFERS_PROCESSED, &processed);
	sound_GetError();
	// Nothing to queue, or both buffers still hold sound that has not been played. The samples
	// then stay where they are for a later update.
	if (player.audioFill == 0 || (processed == 0 && player.buffersInUse >= 2))
		return;
	ALuint target = 0;
	if (player.buffersInUse == 0)
		target = player.buffers[0];
	else if (player.buffersInUse == 1)
		target = player.buffers[1];
	else
	{
		// Both buffers are in the queue and at least one has been played, so the oldest is taken
		// back and refilled.
		alSourceUnqueueBuffers(player.source, 1, &target);
		sound_GetError();
		debug(LOG_VIDEO, "Audio sync");
	}
	const ALenum format = player.vorbisInfo.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
	alBufferData(target, format, player.audioBuffer.data(), ALsizei(player.audioFill), ALsizei(player.vorbisInfo.rate));
	sound_GetError();
	alSourceQueueBuffers(player.source, 1, &target);
	sound_GetError();
	// Counts 0, 1, 2 and then stays at 2, because a recycled buffer does not add to the queue.
	player.buffersInUse = std::min(player.buffersInUse, 1) + 1;
	// OpenAL stops a source that runs out of buffers, so it is started again here, not just the
	// first time. The state is the one seq_Update read in this frame.
	if (player.sourceState != AL_PLAYING)
	{
		debug(LOG_VIDEO, "starting source\n");
		alSourcePlay(player.source);
		sound_GetError();
	}
	// Lets decodeAudio fill the buffer from the start again; OpenAL has copied the data.
	player.audioReady = false;
	player.audioFill = 0;
}

void decodeAudio()
{
	while (player.vorbisHeaders != 0 && !player.audioReady)
	{
		float **pcm = nullptr;
		// Samples already decoded are taken first. A new packet is fetched only when none are
		// left.
		const int n = vorbis_synthesis_pcmout(&player.vorbisDsp, &pcm);
		if (n > 0)
		{
			const int channels = player.vorbisInfo.channels;
			// Room in samples per channel: with 176400 bytes of capacity and 176000 filled, 400
			// bytes are 200 samples, or 100 for each of two channels.
			const int room = std::max(0, int((player.audioCapacity - player.audioFill) / 2) / channels);
			const int m = std::min(n, room);
			int16_t *out = player.audioBuffer.data() + player.audioFill / 2;
			for (int i = 0; i < m; ++i)
				for (int c = 0; c < channels; ++c)
				{
					// Vorbis can return values slightly beyond -1 to 1; without the clamp they
					// would wrap round and crackle.
					const float v = std::nearbyint(pcm[c][i] * 32767.f);
					*out++ = int16_t(std::clamp(v, -32768.f, 32767.f));
				}
			// Reports just the samples copied, so what did not fit is returned again by the next
			// call.
			vorbis_synthesis_read(&player.vorbisDsp, m);
			player.audioFill += size_t(m) * size_t(channels) * 2;
			if (player.audioFill == player.audioCapacity)
				player.audioReady = true;
			if (m == 0)
				break; // no room yet: the buffer waits for the source
			continue;
		}
		ogg_packet packet;
		if (ogg_stream_packetout(&player.vorbisStream, &packet) <= 0)
			break;
		// Not every packet holds sound; one that libvorbis rejects is skipped and the loop goes
		// on.
		if (vorbis_synthesis(&player.vorbisBlock, &packet) == 0)
			vorbis_synthesis_blockin(&player.vorbisDsp, &player.vorbisBlock);
	}
}

void decodeVideo()
{
	while (player.theoraHeaders != 0 && !player.frameReady)
	{
		ogg_packet packet;
		if (ogg_stream_packetout(&player.theoraStream, &packet) <= 0)
			break;
		theora_decode_packetin(&player.theoraState, &packet);
		player.frameTime = theora_granule_time(&player.theoraState, player.theoraState.granulepos);
		// Playing time starts with the first decoded frame, so the time spent on opening and
		// reading headers does not make it late.
		if (player.baseTime == -1)
			player.baseTime = now();
		const double t = (now() - player.baseTime) * 0.001;
		// At 5.0 s a frame due at 4.9 s is late. It is dropped if the last one was shown at 4.5 s,
		// but kept if that was at 3.9 s, because more than a second has passed. Dropped frames are
		// still decoded, since later ones build on them.
		if (player.frameTime >= (now() - player.baseTime) * 0.001 || t - player.lastFrameShown >= 1.0)
		{
			player.frameReady = true;
			++player.frames;
		}
		else
			++player.dropped;
	}
}

uint8_t clampByte(int v)
{
	// The integer colour sums below can leave 0 to 255, and a plain cast would wrap them.
	return uint8_t(std::clamp(v, 0, 255));
}

void convertFrame()
{
	yuv_buffer yuv;
	theora_decode_YUVout(&player.theoraState, &yuv);
	const int width = int(player.theoraInfo.frame_width), height = int(player.theoraInfo.frame_height);
	if (height == 0 || width < 2)
		return;
	uint8_t *bitmap = player.VideoFrameBitmap.bmp_w();
	const size_t rowBytes = size_t(width) * 4;
	for (int r = 0; r < height; ++r)
	{
		// Rows are found by stride, which can be larger than the width. One U and V value covers
		// two pixels in two rows, hence r / 2 here and the inner loop over k.
		const uint8_t *y = yuv.y + ptrdiff_t(r) * yuv.y_stride;
		const uint8_t *u = yuv.u + ptrdiff_t(r / 2) * yuv.uv_stride;
		const uint8_t *v = yuv.v + ptrdiff_t(r / 2) * yuv.uv_stride;
		// With scanlines, picture rows take the even rows of the bitmap and the odd ones are
		// filled below.
		uint8_t *row = bitmap + rowBytes * size_t(player.activeScanlines ? 2 * r : r);
		for (int i = 0; i < width / 2; ++i)
		{
			const int U = u[i], V = v[i];
			for (int k = 0; k < 2; ++k)
			{
				const int Y = y[2 * i + k];
				uint8_t *px = row + size_t(2 * i + k) * 4;
				// Video-range YUV to RGB in 8-bit fixed point. The constants contain the offsets
				// 16 and 128 and half a unit for rounding: with U and V at 128, Y = 16 gives 128
				// >> 8 = 0 and Y = 235 gives 65390 >> 8 = 255.
				px[0] = clampByte((298 * Y + 409 * V - 56992) >> 8);
				px[1] = clampByte((298 * Y - 100 * (U - 128) - ((409 * V - 52352) >> 1) - 4640) >> 8);
				px[2] = clampByte((298 * Y + 516 * U - 70688) >> 8);
				px[3] = 255;
			}
		}
		if (player.activeScanlines)
		{
			uint8_t *below = row + rowBytes;
			for (size_t b = 0; b < size_t(width / 2) * 8; b += 4)
			{
				// Mode 2 puts a black row between the picture rows; any other active mode repeats
				// the row above at half brightness.
				if (player.activeScanlines == 2)
					below[b] = below[b + 1] = below[b + 2] = 0;
				else
				{
					below[b] = row[b] >> 1;
					below[b + 1] = row[b + 1] >> 1;
					below[b + 2] = row[b + 2] >> 1;
				}
				below[b + 3] = 255;
			}
		}
	}
}

void video_draw(bool newFrame)
{
	// Without a new frame the texture still holds the last picture, which is drawn again.
	if (newFrame)
	{
		convertFrame();
		player.gfx->updateTexture(player.VideoFrameBitmap);
	}
	// Pixel coordinates with the origin at the top left. The rectangle starts at (0, 0) and the
	// translation moves it to its place.
	const glm::mat4 transform =
	    glm::ortho(0.f, float(pie_GetRenderWidth()), float(pie_GetRenderHeight()), 0.f, -1.f, 1.f) *
	    glm::translate(glm::mat4(1.f), glm::vec3(player.drawOffset[0], player.drawOffset[1], 0.f));
	VideoPSO &pipeline = VideoPSO::instance();
	pipeline.use();
	gfx_api::constant_buffer_type<SHADER_GFX_TEXT> block{};
	block.transform_matrix = transform;
	block.colour = glm::vec4(1.f);
	block.texture = 0;
	pipeline.set_constants(block);
	player.gfx->draw();
}

void seq_UploadVideoQuad()
{
	// The part of the texture the frame covers: 640 x 480 gives 0.625 and 0.46875, and with
	// scanlines the doubled height gives 0.9375.
	const float w = float(player.theoraInfo.frame_width) / float(TEXTURE_SIZE);
	const float f = player.scanlinesOffForVideo ? 1.f : (player.scanlineSetting != 0 ? 2.f : 1.f);
	const float h = float(player.theoraInfo.frame_height) * f / float(TEXTURE_SIZE);
	const float coords[8] = {0, 0, w, 0, 0, h, w, h};
	player.gfx->buffers(4, player.displayRect.data(), coords);
}

void Allocate_videoFrame()
{
	// Depends on scanlinesOffForVideo, so prepareTheora has to decide that first. convertFrame
	// relies on the same value for the layout of the rows.
	player.activeScanlines = player.scanlinesOffForVideo ? 0 : player.scanlineSetting;
	const uint32_t width = player.theoraInfo.frame_width;
	const uint32_t height = player.theoraInfo.frame_height * (player.activeScanlines ? 2 : 1);
	player.VideoFrameBitmap.allocate(width, height, 4, true);
	const size_t expected_size = size_t(width) * height * 4;
	ASSERT(player.VideoFrameBitmap.data_size() == expected_size, "Allocated size does not match expected size!");
}

// Stream discovery: beginning-of-stream pages name the streams; the first data page ends it.
void discoverStreams()
{
	while (!player.playbackRunning)
	{
		// The data ended before a data page was found; the headers seen until then remain counted.
		if (player.provider->buffer_data(&player.sync) == 0)
			return;
		while (ogg_sync_pageout(&player.sync, &player.page) > 0)
		{
			if (!ogg_page_bos(&player.page))
			{
				// This page has already left the sync layer, so it must be queued here or its
				// packets would be lost. Pages after it wait for readRemainingHeaders.
				queuePage(&player.page);
				player.playbackRunning = true;
				break;
			}
			ogg_stream_state scratch;
			ogg_stream_init(&scratch, ogg_page_serialno(&player.page));
			ogg_stream_pagein(&scratch, &player.page);
			// A broken beginning page may hold no whole packet: such a stream is ignored rather than its
			// unset packet handed to the decoders.
			ogg_packet packet{};
			if (ogg_stream_packetout(&scratch, &packet) != 1)
				ogg_stream_clear(&scratch);
			else if (player.theoraHeaders == 0 && theora_decode_header(&player.theoraInfo, &player.theoraComment, &packet) >= 0)
			{
				// The copy takes over the buffers of scratch, so scratch must not be cleared on
				// this path. The other paths clear it, among them the one for a second stream of
				// the same kind.
				player.theoraStream = scratch;
				player.theoraHeaders = 1;
			}
			else if (player.vorbisHeaders == 0 &&
			         vorbis_synthesis_headerin(&player.vorbisInfo, &player.vorbisComment, &packet) >= 0)
			{
				player.vorbisStream = scratch;
				player.vorbisHeaders = 1;
			}
			else
				ogg_stream_clear(&scratch);
		}
	}
}

bool readRemainingHeaders()
{
	// Both codecs begin with three header packets. A count of 0 means there is no such stream, and
	// nothing is waited for.
	auto headerWanted = [](int count) { return count == 1 || count == 2; };
	while (headerWanted(player.theoraHeaders) || headerWanted(player.vorbisHeaders))
	{
		ogg_packet packet;
		int result = 0;
		// Stops after the third header, so that the first data packet stays in the stream for
		// decoding. A result of 0 means another page is needed, a negative one a gap in the data.
		while (headerWanted(player.theoraHeaders) && (result = ogg_stream_packetout(&player.theoraStream, &packet)) != 0)
		{
			if (result < 0 || theora_decode_header(&player.theoraInfo, &player.theoraComment, &packet) != 0)
			{
				debug(LOG_ERROR, "Error parsing Theora stream headers; corrupt stream?\n");
				return false;
			}
			++player.theoraHeaders;
		}
		while (headerWanted(player.vorbisHeaders) && (result = ogg_stream_packetout(&player.vorbisStream, &packet)) != 0)
		{
			if (result < 0 || vorbis_synthesis_headerin(&player.vorbisInfo, &player.vorbisComment, &packet) != 0)
			{
				debug(LOG_ERROR, "Error parsing Vorbis stream headers; corrupt stream?\n");
				return false;
			}
			++player.vorbisHeaders;
		}
		// Pages already read are used up before more data is requested.
		if (ogg_sync_pageout(&player.sync, &player.page) > 0)
			queuePage(&player.page);
		else if (player.provider->buffer_data(&player.sync) == 0)
		{
			debug(LOG_ERROR, "End of file while searching for codec headers.\n");
			return false;
		}
	}
	return true;
}

bool prepareTheora()
{
	if (player.theoraInfo.frame_width > TEXTURE_SIZE || player.theoraInfo.frame_height > TEXTURE_SIZE)
	{
		debug(LOG_ERROR, "Video size too large, must be below %zu x %zu!", TEXTURE_SIZE, TEXTURE_SIZE);
		return false;
	}
	if (player.theoraInfo.pixelformat != OC_PF_420)
	{
		debug(LOG_ERROR, "Video not in YUV420 format!");
		return false;
	}
	iV_Image black;
	black.allocate(TEXTURE_SIZE, TEXTURE_SIZE, 4, true);
	// Doubled rows must fit both the texture and the display area: a frame 576 high would need
	// 1152 rows of 1024, and one 480 high needs 960, too many for an area 480 high. The display
	// area should thus be set before seq_Play.
	if (2 * player.theoraInfo.frame_height > TEXTURE_SIZE ||
	    float(2 * player.theoraInfo.frame_height) > player.displayRect[5])
		player.scanlinesOffForVideo = true;
	Allocate_videoFrame();
	// The texture starts full size and black, so drawing before the first converted frame shows
	// black.
	player.gfx->makeCompatibleTexture(&black, "mem::blackframe");
	player.gfx->updateTexture(black);
	return true;
}
} // namespace

PhysFSVideoProvider::~PhysFSVideoProvider()
{
	// A file of an archive is closed only while the file system is up (after it has gone, the handle is gone too).
	if (mFile)
		mFile->destroy(mFile);
}

bool PhysFSVideoProvider::seek_begin()
{
	return mFile && mFile->seek(mFile, 0) != 0;
}

int PhysFSVideoProvider::buffer_data(ogg_sync_state *sync)
{
	if (!mFile)
		return 0;
	// This only reserves room. Data counts once ogg_sync_wrote is called, so returning early adds
	// nothing to the stream.
	char *buffer = ogg_sync_buffer(sync, long(READ_CHUNK));
	const PHYSFS_sint64 read = mFile->read(mFile, buffer, READ_CHUNK);
	// A read error ends the data: taken as data, it would keep the player waiting for more forever.
	if (read <= 0)
		return 0;
	ogg_sync_wrote(sync, long(read));
	return int(read);
}

bool PhysFSVideoProvider::end_of_data() const
{
	return !mFile || vxStreamAtEnd(mFile);
}

bool MemoryBufferVideoProvider::seek_begin()
{
	mPosition = 0;
	return true;
}

int MemoryBufferVideoProvider::buffer_data(ogg_sync_state *sync)
{
	if (!mData || mData->empty() || mPosition >= mData->size())
		return 0;
	// 600000 bytes are handed over as 262144, 262144 and 75712; the call after that returns 0.
	const size_t count = std::min(mData->size() - mPosition, READ_CHUNK);
	char *buffer = ogg_sync_buffer(sync, long(count));
	std::memcpy(buffer, mData->data() + mPosition, count);
	mPosition += count;
	ogg_sync_wrote(sync, long(count));
	return int(count);
}

bool MemoryBufferVideoProvider::end_of_data() const
{
	return !mData || mPosition >= mData->size();
}

bool seq_Play(std::shared_ptr<VideoProvider> provider)
{
	if (debugPartEnabled[LOG_VIDEO])
		debug(LOG_VIDEO, "starting playback of: %s", provider ? provider->name().c_str() : "");
	// There is one set of decoder state, and initialising it again without a shutdown would leak
	// what it holds.
	if (player.videoPlaying)
	{
		debug(LOG_VIDEO, "previous movie is not yet finished");
		seq_Shutdown();
	}
	debug(LOG_VIDEO, "seq_InitOgg");
	// baseTime and lastFrameShown are missing here because seq_Shutdown resets them.
	player.playbackRunning = false;
	player.theoraHeaders = player.vorbisHeaders = 0;
	player.videoPlaying = false;
	player.scanlinesOffForVideo = false;
	player.frameReady = false;
	player.frameTime = 0;
	player.frames = player.dropped = 0;
	player.audioFill = 0;
	player.audioReady = false;
	ogg_sync_init(&player.sync);
	vorbis_info_init(&player.vorbisInfo);
	vorbis_comment_init(&player.vorbisComment);
	theora_comment_init(&player.theoraComment);
	theora_info_init(&player.theoraInfo);
	player.clock.reset();
	player.clock.begin();
	// Until the player owns the provider, a refusal must release what was set up here.
	auto refuse = [] {
		if (player.vorbisHeaders != 0)
			ogg_stream_clear(&player.vorbisStream);
		if (player.theoraHeaders != 0)
			ogg_stream_clear(&player.theoraStream);
		vorbis_comment_clear(&player.vorbisComment);
		vorbis_info_clear(&player.vorbisInfo);
		theora_comment_clear(&player.theoraComment);
		theora_info_clear(&player.theoraInfo);
		ogg_sync_clear(&player.sync);
		player.gfx.reset();
		player.theoraHeaders = player.vorbisHeaders = 0;
		return false;
	};
	if (!provider)
		return refuse();
	player.provider = provider;
	// The same provider is played again when a video loops, so it may be standing at its end.
	provider->seek_begin();
	discoverStreams();
	if (!readRemainingHeaders())
	{
		player.provider.reset();
		return refuse();
	}
	if (player.theoraHeaders != 0)
	{
		// Needs the complete set of headers, hence after readRemainingHeaders.
		theora_decode_init(&player.theoraState, &player.theoraInfo);
		debug(LOG_VIDEO, "Ogg logical stream %x is Theora %dx%d %.02f fps video", unsigned(player.theoraStream.serialno),
		      int(player.theoraInfo.width), int(player.theoraInfo.height),
		      double(player.theoraInfo.fps_numerator) / double(player.theoraInfo.fps_denominator));
		if (player.theoraInfo.width != player.theoraInfo.frame_width ||
		    player.theoraInfo.height != player.theoraInfo.frame_height)
			debug(LOG_VIDEO, "  Frame content is %dx%d with offset (%d,%d)", int(player.theoraInfo.frame_width),
			      int(player.theoraInfo.frame_height), int(player.theoraInfo.offset_x), int(player.theoraInfo.offset_y));
		int maxLevel = 0;
		// Asks the decoder for its highest post-processing level and sets it.
		theora_control(&player.theoraState, TH_DECCTL_GET_PPLEVEL_MAX, &maxLevel, sizeof(maxLevel));
		theora_control(&player.theoraState, TH_DECCTL_SET_PPLEVEL, &maxLevel, sizeof(maxLevel));
	}
	else
	{
		// seq_Shutdown clears these only when there is a Theora stream, so without one they are
		// released now. The same holds for Vorbis below.
		theora_info_clear(&player.theoraInfo);
		theora_comment_clear(&player.theoraComment);
	}
	if (player.vorbisHeaders != 0)
	{
		vorbis_synthesis_init(&player.vorbisDsp, &player.vorbisInfo);
		vorbis_block_init(&player.vorbisDsp, &player.vorbisBlock);
		debug(LOG_VIDEO, "Ogg logical stream %x is Vorbis %d channel %d Hz audio", unsigned(player.vorbisStream.serialno),
		      player.vorbisInfo.channels, int(player.vorbisInfo.rate));
		audio_open();
	}
	else
	{
		vorbis_info_clear(&player.vorbisInfo);
		vorbis_comment_clear(&player.vorbisComment);
	}
	// Created before prepareTheora, which puts the texture into it, and before the rectangle is
	// uploaded.
	player.gfx = std::make_unique<GFX>(GFX_TEXTURE, 2);
	if (player.theoraHeaders != 0 && !prepareTheora())
	{
		// Set up as far as the decoders: the normal shutdown releases it.
		player.videoPlaying = true;
		seq_Shutdown();
		return false;
	}
	seq_UploadVideoQuad();
	player.videoPlaying = true;
	return true;
}

// One step of playback: decode what is at hand, read more data if needed, queue sound, then draw.
// Returns false when nothing is playing or the video has just ended, in which case it has already
// been shut down.
bool seq_Update()
{
	if (!player.videoPlaying)
	{
		debug(LOG_VIDEO, "no movie playing");
		return false;
	}
	decodeAudio();
	decodeVideo();
	// Without a source this stays 0, which counts as not playing.
	player.sourceState = 0;
	if (player.source != 0)
	{
		alGetSourcei(player.source, AL_SOURCE_STATE, &player.sourceState);
		sound_GetError();
	}
	const bool sourcePlaying = player.sourceState == AL_PLAYING;
	bool finished = false;
	// Reading goes on while a frame or a full sound buffer is missing. After the end of the data,
	// a waiting frame still has to be shown before the video can finish.
	if (!player.provider->end_of_data())
	{
		if (!(player.frameReady && player.audioReady))
			readMoreData();
	}
	else if (player.frameReady)
	{
		if (!player.audioReady)
			readMoreData();
	}
	else if (!player.audioReady && player.audioFill == 0)
	{
		// The queued sound is played out before the video ends. With sound disabled audio_write is
		// not called, so leftover samples would never drain; the branch after this one ends the
		// video in that case.
		if (!sourcePlaying)
			finished = true;
		else
			readMoreData();
	}
	else if (audio_Disabled() && !sourcePlaying)
		finished = true;
	else
		readMoreData();
	if (finished)
	{
		// Draws the last picture once more, while the texture still exists, so this frame is not
		// left without one.
		video_draw(false);
		seq_Shutdown();
		debug(LOG_VIDEO, "video finished");
		return false;
	}
	if (player.vorbisHeaders != 0 && player.playbackRunning && !audio_Disabled())
		audio_write();
	if (player.playbackRunning)
	{
		bool newFrame = false;
		if (player.frameReady)
		{
			if (player.baseTime == -1)
				player.baseTime = now();
			// A frame decoded ahead of its time stays ready, and later updates redraw the old
			// picture until the clock reaches it.
			if ((now() - player.baseTime) * 0.001 >= player.frameTime)
			{
				newFrame = true;
				player.lastFrameShown = (now() - player.baseTime) * 0.001;
				player.frameReady = false;
			}
		}
		video_draw(newFrame);
	}
	if (!player.playbackRunning && (player.theoraHeaders == 0 || player.frameReady) &&
	    (player.vorbisHeaders == 0 || player.audioReady))
	{
		debug(LOG_VIDEO, "all buffers ready");
		player.playbackRunning = true;
	}
	// With no more data to come the buffers may never fill, and waiting for them would hold the
	// video forever.
	if (player.provider->end_of_data())
		player.playbackRunning = true;
	return true;
}

void seq_Shutdown()
{
	debug(LOG_VIDEO, "seq_Shutdown");
	if (!player.videoPlaying)
	{
		debug(LOG_VIDEO, "movie is not playing");
		return;
	}
	player.gfx.reset();
	if (player.vorbisHeaders != 0)
	{
		// The block is cleared before the decoder state it belongs to, and the info last because
		// the decoder state refers to it.
		ogg_stream_clear(&player.vorbisStream);
		vorbis_block_clear(&player.vorbisBlock);
		vorbis_dsp_clear(&player.vorbisDsp);
		vorbis_comment_clear(&player.vorbisComment);
		vorbis_info_clear(&player.vorbisInfo);
		// The source goes first: OpenAL refuses to delete buffers that are still queued on one.
		alDeleteSources(1, &player.source);
		alDeleteBuffers(2, player.buffers.data());
		sound_GetError();
		player.audioFill = player.audioCapacity = 0;
		// seq_Update tests for 0 before asking for the state of the source.
		player.source = 0;
		player.buffers = {};
		player.audioBuffer = {};
	}
	if (player.theoraHeaders != 0)
	{
		ogg_stream_clear(&player.theoraStream);
		theora_clear(&player.theoraState);
		theora_comment_clear(&player.theoraComment);
		theora_info_clear(&player.theoraInfo);
		player.VideoFrameBitmap.clear();
	}
	ogg_sync_clear(&player.sync);
	// Drops the player's share only; a caller that holds the provider can start it again.
	player.provider.reset();
	player.videoPlaying = false;
	player.scanlinesOffForVideo = false;
	player.clock.stop();
	// frameTime is kept, because seq_RunFullScreenFrame reads the time once more after the update
	// that ended the video.
	player.lastFrameShown = 0;
	player.baseTime = -1;
	debug(LOG_VIDEO, " **** frames = %d dropped = %d ****", player.frames, player.dropped);
}

void seq_SetDisplayArea(int width, int height, int x, int y)
{
	player.displayRect = {0.f, 0.f, float(width), 0.f, 0.f, float(height), float(width), float(height)};
	player.drawOffset = {float(x), float(y)};
	// Without a drawable the values are just stored, and seq_Play uploads them when it has made
	// one.
	if (player.gfx)
		seq_UploadVideoQuad();
}

void seq_StoreScanlineMode(SCANLINE_MODE mode)
{
	// The frame bitmap takes up the mode when a video starts, in Allocate_videoFrame.
	player.scanlineSetting = mode;
}

SCANLINE_MODE seq_CurrentScanlineMode()
{
	return player.scanlineSetting;
}

double seq_CurrentVideoTime()
{
	// Seconds of the frame decoded last, which may still be waiting to be shown. It is 0 from
	// seq_Play until the first frame.
	return player.frameTime;
}

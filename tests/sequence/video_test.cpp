// The video player and the sequences in a real window: videos are encoded as the tests run (Theora, with Vorbis
// sound where a case needs it), played from memory or from the game data, drawn and read back.
#include "tests/widget/window_fixture.h"

#include "lib/framework/debug.h"
#include "lib/sequence/sequence.h"
#include "lib/sequence/video.h"
#include "lib/online/urlrequest.h"
#include "lib/sdl/vxthreads.h"
#include "tests/framework/log_capture.h"
#include "tests/online/httpsserver.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <SDL3/SDL.h>

#include <cmath>
#include <fstream>
#include <mutex>
#include <thread>

namespace
{
struct VideoSpec
{
	uint32_t width = 64, height = 48; // multiples of 16
	int frames = 10;
	uint8_t y = 81, u = 90, v = 240; // a red
	bool withSound = false;
};

void appendPages(ogg_stream_state &stream, std::vector<char> &out, bool flush)
{
	ogg_page page;
	while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page))
	{
		out.insert(out.end(), page.header, page.header + page.header_len);
		out.insert(out.end(), page.body, page.body + page.body_len);
	}
}

// One Ogg file: the Theora stream's first header alone on its page, then (with sound) the Vorbis one, the
// remaining headers, then the frames and a second of silence-free tone.
std::vector<char> encodeVideo(const VideoSpec &spec)
{
	std::vector<char> out;
	th_info info;
	th_info_init(&info);
	info.frame_width = info.pic_width = spec.width;
	info.frame_height = info.pic_height = spec.height;
	info.fps_numerator = 25;
	info.fps_denominator = 1;
	info.aspect_numerator = info.aspect_denominator = 1;
	info.pixel_fmt = TH_PF_420;
	info.colorspace = TH_CS_UNSPECIFIED;
	info.quality = 48;
	th_enc_ctx *encoder = th_encode_alloc(&info);
	th_comment comment;
	th_comment_init(&comment);
	ogg_stream_state video;
	ogg_stream_init(&video, 1);
	ogg_packet packet;
	th_encode_flushheader(encoder, &comment, &packet);
	ogg_stream_packetin(&video, &packet);
	appendPages(video, out, true);

	vorbis_info vi;
	vorbis_comment vc;
	vorbis_dsp_state vd;
	vorbis_block vb;
	ogg_stream_state audio;
	if (spec.withSound)
	{
		vorbis_info_init(&vi);
		vorbis_encode_init_vbr(&vi, 1, 22050, 0.1f);
		vorbis_comment_init(&vc);
		vorbis_analysis_init(&vd, &vi);
		vorbis_block_init(&vd, &vb);
		ogg_stream_init(&audio, 2);
		ogg_packet id, comm, code;
		vorbis_analysis_headerout(&vd, &vc, &id, &comm, &code);
		ogg_stream_packetin(&audio, &id);
		appendPages(audio, out, true);
		ogg_stream_packetin(&audio, &comm);
		ogg_stream_packetin(&audio, &code);
		appendPages(audio, out, true);
	}
	while (th_encode_flushheader(encoder, &comment, &packet) > 0)
		ogg_stream_packetin(&video, &packet);
	appendPages(video, out, true);

	std::vector<unsigned char> planeY(size_t(spec.width) * spec.height, spec.y);
	std::vector<unsigned char> planeU(size_t(spec.width / 2) * (spec.height / 2), spec.u);
	std::vector<unsigned char> planeV(planeU.size(), spec.v);
	th_ycbcr_buffer planes = {{int(spec.width), int(spec.height), int(spec.width), planeY.data()},
	                          {int(spec.width / 2), int(spec.height / 2), int(spec.width / 2), planeU.data()},
	                          {int(spec.width / 2), int(spec.height / 2), int(spec.width / 2), planeV.data()}};
	for (int f = 0; f < spec.frames; ++f)
	{
		th_encode_ycbcr_in(encoder, planes);
		while (th_encode_packetout(encoder, f == spec.frames - 1, &packet) > 0)
			ogg_stream_packetin(&video, &packet);
		appendPages(video, out, false);
	}
	appendPages(video, out, true);
	if (spec.withSound)
	{
		const int samples = 22050 * spec.frames / 25;
		float **buffer = vorbis_analysis_buffer(&vd, samples);
		for (int i = 0; i < samples; ++i)
			buffer[0][i] = 0.3f * std::sin(float(i) * 0.06f);
		vorbis_analysis_wrote(&vd, samples);
		vorbis_analysis_wrote(&vd, 0);
		while (vorbis_analysis_blockout(&vd, &vb) == 1)
		{
			vorbis_analysis(&vb, nullptr);
			vorbis_bitrate_addblock(&vb);
			ogg_packet audioPacket;
			while (vorbis_bitrate_flushpacket(&vd, &audioPacket))
				ogg_stream_packetin(&audio, &audioPacket);
		}
		appendPages(audio, out, true);
		ogg_stream_clear(&audio);
		vorbis_block_clear(&vb);
		vorbis_dsp_clear(&vd);
		vorbis_comment_clear(&vc);
		vorbis_info_clear(&vi);
	}
	ogg_stream_clear(&video);
	th_comment_clear(&comment);
	th_encode_free(encoder);
	th_info_clear(&info);
	return out;
}

std::shared_ptr<VideoProvider> inMemory(std::vector<char> bytes)
{
	return std::make_shared<MemoryBufferVideoProvider>("test.ogg", std::make_shared<std::vector<char>>(std::move(bytes)));
}

// What the player makes of one colour: the conversion's integer formula.
std::array<int, 3> converted(int Y, int U, int V)
{
	auto c = [](int v) { return std::clamp(v, 0, 255); };
	return {c((298 * Y + 409 * V - 56992) >> 8), c((298 * Y - 100 * (U - 128) - ((409 * V - 52352) >> 1) - 4640) >> 8),
	        c((298 * Y + 516 * U - 70688) >> 8)};
}

class VideoWindow : public WidgetWindowFixture
{
protected:
	void TearDown() override
	{
		seq_ReleaseVideoResources();
		WidgetWindowFixture::TearDown();
	}

	// Plays until the player says it has ended (at most ten seconds), reading one frame back after `shotAfter`.
	std::unique_ptr<iV_Image> playToTheEnd(const std::function<bool()> &frame, std::chrono::milliseconds shotAfter)
	{
		std::unique_ptr<iV_Image> shot;
		const auto start = std::chrono::steady_clock::now();
		bool going = true;
		while (going && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
		{
			if (!shot && std::chrono::steady_clock::now() - start >= shotAfter)
			{
				FrameReadBack back = readBackFrame("video", [&] {
					going = frame();
					pie_ScreenFrameRenderEnd();
					pie_ScreenFrameRenderBegin();
				});
				shot = std::move(back.image);
				continue;
			}
			going = frame();
			pie_ScreenFrameRenderEnd();
			pie_ScreenFrameRenderBegin();
		}
		EXPECT_FALSE(going) << "the video did not end within ten seconds";
		return shot;
	}

	static bool near(const uint8_t *p, const std::array<int, 3> &rgb)
	{
		return std::abs(p[0] - rgb[0]) <= 6 && std::abs(p[1] - rgb[1]) <= 6 && std::abs(p[2] - rgb[2]) <= 6;
	}
};

TEST_F(VideoWindow, AVideoIsDrawnInItsColoursWhereItWasPlacedAndEndsWithItsData)
{
	LogCapture log;
	debugPartEnabled[LOG_VIDEO] = true; // after the capture's start, which sets the parts afresh
	const VideoSpec spec;
	seq_SetDisplayArea(128, 96, 40, 30);
	ASSERT_TRUE(seq_Play(inMemory(encodeVideo(spec))));
	EXPECT_TRUE(log.contains("is Theora 64x48 25.00 fps video"));
	const auto shot = playToTheEnd(seq_Update, std::chrono::milliseconds(150));
	ASSERT_NE(shot, nullptr);
	const auto red = converted(spec.y, spec.u, spec.v);
	EXPECT_TRUE(near(pixelAt(*shot, 40 + 64, 30 + 48), red)) << "inside the video's rectangle";
	EXPECT_TRUE(near(pixelAt(*shot, 41, 31), red));
	EXPECT_FALSE(near(pixelAt(*shot, 30, 20), red)) << "outside it";
	EXPECT_FALSE(near(pixelAt(*shot, 40 + 128 + 10, 30 + 96 + 10), red));
	EXPECT_TRUE(log.contains("video finished"));
	// Every frame was either shown or dropped as late; the counters reach the log.
	const auto &lines = log.lines;
	const auto counters = std::find_if(lines.begin(), lines.end(),
	                                   [](const auto &line) { return line.text.find("**** frames =") != std::string::npos; });
	ASSERT_NE(counters, lines.end());
	int frames = -1, dropped = -1;
	ASSERT_EQ(sscanf(counters->text.c_str() + counters->text.find("frames ="), "frames = %d dropped = %d", &frames,
	                 &dropped),
	          2);
	EXPECT_EQ(frames + dropped, spec.frames);
	EXPECT_GE(frames, 1);
	seq_Shutdown();
	EXPECT_TRUE(log.contains("movie is not playing"));
	EXPECT_FALSE(seq_Update());
}

// With sound off the sound is decoded but never waited for; the video ends with its pictures.
TEST_F(VideoWindow, SoundIsDecodedButNotWaitedForWhileSoundIsOff)
{
	LogCapture log;
	debugPartEnabled[LOG_VIDEO] = true; // after the capture's start, which sets the parts afresh
	VideoSpec spec;
	spec.withSound = true;
	spec.frames = 5;
	seq_SetDisplayArea(64, 48, 0, 0);
	ASSERT_TRUE(seq_Play(inMemory(encodeVideo(spec))));
	EXPECT_TRUE(log.contains("is Vorbis 1 channel 22050 Hz audio"));
	playToTheEnd(seq_Update, std::chrono::hours(1));
	EXPECT_TRUE(log.contains("video finished"));
}

TEST_F(VideoWindow, WhatCannotBePlayedIsRefusedWithItsReason)
{
	VideoSpec wide;
	wide.width = 1040;
	wide.height = 16;
	wide.frames = 1;
	VideoSpec widest = wide;
	widest.width = 1024;
	const std::vector<char> good = encodeVideo(VideoSpec{});
	std::vector<char> brokenHeader = good;
	// The second Theora header (the comment packet) sits on the page after the first; its bytes are garbled.
	const size_t second = std::string(good.begin(), good.end()).find("OggS", 4);
	for (size_t i = second + 40; i < second + 60 && i < brokenHeader.size(); ++i)
		brokenHeader[i] = char(0x5a);
	// A first page that holds only the start of its packet (one too long for a page): no whole packet to test.
	std::vector<char> bosWithoutPacket;
	{
		ogg_stream_state stream;
		ogg_stream_init(&stream, 7);
		std::vector<unsigned char> body(70000, 'a');
		ogg_packet big{};
		big.packet = body.data();
		big.bytes = long(body.size());
		big.b_o_s = 1;
		ogg_stream_packetin(&stream, &big);
		appendPages(stream, bosWithoutPacket, true);
		ogg_stream_clear(&stream);
	}
	const struct
	{
		const char *what;
		std::vector<char> bytes;
		bool plays;
		const char *message;
	} cases[] = {
	    {"a picture 1040 wide", encodeVideo(wide), false, "Video size too large, must be below 1024 x 1024!"},
	    {"a picture 1024 wide", encodeVideo(widest), true, nullptr},
	    {"the first 100 bytes", std::vector<char>(good.begin(), good.begin() + 100), false,
	     "End of file while searching for codec headers."},
	    // A file with neither stream is accepted and ends at once.
	    {"nothing at all", {}, true, nullptr},
	    {"a stream whose first page has no whole packet", bosWithoutPacket, true, nullptr},
	};
	for (const auto &c : cases)
	{
		LogCapture log;
	debugPartEnabled[LOG_VIDEO] = true; // after the capture's start, which sets the parts afresh
		EXPECT_EQ(seq_Play(inMemory(c.bytes)), c.plays) << c.what;
		if (c.message)
		{
			EXPECT_TRUE(log.contains(c.message)) << c.what;
		}
		seq_Shutdown();
	}
	LogCapture log;
	debugPartEnabled[LOG_VIDEO] = true; // after the capture's start, which sets the parts afresh
	EXPECT_FALSE(seq_Play(inMemory(brokenHeader)));
	EXPECT_TRUE(log.contains("corrupt stream?") || log.contains("End of file while searching for codec headers."));
	EXPECT_FALSE(seq_Play(nullptr));
}

TEST(VideoProviders, AMemorySourceHandsOverWholeChunksThenTheRestThenNothing)
{
	ogg_sync_state sync;
	ogg_sync_init(&sync);
	MemoryBufferVideoProvider source("m", std::make_shared<std::vector<char>>(300000, 'x'));
	EXPECT_EQ(source.buffer_data(&sync), 262144);
	EXPECT_FALSE(source.end_of_data());
	EXPECT_EQ(source.buffer_data(&sync), 300000 - 262144);
	EXPECT_TRUE(source.end_of_data());
	EXPECT_EQ(source.buffer_data(&sync), 0);
	EXPECT_TRUE(source.seek_begin());
	EXPECT_FALSE(source.end_of_data());
	MemoryBufferVideoProvider empty("e", nullptr);
	EXPECT_EQ(empty.buffer_data(&sync), 0);
	EXPECT_TRUE(empty.end_of_data());
	ogg_sync_clear(&sync);
}

// A sequence from the game data with a caption file: the caption is drawn over the video while its time runs,
// the video mode is entered and left through the game's hooks, and a missing second video ends the list.
TEST_F(VideoWindow, ASequenceShowsItsTimedCaptionAndAMissingVideoEndsTheList)
{
	std::filesystem::create_directories(writeDir / "sequences");
	std::filesystem::create_directories(writeDir / "sequenceaudio");
	VideoSpec spec;
	spec.frames = 12;
	const std::vector<char> bytes = encodeVideo(spec);
	std::ofstream(writeDir / "sequences" / "intro.ogg", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
	std::ofstream(writeDir / "sequenceaudio" / "intro.txa")
	    << "// a caption for the whole video\n\n40 400 0.0 5.0 \"VEXMOOR\"\nno numbers \"skipped\"\n";
	int mode = 0, entered = 0, left = 0;
	SequenceGameHooks hooks;
	hooks.videoMode = [&] { return mode; };
	hooks.enterVideoPlaybackMode = [&] { ++mode, ++entered; };
	hooks.leaveVideoPlaybackMode = [&] { --mode, ++left; };
	hooks.pendingGameOverResult = [] { return 0; };
	seq_SetGameHooks(hooks);
	seq_setSubtitles(false);

	LogCapture log;
	debugPartEnabled[LOG_VIDEO] = true; // after the capture's start, which sets the parts afresh
	seq_ResetSeqList();
	seq_AddSeqToList("intro.ogg", "", "intro.txa", false);
	seq_AddSeqToList("missing.ogg", "", "", false);
	ASSERT_TRUE(seq_PlayNextSeqInList());
	EXPECT_EQ(entered, 1);
	const auto shot = playToTheEnd(seq_RunFullScreenFrame, std::chrono::milliseconds(100));
	ASSERT_NE(shot, nullptr);
	// FMV mode 0 on 640 x 480: the whole screen, so the video's colour fills it; the caption's letters are white
	// with a dark outline, at (40, 400) of a 640 x 480 layout.
	const auto red = converted(spec.y, spec.u, spec.v);
	EXPECT_TRUE(near(pixelAt(*shot, 320, 100), red));
	int white = 0;
	for (int y = 370; y < 430; ++y)
		for (int x = 40; x < 200; ++x)
		{
			const uint8_t *p = pixelAt(*shot, x, y);
			white += p[0] > 200 && p[1] > 200 && p[2] > 200;
		}
	EXPECT_GT(white, 20) << "the caption is drawn";
	seq_EndFullScreenVideo();
	EXPECT_EQ(left, 0) << "another sequence follows";
	ASSERT_TRUE(seq_HasNextSeq());
	EXPECT_FALSE(seq_PlayNextSeqInList());
	EXPECT_TRUE(log.contains("unable to open 'sequences/missing.ogg' for playback"));
	EXPECT_FALSE(seq_RunFullScreenFrame()) << "the missing video ends in its first frame";
	seq_EndFullScreenVideo();
	EXPECT_EQ(left, 1);
	EXPECT_EQ(mode, 0);
	seq_SetGameHooks({});
	seq_setSubtitles(true);
}

// A line of 256 bytes or more goes to the slot cut before its last space; a line without one there (a caption
// of CJK text, a long word, bytes that are not UTF-8) is cut where the slot ends and its rest continues below,
// never re-added as it was for ever.
TEST_F(VideoWindow, ACaptionTooLongForItsSlotWithoutASpaceIsCutAndContinues)
{
	std::string cjk;
	for (int i = 0; i < 120; ++i)
		cjk += "\xe5\xad\x97"; // three bytes each: byte 255 falls inside one
	const std::vector<std::string> lines = {cjk, std::string(700, 'x'), " " + std::string(300, 'y'), "a " + cjk};
	const auto add = [](const std::string &line)
	{
		seq_ResetSeqList();
		seq_AddSeqToList("intro.ogg", "", "", false);
		EXPECT_TRUE(seq_AddTextForVideo(line.c_str(), 20, 20, 1, 0, 5)) << line.size();
	};
	{
		LogCapture log;
		for (const std::string &line : lines)
			add(line);
		for (const auto &line : log.lines)
			EXPECT_EQ(line.text.find("Assert"), std::string::npos) << "a character cut in two: " << line.text;
	}
	add(std::string(300, '\x80')); // not text at all: repaired where it is measured, and cut all the same
}

// On-demand download from a server the test starts: the first sequence is not in the game data, so it is fetched
// under the base address (each piece of its name encoded) while the loading text shows, then plays from memory; its
// entry goes when it ends. The second was asked for ahead and found nowhere: its sequence ends at once.
TEST_F(VideoWindow, AVideoMissingFromTheDataIsFetchedOverHttpWhileTheLoadingTextShowsThenPlays)
{
	TestCertificateAuthority authority;
	ASSERT_TRUE(authority.ok());
	trustTestAuthority(authority);
	ASSERT_TRUE(vxRegisterMainThreadTaskEvent());
	urlRequestInit();
	VideoSpec spec;
	spec.frames = 12;
	const std::vector<char> bytes = encodeVideo(spec);
	std::mutex pathsMutex;
	std::vector<std::string> paths;
	TestHttpsServer server(authority,
	                       [&](const TestHttpRequest &request)
	                       {
		                       {
			                       std::lock_guard<std::mutex> lock(pathsMutex);
			                       paths.push_back(request.path);
		                       }
		                       TestHttpResponse response;
		                       if (request.path == "/videos/cam%201/intro.ogg")
		                       {
			                       response.body.assign(bytes.begin(), bytes.end());
			                       response.delayMs = 500;
		                       }
		                       else
			                       response.status = 404;
		                       return response;
	                       });
	ASSERT_TRUE(server.ok());
	OnDemandVideoDownloader &downloader = OnDemandVideoDownloader::instance();
	downloader.configure(true, VxString::fromUtf8(server.url("/videos/")));
	int mode = 0;
	SequenceGameHooks hooks;
	hooks.videoMode = [&] { return mode; };
	hooks.enterVideoPlaybackMode = [&] { ++mode; };
	hooks.leaveVideoPlaybackMode = [&] { --mode; };
	hooks.pendingGameOverResult = [] { return 0; };
	seq_SetGameHooks(hooks);
	seq_setSubtitles(false);
	LogCapture log;
	debugPartEnabled[LOG_INFO] = true;
	debugPartEnabled[LOG_WARNING] = true;
	debugPartEnabled[LOG_VIDEO] = true;
	auto pumpTasks = []
	{
		SDL_Event event;
		while (SDL_PollEvent(&event))
			vxRunMainThreadTask(event);
	};

	EXPECT_TRUE(seq_videosAvailable()) << "download counts as videos being there";
	seq_ResetSeqList();
	seq_AddSeqToList("cam 1/intro.ogg", "", "", false);
	seq_AddSeqToList("gone.ogg", "", "", false);
	ASSERT_TRUE(seq_PlayNextSeqInList()) << "a pending download is not a failure";
	const auto pending = downloader.find("cam 1/intro.ogg");
	ASSERT_NE(pending, nullptr);
	EXPECT_EQ(pending->state, 0);

	// The first frame: no video yet, the loading text in the middle of a black screen.
	bool going = false;
	FrameReadBack loading = readBackFrame("loading", [&] {
		going = seq_RunFullScreenFrame();
		pie_ScreenFrameRenderEnd();
		pie_ScreenFrameRenderBegin();
	});
	EXPECT_TRUE(going);
	ASSERT_NE(loading.image, nullptr);
	lastShotPath = (writeDir / loading.name).string();
	// Set VX_SEQ_SHOTS to a folder to look at the frame.
	if (const char *dir = getenv("VX_SEQ_SHOTS"))
		std::filesystem::copy_file(lastShotPath, std::filesystem::path(dir) / "video-loading.png",
		                           std::filesystem::copy_options::overwrite_existing);
	int lit = 0, litOutside = 0;
	for (int y = 0; y < HEIGHT; ++y)
		for (int x = 0; x < WIDTH; ++x)
		{
			const uint8_t *p = pixelAt(*loading.image, x, y);
			const bool on = p[0] + p[1] + p[2] > 300;
			(y > 200 && y < 280 && x > 200 && x < 440 ? lit : litOutside) += on;
		}
	EXPECT_GT(lit, 50) << "the loading text is drawn in the middle";
	EXPECT_EQ(litOutside, 0);

	// The loading text stays up until the download is in; then the video plays.
	for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	     pending->state == 0 && std::chrono::steady_clock::now() < until;)
	{
		pumpTasks();
		ASSERT_TRUE(seq_RunFullScreenFrame());
		pie_ScreenFrameRenderEnd();
		pie_ScreenFrameRenderBegin();
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	ASSERT_EQ(pending->state, 1);
	const auto shot = playToTheEnd(seq_RunFullScreenFrame, std::chrono::milliseconds(100));
	ASSERT_NE(pending->videoData, nullptr);
	EXPECT_EQ(pending->videoData->size(), bytes.size());
	EXPECT_TRUE(log.contains("Loaded video: cam 1/intro.ogg"));
	if (!shot)
		for (const auto &line : log.lines)
			fprintf(stderr, "LOG: %s\n", line.text.c_str());
	ASSERT_NE(shot, nullptr);
	EXPECT_TRUE(near(pixelAt(*shot, 320, 240), converted(spec.y, spec.u, spec.v))) << "the downloaded video plays";
	seq_EndFullScreenVideo();
	EXPECT_EQ(downloader.find("cam 1/intro.ogg"), nullptr) << "the entry goes when its video ends";

	// The second sequence was asked for when it was listed; the server has no such file.
	const auto gone = downloader.find("gone.ogg");
	ASSERT_NE(gone, nullptr);
	for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	     gone->state == 0 && std::chrono::steady_clock::now() < until;)
	{
		pumpTasks();
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	EXPECT_EQ(gone->state, 2);
	EXPECT_TRUE(log.contains("Query for video returned HTTP status code: 404"));
	EXPECT_TRUE(log.contains("Failed to load video: gone.ogg (no data)"));
	ASSERT_TRUE(seq_HasNextSeq());
	EXPECT_FALSE(seq_PlayNextSeqInList());
	EXPECT_FALSE(seq_RunFullScreenFrame());
	seq_EndFullScreenVideo();
	EXPECT_EQ(mode, 0);
	{
		std::lock_guard<std::mutex> lock(pathsMutex);
		std::sort(paths.begin(), paths.end());
		EXPECT_EQ(paths, (std::vector<std::string>{"/videos/cam%201/intro.ogg", "/videos/gone.ogg"}));
	}

	downloader.configure(false, VxString());
	seq_ResetSeqList();
	server.stop();
	stopUrlRequestThread();
	seq_SetGameHooks({});
	seq_setSubtitles(true);
}
} // namespace

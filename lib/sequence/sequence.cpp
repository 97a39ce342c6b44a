// The sequence list, its timed text lines and subtitle files, the full-screen frame with its loading text, message
// videos and the full-screen rectangle; the videos themselves play through the video player.
#include "lib/sequence/sequence.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/online/urlrequest.h"
#include "lib/sdl/vxthreads.h"
#include "lib/sequence/video.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/sound/audio.h"
#include "lib/sound/cdaudio.h"

#include <physfs.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <locale>
#include <sstream>

namespace
{
// Checked after the file has been read, so it bounds what is parsed: a larger file adds no lines.
constexpr size_t TEXT_FILE_LIMIT = 4194304;
constexpr int64_t VIDEO_DOWNLOAD_LIMIT = 209715200; // 200 MiB
// The band in which seq_RunFullScreenFrame looks for subtitles that share the screen; compared
// with line.y as it was stored.
constexpr int SUBTITLE_TOP = 430, SCREEN_BOTTOM = 480;

struct SeqTextOverlay
{
	// Holds 255 bytes and the terminator. An empty text marks an unused slot, which drawing skips.
	char text[256] = {};
	int x = 0, y = 0;
	double startTime = 0, endTime = 0;
	bool isSubtitle = false;
};

struct SeqListEntry
{
	VxString video;
	VxString audio;
	bool loop = false;
	// The slot the next line goes to. The slots form a ring, so a 33rd line overwrites the first.
	int currentText = 0;
	std::array<SeqTextOverlay, MAX_TEXT_OVERLAYS> lines{};
};

SequenceGameHooks gameHooks;
std::array<SeqListEntry, MAX_SEQ_LIST> aSeqList;
// Building and playing move separately: currentSeq is the entry added last and takes new text
// lines, playIndex is the entry on screen. Both are -1 before the first one.
int currentSeq = -1;
int playIndex = -1;
// Kept so that seq_RunFullScreenFrame can ask for the same video again while its download is
// pending.
VxString currentVideoName, currentAudioName;
// Null while a download is pending, which is how the frame function tells waiting from playing.
// Holding it here also keeps the provider alive across seq_Shutdown, so a looping video can be
// started again from it.
std::shared_ptr<VideoProvider> currentProvider;
// Slot i draws line i of the playing entry; the loading text borrows slot 0 while there is no
// video.
std::vector<VxText> textCache;
// Zero matches no real screen, so the first frame sets the display area.
int rememberedWidth = 0, rememberedHeight = 0;
int lastX = 0;
bool holdForAudio = false;
bool bAudioPlaying = false;
bool subtitles = true;

int lineHeight()
{
	return iV_FontLineHeight(font_video);
}

int textWidth(const char *text)
{
	VxText measure(VxString(text), font_video);
	return measure.width();
}

// Cuts before the last space at or before `end` (0 when there is none).
size_t cutBeforeLastSpace(const char *text, size_t end)
{
	// Looks at bytes end - 1 down to 0 and returns the index of the space, which is also the
	// length to keep: "one two" with end 7 gives 3. A result of 0 can also mean a space at the
	// very start.
	for (size_t i = end; i-- > 0;)
		if (text[i] == ' ')
			return i;
	return 0;
}

// Where a line too long for its slot is cut: before its last space in the slot, or, for a word that fills the
// whole slot (a line of CJK text has no spaces), at the last whole UTF-8 character that fits, so that the rest
// always moves on.
size_t cutForSlot(const char *text)
{
	// A space at index 255 still counts: the 255 bytes before it and the terminator fill the slot
	// exactly.
	const size_t cut = cutBeforeLastSpace(text, 256);
	// With a space at the start nothing is kept, but the caller skips that space, so the text
	// still gets shorter.
	if (cut > 0 || text[0] == ' ')
		return cut;
	size_t end = 255;
	// text[end] is the first byte left out. If it is a continuation byte (binary 10xxxxxx), the
	// cut would split a character, so it moves back to that character's first byte. One ASCII
	// letter followed by three-byte characters has characters starting at 1, 4 and so on up to
	// 253, so 255 moves back to 253.
	while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
		--end;
	return end > 0 ? end : 255; // not UTF-8 at all: cut at the slot's size
}

bool visibleAt(const SeqListEntry &entry, const SeqTextOverlay &line, double t)
{
	// Text of a looping entry ignores its times. Otherwise both ends of the interval count as
	// visible.
	return entry.loop || (line.startTime <= t && t <= line.endTime);
}

void drawLoadingText(const std::shared_ptr<OnDemandVideoDownloader::RequestDetails> &request)
{
	if (textCache.size() < 2)
		textCache.resize(2);
	// A failed or unknown request shows 0 percent.
	unsigned percent = 0;
	if (request && request->state == 1)
		percent = 100;
	else if (request && request->state == 0)
		percent = unsigned(request->percentLoaded);
	char text[256];
	snprintf(text, sizeof(text), "%s (%u%%)...", _("Loading video"), percent);
	VxText &cached = textCache[0];
	cached.setText(VxString(text), font_video);
	cached.render(float((pie_GetRenderWidth() - cached.width()) / 2), float((pie_GetRenderHeight() - cached.height()) / 2),
	              pal_Colours[1]);
}
} // namespace

void seq_SetGameHooks(SequenceGameHooks hooks)
{
	// Any hook may be left empty; the callers test each one before using it.
	gameHooks = std::move(hooks);
}

void seq_setSubtitles(bool enabled)
{
	subtitles = enabled;
}

bool seq_getSubtitles()
{
	return subtitles;
}

OnDemandVideoDownloader &OnDemandVideoDownloader::instance()
{
	static OnDemandVideoDownloader downloader;
	return downloader;
}

OnDemandVideoDownloader::RequestDetails::~RequestDetails()
{
	if (state == 0 && handle)
		urlRequestCancel(handle);
}

bool OnDemandVideoDownloader::requestVideoData(const VxString &videoName)
{
	// One entry per name: a second request starts no new download. A failed entry stays failed
	// until cancelDownloadRequest or clear removes it.
	if (auto existing = find(videoName))
		return existing->state != 2;
	auto details = std::make_shared<RequestDetails>();
	// Stored before anything can fail, so find also reports a refused or failed request, with
	// state 2.
	requests[videoName] = details;
	if (!isEnabled)
	{
		details->state = 2;
		return false;
	}
	std::string address = baseAddress.toUtf8();
	const std::string name = videoName.toUtf8();
	// The name is encoded piece by piece so that its slashes remain path separators: "a b/c.ogg"
	// encodes "a b", adds a plain slash, then encodes "c.ogg".
	for (size_t start = 0;;)
	{
		const size_t slash = name.find('/', start);
		address += urlEncode(name.substr(start, slash == std::string::npos ? std::string::npos : slash - start).c_str());
		if (slash == std::string::npos)
			break;
		address += '/';
		start = slash + 1;
	}

	// The handlers run on the request thread: the details change only in tasks run on the main thread.
	auto post = [](std::function<void()> task) { vxPostToMainThread(new VX_MAINTHREADEXECFUNC(std::move(task))); };
	URLDataRequest request;
	request.url = address;
	request.maxDownloadSizeLimit = VIDEO_DOWNLOAD_LIMIT;
	request.onSuccess = [details, name, post](const std::string &, const HTTPResponseDetails &response,
	                                          const std::shared_ptr<MemoryStruct> &data)
	{
		const long status = response.httpStatusCode();
		if (status != 200)
			post([status] { debug(LOG_WARNING, "Query for video returned HTTP status code: %ld", status); });
		if (data && data->size > 0)
		{
			// The task runs later on the main thread, so it takes its own copy of the received
			// bytes along.
			auto bytes = std::make_shared<std::vector<char>>(data->memory, data->memory + data->size);
			post(
			    [details, name, bytes]
			    {
				    debug(LOG_INFO, "Loaded video: %s", name.c_str());
				    // Data and state change in the same task, so main-thread code that sees state
				    // 1 finds the data in place.
				    details->videoData = bytes;
				    details->state = 1;
			    });
		}
		else
		{
			post(
			    [details, name]
			    {
				    debug(LOG_INFO, "Failed to load video: %s (no data)", name.c_str());
				    details->state = 2;
			    });
		}
		return URLRequestHandlingBehavior::done();
	};
	request.onFailure = [details, name, post](const std::string &, URLRequestFailureType,
	                                          const std::shared_ptr<HTTPResponseDetails> &)
	{
		post(
		    [details, name]
		    {
			    debug(LOG_INFO, "Failed to load video: %s", name.c_str());
			    details->state = 2;
		    });
	};
	request.progressCallback = [details, post](const std::string &, int64_t total, int64_t received)
	{
		// An unknown total of 0 shows 0 percent, which also avoids dividing by it. 50 bytes of 200
		// give 25, and the cap holds when more arrives than was announced.
		const int percent =
		    total == 0 ? 0 : std::min(100, int(float(received) / float(total) * 100.f));
		post([details, percent] { details->percentLoaded = percent; });
	};
	details->handle = urlRequestData(request);
	if (!details->handle)
	{
		debug(LOG_ERROR, "Failed to request data: %s", address.c_str());
		details->state = 2;
		return false;
	}
	return true;
}

bool OnDemandVideoDownloader::cancelDownloadRequest(const VxString &videoName)
{
	const auto it = requests.find(videoName);
	if (it == requests.end())
		return false;
	if (it->second->handle)
		urlRequestCancel(it->second->handle);
	// Removing the entry, whatever its state, lets the same name be requested afresh.
	requests.erase(it);
	return true;
}

std::shared_ptr<OnDemandVideoDownloader::RequestDetails> OnDemandVideoDownloader::find(const VxString &videoName) const
{
	const auto it = requests.find(videoName);
	return it == requests.end() ? nullptr : it->second;
}

void seq_ResetSeqList()
{
	// Forgets the list, its text lines and the downloads, but does not stop a video that is
	// playing; that takes seq_Shutdown.
	currentSeq = -1;
	playIndex = -1;
	for (SeqListEntry &entry : aSeqList)
		entry = SeqListEntry{};
	OnDemandVideoDownloader::instance().clear();
}

void seq_AddSeqToList(const VxString &video, const VxString &audio, const char *textFile, bool loop)
{
	// A full list refuses the sequence and keeps the index on its last entry, so later text lines stay inside it.
	if (currentSeq + 1 >= MAX_SEQ_LIST)
	{
		ASSERT(currentSeq + 1 < MAX_SEQ_LIST, "too many sequences");
		return;
	}
	// Moved on before the text files are read, because seq_AddTextForVideo writes to the entry at
	// currentSeq.
	++currentSeq;
	OnDemandVideoDownloader &downloader = OnDemandVideoDownloader::instance();
	if (downloader.enabled())
		downloader.requestVideoData(video);
	SeqListEntry &entry = aSeqList[size_t(currentSeq)];
	entry.video = video;
	entry.audio = audio;
	entry.loop = loop;
	if (textFile && textFile[0] != '\0')
		seq_AddTextFromFile(textFile, 0);
	// The setting is read while the list is built, so switching subtitles later does not change
	// entries already added.
	if (subtitles)
	{
		// The subtitle file is named after the video: "intro.ogg" looks for "intro.txt". A video
		// without one adds no subtitles.
		std::string name = video.toUtf8().substr(0, 255);
		const size_t dot = name.rfind('.');
		if (dot != std::string::npos)
			name.resize(dot);
		name = (name + ".txt").substr(0, 255);
		seq_AddTextFromFile(name.c_str(), 1);
	}
}

// Stores as much of the text as fits in one slot and one row, then calls itself for the rest, so a
// long text takes several slots with the same times. Returns false when no sequence has been
// added.
bool seq_AddTextForVideo(const char *text, int x, int y, int placement, double startTime, double endTime)
{
	if (currentSeq < 0)
		return false;
	SeqListEntry &entry = aSeqList[size_t(currentSeq)];
	const int slot = entry.currentText;
	SeqTextOverlay &line = entry.lines[size_t(slot)];
	const int available = pie_GetRenderWidth() - x;
	const size_t length = strlen(text);
	size_t kept = length;
	if (kept >= 256)
		kept = cutForSlot(text);
	memcpy(line.text, text, kept);
	line.text[kept] = '\0';
	int width = textWidth(line.text);
	// Drops one word at a time from the end until the row fits, measuring again after each cut.
	while (width > available)
	{
		const size_t cut = cutBeforeLastSpace(line.text, kept);
		if (cut == 0)
			break; // one word wider than the room: shown as it is
		kept = cut;
		line.text[kept] = '\0';
		width = textWidth(line.text);
	}
	// Position (0, 0) means "below the line before", for the rest of a wrapped text as well as for
	// a caller that passes it.
	if (x == 0 && y == 0)
	{
		// A continuation line follows the previous slot; slot 0 follows the last one, where a wrapped line ended.
		const SeqTextOverlay &previous = entry.lines[size_t((slot + MAX_TEXT_OVERLAYS - 1) % MAX_TEXT_OVERLAYS)];
		x = lastX;
		y = previous.y + lineHeight();
	}
	// Taken before centring, so a later line at (0, 0) starts at the x that was asked for and not
	// at the centred one.
	lastX = x;
	// Only a whole line with at least 41 pixels to spare is centred. On a screen 640 wide with x =
	// 20, a text of 420 leaves 200 of 620 free, so x becomes 120.
	if (placement == 1 && kept == length && available - width >= 41)
		x += (available - width) / 2;
	line.x = x;
	line.y = y;
	line.isSubtitle = placement != 0;
	line.startTime = startTime;
	line.endTime = endTime;
	entry.currentText = (slot + 1) % MAX_TEXT_OVERLAYS;
	if (kept < length)
	{
		// The rest after the cut character continues below.
		const char *rest = text + kept + (text[kept] == ' ' ? 1 : 0);
		// The rest is shorter on each call, which ends the recursion: either something was kept or
		// a leading space is skipped. The rest of a subtitle goes on with placement 0, so it is
		// not centred and not marked as a subtitle.
		seq_AddTextForVideo(rest, 0, 0, placement == 1 ? 0 : placement, startTime, endTime);
	}
	return true;
}

// Reads lines such as: 20 432 1.5 4 "Hello", which are x, y, start and end in seconds, and the
// text. Empty lines, lines starting with a slash and lines without four numbers are skipped. A
// missing file is no error, since most callers only try a name.
void seq_AddTextFromFile(const char *fileName, int placement)
{
	char path[256];
	snprintf(path, sizeof(path), "sequenceaudio/%s", fileName);
	if (!PHYSFS_exists(path))
		return;
	std::vector<char> content;
	if (!loadFileToBufferVector(path, content, false, false) || content.size() > TEXT_FILE_LIMIT)
		return;
	std::istringstream lines(std::string(content.begin(), content.end()));
	std::string line;
	while (std::getline(lines, line))
	{
		if (line.empty() || line[0] == '/')
			continue;
		std::istringstream numbers(line);
		// A stream starts with the global locale, where a decimal comma would break numbers such
		// as 1.5.
		numbers.imbue(std::locale::classic());
		int x = 0, y = 0;
		double start = 0, end = 0;
		if (!(numbers >> x >> y >> start >> end))
			continue;
		// Taking the first and the last quote lets the text contain quotes itself.
		const size_t firstQuote = line.find('"'), lastQuote = line.rfind('"');
		if (!(firstQuote != std::string::npos && lastQuote != std::string::npos && firstQuote < lastQuote))
		{
			ASSERT(false, "error parsing text file");
			continue;
		}
		const std::string text = line.substr(firstQuote + 1, lastQuote - firstQuote - 1);
		// Positions in the files are for a 640 x 480 screen: at 1280 x 960, (20, 432) becomes (40,
		// 864).
		x = int(x * (pie_GetRenderWidth() / 640.0));
		y = int(y * (pie_GetRenderHeight() / 480.0));
		seq_AddTextForVideo(gettext(text.c_str()), x, y, placement, start, end);
	}
}

// Has three outcomes: true with currentProvider set means the video plays, true with it null means
// a download is pending and the call must be repeated, and false means the video cannot be shown.
bool seqPlayOrQueueFetch(const VxString &videoName, const VxString &audioName)
{
	currentProvider.reset();
	currentVideoName = videoName;
	currentAudioName = audioName;
	const std::string path = "sequences/" + videoName.toUtf8();
	if (PHYSFS_Io *file = PHYSFS_exists(path.c_str()) ? vxOpenReadStream(path.c_str()) : nullptr)
		currentProvider = std::make_shared<PhysFSVideoProvider>(videoName.toUtf8(), file);
	else
	{
		OnDemandVideoDownloader &downloader = OnDemandVideoDownloader::instance();
		// rfind from position 0 tests for a prefix. Names that begin with "novideo" are not
		// downloaded, and their absence goes to the video log.
		const bool novideo = videoName.toUtf8().rfind("novideo", 0) == 0;
		if (!downloader.enabled() || novideo)
		{
			debug(novideo ? LOG_VIDEO : LOG_INFO, "unable to open '%s' for playback", path.c_str());
			seq_Shutdown();
			return false;
		}
		auto request = downloader.find(videoName);
		if (request && request->state == 1 && request->videoData)
			currentProvider = std::make_shared<MemoryBufferVideoProvider>(videoName.toUtf8(), request->videoData);
		else
		{
			// A video that was not requested when the list was built, such as one of a message
			// view, is requested here.
			if (!request)
			{
				downloader.requestVideoData(videoName);
				request = downloader.find(videoName);
			}
			if (!request || request->state == 2)
			{
				seq_Shutdown();
				return false;
			}
			return true; // the download is pending
		}
	}
	if (!seq_Play(currentProvider))
	{
		seq_Shutdown();
		return false;
	}
	if (audioName.isEmpty())
		bAudioPlaying = false;
	else
	{
		ASSERT(audioName.isEmpty(), "Unexpected audio stream specified: %s (for video: %s)", audioName.toUtf8().c_str(),
		       videoName.toUtf8().c_str());
		const std::string audioPath = "sequenceaudio/" + audioName.toUtf8();
		bAudioPlaying = audio_PlayStream(audioPath.c_str(), nullptr, nullptr, 1.0f) != nullptr;
		ASSERT(bAudioPlaying == true, "unable to initialise sound %s", audioPath.c_str());
	}
	return true;
}

bool seq_PlayNextSeqInList()
{
	const int previous = playIndex++;
	// The index has already moved on, even if the video then fails. A previous value of 4 leads to
	// the last entry, 5; anything higher is past the list.
	if (previous <= MAX_SEQ_LIST - 2)
	{
		// Left over from the video before, this flag would let a new video without separate sound
		// end on its first frame.
		holdForAudio = false;
		iV_SelectTextColour(pal_Colours[16]);
		seq_SetUserResolution();
		const SeqListEntry &entry = aSeqList[size_t(playIndex)];
		if (seqPlayOrQueueFetch(entry.video, entry.audio))
		{
			// Mode 0 means the game is not yet in video playback, so with the hook installed a
			// following video of the list does not enter it again.
			if (!gameHooks.videoMode || gameHooks.videoMode() == 0)
			{
				cdAudio_Pause();
				if (gameHooks.enterVideoPlaybackMode)
					gameHooks.enterVideoPlaybackMode();
				iV_SelectTextColour(pal_Colours[16]);
			}
			return true;
		}
	}
	// Reached when there is nothing to play or the video could not be started: a result waiting
	// from the game is shown now, 1 as won and any other value as lost.
	if (gameHooks.pendingGameOverResult && gameHooks.pendingGameOverResult() != 0 && gameHooks.displayGameOver)
		gameHooks.displayGameOver(gameHooks.pendingGameOverResult() == 1);
	return false;
}

bool seq_RunFullScreenFrame()
{
	if (pie_GetRenderWidth() != rememberedWidth || pie_GetRenderHeight() != rememberedHeight)
	{
		seq_SetUserResolution();
		rememberedWidth = pie_GetRenderWidth();
		rememberedHeight = pie_GetRenderHeight();
	}
	// While a download runs, each frame tries again. The frame after the data has arrived creates
	// the provider and goes on to play it.
	if (!currentProvider)
	{
		if (!seqPlayOrQueueFetch(currentVideoName, currentAudioName))
			return false;
		if (!currentProvider)
		{
			drawLoadingText(OnDemandVideoDownloader::instance().find(currentVideoName));
			return true;
		}
	}
	if (playIndex < 0 || playIndex >= MAX_SEQ_LIST)
		return false;
	const SeqListEntry &entry = aSeqList[size_t(playIndex)];
	double t = seq_CurrentVideoTime();
	int low = SCREEN_BOTTOM, high = SUBTITLE_TOP;
	// Two visible subtitles at 440 and 460 give low 440 and high 460, and the visible lines are
	// then drawn from x = 20. A single one at 450 gives 450 for both, and lines keep their own x.
	for (const SeqTextOverlay &line : entry.lines)
	{
		if (line.text[0] == '\0' || !line.isSubtitle || !visibleAt(entry, line, t))
			continue;
		if (line.y > SUBTITLE_TOP)
			low = std::min(low, line.y);
		high = std::max(high, line.y);
	}
	high = std::min(high, SCREEN_BOTTOM);
	// Draws the picture, so the text has to come after it. The update can also decode a new frame,
	// hence the time is read again below.
	const bool playing = seq_Update();
	t = seq_CurrentVideoTime();
	for (size_t i = 0; i < entry.lines.size(); ++i)
	{
		const SeqTextOverlay &line = entry.lines[i];
		if (line.text[0] == '\0' || !visibleAt(entry, line, t))
			continue;
		if (textCache.size() < i + 1)
			textCache.resize(i + 1);
		const int x = low < high ? 20 : line.x;
		VxText &cached = textCache[i];
		cached.setText(VxString(line.text), font_video);
		// Four copies shifted by one pixel form an outline; the text itself is drawn last, on top
		// of them.
		for (const auto &[dx, dy] : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}})
			cached.render(float(x + dx), float(line.y + dy), pal_Colours[39]);
		cached.render(float(x), float(line.y), pal_Colours[1]);
	}
	if (playing && !holdForAudio)
		return true;
	if (!bAudioPlaying)
		return false;
	// The video waits for its separate sound: a looping one starts again from its beginning.
	if (entry.loop)
	{
		seq_Shutdown();
		if (!seq_Play(currentProvider))
			holdForAudio = true;
	}
	else
		holdForAudio = true;
	return true;
}

void seq_EndFullScreenVideo()
{
	// Asked first: between two videos of the list the game stays in playback mode.
	if (!seq_HasNextSeq() && gameHooks.leaveVideoPlaybackMode)
		gameHooks.leaveVideoPlaybackMode();
	OnDemandVideoDownloader::instance().cancelDownloadRequest(currentVideoName);
	seq_Shutdown();
	currentProvider.reset();
	textCache.clear();
}

bool seq_HasNextSeq()
{
	// Entry 5 is the last, so at index 5 nothing can follow. Below that, an empty video name marks
	// the end of the list, and index -1 asks about entry 0.
	if (playIndex > MAX_SEQ_LIST - 2)
		return false;
	return !aSeqList[size_t(playIndex + 1)].video.isEmpty();
}

bool seq_RenderMessageVideo(const VxString &video, int command)
{
	// Static, so there is one message video at a time. Once it has ended, `finished` prevents a
	// new start until command 3 clears it.
	static bool started = false, finished = false;
	static int state = 0;
	if (command == 3)
	{
		seq_Shutdown();
		started = finished = false;
		state = 0;
		return true;
	}
	if (!started && !finished)
	{
		iV_SelectTextColour(pal_Colours[16]);
		holdForAudio = false;
		state = seqPlayOrQueueFetch(video, VxString()) ? 1 : 2;
		started = true;
	}
	if (state != 2 && seq_Update())
		return true;
	seq_Shutdown();
	started = false;
	finished = true;
	state = 0;
	return false;
}

void seq_SetUserResolution()
{
	const int W = pie_GetRenderWidth(), H = pie_GetRenderHeight();
	int width = 0, height = 0;
	switch (vex_getFMVmode())
	{
	case 0:
	{
		// The largest 4:3 rectangle that fits: 1920 x 1080 gives min(360, 480) = 360, so 1440 x
		// 1080, placed at x = 240.
		const float s = std::min(float(H) / 3.f, float(W) * 0.25f);
		width = int(4 * s);
		height = int(4 * s * 3 * 0.25f);
		break;
	}
	case 1:
		width = 320;
		height = 240;
		break;
	case 2:
		width = 640;
		height = 480;
		break;
	default:
		ASSERT(false, "Invalid FMV mode: %u", unsigned(vex_getFMVmode()));
		// The display area stays as it was.
		return;
	}
	// Signed halves: on a screen smaller than the rectangle it is centred over the screen, not thrown off it.
	seq_SetDisplayArea(width, height, (W - width) / 2, (H - height) / 2);
}

bool seq_videosAvailable()
{
	return PHYSFS_exists("sequences/devastation.ogg") != 0 || OnDemandVideoDownloader::instance().enabled();
}

void seq_ReleaseVideoResources()
{
	// Unlike seq_EndFullScreenVideo, this keeps the downloads and does not leave playback mode.
	seq_Shutdown();
	currentProvider.reset();
	textCache.clear();
}

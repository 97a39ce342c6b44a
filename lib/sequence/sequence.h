// Video sequences: up to six videos played one after the other full screen, each with up to 32 timed text lines
// (captions and subtitles), the small videos of message views, and the full-screen video rectangle.
#pragma once

#include "lib/framework/vxstring.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class AsyncRequest;

constexpr int MAX_SEQ_LIST = 6;
constexpr int MAX_TEXT_OVERLAYS = 32;

// What the sequences ask of the game's main loop; start-up installs it.
struct SequenceGameHooks
{
	std::function<void()> enterVideoPlaybackMode; // loop_SetVideoPlaybackMode
	std::function<void()> leaveVideoPlaybackMode; // loop_ClearVideoPlaybackMode
	std::function<int()> videoMode;               // loop_GetVideoMode
	std::function<int()> pendingGameOverResult;   // 0 none, 1 won, 2 lost
	std::function<void(bool won)> displayGameOver;
};
void seq_SetGameHooks(SequenceGameHooks hooks);

void seq_setSubtitles(bool enabled);
bool seq_getSubtitles();

void seq_ResetSeqList();
void seq_AddSeqToList(const VxString &video, const VxString &audio, const char *textFile, bool loop);
// Placement 0: at (x, y); 1: a subtitle, centred in the room right of x when it fits.
bool seq_AddTextForVideo(const char *text, int x, int y, int placement, double startTime, double endTime);
void seq_AddTextFromFile(const char *fileName, int placement);
bool seq_PlayNextSeqInList();
// One frame of full-screen video with its text; false when the sequence has ended.
bool seq_RunFullScreenFrame();
void seq_EndFullScreenVideo();
bool seq_HasNextSeq();
// A video inside a message view; command 3 stops it.
bool seq_RenderMessageVideo(const VxString &video, int command);
void seq_SetUserResolution();
// Whether the campaign videos can be shown: "sequences/devastation.ogg" is in the game data, or download is on.
bool seq_videosAvailable();
void seq_ReleaseVideoResources();
bool seqPlayOrQueueFetch(const VxString &videoName, const VxString &audioName);

// Videos fetched over HTTP into memory when they are not in the game data. Nothing in the game switches it on or
// names a server; `configure` is there for whoever does (and the tests).
class OnDemandVideoDownloader
{
public:
	struct RequestDetails
	{
		RequestDetails() = default;
		RequestDetails(const RequestDetails &) = delete;
		RequestDetails &operator=(const RequestDetails &) = delete;
		// A request still pending is cancelled with its details.
		~RequestDetails();

		int state = 0; // 0 pending, 1 loaded, 2 failed
		std::shared_ptr<std::vector<char>> videoData;
		int percentLoaded = 0;
		std::shared_ptr<AsyncRequest> handle;
	};

	static OnDemandVideoDownloader &instance();
	bool requestVideoData(const VxString &videoName);
	bool cancelDownloadRequest(const VxString &videoName);
	std::shared_ptr<RequestDetails> find(const VxString &videoName) const;
	void clear() { requests.clear(); }
	bool empty() const { return requests.empty(); }
	bool enabled() const { return isEnabled; }
	// The base address prefixes every video's address as it is, with no separator added.
	void configure(bool enable, const VxString &address)
	{
		isEnabled = enable;
		baseAddress = address;
	}

private:
	std::unordered_map<VxString, std::shared_ptr<RequestDetails>> requests;
	VxString baseAddress;
	bool isEnabled = false;
};


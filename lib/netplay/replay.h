// Replay recording and playback: the game messages a game ran, written to a replay file and fed back from one into
// the game queues. The game's settings travel in the header as JSON that a ReplayOptionsHandler writes and restores.
//
// File layout: "VXRP"; u32 header length and the header JSON {"replayFormatVer": {"major", "minor"}, "gameOptions"};
// u32 embedded-map data version, u32 map size and the map bytes; records of u8 game-queue index and one framed
// message each; the end record (queue 0, message 255, empty); u32 length and the closing JSON. Numbers big-endian.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class NetMessage;

class ReplayOptionsHandler
{
public:
	struct EmbeddedMapData
	{
		uint32_t dataVersion = 0; // 1: the bytes of the map package file
		std::vector<uint8_t> mapBinaryData;
	};

	virtual ~ReplayOptionsHandler() = default;
	virtual bool saveOptions(nlohmann::json &options) const = 0;
	virtual bool saveMap(EmbeddedMapData &embeddedMapData) const = 0;
	virtual bool optionsUpdatePlayerInfo(nlohmann::json &options) const = 0;
	virtual bool restoreOptions(const nlohmann::json &options, EmbeddedMapData &&embeddedMapData,
	                            uint32_t replayFormatMajor, uint32_t replayFormatMinor) = 0;
	// 0: the writer's default buffer; SIZE_MAX: its largest.
	virtual size_t desiredBufferSize() const = 0;
	virtual size_t maximumEmbeddedMapBufferSize() const = 0;
};

// Starts recording into "replay/<subFolder>/", deleting the oldest replays there so that at most maxReplays are kept
// with the new one; returns the new file's path, or empty when nothing is recorded.
std::string NETreplaySaveStart(const char *subFolder, const ReplayOptionsHandler &handler, int maxReplays,
                               bool multiplayer);
// Writes the end records, waits for the writer thread and closes the replay being recorded.
bool NETreplaySaveStop(const ReplayOptionsHandler &handler);
// Records one game message as it is run (nothing while no replay is being recorded).
void NETreplaySaveMessage(uint8_t queueIndex, const NetMessage &message);
// The largest replay file the reader takes; a longer one is refused before it is read.
constexpr int64_t NETreplayMaxFileSize = 256 * 1024 * 1024;
// Reads a replay, lets the handler restore the game from its header and feeds its messages into the game queues
// 0-23 as they are run; false, with the reason logged, when the file cannot be used.
bool NETloadReplay(const std::string &path, ReplayOptionsHandler &handler);
// A message of game queue `slot` was run: during playback the queue takes the next of its recorded messages.
void NETreplayMessageRun(uint32_t slot);
// A loaded replay is being played back.
bool NETisReplayPlayback();
// A replay is being played back and every recorded message has been run.
bool NETreplayPlaybackFinished();
// Ends a loaded replay's playback state.
void stopReplayPlayback();

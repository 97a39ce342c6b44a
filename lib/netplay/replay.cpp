// Replay recording (a writer thread drains filled buffers into the file) and playback (the whole file is checked
// before anything of the running game changes, then its messages go into the game queues).
#include "lib/netplay/replay.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/netplay/netconstants.h"
#include "lib/netplay/netmessage.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netqueue.h"
#include "lib/sdl/vxthreads.h"

#include <physfs.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace
{
// Records the messages of a game to a file and feeds them back into the game queues. A file holds
// the magic, a JSON header, the embedded map, the records and, after an end record, a closing
// JSON; NETreplaySaveStart, NETreplaySaveMessage and NETreplaySaveStop write it in that order
// through a buffer that a thread empties. NETloadReplay checks the whole of it, then keeps the
// bytes and the place of each message in playback. feedQueue tops up the queues from there while
// the game runs its messages. Recording does not start during a playback.
constexpr char kMagic[4] = {'V', 'X', 'R', 'P'};
constexpr size_t kDefaultBufferSize = 32 * 1024;
constexpr size_t kLargestBufferSize = 1024 * 1024;
// A header or closing JSON longer than this is not ours.
constexpr uint32_t kMaxJsonSize = 16 * 1024 * 1024;
constexpr uint8_t kEndQueue = 0;

// Most significant byte first, whatever the machine: 258 is written as 0, 0, 1, 2.
// ReplayBytes::u32 reads the same order.
void putU32(std::vector<uint8_t> &out, uint32_t v)
{
	const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
	out.insert(out.end(), bytes, bytes + 4);
}

void putJson(std::vector<uint8_t> &out, const nlohmann::json &json)
{
	// Replacing what is not UTF-8 keeps a stray byte in a name from ending the game at its last record.
	const std::string text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
	putU32(out, static_cast<uint32_t>(text.size()));
	out.insert(out.end(), text.begin(), text.end());
}

// One running recording. The main thread fills buffer without a lock and passes it on through
// pending; lock guards pending, stopping and writeFailed. Once the thread runs, the file belongs
// to it until it is joined.
struct ReplayWriter
{
	PHYSFS_File *file = nullptr;
	std::string path;
	nlohmann::json gameOptions;
	std::vector<uint8_t> buffer; // main thread only
	size_t bufferLimit = kDefaultBufferSize;

	std::mutex lock;
	std::condition_variable wake;
	std::deque<std::vector<uint8_t>> pending;
	bool stopping = false;
	bool writeFailed = false;
	VX_THREAD *thread = nullptr;

	// A recording still running when the program ends (an exit from inside a game) stops its thread here: the
	// condition it waits on cannot be destroyed under it, which hung the exit for good. What is still queued is
	// dropped, as the file system may already be closed; the file stays as it was, cut short.
	~ReplayWriter()
	{
		if (!thread)
		{
			return;
		}
		{
			std::lock_guard<std::mutex> guard(lock);
			pending.clear();
			stopping = true;
		}
		wake.notify_one();
		vxJoinThread(thread);
	}

	// Moves the filled buffer to the thread and starts a new one, so the game does not wait for
	// the disk. An empty buffer is not queued.
	void handOver()
	{
		if (buffer.empty())
		{
			return;
		}
		{
			std::lock_guard<std::mutex> guard(lock);
			pending.push_back(std::move(buffer));
		}
		buffer = std::vector<uint8_t>();
		buffer.reserve(bufferLimit);
		wake.notify_one();
	}

	static int run(void *data)
	{
		auto *self = static_cast<ReplayWriter *>(data);
		for (;;)
		{
			std::vector<uint8_t> chunk;
			{
				std::unique_lock<std::mutex> guard(self->lock);
				self->wake.wait(guard, [self] { return self->stopping || !self->pending.empty(); });
				// Being here with nothing pending means a stop was requested. The queue is tested
				// rather than the flag, so that what was queued before the stop is still written.
				if (self->pending.empty())
				{
					return 0;
				}
				chunk = std::move(self->pending.front());
				self->pending.pop_front();
			}
			// Written without the lock, so handOver is not held up by a slow disk. After a failure
			// the thread goes on emptying the queue, and NETreplaySaveStop acts on the flag.
			if (PHYSFS_writeBytes(self->file, chunk.data(), chunk.size()) != static_cast<PHYSFS_sint64>(chunk.size()))
			{
				std::lock_guard<std::mutex> guard(self->lock);
				self->writeFailed = true;
			}
		}
	}
};

std::unique_ptr<ReplayWriter> writer;
bool replayPlayback = false;

std::string timestampedName(const char *subFolder, bool multiplayer)
{
	const std::time_t now = std::time(nullptr);
	std::tm local{};
	localtime_r(&now, &local);
	char stamp[32];
	std::strftime(stamp, sizeof(stamp), "%Y%m%d_%H%M%S", &local);
	const std::string folder = std::string("replay/") + subFolder + "/";
	const std::string base = folder + stamp + (multiplayer ? "_multiplay" : "_skirmish");
	std::string name = base + ".vxrp";
	for (int n = 2; PHYSFS_exists(name.c_str()) && n < 1000; ++n)
	{
		name = base + "_" + std::to_string(n) + ".vxrp";
	}
	return name;
}

// Deletes the oldest replays of the folder, by modification time, so that keep remain.
void deleteOldReplays(const std::string &folder, int keep)
{
	// Cuts trailing slashes: "replay/abc/" becomes "replay/abc".
	const std::string path = folder.substr(0, folder.find_last_not_of('/') + 1);
	VX_PHYSFS_cleanupOldFilesInFolder(path.c_str(), ".vxrp", std::max(keep, 0),
	                                  [](const char *file)
	                                  {
		                                  if (!PHYSFS_delete(file))
		                                  {
			                                  debug(LOG_WARNING, "Could not delete old replay %s: %s", file,
			                                        PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
			                                  return false;
		                                  }
		                                  return true;
	                                  });
}

// Reads the whole file; the reader below checks every length against it.
class ReplayBytes
{
public:
	// pos stays at or below the size of data, so remaining cannot wrap around. A read that does
	// not fit returns false and leaves both the position and the output as they were.
	explicit ReplayBytes(std::vector<uint8_t> bytes) : data(std::move(bytes)) {}
	bool u8(uint8_t &v) { return take(&v, 1); }
	bool u16(uint16_t &v)
	{
		uint8_t b[2];
		if (!take(b, 2))
			return false;
		v = static_cast<uint16_t>((b[0] << 8) | b[1]);
		return true;
	}
	bool u32(uint32_t &v)
	{
		uint8_t b[4];
		if (!take(b, 4))
			return false;
		v = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
		return true;
	}
	bool take(void *out, size_t count)
	{
		if (remaining() < count)
			return false;
		std::memcpy(out, data.data() + pos, count);
		pos += count;
		return true;
	}
	bool skip(size_t count)
	{
		if (remaining() < count)
			return false;
		pos += count;
		return true;
	}
	const uint8_t *here() const { return data.data() + pos; }
	size_t remaining() const { return data.size() - pos; }
	size_t position() const { return pos; }
	void seek(size_t to) { pos = std::min(to, data.size()); }
	// Leaves data empty but pos as it was, which breaks that rule, so this must be the last use of
	// the reader.
	std::vector<uint8_t> release() { return std::exchange(data, {}); }

private:
	std::vector<uint8_t> data;
	size_t pos = 0;
};

// Reads a 32-bit length and that many bytes of JSON. The length is checked against the limit and
// the rest of the file before parsing, and the parser is told not to throw, so a bad text shows as
// a discarded value.
bool readJson(ReplayBytes &in, nlohmann::json &out, const char *what, const std::string &path)
{
	uint32_t length = 0;
	if (!in.u32(length) || length > kMaxJsonSize || in.remaining() < length)
	{
		debug(LOG_ERROR, "Replay %s is cut short in its %s", path.c_str(), what);
		return false;
	}
	const char *text = reinterpret_cast<const char *>(in.here());
	out = nlohmann::json::parse(text, text + length, nullptr, false);
	in.skip(length);
	if (out.is_discarded() || !out.is_object())
	{
		debug(LOG_ERROR, "Replay %s has an unreadable %s", path.c_str(), what);
		return false;
	}
	return true;
}

// The replay being played back: its bytes, read once, and where the framed messages of each game queue start in
// them. A message in a queue costs far more than the few bytes of most records, so each queue holds only a window
// of its messages, topped up as they are run: memory stays a small multiple of the file's size.
struct Playback
{
	std::vector<uint8_t> bytes;
	// For each queue, the offsets in bytes at which its messages start, just after the queue byte.
	// The extra last entry belongs to the viewer's own queue. next counts how many of them have
	// been handed out.
	std::vector<uint32_t> frames[MAX_CONNECTED_PLAYERS + 1];
	size_t next[MAX_CONNECTED_PLAYERS + 1] = {};
};
std::unique_ptr<Playback> playback;
constexpr size_t kPlaybackWindow = 256;

// Fills the queue up to the window and returns; a later call goes on at next. With 256 messages
// waiting it does nothing, and after one has been run it adds one.
void feedQueue(uint32_t slot)
{
	if (!playback || slot > MAX_CONNECTED_PLAYERS)
	{
		return;
	}
	NetQueue *queue = NETreceiveQueue(NETgameQueue(slot));
	const std::vector<uint32_t> &frames = playback->frames[slot];
	size_t &next = playback->next[slot];
	// The viewer's own queue takes all its records at once, ahead of what the viewer sends itself.
	const size_t window = slot == MAX_CONNECTED_PLAYERS ? SIZE_MAX : kPlaybackWindow;
	while (queue != nullptr && next < frames.size() && queue->numMessagesForProcessing() < window)
	{
		const uint8_t *frame = playback->bytes.data() + frames[next];
		// The bytes after the type are the length of the content, high byte first: 1 and 44 give
		// 300, to which the header is added. NETloadReplay has checked that so many bytes are
		// there.
		const size_t length = NET_MESSAGE_HEADER_SIZE + ((size_t(frame[1]) << 8) | frame[2]);
		NETqueueInsertRaw(NETgameQueue(slot), frame, length);
		++next;
	}
}
} // namespace

std::string NETreplaySaveStart(const char *subFolder, const ReplayOptionsHandler &handler, int maxReplays,
                               bool multiplayer)
{
	if (replayPlayback)
	{
		debug(LOG_INFO, "Replay loaded - skip recording of new replay");
		return {};
	}
	if (writer)
	{
		NETreplaySaveStop(handler);
	}
	const std::string folder = std::string("replay/") + subFolder + "/";
	if (!PHYSFS_mkdir(folder.c_str()))
	{
		debug(LOG_ERROR, "Could not create the replay folder %s", folder.c_str());
		return {};
	}
	if (maxReplays > 0)
	{
		// One fewer is kept to make room for the new file: with a maximum of 10, nine remain and
		// this recording is the tenth. A maximum of 0 or less deletes nothing.
		deleteOldReplays(folder, maxReplays - 1);
	}
	auto w = std::make_unique<ReplayWriter>();
	if (!handler.saveOptions(w->gameOptions))
	{
		debug(LOG_ERROR, "The game options could not be saved; no replay is recorded");
		return {};
	}
	ReplayOptionsHandler::EmbeddedMapData map;
	if (!handler.saveMap(map))
	{
		// Drops whatever a failed saveMap left behind, so the file gets a map of size 0 and the
		// recording goes on.
		map = ReplayOptionsHandler::EmbeddedMapData();
	}
	w->path = timestampedName(subFolder, multiplayer);
	w->file = PHYSFS_openWrite(w->path.c_str());
	if (!w->file)
	{
		debug(LOG_ERROR, "Could not open %s for writing: %s", w->path.c_str(),
		      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
		return {};
	}
	const size_t desired = handler.desiredBufferSize();
	// A wish of 0 gives 32 KiB, and one of 4 MiB is cut to 1 MiB.
	w->bufferLimit = desired == 0 ? kDefaultBufferSize : std::min(desired, kLargestBufferSize);
	w->buffer.reserve(w->bufferLimit);

	nlohmann::json header = nlohmann::json::object();
	header["replayFormatVer"] = {{"major", NETreplayFormatMajor}, {"minor", NETreplayFormatMinor}};
	header["gameOptions"] = w->gameOptions;
	w->buffer.insert(w->buffer.end(), kMagic, kMagic + sizeof(kMagic));
	putJson(w->buffer, header);
	putU32(w->buffer, map.dataVersion);
	putU32(w->buffer, static_cast<uint32_t>(map.mapBinaryData.size()));
	w->buffer.insert(w->buffer.end(), map.mapBinaryData.begin(), map.mapBinaryData.end());

	// The thread gets the bare pointer. It stays valid when w is moved into writer, because the
	// object itself does not move.
	w->thread = vxCreateThread(&ReplayWriter::run, w.get(), "replaySaveThread");
	if (!w->thread)
	{
		PHYSFS_close(w->file);
		PHYSFS_delete(w->path.c_str());
		debug(LOG_ERROR, "Could not start the replay writer");
		return {};
	}
	writer = std::move(w);
	debug(LOG_INFO, "Started writing replay file \"%s\".", writer->path.c_str());
	return writer->path;
}

// Does nothing when no recording runs. The size is tested after a whole record has been added, so
// a buffer can exceed the limit by part of one record but does not split it.
void NETreplaySaveMessage(uint8_t queueIndex, const NetMessage &message)
{
	if (!writer)
	{
		return;
	}
	const NetMessageBytes &raw = message.rawData();
	writer->buffer.push_back(queueIndex);
	writer->buffer.insert(writer->buffer.end(), raw.begin(), raw.end());
	if (writer->buffer.size() >= writer->bufferLimit)
	{
		writer->handOver();
	}
}

bool NETreplaySaveStop(const ReplayOptionsHandler &handler)
{
	if (!writer)
	{
		return false;
	}
	// Taking the writer out ends the recording at once; it is destroyed on leaving, whatever the
	// result.
	std::unique_ptr<ReplayWriter> w = std::move(writer);
	const uint8_t endRecord[] = {kEndQueue, REPLAY_ENDED, 0, 0};
	w->buffer.insert(w->buffer.end(), endRecord, endRecord + sizeof(endRecord));
	nlohmann::json closing = nlohmann::json::object();
	if (!handler.optionsUpdatePlayerInfo(w->gameOptions))
	{
		debug(LOG_WARNING, "The replay's player information could not be updated");
	}
	closing["gameOptions"] = w->gameOptions;
	putJson(w->buffer, closing);
	// Must come before stopping is set. Otherwise the thread could find the flag with an empty
	// queue and end before the last piece was queued.
	w->handOver();
	{
		std::lock_guard<std::mutex> guard(w->lock);
		w->stopping = true;
	}
	w->wake.notify_one();
	vxJoinThread(w->thread);
	// Tells the destructor that there is no thread left to join.
	w->thread = nullptr;
	// Closed after the join, as the thread writes to this file. A failure here counts as well,
	// since data still buffered may not have reached the disk.
	const bool closed = PHYSFS_close(w->file) != 0;
	if (w->writeFailed || !closed)
	{
		// A replay cut short can never be played back.
		debug(LOG_ERROR, "Could not write the replay %s completely; it is deleted", w->path.c_str());
		PHYSFS_delete(w->path.c_str());
		return false;
	}
	return true;
}

// Reads the file in full and checks its structure up to the closing JSON before restoreOptions is
// called. A file refused before that point leaves a running playback and the game queues as they
// were.
bool NETloadReplay(const std::string &path, ReplayOptionsHandler &handler)
{
	std::vector<uint8_t> bytes;
	if (!PHYSFS_exists(path.c_str()))
	{
		debug(LOG_ERROR, "Could not open replay %s: not found", path.c_str());
		return false;
	}
	try
	{
		// A file refused (not a regular file, too large) or cut short by a read error says so itself.
		if (!loadFileToBufferVectorT(path.c_str(), bytes, false, false, NETreplayMaxFileSize))
		{
			return false;
		}
	}
	catch (const std::bad_alloc &)
	{
		debug(LOG_ERROR, "Replay %s does not fit in memory", path.c_str());
		return false;
	}
	ReplayBytes in(std::move(bytes));
	char magic[4] = {};
	if (!in.take(magic, sizeof(magic)) || std::memcmp(magic, kMagic, sizeof(magic)) != 0)
	{
		debug(LOG_ERROR, "%s is not a replay file (wrong magic)", path.c_str());
		return false;
	}
	nlohmann::json header;
	if (!readJson(in, header, "header", path))
	{
		return false;
	}
	// One branch is a temporary, so the expression yields a copy, and the reference keeps it alive
	// to the end of the function.
	const nlohmann::json &version = header.contains("replayFormatVer") ? header["replayFormatVer"] : nlohmann::json();
	if (!version.is_object() || !version.contains("major") || !version["major"].is_number_unsigned() ||
	    !version.contains("minor") || !version["minor"].is_number_unsigned() || !header.contains("gameOptions"))
	{
		debug(LOG_ERROR, "Replay %s has no format version or game options", path.c_str());
		return false;
	}
	const uint32_t major = version["major"].get<uint32_t>();
	const uint32_t minor = version["minor"].get<uint32_t>();
	// Only the major number has to match; the minor one is passed on to restoreOptions.
	if (major != NETreplayFormatMajor)
	{
		debug(LOG_ERROR, "Replay %s has format 0x%x.%u, which this version cannot read (0x%x.%u)", path.c_str(), major,
		      minor, NETreplayFormatMajor, NETreplayFormatMinor);
		return false;
	}
	ReplayOptionsHandler::EmbeddedMapData map;
	uint32_t mapSize = 0;
	if (!in.u32(map.dataVersion) || !in.u32(mapSize) || in.remaining() < mapSize)
	{
		debug(LOG_ERROR, "Replay %s is cut short in its embedded map", path.c_str());
		return false;
	}
	// A map that is too large does not refuse the replay: its bytes are passed over, and the
	// handler gets an empty map with its data version.
	if (mapSize > handler.maximumEmbeddedMapBufferSize())
	{
		debug(LOG_ERROR, "Replay %s: embedded map data size (%u) exceeds maximum supported size; it is skipped",
		      path.c_str(), mapSize);
		in.skip(mapSize);
	}
	else
	{
		map.mapBinaryData.assign(in.here(), in.here() + mapSize);
		in.skip(mapSize);
	}
	// The records are checked and counted first, then their places noted: nothing of a record is copied.
	const size_t recordsStart = in.position();
	size_t counts[MAX_CONNECTED_PLAYERS + 1] = {};
	size_t records = 0;
	for (;;)
	{
		uint8_t queue = 0, type = 0;
		uint16_t length = 0;
		if (!in.u8(queue) || !in.u8(type) || !in.u16(length) || in.remaining() < length)
		{
			debug(LOG_ERROR, "Replay %s is cut short after %zu messages", path.c_str(), records);
			return false;
		}
		if (type == REPLAY_ENDED)
		{
			break;
		}
		// The queue number is used as an index into counts and frames, so it must be in range
		// before anything is counted.
		if (queue > MAX_CONNECTED_PLAYERS || !NETisGameMessageType(type))
		{
			debug(LOG_ERROR, "Replay %s holds an invalid record (queue %u, type %u)", path.c_str(), unsigned(queue),
			      unsigned(type));
			return false;
		}
		in.skip(length);
		++counts[queue];
		++records;
	}
	auto loaded = std::make_unique<Playback>();
	try
	{
		for (uint32_t slot = 0; slot <= MAX_CONNECTED_PLAYERS; ++slot)
		{
			// The exact number is reserved here, where a lack of memory is caught. The push_back
			// calls below then need no further memory.
			loaded->frames[slot].reserve(counts[slot]);
		}
	}
	catch (const std::bad_alloc &)
	{
		debug(LOG_ERROR, "Replay %s (%zu messages) does not fit in memory", path.c_str(), records);
		return false;
	}
	const size_t recordsEnd = in.position();
	// The start of the end record, which is a queue byte, a type and a 16-bit length. If reading
	// stopped at 104, the end record starts at 100, and the second pass ends there.
	const size_t endRecord = recordsEnd - 1 - NET_MESSAGE_HEADER_SIZE;
	in.seek(recordsStart);
	while (in.position() < endRecord)
	{
		uint8_t queue = 0, type = 0;
		uint16_t length = 0;
		// Skips the queue byte, so the offset points to the framed message that feedQueue inserts
		// unchanged. The reads below need no tests, because the first pass has made them all once.
		const size_t frame = in.position() + 1;
		in.u8(queue);
		in.u8(type);
		in.u16(length);
		in.skip(length);
		// Fits as long as NETreplayMaxFileSize stays within 32 bits.
		loaded->frames[queue].push_back(static_cast<uint32_t>(frame));
	}
	in.seek(recordsEnd);
	nlohmann::json closing;
	// The closing JSON has to be readable, but its content is not used here.
	if (!readJson(in, closing, "closing information", path))
	{
		return false;
	}
	bool restored = false;
	try
	{
		// The first step that hands the replay to the game. The handler may read fields of an
		// unexpected type, for which the JSON library throws, so that counts as a refusal as well.
		restored = handler.restoreOptions(header["gameOptions"], std::move(map), major, minor);
	}
	catch (const nlohmann::json::exception &e)
	{
		debug(LOG_ERROR, "Replay %s has invalid game options: %s", path.c_str(), e.what());
		return false;
	}
	if (!restored)
	{
		debug(LOG_ERROR, "Replay %s: the game options could not be restored", path.c_str());
		return false;
	}
	for (uint32_t slot = 0; slot <= MAX_CONNECTED_PLAYERS; ++slot)
	{
		if (!NETreceiveQueue(NETgameQueue(slot)))
		{
			NETcreateQueue(NETgameQueue(slot));
		}
		NETsetQueueLocalOnly(NETgameQueue(slot));
	}
	// The offsets in frames count from the start of the file, so they remain right for the moved
	// bytes.
	loaded->bytes = in.release();
	playback = std::move(loaded);
	for (uint32_t slot = 0; slot <= MAX_CONNECTED_PLAYERS; ++slot)
	{
		feedQueue(slot);
	}
	replayPlayback = true;
	debug(LOG_INFO, "Loaded replay %s: %zu messages", path.c_str(), records);
	return true;
}

// To be called when a message of this queue has been run, so that the next one from the file takes
// its place. Without it a queue would run dry after its first 256 messages.
void NETreplayMessageRun(uint32_t slot)
{
	feedQueue(slot);
}

bool NETisReplayPlayback()
{
	return replayPlayback;
}

// An empty queue counts as played out. This holds because the queues are topped up as messages are
// run, so one becomes empty only when its part of the file is used up. Without a playback the
// answer is false.
bool NETreplayPlaybackFinished()
{
	if (!replayPlayback)
	{
		return false;
	}
	// The viewer's own queue (the last one) holds only what the viewer sends itself.
	for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
	{
		const NetQueue *queue = NETreceiveQueue(NETgameQueue(slot));
		if (queue && queue->numMessagesForProcessing() > 0)
		{
			return false;
		}
	}
	return true;
}

void stopReplayPlayback()
{
	if (!replayPlayback)
	{
		return;
	}
	// From here on a new recording may start again, and resetting playback frees the bytes of the
	// file and makes feedQueue do nothing.
	replayPlayback = false;
	playback.reset();
	for (uint32_t slot = 0; slot <= MAX_CONNECTED_PLAYERS; ++slot)
	{
		NETcreateQueue(NETgameQueue(slot));
	}
}

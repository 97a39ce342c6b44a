// Game messages in flight at a save, kept in "main.json" as the frames they travel as (hexadecimal text).
#include "src/save/inflight.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netqueue.h"
#include "lib/netplay/syncdebug.h"
#include "src/multiplay/droidinfo.h"
#include "src/save/researchfile.h"

#include <nlohmann/json.hpp>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using nlohmann::json;

namespace
{
// What a peer's game queue may hold before the peer is dropped; a save holds no more.
constexpr size_t kMaxSavedMessages = 20000;
constexpr size_t kMaxSavedBytes = 8u << 20;

std::string framesHex(const uint8_t *bytes, size_t size)
{
	std::string text(size * 2 + 1, '\0');
	sodium_bin2hex(text.data(), text.size(), bytes, size);
	text.pop_back();
	return text;
}

// One whole game message from its text; nothing when the text is not one.
std::optional<std::vector<uint8_t>> frameOf(const json &text)
{
	if (!text.is_string() || text.get_ref<const std::string &>().size() % 2 != 0)
	{
		return std::nullopt;
	}
	const std::string &hex = text.get_ref<const std::string &>();
	std::vector<uint8_t> frame(hex.size() / 2);
	size_t length = 0;
	const char *end = nullptr;
	if (sodium_hex2bin(frame.data(), frame.size(), hex.data(), hex.size(), nullptr, &length, &end) != 0 ||
	    length != frame.size() || end != hex.data() + hex.size())
	{
		return std::nullopt;
	}
	if (frame.size() < NET_MESSAGE_HEADER_SIZE || !NETisGameMessageType(frame[0]) ||
	    NETcompleteFrameLength(frame.data(), frame.size()) != frame.size())
	{
		return std::nullopt;
	}
	return frame;
}

template <typename T, size_t N> json arrayOf(const std::array<T, N> &values)
{
	return json(std::vector<T>(values.begin(), values.end()));
}

template <typename T, size_t N> bool readArray(const json &doc, const char *key, std::array<T, N> &values)
{
	const auto it = doc.find(key);
	if (it == doc.end() || !it->is_array() || it->size() != N)
	{
		return false;
	}
	for (size_t i = 0; i < N; ++i)
	{
		const json &v = (*it)[i];
		if (!v.is_number_unsigned() || v.get<uint64_t>() > std::numeric_limits<T>::max())
		{
			return false;
		}
		values[i] = v.get<T>();
	}
	return true;
}

struct SavedInFlight
{
	GameTimeLockStep lockStep;
	// The sync log's register of the tick under way at the save; older saves have none.
	std::optional<uint32_t> syncRegister;
	std::vector<std::pair<uint32_t, std::vector<std::vector<uint8_t>>>> queues;
	std::vector<std::vector<uint8_t>> droidInfo;
};

// Reads a list of frames within the caps; false on the first that is not a game message.
bool readFrames(const json &list, std::vector<std::vector<uint8_t>> &frames, size_t &bytes)
{
	if (!list.is_array() || list.size() > kMaxSavedMessages)
	{
		return false;
	}
	for (const json &text : list)
	{
		auto frame = frameOf(text);
		if (!frame || (bytes += frame->size()) > kMaxSavedBytes)
		{
			return false;
		}
		frames.push_back(std::move(*frame));
	}
	return true;
}

// The whole saved record, or the reason it is refused.
std::optional<SavedInFlight> readInFlight(const json &saved, std::string &why)
{
	SavedInFlight in;
	const auto lockStep = saved.find("lockStep");
	if (!saved.is_object() || lockStep == saved.end() || !lockStep->is_object())
	{
		why = "no lock-step state";
		return std::nullopt;
	}
	std::array<uint16_t, 3> latency{};
	if (!readArray(*lockStep, "playerTimes", in.lockStep.playerTimes) ||
	    !readArray(*lockStep, "checkTimes", in.lockStep.checkTimes) ||
	    !readArray(*lockStep, "checkCrcs", in.lockStep.checkCrcs) ||
	    !readArray(*lockStep, "wantedLatencies", in.lockStep.wantedLatencies) ||
	    !readArray(*lockStep, "latency", latency))
	{
		why = "a lock-step value out of range";
		return std::nullopt;
	}
	in.lockStep.smoothedLatency = latency[0];
	in.lockStep.discreteLatency = latency[1];
	in.lockStep.wantedLatency = latency[2];
	if (const auto reg = lockStep->find("syncRegister"); reg != lockStep->end())
	{
		if (!reg->is_number_unsigned() || reg->get<uint64_t>() > UINT32_MAX)
		{
			why = "a lock-step value out of range";
			return std::nullopt;
		}
		in.syncRegister = reg->get<uint32_t>();
	}
	// Which of the tick's two wall-clock marks are set and how far apart; older saves have none and leave them unset.
	if (const auto marks = lockStep->find("tickMarks"); marks != lockStep->end())
	{
		if (!marks->is_array() || marks->size() != 3 || !(*marks)[0].is_boolean() || !(*marks)[1].is_boolean() ||
		    !(*marks)[2].is_number_integer() || (*marks)[2].get<int64_t>() < INT32_MIN ||
		    (*marks)[2].get<int64_t>() > INT32_MAX)
		{
			why = "a lock-step value out of range";
			return std::nullopt;
		}
		in.lockStep.wantedMarkSet = (*marks)[0].get<bool>();
		in.lockStep.readyMarkSet = (*marks)[1].get<bool>();
		in.lockStep.readyAfterWanted = (*marks)[2].get<int32_t>();
	}
	size_t bytes = 0;
	const auto queues = saved.find("gameQueues");
	if (queues != saved.end())
	{
		if (!queues->is_array())
		{
			why = "game queues not a list";
			return std::nullopt;
		}
		for (const json &queue : *queues)
		{
			const auto slot = queue.is_object() ? queue.find("slot") : queue.end();
			const auto messages = queue.is_object() ? queue.find("messages") : queue.end();
			if (slot == queue.end() || messages == queue.end() || !slot->is_number_unsigned() ||
			    slot->get<uint64_t>() > MAX_CONNECTED_PLAYERS)
			{
				why = "a game queue without its slot or messages";
				return std::nullopt;
			}
			for (const auto &[earlier, frames] : in.queues)
			{
				if (earlier == slot->get<uint32_t>())
				{
					why = "a slot's game queue twice";
					return std::nullopt;
				}
			}
			in.queues.emplace_back(slot->get<uint32_t>(), std::vector<std::vector<uint8_t>>());
			size_t queueBytes = 0;
			if (!readFrames(*messages, in.queues.back().second, queueBytes))
			{
				why = "a message that is not a whole game message, or more than a game queue holds";
				return std::nullopt;
			}
			bytes += queueBytes;
		}
	}
	const auto droidInfo = saved.find("droidInfo");
	if (droidInfo != saved.end() && !readFrames(*droidInfo, in.droidInfo, bytes))
	{
		why = "filed unit orders that are not whole messages";
		return std::nullopt;
	}
	for (const std::vector<uint8_t> &frame : in.droidInfo)
	{
		if (frame[0] != GAME_DROIDINFO)
		{
			why = "filed unit orders that are not unit orders";
			return std::nullopt;
		}
	}
	if (bytes > kMaxSavedBytes)
	{
		why = "more messages than game queues hold";
		return std::nullopt;
	}
	return in;
}
// The first slot whose game time matters and that neither has reached the game time nor holds a game-time
// message that takes it there: the next tick would wait for it for ever. -1 when there is none.
int slotThatWouldWait(const SavedInFlight &in)
{
	for (unsigned slot = 0; slot < GAMETIME_LOCKSTEP_SLOTS; ++slot)
	{
		if (!playerGameTimeMatters(slot))
		{
			continue;
		}
		uint64_t reached = in.lockStep.playerTimes[slot];
		for (const auto &[queueSlot, frames] : in.queues)
		{
			for (const std::vector<uint8_t> &frame : frames)
			{
				if (queueSlot != slot || frame[0] != GAME_GAME_TIME)
				{
					continue;
				}
				MessageReader r(NETgameQueue(slot), frame.data() + NET_MESSAGE_HEADER_SIZE,
				                frame.size() - NET_MESSAGE_HEADER_SIZE);
				uint32_t latency = 0, checkTime = 0;
				NETuint32_t(r, latency);
				NETuint32_t(r, checkTime);
				if (!r.failed())
				{
					reached =
					    std::max<uint64_t>(reached, uint64_t(checkTime) + uint64_t(latency) * GAME_TICKS_PER_UPDATE);
				}
			}
		}
		if (reached < gameTime)
		{
			return int(slot);
		}
	}
	return -1;
}
} // namespace

json messagesInFlightForSave()
{
	const GameTimeLockStep state = gameTimeLockStep();
	json lockStep = {{"playerTimes", arrayOf(state.playerTimes)},
	                 {"checkTimes", arrayOf(state.checkTimes)},
	                 {"checkCrcs", arrayOf(state.checkCrcs)},
	                 {"wantedLatencies", arrayOf(state.wantedLatencies)},
	                 {"latency", {state.smoothedLatency, state.discreteLatency, state.wantedLatency}},
	                 {"syncRegister", syncLogGetCrc()}};
	lockStep["tickMarks"] = json::array({state.wantedMarkSet, state.readyMarkSet, state.readyAfterWanted});
	json queues = json::array();
	for (uint32_t slot = 0; slot <= MAX_CONNECTED_PLAYERS; ++slot)
	{
		const NetQueue *queue = NETreceiveQueue(NETgameQueue(slot));
		if (queue == nullptr || !queue->haveMessage())
		{
			continue;
		}
		json messages = json::array();
		for (const NetMessage &message : queue->messagesForProcessing())
		{
			// Anything else on a game queue is refused when its turn comes, and changes nothing.
			if (!NETisGameMessageType(message.type()))
			{
				continue;
			}
			messages.push_back(framesHex(message.rawData().data(), message.rawData().size()));
		}
		queues.push_back({{"slot", slot}, {"messages", std::move(messages)}});
	}
	json droidInfo = json::array();
	for (const std::vector<uint8_t> &frame : queuedDroidInfoFrames())
	{
		droidInfo.push_back(framesHex(frame.data(), frame.size()));
	}
	return {{"lockStep", std::move(lockStep)}, {"gameQueues", std::move(queues)}, {"droidInfo", std::move(droidInfo)}};
}

namespace
{
std::optional<SavedInFlight> kept;
std::optional<uint32_t> keptRegister;
} // namespace

void readMessagesInFlight(const json *saved, const char *path)
{
	kept.reset();
	keptRegister.reset();
	if (saved == nullptr)
	{
		return; // an older save: its game queues start empty
	}
	std::string why;
	kept = readInFlight(*saved, why);
	if (!kept)
	{
		debug(LOG_ERROR, "%s: \"messagesInFlight\" refused (%s); the orders sent before the save are lost", path,
		      why.c_str());
	}
}

bool messagesInFlightKept()
{
	return kept.has_value();
}

void restoreMessagesInFlight(const char *path)
{
	if (!kept)
	{
		return;
	}
	const SavedInFlight in = std::move(*kept);
	kept.reset();
	if (const int slot = slotThatWouldWait(in); slot >= 0)
	{
		// Without them the game goes on as from an older save, whose research requests the load settles itself.
		debug(LOG_ERROR,
		      "%s: \"messagesInFlight\" refused (slot %d would wait for ever for its game time); the orders sent "
		      "before the save are lost",
		      path, slot);
		loadFixupResearchPendingStates();
		return;
	}
	gameTimeSetLockStep(in.lockStep);
	keptRegister = in.syncRegister;
	for (const auto &[slot, frames] : in.queues)
	{
		if (NETreceiveQueue(NETgameQueue(slot)) == nullptr)
		{
			debug(LOG_ERROR, "%s: %zu saved messages of slot %u left out: it plays no game here", path, frames.size(),
			      unsigned(slot));
			continue;
		}
		for (const std::vector<uint8_t> &frame : frames)
		{
			NETqueueInsertFrames(NETgameQueue(slot), frame.data(), frame.size());
		}
	}
	for (const std::vector<uint8_t> &frame : in.droidInfo)
	{
		if (!restoreQueuedDroidInfo(frame))
		{
			debug(LOG_ERROR, "%s: a filed unit order of the save does not read as one; it is left out", path);
		}
	}
}

void restoreSyncRegister()
{
	if (keptRegister)
	{
		// The tick under way at the save goes on from the lines it had logged; what the load itself logged stays in
		// the text of the log but out of its checksum, as it is out of the game that was never saved.
		syncLogSetCrc(*keptRegister);
		keptRegister.reset();
	}
}

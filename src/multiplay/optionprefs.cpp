// Option preferences of each slot: one bit per value of each of the five lobby options.
#include "src/multiplay/optionprefs.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/multiplay.h"

#include <nlohmann/json.hpp>
#include <physfs.h>

#include <array>
#include <cstring>
#include <vector>

namespace
{
// Keeps one bitmask per slot and lobby option in a shared table and offers it through typed
// overloads, whole-slot operations, a JSON file and a network message. Each overload passes its
// enum type to a template, which picks the option through kindOf and the bit through bitOf. JSON
// is the one exchange format: prefsToJSON feeds file, message and getter, and prefsFromJSON checks
// what comes back from disk or network before it is stored. A client that edits its own slot
// through a setter or a reset sends the host the whole set, while loading and swapping send
// nothing.
enum OptionKind
{
	// These values index both OPTIONS and a slot's Prefs, so a new option needs its row in OPTIONS
	// at the same position, before OPT_COUNT.
	OPT_SCAVENGERS,
	OPT_ALLIANCES,
	OPT_POWER,
	OPT_BASES,
	OPT_TECH,
	OPT_COUNT,
};

// The option's values must be consecutive from first on, because a value's bit number is its
// distance from first.
struct OptionInfo
{
	const char *key;
	int first; // the lowest value
	int count; // how many values
};

// A count may not exceed 8, since a mask is a uint8_t. The keys are written to and expected from
// saved files, so after a rename a file with the old key is rejected as a whole.
constexpr OptionInfo OPTIONS[OPT_COUNT] = {
    {"scavengers", NO_SCAVENGERS, 3}, {"alliances", NO_ALLIANCES, 4}, {"power", POWER_LOW, 3},
    {"bases", CAMP_CLEAN, 3},         {"techLevel", TECH_1, 4},
};

// Declared without a body, so an enum that lacks a specialisation below fails to build instead of
// landing on another option.
template <typename T> constexpr OptionKind kindOf();
template <> constexpr OptionKind kindOf<ScavType>() { return OPT_SCAVENGERS; }
template <> constexpr OptionKind kindOf<AllianceType>() { return OPT_ALLIANCES; }
template <> constexpr OptionKind kindOf<PowerSetting>() { return OPT_POWER; }
template <> constexpr OptionKind kindOf<CampType>() { return OPT_BASES; }
template <> constexpr OptionKind kindOf<TechLevel>() { return OPT_TECH; }

using Prefs = std::array<uint8_t, OPT_COUNT>; // one bit per value, from the option's lowest value
std::array<Prefs, MAX_CONNECTED_PLAYERS> prefs = {};

// The bit of a value, or 0 for a value the option does not have.
uint8_t bitOf(OptionKind kind, int value)
{
	// With first 1 and count 4, value 3 has offset 2 and yields 4, while values 0 and 5 fall
	// outside and yield 0.
	const int offset = value - OPTIONS[kind].first;
	return offset >= 0 && offset < OPTIONS[kind].count ? static_cast<uint8_t>(1u << offset) : 0;
}

bool clientMustTellHost()
{
	return NetPlay.bComms && ingame.side != InGameSide::HOST_OR_SINGLEPLAYER && !NetPlay.isHost;
}

// A value the option does not have yields bit 0 and so reads as not preferred, without an
// assertion; setValue does assert on it.
template <typename T> bool hasValue(T value)
{
	const OptionKind kind = kindOf<T>();
	return selectedPlayer < prefs.size() && (prefs[selectedPlayer][kind] & bitOf(kind, int(value))) != 0;
}

template <typename T> void setValue(T value, bool on)
{
	const OptionKind kind = kindOf<T>();
	const uint8_t bit = bitOf(kind, int(value));
	ASSERT_OR_RETURN(, bit != 0 && selectedPlayer < prefs.size(), "Invalid option value %d", int(value));
	uint8_t &mask = prefs[selectedPlayer][kind];
	const uint8_t before = mask;
	mask = on ? static_cast<uint8_t>(mask | bit) : static_cast<uint8_t>(mask & ~bit);
	// Setting a bit that is already set, or clearing one that is not, leaves the mask equal and
	// sends no message.
	if (mask != before && clientMustTellHost())
	{
		sendLocalPlayerMultiOptPreferences();
	}
}

template <typename T> int countValue(T value, bool playersOnly)
{
	const OptionKind kind = kindOf<T>();
	const uint8_t bit = bitOf(kind, int(value));
	const size_t slots = playersOnly ? size_t(NET_MAX_PLAYERS) : prefs.size();
	int count = 0;
	for (size_t slot = 0; slot < slots; ++slot)
	{
		count += (prefs[slot][kind] & bit) != 0 ? 1 : 0;
	}
	return count;
}

// Writes the enum numbers, not the bits: with first 0, mask 5 becomes [0, 2]. An option without
// preferences still gets its key, with an empty array.
nlohmann::json prefsToJSON(const Prefs &p)
{
	nlohmann::json result = nlohmann::json::object();
	for (int kind = 0; kind < OPT_COUNT; ++kind)
	{
		nlohmann::json values = nlohmann::json::array();
		for (int i = 0; i < OPTIONS[kind].count; ++i)
		{
			if (p[kind] & (1u << i))
			{
				values.push_back(OPTIONS[kind].first + i);
			}
		}
		result[OPTIONS[kind].key] = values;
	}
	return result;
}

// False for anything but an object of known keys holding arrays of the options' values.
bool prefsFromJSON(const nlohmann::json &json, Prefs &out)
{
	if (!json.is_object())
	{
		return false;
	}
	// Collected in a local copy so that out stays unchanged when a later key or value is invalid.
	// Options whose key is absent keep mask 0.
	Prefs p = {};
	for (auto it = json.begin(); it != json.end(); ++it)
	{
		int kind = 0;
		while (kind < OPT_COUNT && it.key() != OPTIONS[kind].key)
		{
			++kind;
		}
		if (kind == OPT_COUNT || !it.value().is_array())
		{
			return false;
		}
		for (const nlohmann::json &value : it.value())
		{
			// Strings, fractions and booleans get bit 0 as well, and a single such entry rejects
			// the whole object.
			const uint8_t bit = value.is_number_integer() ? bitOf(OptionKind(kind), value.get<int>()) : 0;
			if (bit == 0)
			{
				return false;
			}
			p[kind] = static_cast<uint8_t>(p[kind] | bit);
		}
	}
	out = p;
	return true;
}

// The name has to be a single path component, which keeps the file directly in the players folder.
// An empty result tells the callers to stop before they touch a file.
std::string prefsPath(const char *name)
{
	if (name == nullptr || name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
	    std::strpbrk(name, "/\\:") != nullptr)
	{
		debug(LOG_ERROR, "Invalid profile name \"%s\"", name ? name : "");
		return {};
	}
	return std::string("multiplay/players/") + name + ".multiprefs";
}
} // namespace

bool hasMultiOptPrefValue(ScavType value) { return hasValue(value); }
bool hasMultiOptPrefValue(AllianceType value) { return hasValue(value); }
bool hasMultiOptPrefValue(PowerSetting value) { return hasValue(value); }
bool hasMultiOptPrefValue(CampType value) { return hasValue(value); }
bool hasMultiOptPrefValue(TechLevel value) { return hasValue(value); }
void setMultiOptPrefValue(ScavType value, bool on) { setValue(value, on); }
void setMultiOptPrefValue(AllianceType value, bool on) { setValue(value, on); }
void setMultiOptPrefValue(PowerSetting value, bool on) { setValue(value, on); }
void setMultiOptPrefValue(CampType value, bool on) { setValue(value, on); }
void setMultiOptPrefValue(TechLevel value, bool on) { setValue(value, on); }
int countMultiOptPrefValue(ScavType value, bool playersOnly) { return countValue(value, playersOnly); }
int countMultiOptPrefValue(AllianceType value, bool playersOnly) { return countValue(value, playersOnly); }
int countMultiOptPrefValue(PowerSetting value, bool playersOnly) { return countValue(value, playersOnly); }
int countMultiOptPrefValue(CampType value, bool playersOnly) { return countValue(value, playersOnly); }
int countMultiOptPrefValue(TechLevel value, bool playersOnly) { return countValue(value, playersOnly); }

void setAllMultiOptPrefValues(bool on)
{
	ASSERT_OR_RETURN(, selectedPlayer < prefs.size(), "Invalid player idx: %u", selectedPlayer);
	for (int kind = 0; kind < OPT_COUNT; ++kind)
	{
		// Sets the lowest count bits: count 3 gives (1 << 3) - 1 = 7, count 4 gives 15.
		prefs[selectedPlayer][kind] = on ? static_cast<uint8_t>((1u << OPTIONS[kind].count) - 1) : 0;
	}
	if (clientMustTellHost())
	{
		sendLocalPlayerMultiOptPreferences();
	}
}

void swapMultiOptionPrefValues(uint32_t a, uint32_t b)
{
	ASSERT_OR_RETURN(, a < prefs.size() && b < prefs.size(), "Invalid player idx: %u, %u", a, b);
	std::swap(prefs[a], prefs[b]);
}

void resetMultiOptionPrefValues(uint32_t player)
{
	ASSERT_OR_RETURN(, player < prefs.size(), "Invalid player idx: %u", player);
	prefs[player] = {};
	if (player == selectedPlayer && clientMustTellHost())
	{
		sendLocalPlayerMultiOptPreferences();
	}
}

nlohmann::json getMultiOptionPrefValuesJSON(uint32_t player)
{
	ASSERT_OR_RETURN(nlohmann::json(), player < prefs.size(), "Invalid player idx: %u", player);
	return prefsToJSON(prefs[player]);
}

// True means that slot and name were usable, not that preferences were found.
bool loadMultiOptionPrefValues(const char *playerName, uint32_t player)
{
	ASSERT_OR_RETURN(false, player < prefs.size(), "Invalid player idx: %u", player);
	const std::string path = prefsPath(playerName);
	if (path.empty())
	{
		return false;
	}
	// Cleared before the file is looked for, so what the slot held earlier does not survive a
	// missing or broken file. An unusable name returns above and leaves the slot as it was.
	prefs[player] = {};
	if (!PHYSFS_exists(path.c_str()))
	{
		return true;
	}
	std::vector<char> data;
	Prefs loaded = {};
	// With exceptions switched off, a syntax error makes parse return a discarded value, which is
	// not an object and so fails in prefsFromJSON.
	if (!loadFileToBufferVector(path.c_str(), data, false, false) ||
	    !prefsFromJSON(nlohmann::json::parse(data.begin(), data.end(), nullptr, false), loaded))
	{
		debug(LOG_ERROR, "Option preferences %s are broken; no preference is kept", path.c_str());
		return true;
	}
	prefs[player] = loaded;
	return true;
}

bool saveMultiOptionPrefValues(const char *playerName, uint32_t player)
{
	ASSERT_OR_RETURN(false, player < prefs.size(), "Invalid player idx: %u", player);
	const std::string path = prefsPath(playerName);
	if (path.empty())
	{
		return false;
	}
	const std::string text = prefsToJSON(prefs[player]).dump(1, '\t', false, nlohmann::json::error_handler_t::replace);
	// PhysicsFS does not create missing folders when it opens a file for writing, so the folder
	// has to exist first.
	PHYSFS_mkdir("multiplay/players");
	return saveFile(path.c_str(), text.data(), static_cast<uint32_t>(text.size()));
}

// Makes no check of the role itself; the callers here ask clientMustTellHost first.
void sendLocalPlayerMultiOptPreferences()
{
	ASSERT_OR_RETURN(, selectedPlayer < prefs.size(), "Invalid player idx: %u", selectedPlayer);
	MessageWriter w = NETbeginEncodePlain(NETnetQueue(NetPlay.hostPlayer), NET_OPTION_PREFERENCES);
	NETstring(w, prefsToJSON(prefs[selectedPlayer]).dump());
	NETend(w);
}

bool recvMultiOptPreferences(NETQUEUE queue)
{
	std::string text;
	MessageReader r = NETbeginDecodePlain(queue, NET_OPTION_PREFERENCES);
	NETstring(r, text, 1024);
	if (!NETendDecode(r) || queue.index >= prefs.size())
	{
		debug(LOG_WARNING, "NET_OPTION_PREFERENCES from %u is cut", unsigned(queue.index));
		return false;
	}
	Prefs loaded = {};
	if (!prefsFromJSON(nlohmann::json::parse(text, nullptr, false), loaded))
	{
		debug(LOG_WARNING, "NET_OPTION_PREFERENCES from %u holds invalid values", unsigned(queue.index));
		return false;
	}
	// The slot comes from the queue the message arrived on; the text carries no slot number.
	prefs[queue.index] = loaded;
	// The controller sees the new preferences in the room status; a burst of them gives one line.
	cmdInterfaceOutputRoomStatusJSON(true);
	return true;
}

// Settings files that preset a game: challenges, test launches, automatic hosts and a map's own file.
#pragma once

class VxConfig;

// Which lobby settings the settings file has locked, in the order the host configuration carries them.
struct LockedOptions
{
	bool scavengers = false;
	bool alliances = false;
	bool teams = false;
	bool power = false;
	bool difficulty = false;
	bool ai = false;
	bool position = false;
	bool bases = false;
	bool spectators = false;
	bool name = false;
	bool readybeforefull = false;
	bool cheats = false;

	bool operator==(const LockedOptions &) const = default;
};

LockedOptions &currentLockedOptions();

// The lobby's spectator-host option and the number of spectator slots opened when hosting.
bool getOption_SpectatorHost();
// Turning the option off also clears the blind mode, which needs a host that only watches.
void setOption_SpectatorHost(bool value);
unsigned getOpenSpectatorSlots();
// At most 10: there are no more spectator slots.
void setOpenSpectatorSlots(unsigned count);

// Finds the settings file of this game and applies it; false when a test or automatic-host launch has no file or a
// broken one, a named map is missing, the level is unknown or a start position is past the map's players.
bool loadMapChallengeAndPlayerSettings(bool forceLoadPlayers);
// Reads the locks and the game settings; false only when the named map is missing.
bool loadMapChallengeSettings(VxConfig &ini);
// Reads the eleven player groups and repairs the start positions; false when a player's position is past the
// map's players (that player is given a free position instead).
bool loadMapPlayerSettings(VxConfig &ini);
// Every player slot back to its lobby defaults.
void resetPlayerSlotsForLobby(bool resetLocalPlayer);

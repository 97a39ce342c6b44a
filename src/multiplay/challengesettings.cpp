// Reads challenge, test and automatic-host settings files into the game settings and the player slots.
#include "src/multiplay/challengesettings.h"

#include "lib/framework/crypto.h"
#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/jsonfile.h"
#include "lib/framework/vxconfig.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netlisting.h"
#include "lib/sdl/vxwindow.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/data/levels.h"
#include "src/multiplay/playercolour.h"
#include "src/control/commandline.h"
#include "src/control/launchstate.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/lobbyrequests.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/baseobject.h"
#include "src/multiplay/cmdinterface.h"
#include "src/data/init.h"
#include "src/objects/gamesettings.h"
#include "src/mission/challengestate.h"

#include <algorithm>
#include <physfs.h>
#include <set>
#include <strings.h>

namespace
{
bool spectatorHost = false;
unsigned openSpectatorSlots = 0;

bool testOrAutohostLaunch()
{
	return getHostLaunch() == HostLaunch::Skirmish || getHostLaunch() == HostLaunch::Autohost;
}

void copyText(char *target, size_t size, const std::string &text)
{
	snprintf(target, size, "%s", text.c_str());
}

void readLocks(VxConfig &ini)
{
	const bool challenge = challengeActive();
	LockedOptions &locks = currentLockedOptions();
	ini.beginGroup("locked");
	bool *const gameLocks[] = {&locks.power,      &locks.alliances, &locks.teams, &locks.difficulty, &locks.ai,
	                           &locks.scavengers, &locks.position,  &locks.bases, &locks.spectators};
	const char *const gameKeys[] = {"power",      "alliances", "teams", "difficulty", "ai",
	                                "scavengers", "position",  "bases", "spectators"};
	for (size_t i = 0; i < 9; ++i)
		*gameLocks[i] = ini.value(gameKeys[i], challenge).toBool();
	locks.name = ini.value("name", false).toBool();
	locks.readybeforefull = ini.value("readybeforefull", getHostLaunch() == HostLaunch::Autohost).toBool();
	locks.cheats = ini.value("cheats", false).toBool();
	ini.endGroup();
}

void readBlindMode(VxConfig &ini)
{
	const std::string text = ini.string("blindMode", "none").toUtf8();
	for (uint8_t mode = BLIND_MODE_NONE; mode <= BLIND_GAME_SIMPLE_LOBBY; ++mode)
	{
		if (text == blindModeName(static_cast<BLIND_MODE>(mode)))
		{
			game.blindMode = static_cast<BLIND_MODE>(mode);
			return;
		}
	}
	debug(LOG_ERROR, "Invalid blindMode (%s) specified in config .json - ignoring", text.c_str());
}

void applyPlayerGroup(VxConfig &ini, unsigned slot)
{
	PLAYER &player = NetPlay.players[slot];
	// A challenge plays only the slots it gives a team; the others stay closed whatever else their group says.
	const bool closedByChallenge = !ini.contains("team") && challengeActive();
	// A team the game has no room for would make the game's replay unreadable: it is brought into range, as the
	// position below.
	if (ini.contains("team"))
		player.team = std::clamp(ini.value("team").toInt(), 0, int(MAX_PLAYERS) - 1);
	else if (closedByChallenge)
		player.ai = AI_CLOSED;
	if (ini.contains("ai"))
	{
		std::string ai = ini.string("ai").toUtf8();
		if (ai != "null")
		{
			const size_t slash = ai.rfind('/');
			const std::string tail = slash == std::string::npos ? ai : ai.substr(slash + 1);
			player.ai = 127;
			const auto &list = getAIData();
			for (size_t i = 0; i < list.size(); ++i)
			{
				if (list[i].js == tail || list[i].js == ai)
				{
					player.ai = static_cast<int8_t>(i);
					break;
				}
			}
		}
	}
	if (ini.contains("name"))
		setPlayerName(slot, ini.string("name").toUtf8().c_str());
	else if (!NetPlay.bComms && slot != selectedPlayer)
		setPlayerName(slot, getAIName(static_cast<int>(slot)).c_str());
	// 11 is a slot without a start position yet; a start the map does not have is refused below with its message.
	player.position = ini.contains("position") ? std::clamp(ini.value("position").toInt(), 0, 11) : 11;
	const std::string difficulty = ini.string("difficulty", "Medium").toUtf8();
	for (size_t i = 0; i < 5; ++i)
	{
		if (strcasecmp(difficulty.c_str(), getDifficultyListStr(i)) == 0)
		{
			player.difficulty = static_cast<AIDifficulty>(i);
			if (!ini.contains("ai") && !closedByChallenge)
				player.ai = 0;
			break;
		}
	}
	static const char *const factions[] = {"Normal", "VAVUZ", "Collective"};
	const std::string faction = ini.string("faction", "Normal").toUtf8();
	for (uint8_t i = 0; i < 3; ++i)
	{
		if (faction == factions[i])
			player.faction = i;
	}
	if (ini.contains("spectator") && !challengeActive())
	{
		player.isSpectator = ini.value("spectator").toBool();
		if (player.isSpectator)
		{
			ASSERT(!ini.contains("ai"),
			       "Player %d is set to be a spectator, but also has the \"ai\" key specified - this is unsupported",
			       static_cast<int>(slot));
			player.ai = AI_OPEN;
		}
	}
	if (ini.value("closed", false).toBool())
		player.ai = AI_CLOSED;
}
} // namespace

LockedOptions &currentLockedOptions()
{
	static LockedOptions locks;
	return locks;
}

bool getOption_SpectatorHost()
{
	return spectatorHost;
}

void setOption_SpectatorHost(bool value)
{
	spectatorHost = value;
	// Only a host that watches may hide the players from each other.
	if (!value)
		game.blindMode = BLIND_MODE_NONE;
}

unsigned getOpenSpectatorSlots()
{
	return openSpectatorSlots;
}

void setOpenSpectatorSlots(unsigned count)
{
	openSpectatorSlots = std::min(count, 10u);
}

void resetPlayerSlotsForLobby(bool resetLocalPlayer)
{
	if (NetPlay.players.size() < static_cast<size_t>(MAX_CONNECTED_PLAYERS))
		return;
	const int32_t rememberedPosition =
	    selectedPlayer < NetPlay.players.size() ? NetPlay.players[selectedPlayer].position : -1;
	// Teams of equal size: the largest divisor of the player count below it (one team per slot when there is none).
	unsigned divisor = 1;
	for (unsigned d = 2; d < game.maxPlayers; ++d)
		if (game.maxPlayers % d == 0)
			divisor = d;
	// The first ten colours shuffled.
	for (unsigned slot = 0; slot < 10; ++slot)
	{
		setPlayerColour(slot, slot);
		swapPlayerColours(slot, static_cast<unsigned>(rand()) % (slot + 1));
	}
	// Every player slot, the eleventh of an eleven-player map included: left without its computer player's name,
	// its saved name and its player name would differ, and a loaded game saved again would not be the same.
	for (unsigned slot = 0; slot < static_cast<unsigned>(MAX_PLAYERS); ++slot)
	{
		PLAYER &player = NetPlay.players[slot];
		player.position = static_cast<int32_t>(slot);
		if (slot == selectedPlayer && !resetLocalPlayer)
			continue;
		player.team = static_cast<int32_t>(slot / divisor);
		// A human seated in the slot (the local player) stays a human: only empty slots are opened or given a
		// computer player.
		if (player.allocated)
			continue;
		if (NetPlay.bComms)
		{
			// Over the network an unset slot waits for a human.
			player.ai = AI_OPEN;
			player.difficulty = AIDifficulty::DISABLED;
			clearPlayerName(slot);
		}
		else
		{
			// Offline every other slot gets the first computer player, shown by its name.
			player.ai = 0;
			player.difficulty = AIDifficulty::MEDIUM;
			if (!getAIData().empty())
				setPlayerName(slot, getAIName(int(slot)).c_str());
		}
	}
	for (unsigned slot = static_cast<unsigned>(MAX_PLAYERS); slot < static_cast<unsigned>(MAX_CONNECTED_PLAYERS); ++slot)
		clearPlayerName(slot);
	if (!resetLocalPlayer && rememberedPosition >= 0 && rememberedPosition < static_cast<int32_t>(game.maxPlayers) &&
	    static_cast<uint32_t>(rememberedPosition) != selectedPlayer)
		std::swap(NetPlay.players[selectedPlayer].position, NetPlay.players[rememberedPosition].position);
	if (selectedPlayer < NetPlay.players.size())
		setPlayerName(selectedPlayer, sPlayer);
	if (selectedPlayer <= 10)
	{
		const int preferred = vex_getMPcolour();
		for (unsigned slot = 0; slot <= 10 && preferred >= 0; ++slot)
		{
			if (playerColourIndex(slot) == preferred)
			{
				const uint8_t own = playerColourIndex(selectedPlayer);
				setPlayerColour(selectedPlayer, static_cast<unsigned>(preferred));
				setPlayerColour(slot, own);
				break;
			}
		}
	}
}

bool loadMapChallengeAndPlayerSettings(bool forceLoadPlayers)
{
	std::string path;
	if (testOrAutohostLaunch())
	{
		// The file names its own map: the map chosen before (the settings default) need not exist.
		path = (getHostLaunch() == HostLaunch::Skirmish ? "tests/" : "autohost/") + testSettingsKey();
	}
	else if (challengeActive())
	{
		// So does a challenge's file.
		path = challengeFileName();
	}
	else
	{
		LEVEL_DATASET *psLevel = levFindDataSet(game.map, &game.hash);
		ASSERT_OR_RETURN(false, psLevel, "No level found for %s", game.map);
		ASSERT_OR_RETURN(false, psLevel->game >= 0 && psLevel->game < LEVEL_MAXFILES,
		                 "Invalid psLevel->game: %hi - may be a corrupt level load (%s; hash: %s)", psLevel->game, game.map,
		                 game.hash.toString().c_str());
		LEVEL_DATASET *level = psLevel;
		const std::string &gameFile = level->apDataFiles[level->game];
		path = (gameFile.size() < 5 ? std::string() : gameFile.substr(0, gameFile.size() - 4)) + ".json";
	}
	const bool networkedHost = NetPlay.isHost && NetPlay.bComms;
	// A folder of that name (an empty settings key) is no settings file.
	if (VX_PHYSFS_isRegularFile(path.c_str()))
	{
		// A broken file would read as an empty one and the launch would go on to some other map.
		if (testOrAutohostLaunch() && !vxLoadJsonObjectFromFile(path))
		{
			debug(LOG_ERROR, "The settings file %s cannot be read", path.c_str());
			return false;
		}
		VxConfig ini(VxString::fromUtf8(path), VxConfig::OpenReadOnly);
		bool result = loadMapChallengeSettings(ini);
		if (forceLoadPlayers || !networkedHost)
			result = loadMapPlayerSettings(ini) && result;
		return result;
	}
	if (testOrAutohostLaunch())
		debug(LOG_ERROR, "Missing specified file: %s", path.c_str());
	if (!networkedHost)
		resetPlayerSlotsForLobby(true);
	return !testOrAutohostLaunch();
}

bool loadMapChallengeSettings(VxConfig &ini)
{
	readLocks(ini);
	if (!testOrAutohostLaunch() && !challengeActive())
	{
		ini.beginGroup("defaults");
		game.scavengers = static_cast<uint8_t>(ini.value("scavengers", game.scavengers).toInt());
		game.base = static_cast<uint8_t>(ini.value("bases", game.base).toInt());
		game.alliance = static_cast<uint8_t>(ini.value("alliances", game.alliance).toInt());
		game.power = static_cast<uint32_t>(ini.value("powerLevel", game.power).toInt());
		ini.endGroup();
		return true;
	}
	ini.beginGroup("challenge");
	std::string map = ini.string("map", VxString::fromUtf8(game.map)).toUtf8();
	if (map.size() > 255)
		map.resize(255);
	const Sha256 hash = levGetMapNameHash(map.c_str());
	LEVEL_DATASET *level = levFindDataSet(map.c_str(), &hash);
	if (!level)
	{
		debug(challengeActive() ? LOG_FATAL : LOG_ERROR, "Map %s not found!", map.c_str());
		if (cmdInterfaceIsActive())
			cmdInterfaceOutputf("VXEVENT: mapNotFound: %s %s\n",
			                    base64Encode(std::vector<uint8_t>(map.begin(), map.end())).c_str(),
			                    hash.toString().c_str());
		if (testOrAutohostLaunch() && isHeadlessGameMode())
			vxQuit(1);
		ini.endGroup();
		return false;
	}
	copyText(game.map, sizeof(game.map), map);
	game.hash = hash;
	game.maxPlayers = static_cast<uint8_t>(std::max<int16_t>(level->players, 0));
	unsigned maxPlayers = ini.value("maxPlayers", game.maxPlayers).toUInt();
	if (getHostLaunch() == HostLaunch::Autohost)
	{
		const unsigned configuredMaxPlayers = maxPlayers;
		if (!debugAssert(configuredMaxPlayers < 11, "Configured maxPlayers (%hhu) exceeds MAX_PLAYERS (%d)",
		                 static_cast<uint8_t>(configuredMaxPlayers), MAX_PLAYERS))
			maxPlayers = static_cast<unsigned>(MAX_PLAYERS);
		maxPlayers = std::max(maxPlayers, 1u);
	}
	else
	{
		maxPlayers = std::clamp<unsigned>(maxPlayers, 1u, std::max<unsigned>(game.maxPlayers, 1u));
	}
	game.maxPlayers = static_cast<uint8_t>(maxPlayers);
	game.scavengers = static_cast<uint8_t>(ini.value("scavengers", game.scavengers).toInt());
	game.alliance = static_cast<uint8_t>(ini.value("alliances", 2).toInt());
	game.power = static_cast<uint32_t>(ini.value("powerLevel", game.power).toInt());
	game.base = static_cast<uint8_t>(ini.value("bases", game.base + 1).toInt() - 1);
	std::string name = ini.string("name").toUtf8();
	copyText(game.name, std::min<size_t>(sizeof(game.name), 128), name);
	game.techLevel = static_cast<uint32_t>(ini.value("techLevel", game.techLevel).toInt());
	spectatorHost = ini.value("spectatorHost", false).toBool();
	openSpectatorSlots = std::min(ini.value("openSpectatorSlots", 0).toUInt(), 10u);
	readBlindMode(ini);
	const std::string password = ini.string("gamePassword").toUtf8();
	if (!password.empty())
		NETsetGamePassword(password.c_str());
	if (ini.contains("allowPositionChange"))
		currentLockedOptions().position = !ini.value("allowPositionChange").toBool();
	ini.endGroup();
	return true;
}

bool loadMapPlayerSettings(VxConfig &ini)
{
	const unsigned slots =
	    std::min<unsigned>(static_cast<unsigned>(MAX_PLAYERS), static_cast<unsigned>(NetPlay.players.size()));
	for (unsigned slot = 0; slot < slots; ++slot)
	{
		ini.beginGroup(VxString::fromUtf8("player_" + std::to_string(slot)));
		applyPlayerGroup(ini, slot);
		ini.endGroup();
	}
	// A start position the map does not have would leave its player out of the game.
	bool positionsFit = true;
	for (unsigned slot = 0; slot < slots; ++slot)
	{
		PLAYER &player = NetPlay.players[slot];
		const bool plays = slot < game.maxPlayers && player.ai != AI_CLOSED && !player.isSpectator;
		if (player.position == 11 || player.position < (plays ? game.maxPlayers : 11))
			continue;
		if (plays)
			debug(LOG_ERROR, "Start position %d of player %u is beyond the %u players of map %s", player.position, slot,
			      static_cast<unsigned>(game.maxPlayers), game.map);
		positionsFit = positionsFit && !plays;
		player.position = 11;
	}
	std::set<int> taken;
	for (unsigned slot = 0; slot < slots; ++slot)
	{
		PLAYER &player = NetPlay.players[slot];
		if (player.position > 10)
			continue;
		if (!taken.insert(player.position).second)
		{
			ASSERT(false, "Duplicate position %d at index: %d", player.position, static_cast<int>(slot));
			player.position = 11;
		}
	}
	int cursor = 0;
	for (unsigned slot = 0; slot < slots; ++slot)
	{
		PLAYER &player = NetPlay.players[slot];
		if (player.position < 11)
			continue;
		while (taken.count(cursor))
			++cursor;
		player.position = cursor++;
	}
	return positionsFit;
}

// A skirmish played for a while, saved, loaded into a fresh state and played on: every later tick has the same
// sync log as the game that never stopped, derricks pumping, fires burning and orders on their way included.
#include "levelstart_fixture.h"

#include "lib/framework/trig.h"
#include "lib/netplay/netqueue.h"
#include "lib/netplay/syncdebug.h"
#include "src/droid/action.h"
#include "src/droid/move.h"
#include "src/droid/order.h"
#include "src/droid/orderlist.h"
#include "src/droid/projectile.h"
#include "src/main/clparse.h"
#include "src/main/loop.h"
#include "src/map/mapgrid.h"
#include "src/map/mapqueries.h"
#include "src/map/visibility.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/droidinfo.h"
#include "src/objects/droid.h"
#include "src/objects/gamerandom.h"
#include "src/save/gameload.h"
#include "src/save/savegame.h"
#include "src/script/scriptmanager.h"
#include "src/services/activity.h"
#include "src/stats/power.h"
#include "src/stats/research.h"
#include "src/structure/structuredamage.h"
#include "src/structure/structuredef.h"

#include <functional>
#include <map>

namespace fs = std::filesystem;

namespace
{
uint64_t fakeNow = 50000;
uint64_t fakeClock()
{
	return fakeNow;
}

// Player 1's computer player: a squad in a group that a timer sends at the enemy, production and research, and a
// one-off queued call, so that timers, groups and script globals all matter after a load.
const char *const kSquadScript = R"(
var squad = -1, calls = [], attackFrom = ATTACK_FROM;
function eventGameInit() {
	squad = newGroup();
	enumDroid(me, DROID_WEAPON).forEach(function (u) { groupAdd(squad, u); });
	setTimer("drive", 900);
	queue("note", 4100);
}
function note() { calls.push(gameTime); }
function drive() {
	enumStruct(me, FACTORY).forEach(function (f) {
		if (structureIdle(f)) { buildDroid(f, "Squaddie", "BodyScout", "WheelsBasic", "", "", "GunRivet"); }
	});
	enumStruct(me, RESEARCH_LAB).forEach(function (lab) {
		if (structureIdle(lab)) {
			var open = enumResearch().filter(function (r) { return !r.started; });
			if (open.length > 0) { pursueResearch(lab, open[0].name); }
		}
	});
	var targets = enumDroid(2).concat(enumStruct(2));
	if (targets.length > 0 && gameTime > attackFrom) {
		enumGroup(squad).forEach(function (u) { orderDroidObj(u, DORDER_ATTACK, targets[0]); });
	}
}
function eventDroidBuilt(droid) {
	if (droid.droidType === DROID_WEAPON) { groupAdd(squad, droid); }
}
)";

// The first line where two tick logs part, with the line before it, to show what the load left out; empty when
// they agree.
std::string firstDifference(const std::string &loaded, const std::string &goneOn)
{
	std::istringstream a(loaded), b(goneOn);
	std::string lineA, lineB, before;
	std::getline(a, lineA); // the checksum lines, compared on their own
	std::getline(b, lineB);
	while (true)
	{
		const bool moreA = bool(std::getline(a, lineA)), moreB = bool(std::getline(b, lineB));
		if (!moreA && !moreB)
		{
			return "";
		}
		if (!moreA || !moreB || lineA != lineB)
		{
			return "after: " + before + "\nloaded:      " + (moreA ? lineA : "(end)") +
			       "\nnever saved: " + (moreB ? lineB : "(end)");
		}
		before = lineA;
	}
}

class PlayOnTest : public LevelStartTest
{
protected:
	void SetUp() override
	{
		LevelStartTest::SetUp();
		trigInitialise(); // as the program's start does: units steer and lean on slopes by these tables
		fakeNow = 50000;
		gameTimeSetClock(fakeClock);
		// Local game queues with slot 0 a human host, as a skirmish runs them.
		installGameTimeRules();
		NET_InitPlayers();
		for (uint32_t slot = 0; slot <= MAX_CONNECTED_PLAYERS; ++slot)
		{
			NETsetQueueLocalOnly(NETgameQueue(slot));
		}
		NetPlay.hostPlayer = 0;
		bMultiPlayer = true;
		bMultiMessages = true;
		ingame = MULTIPLAYERINGAME();
		game.type = SKIRMISH;
		game.maxPlayers = 3;
		game.scavengers = 0;
		game.base = CAMP_WALLS; // the rules script keeps the bases the map places
		// The host plays, whoever an earlier game of the process was watched as.
		selectedPlayer = realSelectedPlayer = 0;
		game.power = 2000;
		levelmap::ScopedWriteDir dir(root.string());
		levelmap::writeText("extra/mp/multiplay/skirmish/squad.json", R"({"AI": {"name": "Squad", "js": "squad.js"}})");
		writeSquadScript(6000);
	}
	void TearDown() override
	{
		NET_setDebuggingModeVerboseOutputAllSyncLogs(0);
		betweenTicks = nullptr;
		gameTimeSetClock(nullptr);
		gameTimeSetRules(GameTimeRules());
		shutdownScripts();
		NET_InitPlayers();
		getAIData().clear();
		ingame = MULTIPLAYERINGAME();
		game.power = 0;
		game.base = CAMP_CLEAN;
		game.maxPlayers = 0;
		bMultiPlayer = false;
		bMultiMessages = false;
		aLevelName[0] = '\0';
		for (auto &p : NetPlay.players)
		{
			p = PLAYER();
		}
		LevelStartTest::TearDown();
	}
	// Player 1's script, its squad sent to attack from that game time on.
	void writeSquadScript(uint32_t attackFrom)
	{
		levelmap::ScopedWriteDir dir(root.string());
		std::string script = kSquadScript;
		script.replace(script.find("ATTACK_FROM"), strlen("ATTACK_FROM"), std::to_string(attackFrom));
		levelmap::writeText("extra/mp/multiplay/skirmish/squad.js", script);
	}
	// Seats the computer players, once the search path can see their files.
	static void seatPlayers()
	{
		readAIs();
		int squad = -1, vexbot = -1;
		for (size_t i = 0; i < getAIData().size(); ++i)
		{
			squad = getAIData()[i].js == "squad.js" ? int(i) : squad;
			vexbot = getAIData()[i].js == "vexbot.js" ? int(i) : vexbot;
		}
		ASSERT_GE(squad, 0);
		ASSERT_GE(vexbot, 0);
		NetPlay.players[0].allocated = true;
		NetPlay.players[0].difficulty = AIDifficulty::HUMAN;
		for (unsigned i = 0; i < 3; ++i)
		{
			NetPlay.players[i].position = int(i);
			NetPlay.players[i].team = int(i);
		}
		for (unsigned i = 1; i < 3; ++i)
		{
			NetPlay.players[i].ai = int8_t(i == 1 ? squad : vexbot);
			NetPlay.players[i].difficulty = AIDifficulty::HARD;
		}
		// A slot without a name is saved with the name it falls back to; a real game's slots are named.
		for (unsigned i = 0; i < MAX_PLAYERS; ++i)
		{
			setPlayerName(i, i == 1 ? "Squad" : i == 2 ? "VexBot" : ("Player " + std::to_string(i)).c_str());
		}
	}
	// Whether any game queue holds a message not yet carried out besides the lock-step's game-time messages, one
	// per tick of latency in each playing slot's queue.
	static bool messagesInFlight()
	{
		size_t waiting = 0;
		for (uint32_t slot = 0; slot <= MAX_CONNECTED_PLAYERS; ++slot)
		{
			const NetQueue *queue = NETreceiveQueue(NETgameQueue(slot));
			waiting += queue != nullptr ? queue->numMessagesForProcessing() : 0;
		}
		return waiting > 2;
	}
	// Sends player 1's last truck a few tiles off, a different way at each save, and files a scouting order for its
	// first combat unit that goes out with the next tick's messages; true when the truck waits for its route and
	// the order is filed.
	static bool sendTruck(size_t save)
	{
		DROID *truck = nullptr, *scout = nullptr;
		for (DROID *d : apsDroidLists[1])
		{
			truck = d->droidType == DROID_CONSTRUCT ? d : truck;
			scout = scout == nullptr && d->droidType == DROID_WEAPON ? d : scout;
		}
		if (truck == nullptr || scout == nullptr)
		{
			return false;
		}
		orderDroidLoc(truck, DORDER_MOVE, truck->pos.x + (save % 2 ? -3 : 3) * 128, truck->pos.y - 4 * 128,
		              ModeImmediate);
		orderDroidLoc(scout, DORDER_SCOUT, scout->pos.x + (save % 2 ? 5 : -5) * 128, scout->pos.y + 2 * 128, ModeQueue);
		return truck->sMove.Status == MOVEWAITROUTE && !queuedDroidInfoFrames().empty();
	}
	// What every unit and building sees is taken afresh, as a load takes it from where each stands: the running
	// game takes it again only when one moves to another tile or its sight changes, and a save keeps none, so a
	// unit beside ground that was levelled since it last moved sees otherwise after a load.
	static void takeViewsAfresh()
	{
		for (unsigned player = 0; player < MAX_PLAYERS; ++player)
		{
			for (DROID *d : apsDroidLists[player])
			{
				visTilesUpdate(d);
			}
			for (STRUCTURE *s : apsStructLists[player])
			{
				visTilesUpdate(s);
			}
		}
	}
	// What the game that never stops does at a save, and the games loaded from earlier saves at that tick.
	static bool atSaveMoment(size_t save)
	{
		takeViewsAfresh();
		return sendTruck(save);
	}
	// A 32 by 24 level of slopes in every direction, the tile heights of a repeating ramp.
	static levelmap::LevelMap hillyLevel(uint32_t base, uint32_t dx, uint32_t dy, uint32_t period, uint32_t step)
	{
		levelmap::LevelMap level;
		level.width = 32;
		level.height = 24;
		for (uint32_t y = 0; y < level.height; ++y)
		{
			for (uint32_t x = 0; x < level.width; ++x)
			{
				level.heights.push_back(uint16_t(base + (x * dx + y * dy) % period * step));
			}
		}
		return level;
	}
	// What a test does to every game between two ticks, the game that never stopped and each loaded one alike.
	static inline std::function<void()> betweenTicks;
	// One frame of the game loop per tick of game time.
	static void play(unsigned ticks)
	{
		for (unsigned i = 0; i < ticks; ++i)
		{
			if (betweenTicks)
			{
				betweenTicks();
			}
			fakeNow += GAME_TICKS_PER_UPDATE;
			gameLoop();
		}
	}
	// Starts the level with the players seated before it, as the lobby would, and every tick's sync log written out.
	void startDuel(const levelmap::LevelMap &level)
	{
		registerSearchPath(VX_TEST_DATA_DIR, 1);
		registerSearchPath((root / "extra").string(), 0);
		ASSERT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
		seatPlayers();
		snprintf(game.map, sizeof(game.map), "%s", "Proving");
		snprintf(aLevelName, sizeof(aLevelName), "%s", "Proving");
		gameSRand(20261230); // the same game whichever test ran before in the process
		ASSERT_TRUE(startLevel(level));
		ActivityManager::instance().startingGame(); // as a game's start does once its level is there
		ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
		resetGameTimeState();
		NET_setDebuggingModeVerboseOutputAllSyncLogs(4000000000u);
	}
	// Loads the save into a fresh state: the level and its scripts are gone and the generator holds another seed.
	static void loadFresh(const std::string &name)
	{
		shutdownScripts();
		levReleaseAll();
		resetGameTimeState();
		// A new process starts with the tick's wall-clock marks unset, whatever the game before the load left.
		GameTimeLockStep fresh = gameTimeLockStep();
		fresh.wantedMarkSet = fresh.readyMarkSet = false;
		gameTimeSetLockStep(fresh);
		gameSRand(12345);
		ASSERT_TRUE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad(name)));
		ActivityManager::instance().startingSavedGame(); // as the game's load does once the game is there
	}
	// The loaded game's tick logs against those of the game that never stopped, from the save's first tick on:
	// every tick's checksum, and every line of each tick after the first (whose log holds what the load wrote in
	// place of what the game had logged before the save, outside its checksum).
	static void expectSameTicks(const std::vector<std::string> &loaded, const std::vector<std::string> &goneOn,
	                            size_t first)
	{
		ASSERT_EQ(loaded.size(), goneOn.size() - first);
		for (size_t i = 0; i < loaded.size(); ++i)
		{
			const std::string &other = goneOn[first + i];
			if (i > 0)
			{
				ASSERT_EQ(firstDifference(loaded[i], other), "") << "tick " << i << " after the save";
			}
			ASSERT_EQ(loaded[i].substr(0, loaded[i].find('\n')), other.substr(0, other.find('\n')))
			    << "tick " << i << " after the save";
		}
	}
	// A save of the game that never stops: where it was taken and its first tick among that game's logs.
	struct Save
	{
		std::string name;
		uint32_t at;
		size_t firstTick;
	};
	// Plays on until no shot is in flight, at most the given ticks: a save keeps none (the load removes them), so
	// a game saved with one in flight would part from the one that never stopped where it lands.
	static bool playUntilNoShotInFlight(unsigned limit)
	{
		for (unsigned i = 0; i < limit && projActiveCount() != 0; ++i)
		{
			play(1);
		}
		return projActiveCount() == 0;
	}
	// Saves the game that never stops after each span (and as soon after as no shot is in flight), sending a truck
	// off just before each save, and keeps every tick's log from the first save on; `atSave` sees the game at each
	// save first.
	void saveAlong(const std::vector<unsigned> &spans, const char *stem, std::vector<Save> &saves,
	               std::vector<std::string> &goneOn, const std::function<void()> &atSave = nullptr)
	{
		for (const unsigned span : spans)
		{
			ASSERT_TRUE(playUntilNoShotInFlight(600)) << "shots kept flying";
			for (std::string &tick : takeTickLogs())
			{
				if (!saves.empty())
				{
					goneOn.push_back(std::move(tick));
				}
			}
			// A unit sent off on this tick waits for its route at the save: the route is searched while the game is
			// saved and loaded, and the unit sets off when it would have in the game that never stopped. The order
			// filed for the next tick and whatever the computer players sent meanwhile are on their way at the save.
			if (atSave)
			{
				atSave();
			}
			ASSERT_TRUE(atSaveMoment(saves.size()));
			saves.push_back({"savegames/skirmish/" + std::string(stem) + std::to_string(saves.size()) + ".gam",
			                 gameTime, goneOn.size()});
			ASSERT_TRUE(saveGame(saves.back().name.c_str(), GTYPE_SAVE_MIDMISSION));
			play(span);
			for (std::string &tick : takeTickLogs())
			{
				goneOn.push_back(std::move(tick));
			}
		}
	}
	// Loads each save into a fresh state and plays it to the end of the game that never stopped, sending the trucks
	// off at the later saves' ticks as that game did; every tick must be the same. `atLoad` sees each loaded game
	// before it plays on.
	void playOnFromEach(const std::vector<Save> &saves, const std::vector<std::string> &goneOn,
	                    const std::function<void(const Save &)> &atLoad = nullptr)
	{
		for (const Save &save : saves)
		{
			SCOPED_TRACE("saved at " + std::to_string(save.at));
			LogCapture log;
			loadFresh(save.name);
			if (HasFatalFailure())
			{
				return;
			}
			EXPECT_EQ(gameTime, save.at);
			if (atLoad)
			{
				atLoad(save);
			}
			size_t played = 0;
			for (size_t later = size_t(&save - saves.data()) + 1; later < saves.size(); ++later)
			{
				play(unsigned(saves[later].firstTick - save.firstTick - played));
				played = saves[later].firstTick - save.firstTick;
				ASSERT_EQ(gameTime, saves[later].at);
				ASSERT_TRUE(atSaveMoment(later));
			}
			play(unsigned(goneOn.size() - save.firstTick - played));
			// Neither the load nor the game after it finds a fault in what was saved; the players' own slots name
			// no computer player, and their reads say so.
			for (const auto &line : log.lines)
			{
				EXPECT_TRUE(namesNoComputerPlayer(line.text) ||
				            (line.text.find("Assert in") == std::string::npos && line.part != LOG_ERROR))
				    << line.text;
			}
			expectSameTicks(takeTickLogs(), goneOn, save.firstTick);
			if (HasFatalFailure())
			{
				return;
			}
		}
	}
	// The logs of the ticks written to the verbose sync log since the last call, each starting with its checksum.
	std::vector<std::string> takeTickLogs()
	{
		std::vector<std::string> ticks;
		std::istringstream in(read("logs/syncverbose.txt"));
		std::string line;
		while (std::getline(in, line))
		{
			if (line.rfind("--- game time ", 0) == 0)
			{
				ticks.emplace_back();
			}
			if (!ticks.empty())
			{
				ticks.back() += line + "\n";
			}
		}
		fs::remove(writeDir / "logs/syncverbose.txt");
		return ticks;
	}
};

TEST_F(PlayOnTest, ALoadedGameHasTheSameChecksumEveryTickAsTheOneThatNeverStopped)
{
	levelmap::LevelMap level;
	level.width = 32;
	level.height = 24;
	// The host's own corner, far from the two computer players who fight each other (and far enough from the edge
	// for the map to place it).
	level.structures.push_back(place("name", "A0CommandCentre", 15, 3, 0));
	level.droids.push_back(place("template", "Truck", 16, 6, 0)); // keeps the host in the game, as below
	for (int p = 1; p < 3; ++p)
	{
		const int x = p == 1 ? 4 : 24;
		json factory = place("name", "A0LightFactory", x, 5, p);
		level.structures.push_back(factory);
		for (json s : {place("name", "A0CommandCentre", x + 4, 5, p), place("name", "A0ResearchFacility", x, 10, p),
		               place("name", "A0PowerGenerator", x + 4, 10, p)})
		{
			level.structures.push_back(s);
		}
		for (int i = 0; i < 3; ++i)
		{
			level.droids.push_back(place("template", "Skirmisher", x + 1 + i, 15, p));
		}
		level.droids.push_back(place("template", "Truck", x + 2, 17, p));
		level.features.push_back({{"name", "OilResource"}, {"position", {(x + 2) * 128 + 64, 20 * 128 + 64}}});
		// A derrick already pumping: power comes in fractions of a point every tick.
		level.structures.push_back(place("name", "A0ResourceExtractor", x + 3, 13, p));
	}
	// No fight: a save keeps no shot in flight, and the fight on hilly ground below has its own test.
	writeSquadScript(1000000000);
	startDuel(level);

	play(100);
	// Fires that go out after the save, under the squads' feet and on open ground.
	for (const Vector2i tile : {Vector2i{5, 15}, Vector2i{25, 15}, Vector2i{16, 12}})
	{
		tileSetFire(tile.x * 128 + 64, tile.y * 128 + 64, 9000);
	}
	play(50);
	(void)takeTickLogs();
	// Orders, research and script state are in flight at the save.
	size_t ordered = 0;
	for (const DROID *d : apsDroidLists[1])
	{
		ordered += d->order.type != DORDER_NONE;
	}
	EXPECT_GT(ordered, 0u);
	uint32_t researching = 0;
	for (unsigned player : {1u, 2u})
	{
		for (const PlayerResearchState &topic : playerResearchLists[player])
		{
			researching += topic.currentPoints;
		}
	}
	EXPECT_GT(researching, 0u);
	EXPECT_NE(getPowerFraction(1), 0u) << "the derrick's power comes in fractions";
	EXPECT_TRUE(fireOnLocation(16 * 128 + 64, 12 * 128 + 64));
	// Saved at three moments of the game that never stops, each loaded into a fresh state and played to the same end.
	std::vector<Save> saves;
	std::vector<std::string> goneOn;
	size_t savedInFlight = 0;
	saveAlong({80u, 70u, 60u}, "PlayOn", saves, goneOn, [&] { savedInFlight += messagesInFlight(); });
	if (HasFatalFailure())
	{
		return;
	}
	ASSERT_GE(goneOn.size(), 200u);
	EXPECT_GE(savedInFlight, 1u) << "no save found a message on its way";
	playOnFromEach(saves, goneOn);
}

// Saves taken in the middle of a fight on hilly ground, where units take hits and lean on slopes and factories send
// what they build to their delivery points: each loads and saves again into the same files, the units' heights and
// tilts and the delivery points' heights included, and plays on tick for tick as the game that never stopped.
TEST_F(PlayOnTest, SavesTakenMidFightOnSlopesSaveAgainTheSameAndPlayOnTickForTick)
{
	levelmap::LevelMap level = hillyLevel(120, 37, 53, 97, 3);
	level.structures.push_back(place("name", "A0CommandCentre", 15, 3, 0));
	// The host's truck keeps it in the game, so its game-time messages and the latency wishes they carry are in
	// every tick's log.
	level.droids.push_back(place("template", "Truck", 16, 6, 0));
	for (int p = 1; p < 3; ++p)
	{
		const int x = p == 1 ? 4 : 24;
		level.structures.push_back(place("name", "A0LightFactory", x, 5, p));
		// A derrick levelled first, then the generator beside it levelling the corners they share: the derrick
		// keeps the height it was built at over ground that no longer gives it.
		for (json s :
		     {place("name", "A0CommandCentre", x + 4, 5, p), place("name", "A0ResearchFacility", x, 10, p),
		      place("name", "A0ResourceExtractor", x + 5, 10, p), place("name", "A0PowerGenerator", x + 4, 10, p)})
		{
			level.structures.push_back(s);
		}
		// The two squads start within sight of each other on the slopes between the bases.
		for (int i = 0; i < 3; ++i)
		{
			level.droids.push_back(place("template", "Skirmisher", (p == 1 ? 12 : 18) + i, 13 + i % 2, p));
		}
		level.droids.push_back(place("template", "Truck", x + 2, 17, p));
		level.droids.push_back(place("template", "Truck", x + 1, 18, p));
	}
	startDuel(level);
	play(100);
	(void)takeTickLogs();
	std::vector<Save> saves;
	std::vector<std::string> goneOn;
	size_t wounded = 0, attacking = 0, leaning = 0;
	const auto atSave = [&]
	{
		for (unsigned player : {1u, 2u})
		{
			for (DROID *d : apsDroidLists[player])
			{
				if (saves.empty() && leaning == 0 && d->sMove.Status == MOVEINACTIVE)
				{
					// The ground beside a unit that stands still rises, as a building beside it levels its own
					// ground: the unit stands and leans as it did, not as the ground under it now would put it.
					for (int dy : {0, 1})
					{
						const int32_t x = map_coord(d->pos.x) + 1, y = map_coord(d->pos.y) + dy;
						setTileHeight(x, y, std::min(mapTile(x, y)->height + 120, TILE_MAX_HEIGHT));
					}
				}
				wounded += d->body < d->originalBody;
				attacking += d->action == DACTION_ATTACK || d->action == DACTION_MOVEFIRE;
				const Vector3i pos = d->pos;
				const Rotation rot = d->rot;
				moveAlignDroidToTerrain(d);
				leaning += d->pos.z != pos.z || d->rot.pitch != rot.pitch || d->rot.roll != rot.roll;
				d->pos = pos;
				d->rot = rot;
			}
		}
	};
	saveAlong({50u, 40u, 60u, 70u}, "Fight", saves, goneOn, atSave);
	if (HasFatalFailure())
	{
		return;
	}
	EXPECT_GE(wounded, 1u) << "no save found a wounded unit";
	EXPECT_GE(attacking, 1u) << "no save found a unit attacking";
	EXPECT_GE(leaning, 1u) << "no save found a unit standing otherwise than the ground under it would put it";
	playOnFromEach(saves, goneOn,
	               [&](const Save &save)
	               {
		               ASSERT_TRUE(saveGame("savegames/skirmish/Again.gam", GTYPE_SAVE_MIDMISSION));
		               size_t compared = 0;
		               for (const auto &entry :
		                    fs::directory_iterator(writeDir / fs::path(save.name).replace_extension()))
		               {
			               const std::string name = entry.path().filename().string();
			               if (name != "save-info.json" && name != "gameinfo.json") // they hold the wall-clock time
			               {
				               EXPECT_EQ(savedAgainAs(fs::path("savegames/skirmish/Again") / name),
				                         savedAgain(entry.path()))
				                   << name;
				               ++compared;
			               }
		               }
		               EXPECT_GE(compared, 20u);
	               });
}

// A longer fight on uneven ground saved at four moments. Derricks feed the generators they were linked to as the game
// went, which is not the order their records are read in: one is lost before the first save and another after the
// loads of the first two. The host's trucks crowd into a pocket that holds one, where those that cannot reach it
// creep round it and turn, and a truck carries a list of orders queued behind its first. Every tick of each loaded
// game has the same sync log as the game that never stopped, to the end.
TEST_F(PlayOnTest, ALongerFightSavedAtFourMomentsPlaysOnTickForTickAsDerricksAreLostAndUnitsCrowd)
{
	levelmap::LevelMap level = hillyLevel(140, 29, 61, 89, 4);
	level.structures.push_back(place("name", "A0CommandCentre", 15, 3, 0));
	for (int i = 0; i < 4; ++i)
	{
		level.droids.push_back(place("template", "Truck", 13 + 2 * i, 6, 0));
	}
	// A pocket in the host's walls, open to the north, that holds one truck.
	for (const Vector2i wall : {Vector2i{16, 10}, Vector2i{18, 10}, Vector2i{16, 11}, Vector2i{17, 11}, Vector2i{18, 11}})
	{
		level.structures.push_back(place("name", "WallBlock", wall.x, wall.y, 0));
	}
	// Player 1 has two generators and five derricks: four feed one, the fifth the other.
	level.structures.push_back(place("name", "A0PowerGenerator", 8, 10, 1));
	level.structures.push_back(place("name", "A0PowerGenerator", 8, 16, 1));
	const std::vector<Vector2i> derricks{{4, 14}, {4, 16}, {6, 14}, {11, 17}, {6, 19}};
	for (const Vector2i &at : derricks)
	{
		level.structures.push_back(place("name", "A0ResourceExtractor", at.x, at.y, 1));
	}
	for (int p = 1; p < 3; ++p)
	{
		const int x = p == 1 ? 4 : 24;
		level.structures.push_back(place("name", "A0LightFactory", x, 5, p));
		level.structures.push_back(place("name", "A0CommandCentre", x + 4, 5, p));
		level.structures.push_back(place("name", "A0ResearchFacility", x, 10, p));
		if (p == 2)
		{
			level.structures.push_back(place("name", "A0ResourceExtractor", x + 5, 10, p));
			level.structures.push_back(place("name", "A0PowerGenerator", x + 4, 10, p));
			level.features.push_back({{"name", "OilResource"}, {"position", {(x + 2) * 128 + 64, 20 * 128 + 64}}});
		}
		for (int i = 0; i < 3; ++i)
		{
			level.droids.push_back(place("template", "Skirmisher", (p == 1 ? 12 : 18) + i, 13 + i % 2, p));
		}
		level.droids.push_back(place("template", "Truck", x + 2, 17, p));
		level.droids.push_back(place("template", "Truck", x + 1, 18, p));
	}
	writeSquadScript(2000);
	startDuel(level);
	// Two of player 1's derricks go, one before the first save and one once two saves are taken, on the same tick
	// in every game.
	const auto derrickAt = [](const Vector2i &tile) -> STRUCTURE *
	{
		for (STRUCTURE *s : apsExtractorLists[1])
		{
			if (map_coord(s->pos.x) == tile.x && map_coord(s->pos.y) == tile.y && s->died == 0)
			{
				return s;
			}
		}
		return nullptr;
	};
	std::vector<std::pair<uint32_t, Vector2i>> losses{{gameTime + 20 * GAME_TICKS_PER_UPDATE, derricks[0]}};
	size_t lost = 0;
	betweenTicks = [&]
	{
		for (const auto &[at, tile] : losses)
		{
			STRUCTURE *psDerrick = gameTime >= at ? derrickAt(tile) : nullptr;
			if (psDerrick != nullptr)
			{
				ASSERT_NE(psDerrick->pFunctionality->resourceExtractor.psPowerGen, nullptr);
				destroyStruct(psDerrick, gameTime);
				++lost;
			}
		}
	};
	play(60);
	ASSERT_EQ(lost, 1u);
	(void)takeTickLogs();
	std::vector<Save> saves;
	std::vector<std::string> goneOn;
	size_t creeping = 0, queued = 0;
	const auto atSave = [&]
	{
		std::vector<DROID *> trucks(apsDroidLists[0].begin(), apsDroidLists[0].end());
		if (saves.empty() && trucks.size() == 4)
		{
			// Three trucks to one spot; the fourth to a spot with two more queued behind it.
			for (size_t i = 0; i < 3; ++i)
			{
				orderDroidLoc(trucks[i], DORDER_MOVE, 17 * 128 + 64, 10 * 128 + 64, ModeImmediate);
			}
			orderDroidLoc(trucks[3], DORDER_MOVE, 20 * 128 + 64, 9 * 128 + 64, ModeImmediate);
			// One queued behind it at once, one on its way to the queue with the next tick's messages.
			DroidOrderInfo order;
			order.type = DORDER_MOVE;
			order.pos = {22 * 128 + 64, 12 * 128 + 64};
			orderDroidAdd(trucks[3], &order);
			order.pos = {17 * 128 + 64, 16 * 128 + 64};
			queueDroidOrderInfo(trucks[3], &order, true);
		}
		if (saves.size() == 1)
		{
			losses.emplace_back(gameTime + 15 * GAME_TICKS_PER_UPDATE, derricks[4]);
		}
		for (unsigned player = 0; player < MAX_PLAYERS; ++player)
		{
			for (const DROID *d : apsDroidLists[player])
			{
				creeping += d->sMove.ticksNearTarget > 0;
				queued += d->listSize > 0;
			}
		}
	};
	saveAlong({60u, 80u, 90u, 100u}, "Longer", saves, goneOn, atSave);
	if (HasFatalFailure())
	{
		return;
	}
	EXPECT_EQ(lost, 2u);
	EXPECT_GE(creeping, 1u) << "no save found a unit creeping round its spot";
	EXPECT_GE(queued, 1u) << "no save found a unit with orders queued";
	playOnFromEach(saves, goneOn);
}
} // namespace

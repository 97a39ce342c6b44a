// A level of the bundled rules started from a small map the test writes: the shared set-up of the tests that
// need a running map.
#pragma once

#include "../data/datatest.h"
#include "../data/levelrelease.h"
#include "levelmap_fixture.h"

#include "lib/framework/resource.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/netplay/netplayer.h"
#include "src/data/init.h"
#include "src/data/levelload.h"
#include "src/data/levels.h"
#include "src/data/searchpath.h"
#include "src/main/clparse.h"
#include "src/main/systemstages.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/objmem.h"
#include "src/structure/construction.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <physfs.h>
#include <sstream>
#include <string>
#include <utility>

using namespace datatest;
using nlohmann::json;

class LevelStartTest : public datatest::VfsTest
{
protected:
	void SetUp() override
	{
		datatest::VfsTest::SetUp();
		clearSearchPathRegistry();
		levFreeAllDataSets();
		// Fresh slots, as a new game has: tests run earlier in the process may have left computer players and
		// hidden names behind.
		for (PLAYER &slot : NetPlay.players)
		{
			slot = PLAYER();
		}
		for (int i = 0; i < MAX_PLAYERS; ++i)
		{
			NetPlay.players[i].position = i;
		}
		// The seat of a new game's host: a watching seat an earlier test left (beyond the player slots) would go
		// into every save this level writes, and loading that save refuses it.
		seats = {selectedPlayer, realSelectedPlayer};
		selectedPlayer = realSelectedPlayer = 0;
		structureInitVars(); // as the front end does between games: no production runs of an earlier game
		game.blindMode = BLIND_MODE_NONE;
		game.type = SKIRMISH;
		// The level is started by its name alone, with no lobby's choice of map and rules: a map an earlier game
		// chose would have the level load that game's rules, which take the map's bases away as its settings say.
		game.map[0] = '\0';
		// A game on this machine alone, as the single-player menus start one: a join an earlier test began leaves
		// the session marked networked, a save records that, and its load then waits for players who never come.
		NetPlay.bComms = false;
		// Features are placed only with a model; the game's model loading is not there yet.
		auto model = std::make_unique<iIMDShape>();
		model->modelName = "vxoilres.pie";
		modelRegister(std::move(model));
	}
	void TearDown() override
	{
		releaseLevelsAndSearchPaths();
		game.type = LDS_NONE;
		modelShutdown();
		selectedPlayer = seats.first;
		realSelectedPlayer = seats.second;
		datatest::VfsTest::TearDown();
	}
	std::pair<uint32_t, uint32_t> seats;
	// A two-player level of the bundled rules whose map the test writes (a folder of its own, so that removing a
	// file never uncovers a bundled map).
	bool startLevel(const levelmap::LevelMap &level, const char *removed = nullptr)
	{
		{
			levelmap::ScopedWriteDir dir(root.string());
			levelmap::writeLevelMap("extra/mp/multiplay/maps/Proving", level);
			if (removed)
			{
				PHYSFS_delete((std::string("extra/mp/multiplay/maps/Proving/") + removed).c_str());
			}
		}
		registerSearchPath(VX_TEST_DATA_DIR, 1);
		registerSearchPath((root / "extra").string(), 0);
		EXPECT_TRUE(rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true));
		EXPECT_TRUE(systemInitialise(100, 100));
		const std::string lev =
		    "level Proving players 2 type 14 dataset MULTI_CAM_1 game \"multiplay/maps/Proving.gam\"";
		EXPECT_TRUE(levParse(lev.data(), lev.size(), SEARCH_PATH_MULTIPLAY, false, nullptr));
		return levLoadData("Proving", nullptr, nullptr, GTYPE_NEW_GAME);
	}
	// A started level that saves can write and name: the write folder mounted, the level named, two players with
	// names (a slot without a name comes back with the name it falls back to, as a real game's slots never are).
	void startSavableLevel(const levelmap::LevelMap &level)
	{
		ASSERT_TRUE(startLevel(level));
		ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
		snprintf(aLevelName, sizeof(aLevelName), "%s", "Proving");
		game.maxPlayers = 2;
		for (uint32_t i = 0; i < MAX_PLAYERS; ++i)
		{
			setPlayerName(i, ("Player " + std::to_string(i)).c_str());
		}
	}
	void releaseLevel()
	{
		levReleaseAll();
		resShutDown();
		levFreeAllDataSets();
		clearSearchPathRegistry();
		while (isGameTimeStopped())
		{
			resumeGameTime();
		}
	}
	// The whole of a file the test wrote through the write folder.
	std::string read(const std::filesystem::path &path) const
	{
		std::ifstream in(writeDir / path, std::ios::binary);
		std::stringstream text;
		text << in.rdbuf();
		return text.str();
	}
	// A file of a save written again after loading it: a playing slot without a computer player was saved under
	// the word "Commander", which names none, so it loads as an unknown computer player (-99) and the main file
	// written again says so; every other file is written again byte for byte.
	std::string savedAgain(const std::filesystem::path &path) const
	{
		if (path.filename() != "main.json")
			return read(path);
		json main = json::parse(read(path));
		for (json &player : main["players"])
			if (player["ai"].get<int>() < 0 && player["index"].get<unsigned>() < game.maxPlayers)
				player["ai"] = -99;
		return main.dump();
	}
	std::string savedAgainAs(const std::filesystem::path &path) const
	{
		return path.filename() == "main.json" ? json::parse(read(path)).dump() : read(path);
	}
	// The assertion a load gives for that slot, as its reader says it.
	static bool namesNoComputerPlayer(const std::string &logLine)
	{
		return logLine.find("not found -- script loading will fail") != std::string::npos ||
		       logLine.find("(i >= game.maxPlayers || ai != -99)") != std::string::npos;
	}
	static json place(const char *key, const char *name, int tileX, int tileY, int player)
	{
		return {{key, name}, {"position", {tileX * 128 + 64, tileY * 128 + 64}}, {"rotation", 0}, {"player", player}};
	}
};

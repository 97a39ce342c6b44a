// The campaign, transporter, landing-zone, radar and terrain-tile values of a save: written to "gam.json" and
// "main.json", and back in the running game after a load.
#include "levelstart_fixture.h"

#include "src/hci/interfaceflags.h"
#include "src/hci/radarzoom.h"
#include "src/map/mapgrid.h"
#include "src/objects/missionlists.h"
#include "src/hci/missiontimer.h"
#include "src/mission/mission.h"
#include "src/objects/offworld.h"
#include "src/mission/transporter.h"
#include "src/objects/droid.h"
#include "src/objects/objmem.h"
#include "src/save/gameload.h"
#include "src/save/mainfile.h"
#include "src/save/savegame.h"
#include "src/scene/camera.h"
#include "src/stats/template.h"
#include "src/mission/campaigninfo.h"
#include "src/titleui/frontend.h"

#include <algorithm>
#include <functional>

namespace fs = std::filesystem;

namespace
{
// One value of the running game, reached through a pair of functions. The common int64_t form lets
// flags, coordinates and packed landing zones go through the same loops.
struct Value
{
	const char *name;
	std::function<int64_t()> get;
	std::function<void(int64_t)> set;
	int64_t saved; // a value other than the default
};

// Packs the four corners of a zone into one number, x1 in the lowest byte, so that a zone fits a
// table row: 0x05040302 stands for x1 2, y1 3, x2 4, y2 5. The last corner is widened before its
// shift, because 128 or more moved up by 24 bits would not fit a signed int.
int64_t zoneBytes(int i)
{
	const LANDING_ZONE *z = getLandingZone(i);
	return z->x1 | z->y1 << 8 | z->x2 << 16 | int64_t(z->y2) << 24;
}

// Undoes zoneBytes: after each shift the cast keeps the low eight bits, so 0x0f0e0d0c is taken
// apart into 12, 13, 14 and 15.
void setZone(int i, int64_t v)
{
	setPlayerNoGoArea(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24), uint8_t(i));
}

// Makes a row for a plain variable. Both functions hold a reference to it, not a copy, so the
// variable must live as long as the table; a local would leave them dangling.
template <typename T> Value field(const char *name, T &target, int64_t saved)
{
	return {name, [&target] { return int64_t(target); }, [&target](int64_t v) { target = T(v); }, saved};
}

// The table is built once, on the first call, but its functions read and write the live game, so
// one table serves every test. The x and y of a pair have different saved numbers, so that a save
// or load that swaps them is noticed.
const std::vector<Value> &values()
{
	static const std::vector<Value> table = {
	    field("home landing zone x", mission.homeLZ_X, 640),
	    field("home landing zone y", mission.homeLZ_Y, 768),
	    field("home camera x", mission.playerX, 1000),
	    field("home camera y", mission.playerY, 1100),
	    field("transporter entry x of player 2", mission.iTranspEntryTileX[2], 5),
	    field("transporter entry y of player 2", mission.iTranspEntryTileY[2], 6),
	    field("transporter exit x of player 2", mission.iTranspExitTileX[2], 14),
	    field("transporter exit y of player 2", mission.iTranspExitTileY[2], 15),
	    field("mission scroll min x", mission.scrollMinX, 2),
	    field("mission scroll min y", mission.scrollMinY, 1),
	    field("mission scroll max x", mission.scrollMaxX, 16),
	    field("mission scroll max y", mission.scrollMaxY, 15),
	    field("radar permitted", radarPermitted, 0),
	    {"rubble tile", [] { return int64_t(getRubbleTile()); }, [](int64_t v) { setRubbleTile(uint32_t(v)); }, 70},
	    {"water tile", [] { return int64_t(getWaterTile()); }, [](int64_t v) { setWaterTile(uint32_t(v)); }, 18},
	    {"landing zone 3", [] { return zoneBytes(3); }, [](int64_t v) { setZone(3, v); }, 0x05040302},
	    {"landing zone 11", [] { return zoneBytes(11); }, [](int64_t v) { setZone(11, v); }, 0x0f0e0d0c},
	    {"radar zoom", [] { return int64_t(radarZoomLevel()); }, [](int64_t v) { SetRadarZoom(uint8_t(v)); }, 40},
	    {"droids to safety", [] { return int64_t(getDroidsToSafetyFlag()); },
	     [](int64_t v) { setDroidsToSafetyFlag(v != 0); }, 1},
	    {"reinforcement start", [] { return int64_t(getReinforceStartTime()); },
	     [](int64_t v) { setReinforceStartTime(uint32_t(v)); }, 4321},
	    {"countdown", [] { return int64_t(getPlayCountDown()); }, [](int64_t v) { setPlayCountDown(v != 0); }, 0},
	    field("built-in map", builtInMap, 1),
	    {"challenge active", [] { return int64_t(challengeActive()); }, [](int64_t v) { setChallengeActive(v != 0); },
	     1},
	};
	return table;
}

// The values are globals that outlast a test, so the fixture remembers what it found and puts it
// back at the end.
class CampaignValuesTest : public LevelStartTest
{
protected:
	void SetUp() override
	{
		LevelStartTest::SetUp();
		// The level comes before the loop: the values remembered are those of a started level, and
		// starting it later could overwrite the ones set here.
		startSavableLevel(levelmap::LevelMap{});
		for (const Value &v : values())
		{
			// Entry i belongs to row i of values(), which TearDown relies on. It is taken before
			// the value may be changed below, so what is put back is what was found.
			defaults.push_back(v.get());
			// Tests run earlier in the process may have left a value at the one this test saves (the minimap
			// refused, say): start from another, so that the load is seen to bring the saved one back.
			if (v.get() == v.saved)
			{
				// Radar permitted, saved as 0, would start from 1; the built-in map flag, saved as
				// 1, from 0.
				v.set(v.saved == 0 ? 1 : 0);
			}
		}
	}
	void TearDown() override
	{
		for (size_t i = 0; i < values().size(); ++i)
		{
			values()[i].set(defaults[i]);
		}
		clearCampaignName();
		setCampaignNumber(1);
		clearCampaignName();
		setChallengeFileName(std::string());
		setCampaignTweakOptions(json::object());
		objmemFreeAllMissionDroids();
		aLevelName[0] = '\0';
		LevelStartTest::TearDown();
	}
	// Reads one file from the folder of the save named First, so it can be called only after a
	// test has written that save.
	json document(const char *file) const { return json::parse(read(fs::path("savegames/campaign/First") / file)); }

	std::vector<int64_t> defaults;
};

TEST_F(CampaignValuesTest, AreSavedAndComeBackOnLoadAndASaveWrittenTwiceIsTheSame)
{
	for (const Value &v : values())
	{
		// A value already at its saved number would prove nothing. The check after the set shows
		// that the setter keeps the number as given, so a mismatch after the load is not the
		// setter's doing.
		ASSERT_NE(v.get(), v.saved) << v.name;
		v.set(v.saved);
		ASSERT_EQ(v.get(), v.saved) << v.name;
	}
	setCampaignName("Test Campaign");
	setCampaignNumber(2);
	setChallengeFileName("challenges/test.json");
	setCampaignTweakOptions({{"autosavesOnly", true}, {"limit", 3}});
	ASSERT_TRUE(saveGame("savegames/campaign/First.gam", GTYPE_SAVE_MIDMISSION));

	const json main = document("main.json");
	// The file's form differs from the table's: an x and a y share one array, and flags become
	// booleans, so radar permitted 0 is expected as false.
	const std::pair<const char *, json> keys[] = {
	    {"saveKey", 2},
	    {"campaignName", "Test Campaign"},
	    {"missionHomeLZ", {640, 768}},
	    {"missionPlayerPos", {1000, 1100}},
	    {"missionScrollMin", {2, 1}},
	    {"missionScrollMax", {16, 15}},
	    {"radarPermitted", false},
	    {"rubbleTile", 70},
	    {"waterTile", 18},
	    {"radarZoom", 40},
	    {"droidsToSafetyFlag", true},
	    {"reinforceTime", 4321},
	    {"playCountDown", false},
	};
	for (const auto &[key, expected] : keys)
	{
		EXPECT_EQ(main.at(key), expected) << key;
	}
	EXPECT_EQ(main.at("players").at(2).at("iTranspEntryTile"), json({5, 6}));
	EXPECT_EQ(main.at("players").at(2).at("iTranspExitTile"), json({14, 15}));
	// Landing zones stand in both files in different shapes: start and end pairs in main.json,
	// four named corners in gam.json. Zones 3 and 11 are the ones the table sets.
	EXPECT_EQ(main.at("landing_zones").at(3), json({{"start", {2, 3}}, {"end", {4, 5}}}));
	const json gam = document("gam.json");
	EXPECT_EQ(gam.at("saveKey"), 2);
	EXPECT_EQ(gam.at("landingZones").at(11), json({{"x1", 12}, {"y1", 13}, {"x2", 14}, {"y2", 15}}));
	EXPECT_EQ(gam.at("power").at(0).at("extractedPower"), 0);

	// Moves the values away from the saved ones, so that a row whose default differs passes below
	// only if the load brings its number back.
	for (size_t i = 0; i < values().size(); ++i)
	{
		values()[i].set(defaults[i]);
	}
	clearCampaignName();
	setCampaignTweakOptions(json::object());
	ASSERT_TRUE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/campaign/First.gam")));
	for (const Value &v : values())
	{
		EXPECT_EQ(v.get(), v.saved) << v.name;
	}
	EXPECT_EQ(getCampaignName(), "Test Campaign");
	EXPECT_EQ(challengeFileName(), "challenges/test.json");
	EXPECT_EQ(getCampaignTweakOptions(), json({{"autosavesOnly", true}, {"limit", 3}}));

	ASSERT_TRUE(saveGame("savegames/campaign/Second.gam", GTYPE_SAVE_MIDMISSION));
	// The iterator gives the files in no set order and does not enter subfolders; each is matched
	// by name with its counterpart in the second save.
	for (const auto &entry : fs::directory_iterator(writeDir / "savegames/campaign/First"))
	{
		const std::string name = entry.path().filename().string();
		if (name != "save-info.json" && name != "gameinfo.json") // the wall-clock time of the save
		{
			EXPECT_EQ(savedAgainAs(fs::path("savegames/campaign/Second") / name), savedAgain(entry.path())) << name;
		}
	}
}
TEST_F(CampaignValuesTest, TweakOptionsGivenAsAnArrayAreNamedByTheirIndex)
{
	writeFile(writeDir / "main.json", R"({"tweakOptions": [true, 5]})");
	loadMainFile("main.json");
	EXPECT_EQ(getCampaignTweakOptions(), json({{"0", true}, {"1", 5}}));
}

// Ids are compared rather than pointers, because a load builds the units anew and the old pointers
// no longer name them.
std::vector<uint32_t> missionUnitIds(unsigned player)
{
	std::vector<uint32_t> ids;
	for (const DROID *d : mission.apsDroidLists[player])
	{
		ids.push_back(d->id);
	}
	return ids;
}

TEST_F(CampaignValuesTest, UnitsTakenToSafetyComeBackInReverseOrder)
{
	for (int i = 0; i < 3; ++i)
	{
		ASSERT_NE(buildMissionDroid(findTemplateById("Truck"), 4 + i, 4, selectedPlayer), nullptr);
	}
	std::vector<uint32_t> ids = missionUnitIds(selectedPlayer);
	// This needs no reset in the test: the flag is a row of the table, so TearDown puts it back.
	setDroidsToSafetyFlag(true);
	ASSERT_TRUE(saveGame("savegames/campaign/First.gam", GTYPE_SAVE_MIDMISSION));
	ASSERT_TRUE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/campaign/First.gam")));
	// Units saved in the order A, B, C are expected back as C, B, A, with their ids unchanged.
	std::reverse(ids.begin(), ids.end());
	EXPECT_EQ(missionUnitIds(selectedPlayer), ids);
}
} // namespace

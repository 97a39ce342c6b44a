// A started game saved, loaded into the running program and saved again: the same objects in the same order with
// the same state, and files equal byte for byte.
#include "levelstart_fixture.h"

#include "src/main/clparse.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/feature.h"
#include "src/objects/objmem.h"
#include "src/save/gameload.h"
#include "src/save/savegame.h"
#include "src/stats/power.h"
#include "src/stats/research.h"
#include "src/structure/structuredef.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
class SaveRoundTripTest : public LevelStartTest
{
protected:
	void SetUp() override
	{
		LevelStartTest::SetUp();
		levelmap::LevelMap level;
		json factory = place("name", "A0LightFactory", 5, 5, 0);
		factory["modules"] = 1;
		level.structures = {factory, place("name", "A0CommandCentre", 10, 5, 0),
		                    place("name", "A0ResearchFacility", 5, 10, 0), place("name", "A0PowerGenerator", 12, 12, 1),
		                    place("name", "TowerRivet", 10, 11, 1)};
		level.droids = {place("template", "Truck", 8, 8, 0), place("template", "Truck", 9, 8, 0),
		                place("template", "Truck", 8, 12, 1)};
		level.features = {{{"name", "OilResource"}, {"position", {3 * 128 + 64, 12 * 128 + 64}}},
		                  {{"name", "OilResource"}, {"position", {13 * 128 + 64, 3 * 128 + 64}}}};
		startSavableLevel(level);
	}
	void TearDown() override
	{
		aLevelName[0] = '\0';
		LevelStartTest::TearDown();
	}
	// The synchronised state the game goes on from, in list order.
	static std::string stateDigest()
	{
		std::ostringstream out;
		for (unsigned player = 0; player < MAX_PLAYERS; ++player)
		{
			out << "p" << player << " power " << getPower(player) << "\n";
			for (const DROID *d : apsDroidLists[player])
			{
				out << " droid " << d->id << " " << d->pos.x << "," << d->pos.y << " body " << d->body << " order "
				    << int(d->order.type) << " action " << int(d->action) << " exp " << d->experience << "\n";
			}
			for (const STRUCTURE *s : apsStructLists[player])
			{
				out << " struct " << s->id << " " << s->pStructureType->id << " status " << int(s->status) << " body "
				    << s->body << " modules " << int(s->capacity) << " built " << s->currentBuildPts << "\n";
			}
			for (size_t i = 0; i < playerResearchLists[player].size(); ++i)
			{
				const PlayerResearchState &r = playerResearchLists[player][i];
				if (r.currentPoints != 0 || r.ResearchStatus != 0)
				{
					out << " research " << i << " " << r.currentPoints << " " << int(r.ResearchStatus) << "\n";
				}
			}
		}
		for (const FEATURE *f : apsFeatures)
		{
			out << "feature " << f->id << " " << f->pos.x << "," << f->pos.y << " body " << f->body << "\n";
		}
		return out.str();
	}
};

TEST_F(SaveRoundTripTest, ALoadedSaveGoesOnFromTheSameStateAndSavesTheSameFiles)
{
	DROID *truck = *apsDroidLists[0].begin();
	truck->body = truck->originalBody / 3;
	truck->experience = 2048;
	truck->order.type = DORDER_MOVE;
	truck->order.pos = Vector2i{11 * 128, 9 * 128};
	if (!playerResearchLists[0].empty())
	{
		playerResearchLists[0][0].currentPoints = 120;
		playerResearchLists[0][0].ResearchStatus = CANCELLED_RESEARCH;
	}
	setPower(0, 1234);
	const std::string before = stateDigest();

	ASSERT_TRUE(saveGame("savegames/skirmish/First.gam", GTYPE_SAVE_MIDMISSION));
	ASSERT_TRUE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/skirmish/First.gam")));
	EXPECT_EQ(stateDigest(), before);
	ASSERT_TRUE(saveGame("savegames/skirmish/Second.gam", GTYPE_SAVE_MIDMISSION));

	size_t compared = 0;
	for (const auto &entry : fs::directory_iterator(writeDir / "savegames/skirmish/First"))
	{
		const std::string name = entry.path().filename().string();
		if (name == "save-info.json" || name == "gameinfo.json")
		{
			continue; // hold the wall-clock time of the save
		}
		EXPECT_EQ(read(fs::path("savegames/skirmish/Second") / name), read(entry.path())) << name;
		++compared;
	}
	EXPECT_GE(compared, 15u);
}

TEST_F(SaveRoundTripTest, BrokenSavesFailWithTheirMessage)
{
	ASSERT_TRUE(saveGame("savegames/skirmish/Good.gam", GTYPE_SAVE_MIDMISSION));
	struct Case
	{
		const char *file;
		const char *content; // null: the file is removed
		const char *message;
	};
	const Case cases[] = {
	    {"droid.json", nullptr, "failed to load savegames/skirmish/Broken/droid.json"},
	    {"struct.json", "{\"structure_0000000000\": ", "Failed with: savegames/skirmish/Broken/struct.json"},
	    {"feature.json", "[1, 2]", "Failed with: savegames/skirmish/Broken/feature.json"},
	    {"templates.json", "{\"version\": 0}", "Failed with: savegames/skirmish/Broken/templates.json"},
	    {"limits.json", "{\"player_0\": {\"NoSuchBuilding\": 3}}",
	     "failed to load savegames/skirmish/Broken/limits.json"},
	    {"complist.json", "{\"player_0\": {\"ZNULLBODY\": 3}}",
	     "failed to load savegames/skirmish/Broken/complist.json"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.file);
		fs::remove_all(writeDir / "savegames/skirmish/Broken");
		fs::copy(writeDir / "savegames/skirmish/Good", writeDir / "savegames/skirmish/Broken");
		if (c.content)
		{
			writeFile(writeDir / "savegames/skirmish/Broken" / c.file, c.content);
		}
		else
		{
			fs::remove(writeDir / "savegames/skirmish/Broken" / c.file);
		}
		LogCapture log;
		EXPECT_FALSE(loadGameInit(GameLoadDetails::makeUserSaveGameLoad("savegames/skirmish/Broken.gam")));
		EXPECT_TRUE(log.contains(LOG_ERROR, c.message));
		EXPECT_TRUE(log.contains(LOG_ERROR, "Game load failed for savegames/skirmish/Broken.gam"));
		EXPECT_FALSE(isGameTimeStopped());
	}
}
} // namespace

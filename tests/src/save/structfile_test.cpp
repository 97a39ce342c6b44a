// Buildings written to a save and built again from it: kinds with their working state, records that cannot be
// placed, and references restored once every object exists.
#include "levelstart_fixture.h"

#include "src/map/mapgrid.h"
#include "src/objects/droid.h"
#include "src/objects/feature.h"
#include "src/objects/objmem.h"
#include "src/save/structfile.h"
#include "src/script/scriptmanager.h"
#include "src/script/startpositions.h"
#include "src/stats/template.h"
#include "src/structure/construction.h"
#include "src/structure/deliverypoint.h"
#include "src/structure/factory.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurestats.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace
{
// Takes buildings through struct.json and back. The fixture starts a level with buildings for
// players 0 and 1; a test then writes them with writeStructFile or composes the JSON by hand,
// empties the map with freeStructures, and rebuilds with loadSaveStructure2. Weapon targets need a
// further step, loadSaveStructurePointers, which must come after the load because it looks up
// objects that have to exist by then. Rebuilt buildings are new objects, so tests fetch them again
// by kind or id and never go on using a pointer from before the wipe.
class StructFileTest : public LevelStartTest
{
protected:
	void SetUp() override
	{
		LevelStartTest::SetUp();
		levelmap::LevelMap level;
		json factory = place("name", "A0LightFactory", 5, 5, 0);
		factory["modules"] = 2;
		level.structures = {factory, place("name", "A0ResearchFacility", 10, 5, 0),
		                    place("name", "A0PowerGenerator", 5, 10, 0), place("name", "A0CommandCentre", 10, 10, 1),
		                    place("name", "TowerRivet", 12, 12, 1)};
		level.droids = {place("template", "Truck", 8, 8, 0)};
		ASSERT_TRUE(startLevel(level));
		ASSERT_NE(PHYSFS_mount(writeDir.c_str(), nullptr, 0), 0);
		game.maxPlayers = 2;
	}
	// Frees the buildings and the tiles they stand on, as a load's fresh map would have them.
	static void freeStructures()
	{
		for (const auto &list : apsStructLists)
		{
			for (STRUCTURE *psStruct : list)
			{
				// Has to run while the building still exists; the call after the loop frees them
				// all.
				releaseStructureTiles(psStruct);
			}
		}
		objmemFreeAllStructures();
		resetStructureCounts();
		for (int player = 0; player < MAX_PLAYERS; ++player)
		{
			// The lists hold plain pointers, and a derrick stands in both of them, so both are
			// emptied once the objects are gone.
			apsStructLists[player].clear();
			apsExtractorLists[player].clear();
		}
	}
	// Gives the first building of the kind in list order, or null. The fixture places at most one
	// of each kind per player, so the answer is unambiguous there.
	static STRUCTURE *ofKind(unsigned player, STRUCTURE_TYPE type)
	{
		for (STRUCTURE *psStruct : apsStructLists[player])
		{
			if (psStruct->pStructureType->type == type)
			{
				return psStruct;
			}
		}
		return nullptr;
	}
	// Keeps the order of the list, so comparing two results checks the order as well as the set of
	// buildings.
	static std::vector<uint32_t> ids(unsigned player)
	{
		std::vector<uint32_t> result;
		for (const STRUCTURE *psStruct : apsStructLists[player])
		{
			result.push_back(psStruct->id);
		}
		return result;
	}
};

TEST_F(StructFileTest, BuildingsComeBackWithTheirWorkInListOrderAndSaveAgainTheSame)
{
	STRUCTURE *factory = ofKind(0, REF_FACTORY);
	STRUCTURE *lab = ofKind(0, REF_RESEARCH);
	STRUCTURE *tower = ofKind(1, REF_DEFENSE);
	ASSERT_TRUE(factory && lab && tower && factory->pFunctionality);
	ASSERT_EQ(factory->capacity, 2);
	DROID_TEMPLATE *truck = findTemplateById("Truck");
	ASSERT_NE(truck, nullptr);
	auto &work = factory->pFunctionality->factory;
	work.productionLoops = 3;
	work.timeStarted = 1234;
	work.buildPointsRemaining = 77;
	// Uses the same lookup as the check after the load, so that both sides compare the same
	// template pointer.
	work.psSubject = findTemplateByMultiPlayerId(truck->multiPlayerID);
	ASSERT_NE(work.psAssemblyPoint, nullptr);
	setAssemblyPoint(work.psAssemblyPoint, 7 * 128, 9 * 128, 0, false);
	// A building levels the ground under the point after it was placed: the point stays where it stood.
	const int32_t pointHeight = work.psAssemblyPoint->coords.z;
	// These four map points are the corners of tile (7, 9), where the assembly point stands. With
	// all of them raised by 40, a height taken afresh from the ground on load would differ from
	// pointHeight.
	for (int x = 7; x <= 8; ++x)
	{
		for (int y = 9; y <= 10; ++y)
		{
			mapTile(x, y)->height += 40;
		}
	}
	clearProductionRuns(0);
	ProductionList *run = factoryProductionRun(factory, true);
	ASSERT_NE(run, nullptr);
	run->push_back({4, 1, work.psSubject});
	// An entry without a template must survive too and keep its place as the second of the run.
	run->push_back({2, 0, nullptr});
	factory->productToGroup = 5;
	lab->status = STATUS_BEING_BUILT;
	lab->currentBuildPts = 40;
	lab->buildRate = 0; // nobody worked on it this tick
	tower->body = 100;
	tower->lastResistance = 7700;
	// The target is a droid, which freeStructures leaves alone, so the pointer can still be
	// compared after the reload.
	tower->psTarget[0] = *apsDroidLists[0].begin();
	const std::vector<uint32_t> order0 = ids(0), order1 = ids(1);
	const uint32_t factoryId = factory->id;

	ASSERT_TRUE(writeStructFile("struct.json"));
	// The whole text is kept for the comparison at the end of the test: state that is lost or
	// altered by the load shows up as a difference when saved again.
	const std::string saved = read("struct.json");
	const json document = json::parse(saved);
	EXPECT_EQ(document.size(), 5u) << "modules are part of their building";
	// Members are numbered from zero in ten digits, so the fifth building is number 4.
	EXPECT_TRUE(document.contains("structure_0000000004"));
	for (const auto &member : document.items())
	{
		// Found by id, since the number in the member's name is not the building's id.
		if (member.value()["id"] == factoryId)
		{
			EXPECT_EQ(member.value()["Factory/productionRuns"], 2);
			EXPECT_FALSE(member.value().contains("status")) << "complete buildings have no status";
		}
	}

	freeStructures();
	// Production runs are kept outside the building. Left in place, they would let the checks
	// below pass without the file having restored anything.
	clearProductionRuns(0);
	{
		LogCapture log;
		ASSERT_TRUE(loadSaveStructure2("struct.json"));
		// The point is not selected, so its record has no selection key; reading it must not guess at one.
		EXPECT_EQ(log.count("Expected a json value"), 0u);
	}
	EXPECT_EQ(ids(0), order0);
	EXPECT_EQ(ids(1), order1);
	factory = ofKind(0, REF_FACTORY);
	lab = ofKind(0, REF_RESEARCH);
	tower = ofKind(1, REF_DEFENSE);
	ASSERT_TRUE(factory && lab && tower);
	EXPECT_EQ(factory->id, factoryId);
	EXPECT_EQ(factory->capacity, 2);
	EXPECT_EQ(factory->pFunctionality->factory.productionLoops, 3);
	EXPECT_EQ(factory->pFunctionality->factory.psSubject, findTemplateByMultiPlayerId(truck->multiPlayerID));
	EXPECT_EQ(factory->pFunctionality->factory.psAssemblyPoint->coords.x, 7 * 128 + 64) << "the centre of the tile";
	EXPECT_EQ(factory->pFunctionality->factory.psAssemblyPoint->coords.z, pointHeight) << "the height it stood at";
	EXPECT_EQ(factory->productToGroup, 5);
	run = factoryProductionRun(factory, false);
	ASSERT_NE(run, nullptr);
	ASSERT_EQ(run->size(), 2u);
	EXPECT_EQ((*run)[0].quantity, 4);
	EXPECT_EQ((*run)[1].psTemplate, nullptr);
	EXPECT_EQ(lab->status, STATUS_BEING_BUILT);
	EXPECT_EQ(lab->currentBuildPts, 40);
	EXPECT_EQ(lab->buildRate, 0);
	EXPECT_EQ(tower->body, 100u);
	EXPECT_EQ(tower->lastResistance, 7700u);
	EXPECT_EQ(tower->psTarget[0], nullptr) << "targets wait for the fix-up";
	loadSaveStructurePointers("struct.json", apsStructLists);
	EXPECT_EQ(tower->psTarget[0], *apsDroidLists[0].begin());

	ASSERT_TRUE(writeStructFile("again.json"));
	EXPECT_EQ(read("again.json"), saved);
}

TEST_F(StructFileTest, RecordsThatCannotBePlacedAreSkipped)
{
	freeStructures();
	const auto at = [](const char *name, int tileX, int tileY, json extra = json::object())
	{
		json r = {{"name", name}, {"player", 0}, {"position", {tileX * 128 + 64, tileY * 128 + 64, 0}}};
		// The extra members replace those of the same name, which is how some records below
		// override the position with a height of their own.
		r.update(extra);
		return r;
	};
	// Records 0 to 2 are refused and 3 to 6 are built, becoming placed[0] to placed[3] below.
	// Records 2 and 3 mark the limit at the map's edge: a tower in column 2 is too near, in column
	// 3 it is accepted.
	const json document = {
	    {"structure_0000000000", at("NoSuchBuilding", 6, 6)},
	    {"structure_0000000001", at("A0FacMod1", 6, 6)},
	    {"structure_0000000002", at("TowerRivet", 2, 6)},
	    {"structure_0000000003", at("TowerRivet", 3, 6, {{"id", 0}})},
	    {"structure_0000000004",
	     at("TowerRivet", 13, 6, {{"id", 4321}, {"status", 0}, {"position", {13 * 128 + 64, 6 * 128 + 64, 300}}})},
	    {"structure_0000000005",
	     at("A0PowerGenerator", 8, 8, {{"modules", 2}, {"position", {8 * 128 + 64, 8 * 128 + 64, 42}}})},
	    {"structure_0000000006", at("A0ResearchFacility", 8, 11, {{"Research/target", "NoSuchTopic"}})},
	};
	writeFile(writeDir / "struct.json", document.dump());
	LogCapture log;
	// Skipping a record does not fail the load: it still returns true and goes on with the records
	// after it.
	ASSERT_TRUE(loadSaveStructure2("struct.json"));
	EXPECT_TRUE(log.contains("This structure no longer exists - NoSuchBuilding"));
	EXPECT_TRUE(log.contains(LOG_ERROR, "No owning structure for module - A0FacMod1 for player - 0"));
	EXPECT_TRUE(
	    log.contains(LOG_ERROR, "Structure TowerRivet (structure_0000000002), coord too near the edge of the map"));
	EXPECT_TRUE(log.contains(LOG_ERROR, "Unknown research - NoSuchTopic"));
	ASSERT_EQ(apsStructLists[0].size(), 4u);
	std::vector<const STRUCTURE *> placed(apsStructLists[0].begin(), apsStructLists[0].end());
	EXPECT_NE(placed[0]->id, 0u) << "id 0 gets a new id";
	EXPECT_EQ(placed[0]->status, STATUS_BUILT) << "no status is a complete building";
	EXPECT_EQ(placed[1]->id, 4321u);
	EXPECT_EQ(placed[1]->status, STATUS_BEING_BUILT);
	EXPECT_EQ(placed[1]->pos.z, mapTile(13, 6)->height) << "a tower stands on its ground, whatever height was saved";
	EXPECT_EQ(placed[2]->pos.z, 42) << "a levelling building stands at its saved height, which its ground gave it";
	EXPECT_EQ(placed[2]->capacity, 1) << "a generator takes one module whatever the count";
	// An unknown topic costs the laboratory only its research; the building itself is still
	// placed.
	EXPECT_EQ(placed[3]->pFunctionality->researchFacility.psSubject, nullptr);

	// Unlike a single bad record, a file that is absent, cut short or not an object at the top
	// fails the whole load.
	for (const char *content : {static_cast<const char *>(nullptr), "{\"structure_0000000000\": ", "[]"})
	{
		std::filesystem::remove(writeDir / "struct.json");
		if (content)
		{
			writeFile(writeDir / "struct.json", content);
		}
		EXPECT_FALSE(loadSaveStructure2("struct.json")) << (content ? content : "(no file)");
	}
}
// A factory's module and run counts drive loops: a count past what a factory holds refuses the record at once
// instead of hanging the load or filling its memory.
TEST_F(StructFileTest, AFactoryRecordCountingMoreThanAFactoryHoldsIsRefused)
{
	struct Case
	{
		json extra;
		const char *line; // the refusal, or null when the factory is built
	};
	// Three modules is the largest count accepted and four the smallest refused; the huge counts
	// would show a loop that starts before the check.
	const std::vector<Case> cases = {
	    {{{"modules", 3}}, nullptr},
	    {{{"modules", 4}}, "structure_0000000000: a factory holds at most 3 modules, not 4"},
	    {{{"modules", 2000000000}}, "a factory holds at most 3 modules, not 2000000000"},
	    {{{"Factory/productionRuns", 2000000000}}, "a production run holds at most"},
	};
	for (const Case &c : cases)
	{
		freeStructures();
		clearProductionRuns(0);
		json record = {{"name", "A0LightFactory"}, {"player", 0}, {"position", {6 * 128 + 64, 6 * 128 + 64, 0}}};
		record.update(c.extra);
		writeFile(writeDir / "struct.json", json{{"structure_0000000000", record}}.dump());
		LogCapture log;
		ASSERT_TRUE(loadSaveStructure2("struct.json")) << c.extra.dump();
		if (c.line == nullptr)
		{
			ASSERT_EQ(apsStructLists[0].size(), 1u) << c.extra.dump();
			EXPECT_EQ((*apsStructLists[0].begin())->capacity, 3);
		}
		else
		{
			EXPECT_TRUE(apsStructLists[0].empty()) << c.extra.dump();
			EXPECT_TRUE(log.contains(LOG_ERROR, c.line)) << c.extra.dump();
		}
	}
}

// Each generator gets back the derricks it fed, slot for slot, whatever order their records come in; a slot saved
// empty stays empty; a save without the links links them in the order they are read, and so does a saved link that
// names no derrick (an unknown id, a text, a fraction, a negative number) for its slot, with a line that says so.
TEST_F(StructFileTest, GeneratorsGetBackTheDerricksTheyFedSlotForSlot)
{
	const auto at = [](const char *name, uint32_t id, int tileX, int tileY)
	{ return json{{"name", name}, {"id", id}, {"player", 0}, {"position", {tileX * 128 + 64, tileY * 128 + 64, 0}}}; };
	json document = {{"structure_0000000000", at("A0PowerGenerator", 100, 5, 5)},
	                 {"structure_0000000001", at("A0PowerGenerator", 101, 9, 5)}};
	document["structure_0000000000"]["PowerGen/extractors"] = {0, 202, 0, 0};
	document["structure_0000000001"]["PowerGen/extractors"] = {201, 100, 203, 999};
	for (uint32_t i = 0; i < 4; ++i)
	{
		// Gives derricks 201 to 204 on tiles x = 4, 6, 8 and 10. Their record numbers, 2 to 5,
		// follow the generators', so no derrick exists yet when the generators' links are read.
		document["structure_000000000" + std::to_string(2 + i)] = at("A0ResourceExtractor", 201 + i, 4 + 2 * int(i), 9);
	}
	// Lists the derrick id of each slot, with 0 for an empty one. An unknown generator gives an
	// empty list, which equals no expected result.
	const auto linksOf = [](uint32_t genId)
	{
		std::vector<uint32_t> slots;
		for (const STRUCTURE *s : apsStructLists[0])
		{
			if (s->id == genId)
			{
				for (const auto &slot : s->pFunctionality->powerGenerator.apResExtractors)
				{
					slots.push_back(slot != nullptr ? slot->id : 0);
				}
			}
		}
		return slots;
	};
	// Follows the link from the derrick's side, so both directions are checked. 0 means that no
	// generator is linked, UINT32_MAX that the derrick itself is missing.
	const auto fedBy = [](uint32_t derrickId)
	{
		for (const STRUCTURE *s : apsExtractorLists[0])
		{
			const BASE_OBJECT *gen = s->pFunctionality->resourceExtractor.psPowerGen;
			if (s->id == derrickId)
			{
				return gen != nullptr ? gen->id : 0u;
			}
		}
		return UINT32_MAX;
	};
	// In the third case, linking in reading order first gives generator 101 the derricks 201, 202,
	// 203 and 204. Its saved slot 1 names 100, a generator, and slot 3 names 999, which nothing
	// has, so both would keep 202 and 204. Generator 100 then claims 202 by a valid link, which
	// empties slot 1 and leaves 201, 0, 203, 204. In the last case no entry counts as an id, not
	// even 202.0, so the reading order stands.
	const struct
	{
		const char *what;
		json firstSaved, secondSaved; // null: not saved
		std::vector<uint32_t> first, second;
		std::vector<uint32_t> fedBy; // of each derrick
		bool saysSo;
	} cases[] = {
	    {"links saved",
	     {0, 202, 0, 0},
	     {201, 0, 203, 204},
	     {0, 202, 0, 0},
	     {201, 0, 203, 204},
	     {101, 100, 101, 101},
	     false},
	    {"an older save", nullptr, nullptr, {0, 0, 0, 0}, {201, 202, 203, 204}, {101, 101, 101, 101}, false},
	    // The load links 201 to 204 to the second generator; what names nothing keeps that, 202 goes to the first.
	    {"ids that name nothing",
	     {0, 202, 0, 0},
	     {201, 100, 203, 999},
	     {0, 202, 0, 0},
	     {201, 0, 203, 204},
	     {101, 100, 101, 101},
	     true},
	    {"no ids at all",
	     {"201", 202.0, -203, nullptr},
	     {-1, "x", 1.5, json::array()},
	     {0, 0, 0, 0},
	     {201, 202, 203, 204},
	     {101, 101, 101, 101},
	     true},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		freeStructures();
		json file = document;
		for (const auto &[gen, links] :
		     {std::pair{"structure_0000000000", c.firstSaved}, std::pair{"structure_0000000001", c.secondSaved}})
		{
			// A null drops the key altogether, as in a save without links; an array of zeros would
			// instead mean slots saved empty.
			if (links.is_null())
				file[gen].erase("PowerGen/extractors");
			else
				file[gen]["PowerGen/extractors"] = links;
		}
		writeFile(writeDir / "struct.json", file.dump());
		LogCapture log;
		ASSERT_TRUE(loadSaveStructure2("struct.json"));
		EXPECT_EQ(log.contains("Generator 101: saved power links name no derrick"), c.saysSo);
		EXPECT_EQ(linksOf(100), c.first);
		EXPECT_EQ(linksOf(101), c.second);
		for (uint32_t i = 0; i < 4; ++i)
		{
			EXPECT_EQ(fedBy(201 + i), c.fedBy[i]) << "derrick " << 201 + i;
		}
		ASSERT_TRUE(writeStructFile("again.json"));
		const json again = json::parse(read("again.json"));
		for (const auto &member : again.items())
		{
			if (member.value()["id"] == 101)
			{
				// What is written is the links as resolved, so an id that named nothing does not
				// get into the next save.
				EXPECT_EQ(member.value()["PowerGen/extractors"], json(c.second));
			}
		}
	}
}

// The scripts of a loaded game learn the start positions and the oil tiles from its buildings as from a map's.
TEST_F(StructFileTest, ASavedGamesBuildingsGiveTheScriptsTheirStartAndOilPositions)
{
	freeStructures();
	// The fixture's own level has player 1's command centre on the same tile, (10, 10), so a
	// position remembered from it could pass for one learned from the save.
	scriptResetPositions();
	const auto at = [](const char *name, int player, int tileX, int tileY) {
		return json{{"name", name}, {"player", player}, {"position", {tileX * 128 + 64, tileY * 128 + 64, 0}}};
	};
	const json document = {{"structure_0000000000", at("A0CommandCentre", 1, 10, 10)},
	                       {"structure_0000000001", at("A0ResourceExtractor", 0, 9, 3)}};
	writeFile(writeDir / "struct.json", document.dump());
	ASSERT_TRUE(loadSaveStructure2("struct.json"));
	const STRUCTURE *hq = ofKind(1, REF_HQ);
	ASSERT_NE(hq, nullptr);
	EXPECT_EQ(scriptGetStartPos(1), Vector2i(hq->pos.x, hq->pos.y));
	// Oil positions are given in tiles, whereas the start position above is in world units of 128
	// to a tile.
	EXPECT_EQ(scripting_engine::constructDerrickPositions(), json::parse(R"([{"type": 4, "x": 9, "y": 3}])"));
}

// A weapon's target comes back by its kind, also a feature, whose owner is no player slot.
TEST_F(StructFileTest, AWeaponAimedAtAFeatureKeepsItsTarget)
{
	STRUCTURE *tower = ofKind(1, REF_DEFENSE);
	ASSERT_NE(tower, nullptr);
	const int stats = featureStatsIndexById("BoulderLarge");
	ASSERT_GE(stats, 0);
	// Only buildings are freed below, so the boulder stays alive with its id and the pointer
	// remains valid for the comparison.
	FEATURE *boulder = buildFeatureNewId(&asFeatureStats[size_t(stats)], 13 * 128 + 64, 4 * 128 + 64, false);
	ASSERT_NE(boulder, nullptr);
	tower->psTarget[0] = boulder;
	ASSERT_TRUE(writeStructFile("struct.json"));
	freeStructures();
	ASSERT_TRUE(loadSaveStructure2("struct.json"));
	// The earlier pointer refers to a freed building, so the rebuilt tower has to be looked up.
	tower = ofKind(1, REF_DEFENSE);
	ASSERT_NE(tower, nullptr);
	// Capturing starts after the load, so the check for "Bad ID" covers only the messages of the
	// pointer step.
	LogCapture log;
	loadSaveStructurePointers("struct.json", apsStructLists);
	EXPECT_EQ(tower->psTarget[0], boulder);
	EXPECT_FALSE(log.contains("Bad ID"));
}
} // namespace

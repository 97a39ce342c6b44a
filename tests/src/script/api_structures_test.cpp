// Structure sites, availability, limits and counts, and placing structures and features, from real scripts.
#include "api_world.h"

#include "script/api/apidebug.h"
#include "script/api/apistructures.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/group.h"
#include "src/objects/missionlists.h"

#include <algorithm>

// Runs scripts that search for building sites, place structures and features, count and limit
// them, mark tiles and keep groups, and checks the answers against the engine's lists and flags.
// The tests alter stats records, alliances and object lists directly to reach a case, then ask
// again in the same instance. Where the wording of a failed check matters, the function is called
// directly with a RecordingContext, because a script sees just the null or false. The group tests
// depend on order: scripts are loaded and prepared before saving, and for a restore the saved
// state is read between those two steps.
TEST_F(ScriptWorldTest, PickStructLocationSearchesRingsAroundTheStart)
{
	DROID *truck = unit(0, DROID_CONSTRUCT);
	truck->pos = {2 * 128 + 64, 2 * 128 + 64, 0};
	auto *instance =
	    load("p.js", "var truck = enumDroid(0)[0];\n"
	                 "function pick(x, y, blocking) {\n"
	                 "  return pickStructLocation(truck, 'A0LightFactory', x, y, blocking); }\n"
	                 "var fits = [structureCanFit('A0LightFactory', 5, 5), structureCanFit('A0LightFactory', "
	                 "20, 5), structureCanFit('Nope', 5, 5)];\n");
	ASSERT_NE(instance, nullptr);
	// Runs one call in the loaded instance, so it meets the map as the test has changed it by
	// then. A call that answers undefined leaves no value, which reads back as null.
	const auto pick = [&](const std::string &call)
	{
		EXPECT_TRUE(instance->debugEvaluateCommand("var picked = " + call));
		return globals(instance)["picked"];
	};
	// An acceptable start is the footprint's centre.
	EXPECT_EQ(pick("pick(5, 5)"), nlohmann::json::parse(R"({"type": 4, "x": 6, "y": 6})"));
	// A gateway just right of the extended footprint rejects the start; the ring's top-left corner comes first.
	ASSERT_TRUE(gwNewGateway(7, 5, 7, 8));
	// As the answer is one more than the site's start on both axes, (5, 5) here means a start of
	// (4, 4), one tile up and left of the refused one.
	EXPECT_EQ(pick("pick(5, 5)"), nlohmann::json::parse(R"({"type": 4, "x": 5, "y": 5})"));
	// A blocking tile in the row above counts as one blocked side, refused unless allowed.
	auxSetBlocking(6, 9, AUXBITS_BLOCK);
	// The blocked tile (6, 9) is directly above the start (6, 10). With no limit given the start
	// is passed over, and the test leaves open which site is taken instead. A limit of 1 allows
	// the one blocked side, and so does -1.
	EXPECT_NE(pick("pick(6, 10)"), nlohmann::json::parse(R"({"type": 4, "x": 7, "y": 11})"));
	EXPECT_EQ(pick("pick(6, 10, 1)"), nlohmann::json::parse(R"({"type": 4, "x": 7, "y": 11})"));
	EXPECT_EQ(pick("pick(6, 10, -1)"), nlohmann::json::parse(R"({"type": 4, "x": 7, "y": 11})"));
	EXPECT_TRUE(pick("pick(-1, 0)").is_null()); // undefined is not saved
	EXPECT_TRUE(log.contains("Bad position (-1, 0)"));
	// This changes the stats record itself, so the start that was accepted at first now fails
	// along with the rest, and the search ends with a log line and no site.
	asStructureStats[0].baseWidth = 40; // fits nowhere
	EXPECT_TRUE(pick("pick(5, 5)").is_null());
	EXPECT_TRUE(log.contains("Did not find valid positioning for A0LightFactory"));
	// These answers were worked out while the script loaded, before the width became 40. The
	// second is false because x = 20 lies off the map, the third because the name is unknown.
	EXPECT_EQ(globals(instance)["fits"], nlohmann::json::parse("[true, false, false]"));
}

TEST_F(ScriptWorldTest, AvailabilityLimitsCountsAndIdleness)
{
	// The table is indexed by both players, so the alliance is entered in both directions.
	alliances[0][1] = alliances[1][0] = ALLIANCE_FORMED;
	asStructureStats[0].curCount[0] = 2;
	asStructureStats[0].curCount[1] = 3;
	asStructureStats[0].curCount[2] = 4;
	STRUCTURE *lab = makeStructure(0, &asStructureStats[2]);
	// structureIdle judges a research building by the subject in its functionality, so the lab
	// needs one before the script asks.
	lab->pFunctionality = new FUNCTIONALITY();
	RESEARCH topic;
	auto *instance =
	    load("a.js", "var lab = enumStruct(0, 'A0ResearchFacility')[0];\n"
	                 "var before = isStructureAvailable('A0LightFactory');\n"
	                 "enableStructure('A0LightFactory');\n"
	                 "var after = isStructureAvailable('A0LightFactory');\n"
	                 "var limits = [setStructureLimits('A0LightFactory', 2), "
	                 "getStructureLimit('A0LightFactory'),\n"
	                 "  isStructureAvailable('A0LightFactory'), setStructureLimits('A0LightFactory', -1),\n"
	                 "  getStructureLimit('A0LightFactory', 1), getStructureLimit('Nope')];\n"
	                 "var counts = [countStruct('A0LightFactory'), countStruct('A0LightFactory', 2),\n"
	                 "  countStruct('A0LightFactory', ALL_PLAYERS), countStruct('A0LightFactory', ALLIES),\n"
	                 "  countStruct('A0LightFactory', ENEMIES), countStruct('Nope'),\n"
	                 "  countStruct('A0LightFactory', 11)];\n"
	                 "var idle = structureIdle(lab);\n");
	ASSERT_NE(instance, nullptr);
	// The script found the lab idle while loading. With a subject set, the same question in the
	// same instance must give the other answer.
	lab->pFunctionality->researchFacility.psSubject = &topic;
	ASSERT_TRUE(instance->debugEvaluateCommand("var busy = structureIdle(lab);"));
	const nlohmann::json g = globals(instance);
	EXPECT_EQ(g["before"], false);
	EXPECT_EQ(g["after"], true);
	// Player 0 already has 2 factories, so a limit of 2 makes the type unavailable again although
	// it was enabled. The limit of -1 is refused. Player 1 keeps 4294967295, the largest unsigned
	// 32-bit number, since the change was made for player 0, and an unknown name gives 0.
	EXPECT_EQ(g["limits"], nlohmann::json::parse("[true, 2, false, false, 4294967295, 0]"));
	EXPECT_TRUE(log.contains("Invalid limit"));
	EXPECT_TRUE(log.contains("Structure Nope not found"));
	// Player 0 asks: its own 2, player 2's 4, all players 2 + 3 + 4 = 9, allies 2 + 3 = 5 with the
	// asking player included, enemies 4. An unknown name or player gives -1, which a script can
	// tell from a count of 0.
	EXPECT_EQ(g["counts"], nlohmann::json::parse("[2, 4, 9, 5, 4, -1, -1]"));
	EXPECT_TRUE(log.contains("Player filter index out of range: 11"));
	EXPECT_EQ(g["idle"], true);
	EXPECT_EQ(g["busy"], false);
}

TEST_F(ScriptWorldTest, StructuresAndFeaturesArePlacedDirectly)
{
	// addStructure takes world coordinates, 5 * 128 = 640 for tile 5, while addFeature takes tile
	// numbers.
	auto *instance =
	    load("s.js", "var s = addStructure('A0LightFactory', 1, 5 * 128, 5 * 128);\n"
	                 "var f = addFeature('Tree', 3, 3), again = addFeature('Tree', 3, 3),\n"
	                 "  unknown = addFeature('Bush', 4, 4), badPlayer = addStructure('A0LightFactory', 11, "
	                 "640, 640);\n");
	ASSERT_NE(instance, nullptr);
	const nlohmann::json g = globals(instance);
	// One entry in the list shows that the call for player 11 placed nothing here.
	ASSERT_EQ(apsStructLists[1].size(), 1u);
	const STRUCTURE *built = apsStructLists[1].front();
	EXPECT_EQ(g["s"]["id"], built->id);
	// The structure is complete at once; no truck or building time is involved.
	EXPECT_EQ(built->status, STATUS_BUILT);
	ASSERT_EQ(apsFeatures.size(), 1u);
	EXPECT_EQ(map_coord(apsFeatures.front()->pos.x), 3);
	EXPECT_EQ(g["f"]["id"], apsFeatures.front()->id);
	// g is const, so the key must exist to be read. The failed calls therefore have to answer
	// null, since an undefined value would not be saved.
	EXPECT_EQ(g["again"], nullptr);
	EXPECT_TRUE(log.contains("Building feature on tile already occupied"));
	EXPECT_EQ(g["unknown"], nullptr);
	EXPECT_TRUE(log.contains("Unknown feature name: Bush"));
	EXPECT_EQ(g["badPlayer"], nullptr);
	// The condition's text is part of the script interface.
	RecordingContext context;
	EXPECT_EQ(vxapi::addFeature(context, "Bush", 4, 4), nullptr);
	EXPECT_EQ(context.reports,
	          std::vector<std::string>{"feature >= 0 && feature < asFeatureStats.size() failed in addFeature"});
}

TEST_F(ScriptWorldTest, MarkTilesAndNetworkSwitches)
{
	auto *instance = load("m.js", "hackMarkTiles(2, 3); hackMarkTiles(5, 5, 7, 6); hackMarkTiles(9, 9, 9, 12);\n"
	                              "hackNetOff();\n");
	ASSERT_NE(instance, nullptr);
	// The mark is the lowest bit of the tile's info bits; the other bits are masked off.
	const auto marked = [](int x, int y) { return (mapTile(x, y)->tileInfoBits & 0x01) != 0; };
	EXPECT_TRUE(marked(2, 3));
	EXPECT_TRUE(marked(5, 5));
	// The area from (5, 5) to (7, 6) is two tiles wide and one high, so it covers (5, 5) and (6,
	// 5).
	EXPECT_TRUE(marked(6, 5));
	EXPECT_FALSE(marked(7, 5)); // the second corner is excluded
	EXPECT_FALSE(marked(5, 6));
	EXPECT_FALSE(marked(9, 9)); // an empty area marks nothing
	EXPECT_FALSE(bMultiPlayer);
	EXPECT_FALSE(bMultiMessages);
	// Without arguments hackMarkTiles takes the marks away again, as the check of (2, 3) below
	// shows. hackNetOn also puts back the two flags that hackNetOff cleared.
	ASSERT_TRUE(instance->debugEvaluateCommand("hackNetOn(); hackMarkTiles();"));
	EXPECT_TRUE(bMultiPlayer);
	EXPECT_TRUE(bMultiMessages);
	EXPECT_FALSE(marked(2, 3));

	// One corner coordinate alone is refused with the check's own text, and marks nothing.
	vxapi::label_or_position_values half(4, 4);
	half.x2 = 6;
	RecordingContext context;
	// A failed check leaves two texts: the condition with the function's name goes to the context,
	// the readable explanation to log.
	vxapi::hackMarkTiles(context, half);
	EXPECT_EQ(context.reports, std::vector<std::string>{"tilePosOrArea.x2.has_value() && "
	                                                    "tilePosOrArea.y2.has_value() failed in hackMarkTiles"});
	EXPECT_TRUE(log.contains("If x2 or y2 are provided, *both* must be provided"));
	EXPECT_FALSE(marked(4, 4));
}

// A group member only taken off its list (a unit carried in a transporter) is saved without complaint; a destroyed
// one is saved too, with the complaint.
TEST_F(ScriptWorldTest, SavingAGroupComplainsOnlyOfADestroyedMember)
{
	auto *instance = load("g.js", "var g = 0;");
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	DROID *carried = unit(0), *destroyed = unit(0);
	ASSERT_TRUE(scripting_engine::instance().groupAddObject(carried, 1, instance));
	ASSERT_TRUE(scripting_engine::instance().groupAddObject(destroyed, 1, instance));
	// died serves as a marker as well as a time: OFF_CURRENT_LISTS says that the unit was merely
	// taken off its list, while the 2000 given below counts as a death.
	carried->died = OFF_CURRENT_LISTS;
	// This save must come before the one with the destroyed unit, because log keeps its text and
	// the complaint's absence could not be checked afterwards.
	ASSERT_TRUE(saveScriptStates("scriptstate.json"));
	EXPECT_FALSE(log.contains("Wanted to save dead"));
	destroyed->died = 2000;
	ASSERT_TRUE(saveScriptStates("scriptstate.json"));
	EXPECT_TRUE(log.contains("Wanted to save dead"));
	std::ifstream in(root / "scriptstate.json");
	const nlohmann::json saved = nlohmann::json::parse(in);
	// Groups are saved by unit id, each with an array of group numbers as text. The second save
	// replaced the file, and both units are in it.
	EXPECT_EQ(saved["groups_0"][std::to_string(carried->id)], nlohmann::json::array({"1"}));
	EXPECT_EQ(saved["groups_0"][std::to_string(destroyed->id)], nlohmann::json::array({"1"}));
	carried->died = destroyed->died = 0;
}

// A unit or building away in the off-world lists, or a unit aboard a transporter, is still the script's: a group
// label finds its member there, a saved group gets it back, and an API call given it is given the object, not null.
TEST_F(ScriptWorldTest, ObjectsInTheOffWorldListsAreStillFoundForScripts)
{
	DROID *away = unit(0);
	STRUCTURE *base = makeStructure(0, &asStructureStats[2]);
	base->pFunctionality = new FUNCTIONALITY();
	// splice moves the list entry itself, so the unit is in one list at a time and the pointer to
	// it stays valid.
	mission.apsDroidLists[0].splice(mission.apsDroidLists[0].end(), apsDroidLists[0],
	                                std::find(apsDroidLists[0].begin(), apsDroidLists[0].end(), away));
	mission.apsStructLists[0].splice(mission.apsStructLists[0].end(), apsStructLists[0],
	                                 std::find(apsStructLists[0].begin(), apsStructLists[0].end(), base));
	DROID *carrier = unit(0, DROID_TRANSPORTER);
	DROID_GROUP *hold = grpCreate();
	hold->add(carrier);
	DROID *aboard = makeDroid(0, DROID_WEAPON, false); // carried, so in no list
	// No list holds this unit, so a search has to go through the transporter's group to reach it.
	hold->add(aboard);
	// The label names its member by id, and that unit is already in the off-world list when the
	// file is read.
	writeFile("labels.json",
	          R"({"group_0": {"label": "crew", "player": 0, "members": [")" + std::to_string(away->id) + R"("]}})");
	ASSERT_TRUE(loadLabels("labels.json", {}, nullptr, false));
	// Writes an object literal with nothing but id and player, which has to be enough for an API
	// call to find the object.
	const auto named = [](const BASE_OBJECT *psObj)
	{ return "{id: " + std::to_string(psObj->id) + ", player: " + std::to_string(psObj->player) + "}"; };
	// The starting values of -1 and null differ from the expected answers, so an event that never
	// ran would be noticed. The questions are asked inside the event, after prepareScripts, and
	// not while the script loads.
	const std::string source = "var size = -1, away = null, aboard = null, base = null;\n"
	                           "function eventStartLevel() { size = groupSize(label('crew').id);\n"
	                           "  away = isVTOL(" +
	                           named(away) + "); aboard = isVTOL(" + named(aboard) + ");\n  base = structureIdle(" +
	                           named(base) + "); }\n";
	auto *instance = load("o.js", source);
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	triggerEvent(TRIGGER_START_LEVEL);
	EXPECT_EQ(globals(instance)["size"], 1);
	EXPECT_EQ(globals(instance)["away"], false);
	EXPECT_EQ(globals(instance)["aboard"], false);
	EXPECT_EQ(globals(instance)["base"], true);
	ASSERT_TRUE(saveScriptStates("scriptstate.json"));
	shutdownScripts();

	// shutdownScripts ended the old instance, so the script is loaded afresh and the pointer
	// replaced. The saved state is read into the new instance before prepareScripts(true) runs.
	instance = loadPlayerScript(VxString::fromUtf8("o.js"), 0, AIDifficulty::DISABLED);
	ASSERT_NE(instance, nullptr);
	ASSERT_TRUE(loadScriptStates("scriptstate.json"));
	prepareScripts(true);
	// -1 is the number of the label's group. Its size of 1 shows that the saved group got the
	// off-world unit back.
	ASSERT_TRUE(instance->debugEvaluateCommand("var again = groupSize(-1);"));
	EXPECT_EQ(globals(instance)["again"], 1);
	// The answers alone are not enough: isVTOL could also answer false for a unit it did not find,
	// but such a failed lookup would leave its complaint in log.
	for (const char *fault : {"not found from label", "belonging to player 0 not found", "No such droid",
	                          "No such structure", "Non-existent object"})
	{
		EXPECT_FALSE(log.contains(fault)) << fault;
	}
}

// Lists and counts of game objects from real scripts against a small world.
#include "script_fixture.h"

#include <algorithm>

#include "src/main/loop.h"
#include "src/map/gateway.h"
#include "src/map/mapgrid.h"
#include "src/map/objectgrid.h"
#include "src/multiplay/multiplay.h"

namespace
{
// Builds a small world in C++, runs one script per test that stores the answers of the
// enumeration, range, cargo, distance and counting functions in globals, and compares those with
// the objects made. The fixture holds the stats the objects point to, so they outlive each test
// body. Since the script asks its questions while it loads, owners, positions, visibility and
// groups must be settled before load(). The alliance table, map grid and gateways are shared by
// the whole process, so set-up and tear-down put them into a known state.
class ScriptEnumTest : public ScriptTest
{
protected:
	STRUCTURE_STATS lightFactory, cyborgFactory, lab;
	FEATURE_STATS tree, oil;

	void SetUp() override
	{
		ScriptTest::SetUp();
		lightFactory.id = "A0LightFactory";
		lightFactory.type = REF_FACTORY;
		cyborgFactory.id = "A0CyborgFactory";
		cyborgFactory.type = REF_FACTORY; // a second stats id of the same type
		lab.id = "A0ResearchFacility";
		lab.type = REF_RESEARCH;
		tree.id = "Tree1";
		oil.id = "OilResource";
		for (int a = 0; a < MAX_PLAYERS; ++a)
		{
			for (int b = 0; b < MAX_PLAYERS; ++b)
			{
				// Each player starts allied with itself alone, whatever an earlier test left in
				// the table. A test that needs allies sets both directions itself.
				alliances[a][b] = a == b ? ALLIANCE_FORMED : ALLIANCE_BROKEN;
			}
		}
	}
	void TearDown() override
	{
		// The grid goes before the map is shrunk to nothing, and the base fixture is torn down
		// last. The first test sets up neither grid nor gateways, so these calls also run with
		// nothing to release.
		gridShutDown();
		mapGridCreate(0, 0);
		gwFreeAllGateways();
		ScriptTest::TearDown();
	}

	FEATURE *makeFeature(const FEATURE_STATS &stats, int x, int y)
	{
		// The storage owns the feature and the lists make it visible to enumeration. Tests keep
		// the returned pointer while they add further features, so the storage must not move its
		// elements.
		FEATURE &f = featureStorage().emplace(generateSynchronisedObjectId(), &stats);
		f.pos = {x, y, 0};
		addFeatureToLists(&f);
		return &f;
	}

	// The ids of a script list held in the global `name`.
	static std::vector<int> ids(const nlohmann::json &g, const char *name)
	{
		std::vector<int> result;
		for (const auto &item : g[name])
		{
			result.push_back(item["id"].get<int>());
		}
		return result;
	}
	static int id(const BASE_OBJECT *o) { return static_cast<int>(o->id); }
};
} // namespace

TEST_F(ScriptEnumTest, StructuresDroidsAndFeaturesByOwnerKindAndViewer)
{
	STRUCTURE *light = makeStructure(1, &lightFactory);
	STRUCTURE *cyborg = makeStructure(1, &cyborgFactory);
	STRUCTURE *research = makeStructure(1, &lab);
	makeStructure(1, &lightFactory)->died = 5; // destroyed, memory not yet freed
	makeStructure(2, &lightFactory);
	// Player 2 sees the light factory fully and the research facility as a blip, but not the
	// cyborg factory. That gap is what tells the list filtered by viewer from the full one.
	light->visible[2] = UINT8_MAX;
	research->visible[2] = 1; // a blip is seen

	DROID *weapon = makeDroid(1, DROID_WEAPON);
	DROID *super = makeDroid(1, DROID_CYB_SUPER);
	DROID *plain = makeDroid(1, DROID_CYBORG);
	DROID *truck = makeDroid(1, DROID_CONSTRUCT);
	DROID *cybTruck = makeDroid(1, DROID_CYB_CONSTRUCT);
	// Dead units are left out like destroyed structures, so player 1 has six units but the
	// unfiltered list below counts five.
	makeDroid(1, DROID_SENSOR)->died = 9;
	super->visible[3] = 10;

	FEATURE *seenTree = makeFeature(tree, 100, 100);
	FEATURE *well = makeFeature(oil, 300, 300);
	seenTree->visible[2] = UINT8_MAX;

	auto *instance = load("e.js",
	                      "var lights = enumStruct(1, 'A0LightFactory'), factories = enumStruct(1, FACTORY),\n"
	                      "  unseen = enumStruct(1, 'A0LightFactory', 3), all = enumStruct(1),\n"
	                      "  seenBy2 = enumStruct(1, '', 2), mine = enumStruct();\n"
	                      "var weapons = enumDroid(1, DROID_WEAPON), cyborgs = enumDroid(1, DROID_CYBORG),\n"
	                      "  trucks = enumDroid(1, DROID_CONSTRUCT), anyKind = enumDroid(1, DROID_ANY, -1),\n"
	                      "  seenBy3 = enumDroid(1, DROID_ANY, 3), badViewer = enumDroid(1, DROID_ANY, 11);\n"
	                      "var features = enumFeature(ALL_PLAYERS), wells = enumFeature(-1, 'OilResource'),\n"
	                      "  featuresSeenBy2 = enumFeature(2), noArgs = enumFeature();\n",
	                      2);
	ASSERT_NE(instance, nullptr);
	const nlohmann::json g = globals(instance);
	// A stats id picks one kind of structure, while the FACTORY type matches both factories
	// because they share REF_FACTORY. The destroyed light factory must be missing from each list.
	EXPECT_EQ(ids(g, "lights"), std::vector<int>{id(light)});
	EXPECT_EQ(ids(g, "factories"), (std::vector<int>{id(cyborg), id(light)}));
	EXPECT_EQ(ids(g, "unseen"), std::vector<int>{});
	EXPECT_EQ(ids(g, "all"), (std::vector<int>{id(research), id(cyborg), id(light)}));
	EXPECT_EQ(ids(g, "seenBy2"), (std::vector<int>{id(research), id(light)}));
	EXPECT_EQ(g["mine"].size(), 1u); // the caller's own, player 2
	EXPECT_EQ(g["lights"][0]["player"], 1);
	// The lists hold the newest object first; enumeration keeps list order.

	EXPECT_EQ(ids(g, "weapons"), (std::vector<int>{id(super), id(weapon)}));
	EXPECT_EQ(ids(g, "cyborgs"), (std::vector<int>{id(plain), id(super)}));
	EXPECT_EQ(ids(g, "trucks"), (std::vector<int>{id(cybTruck), id(truck)}));
	EXPECT_EQ(g["anyKind"].size(), 5u);
	EXPECT_EQ(ids(g, "seenBy3"), std::vector<int>{id(super)});
	// A viewer outside the slots gives an empty list and a log line, not an unfiltered list.
	EXPECT_EQ(g["badViewer"].size(), 0u);
	EXPECT_TRUE(log.contains("Player filter index out of range: 11"));

	// ALL_PLAYERS has the value -1, so both of these calls skip the visibility filter and return
	// features that nobody has seen.
	EXPECT_EQ(ids(g, "features"), (std::vector<int>{id(well), id(seenTree)}));
	EXPECT_EQ(ids(g, "wells"), std::vector<int>{id(well)});
	EXPECT_EQ(ids(g, "featuresSeenBy2"), std::vector<int>{id(seenTree)});
	EXPECT_EQ(g["noArgs"].size(), 0u); // looks with player 0's eyes, who has seen nothing
}

TEST_F(ScriptEnumTest, RangeBlipsGatewaysCargoDistanceAndCounts)
{
	// The map is 16 by 16 tiles of 128 world units. Position 150 lies in tile 1 (150 / 128), and
	// 2000 lies in tile 15, the last one.
	mapGridCreate(16, 16);
	ASSERT_TRUE(gridInitialise());
	ASSERT_TRUE(gwNewGateway(2, 3, 2, 7));

	// Player 0 calls; player 1 is its ally, player 2 its enemy. Most stand near tile (1, 1).
	alliances[0][1] = alliances[1][0] = ALLIANCE_FORMED;
	DROID *own = makeDroid(0, DROID_CONSTRUCT);
	DROID *ally = makeDroid(1);
	DROID *enemy = makeDroid(2);
	DROID *hidden = makeDroid(2);
	DROID *far = makeDroid(2);
	FEATURE *rock = makeFeature(tree, 200, 200);
	for (BASE_OBJECT *o : std::initializer_list<BASE_OBJECT *>{own, ally, enemy, hidden})
	{
		o->pos = {150, 150, 0};
	}
	// The hidden unit is left out here on purpose: it stands with the others, so it appears only
	// in queries that switch the visibility test off.
	for (BASE_OBJECT *o : std::initializer_list<BASE_OBJECT *>{own, ally, enemy, rock, far})
	{
		o->visible[0] = UINT8_MAX;
	}
	far->pos = {2000, 2000, 0};

	// Sensors at tile (5, 6) that player 3 knows as a radar blip, fully and not at all.
	DROID *blip = makeDroid(1);
	DROID *full = makeDroid(2);
	DROID *unknown = makeDroid(2);
	for (DROID *d : {blip, full, unknown})
	{
		// The offsets 10 and 100 stay inside the tile: 650 / 128 gives 5 and 868 / 128 gives 6, so
		// the blip must be reported at tile (5, 6).
		d->pos = {5 * 128 + 10, 6 * 128 + 100, 0};
	}
	blip->visible[3] = 1;
	full->visible[3] = UINT8_MAX;
	apsSensorObjects = {full, blip, unknown};
	// The range queries search the grid, so it is refilled after the objects above have their
	// final positions.
	gridReset();

	DROID *transporter = makeDroid(0, DROID_TRANSPORTER);
	DROID_GROUP *hold = grpCreate();
	// The transporter joins the same group as its cargo, yet enumCargo must return the three
	// passengers without it.
	hold->add(transporter);
	std::vector<DROID *> cargo;
	for (int i = 0; i < 3; ++i)
	{
		cargo.push_back(makeDroid(0, DROID_WEAPON, false)); // aboard, so in no list
		hold->add(cargo.back());
	}
	// Comes after the last unit is made and loaded, so that the counts the script asks for take in
	// the final set.
	countUpdate(false);

	auto *instance =
	    load("r.js",
	         "var near = enumRange(1, 1, 2), all = enumRange(1, 1, 2, ALL_PLAYERS, false),\n"
	         "  allies = enumRange(1, 1, 2, ALLIES), enemies = enumRange(1, 1, 2, ENEMIES, false),\n"
	         "  two = enumRange(1, 1, 2, 2, false), west = enumRange(-5, 1, 2), east = enumRange(99, 99, 1);\n"
	         "var whole = enumArea(0, 0, 1000, 1000, ALL_PLAYERS, false),\n"
	         "  beyond = enumArea(-2000000000, -2000000000, 2000000000, 2000000000, ALL_PLAYERS, false);\n"
	         "var blips = enumBlips(3), gateways = enumGateways();\n"
	         "var cargo = enumCargo(enumDroid(0, DROID_TRANSPORTER)[0]);\n"
	         "var dist = [distBetweenTwoPoints(0, 0, 3, 4), distBetweenTwoPoints(0, 0, 1, 1),\n"
	         "  distBetweenTwoPoints(-2147483648, 0, 2147483647, 0)];\n"
	         "var counts = [countDroid(), countDroid(DROID_CONSTRUCT), countDroid(DROID_WEAPON),\n"
	         "  countDroid(DROID_ANY, ALL_PLAYERS), countDroid(DROID_ANY, ENEMIES), countDroid(DROID_ANY, ALLIES),\n"
	         "  countDroid(15)];\n",
	         0);
	ASSERT_NE(instance, nullptr);
	const nlohmann::json g = globals(instance);
	// The grid answers in its own order.
	const auto sorted = [&](const char *name)
	{
		std::vector<int> result = ids(g, name);
		std::sort(result.begin(), result.end());
		return result;
	};
	const auto sortedOf = [](std::vector<int> v)
	{
		std::sort(v.begin(), v.end());
		return v;
	};
	EXPECT_EQ(sorted("near"), sortedOf({id(own), id(ally), id(enemy), id(rock)}));
	EXPECT_EQ(sorted("all"), sortedOf({id(own), id(ally), id(enemy), id(hidden), id(rock)}));
	// ALLIES includes the caller's own units as well as those of player 1, while ENEMIES leaves
	// both out.
	EXPECT_EQ(sorted("allies"), sortedOf({id(own), id(ally)})); // never features
	EXPECT_EQ(sorted("enemies"), sortedOf({id(enemy), id(hidden)}));
	EXPECT_EQ(sorted("two"), sortedOf({id(enemy), id(hidden)}));
	EXPECT_EQ(sorted("west"), sorted("near"));            // searched from x = 0
	EXPECT_EQ(ids(g, "east"), std::vector<int>{id(far)}); // searched from the map's far corner
	// Tile numbers far past the map cover it all rather than wrapping round to an empty area.
	EXPECT_FALSE(sorted("whole").empty());
	EXPECT_EQ(sorted("beyond"), sorted("whole"));

	// One entry is expected: a unit known fully (UINT8_MAX) or not at all (0) is no blip, though
	// all three stand in the same tile.
	EXPECT_EQ(g["blips"], nlohmann::json::parse(R"([{"type": 4, "x": 5, "y": 6}])"));
	const MAP_GATEWAY &gateway = gwGatewayList().front();
	EXPECT_EQ(g["gateways"],
	          (nlohmann::json{{{"x1", gateway.x1}, {"y1", gateway.y1}, {"x2", gateway.x2}, {"y2", gateway.y2}}}));
	EXPECT_EQ(sorted("cargo"), sortedOf({id(cargo[0]), id(cargo[1]), id(cargo[2])}));
	EXPECT_EQ(g["gateways"].size(), 1u);
	// Distances are cut to whole numbers, so the square root of 2 gives 1. The last pair lies
	// 4294967295 apart, more than a signed 32-bit number holds, and the expected answer is -1.
	EXPECT_EQ(g["dist"], nlohmann::json::parse("[5, 1, -1]"));
	// Player 0 has the truck and the transporter, which makes 2; the weapon units aboard are not
	// counted. Player 1 has 2 and player 2 has 5, so everyone together gives 9, enemies 5 and
	// allies, with the caller's own, 4. Type 15 is refused with -1.
	EXPECT_EQ(g["counts"], nlohmann::json::parse("[2, 1, 0, 9, 5, 4, -1]"));
}

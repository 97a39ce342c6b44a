// The bundled data: every JSON document parses, every model loads through the model reader, every script
// compiles, every map of the level list loads through the map library, and names agree across files.
#include "lib/ivis_opengl/imdload.h"
#include "lib/vxmap/map.h"
#include "lib/vxmap/mappackage.h"
#include "lib/vxmap/zipio.h"
#include "tests/data/read_text.h"
#include "tests/framework/log_capture.h"
#include "tools/mapgen/fsio.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <quickjs/quickjs.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using nlohmann::json;

// Walks the data directory fixed at build time and checks the files against each other, with no
// state carried from one test to the next. Small helpers turn files into JSON documents, sets of
// names and levels. Maps come from a level list, from archives and from campaign folders, and each
// is paired with the provider that can read it, so that one loop serves them all. Non-fatal
// expectations let a test report many bad records in one run; fatal ones guard values that later
// lines dereference or counts without which a loop would prove nothing.
const fs::path dataDir = VX_TEST_DATA_DIR;

// Comments in the JSON are accepted, and a syntax error throws; EveryJsonDocumentParses depends on
// that exception.
json readJson(const fs::path &path)
{
	return json::parse(readText(path), nullptr, true, true);
}

// The extension includes its dot. Directory iteration has no fixed order, so the result is sorted
// to keep the order of checks and messages the same between runs.
std::vector<fs::path> filesWithExtension(const std::string &extension)
{
	std::vector<fs::path> found;
	for (const auto &entry : fs::recursive_directory_iterator(dataDir))
	{
		if (entry.is_regular_file() && entry.path().extension() == extension)
		{
			found.push_back(entry.path());
		}
	}
	std::sort(found.begin(), found.end());
	return found;
}

json stats(const char *file)
{
	return readJson(dataDir / "base/stats" / file);
}

// For a stats document the keys are the ids that other records refer to.
std::set<std::string> keysOf(const json &doc)
{
	std::set<std::string> keys;
	for (const auto &[key, value] : doc.items())
	{
		keys.insert(key);
	}
	return keys;
}

// Levels of the level list: name -> (players, map folder).
struct Level
{
	std::string name;
	int players = 0;
	std::string folder;
};

// Reads the list word by word, so line breaks do not matter and unknown words are passed over. A
// "level" word opens a new entry, and the "players" and "game" words after it fill that entry;
// before the first level they are ignored. Names and paths must not contain spaces.
std::vector<Level> levelList()
{
	std::vector<Level> levels;
	std::istringstream in(readText(dataDir / "base/addon.lev"));
	std::string word;
	while (in >> word)
	{
		// Only the start of the word is compared, so a comment without a space after its slashes
		// is dropped to the end of the line too.
		if (word.rfind("//", 0) == 0)
		{
			std::string rest;
			std::getline(in, rest);
		}
		else if (word == "level")
		{
			levels.emplace_back();
			in >> levels.back().name;
		}
		else if (word == "players" && !levels.empty())
		{
			in >> levels.back().players;
		}
		else if (word == "game" && !levels.empty())
		{
			std::string gam;
			in >> gam;
			gam = gam.substr(1, gam.size() - 2); // quotes
			// Cuts the four characters of the file extension to get the map's folder:
			// "maps/Example.gam" in quotes becomes maps/Example.
			levels.back().folder = gam.substr(0, gam.size() - 4);
		}
	}
	return levels;
}

// A map's parts, each read once; a part that cannot be read is null.
struct MapParts
{
	// The order of these fields matters: partsOf fills them by position, and the tests unpack them
	// by position.
	std::shared_ptr<VxMap::MapData> data;
	std::shared_ptr<VxMap::TerrainTypeData> types;
	std::shared_ptr<std::vector<VxMap::Structure>> structures;
	std::shared_ptr<std::vector<VxMap::Droid>> droids;
	std::shared_ptr<std::vector<VxMap::Feature>> features;

	// Tests assert this before they unpack the parts, because they dereference every pointer.
	bool whole() const { return data && types && structures && droids && features; }
};

MapParts partsOf(VxMap::Map &map)
{
	return {map.mapData(), map.mapTerrainTypes(), map.mapStructures(), map.mapDroids(), map.mapFeatures()};
}

// The map packages: name -> players, read through the map library from each archive.
std::vector<std::pair<Level, std::shared_ptr<VxMap::IOProvider>>> mapPackages()
{
	std::vector<std::pair<Level, std::shared_ptr<VxMap::IOProvider>>> packages;
	// Every entry of the folder is taken for an archive, so a stray file there fails the tests
	// that call this.
	for (const auto &entry : fs::directory_iterator(dataDir / "mp/maps"))
	{
		const std::string bytes = readText(entry.path());
		auto archive =
		    VxMapZipIO::openZipArchiveMemory(std::make_unique<std::vector<uint8_t>>(bytes.begin(), bytes.end()));
		// Fatal assertions work only in functions returning void, so a failure is recorded here
		// and the archive is skipped by hand.
		EXPECT_NE(archive, nullptr) << entry.path();
		if (!archive)
		{
			continue;
		}
		auto package = VxMap::MapPackage::loadPackage("", nullptr, archive);
		EXPECT_NE(package, nullptr) << entry.path();
		if (package)
		{
			const VxMap::LevelDetails &details = package->levelDetails();
			EXPECT_EQ(details.type, VxMap::MapType::SKIRMISH);
			// The archive stays with its level because the map folder is a path inside it, and the
			// tests load the map through it later.
			packages.push_back({{details.name, details.players, details.mapFolderPath}, archive});
		}
	}
	return packages;
}

TEST(GameData, EveryJsonDocumentParses)
{
	const auto files = filesWithExtension(".json");
	// A wrong data directory or an empty scan would otherwise pass without checking anything.
	ASSERT_GT(files.size(), 20u);
	for (const fs::path &file : files)
	{
		EXPECT_NO_THROW(readJson(file)) << file;
	}
}

TEST(GameData, EveryModelLoadsThroughTheModelReader)
{
	// Stands before the first model is read, so that the lines checked at the end cover all of
	// them.
	LogCapture log;
	const auto files = filesWithExtension(".pie");
	ASSERT_GT(files.size(), 140u);
	for (const fs::path &file : files)
	{
		const std::string text = readText(file);
		auto shape = iV_ProcessIMD(file.filename().c_str(), text.data(), text.data() + text.size(), true, true);
		// Fatal, because the next line dereferences the shape; models after a failed one are not
		// tried.
		ASSERT_NE(shape, nullptr) << file;
		EXPECT_GT(shape->points.size(), 0u) << file;
	}
	// The reader reads on past some faults it asserts (texture frames that vary within a level, for one): such a
	// model loads, and then draws wrongly.
	for (const auto &line : log.lines)
		EXPECT_EQ(line.text.find("Assert"), std::string::npos) << line.text;
}

TEST(GameData, EveryScriptCompiles)
{
	const auto files = filesWithExtension(".js");
	ASSERT_GE(files.size(), 4u);
	// One context serves all scripts. They are compiled but not run, so none leaves globals behind
	// that could affect the next.
	JSRuntime *rt = JS_NewRuntime();
	JSContext *ctx = JS_NewContext(rt);
	for (const fs::path &file : files)
	{
		const std::string text = readText(file);
		// The length excludes the terminating zero, which the engine still expects after the text;
		// c_str supplies it.
		JSValue compiled =
		    JS_Eval(ctx, text.c_str(), text.size(), file.c_str(), JS_EVAL_TYPE_GLOBAL | JS_EVAL_FLAG_COMPILE_ONLY);
		std::string error;
		if (JS_IsException(compiled))
		{
			// Fetching the exception also clears it from the context, so the next script starts
			// without a pending error. The value is owned here and must be freed.
			JSValue exception = JS_GetException(ctx);
			const char *message = JS_ToCString(ctx, exception);
			// The conversion can itself fail and give null; the placeholder keeps the error
			// non-empty, so the script is still reported.
			error = message ? message : "?";
			JS_FreeCString(ctx, message);
			JS_FreeValue(ctx, exception);
		}
		EXPECT_EQ(error, "") << file;
		JS_FreeValue(ctx, compiled);
	}
	// Values go first, then the context, then the runtime, which must outlive everything made in
	// it.
	JS_FreeContext(ctx);
	JS_FreeRuntime(rt);
}

// Every model a stats record names exists in one of the folders the model registry searches.
TEST(GameData, StatsNameOnlyModelsThatExist)
{
	// Holds bare file names, so a model counts wherever it lies below the data directory.
	std::set<std::string> models;
	for (const fs::path &file : filesWithExtension(".pie"))
	{
		models.insert(file.filename().string());
	}
	// A model entry may be one name or a list of names; a value of another type is passed over.
	auto expectModel = [&](const json &value, const std::string &where)
	{
		if (value.is_string())
		{
			EXPECT_TRUE(models.count(value.get<std::string>())) << where << " names " << value;
		}
		else if (value.is_array())
		{
			for (const json &v : value)
			{
				EXPECT_TRUE(models.count(v.get<std::string>())) << where << " names " << v;
			}
		}
	};
	for (const char *file : {"body.json", "propulsion.json", "weapons.json", "sensor.json", "construction.json",
	                         "repair.json", "ecm.json", "structure.json", "features.json"})
	{
		// Kept in a variable because items() only refers to the document; a temporary would be
		// gone while the loop runs.
		const json doc = stats(file);
		for (const auto &[id, record] : doc.items())
		{
			for (const char *key : {"model", "mountModel", "sensorModel", "structureModel", "baseModel"})
			{
				// The record is const, and looking up a missing key in a const document is
				// undefined, so contains must come first.
				if (record.contains(key))
				{
					expectModel(record[key], std::string(file) + " " + id);
				}
			}
		}
	}
}

// What the design screen and the map draw: every component a player can design with has a model (bombs and
// electronic weapons may go without), and every designable body has its propulsion drawn under it for every
// designable propulsion.
TEST(GameData, DesignableComponentsHaveModelsAndBodiesTheirPropulsion)
{
	// Pairs each file with the key that holds its main model, since sensors, ECM and construction
	// units use a different one.
	for (const auto &[file, key] : std::vector<std::pair<const char *, const char *>>{
	         {"body.json", "model"}, {"propulsion.json", "model"}, {"weapons.json", "model"},
	         {"sensor.json", "sensorModel"}, {"ecm.json", "sensorModel"}, {"construction.json", "sensorModel"},
	         {"repair.json", "model"}})
	{
		const json doc = stats(file);
		for (const auto &[id, record] : doc.items())
		{
			const bool mayLackModel = record.value("weaponSubClass", "") == "BOMB" ||
			                          record.value("weaponSubClass", "") == "EMP";
			// A record without the "designable" key counts as not designable and is left out.
			if (record.value("designable", false) && !mayLackModel)
			{
				EXPECT_TRUE(record.contains(key)) << file << " " << id << " has no " << key;
			}
		}
	}
	const json propulsion = stats("propulsion.json"), bodies = stats("body.json");
	for (const auto &[body, record] : bodies.items())
	{
		if (!record.value("designable", false))
		{
			continue;
		}
		for (const auto &[prop, propRecord] : propulsion.items())
		{
			if (propRecord.value("designable", false))
			{
				// A body without this table gets an empty one, so it fails for each designable
				// propulsion with a message instead of throwing.
				const json extra = record.value("propulsionExtraModels", json::object());
				// A model on either side is enough. The side is looked up only after the
				// propulsion is known to be present.
				EXPECT_TRUE(extra.contains(prop) && (extra[prop].contains("left") || extra[prop].contains("right")))
				    << body << " draws no " << prop;
			}
		}
	}
}

TEST(GameData, ResearchAndTemplatesReferToExistingStats)
{
	// All component files share one set, so the checks below prove that a name exists, not that it
	// is of the right kind.
	std::set<std::string> components;
	for (const char *file : {"body.json", "propulsion.json", "weapons.json", "sensor.json", "construction.json",
	                         "repair.json", "ecm.json", "brain.json"})
	{
		const auto keys = keysOf(stats(file));
		components.insert(keys.begin(), keys.end());
	}
	const auto structures = keysOf(stats("structure.json"));
	const json research = stats("research.json");
	for (const auto &[id, topic] : research.items())
	{
		// This entry sits beside the topics but is not checked as one.
		if (id == "_config_")
		{
			continue;
		}
		// 65535 still passes and 65536 fails; a topic without points counts as 0.
		EXPECT_LT(topic.value("researchPoints", 0), 65536) << id;
		for (const std::string &c : topic.value("resultComponents", std::vector<std::string>{}))
		{
			EXPECT_TRUE(components.count(c)) << id << " gives " << c;
		}
		for (const char *key : {"resultStructures", "requiredStructures"})
		{
			for (const std::string &s : topic.value(key, std::vector<std::string>{}))
			{
				EXPECT_TRUE(structures.count(s)) << id << " " << key << " " << s;
			}
		}
		for (const std::string &r : topic.value("requiredResearch", std::vector<std::string>{}))
		{
			EXPECT_TRUE(research.contains(r)) << id << " requires " << r;
		}
	}
	const json templates = stats("templates.json");
	for (const auto &[id, t] : templates.items())
	{
		for (const char *key : {"body", "propulsion", "construct", "sensor", "repair", "ecm", "brain"})
		{
			// Parts are optional here; only those a template names are looked up.
			if (t.contains(key))
			{
				EXPECT_TRUE(components.count(t[key].get<std::string>())) << id << " " << key;
			}
		}
		for (const std::string &w : t.value("weapons", std::vector<std::string>{}))
		{
			EXPECT_TRUE(components.count(w)) << id << " weapon " << w;
		}
	}
	// The kinds the engine and the lobby look up by name.
	for (const char *id : {"A0ADemolishStructure", "A0CommandCentre", "A0LightFactory", "A0ResearchFacility",
	                       "A0PowerGenerator", "A0ResourceExtractor", "A0FacMod1", "A0ResearchModule1", "A0PowMod1",
	                       "A0CyborgFactory", "A0VTolFactory1", "A0Sat-linkCentre", "A0LasSatCommand"})
	{
		EXPECT_TRUE(structures.count(id)) << id;
	}
	EXPECT_TRUE(stats("features.json").contains("OilResource"));
}

// The research tree is big enough to last a game, every topic can be reached from the topics without prerequisites,
// and research opens each kind of weapon the battle rules know: artillery with a counter-battery sensor, homing
// missiles, electronic weapons and VTOLs with somewhere to rearm.
TEST(GameData, TheResearchTreeLastsAGameAndOpensEveryKindOfWeapon)
{
	json research = stats("research.json");
	// Removed at the start, so that it neither adds to the topic count nor passes as a topic
	// without prerequisites.
	research.erase("_config_");
	EXPECT_GE(research.size(), 60u);
	long long points = 0;
	std::map<std::string, std::set<std::string>> gives; // result -> topics that give it
	std::set<std::string> upgraded;                      // "class/parameter" of every upgrade
	for (const auto &[id, topic] : research.items())
	{
		points += topic.value("researchPoints", 0);
		for (const char *key : {"resultComponents", "resultStructures"})
		{
			for (const std::string &r : topic.value(key, std::vector<std::string>{}))
			{
				gives[r].insert(id);
			}
		}
		for (const json &r : topic.value("results", json::array()))
		{
			// Joins the two fields into one key, such as "Weapon/Damage", to match the list of
			// kinds below.
			upgraded.insert(r.value("class", "") + "/" + r.value("parameter", ""));
		}
	}
	// Several labs with upgrades take most of an hour of game time for this much research.
	EXPECT_GE(points, 250000);
	for (const char *kind : {"Weapon/Damage", "Body/Armour", "Body/Thermal", "Building/PowerPoints",
	                         "Building/ProductionPoints", "Building/ResearchPoints", "Sensor/Range", "Building/Armour"})
	{
		EXPECT_TRUE(upgraded.count(kind)) << "no research upgrades " << kind;
	}

	// Reachability, which also rules out cycles: a topic is reached once all it requires is reached.
	std::set<std::string> reached;
	// Repeats whole passes until one adds nothing. Keys are visited in sorted order, so if A
	// requires B, B requires C and C requires nothing, the passes reach C, then B, then A, and a
	// fourth ends the loop. Two topics that require each other are never reached.
	for (bool grew = true; grew;)
	{
		grew = false;
		for (const auto &[id, topic] : research.items())
		{
			const auto required = topic.value("requiredResearch", std::vector<std::string>{});
			// The test holds for an empty list, which is how topics without prerequisites start
			// the chain.
			if (!reached.count(id) && std::all_of(required.begin(), required.end(),
			                                      [&](const std::string &r) { return reached.count(r) > 0; }))
			{
				reached.insert(id);
				grew = true;
			}
		}
	}
	for (const auto &[id, topic] : research.items())
	{
		EXPECT_TRUE(reached.count(id)) << id << " can never be researched";
	}

	// Asks only whether some topic gives the result; that each topic can be reached is checked
	// just above.
	const auto researchable = [&](const std::string &result) { return gives.count(result) > 0; };
	// Both conditions must hold for the same record: a matching weapon that no topic gives does
	// not count.
	const auto anyOf = [&](const json &doc, const std::function<bool(const json &)> &match)
	{
		for (const auto &[id, item] : doc.items())
		{
			if (match(item) && researchable(id))
			{
				return true;
			}
		}
		return false;
	};
	const json weapons = stats("weapons.json");
	// An exact comparison, so a homing weapon with an indirect path does not pass for artillery;
	// the homing check below compares only the beginning of the word.
	EXPECT_TRUE(anyOf(weapons, [](const json &w) { return w.value("movement", "") == "INDIRECT"; })) << "artillery";
	EXPECT_TRUE(anyOf(stats("sensor.json"), [](const json &s) { return s.value("type", "") == "INDIRECT CB"; }))
	    << "counter-battery sensor";
	EXPECT_TRUE(anyOf(weapons, [](const json &w) { return w.value("movement", "").rfind("HOMING", 0) == 0; }))
	    << "homing weapon";
	EXPECT_TRUE(anyOf(weapons, [](const json &w) { return w.value("weaponSubClass", "") == "ELECTRONIC"; }))
	    << "electronic weapon";
	EXPECT_TRUE(anyOf(weapons, [](const json &w) { return w.value("numAttackRuns", 0) > 0; })) << "VTOL weapon";
	EXPECT_TRUE(anyOf(stats("propulsion.json"), [](const json &p) { return p.value("type", "") == "Lift"; }))
	    << "VTOL propulsion";
	const json structures = stats("structure.json");
	EXPECT_TRUE(anyOf(structures, [](const json &s) { return s.value("type", "") == "REARM PAD"; })) << "rearm pad";
	EXPECT_TRUE(anyOf(structures, [](const json &s) { return s.value("type", "") == "VTOL FACTORY"; }))
	    << "VTOL factory";
}

// Each map of the level list and each map package loads through the map library and is playable: one command centre per
// player, oil for everyone, scavenger features, every object inside the placement margin and known to the stats.
TEST(GameData, EveryListedMapLoadsAndIsPlayable)
{
	const auto structureIds = keysOf(stats("structure.json"));
	const auto featureIds = keysOf(stats("features.json"));
	const auto templateIds = keysOf(stats("templates.json"));
	std::vector<std::pair<Level, std::shared_ptr<VxMap::IOProvider>>> maps;
	// One provider serves all listed levels, whose folders are relative to the mp directory; each
	// package brings its own archive instead.
	auto folders = std::make_shared<VxMapGen::FileSystemIO>((dataDir / "mp").string());
	for (const Level &level : levelList())
	{
		maps.push_back({level, folders});
	}
	for (const auto &package : mapPackages())
	{
		maps.push_back(package);
	}
	ASSERT_GE(maps.size(), 2u);
	std::set<int> playerCounts;
	for (const auto &[level, io] : maps)
	{
		SCOPED_TRACE(level.name);
		playerCounts.insert(level.players);
		// Made anew for each map, so the error count belongs to this map; it is handed only to the
		// reading of gam.json.
		VxMapGen::StderrLogger logger;
		EXPECT_TRUE(VxMap::MapPackage::loadGamFile_JSON(level.folder + "/gam.json", *io, &logger).has_value());
		auto map = VxMap::Map::loadFromPath(level.folder, VxMap::MapType::SKIRMISH, level.players, 0, nullptr, io);
		// A fatal failure ends the whole test, so the maps after this one are not checked.
		ASSERT_NE(map, nullptr);
		const MapParts parts = partsOf(*map);
		ASSERT_TRUE(parts.whole());
		const auto &[data, types, structures, droids, features] = parts;
		EXPECT_EQ(logger.errors, 0u);
		for (const auto &tile : data->mMapTiles)
		{
			// The low nine bits are the tile's index into the terrain types and the higher bits
			// are masked off: 0x8205 gives 5.
			ASSERT_LT(tile.texture & 0x1ff, types->terrainTypes.size());
		}
		const int w = static_cast<int>(data->width), h = static_cast<int>(data->height);
		std::map<int, int> hqs;
		int scavengerStructures = 0;
		for (const auto &s : *structures)
		{
			EXPECT_TRUE(structureIds.count(s.name)) << s.name;
			// Positions are in world units, 128 to a tile, so x = 448 is tile 3. On a map 64 tiles
			// wide, tiles 3 to 61 are accepted.
			const int tx = s.position.x / 128, ty = s.position.y / 128;
			EXPECT_TRUE(tx >= 3 && tx <= w - 3 && ty >= 3 && ty <= h - 3) << s.name << " at " << tx << "," << ty;
			if (s.name == "A0CommandCentre")
			{
				++hqs[s.player];
			}
			// Player -1 marks a scavenger structure; the comparison adds 1 or 0.
			scavengerStructures += s.player == -1;
		}
		for (int p = 0; p < level.players; ++p)
		{
			// A player without a command centre gets a fresh count of 0 here and so fails, as does
			// one with two.
			EXPECT_EQ(hqs[p], 1) << "player " << p;
		}
		EXPECT_GT(scavengerStructures, 0);
		int oil = 0;
		for (const auto &f : *features)
		{
			EXPECT_TRUE(featureIds.count(f.name)) << f.name;
			oil += f.name == "OilResource";
		}
		// A two-player map needs at least 8 oil resources, a four-player map 16.
		EXPECT_GE(oil, 4 * level.players);
		for (const auto &d : *droids)
		{
			// Droids on a map are named after templates, not after single components.
			EXPECT_TRUE(templateIds.count(d.name)) << d.name;
		}
	}
	// The maps together must offer both a two-player and a four-player game.
	EXPECT_TRUE(playerCounts.count(2));
	EXPECT_TRUE(playerCounts.count(4));
}

// Every bundled map, skirmish and campaign, has cliffs on its raised ground, and none cuts anything off: each start
// position, oil resource and placed object is reached over land from the first base without crossing a cliff or
// water. Its ponds lie in hollows: the land within two tiles of the water rises gently, where a pond dug into the
// ground stood at the bottom of a pit.
TEST(GameData, BundledMapsHaveCliffsThatCutNothingOffAndPondsInHollows)
{
	std::vector<std::pair<Level, std::shared_ptr<VxMap::IOProvider>>> maps = mapPackages();
	auto mp = std::make_shared<VxMapGen::FileSystemIO>((dataDir / "mp").string());
	for (const Level &level : levelList())
	{
		maps.push_back({level, mp});
	}
	auto base = std::make_shared<VxMapGen::FileSystemIO>((dataDir / "base").string());
	for (const auto &entry : fs::directory_iterator(dataDir / "base/campaign"))
	{
		// Each entry of the campaign directory is taken for a map folder, named after the entry
		// and loaded for two players.
		maps.push_back({{entry.path().filename().string(), 2, "campaign/" + entry.path().filename().string()}, base});
	}
	ASSERT_GE(maps.size(), 7u);
	for (const auto &[level, io] : maps)
	{
		SCOPED_TRACE(level.name);
		// The folder prefix given to campaign maps above decides which map type is loaded.
		const bool campaign = level.folder.rfind("campaign/", 0) == 0;
		auto map = VxMap::Map::loadFromPath(level.folder, campaign ? VxMap::MapType::CAMPAIGN : VxMap::MapType::SKIRMISH,
		                                    level.players, 0, nullptr, io);
		ASSERT_NE(map, nullptr);
		const MapParts parts = partsOf(*map);
		ASSERT_TRUE(parts.whole());
		const auto &[data, types, structures, droids, features] = parts;
		const int w = static_cast<int>(data->width), h = static_cast<int>(data->height);
		// Tiles are stored row by row. An index beyond the terrain table yields type 0 instead of
		// a read past its end; x and y themselves must lie on the map.
		const auto type = [&](int x, int y)
		{
			const size_t t = data->mMapTiles[static_cast<size_t>(y) * w + x].texture & 0x1ff;
			return t < types->terrainTypes.size() ? types->terrainTypes[t] : VxMap::TYPE_OF_TERRAIN(0);
		};
		const auto height = [&](int x, int y) { return int(data->mMapTiles[static_cast<size_t>(y) * w + x].height); };
		int cliffs = 0;
		for (int y = 0; y < h; ++y)
		{
			for (int x = 0; x < w; ++x)
			{
				cliffs += type(x, y) == VxMap::TER_CLIFFFACE;
			}
		}
		EXPECT_GE(cliffs, 10);

		// Objects by their tile; the flood starts at the first command centre, or the first object of the player.
		std::vector<std::pair<std::string, VxMap::WorldPos>> objects;
		for (const auto &s : *structures)
		{
			objects.push_back({s.name, s.position});
		}
		for (const auto &d : *droids)
		{
			objects.push_back({d.name, d.position});
		}
		for (const auto &f : *features)
		{
			objects.push_back({f.name, f.position});
		}
		ASSERT_FALSE(structures->empty());
		// Without a command centre of player 0 the search starts at the first structure, whoever
		// owns it.
		VxMap::WorldPos from = structures->front().position;
		for (const auto &s : *structures)
		{
			if (s.name == "A0CommandCentre" && s.player == 0)
			{
				from = s.position;
				break;
			}
		}
		std::vector<char> reached(static_cast<size_t>(w) * h, 0);
		// The bounds come first, so the lookups after them stay on the map. The outermost ring of
		// tiles is never open, hence an object standing there counts as cut off.
		const auto open = [&](int x, int y)
		{
			return x > 0 && y > 0 && x < w - 1 && y < h - 1 && !reached[static_cast<size_t>(y) * w + x] &&
			       type(x, y) != VxMap::TER_CLIFFFACE && type(x, y) != VxMap::TER_WATER;
		};
		std::vector<std::pair<int, int>> stack = {{from.x / 128, from.y / 128}};
		// A start on a cliff, on water or at the border would make everything look cut off, so it
		// stops the test here.
		ASSERT_TRUE(open(stack.front().first, stack.front().second));
		reached[static_cast<size_t>(stack.front().second) * w + stack.front().first] = 1;
		while (!stack.empty())
		{
			// Copied out, because pop_back destroys the element.
			const auto [x, y] = stack.back();
			stack.pop_back();
			// Steps go to the four sides only, so a gap between two cliffs that touch at their
			// corners is no way through.
			for (const auto &[nx, ny] : {std::pair{x + 1, y}, std::pair{x - 1, y}, std::pair{x, y + 1}, std::pair{x, y - 1}})
			{
				if (open(nx, ny))
				{
					// Marked when pushed rather than when popped, so no tile enters the stack
					// twice.
					reached[static_cast<size_t>(ny) * w + nx] = 1;
					stack.push_back({nx, ny});
				}
			}
		}
		for (const auto &[name, at] : objects)
		{
			// The object's own tile must have been reached. On a map 64 wide, position 1600,704 is
			// tile 12,5, which is entry 5 * 64 + 12 = 332.
			EXPECT_TRUE(reached[static_cast<size_t>(at.y / 128) * w + at.x / 128])
			    << name << " at tile " << at.x / 128 << "," << at.y / 128 << " is cut off";
		}

		// Neighbouring land tiles near water differ little in height.
		int steepest = 0;
		// Stops one tile short of the edges, so the neighbours to the right and below exist.
		for (int y = 1; y < h - 1; ++y)
		{
			for (int x = 1; x < w - 1; ++x)
			{
				bool nearWater = false;
				for (int dy = -2; dy <= 2; ++dy)
				{
					for (int dx = -2; dx <= 2; ++dx)
					{
						// Looks at the five by five tiles around this one; at the map's edge
						// clamping repeats edge tiles instead of leaving the map.
						const int wx = std::clamp(x + dx, 0, w - 1), wy = std::clamp(y + dy, 0, h - 1);
						nearWater = nearWater || type(wx, wy) == VxMap::TER_WATER;
					}
				}
				if (!nearWater || type(x, y) == VxMap::TER_WATER || type(x + 1, y) == VxMap::TER_WATER)
				{
					continue;
				}
				// Only land is compared with land, so the step down into the water itself does not
				// count.
				steepest = std::max(steepest, std::abs(height(x + 1, y) - height(x, y)));
				if (type(x, y + 1) != VxMap::TER_WATER)
				{
					steepest = std::max(steepest, std::abs(height(x, y + 1) - height(x, y)));
				}
			}
		}
		// Neighbours of height 100 and 135 pass with a difference of 35; 100 and 145 do not.
		EXPECT_LE(steepest, 40) << "the land by a pond rises that much from one tile to the next";
	}
}

// The settings files of test launches name maps that exist and computer players that exist.
TEST(GameData, TestSettingsNameExistingMapsAndComputerPlayers)
{
	// Gathers names from the level list and the packages alike, since a settings file may name a
	// map from either.
	std::map<std::string, int> levels;
	for (const Level &level : levelList())
	{
		levels[level.name] = level.players;
	}
	for (const auto &package : mapPackages())
	{
		levels[package.first.name] = package.first.players;
	}
	std::set<std::string> aiScripts;
	for (const auto &entry : fs::directory_iterator(dataDir / "mp/multiplay/skirmish"))
	{
		if (entry.path().extension() == ".json")
		{
			const json ai = readJson(entry.path());
			ASSERT_TRUE(ai.contains("AI")) << entry.path();
			const std::string js = ai["AI"].value("js", "");
			EXPECT_TRUE(fs::exists(dataDir / "mp/multiplay/skirmish" / js)) << js;
			// Players in the settings refer to a computer player by this script name.
			aiScripts.insert(js);
		}
	}
	ASSERT_FALSE(aiScripts.empty());
	size_t settingsFiles = 0;
	for (const auto &entry : fs::directory_iterator(dataDir / "mp/tests"))
	{
		if (entry.path().extension() != ".json")
		{
			continue;
		}
		++settingsFiles;
		SCOPED_TRACE(entry.path().string());
		const json settings = readJson(entry.path());
		// Both lookups with at() throw when the key is missing, which fails the test.
		const json &challenge = settings.at("challenge");
		const std::string map = challenge.at("map");
		// Must come before the lookup below, which would otherwise add an unknown map with 0
		// players.
		ASSERT_TRUE(levels.count(map)) << map;
		EXPECT_EQ(challenge.value("maxPlayers", 0), levels[map]);
		for (const auto &[key, value] : settings.items())
		{
			// Other sections of the file are passed over, and so are players without an "ai"
			// entry.
			if (key.rfind("player_", 0) == 0 && value.contains("ai"))
			{
				EXPECT_TRUE(aiScripts.count(value["ai"].get<std::string>())) << key;
			}
		}
		if (settings.contains("scripts"))
		{
			for (const auto &[key, value] : settings["scripts"].items())
			{
				// Script paths are relative to the folder of the settings files.
				EXPECT_TRUE(fs::exists(dataDir / "mp/tests" / value.get<std::string>())) << key;
			}
		}
	}
	// Shows that the loop above found something to check.
	EXPECT_GT(settingsFiles, 0u);
}

} // namespace

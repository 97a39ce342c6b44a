// Feeds one input to a reader of a save folder's files, chosen by its first byte: the game data and main file
// documents, the unit, structure, feature, design, research, limit and availability documents, the binary game
// data of older versions, the legacy object files, the guide's topic list and a guide topic file it names, and the
// checks a load makes of a whole save folder before it releases the running game (the input as its main file, rules'
// state, unit file or game data). A broken save must be refused, never crash. The object
// readers place their objects on the bundled two-player level, which is put back to an empty map after each input.
#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>
#include <sanitizer/lsan_interface.h>

#include "fuzz/fuzzsetup.h"
#include "lib/framework/file.h"
#include "lib/netplay/netplayer.h"
#include "lib/vxmap/mapdata.h"
#include "src/data/init.h"
#include "src/data/levelload.h"
#include "src/main/systemstages.h"
#include "src/data/searchpath.h"
#include "src/map/gateway.h"
#include "src/map/mapgrid.h"
#include "src/map/maplibraryio.h"
#include "src/mission/message.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droidlife.h"
#include "src/objects/objmem.h"
#include "src/save/droidfile.h"
#include "src/save/featurefile.h"
#include "src/save/gamedata.h"
#include "src/save/guidetopicsfile.h"
#include "src/save/legacygame.h"
#include "src/save/legacyobjects.h"
#include "src/save/mainfile.h"
#include "src/save/researchfile.h"
#include "src/save/savecheck.h"
#include "src/save/savegame.h"
#include "src/save/structfile.h"
#include "src/save/templatefile.h"
#include "src/screens/guidetopicfile.h"
#include "src/screens/guidetopics.h"
#include "src/structure/deliverypoint.h"

namespace
{
enum Reader : uint8_t
{
	GAME_DATA,
	MAIN_FILE,
	UNITS,
	STRUCTURES,
	FEATURES,
	DESIGNS,
	RESEARCH,
	LIMITS,
	COMPONENTS,
	STRUCTURE_KINDS,
	GAME_DATA_BLOCK,
	GAME_DATA_V39,
	LEGACY_STRUCTURES,
	LEGACY_FEATURES,
	GUIDE_TOPICS,
	GUIDE_TOPIC_FILE,
	SAVE_FOLDER_CHECK,
	READER_COUNT
};

constexpr const char *FILE_NAME = "fuzz.json";

// The map of the bundled level, kept to put the running map back after each input.
std::shared_ptr<VxMap::MapData> levelMap;

bool startLevel()
{
	fuzzQuietLog();
	const std::string scratch = fuzzScratchFolder("vxsavefuzz");
	if (scratch.empty())
	{
		return false;
	}
	registerSearchPath(VX_FUZZ_DATA_DIR, 1);
	if (!rebuildSearchPath(SEARCH_PATH_MULTIPLAY, true) || !systemInitialise(100, 100))
	{
		return false;
	}
	// The search path was rebuilt without the scratch folder the inputs are written to.
	PHYSFS_mount(scratch.c_str(), nullptr, 0);
	PHYSFS_mkdir("guidetopics");
	for (int i = 0; i < MAX_PLAYERS; ++i)
	{
		NetPlay.players[i].position = i;
	}
	game.type = SKIRMISH;
	game.maxPlayers = 2;
	if (!levLoadData("Duel", nullptr, nullptr, GTYPE_NEW_GAME))
	{
		return false;
	}
	VxMapPhysFSIO io;
	levelMap = VxMap::loadMapData("multiplay/maps/Duel/game.map", io, nullptr);
	return levelMap != nullptr;
}

// Frees every object an input placed and rebuilds the map, so no tile points at a freed object.
void resetWorld()
{
	objmemFreeAllDroids();
	objmemFreeAllStructures();
	objmemFreeAllFeatures();
	freeAllFlagPositions();
	for (int player = 0; player < MAX_PLAYERS; ++player)
	{
		apsDroidLists[player].clear();
		apsStructLists[player].clear();
		apsExtractorLists[player].clear();
		apsFlagPositions[player].clear();
	}
	apsFeatures.clear();
	apsOilResources.clear();
	apsSensorObjects.clear();
	clearProximityDisplayLists();
	resetFactoryNumbers();
	gwFreeAllGateways();
	psMapTiles.reset();
	mapWidth = mapHeight = 0;
	mapLoadFromVxMapData(*levelMap);
}

// A save folder of the current version whose files are the least its checks take, with one of them (or the game
// data document) being the input, checked as a load checks it.
void checkSaveFolder(const uint8_t *data, size_t size)
{
	if (size == 0)
	{
		return;
	}
	const char *const names[] = {"main.json", "scriptstate.json", "droid.json", "gam.json"};
	const std::string chosen = names[data[0] % std::size(names)];
	++data;
	--size;
	nlohmann::json main = {{"version", MAIN_FILE_VERSION}, {"players", nlohmann::json::array()}};
	for (uint32_t slot = 0; slot < SAVE_PLAYER_SLOTS; ++slot)
	{
		main["players"].push_back({{"index", slot}});
	}
	const std::string mainText = main.dump();
	PHYSFS_mkdir("fuzzsave");
	for (const char *name : {"main.json", "templates.json", "limits.json", "resstate.json", "droid.json",
	                         "feature.json", "struct.json", "complist.json", "strtype.json", "messtate.json",
	                         "scriptstate.json"})
	{
		const std::string text = std::string(name) == "main.json" ? mainText : std::string("{}");
		saveFile((std::string("fuzzsave/") + name).c_str(), text.data(), uint32_t(text.size()));
	}
	nlohmann::json gam = {{"GameType", GTYPE_SAVE_MIDMISSION}};
	if (chosen == "gam.json")
	{
		gam = nlohmann::json::parse(data, data + size, nullptr, false);
	}
	else if (!saveFile(("fuzzsave/" + chosen).c_str(), reinterpret_cast<const char *>(data), uint32_t(size)))
	{
		return;
	}
	if (!gam.is_discarded())
	{
		(void)saveFolderIsWhole("fuzzsave/", CURRENT_SAVE_VERSION, &gam);
	}
}

void readDocument(Reader reader, const uint8_t *data, size_t size)
{
	if (!saveFile(FILE_NAME, reinterpret_cast<const char *>(data), uint32_t(size)))
	{
		return;
	}
	switch (reader)
	{
	case GAME_DATA:
	{
		nlohmann::json root = nlohmann::json::parse(data, data + size, nullptr, false);
		if (!root.is_discarded())
		{
			deserializeSaveGameData_json(root);
		}
		break;
	}
	case MAIN_FILE:
		loadMainFile(FILE_NAME);
		loadMainFileFinal(FILE_NAME);
		break;
	case UNITS:
		if (loadSaveDroid(FILE_NAME, apsDroidLists))
		{
			loadSaveDroidPointers(FILE_NAME, apsDroidLists);
		}
		break;
	case STRUCTURES:
		if (loadSaveStructure2(FILE_NAME))
		{
			loadSaveStructurePointers(FILE_NAME, apsStructLists);
		}
		break;
	case FEATURES:
		loadSaveFeature2(FILE_NAME);
		break;
	case DESIGNS:
		loadSaveTemplate(FILE_NAME);
		break;
	case RESEARCH:
		loadSaveResearch(FILE_NAME);
		loadFixupResearchPendingStates();
		break;
	case LIMITS:
		loadSaveLimits(FILE_NAME);
		break;
	case COMPONENTS:
		loadSaveCompList(FILE_NAME);
		break;
	case STRUCTURE_KINDS:
		loadSaveStructTypeList(FILE_NAME);
		break;
	case GUIDE_TOPICS:
		loadSaveGuideTopics(FILE_NAME);
		shutdownGameGuide();
		break;
	default:
		break;
	}
}
} // namespace

bool initialised = false;

// The level starts once, before any input. It is never shut down, so what start-up keeps is not a leak.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	__lsan_disable();
	initialised = startLevel();
	__lsan_enable();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (!initialised || size == 0)
	{
		return 0;
	}
	const Reader reader = Reader(data[0] % READER_COUNT);
	++data;
	--size;
	const uint32_t player = selectedPlayer;
	const uint8_t scavengers = game.scavengers;
	const bool mapHasScavengers = game.mapHasScavengers;
	const LEVEL_TYPE type = game.type;
	switch (reader)
	{
	case GAME_DATA_BLOCK:
		if (size > 0)
		{
			deserializeSaveGameData_block(9 + data[0] % 26, data + 1, size - 1, savedGameData);
		}
		break;
	case GAME_DATA_V39:
		deserializeSaveGameData_bin(data, size, savedGameData);
		droidInit();
		break;
	case LEGACY_STRUCTURES:
		loadSaveStructure(data, size);
		break;
	case LEGACY_FEATURES:
		loadSaveFeature(data, size);
		break;
	case SAVE_FOLDER_CHECK:
		checkSaveFolder(data, size);
		break;
	case GUIDE_TOPIC_FILE:
		if (saveFile("guidetopics/fuzz.json", reinterpret_cast<const char *>(data), uint32_t(size)))
		{
			loadVXGuideTopicByTopicId("fuzz");
		}
		break;
	default:
		readDocument(reader, data, size);
		break;
	}
	selectedPlayer = player;
	game.scavengers = scavengers;
	game.mapHasScavengers = mapHasScavengers;
	game.type = type;
	if (reader == UNITS || reader == STRUCTURES || reader == FEATURES || reader == LEGACY_STRUCTURES ||
	    reader == LEGACY_FEATURES)
	{
		resetWorld();
	}
	return 0;
}

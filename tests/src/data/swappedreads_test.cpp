// The game's streamed readers and its mod folders, given a file that is swapped for a named pipe, over and over,
// while they open it: each judges what it opened, so a pipe is refused and never waited on.
#include "datatest.h"
#include "lib/framework/file.h"
#include "lib/framework/resource.h"
#include "lib/framework/strres.h"
#include "lib/ivis_opengl/gfx_api_gl.h"
#include "lib/ivis_opengl/gfx_api_image_basis_priv.h"
#include "lib/ivis_opengl/ivimage.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/netplay/netfiles.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/vxfile.h"
#include "lib/online/updatefetch.h"
#include "lib/sequence/sequence.h"
#include "lib/sound/decoder.h"
#include "lib/vxmap/mapdata.h"
#include "lib/vxmap/terraintypes.h"
#include "src/data/levels.h"
#include "src/data/maplist.h"
#include "src/data/modding.h"
#include "src/data/searchpath.h"
#include "src/map/maplibraryio.h"
#include "src/map/mapqueries.h"
#include "src/multiplay/replayoptions.h"
#include "src/objects/multiplaystate.h"
#include "src/save/gameload.h"
#include "src/save/savecheck.h"
#include "src/titleui/campaignmods.h"
#include "tests/framework/swapped_file.h"

#include <physfs.h>

#include <sys/stat.h>

using namespace datatest;
namespace fs = std::filesystem;

namespace
{
class SwappedReads : public VfsTest
{
protected:
	void SetUp() override
	{
		VfsTest::SetUp();
		clearLoadedMods();
		data = root / "data";
		fs::create_directories(data);
		ASSERT_NE(PHYSFS_mount(data.c_str(), nullptr, 1), 0);
	}
	void TearDown() override
	{
		clearLoadedMods();
		clearSearchPathRegistry();
		levFreeAllDataSets();
		VfsTest::TearDown();
	}
	// A save folder of a map of two by two tiles, whole as far as the check of its explored tiles.
	void writeSaveFolder(const fs::path &folder)
	{
		VxMapPhysFSIO io;
		VxMap::MapData map;
		map.width = map.height = 2;
		map.mMapTiles.resize(4);
		VxMap::TerrainTypeData types;
		types.terrainTypes.assign(1, VxMap::TYPE_OF_TERRAIN(0));
		ASSERT_NE(PHYSFS_mkdir("s"), 0);
		ASSERT_TRUE(VxMap::writeMapData(map, "s/game.map", io, VxMap::OutputFormat::LATEST, nullptr));
		ASSERT_TRUE(VxMap::writeTerrainTypes(types, "s/ttypes.ttp", io, VxMap::OutputFormat::LATEST, nullptr));
		fs::create_directories(folder);
		fs::copy(writeDir / "s", folder, fs::copy_options::recursive);
	}
	// Mounts a folder or an archive of the data folder as the game's search path does, and unmounts it again.
	void mountAndUnmount(const char *file)
	{
		const std::string path = (data / file).string();
		if (VX_PHYSFS_MountSearchPathWrapper(path.c_str(), true) && !PHYSFS_unmount(path.c_str()))
		{
			PHYSFS_unmount(vxFolderMountName(path).c_str());
		}
	}
	fs::path data;
};

TEST_F(SwappedReads, AReaderNeverWaitsOnAPipeSwappedInAfterItsLook)
{
	const struct
	{
		const char *name;
		const char *file; // below the data folder; a folder when `folder`
		bool folder;
		std::function<void()> read;
	} readers[] = {
	    {"the map list", "maps/swapped.vx", false, [] { buildMapList(false); }},
	    {"a map package's load", "maps/swapped.vx", false,
	     [] { GameLoadDetails::makeMapPackageLoad("maps/swapped.vx").getMapPackage(); }},
	    {"a Vorbis sound", "audio/swapped.ogg", false, [] { VXVorbisDecoder::fromFilename("audio/swapped.ogg"); }},
	    {"an Opus sound", "audio/swapped.opus", false,
	     [] { VXOpusDecoder::fromFilename("audio/swapped.opus", false); }},
	    {"a video", "sequences/swapped.ogg", false,
	     [] { seqPlayOrQueueFetch(VxString::fromUtf8("swapped.ogg"), VxString()); }},
	    {"a shader", "shaders/swapped.frag", false,
	     [] { gfx_api::gl_pipeline_state_object::readShaderBuf("shaders/swapped.frag", {}); }},
	    {"the ban list", "banlist.txt", false, [] { NETloadBanList(); }},
	    {"a campaign mod", "mods/campaign/swapped.vx", false, [] { loadCampaignMods("mods/campaign"); }},
	    {"a folder mod", "mods/m/swapped", true,
	     [this]
	     {
		     const std::string base = data.string() + "/";
		     addSubdirs(base.c_str(), "mods/m", true, nullptr, false);
		     removeSubdirs(base.c_str(), "mods/m");
	     }},
	    {"a string table", "messages/swapped.txt", false,
	     []
	     {
		     StringTable *table = strresCreate();
		     strresLoad(table, "messages/swapped.txt");
		     strresFree(table);
	     }},
	    {"a PNG image", "images/swapped.png", false,
	     []
	     {
		     iV_Image image;
		     iV_loadImage_PNG2("images/swapped.png", image, false, true);
	     }},
	    {"a basis texture", "texpages/swapped.ktx2", false,
	     []
	     {
		     gfx_api::loadUncompressedImageFromFile_KTX2("texpages/swapped.ktx2", gfx_api::texture_type::interface_image,
		                                                 gfx_api::pixel_format_target::texture_2d, 0, 0);
	     }},
	    {"a file the host sends", "maps/swapped.vx", false,
	     []
	     {
		     NETsendFile(1, Sha256{}, "maps/swapped.vx");
		     NetPlay.players[1].vxFiles->clear();
	     }},
	    {"the map library's stream", "maps/swapped/game.map", false,
	     []
	     {
		     VxMapBinaryPhysFSStream stream("maps/swapped/game.map", VxMap::BinaryIOStream::OpenMode::READ);
		     char bytes[8];
		     stream.readBytes(bytes, sizeof(bytes));
	     }},
	    {"a replay's map", "maps/swapped-replay.vx", false,
	     []
	     {
		     // The map list rebuilds the levels: the replay's map is named again once it is gone.
		     const std::string level = "level Swapped players 2 type 14 data \"x.vrf\"\n";
		     if (levFindDataSet("Swapped", nullptr) == nullptr)
		     {
			     levParse(level.data(), level.size(), SEARCH_PATH_MULTIPLAY, false, "maps/swapped-replay.vx");
		     }
		     ReplayOptionsHandler::EmbeddedMapData map;
		     VXGameReplayOptionsHandler().saveMap(map);
	     }},
	    {"a save's check", "savegames/s/visstate.bjo", false,
	     [] { saveFolderIsWhole("savegames/s/", 11, nullptr); }},
	    {"the update check's cache", "cache/swapped.json", false,
	     [] { initProcessData({}, nullptr, CachePaths{"cache/swapped.json", "cache/swapped.json"}, {}, {}); }},
	    {"a resource list", "swapped.wrf", false, [] { resLoad("swapped.wrf", 0); }},
	    {"the explored tiles", "savegames/swapped.bjo", false, [] { readVisibilityData("savegames/swapped.bjo"); }},
	    {"a search path folder", "mounted/swapped", true, [this] { mountAndUnmount("mounted/swapped"); }},
	    {"the terrain overrides", "terrain_overrides/classic", true,
	     [this]
	     {
		     clearSearchPathRegistry();
		     registerSearchPath(data.string(), 0);
		     listTerrainOverrides();
	     }},
	};
	// The empty level list the map list starts from.
	writeFile(data / "gamedesc.lev", "");
	// The host sends files; the replay names its map; the save is checked as far as its explored tiles.
	NetPlay.isHost = true;
	game = MULTIPLAYERGAME{};
	snprintf(game.map, sizeof(game.map), "Swapped");
	writeSaveFolder(data / "savegames/s");
	for (const auto &reader : readers)
	{
		SCOPED_TRACE(reader.name);
		const fs::path name = data / reader.file, pipe = data / "pipe";
		fs::remove_all(name);
		fs::remove_all(pipe);
		if (reader.folder)
		{
			writeFile(name / "inside.txt", "inside");
		}
		else
		{
			writeFile(name, "not what it says it is");
		}
		ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
		LogCapture log;
		const SwapRace race = raceSwaps(name, pipe, 1500, std::chrono::seconds(10), reader.read);
		EXPECT_TRUE(race.finished) << "a read waited on the pipe after " << race.reads << " reads";
	}
}
} // namespace

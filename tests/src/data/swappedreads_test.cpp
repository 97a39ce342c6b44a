// The game's streamed readers and its mod folders, given a file that is swapped for a named pipe, over and over,
// while they open it: each judges what it opened, so a pipe is refused and never waited on.
#include "datatest.h"
#include "lib/ivis_opengl/gfx_api_gl.h"
#include "lib/netplay/netplay.h"
#include "lib/sequence/sequence.h"
#include "lib/sound/decoder.h"
#include "src/data/maplist.h"
#include "src/data/modding.h"
#include "src/save/gameload.h"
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
		VfsTest::TearDown();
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
	};
	// The empty level list the map list starts from.
	writeFile(data / "gamedesc.lev", "");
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

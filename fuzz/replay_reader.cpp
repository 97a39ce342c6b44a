// Any file handed to the replay reader must be refused or loaded, never read past its end; the game's own option
// restore runs on what the reader accepts, so out-of-range options are refused there, before the game changes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <physfs.h>

#include "fuzz/fuzzsetup.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/replay.h"
#include "src/data/levels.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/replayoptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const std::string folder = []
	{
		fuzzQuietLog();
		std::string dir = fuzzScratchFolder("vxreplayfuzz");
		if (!dir.empty())
		{
			// The level list the restore rebuilds: one skirmish level, so an accepted replay goes all the way.
			FILE *lev = fopen((dir + "/gamedesc.lev").c_str(), "wb");
			if (lev)
			{
				fputs("campaign MULTI_CAM_1\ndata \"wrf/base.vrf\"\nlevel Replay-T1\nplayers 2\ntype 14\n"
				      "dataset MULTI_CAM_1\ngame \"multiplay/maps/Replay-T1.gam\"\n",
				      lev);
				fclose(lev);
			}
		}
		return dir;
	}();
	if (folder.empty())
		return 0;
	FILE *f = fopen((folder + "/fuzz.vxrp").c_str(), "wb");
	if (!f)
		return 0;
	fwrite(data, 1, size, f);
	fclose(f);
	NET_InitPlayers();
	game = MULTIPLAYERGAME();
	ingame = MULTIPLAYERINGAME();
	clearMultiStats();
	VXGameReplayOptionsHandler handler;
	NETloadReplay("fuzz.vxrp", handler);
	stopReplayPlayback();
	levFreeAllDataSets();
	return 0;
}

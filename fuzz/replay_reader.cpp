// Any file handed to the replay reader must be refused or loaded, never read past its end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <physfs.h>

#include "fuzz/fuzzsetup.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/replay.h"

namespace
{
class FuzzHandler : public ReplayOptionsHandler
{
public:
	bool saveOptions(nlohmann::json &) const override { return true; }
	bool saveMap(EmbeddedMapData &) const override { return true; }
	bool optionsUpdatePlayerInfo(nlohmann::json &) const override { return true; }
	bool restoreOptions(const nlohmann::json &options, EmbeddedMapData &&, uint32_t, uint32_t) override
	{
		return options.at("accept").get<bool>();
	}
	size_t desiredBufferSize() const override { return 0; }
	size_t maximumEmbeddedMapBufferSize() const override { return 153600; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const std::string folder = [] {
		fuzzQuietLog();
		std::string dir = fuzzScratchFolder("vxreplayfuzz");
		NET_InitPlayers();
		return dir;
	}();
	if (folder.empty())
		return 0;
	FILE *f = fopen((folder + "/fuzz.vxrp").c_str(), "wb");
	if (!f)
		return 0;
	fwrite(data, 1, size, f);
	fclose(f);
	FuzzHandler handler;
	NETloadReplay("fuzz.vxrp", handler);
	stopReplayPlayback();
	return 0;
}

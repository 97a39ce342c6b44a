// Any settings file must load (or be refused) and be written back without crashing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>
#include <physfs.h>

#include "fuzz/fuzzsetup.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/main/configuration.h"
#include "src/multiplay/multiplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const std::string folder = [] {
		fuzzQuietLog();
		std::string dir = fuzzScratchFolder("vxsettingsfuzz");
		installSettingsHooks();
		return dir;
	}();
	if (folder.empty())
		return 0;
	FILE *f = fopen((folder + "/config").c_str(), "wb");
	if (!f)
		return 0;
	fwrite(data, 1, size, f);
	fclose(f);
	vex_resetToDefaults();
	loadConfig();
	// The name goes into JSON documents (replays, profiles) at the end of every game, which take only UTF-8.
	(void)nlohmann::json(localPlayerName).dump();
	saveConfig();
	return 0;
}

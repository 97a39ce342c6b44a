// Runs arbitrary text as a map-generation script: what the script hands to the map functions (sizes, arrays,
// objects with getters, noise parameters, rigged regions) must never get past their checks.
#include "lib/vxmap/mapscript.h"
#include "vxmap_null_logger.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size > 4096)
	{
		return 0;
	}
	// A script that never ends runs for its whole time budget (half a minute); leave loops out so every run is
	// short. Seeds build their arrays with Array.from and map instead.
	const std::string_view text(reinterpret_cast<const char *>(data), size);
	if (text.find("for") != std::string_view::npos || text.find("while") != std::string_view::npos)
	{
		return 0;
	}
	std::vector<char> script(data, data + size);
	script.push_back(0);
	NullLogger logger;
	if (auto map = VxMap::runMapScript(script, "fuzz/game.js", 1, false, &logger))
	{
		auto mapData = map->mapData();
		volatile size_t n = mapData ? mapData->mMapTiles.size() : 0;
		(void)n;
	}
	return 0;
}

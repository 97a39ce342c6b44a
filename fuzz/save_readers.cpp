// Feeds one document to the readers of a save's game data and main file; a broken save must be refused, never
// crash.
#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "fuzz/fuzzsetup.h"
#include "lib/framework/file.h"
#include "lib/netplay/netplayer.h"
#include "save/gamedata.h"
#include "save/mainfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool initialised = []
	{
		fuzzQuietLog();
		return !fuzzScratchFolder("vxsavefuzz").empty();
	}();
	if (!initialised)
	{
		return 0;
	}
	const uint32_t player = selectedPlayer;
	nlohmann::json root = nlohmann::json::parse(data, data + size, nullptr, false);
	if (!root.is_discarded())
	{
		deserializeSaveGameData_json(root);
	}
	selectedPlayer = player;
	if (saveFile("main.json", reinterpret_cast<const char *>(data), uint32_t(size)))
	{
		loadMainFile("main.json");
		loadMainFileFinal("main.json");
	}
	return 0;
}

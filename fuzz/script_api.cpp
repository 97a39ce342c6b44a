// Generated scripts run against the script API in a small world of units and structures of two players. An
// input whose first byte is even is a list of calls: every eight bytes choose an API function, how many
// arguments it gets and each argument from a table of awkward values and the world's objects. An odd first
// byte makes the rest of the input the script's text. Either way the game must refuse, stop or do what is
// asked, and go on: no crash, no hang past the run budget.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/fuzzsetup.h"
#include "lib/framework/vxstring.h"
#include "objects/droid.h"
#include "script/scriptevents.h"
#include "script/scriptmanager.h"
#include "src/main/controlhooks.h"
#include "src/hci/reticule.h"
#include "src/map/mapgrid.h"
#include "src/map/visibility.h"
#include "src/mission/message.h"
#include "src/multiplay/multiplay.h"
#include "tests/src/objects/emptyworld.h"

namespace
{
// Functions that end the process's game, write files or need a campaign are left out.
const char *const driver = R"(
var skipped = ['autoSave', 'loadLevel', 'setCampaignNumber', 'gameOverMessage', 'hackPlayIngameAudio',
  'hackStopIngameAudio', 'playSound', 'emitSound', 'include', 'includeJSON', 'profile'];
var names = Object.getOwnPropertyNames(this).filter(function (n) {
  return typeof this[n] === 'function' && skipped.indexOf(n) < 0 && n !== 'eventGameInit';
}, this).sort();
var values = [0, 1, -1, 2, 7, 11, 255, 65536, 2e9, -2e9, 0.5, NaN, Infinity, -Infinity, '', 'A0LightFactory',
  'Body1', 'label', 'eventGameInit', 'x'.repeat(300), null, undefined, true, false, {}, [], [1, 2, 3],
  ['A0LightFactory', 'x'], { id: 1, player: 0, type: 0 }, { id: -1, player: 99, type: 2 },
  { type: 4, x: 3, y: 3 }, { type: 5, x: 1, y: 1, x2: 9, y2: 9 }, { type: 9, x: 2, y: 2, radius: 3 },
  DROID_ANY, ALL_PLAYERS, ENEMIES, function () {}];
function eventGameInit() {
  var objects = enumDroid(0).concat(enumDroid(1), enumStruct(0), enumStruct(1), enumFeature(ALL_PLAYERS));
  var pool = values.concat(objects);
  for (var i = 0; i + 8 <= input.length; i += 8) {
    var args = [];
    for (var k = 0; k < input[i + 1] % 7; ++k) {
      args.push(pool[input[i + 2 + k] % pool.length]);
    }
    try { this[names[input[i] % names.length]].apply(null, args); } catch (e) {}
  }
}
)";

std::string folder;

void setUpWorld()
{
	fuzzQuietLog();
	installControlHooks(); // as start-up does: the scripts hear what the units do
	folder = fuzzScratchFolder("vxscriptfuzz");
	setUpEmptyWorld();
	mapGridCreate(16, 16);
	mapGridFinish();
	for (unsigned player = 0; player < 2; ++player)
	{
		for (int i = 0; i < 3; ++i)
		{
			DROID &d = droidStorage().emplace(generateSynchronisedObjectId(), player);
			d.pos = {300 + 200 * i, 300 + 300 * int(player), 0};
			addDroid(&d, apsDroidLists);
		}
	}
}

std::string scriptFor(const uint8_t *data, size_t size)
{
	if (size > 0 && (data[0] & 1))
	{
		return std::string(reinterpret_cast<const char *>(data + 1), size - 1);
	}
	std::string script = "var input = [";
	for (size_t i = 1; i < size; ++i)
	{
		script += std::to_string(data[i]) + ",";
	}
	return script + "];\n" + driver;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const bool ready = (setUpWorld(), true);
	(void)ready;
	if (folder.empty())
	{
		return 0;
	}
	std::ofstream(folder + "/f.js", std::ios::binary) << scriptFor(data, size);
	NET_InitPlayers();
	selectedPlayer = realSelectedPlayer = 0;
	if (vxapi::scripting_instance *instance = loadPlayerScript(VxString::fromUtf8("f.js"), 0, AIDifficulty::DISABLED))
	{
		prepareScripts(false);
		triggerEvent(TRIGGER_GAME_INIT);
		gameTime += 100;
		updateScripts();
		nlohmann::json globals = nlohmann::json::object();
		instance->saveScriptGlobals(globals);
	}
	shutdownScripts();
	// A reticule button keeps the callback a script gave it past the script's end: pressing it then must do nothing.
	// Then the buttons and the scroll limits go back to how the world started, so that no input's outcome depends
	// on the inputs run before it.
	for (int button = 0; button < NUMRETBUTS; ++button)
	{
		if (reticuleButtonStates[button].callback)
		{
			reticuleButtonStates[button].callback(0);
		}
		setReticuleStats(button, "", "", "", nullptr);
	}
	scrollMinX = scrollMinY = 0;
	scrollMaxX = mapWidth;
	scrollMaxY = mapHeight;
	// Messages the calls added (one without a view stays listed, as the game keeps it) and spotters go when the game
	// ends.
	releaseAllMessages();
	visRemoveAllSpotters();
	return 0;
}

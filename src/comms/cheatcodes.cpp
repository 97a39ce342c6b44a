// The chat's command words: the always-available words, the debug-mode request words and the cheat table, whose
// functions live with the key functions.
#include "src/comms/cheatcodes.h"

#include "src/multiplay/debugmode.h"
#include "src/hci/helpmode.h"
#include "src/input/cheats.h"
#include "src/multiplay/debugmappings.h"
#include "src/input/keybind.h"
#include "src/mission/scores.h"
#include "src/script/scriptmanager.h"
#include "src/services/activity.h"
#include "src/services/crashhandling.h"
#include "src/stats/template.h"

#include <strings.h>

#include <cstdio>

namespace
{
// The function is a plain pointer without arguments, so a row that needs an argument wraps its
// call in a lambda without captures, which converts to such a pointer.
struct CheatEntry
{
	const char *word;
	void (*function)();
};

// Row order is the search order.
const CheatEntry cheatTable[] = {
    {"templates", listTemplates},
    {"jsdebug", jsShowDebug},
    {"teach us", kf_TeachSelected},
    {"makemehero", kf_MakeMeHero},
    {"untouchable", kf_MakeUnselectable},
    {"clone wars", [] { kf_CloneSelected(10); }},
    {"clone wars!", [] { kf_CloneSelected(40); }},
    {"clone wars!!", [] { kf_CloneSelected(135); }},
    {"noassert", kf_NoAssert},
    {"count me", kf_ShowNumObjects},
    {"give all", kf_AllAvailable},
    {"research all", kf_ResearchAll},
    {"superpower", kf_SuperPower},
    {"more power", kf_MorePower},
    {"deity", kf_ToggleGodMode},
    {"droidinfo", kf_DroidInfo},
    {"sensors", kf_ToggleSensorDisplay},
    {"timedemo", kf_FrameRate},
    {"kill", kf_KillSelected},
    {"rainmaker", kf_ToggleWeather},
    {"mouseflip", kf_ToggleVerticalRotation},
    {"ironclad", kf_HardAsNails},
    {"supereasy", [] { cheatSetDifficulty(0); }},
    {"easy", [] { cheatSetDifficulty(1); }},
    {"normal", [] { cheatSetDifficulty(2); }},
    {"hard", [] { cheatSetDifficulty(3); }},
    {"insane", [] { cheatSetDifficulty(4); }},
    {"double up", kf_DoubleUp},
    {"whale fin", kf_ToggleInfinitePower},
    {"get off my land", kf_KillEnemy},
    {"build info", kf_BuildInfo},
    {"time toggle", kf_ToggleMissionTimer},
    {"work harder", kf_FinishResearch},
    {"tileinfo", kf_TileInfo},
    {"showfps", kf_ToggleFPS},
    {"showunits", kf_ToggleUnitCount},
    {"showsamples", kf_ToggleSamples},
    {"showorders", kf_ToggleOrders},
    {"pause", togglePauseMode},
    {"power info", kf_PowerInfo},
    {"reload me", kf_Reload},
    {"desync me", kf_ForceDesync},
    {"damage me", kf_DamageSelected},
    {"autogame on", kf_AutoGame},
    {"autogame off", kf_AutoGame},
    {"shakey", kf_ToggleScreenShake},
    {"list droids", kf_ListDroids},
};
// Adding or removing a row means changing this count too, or the build stops.
static_assert(sizeof(cheatTable) / sizeof(cheatTable[0]) == 47);

// Compares the whole text and ignores case, so "Clone Wars!" matches "clone wars!" but not "clone
// wars". The exclamation marks therefore pick between 10, 40 and 135.
bool sameWord(const std::string &text, const char *word)
{
	return strcasecmp(text.c_str(), word) == 0;
}
} // namespace

// Tests run from least to most restricted: words open to everyone, then the debug-mode requests,
// then the table. The first match ends the search, and false means the text was no command.
bool attemptCheatCodeInternal(const std::string &text)
{
	// This word and the next three return before the debug-mode test and before bCheated is set,
	// so using them does not mark the game as cheated.
	if (sameWord(text, "showfps"))
	{
		kf_ToggleFPS();
		return true;
	}
	if (sameWord(text, "showunits"))
	{
		kf_ToggleUnitCount();
		return true;
	}
	if (sameWord(text, "specstats"))
	{
		kf_ToggleSpecStats();
		return true;
	}
	if (sameWord(text, "help"))
	{
		intShowWidgetHelp();
		return true;
	}
	// Read once, before the request words, so the tests below all work from the same answer.
	const bool allowed = debugInputManager().debugMappingsAllowed();
	if (text == "cheat on" || text == "debug")
	{
		// When debug mode is already allowed, the word still counts as used but skips the toggle,
		// which is the same call that "cheat off" makes.
		if (!allowed)
		{
			kf_ToggleDebugMappings();
		}
		return true;
	}
	// With debug mode not allowed, "cheat off" fails this test and ends at the refusal below as
	// ordinary text.
	if (text == "cheat off" && allowed)
	{
		kf_ToggleDebugMappings();
		return true;
	}
	if (!allowed)
	{
		return false;
	}
	for (const CheatEntry &entry : cheatTable)
	{
		if (sameWord(text, entry.word))
		{
			entry.function();
			char line[256];
			// Logs the table's spelling rather than the typed one. snprintf cuts an overlong line
			// to the buffer and still terminates it.
			snprintf(line, sizeof(line), "User has used cheat code: %s", entry.word);
			appendCrashDumpLine(line);
			bCheated = true;
			return true;
		}
	}
	return false;
}

bool attemptCheatCode(const std::string &text)
{
	const bool used = attemptCheatCodeInternal(text);
	if (used)
	{
		// Passes on the text as typed, so its upper and lower case may differ from the table's
		// word.
		ActivityManager::instance().cheatUsed(text);
	}
	return used;
}

// The computer-player list: description files, the default computer player and the difficulty names.
#include "src/multiplay/aidata.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/i18n.h"
#include "lib/framework/vxconfig.h"
#include "lib/netplay/netplayer.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// Holds one shared list of computer players, rebuilt by readAIs from the JSON descriptions in the
// skirmish folder and queried by index, name or script. NetPlay.players[].ai is an index into that
// list, so its order matters. readAIs puts the default script's entry first, so
// setDefaultSkirmishAI has to run earlier to affect the order. Once the list is filled,
// resolveDefaultSkirmishAI replaces a default that is not in it.
const std::array<const char *, 5> difficultyList = {"Super Easy", "Easy", "Medium", "Hard", "Insane"};

namespace
{
std::string defaultSkirmishAI = "nexus.js";

// The description record holds fixed-size, NUL-terminated buffers.
std::string cut(std::string text, size_t bufferSize)
{
	// bufferSize includes the closing NUL, so 40 keeps at most 39 bytes. It must be at least 1,
	// because 0 - 1 wraps to the largest size_t and nothing would be cut.
	if (text.size() > bufferSize - 1)
		text.resize(bufferSize - 1);
	return text;
}

// A missing key gives the translated fallback, but a key with empty text stays empty. Empty text
// must not reach gettext, which answers it with the catalogue's header.
std::string translated(const VxConfig &ini, const char *key, const char *fallback)
{
	if (!ini.contains(key))
		return gettext(fallback);
	const std::string text = ini.string(key).toUtf8();
	return text.empty() ? text : std::string(gettext(text.c_str()));
}

AIDATA readDescription(const std::string &path)
{
	AIDATA ai;
	VxConfig ini(VxString::fromUtf8(path), VxConfig::OpenReadOnly);
	ini.beginGroup("AI");
	ai.name = cut(translated(ini, "name", N_("MISSING AI NAME")), 40);
	ai.js = cut(ini.string("js").toUtf8(), 40);
	// In the same order as difficultyList, so one index serves both the difficulty name and its
	// tip.
	static const char *const tipKeys[5] = {"supereasy_dummy_tip", "easy_tip", "medium_tip", "hard_tip", "insane_tip"};
	for (size_t i = 0; i < 5; ++i)
		ai.difficultyTips[i] = ini.contains(tipKeys[i]) ? cut(translated(ini, tipKeys[i], ""), 255) : std::string();
	std::string tip = translated(ini, "tip", N_("MISSING AI DESCRIPTION"));
	const int wins = ini.value("wins", 0).toInt();
	const int losses = ini.value("losses", 0).toInt();
	const int draws = ini.value("draws", 0).toInt();
	const int sum = wins + losses + draws;
	// Without recorded games there is no line, which also avoids dividing by zero. With 5 wins, 3
	// losses and 2 draws the sum is 10 and the line shows 50.0%, 30.0% and 20.0%.
	if (sum != 0)
	{
		char line[127];
		const float total = static_cast<float>(sum);
		snprintf(line, sizeof(line), gettext("AI tournament: %3.1f%% wins, %3.1f%% losses, %3.1f%% draws"),
		         static_cast<double>(100.f * static_cast<float>(wins) / total),
		         static_cast<double>(100.f * static_cast<float>(losses) / total),
		         static_cast<double>(100.f * static_cast<float>(draws) / total));
		tip += "\n";
		tip += line;
	}
	// Cut after the tournament line is added, so the limit covers both parts and a long
	// description can push that line out.
	ai.tip = cut(tip, 383);
	ini.endGroup();
	return ai;
}
} // namespace

// Returns the shared list itself, not a copy. References to its entries do not survive readAIs,
// which clears it.
std::vector<AIDATA> &getAIData()
{
	static std::vector<AIDATA> list;
	return list;
}

void readAIs()
{
	auto &list = getAIData();
	list.clear();
	const std::string folder = "multiplay/skirmish/";
	VX_PHYSFS_enumerateFiles(folder.c_str(), [&](const char *entry) {
		if (!strstr(entry, ".json"))
			return true;
		std::string path = folder + entry;
		if (path.size() > 1023)
			path.resize(1023);
		AIDATA ai = readDescription(path);
		if (ai.js == defaultSkirmishAI)
			list.insert(list.begin(), std::move(ai));
		else
			list.push_back(std::move(ai));
		return true;
	});
}

std::string getAIName(int player)
{
	if (player < 0 || static_cast<size_t>(player) >= NetPlay.players.size())
		return _("Commander");
	// The cast sends negative values above 126 (-1 becomes 255), so one comparison turns them all
	// away and leaves 0 to 126 for the list lookup.
	const uint8_t ai = static_cast<uint8_t>(NetPlay.players[player].ai);
	if (ai > 126)
		return _("Commander");
	const auto &list = getAIData();
	const auto &aidata = list;
	// The assertion names the rule as written; a negative index has been turned away above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
	ASSERT_OR_RETURN(_("Commander"), NetPlay.players[player].ai < aidata.size(), "Invalid AI (index: %hhi, num AIs: %zu)",
	                 static_cast<signed char>(ai), aidata.size());
#pragma GCC diagnostic pop
	return list[ai].name;
}

// Checks the English word as well as the current language's, so a name written under another
// language setting is still recognised when it is in English.
bool aiNameIsNoComputerPlayer(const std::string &name)
{
	return name == "Commander" || name == _("Commander");
}

// Ignores case and returns the first match. No name gives -1 and an unknown name gives -99, so
// test for a negative result before using it as an index.
int findAIByName(const char *name)
{
	if (!name || !*name)
		return -1;
	const auto &list = getAIData();
	for (size_t i = 0; i < list.size(); ++i)
	{
		if (strncasecmp(list[i].name.c_str(), name, 40) == 0)
			return static_cast<int>(i);
	}
	return -99;
}

const std::string &configuredDefaultSkirmishAI()
{
	return defaultSkirmishAI;
}

void setDefaultSkirmishAI(const std::string &js)
{
	defaultSkirmishAI = js;
}

std::string resolveDefaultSkirmishAI(bool displayName)
{
	const auto &list = getAIData();
	std::string result;
	size_t fallback = 0;
	for (size_t i = 0; i < list.size(); ++i)
	{
		if (list[i].js == "nexus.js")
			fallback = i;
		if (list[i].js == defaultSkirmishAI)
			result = displayName ? list[i].name : list[i].js;
	}
	// Before the computer players are listed (the settings are written early at start-up) the choice is kept as
	// it is rather than lost.
	if (list.empty())
		return displayName ? result : defaultSkirmishAI;
	// The chosen script is not listed, so nexus.js takes over, or the first entry if that is
	// absent too. The default itself is changed, so later calls agree with this answer.
	if (result.empty())
	{
		defaultSkirmishAI = list[fallback].js;
		result = displayName ? list[fallback].name : list[fallback].js;
	}
	return result;
}

// Entries without a script are left out, so positions here need not match the indexes of
// getAIData.
std::vector<VxString> getAIScriptNames()
{
	std::vector<VxString> names;
	for (const AIDATA &ai : getAIData())
	{
		if (!ai.js.empty())
			names.push_back(VxString::fromUtf8(ai.js));
	}
	return names;
}

const char *getDifficultyListStr(size_t idx)
{
	ASSERT_OR_RETURN("", idx < difficultyList.size(), "Invalid idx: %zu", idx);
	return difficultyList[idx];
}

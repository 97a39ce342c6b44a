// The default name of a new save: the campaign and mission, or the skirmish map, numbered past the saves the
// folder already holds.
#include "src/save/savename.h"

#include "lib/framework/file.h"
#include "lib/framework/i18n.h"
#include "src/data/levels.h"
#include "src/mission/scores.h"
#include "src/multiplay/multiplay.h"
#include "src/save/jsonsave.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
// Builds the default name for a save and cleans up typed names. suggestSaveName takes the map name
// in multiplayer or campaignName's text otherwise, adds the cheat mark, trims the result and
// numbers it against the folders already there. campaignName reads the campaign and the mission
// number from the kCampaigns table. sanitizeFileNameText stands apart and works on the caller's
// buffer.
struct Campaign
{
	const char *name;
	std::vector<const char *> prefixes;
	std::vector<const char *> levels;
};

// The place in levels is the mission number players see: "SUB_1_1" is third and becomes "Alpha 3".
// The last entry becomes "End", so inserting or moving one renames missions.
const Campaign kCampaigns[] = {
    {"Alpha",
     {"CAM_1", "SUB_1"},
     {"CAM_1A", "CAM_1B", "SUB_1_1", "SUB_1_2", "SUB_1_3", "CAM_1C", "CAM_1CA", "SUB_1_4A", "SUB_1_5", "CAM_1A-C",
      "SUB_1_7", "SUB_1_D", "CAM_1END"}},
    {"Beta",
     {"CAM_2", "SUB_2"},
     {"CAM_2A", "SUB_2_1", "CAM_2B", "SUB_2_2", "CAM_2C", "SUB_2_5", "SUB_2D", "SUB_2_6", "SUB_2_7", "SUB_2_8",
      "CAM_2END"}},
    {"Gamma",
     {"CAM_3", "CAM3", "SUB_3"},
     {"CAM_3A", "SUB_3_1", "CAM_3B", "SUB_3_2", "CAM3A-B", "CAM3C", "CAM3A-D1", "CAM3A-D2", "CAM_3_4"}},
};

bool startsWith(const std::string &text, const char *prefix)
{
	return text.rfind(prefix, 0) == 0;
}

std::string campaignName(const std::string &level)
{
	const Campaign *campaign = nullptr;
	for (const Campaign &c : kCampaigns)
	{
		for (const char *prefix : c.prefixes)
		{
			campaign = !campaign && startsWith(level, prefix) ? &c : campaign;
		}
	}
	// A trailing S marks the base form of a level: "SUB_1_1S" contains the entry "SUB_1_1" and
	// becomes "Alpha 3 Base".
	const bool base = !level.empty() && level.back() == 'S';
	std::string mission = level;
	if (campaign)
	{
		for (size_t k = 0; k < campaign->levels.size(); ++k)
		{
			const char *entry = campaign->levels[k];
			if (!((level.find(entry) != std::string::npos && base) || level == entry))
			{
				continue;
			}
			const bool last = k + 1 == campaign->levels.size();
			mission = last ? "End" : std::to_string(k + 1);
			if (base && (!last || startsWith(level, "CAM_3")))
			{
				mission += " Base";
			}
			break;
		}
	}
	// Outside the known campaigns this starts with a space, which trimmed removes.
	return std::string(campaign ? campaign->name : "") + " " + mission;
}

std::string trimmed(std::string text)
{
	// Cut before trimming, so that a space left at the cut goes too.
	text.resize(std::min<size_t>(text.size(), 63));
	const size_t first = text.find_first_not_of(" \t\r\n");
	if (first == std::string::npos)
	{
		return {};
	}
	return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}
} // namespace

VxString suggestSaveName(const char *folder)
{
	const std::string level = levGetCurrentLevelName();
	const std::string suffix = bCheated ? _("cheated") : "";
	const std::string name = trimmed(bMultiPlayer ? mapNameWithoutTechlevel(level.c_str()) + " " + suffix
	                                              : campaignName(level) + " " + suffix);

	bool exact = false;
	std::set<long> taken;
	VX_PHYSFS_enumerateFolders(folder,
	                           [&](const char *entry)
	                           {
		                           const std::string sub = entry;
		                           const size_t at = sub.find(name);
		                           if (at == std::string::npos || isSaveWorkName(entry))
		                           {
			                           return true;
		                           }
		                           const std::string tail = sub.substr(at);
		                           if (tail == name)
		                           {
			                           exact = true;
			                           return true;
		                           }
		                           long number = 0;
		                           // Reads the digits after the last space; with no space, npos +
		                           // 1 wraps to 0 and the tail is read from its start. The limit
		                           // stops the number before it can overflow.
		                           for (size_t i = tail.rfind(' ') + 1;
		                                i < tail.size() && isdigit(uint8_t(tail[i])) && number < 1000000; ++i)
		                           {
			                           number = number * 10 + (tail[i] - '0');
		                           }
		                           if (number != 0)
		                           {
			                           taken.insert(number);
		                           }
		                           return true;
	                           });
	if (!exact)
	{
		return VxString::fromUtf8(name);
	}
	// The plain name counts as number 1, and gaps are filled: with 2 and 4 taken the result is 3.
	long next = 2;
	while (taken.count(next) != 0)
	{
		++next;
	}
	return VxString::fromUtf8(name + " " + std::to_string(next));
}

void sanitizeFileNameText(char *name)
{
	if (name[0] == '\0')
	{
		strcpy(name, "!");
		return;
	}
	for (size_t i = 0; name[i] != '\0'; ++i)
	{
		const auto c = static_cast<unsigned char>(name[i]);
		// Bytes from 0x80 up stay, so UTF-8 letters survive. A space stays only after a character
		// that is not a space, judged on the text already changed: "a   b" becomes "a _ b".
		const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
		                  c == '-' || c == '[' || c == ']' || c >= 0x80 || (c == ' ' && i > 0 && name[i - 1] != ' ');
		if (!keep)
			name[i] = '_';
	}
	if (strlen(name) >= 60)
		name[59] = '\0';
	// Done after the cut to 59 bytes, which may itself leave a space at the end.
	size_t length = strlen(name);
	while (length > 0 && name[length - 1] == ' ')
		name[--length] = '\0';
	if (length == 0)
		strcpy(name, "!");
}

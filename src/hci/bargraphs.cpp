// Filling the panels' progress and power bars.
#include "src/hci/bargraphs.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/widget/widget.h"
#include "src/multiplay/playercolour.h"
#include "src/stats/research.h"
#include "src/stats/researchcontrol.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Indices into pal_Colours.
constexpr int COLOUR_PROGRESS = 9, COLOUR_POWER = 7, COLOUR_TIME_TEXT = 86, COLOUR_POWER_TEXT = 87;

// Percentage of range, rounded down and held within 0 to 100: 30 of 120 gives 25, 150 of 120 gives
// 100, and a negative value gives 0. The range must be above 0.
int32_t barSize(int64_t value, int64_t range)
{
	return static_cast<int32_t>(std::clamp<int64_t>(value, 0, range) * 100 / range);
}

// The bar at value of range in the colour.
void setBar(W_BARGRAPH *barGraph, PIELIGHT colour, int64_t value, int64_t range)
{
	// Returns before the colour, size and dirty flag are touched, and before barSize would divide
	// by 0.
	ASSERT_OR_RETURN(, range != 0, "range is 0");
	barGraph->majorColour = colour;
	barGraph->majorSize = static_cast<uint16_t>(barSize(value, range));
	barGraph->dirty = true;
}

// 125 seconds become 2:05. Hours are not split off, so 3725 seconds read 62:05.
VxString minutesAndSeconds(int64_t seconds)
{
	char text[32];
	snprintf(text, sizeof(text), "%d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
	return VxString::fromUtf8(text);
}
} // namespace

void setBarGraphValue(W_BARGRAPH *barGraph, int32_t done, int32_t total, int32_t rate, const std::string &tooltip)
{
	ASSERT_OR_RETURN(, barGraph != nullptr, "%s should not be nullptr", "barGraph");
	barGraph->setTip(tooltip);
	if (rate != 0)
	{
		// Whole seconds, rounded down: 60 points left at a rate of 7 give 8, shown as 0:08.
		barGraph->text = minutesAndSeconds((int64_t(total) - done) / rate);
		barGraph->textColour = pal_Colours[COLOUR_TIME_TEXT];
	}
	else
	{
		barGraph->text = VxString();
	}
	setBar(barGraph, pal_Colours[COLOUR_PROGRESS], done, total);
}

void setBarGraphValue(W_BARGRAPH *barGraph, const RESEARCH &research, const std::vector<AllyResearch> &allyEntries)
{
	ASSERT_OR_RETURN(, barGraph != nullptr, "%s should not be nullptr", "barGraph");
	// Start value for the minimums; a result still equal to it means that no ally supplied one.
	constexpr int32_t NONE = 3600000;
	int32_t best = 0, bestTime = NONE, minPower = NONE, powerRange = NONE;
	for (const AllyResearch &entry : allyEntries)
	{
		// Inactive allies count here too. On a tie the earlier entry keeps the colour.
		if (entry.currentPoints > best)
		{
			barGraph->majorColour = pal_GetTeamColour(playerColourIndex(entry.player));
			best = entry.currentPoints;
		}
		if (!entry.active)
		{
			continue;
		}
		// At -1 the ally awaits no power, so its time counts; otherwise its missing power does.
		if (entry.powerNeeded == -1)
		{
			bestTime = std::min(bestTime, entry.timeToResearch);
		}
		else
		{
			powerRange = static_cast<int32_t>(research.researchPower);
			minPower = std::min(minPower, entry.powerNeeded);
		}
	}
	// With no progress from any ally, the bar's existing colour is passed back in.
	setBar(barGraph, barGraph->majorColour, best, research.researchPoints);
	if (bestTime < NONE)
	{
		barGraph->text = minutesAndSeconds(bestTime);
		barGraph->textColour = pal_Colours[COLOUR_TIME_TEXT];
	}
	else if (best != 0)
	{
		barGraph->text = VxString::fromUtf8("\u2014*\u2014");
	}
	else if (minPower < NONE)
	{
		barGraph->text = VxString::number(minPower);
		barGraph->textColour = pal_Colours[COLOUR_POWER_TEXT];
		// A topic that costs nothing has no price to take a share of: the share done stands.
		if (powerRange != 0)
		{
			// Here best is 0, so the bar can show the share of the price covered instead: 30
			// missing of 100 fills it to 70.
			barGraph->majorSize = static_cast<uint16_t>(barSize(powerRange - minPower, powerRange));
		}
	}
}

void formatPower(W_BARGRAPH *barGraph, int32_t neededPower, int32_t powerToBuild)
{
	ASSERT_OR_RETURN(, barGraph != nullptr, "%s should not be nullptr", "barGraph");
	if (neededPower != -1 && powerToBuild != 0)
	{
		barGraph->setTip(_("Waiting for Power"));
		barGraph->text = VxString::number(neededPower);
		barGraph->textColour = pal_Colours[COLOUR_POWER_TEXT];
		barGraph->majorColour = pal_Colours[COLOUR_POWER];
		// 50 missing of 200 gives 75. If more is missing than the price, barSize holds the result
		// at 0.
		barGraph->majorSize = static_cast<uint16_t>(barSize(powerToBuild - int64_t(neededPower), powerToBuild));
	}
	else
	{
		barGraph->text = VxString();
		barGraph->majorColour = pal_Colours[0];
		barGraph->majorSize = 0;
	}
	barGraph->dirty = true;
}

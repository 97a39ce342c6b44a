// The statistics chart of the result screen: losses, force and ranks as bars that grow over three seconds.
#include "src/screens/missionresult.h"
#include "src/screens/missionresult_local.h"

#include "lib/framework/i18n.h"
#include "lib/framework/vxstring.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/sound/audio.h"
#include "src/hci/interfacescreen.h"
#include "src/mission/scores.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Redraws the whole result chart on each call of scoreDrawStatsScreen. The call gathers the
// current statistics, fillBars writes them into the file-scope bars table, and the drawing loop
// scales each bar by the real time passed since the first draw. That start time and its flag are
// also file-scope; statsScreenReset clears the flag so that the next draw starts the growth again.
// Rendered texts are kept in the caller's MissionResultTexts.
constexpr int TRACK_BEEP = 4;

struct StatsBar
{
	int32_t left, top, width, height;
	int32_t percent;
	int32_t textIndex;
	// The bar appears once more than this much time has passed since the screen started; its frame
	// and label do not wait.
	int32_t delayMs;
	bool soundPlayed;
	// A row that is not shown is skipped by both fillBars and the drawing loop, but keeps its
	// index.
	bool shown;
	int32_t count;
};

// The rows of the chart, in the 640 x 460 reference area; the row of zeros ends it.
StatsBar bars[] = {
    {32, 100, 100, 16, 0, 0, 0, false, true, 0},   {32, 120, 100, 16, 0, 1, 0, false, true, 0},
    {32, 160, 100, 16, 0, 2, 0, false, true, 0},   {32, 180, 100, 16, 0, 3, 0, false, true, 0},
    {32, 220, 100, 16, 0, 4, 0, false, true, 0},   {32, 240, 100, 16, 0, 5, 0, false, true, 0},
    {32, 260, 100, 16, 0, 6, 0, false, true, 0},   {32, 280, 100, 16, 0, 7, 0, false, false, 0},
    {352, 100, 100, 16, 0, 8, 0, false, true, 0},  {352, 120, 100, 16, 0, 9, 0, false, true, 0},
    {352, 140, 100, 16, 0, 10, 0, false, true, 0}, {352, 160, 100, 16, 0, 11, 0, false, true, 0},
    {352, 180, 100, 16, 0, 12, 0, false, true, 0}, {352, 200, 100, 16, 0, 13, 0, false, true, 0},
    {352, 220, 100, 16, 0, 14, 0, false, true, 0}, {352, 240, 100, 16, 0, 15, 0, false, true, 0},
    {352, 260, 100, 16, 0, 16, 0, false, true, 0}, {0, 0, 0, 0, 0, 0, 0, false, false, 0},
};

bool statsScreenStarted = false;
uint32_t statsScreenStartTime = 0;

const char *labelFormat(int index)
{
	switch (index)
	{
	case 0:
		return _("Own Units: %u");
	case 1:
		return _("Enemy Units: %u");
	case 2:
		return _("Own Structures: %u");
	case 3:
		return _("Enemy Structures: %u");
	case 4:
		return _("Units Manufactured: %u");
	case 5:
		return _("Total Units: %u");
	case 6:
		return _("Structures Built: %u");
	case 7:
		return _("Total Structures: %u");
	case 8:
		return _("Rookie: %u");
	case 9:
		// The context tells translators that this is the rank and not the colour.
		return contextGettext("rank", "Green: %u");
	case 10:
		return _("Trained: %u");
	case 11:
		return _("Regular: %u");
	case 12:
		return _("Professional: %u");
	case 13:
		return _("Veteran: %u");
	case 14:
		return _("Elite: %u");
	case 15:
		return _("Special: %u");
	default:
		return _("Hero: %u");
	}
}

// An empty group has a maximum of 0 and gives 0 instead of dividing by it. Fractions are cut off:
// 1 of 3 gives 33.
int32_t percentOf(uint32_t value, uint32_t max)
{
	return max == 0 ? 0 : int32_t(float(value) * (100.f / float(max)));
}

// Each row's value and its bar length in percent of the largest value of its group.
void fillBars(const END_GAME_STATS_DATA &stats)
{
	const MISSION_DATA &d = stats.missionData;
	// Listed in the row order of bars. The 0 stands at the hidden row 7, and the nine ranks after
	// it start at 0 in case fewer counts are supplied.
	uint32_t values[17] = {d.unitsLost,  d.unitsKilled,  d.strLost,  d.strKilled,
	                       d.unitsBuilt, stats.numUnits, d.strBuilt, 0};
	for (size_t i = 0; i < 9 && i < stats.rankCounts.size(); ++i)
	{
		values[8 + i] = uint32_t(std::max(stats.rankCounts[i], 0));
	}
	const uint32_t unitsMax = std::max(d.unitsKilled, d.unitsLost);
	const uint32_t structuresMax = std::max(d.strKilled, d.strLost);
	const uint32_t forceMax = std::max({d.unitsBuilt, d.strBuilt, stats.numUnits});
	const uint32_t ranksMax = *std::max_element(values + 8, values + 17);
	for (int row = 0; row < 17; ++row)
	{
		if (!bars[row].shown)
		{
			continue;
		}
		// Each group has its own scale: with 5 units lost and 20 killed, the first two bars get 25
		// and 100 percent.
		const uint32_t max = row < 2 ? unitsMax : row < 4 ? structuresMax : row < 8 ? forceMax : ranksMax;
		bars[row].percent = percentOf(values[row], max);
		bars[row].count = int32_t(values[row]);
	}
}

PIELIGHT rowColour(int row)
{
	if (row == 0 || row == 2)
	{
		return pal_Colours[29];
	}
	if (row == 1 || row == 3)
	{
		return pal_Colours[30];
	}
	return row <= 7 ? pal_Colours[31] : pal_Colours[32];
}

void outline(int x0, int y0, int x1, int y1, PIELIGHT colour)
{
	pie_Line(x0, y0, x1, y0, colour);
	pie_Line(x1, y0, x1, y1, colour);
	pie_Line(x1, y1, x0, y1, colour);
	pie_Line(x0, y1, x0, y0, colour);
}

void drawCentred(CachedText &cache, const std::string &text, int y, PIELIGHT colour)
{
	VxText &rendered = cache.set(text, font_regular);
	// Centred on the whole render width, not the reference area: a text 200 wide on a width of
	// 1280 starts at 540.
	rendered.render(float((pie_GetRenderWidth() - rendered.width()) / 2), float(y), colour);
}

std::string formatted(const char *format, int value)
{
	char buffer[255];
	std::snprintf(buffer, sizeof(buffer), format, value);
	return buffer;
}

std::string timeText(const char *format, uint32_t ms)
{
	char time[64];
	formatGameTimeText(time, sizeof(time), ms, false);
	char buffer[255];
	std::snprintf(buffer, sizeof(buffer), format, time);
	return buffer;
}
} // namespace

VxText &CachedText::set(const std::string &value, iV_fonts font)
{
	// The text is rendered again only when it changes or its texture is gone, which keeps the
	// redraws cheap. The font is not compared, so one cache should stay with one font.
	if (value != shown || !text.hasTexture())
	{
		shown = value;
		text.setText(VxString::fromUtf8(value), font);
	}
	return text;
}

void statsScreenReset()
{
	statsScreenStarted = false;
}

void scoreDrawStatsScreen(WIDGET *, MissionResultTexts &texts)
{
	const int W = pie_GetRenderWidth(), H = pie_GetRenderHeight();
	// Centres the 640 x 460 reference area: a render size of 1280 by 720 gives the origin 320,
	// 130.
	const int x0 = (W - 640) / 2, y0 = (H - 460) / 2;
	if (!statsScreenStarted)
	{
		statsScreenStarted = true;
		statsScreenStartTime = realTime;
		audio_PlayTrack(TRACK_BEEP);
	}
	const END_GAME_STATS_DATA stats = scoreGatherEndStats();
	fillBars(stats);

	pie_FillBoxOpaque(x0 + 16, y0 + 84, W - x0 - 16, y0 + 372, pal_Colours[20]);
	outline(x0 + 16, y0 + 84, W - x0 - 16, y0 + 372, pal_Colours[19]);
	const char *headings[3] = {_("Unit Losses"), _("Structure Losses"), _("Force Information")};
	const int headingY[3] = {96, 156, 216};
	for (int i = 0; i < 3; ++i)
	{
		texts.headings[i]
		    .set(headings[i], font_regular)
		    .render(float(x0 + 32), float(y0 + headingY[i]), pal_Colours[60]);
	}

	// A row at 0, 0 ends the loop, so no real row may stand there. fillBars counts 17 rows by
	// number and has to be changed along with the table.
	for (int row = 0; bars[row].left != 0 || bars[row].top != 0; ++row)
	{
		StatsBar &bar = bars[row];
		if (!bar.shown)
		{
			continue;
		}
		const int x = x0 + bar.left, y = y0 + bar.top;
		const int x1 = x + bar.width, y1 = y + bar.height;
		if (!bar.soundPlayed)
		{
			bar.soundPlayed = true;
			audio_PlayTrack(TRACK_BEEP);
		}
		outline(x, y, x1, y1, pal_Colours[0]);
		pie_FillBoxOpaque(x - 1, y - 1, x1 + 1, y1 + 1, pal_Colours[10]);
		pie_FillBoxOpaque(x, y, x1, y1, pal_Colours[14]);
		const uint32_t elapsed = realTime - statsScreenStartTime;
		if (int64_t(elapsed) > bar.delayMs)
		{
			// Growth is linear and stays at 1 from 3000 ms on: after 1500 ms a bar of width 100 at
			// 50 percent is 25 long.
			const float growth = elapsed > 2999 ? 1.f : float(elapsed) / 3000.f;
			const int length = int(float(bar.width) * (float(bar.percent) / 100.f) * growth);
			// The inner fill runs from x + 1 to x + length - 4, so below 5 its right edge would
			// lie left of its left edge.
			if (length >= 5)
			{
				pie_FillBoxOpaque(x + 1, y + 3, x + length - 1, y1 - 1, pal_Colours[41]);
				pie_FillBoxOpaque(x + 1, y + 2, x + length - 4, y1 - 4, rowColour(row));
			}
		}
		// Texts are stored by row number, so the hidden row leaves an unused entry.
		if (texts.bars.size() <= size_t(row))
		{
			texts.bars.resize(size_t(row) + 1);
		}
		texts.bars[size_t(row)]
		    .set(formatted(labelFormat(bar.textIndex), bar.count), font_regular)
		    .render(float(x1 + 16), float(y + 12), pal_Colours[60]);
		// Row 8, the lowest rank, has no icon; rows 9 to 16 use images 306 to 313.
		if (row >= 9 && IntImages != nullptr)
		{
			iV_DrawAtlasImage(IntImages, uint16_t(297 + row), x - 8, y + 2, pie_ScreenOrthoMatrix());
		}
	}

	char artefacts[255];
	std::snprintf(artefacts, sizeof(artefacts), _("ARTIFACTS RECOVERED: %d"), int(stats.missionData.artefactsFound));
	drawCentred(texts.artefacts, artefacts, y0 + 300, pal_Colours[60]);
	drawCentred(texts.missionTime, timeText(_("Mission Time - %s"), stats.missionData.missionEnded), y0 + 320,
	            pal_Colours[60]);
	// The game time at which the mission ended, not the clock's: a network game runs on behind the screen, and
	// every machine ended the game at the same tick.
	const uint32_t endedAt = stats.missionData.missionStarted + stats.missionData.missionEnded;
	drawCentred(texts.totalTime, timeText(_("Total Game Time - %s"), endedAt), y0 + 340, pal_Colours[60]);
	if (bCheated)
	{
		// Blinks by switching between the two colours every 250 ms of real time.
		drawCentred(texts.cheated, _("You cheated!"), y0 + 360,
		            (realTime / 250) % 2 == 0 ? pal_Colours[9] : pal_Colours[8]);
	}
}

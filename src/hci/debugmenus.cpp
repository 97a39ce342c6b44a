// The debug placement menus: the form listing what may be placed, the start of a placement from an entry, and the
// placement itself along the line the player confirmed, announced to everybody as cheating.
#include "src/hci/debugmenus.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/listwidget.h"
#include "lib/widget/screen.h"
#include "src/hci/buildplacement.h"
#include "src/hci/deliverymove.h"
#include "src/hci/design.h"
#include "src/hci/fancybutton.h"
#include "src/hci/hci.h"
#include "src/hci/intforms.h"
#include "src/hci/intorder.h"
#include "src/stats/statsqueries.h"
#include "src/main/loop.h"
#include "src/map/mapgrid.h"
#include "src/map/mapqueries.h"
#include "src/mission/scores.h"
#include "src/multiplay/scriptmessages.h"
#include "src/multiplay/structuremessages.h"
#include "src/multiplay/textmessage.h"
#include "src/objects/droidlife.h"
#include "src/objects/feature.h"
#include "src/objects/objmem.h"
#include "src/objects/unitstats.h"
#include "src/scene/camera.h"
#include "src/script/scriptevents.h"
#include "src/stats/template.h"
#include "src/structure/deliverypoint.h"
#include "src/structure/linebuild.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurestats.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

namespace
{
// maxStructureEntries and maxFeatureEntries limit what goes into the lists, while maxButtons
// limits what the form shows of whichever list it is given.
constexpr size_t maxStructureEntries = 65535, maxFeatureEntries = 200, maxButtons = 900;
// Cost bar i belongs to button i, so both ids are counted from their own base with the same index.
constexpr uint32_t costBarIdFirst = 16205000;
// The kind a line of single tiles is computed with for what is not a structure.
constexpr STRUCTURE_TYPE singleTileKind = static_cast<STRUCTURE_TYPE>(7);

// The structures and features the menus offer (the unit designs go to the design screen's list, which the design
// screen fills anew when it opens); ppsStatsList holds the entries of the one on show, indexed by the buttons' ids.
std::vector<BASE_STATS *> apsStructStatsList, apsFeatureList;
std::vector<BASE_STATS *> ppsStatsList;
// The temporary delivery point a unit design is placed with.
FLAG_POSITION debugFlag;

bool isTemplate(const BASE_STATS *stats)
{
	return stats && stats->hasType(STAT_TEMPLATE);
}

// Features, and a null entry, cost 0. The template test is what allows the cast to DROID_TEMPLATE,
// so the order of test and cast must be kept.
uint32_t entryCost(const BASE_STATS *stats)
{
	if (isTemplate(stats))
		return calcPower(static_cast<const DROID_TEMPLATE *>(stats));
	if (isStructureStat(stats))
		return static_cast<const STRUCTURE_STATS *>(stats)->buildPower;
	return 0;
}

std::string translatedName(const BASE_STATS *stats)
{
	// An empty name must not reach gettext, which answers an empty message id with the catalogue's
	// header text.
	return stats->name.empty() ? std::string() : gettext(stats->name.c_str());
}

// The format must take the player number as %u and then the name as %s. It arrives already
// translated. Besides sending the chat line, this marks the game as cheated.
void announce(const char *format, const std::string &name)
{
	char line[512];
	snprintf(line, sizeof(line), format, selectedPlayer, name.c_str());
	broadcastSystemChatText(line);
	bCheated = true;
}

void placeStructureAt(STRUCTURE_STATS *stats, Vector2i p)
{
	// The demolish entry clears a tile instead of building on it: a feature is removed directly, a
	// structure through a message. World units are divided by TILE_UNITS to find the tile.
	if (stats->type == REF_DEMOLISH)
	{
		// The map's own look-up reports a position off the map before it clamps it in.
		const TERRAIN_TILE *psTile = mapTile(p.x / TILE_UNITS, p.y / TILE_UNITS);
		BASE_OBJECT *psObj = psTile ? psTile->psObject : nullptr;
		if (psObj && psObj->type == OBJ_FEATURE)
			removeFeature(static_cast<FEATURE *>(psObj));
		else if (psObj && psObj->type == OBJ_STRUCTURE)
			SendDestroyStructure(static_cast<STRUCTURE *>(psObj));
		return;
	}
	// A stand-in that only carries what the finished-building message tells every player.
	STRUCTURE temporary(newLocalObjectId(), selectedPlayer);
	temporary.pStructureType = stats;
	// The height is the ground's at that point plus 12, so the position lies a little above the
	// terrain.
	temporary.pos = {p.x, p.y, map_Height(p.x, p.y) + 12};
	SendBuildFinished(&temporary);
	announce(_("Player %u is cheating (debug menu) him/herself a new structure: %s."), translatedName(stats));
}

void placeTemplateAt(DROID_TEMPLATE *psTemplate, Vector2i p)
{
	DROID *psDroid = buildDroid(psTemplate, p.x, p.y, selectedPlayer, false, nullptr);
	// A design is placed with a temporary flag that has no owner, and finishing such a move leaves
	// it running so that its position can be read. It has to be ended here, whether or not the
	// droid was built, or the same point would be reported again.
	stopDeliveryReposition();
	if (psDroid)
	{
		addDroid(psDroid, apsDroidLists);
		triggerEventDroidBuilt(psDroid, nullptr);
		announce(_("Player %u is cheating (debug menu) him/herself a new droid: %s."), psDroid->name);
	}
	else
	{
		// Without a droid there is no name to show, but the attempt is still announced and still
		// counts as cheating.
		char line[256];
		snprintf(line, sizeof(line), _("Player %u is cheating (debug menu) him/herself a new droid."), selectedPlayer);
		broadcastSystemChatText(line);
		bCheated = true;
	}
}

void placeFeatureAt(FEATURE_STATS *stats, Vector2i p)
{
	announce(_("Player %u is cheating (debug menu) him/herself a new feature: %s."), translatedName(stats));
	sendDebugAddFeature(stats->ref, p.x, p.y, newLocalObjectId());
}
} // namespace

void intOpenDebugMenu(int menuCode)
{
	if (isGamePaused())
		return;
	intResetInterface(true, false);
	switch (menuCode)
	{
	case 0:
		// The list holds the addresses of the player's templates, not copies, so it is filled
		// again at each opening.
		designTemplateList.clear();
		for (DROID_TEMPLATE &psTemplate : localTemplates)
			designTemplateList.push_back(&psTemplate);
		// Copied with assign because the element types differ: pointers to templates are converted
		// to pointers to BASE_STATS one by one.
		ppsStatsList.assign(designTemplateList.begin(), designTemplateList.end());
		objMode = IOBJ_DEBUG_TEMPLATES;
		break;
	case 1:
		apsStructStatsList.clear();
		for (size_t i = 0; i < asStructureStats.size() && i < maxStructureEntries; ++i)
			apsStructStatsList.push_back(&asStructureStats[i]);
		ppsStatsList = apsStructStatsList;
		objMode = IOBJ_DEBUG_STRUCTURES;
		break;
	case 2:
		apsFeatureList.clear();
		for (size_t i = 0; i < asFeatureStats.size() && i < maxFeatureEntries; ++i)
			apsFeatureList.push_back(&asFeatureStats[i]);
		ppsStatsList = apsFeatureList;
		break;
	// The interface has already been reset by now, so an unknown code leaves it closed with no
	// form.
	default:
		ASSERT(false, "Unknown debug menu code");
		return;
	}
	// Button ids are turned back into indices of ppsStatsList, so the form must be given this same
	// list in this same order.
	intAddDebugStatsForm(ppsStatsList.data(), unsigned(ppsStatsList.size()));
	intMode = INT_EDIT;
	// The edit mode starts with nothing being placed; a click on an entry sets this flag.
	editPlacementActive = false;
}

void intAddDebugStatsForm(BASE_STATS **list, unsigned count)
{
	ASSERT_OR_RETURN(, psWScreen != nullptr, "No interface screen");
	if (widgGetFromID(psWScreen, IDINT_STATS_FORM))
	{
		// The close button and the list go before the form that contains them, and each id is
		// looked up again just before its deletion.
		for (uint32_t id : {uint32_t(IDINT_STATS_CLOSE), uint32_t(IDINT_STATS_LIST), uint32_t(IDINT_STATS_FORM)})
			if (widgGetFromID(psWScreen, id))
				widgDelete(psWScreen, id);
	}
	if (widgGetFromID(psWScreen, IDINT_ORDER_FORM))
		intRemoveOrderImmediately();
	setSecondaryWindowUp(true);

	auto form = std::make_shared<IntFormAnimated>(false);
	form->id = IDINT_STATS_FORM;
	psWScreen->psForm->attach(form);
	form->setCalcLayout(
	    [](WIDGET *widget)
	    {
		    const int h = widgScreenHeight();
		    widget->setGeometry({6, h - 460, 138, h - 138});
	    });

	const W_BUTINIT close = intPanelCloseButtonInit(IDINT_STATS_FORM, IDINT_STATS_CLOSE);
	form->attach(std::make_shared<W_BUTTON>(&close));

	auto listWidget = ListTabWidget::make();
	listWidget->id = IDINT_STATS_LIST;
	form->attach(listWidget);
	listWidget->setChildSize(60, 46);
	listWidget->setChildSpacing(2, 2);
	listWidget->setGeometry({5, 18, 127, 322});

	for (unsigned i = 0; i < count; ++i)
	{
		// Entries 0 to 899 get a button. The structure list may be longer, and the rest of it is
		// then left out after one warning.
		if (i == maxButtons)
		{
			debug(LOG_WARNING, "This is just a Warning! Max buttons have been allocated");
			break;
		}
		BASE_STATS *entry = list[i];
		auto button = std::make_shared<IntStatsButton>();
		button->psStats = entry;
		// The id encodes the place in the list; intDebugEntryCost and intDebugEntryClicked
		// subtract the base to get the entry back.
		button->id = IDINT_STATS_BUTTON_FIRST + i;
		char cost[64];
		snprintf(cost, sizeof(cost), _("Cost: %u"), entryCost(entry));
		button->setTip(translatedName(entry) + "\n" + cost);
		button->style |= WBUT_ACCEPT_SECONDARY;
		listWidget->addWidgetToLayout(button);
		// Features cost nothing, so they get no bar.
		if (isTemplate(entry) || isStructureStat(entry))
		{
			W_BARINIT bar;
			bar.id = costBarIdFirst + i;
			bar.x = 3;
			bar.y = 39;
			bar.width = 52;
			bar.height = 4;
			// One step of the bar stands for 5 power: a cost of 350 gives 70, and anything from
			// 500 up gives the full 100. Limiting the value before the cast also keeps it within
			// 16 bits.
			bar.size = uint16_t(std::min<uint32_t>(entryCost(entry) / 5, 100));
			bar.iRange = 1000;
			bar.sCol = pal_Colours[69];
			bar.sMinorCol = pal_Colours[70];
			auto costBar = std::make_shared<W_BARGRAPH>(&bar);
			costBar->backgroundColour = pal_Colours[0];
			button->attach(costBar);
		}
	}
}

uint32_t intDebugEntryCost(uint32_t id)
{
	// For an id below the base this subtraction gives a meaningless index, so the id is compared
	// with the base before the index is used. An id outside the list costs 0.
	const size_t index = id - IDINT_STATS_BUTTON_FIRST;
	return id >= IDINT_STATS_BUTTON_FIRST && index < ppsStatsList.size() ? entryCost(ppsStatsList[index]) : 0;
}

void intDebugEntryClicked(uint32_t id)
{
	const size_t index = id - IDINT_STATS_BUTTON_FIRST;
	ASSERT_OR_RETURN(, id >= IDINT_STATS_BUTTON_FIRST && index < ppsStatsList.size(), "Invalid debug entry %u", id);
	// Remembered for intRunDebugPlacement, which decides from it what to place once the player
	// confirms.
	psPositionStats = ppsStatsList[index];
	if (isTemplate(psPositionStats))
	{
		// The flag is reset for each design and is not in the player's flag list. No structure
		// owns it, which makes the delivery-point code keep the confirmed position for collection.
		debugFlag = FLAG_POSITION();
		debugFlag.player = selectedPlayer;
		debugFlag.selected = false;
		debugFlag.coords = {0, 0, 0};
		debugFlag.factoryInc = 0;
		debugFlag.factoryType = REPAIR_FLAG;
		startDeliveryPosition(&debugFlag);
	}
	else
	{
		// Structures and features go through the ordinary building placement, which
		// intRunDebugPlacement tells apart by placementDetails.stats.
		init3DBuilding(psPositionStats, nullptr, nullptr);
	}
	editPlacementActive = true;
}

void intRunDebugPlacement()
{
	// The INT32_MAX values only mark the points as unset; nothing below uses them unless taken is
	// true.
	Vector2i start{INT32_MAX, INT32_MAX}, end{INT32_MAX, INT32_MAX};
	Vector2i size{1, 1};
	STRUCTURE_TYPE kind = singleTileKind;
	bool taken = false;
	if (placementDetails.stats)
	{
		Vector2i pos;
		// A finished line is asked for first, then a single position, which is treated as a line
		// that starts and ends at the same point.
		if (lineBuildFinished(start, end))
			taken = true;
		else if (placementFinished(pos))
		{
			start = end = pos;
			taken = true;
		}
		if (taken && isStructureStat(psPositionStats))
		{
			const auto *stats = static_cast<const STRUCTURE_STATS *>(psPositionStats);
			size = {int32_t(stats->baseWidth), int32_t(stats->baseBreadth)};
			// Rounds the camera's turn to the nearest multiple of 0x4000 and swaps the sides for
			// odd multiples. At 0x1000 the sum is 0x3000 and nothing changes; at 0x4000 it is
			// 0x6000, the bit is set, and a 2 by 1 building is laid out as 1 by 2.
			if (((playerCamera.r.y + 0x2000) & 0x4000) != 0)
				std::swap(size.x, size.y);
			kind = stats->type;
		}
	}
	else
	{
		FLAG_POSITION placed;
		// Stays false while the flag still follows the pointer, so a design is placed only after
		// the player has confirmed the spot.
		if (getRepositionedDeliveryPoint(&placed))
		{
			start = end = {placed.coords.x, placed.coords.y};
			taken = true;
		}
	}
	if (!taken)
		return;
	// Features and designs arrive here with the default 1 by 1 size and singleTileKind.
	const LineBuildPlan line = calcLineBuild(size, kind, start, end);
	for (int32_t i = 0; i < line.count; ++i)
	{
		const Vector2i p = line[i];
		if (isStructureStat(psPositionStats))
		{
			if (selectedPlayer < MAX_PLAYERS)
				placeStructureAt(static_cast<STRUCTURE_STATS *>(psPositionStats), p);
		}
		else if (isTemplate(psPositionStats))
			placeTemplateAt(static_cast<DROID_TEMPLATE *>(psPositionStats), p);
		else if (isFeatureStat(psPositionStats))
			placeFeatureAt(static_cast<FEATURE_STATS *>(psPositionStats), p);
		// Clearing the flag does not end the loop: the remaining positions of the line are still
		// placed, and only later frames are affected.
		if (!keepPlacementMode)
			editPlacementActive = false;
	}
}

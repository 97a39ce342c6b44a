// The flat marks drawn over the units and buildings of a frame: bars go to a grouped rectangle batch, icons to an
// image batch, both flushed in a fixed order so that icons lie over the bars of their kind.
#include "src/scene/statusbars.h"

#include "lib/framework/debug.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/batchedrects.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/netplay/netplayer.h"
#include "src/display/effects.h"
#include "src/droid/cmddroid.h"
#include "src/droid/projectile.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/worldmouse.h"
#include "src/map/mapgrid.h"
#include "src/map/mapqueries.h"
#include "src/objects/droid.h"
#include "src/objects/experience.h"
#include "src/objects/group.h"
#include "src/objects/objmem.h"
#include "src/scene/display3d.h"
#include "src/scene/scenequeue.h"
#include "src/scene/sceneswitches.h"
#include "src/stats/stats.h"
#include "src/stats/upgrades.h"
#include "src/structure/construction.h"
#include "src/structure/structuredamage.h"
#include "src/structure/structuredef.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Queues bars as coloured rectangles and marker images as atlas draws, then puts both on screen in
// layers. Rectangles are sorted into numbered groups, which drawObjectStatusIcons draws from 0 to
// 4 with icon flushes in between. The unit and structure bar functions must run before it, because
// they fill the groups as well as the lists that the icon pass walks. initStatusBarBatches has to
// come before them, since rectangles are dropped while there is no renderer. The range functions
// work apart from this and place rings of effects on the map.
std::unique_ptr<BatchedMultiRectRenderer> rects;
BatchedImageDrawRequests images(true);
// Both lists hold plain pointers for one pass only: the bar functions append, and
// drawObjectStatusIcons reads and empties them. No listed object may be destroyed in between.
std::vector<const DROID *> unitsWithBars;
std::vector<const STRUCTURE *> structuresWithBars;

constexpr uint32_t IMAGE_FIRE_SUPPORT = 270;
constexpr uint32_t IMAGE_DIGIT_0 = 286; // digit n is 286 - n
constexpr uint32_t IMAGE_TARGETED_STRUCTURE = 321;
constexpr uint32_t IMAGE_TARGETED_UNIT = 331;

struct BarColours
{
	int fill, line;
};

BarColours barColours(int percent)
{
	// The limits apply to whole percentages, so 75 already takes the middle pair. The numbers
	// returned are indices into pal_Colours.
	if (percent >= 76)
		return {4, 47};
	if (percent >= 51)
		return {5, 48};
	return {6, 49};
}

void rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int colour, uint64_t group)
{
	if (rects)
		rects->addRect({x0, y0, x1, y1, pal_Colours[colour]}, group);
}

void rectF(float x0, float y0, float x1, float y1, int colour, uint64_t group)
{
	if (rects)
		rects->addRectF({x0, y0, x1, y1, pal_Colours[colour]}, group);
}

void flushGroup(uint64_t group)
{
	if (rects)
		rects->drawRects(group, pie_ScreenOrthoMatrix());
}

// The screen box of an object lies at least partly on screen.
bool screenBoxOnScreen(const SCREEN_DISP_DATA &d)
{
	return uint32_t(d.screenX - d.screenR) < uint32_t(pie_GetRenderWidth()) && d.screenX + d.screenR != 0 &&
	       uint32_t(d.screenY - d.screenR) < uint32_t(pie_GetRenderHeight()) && d.screenY + d.screenR != 0;
}

int32_t footprintSize(const STRUCTURE *psStruct)
{
	// The longer side sets the bar width, and a structure without stats counts as 1.
	const STRUCTURE_STATS *s = psStruct->pStructureType;
	return s ? std::max(s->baseWidth, s->baseBreadth) : 1;
}

// The electronic resistance as a percentage of the unit's full resistance (100 when it has none).
int resistancePercent(const DROID *psDroid)
{
	const int full = psDroid->droidResistance();
	// A current resistance of 0 reads as 100, not as empty. Otherwise 30 out of 120 gives 25. The
	// result can exceed 100, so callers clip their bar lengths.
	return full > 0 && psDroid->resistance != 0 ? psDroid->resistance * 100 / full : 100;
}

// A health bar of a unit's geometry, with its percentage and half-length.
void unitBar(const SCREEN_DISP_DATA &d, int percent, int32_t half, uint64_t group)
{
	const int32_t X = d.screenX, Y = d.screenY, R = d.screenR;
	const BarColours c = barColours(percent);
	rect(X - R - 1, Y + R + 2, X + R + 1, Y + R + 6, 2, group);
	// With X = 100, R = 20 and half = 10, the backing runs from 79 to 121 and the coloured rows
	// from 80 to 100. A half equal to R fills the bar.
	rect(X - R, Y + R + 3, X - R + 2 * half, Y + R + 4, c.fill, group);
	rect(X - R, Y + R + 4, X - R + 2 * half, Y + R + 5, c.line, group);
}

bool commanderSelected(const DROID *psDroid)
{
	// Lets all units of a commander's group show their bars while that commander is selected.
	return psDroid->psGroup && psDroid->psGroup->type == GT_COMMANDER && psDroid->psGroup->psCommander &&
	       psDroid->psGroup->psCommander->selected;
}

bool showsUnitBars(const DROID *psDroid, const BASE_OBJECT *hovered)
{
	const int mode = getEnergyBarMode();
	if (mode == 1 || mode == 2 || psDroid->selected || commanderSelected(psDroid))
		return true;
	if (hovered == psDroid)
		return true;
	const BASE_OBJECT *supported = psDroid->order.psObj;
	// The order's target matters only for fire support, where selecting the supported object
	// reveals the units that support it.
	if (psDroid->order.type == DORDER_FIRESUPPORT && supported && supported->selected)
		return true;
	return droidUnderRepair(psDroid);
}

// Three images closing in, then two alternating: ten phases a second.
uint32_t targetedStructureImage()
{
	const uint32_t t = realTimeModScaled(1000, 10);
	// Phases 0, 1 and 2 give images 321, 322 and 323. After that, odd phases give 324 and even
	// ones 325.
	return t < 3 ? IMAGE_TARGETED_STRUCTURE + t : (t % 2 ? 324 : 325);
}

void drawDigit(unsigned digit, int32_t x, int32_t y, const PIELIGHT *tint)
{
	// Larger numbers have no digit image and draw nothing, which lets callers pass group values
	// unchecked.
	if (!IntImages || digit > 9)
		return;
	const uint16_t id = uint16_t(IMAGE_DIGIT_0 - digit);
	if (tint)
	{
		const AtlasImageDef &def = IntImages->imageDefs[id];
		// Tinted digits are not handed the image batch, so flushMarkerImages does not decide when
		// they are drawn. Plain digits do go through the batch.
		iV_DrawAtlasImageTinted(IntImages, id, x, y, *tint, pie_ScreenOrthoMatrix(),
		                        glm::vec2(float(def.ImageWidth), float(def.ImageHeight)));
	}
	else
		drawMarkerImage(id, x, y);
}
} // namespace

void initStatusBarBatches()
{
	if (!rects)
	{
		rects = std::make_unique<BatchedMultiRectRenderer>();
		rects->initialize();
	}
	// Five groups match the flushes 0 to 4 in drawObjectStatusIcons; a new group needs a change in
	// both places.
	rects->resizeRectGroups(5);
}

void clearStatusBarBatches()
{
	if (rects)
		rects->clear();
	images.clear();
	unitsWithBars.clear();
	structuresWithBars.clear();
}

void releaseStatusBarBatches()
{
	clearStatusBarBatches();
	// Later bar calls do nothing until initStatusBarBatches makes a new renderer.
	rects.reset();
}

void drawMarkerImage(uint32_t imageId, int32_t x, int32_t y)
{
	// This only adds to the batch, so the image appears at the next flushMarkerImages. Ids outside
	// the atlas, or calls before it is loaded, are ignored.
	if (IntImages && imageId < IntImages->imageDefs.size())
		iV_DrawAtlasImage(IntImages, uint16_t(imageId), x, y, pie_ScreenOrthoMatrix(), &images);
}

void flushMarkerImages()
{
	images.draw(true);
}

void drawUnitStatusBars(unsigned player, const BASE_OBJECT *hovered)
{
	if (player >= MAX_PLAYERS)
		return;
	for (const DROID *d : apsDroidLists[player])
	{
		if (!drawnThisFrame(d) || !showsUnitBars(d, hovered))
			continue;
		const SCREEN_DISP_DATA &s = d->sDisplay;
		const int32_t X = s.screenX, Y = s.screenY, R = s.screenR;
		// At least 1, because it is the divisor of the next two results.
		const uint32_t full = std::max<uint32_t>(1, d->originalBody);
		const int percent = int(uint64_t(d->body) * 100 / full);
		// With R = 20 and 150 of 200 body points, half is 15 and the bar covers 30 of 40 pixels.
		// Clipping to R holds the bar inside its backing when body exceeds originalBody.
		const int32_t half = std::min<int32_t>(R, int32_t(int64_t(R) * d->body / full));
		if (d->selected)
		{
			// Four strips form the two lower corner brackets of a selected unit.
			rect(X - R, Y + R - 7, X - R + 1, Y + R, 1, BAR_GROUP_UNITS);
			rect(X - R, Y + R, X - R + 7, Y + R + 1, 1, BAR_GROUP_UNITS);
			rect(X + R - 7, Y + R, X + R, Y + R + 1, 1, BAR_GROUP_UNITS);
			rect(X + R, Y + R - 7, X + R + 1, Y + R + 1, 1, BAR_GROUP_UNITS);
		}
		unitBar(s, percent, half, BAR_GROUP_UNITS);
		// The loop does not stop at numWeaps: with Ctrl or Shift held, index 0 draws the
		// resistance bar even for a unit without weapons. Indices without a weapon are turned away
		// inside the call.
		for (int i = 0; i < MAX_WEAPONS; ++i)
			drawWeaponReloadBar(d, &d->asWeaps[i], i);
		unitsWithBars.push_back(d);
	}
}

void drawHoveredUnitBar(const DROID *psDroid)
{
	const SCREEN_DISP_DATA &s = psDroid->sDisplay;
	if (!screenBoxOnScreen(s))
		return;
	const int32_t R = s.screenR;
	int percent;
	int32_t half;
	if (isCtrlOrShiftDown())
	{
		const int full = psDroid->droidResistance();
		percent = resistancePercent(psDroid);
		// Follows the same rule as resistancePercent: no resistance value means a full bar.
		half = psDroid->resistance == 0 || full <= 0 ? R : std::min<int32_t>(R, R * psDroid->resistance / full);
	}
	else
	{
		const uint32_t full = std::max<uint32_t>(1, psDroid->originalBody);
		percent = int(uint64_t(psDroid->body) * 100 / full);
		half = std::min<int32_t>(R, int32_t(int64_t(R) * psDroid->body / full));
	}
	// The unit is not added to unitsWithBars here, so hovering alone brings no rank or group icons
	// through this function.
	unitBar(s, percent, half, BAR_GROUP_HOVERED);
}

void drawWeaponReloadBar(const BASE_OBJECT *psObj, const WEAPON *psWeapon, int weaponIndex)
{
	const SCREEN_DISP_DATA &s = psObj->sDisplay;
	const int32_t X = s.screenX, Y = s.screenY, R = s.screenR;
	if (isCtrlOrShiftDown() && psObj->type == OBJ_DROID)
	{
		// Resistance belongs to the whole unit, so it is drawn for the first index only and not
		// once per weapon.
		if (weaponIndex != 0)
			return;
		const int32_t B = Y + R + 2;
		const int percent = resistancePercent(static_cast<const DROID *>(psObj));
		// This is percent of the full width 2 * R: 50 percent with R = 20 gives 20 of 40 pixels.
		const int32_t t = std::min<int32_t>(percent * R * 200 / 10000, 2 * R);
		rect(X - R - 1, B + 3, X + R + 1, B + 6, 2, BAR_GROUP_UNITS);
		rect(X - R, B + 4, X - R + t, B + 5, 50, BAR_GROUP_UNITS);
		return;
	}
	if (weaponIndex >= int(psObj->numWeaps))
		return;
	const int q = calcDroidReloadState(psObj, psWeapon, weaponIndex);
	// A bar appears only for states 0 to 99, so a weapon at 100 has none.
	if (q < 0 || q > 99)
		return;
	int32_t c = R, B = Y;
	if (psObj->type == OBJ_DROID)
		B = Y + R + 2;
	else if (psObj->type == OBJ_STRUCTURE)
	{
		const int32_t w = footprintSize(static_cast<const STRUCTURE *>(psObj));
		// Structure bars scale with the footprint instead of screenR: size 2 gives a bar 80 pixels
		// wide, 20 below the centre.
		c = 20 * w;
		B = Y + 10 * w;
	}
	// The backing is 3 pixels high but the step is 2, so bars of neighbouring weapons share a
	// border row.
	B += 2 * weaponIndex;
	const int32_t t = std::min<int32_t>(q * c * 200 / 10000, 2 * c);
	rect(X - c - 1, B + 3, X + c + 1, B + 6, 2, BAR_GROUP_UNITS);
	rect(X - c, B + 4, X - c + t, B + 5, 3, BAR_GROUP_UNITS);
}

void drawStructureStatusBars(unsigned player, const BASE_OBJECT *hovered, bool hoveredIsOwnStructure)
{
	if (player >= MAX_PLAYERS)
		return;
	const int mode = getEnergyBarMode();
	for (const STRUCTURE *s : apsStructLists[player])
	{
		if (!drawnThisFrame(s))
			continue;
		const bool isHovered = hovered == s;
		const bool wall = s->pStructureType && isWallType(s->pStructureType->type);
		bool full = s->selected;
		// Mode 2 shows every structure except walls, which still need to be selected or be the
		// player's own hovered structure. Modes 0 and 1 treat structures alike.
		if (mode == 2)
			full = full || (isHovered && hoveredIsOwnStructure) || !wall;
		else
			full = full || (isHovered && hoveredIsOwnStructure);
		if (full)
		{
			drawStructureHealthBar(s, BAR_GROUP_STRUCTURES);
			for (uint32_t i = 0; i < s->numWeaps && i < MAX_WEAPONS; ++i)
				drawWeaponReloadBar(s, &s->asWeaps[i], int(i));
			structuresWithBars.push_back(s);
		}
		// Separate from the test above, so building progress shows even when the health bar does
		// not.
		if (s->status == STATUS_BEING_BUILT)
			drawStructureBuildBar(s, BAR_GROUP_STRUCTURES);
	}
}

void drawStructureHealthBar(const STRUCTURE *psStruct, uint64_t group)
{
	const SCREEN_DISP_DATA &d = psStruct->sDisplay;
	const int32_t w = footprintSize(psStruct);
	const float X = float(d.screenX), g = float(20 * w), B = float(d.screenY + 10 * w);
	int percent;
	float h;
	if (isCtrlOrShiftDown())
	{
		const int32_t full = psStruct->pStructureType ? structStatsResistance(psStruct->pStructureType, psStruct->player) : 0;
		// Negative resistance counts as 0, and a structure type without resistance shows 100
		// percent.
		percent = full != 0 ? std::max<int32_t>(psStruct->resistance, 0) * 100 / full : 100;
		h = g;
	}
	else
	{
		// Damage is a fraction of 65536: 16384 leaves 75 percent.
		percent = int((1.0 - double(getStructureDamage(psStruct)) / 65536.0) * 100.0);
		const uint32_t body = std::max<uint32_t>(1, psStruct->structureBody());
		// The bar's own length follows the body the structure can have at present. For size 1,
		// half the full body gives h = 10, so the bar is 20 pixels long instead of 40.
		h = float(structureCurrentMaxBody(psStruct)) * g / float(body);
	}
	const BarColours c = barColours(percent);
	// Doubles h because it is a half-length: 75 percent of h = 10 ends 15 pixels from the left.
	const float end = X - g + 2.f * (float(percent) * h * 100.f / 10000.f);
	rectF(X - g - 1.f, B - 1.f, X - g + 2.f * h + 1.f, B + 3.f, 2, group);
	rectF(X - g, B, end, B + 1.f, c.fill, group);
	rectF(X - g, B + 1.f, end, B + 2.f, c.line, group);
}

void drawStructureBuildBar(const STRUCTURE *psStruct, uint64_t group)
{
	const SCREEN_DISP_DATA &d = psStruct->sDisplay;
	const int32_t w = footprintSize(psStruct);
	const int32_t X = d.screenX, g = 20 * w, B = d.screenY + 10 * w;
	// For size 2, a progress of 0.25 gives 20 of 80 pixels. The bar starts one row below the
	// health bar's backing, so both stay readable.
	const int32_t length = int32_t(float(40 * w) * structureBuildProgress(psStruct));
	rect(X - g - 1, B + 4, X + g + 1, B + 8, 2, group);
	rect(X - g, B + 5, X - g + length, B + 6, 48, group);
	rect(X - g, B + 6, X - g + length, B + 7, 5, group);
}

void drawGroupNumberIcon(const BASE_OBJECT *psObj)
{
	const SCREEN_DISP_DATA &d = psObj->sDisplay;
	if (psObj->type == OBJ_DROID)
	{
		const PIELIGHT red{{255, 0, 0, 255}};
		// 255 stands for no repair group. A repair group takes the place of the ordinary group
		// number and is told apart by its red tint.
		if (psObj->repairGroup != 255)
			drawDigit(psObj->repairGroup, d.screenX - d.screenR - 8, d.screenY + d.screenR, &red);
		else
			drawDigit(psObj->group, d.screenX - d.screenR - 8, d.screenY + d.screenR, nullptr);
	}
	else if (psObj->type == OBJ_STRUCTURE)
	{
		const auto *s = static_cast<const STRUCTURE *>(psObj);
		const int32_t w = footprintSize(s);
		const PIELIGHT gold{{255, 220, 115, 255}};
		drawDigit(s->productToGroup, d.screenX - 20 * w - 8, d.screenY + 10 * w - 3, &gold);
	}
}

void drawObjectStatusIcons()
{
	// The first group goes out before any unit icon is flushed, so the icons land on top of it.
	flushGroup(0);
	for (const DROID *d : unitsWithBars)
	{
		const SCREEN_DISP_DATA &s = d->sDisplay;
		if (!screenBoxOnScreen(s))
			continue;
		const int rankImage = getDroidRankGraphicFromLevel(droidRankOf(d));
		// A negative image number means that the rank has no icon.
		if (rankImage >= 0)
			drawMarkerImage(uint32_t(rankImage), s.screenX + s.screenR + 8, s.screenY + s.screenR);
		if (d->order.type == DORDER_FIRESUPPORT)
			drawMarkerImage(IMAGE_FIRE_SUPPORT, s.screenX, s.screenY);
		// A commander shows its own number, and a unit under command shows that of its commander.
		// The hasCommander test comes before psGroup is followed.
		const DROID *commander = d->droidType == DROID_COMMAND ? d
		                         : hasCommander(d)              ? d->psGroup->psCommander
		                                                        : nullptr;
		if (commander)
		{
			const unsigned n = cmdDroidIndexOf(commander);
			// There is room for a single digit, so 0 and numbers above 9 show neither icon nor
			// digit.
			if (n >= 1 && n <= 9)
			{
				drawMarkerImage(IMAGE_FIRE_SUPPORT, s.screenX - s.screenR - 14, s.screenY + s.screenR - 8);
				drawDigit(n, s.screenX - s.screenR - 8, s.screenY + s.screenR - 8, nullptr);
			}
		}
		drawGroupNumberIcon(d);
	}
	// Unit icons must be flushed before groups 1 and 2, which then lie over them; factory numbers
	// follow in a later flush.
	flushMarkerImages();
	flushGroup(1);
	flushGroup(2);
	for (const STRUCTURE *s : structuresWithBars)
		if (s->isFactory())
			drawGroupNumberIcon(s);
	flushMarkerImages();
	flushGroup(3);
	// The range test comes first because selectedPlayer indexes the player table. Spectators get
	// no target marks.
	const bool ownView = selectedPlayer < MAX_PLAYERS && !NetPlay.players[selectedPlayer].isSpectator;
	if (ownView)
	{
		// Chosen once, so that all marked structures animate in step. The lists of all players are
		// searched.
		const uint32_t image = targetedStructureImage();
		for (const StructureList &list : apsStructLists)
			for (const STRUCTURE *s : list)
				if (drawnThisFrame(s) && s->testFlag(OBJECT_FLAG_TARGETED))
					drawMarkerImage(image, s->sDisplay.screenX, s->sDisplay.screenY);
		flushMarkerImages();
	}
	flushGroup(4);
	// Emptied here so that the next frame does not repeat icons or touch objects that have since
	// gone.
	unitsWithBars.clear();
	structuresWithBars.clear();
}

void drawTargetedUnitMarker(const BASE_OBJECT *psObj)
{
	// Steps through five consecutive images in 1020 milliseconds. It is only queued and needs a
	// later flush.
	drawMarkerImage(IMAGE_TARGETED_UNIT + realTimeModScaled(1020, 5), psObj->sDisplay.screenX,
	                psObj->sDisplay.screenY);
}

void drawTargetedFeatureMarker(const BASE_OBJECT *psObj)
{
	drawMarkerImage(targetedStructureImage(), psObj->sDisplay.screenX, psObj->sDisplay.screenY);
}

void drawRangeRingAtPos(int32_t x, int32_t y, int32_t radius, int32_t effectSize, int32_t explosionType)
{
	if (radius <= 20)
		return;
	// 710 / 14464 is about 2 * pi / 128, so effects stand some 128 units apart: radius 1280 gives
	// 62. The limit above matters too, as radius 20 would give 0 points and 21 gives 1.
	const int32_t n = radius * 710 / 14464;
	for (int32_t i = 0; i < std::max(n, 1); ++i)
	{
		const int32_t px = x - iSineFraction(i, n, radius), py = y - iCosineFraction(i, n, radius);
		// Points off the map are skipped before the height lookup, so a ring near the edge is
		// drawn as an arc.
		if (px < 0 || py < 0 || px >= mapWidth * TILE_UNITS || py >= mapHeight * TILE_UNITS)
			continue;
		// Set again before each addEffect, as the value is meant for the next effect.
		effectSetNextAuxValue(effectSize);
		addEffect(Vector3i{px, map_Height(px, py) + 16, py}, EFFECT_EXPLOSION, EFFECT_TYPE(explosionType), false,
		          nullptr, 0);
	}
}

void showWeaponRange(const BASE_OBJECT *psObj)
{
	int32_t sensor = 0;
	if (psObj->type == OBJ_STRUCTURE)
	{
		const STRUCTURE_STATS *stats = static_cast<const STRUCTURE *>(psObj)->pStructureType;
		if (stats && stats->pSensor)
			sensor = int32_t(sensorRange(stats->pSensor, psObj->player));
		// Structures prefer the sensor and fall back to ECM, while units below do the opposite. A
		// range left at 0 draws no ring, since drawRangeRingAtPos ignores radii up to 20.
		if (sensor == 0 && stats && stats->pECM)
			sensor = int32_t(ecmRange(stats->pECM, psObj->player));
	}
	else if (psObj->type == OBJ_DROID)
	{
		const auto *d = static_cast<const DROID *>(psObj);
		if (const ECM_STATS *ecm = d->getECMStats())
			sensor = int32_t(ecmRange(ecm, psObj->player));
		if (sensor < 1)
		{
			const SENSOR_STATS *s = d->getSensorStats();
			sensor = s ? int32_t(sensorRange(s, psObj->player)) : 0;
		}
	}
	drawRangeRingAtPos(psObj->pos.x, psObj->pos.y, sensor, 80, EXPLOSION_FLAME_SMALL);

	const WEAPON_STATS *weapon = nullptr;
	if (psObj->type == OBJ_STRUCTURE)
	{
		if (psObj->numWeaps == 0)
			return;
		weapon = psObj->getWeaponStats(0);
	}
	else if (psObj->type == OBJ_DROID)
	{
		const uint32_t stat = psObj->asWeaps[0].nStat;
		// nStat is used as an index, so it is checked against the table first.
		ASSERT_OR_RETURN(, stat < asWeaponStats.size(), "Invalid range referenced for numWeaponStats, %d > %zu",
		                 int(stat), asWeaponStats.size());
		weapon = &asWeaponStats[stat];
	}
	// Objects that are neither structures nor units end here without a weapon.
	if (!weapon)
		return;
	drawRangeRingAtPos(psObj->pos.x, psObj->pos.y, proj_GetLongRange(*weapon, psObj->player), 40, EXPLOSION_SMALL);
	if (const int32_t minimum = proj_GetMinRange(*weapon, psObj->player); minimum > 0)
		drawRangeRingAtPos(psObj->pos.x, psObj->pos.y, minimum, 40, EXPLOSION_POWER_SPARK);
}

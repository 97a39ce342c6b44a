// What the world view draws over the finished scene: the selection box, the status marks, the error line, the
// debug and clock texts, the connection warnings, the object indicator and target box, and the effects that
// the frame adds for buildings, weapon ranges and unit paths.
#include "src/scene/overlays.h"
#include "src/scene/scenequeue.h"

#include "lib/framework/debug.h"
#include "lib/framework/debugfatal.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/frame.h"
#include "lib/sdl/inputstate.h"
#include "lib/sound/audio.h"
#include "lib/sound/track.h"
#include "lib/widget/screen.h"
#include "src/comms/console.h"
#include "src/data/levels.h"
#include "src/display/effects.h"
#include "src/droid/orderdef.h"
#include "src/hci/buildplacement.h"
#include "src/hci/hcisettings.h"
#include "src/hci/worldmouse.h"
#include "src/multiplay/debugmappings.h"
#include "src/main/loop.h"
#include "src/map/mapgrid.h"
#include "src/map/mapqueries.h"
#include "src/mission/scores.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/feature.h"
#include "src/objects/objmem.h"
#include "src/save/gameinfo.h"
#include "src/scene/connectionform.h"
#include "src/scene/display3d.h"
#include "src/scene/objectindicator.h"
#include "src/scene/sceneswitches.h"
#include "src/scene/statusbars.h"
#include "src/services/crashhandling.h"
#include "src/structure/structuredef.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Draws the flat layer over the world and feeds short-lived effects into it, through two entry
// points. drawWorldOverlays paints the drag box, status marks and texts; drawWorldIndicators
// paints the click marks and adds effects for buildings, ranges and paths. What must outlast a
// frame sits in variables of this namespace: the laid-out texts, the waiting error, the target box
// and the times that throttle effects. Marks are placed by the screen positions stored in the
// objects, so the objects must have been rendered earlier in the same frame. initOverlayTexts
// prepares the texts for a level and shutdownOverlayTexts frees them.
struct OverlayTexts
{
	// debugMode is laid out once, in initOverlayTexts; the others get their text again just before
	// they are rendered.
	VxText levelName, debugMode, clock, fps, units, unitStatus;
	std::array<VxText, 3> samples;
};
// Owned here: created by overlayTexts on first use and freed by shutdownOverlayTexts, after which
// the next use creates a fresh set.
OverlayTexts *texts = nullptr;

// The error waiting to be shown; empty means that errorLine may fetch a new one.
std::string pendingError;
// Needed beside lastErrorShown, whose starting 0 would otherwise count as a showing: an error at
// realTime 5000 would be held back until 60000.
bool errorShownBefore = false;
uint32_t lastErrorShown = 0;

// The shrinking box of flashMouseTargetBox; x and y are its centre in screen pixels, start is in
// real time so that it also runs while the game is paused.
struct TargetBox
{
	bool active = false;
	uint32_t start = 0;
	int32_t x = 0, y = 0;
} targetBox;

uint32_t lastRangeTime = 0;
uint32_t previousGraphicsTime = 0;

OverlayTexts &overlayTexts()
{
	if (!texts)
		texts = new OverlayTexts;
	return *texts;
}

bool localSpectator()
{
	// The size check guards the index, as selectedPlayer may lie beyond the player list.
	return bMultiPlayer && selectedPlayer < NetPlay.players.size() && NetPlay.players[selectedPlayer].isSpectator;
}

void selectionBox()
{
	if (dragBox.status != DRAG_ACTIVE || placementState != BUILD3D_IDLE)
		return;
	// The drag may run in any direction, so the corners are sorted before they are used as left,
	// top, right and bottom.
	const int32_t x0 = std::min(dragBox.x1, dragBox.x2), x1 = std::max(dragBox.x1, dragBox.x2);
	const int32_t y0 = std::min(dragBox.y1, dragBox.y2), y1 = std::max(dragBox.y1, dragBox.y2);
	const PIELIGHT outline = pal_Colours[22], fill = pal_Colours[23];
	pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), fill);
	pie_DrawBoxOutline(x0, y0, x1, y1, outline, outline);
	// An outline that runs outwards from the box and fades as it goes.
	float &o = dragBox.pulse;
	// The offset closes in on 30 by a share of what is left, fast at first and then slower: from
	// 0, a 20 ms frame adds 0.02 * 5 * 30 = 3 pixels. A frame longer than 200 ms would step past
	// 30; the test below then starts the pulse again, which also keeps the alpha from going
	// negative.
	o += float(deltaRealTime) / 1000.f * 5.f * (30.f - o);
	if (o > 29.9f)
		o = 0.f;
	PIELIGHT pulse = fill;
	pulse.a = uint8_t(float(fill.a) * (1.f - o / 30.f));
	const float l = float(x0) - o, t = float(y0) - o, r = float(x1) + o, b = float(y1) + o;
	pie_FillRectColour(l, t, r, t + 1.f, pulse);
	pie_FillRectColour(l, b - 1.f, r, b, pulse);
	// The side strips leave out the rows of the top and bottom strips, so the translucent corners
	// are not blended twice.
	pie_FillRectColour(l, t + 1.f, l + 1.f, b - 1.f, pulse);
	pie_FillRectColour(r - 1.f, t + 1.f, r, b - 1.f, pulse);
}

void orderKeyTexts()
{
	for (const DroidList &list : apsDroidLists)
		for (const DROID *d : list)
		{
			// A unit that was not drawn this frame still holds an old screen position, so its text
			// would hang in the wrong place.
			if (!drawnThisFrame(d))
				continue;
			const SCREEN_DISP_DATA &s = d->sDisplay;
			VxText text(VxString::fromUtf8(getDroidOrderKey(d->order.type)), font_regular);
			text.render(float(s.screenX - s.screenR - 14), float(s.screenY + s.screenR - 8), pal_Colours[1]);
		}
}

void markers()
{
	pie_SetFogActive(false);
	const BASE_OBJECT *hovered = objectUnderMouse();
	// With right-click orders the left button is the one tested below, otherwise the right;
	// holding it over another player's unit or structure shows that object's bars.
	const MOUSE_KEY_CODE orderButton = getRightClickOrders() ? MOUSE_LMB : MOUSE_RMB;
	const int mode = getEnergyBarMode();
	if (localSpectator())
	{
		// A spectator sees the unit bars of all players in modes 1 and 2, but the structure bars
		// further down only in mode 2.
		if (mode == 1 || mode == 2)
			for (unsigned p = 0; p < MAX_PLAYERS; ++p)
				drawUnitStatusBars(p, hovered);
	}
	else if (selectedPlayer < MAX_PLAYERS)
	{
		// A player gets the bars of their own units here; the mode is not tested for them in this
		// method.
		drawUnitStatusBars(selectedPlayer, hovered);
		if (hovered && hovered->type == OBJ_DROID && !(hovered->player == selectedPlayer && !hovered->selected) &&
		    mouseButtonDown(orderButton) && hovered->player != selectedPlayer && drawnThisFrame(hovered))
			drawHoveredUnitBar(static_cast<const DROID *>(hovered));
		if (showOrderAction)
			orderKeyTexts();
		for (const DroidList &list : apsDroidLists)
			for (const DROID *d : list)
				if (drawnWhileAlive(d) && drawnThisFrame(d) && d->testFlag(OBJECT_FLAG_TARGETED) &&
				    d->visibleForLocalDisplay() == UINT8_MAX)
					drawTargetedUnitMarker(d);
		for (const FEATURE *f : apsFeatures)
			if (drawnWhileAlive(f) && drawnThisFrame(f) && f->testFlag(OBJECT_FLAG_TARGETED))
				drawTargetedFeatureMarker(f);
	}
	if (localSpectator())
	{
		if (mode == 2)
			for (unsigned p = 0; p < MAX_PLAYERS; ++p)
				drawStructureStatusBars(p, hovered, false);
	}
	else if (selectedPlayer < MAX_PLAYERS)
	{
		// The own structure under the mouse is passed on as a flag, while another player's
		// structure gets its bars one by one below, and only while the button is held.
		const bool ownHovered = hovered && hovered->type == OBJ_STRUCTURE && hovered->player == selectedPlayer;
		drawStructureStatusBars(selectedPlayer, hovered, ownHovered);
		if (hovered && hovered->type == OBJ_STRUCTURE && hovered->player != selectedPlayer &&
		    mouseButtonDown(orderButton) && drawnThisFrame(hovered))
		{
			const auto *s = static_cast<const STRUCTURE *>(hovered);
			drawStructureHealthBar(s, BAR_GROUP_HOVERED);
			if (s->status == STATUS_BEING_BUILT)
				drawStructureBuildBar(s, BAR_GROUP_HOVERED);
		}
	}
	drawObjectStatusIcons();
	clearStatusBarBatches();
}

// Works over several calls: one call fetches the last error, a later one shows it. While the
// one-minute limit holds, the waiting text stays and no newer error is fetched.
void errorLine()
{
	if (pendingError.empty())
	{
		if (const char *error = debug_getLastError())
			pendingError = error;
		return;
	}
	if (errorShownBefore && realTime - lastErrorShown < 60000)
		return;
	audio_PlayErrorBeepThrottled();
	char line[128];
	// The error is cut at 78 characters; with the 27 of the prefix that makes 105 at most, which
	// fits the buffer with its terminator.
	snprintf(line, sizeof(line), "Error! (Check your logs!): %.78s", pendingError.c_str());
	addConsoleMessage(line, 0, -3);
	pendingError.clear();
	errorShownBefore = true;
	lastErrorShown = realTime;
}

void rightAligned(VxText &text, int margin, int y)
{
	// The margin is measured from the right edge of the view to the end of the text, so the text
	// must be laid out before its width is asked for.
	text.render(float(pie_GetRenderWidth() - text.width() - margin), float(y), pal_Colours[16]);
}

void debugTexts()
{
	OverlayTexts &t = overlayTexts();
	const int width = pie_GetRenderWidth(), height = pie_GetRenderHeight();
	char buffer[96];
	if (showSoundSamples)
	{
		const unsigned counts[3] = {audio_GetSampleQueueCount(), audio_GetSampleListCount(),
		                            sound_GetActiveSamplesCount()};
		const char *formats[3] = {"Que: %04u", "Lst: %04u", "Act: %04u"};
		for (int i = 0; i < 3; ++i)
		{
			snprintf(buffer, sizeof(buffer), formats[i], counts[i]);
			t.samples[i].setText(VxString::fromUtf8(buffer), font_regular);
		}
		// The width of the first line sets the left edge for all three, so that they stay in one
		// column.
		const int h = t.samples[0].height(), x = width - (t.samples[0].width() + 11);
		const int ys[3] = {h + 2, h + 48, h + 59};
		for (int i = 0; i < 3; ++i)
			t.samples[i].render(float(x), float(ys[i]), pal_Colours[16]);
	}
	int fpsWidth = 0;
	if (showFPSEnabled)
	{
		snprintf(buffer, sizeof(buffer), "FPS: %d", frameGetFrameRate());
		t.fps.setText(VxString::fromUtf8(buffer), font_regular);
		fpsWidth = t.fps.width();
		rightAligned(t.fps, 10, height - 9);
	}
	if (showUnitCountEnabled && selectedPlayer < MAX_PLAYERS)
	{
		const MISSION_DATA &m = scoreMissionData();
		snprintf(buffer, sizeof(buffer), "Units: %u lost / %u built / %u killed", m.unitsLost, m.unitsBuilt,
		         m.unitsKilled);
		t.units.setText(VxString::fromUtf8(buffer), font_regular);
		// The unit counts move left of the frame rate: with an FPS text 50 pixels wide they end 70
		// pixels from the edge instead of 10.
		rightAligned(t.units, showFPSEnabled ? 10 + fpsWidth + 10 : 10, height - 9);
	}
	if (showOrderAction)
	{
		// At the left edge with its descenders on the bottom edge of the view.
		t.unitStatus.setText(VxString::fromUtf8(unitStatusText()), font_regular);
		t.unitStatus.render(0.f, float(height + t.unitStatus.belowBase()), pal_Colours[16]);
	}
}

// "Crossroads-T1" -> "Crossroads".
std::string levelNameWithoutTechLevel()
{
	std::string name = psCurrLevel ? psCurrLevel->name : std::string();
	const size_t dash = name.rfind("-T");
	// Only one digit from 1 to 9 at the very end is taken off: "Rush-T2" becomes "Rush", while
	// "Rush-T10" and "Rush-Tower" stay as they are. The size test comes before the digit is read,
	// so the index is within the name.
	if (dash != std::string::npos && dash + 3 == name.size() && name[dash + 2] >= '1' && name[dash + 2] <= '9')
		name.resize(dash);
	return name;
}

void clockAndLevelName()
{
	if (!widgGetInputEnabled() || isGamePaused())
		return;
	OverlayTexts &t = overlayTexts();
	const GameTimeFraction speed = getGameTimeModifier();
	// Slow means less than a quarter of normal speed: 1/5 counts, since 4 < 5, but 1/4 does not.
	// The clock then shows graphicsTime instead of gameTime.
	const bool slow = speed.denominator > 0 && speed.numerator * 4 < speed.denominator;
	char clock[32];
	formatGameTimeText(clock, sizeof(clock), slow ? graphicsTime : gameTime, slow);
	t.clock.setText(VxString::fromUtf8(clock), font_small);
	const int height = pie_GetRenderHeight();
	// The level becomes current only after the scene is set up, so its name is taken here (laid out once).
	t.levelName.setText(VxString::fromUtf8(levelNameWithoutTechLevel()), font_small);
	t.levelName.render(140.f, float(height - 50), pal_Colours[17]);
	if (debugInputManager().debugMappingsAllowed())
		t.debugMode.render(140.f, float(height - 24), pal_Colours[17]);
	t.clock.render(140.f, float(height - 38), pal_Colours[17]);
}

void objectIndicatorMarks()
{
	if (objectIndicator.active)
	{
		const uint32_t elapsed = realTime - objectIndicator.startRealTime;
		// Asked for again each frame, because the object may have been freed since the click.
		const BASE_OBJECT *o = objectIndicatorTarget();
		// Failing any of these ends the marker for good: an object that leaves the view during the
		// flash does not get it back on return.
		if (elapsed < 800 && o && drawnWhileAlive(o) && drawnThisFrame(o))
		{
			const int32_t x = o->sDisplay.screenX, y = o->sDisplay.screenY;
			drawMarkerImage(331 + (isGamePaused() ? 0 : graphicsTimeModScaled(1020, 5)), x, y);
			flushMarkerImages();
			// The corners close in from 412 pixels off the centre at the start to 12 at the end.
			const int32_t s = int32_t(800 - elapsed) / 2 + 12;
			std::vector<std::array<int32_t, 4>> lines;
			for (int sx : {-1, 1})
				for (int sy : {-1, 1})
				{
					const int32_t cx = x + sx * s, cy = y + sy * s;
					// Two strokes of 8 pixels run from the corner back towards the centre, which
					// makes a bracket.
					lines.push_back({cx, cy, cx - sx * 8, cy});
					lines.push_back({cx, cy, cx, cy - sy * 8});
				}
			iV_Lines(lines, pal_Colours[1]);
		}
		else
			objectIndicator.active = false;
	}
	if (targetBox.active)
	{
		const uint32_t elapsed = realTime - targetBox.start;
		if (elapsed < 250)
		{
			// The four dots start 125 pixels from the clicked point on both axes and meet in it
			// after 250 ms.
			const int32_t s = int32_t(250 - elapsed) / 2;
			for (int sx : {-1, 1})
				for (int sy : {-1, 1})
				{
					const float cx = float(targetBox.x + sx * s), cy = float(targetBox.y + sy * s);
					pie_FillRectOpaque(cx - 1.f, cy - 1.f, cx + 1.f, cy + 1.f, pal_Colours[1]);
				}
		}
		else
			targetBox.active = false;
	}
}

void flamePair(const Vector3i &centre, int32_t radius, int32_t height, uint16_t angle, int32_t size)
{
	// Half a turn is 32768 of 65536 angle units; the cast wraps the sum, so the second flame sits
	// opposite the first at any angle.
	for (uint16_t a : {angle, uint16_t(angle + 32768)})
	{
		effectSetNextAuxValue(size);
		// Effect positions are ordered x, height, y, whereas centre comes as x, y, height.
		const Vector3i pos{centre.x + iSineR(a, radius), centre.z + height, centre.y + iCosineR(a, radius)};
		addEffect(pos, EFFECT_EXPLOSION, EXPLOSION_FLAME_SMALL, false, nullptr, 0);
	}
}

void structureEffects()
{
	// Rounds down to a step of 83 ms; flames are due once per step, however many frames it holds.
	// With the last call at 160, time 170 gives t = 166 and is due; at 180, t is still 166 and not
	// past 170.
	const uint32_t t = graphicsTime - graphicsTime % 83;
	const bool due = t > previousGraphicsTime;
	// Stored before the early return, so that the next call compares with this frame and not with
	// the last due one.
	previousGraphicsTime = graphicsTime;
	if (!due)
		return;
	for (const StructureList &list : apsStructLists)
		for (const STRUCTURE *s : list)
		{
			if (s->status != STATUS_BUILT || !s->visibleForLocalDisplay() || !s->pStructureType || !s->pFunctionality)
				continue;
			const Vector3i ground{s->pos.x, s->pos.y, map_Height(s->pos.x, s->pos.y)};
			if (s->pStructureType->type == REF_POWER_GEN)
			{
				int n = 0;
				// Counts the extractors still linked; an empty slot gives null and adds no flames.
				for (const auto &derrick : s->pFunctionality->powerGenerator.apResExtractors)
					n += derrick.get() != nullptr;
				const uint32_t period = n < 3 ? 1440 : 1080;
				// The time within the period is spread over a full turn: 360 of 1440 ms gives
				// 16384, a quarter turn. Three or more extractors turn faster.
				const uint16_t angle = uint16_t(uint64_t(t % period) * 65536 / period);
				// One pair per extractor, each higher and on a narrower circle: radius 32, 30, 28
				// at 64, 84, 104 above the ground.
				for (int k = 0; k < n; ++k)
					flamePair(ground, 32 - 2 * k, 64 + 20 * k, angle, 50);
			}
			else if (s->pStructureType->type == REF_REARM_PAD)
			{
				const BASE_OBJECT *held = s->pFunctionality->rearmPad.psObj.get();
				const iIMDShape *model = s->sDisplay.imd ? s->sDisplay.imd->displayModel() : nullptr;
				// The model is needed for its bounds, from which the flames take their circle and
				// height.
				if (!held || !held->visibleForLocalDisplay() || !model)
					continue;
				const bool rearming = held->type == OBJ_DROID && drawnWhileAlive(held) &&
				                      static_cast<const DROID *>(held)->action == DACTION_WAITDURINGREARM;
				const uint16_t angle = uint16_t(uint64_t(t % 720) * 65536 / 720);
				const int32_t radius = (model->boundsMax.x - model->boundsMin.x) / 2;
				flamePair(ground, radius, model->boundsMax.y, angle, rearming ? 60 : 30);
			}
		}
}

void weaponRanges()
{
	// At most one round of range marks per 50 ms of graphics time, so that their number does not
	// follow the frame rate.
	if (!showWeaponRanges || selectedPlayer >= MAX_PLAYERS || graphicsTime - lastRangeTime < 50)
		return;
	lastRangeTime = graphicsTime;
	for (const DROID *d : apsDroidLists[selectedPlayer])
		if (d->selected)
			showWeaponRange(d);
	for (const STRUCTURE *s : apsStructLists[selectedPlayer])
		if (s->selected)
			showWeaponRange(s);
}

void crashTest()
{
	if (!crashTestRequested)
		return;
	// The game info is written first, since nothing after the forced crash can be relied on to
	// run; _Exit ends the process should the crash call return.
	writeGameInfo("VXdebuginfo.txt");
	debug_logFatalWithoutDialog(__LINE__, __func__, "Forcing a segfault! (crash handler test)");
	crashHandlingProviderTestCrash();
	std::_Exit(-1);
}

void droidPaths()
{
	// Paths flicker: effects are added in the first 250 ms of each half second and left out in the
	// second.
	if (!showDroidPaths || selectedPlayer >= MAX_PLAYERS || (graphicsTime / 250) % 2 != 0)
		return;
	for (const DROID *d : apsDroidLists[selectedPlayer])
	{
		if (!d->selected || d->sMove.Status == MOVEINACTIVE)
			continue;
		const std::vector<Vector2i> &path = d->sMove.asPath;
		// Starts one point before pathIndex, so the leg being travelled is shown too; indices 0
		// and 1 both start at the first point. An index past the end adds nothing.
		const size_t first = d->sMove.pathIndex <= 1 ? 0 : size_t(d->sMove.pathIndex - 1);
		for (size_t i = first; i < path.size(); ++i)
		{
			const Vector2i &p = path[i];
			ASSERT(p.x >= 0 && p.y >= 0 && p.x < mapWidth * TILE_UNITS && p.y < mapHeight * TILE_UNITS,
			       "Path off map!");
			effectSetNextAuxValue(80);
			addEffect(Vector3i{p.x, map_Height(p.x, p.y) + 16, p.y}, EFFECT_EXPLOSION, EXPLOSION_FLAME_SMALL, false,
			          nullptr, 0);
		}
	}
}
} // namespace

void drawWorldOverlays()
{
	selectionBox();
	// The released state ends here, so code that reacts to DRAG_RELEASED must run earlier in the
	// frame.
	if (dragBox.status == DRAG_RELEASED)
		dragBox.status = DRAG_NONE;
	markers();
	errorLine();
	debugTexts();
	setupConnectionStatusForm();
	clockAndLevelName();
}

void drawWorldIndicators()
{
	objectIndicatorMarks();
	structureEffects();
	weaponRanges();
	crashTest();
	droidPaths();
}

void flashMouseTargetBox()
{
	targetBox = {true, realTime, int32_t(getMouseX()), int32_t(getMouseY())};
}

void initOverlayTexts()
{
	OverlayTexts &t = overlayTexts();
	t.debugMode.setText(VxString::fromUtf8("DEBUG "), font_small);
	// Drops an error left from before. The one-minute limit in errorShownBefore and lastErrorShown
	// carries over.
	pendingError.clear();
	resetConnectionStatusForm();
}

void shutdownOverlayTexts()
{
	delete texts;
	texts = nullptr;
}

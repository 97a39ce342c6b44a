// Mouse work on the world view: what a click or a box selects, the orders a click gives (in queued mode, as
// every other order), the line drag of building placement and the cursor of each frame.
#include "src/hci/worldmouse.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/notbuilt.h"
#include "src/objects/viewnotify.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/frame.h"
#include "lib/sdl/inputstate.h"
#include "lib/sound/audio.h"
#include "lib/widget/screen.h"
#include "src/comms/console.h"
#include "src/droid/order.h"
#include "src/hci/selectedorders.h"
#include "src/hci/buildplacement.h"
#include "src/hci/camerainput.h"
#include "src/hci/deliverymove.h"
#include "src/hci/hci.h"
#include "src/hci/hcisettings.h"
#include "src/hci/ingameop.h"
#include "src/hci/intorder.h"
#include "src/hci/mousetarget.h"
#include "src/hci/radarzoom.h"
#include "src/hci/unitselection.h"
#include "src/stats/statsqueries.h"
#include "src/multiplay/debugmappings.h"
#include "src/input/inputmanager.h"
#include "src/input/keybind.h"
#include "src/map/mapgrid.h"
#include "src/map/mapqueries.h"
#include "src/map/objectgrid.h"
#include "src/map/visibility.h"
#include "src/multiplay/droidinfo.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/structuremessages.h"
#include "src/objects/feature.h"
#include "src/objects/group.h"
#include "src/objects/objgeometry.h"
#include "src/objects/objmem.h"
#include "src/objects/selection.h"
#include "src/scene/camera.h"
#include "src/scene/screenpos.h"
#include "src/scene/vexcam.h"
#include "src/script/scriptevents.h"
#include "src/structure/deliverypoint.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurequeries.h"
#include "src/stats/upgrades.h"
#include "src/droid/orderdef.h"
#include "src/droid/action.h"
#include "src/objects/experience.h"
#include "src/scene/objectindicator.h"
#include "src/scene/blueprints.h"
#include "src/scene/overlays.h"
#include "src/map/groundtypes.h"
#include "lib/ivis_opengl/pielighting.h"
#include "src/droid/combat.h"
#include "src/stats/stats.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

// Turns the mouse state of each frame into selections, orders, box and line drags, and building
// placement. processWorldInput notes the frame numbers and whether the console history is under
// the pointer, and processMouseClickInput relies on both. The latter settles placement and drags
// first, then passes a plain click to dealWithLMB, which gives orders, or dealWithRMB, which
// mostly selects and opens panels. The right-click orders setting swaps the two, so their names do
// not tell which button was used. This box is kept in screen coordinates from where the drag began
// to the pointer.
DragBox dragBox;
// World positions of the start and end of a line of structures. A press sets both to the same
// point, a drag moves only the end, and the release marks the line as finished.
LineDrag lineDrag;
// Tells dealWithLMB whether a click gave units to a sensor. It is cleared before the order and
// read after it; when it is set, the selection is dropped.
bool sensorAssigned = false;

namespace
{
// Set when a left release has finished a delivery point move or a placement, so that the same
// release is not also taken as a click on the world.
bool releaseConsumed = false;
bool overConsole = false; // the pointer is over the console's history box this frame
// The left button went down on the world while a blueprint was shown: only the release of such a press places it.
// The release of the click that picked the structure in the build panel comes after the panel has gone, over the
// world, and must not place the blueprint under the pointer there.
bool placementPressOnWorld = false;
// The frame seen by the previous run of processWorldInput. Objects whose frame number is at least
// this have a current screen position.
uint32_t previousFrame = 0;
uint32_t currentFrame = 0;
// Set when a clicked building passes structIsSelectedLasSat. While it is set, an attack click in a
// multiplayer game also goes to orderStructureObj. clearPlayerSelection resets it.
bool lasSatSelected = false;
// Starts at a value that the frame counter does not have at the beginning, so the first
// acknowledgement is not swallowed.
uint32_t lastAckFrame = UINT32_MAX;
char unitStatus[512] = {};
std::function<Vector2i(int32_t, int32_t)> worldLookup;

bool pointerOverWidget()
{
	return psWScreen && widgMouseOverNonRootWidget(psWScreen);
}

bool debugAllowed()
{
	return gInputManager().debugManager().debugMappingsAllowed();
}

// A replay's viewer watches from a slot beyond the players': it owns nothing to select or order, and that is no fault.
bool spectatorBeyondSlots()
{
	return selectedPlayer >= MAX_PLAYERS && intSelectedPlayerIsSpectator();
}

// Guards code that indexes the per-player lists. A spectator beyond the slots is turned away
// quietly, any other slot out of range raises the assertion.
bool playerValid()
{
	if (spectatorBeyondSlots())
	{
		return false;
	}
	ASSERT_OR_RETURN(false, selectedPlayer < MAX_PLAYERS, "selectedPlayer is too high: %u", selectedPlayer);
	return true;
}

// Clears only other buildings; units keep their selection. Both callers come here with an empty
// selection, SEL_NONE.
void selectStructureAlone(STRUCTURE *structure)
{
	for (STRUCTURE *other : apsStructLists[selectedPlayer])
	{
		other->selected = false;
	}
	structure->selected = true;
	triggerEventSelected();
	notifyObjectSelected(structure);
}

// The in-game options menu, or its form still on the screen while it closes.
bool inGameOptionsShown()
{
	return InGameOpUp || intMode == INT_OPTIONS || (psWScreen && widgGetFromID(psWScreen, INTINGAMEOP));
}

// A line about a clicked object, for the console.
void printDroidLine(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void printDroidLine(const char *format, ...)
{
	char line[512];
	va_list args;
	va_start(args, format);
	vsnprintf(line, sizeof(line), format, args);
	va_end(args);
	addConsoleMessage(line, 0, -1);
}

// What the debug tools show of the tile under the pointer.
void printTileDescription(const Vector2i &world)
{
	const int32_t tileX = map_coord(world.x), tileY = map_coord(world.y);
	const TERRAIN_TILE *tile = mapTile(tileX, tileY);
	// Both checks come before the per-player values of the tile are read, because the slot is used
	// as an index and as a shift count below.
	if (tile == nullptr || selectedPlayer >= MAX_PLAYERS)
	{
		return;
	}
	const uint8_t aux = auxTile(tileX, tileY, int(selectedPlayer));
	const unsigned tileNumber = tile->texture & TILE_NUMBER_MASK;
	const bool decal = (tile->tileInfoBits & TILEINFO_DECAL) != 0;
	const float groundSize = tile->ground < groundTypeCount() ? groundTypeByIndex(tile->ground).textureSize : 0.f;
	const LightMap &lightMap = pie_CurrentLightMap();
	// A tile outside the light map prints colour 0 instead of reading past its edge.
	const unsigned colour = tileX < lightMap.width() && tileY < lightMap.height()
	                            ? unsigned(lightMap(tileX, tileY))
	                            : 0u;
	printDroidLine("%s tile %d, %d [%d, %d] continent(l%d, h%d) level %g illum %d ao %d col %x %s %s w=%d s=%d j=%d "
	               "tile#%d (decal=%s, ground [#%d, size=%.3f], f%d r%d)",
	               (tile->tileExploredBits & (1u << selectedPlayer)) ? "Explored" : "Unexplored", tileX, tileY,
	               world.x, world.y, int(tile->limitedContinent), int(tile->hoverContinent), double(tile->height),
	               int(tile->illumination), int(tile->ambientOcclusion), colour,
	               (aux & AUXBITS_DANGER) ? "danger" : "", (aux & AUXBITS_THREAT) ? "threat" : "",
	               int(tile->watchers[selectedPlayer]), int(tile->sensors[selectedPlayer]),
	               int(tile->jammers[selectedPlayer]), int(tileNumber), decal ? "y" : "n", int(tile->ground),
	               double(groundSize), int((tile->texture & TILE_DIAGONAL_FLIP) != 0),
	               int((tile->texture & TILE_ROTATION_MASK) >> TILE_ROTATION_SHIFT));
}

// A unit that can fire for a sensor: a weapon that does not fire straight, or any weapon on a VTOL.
bool indirectOrVtolWeapon(const DROID *unit)
{
	// The weapon index is checked against the table before it is used; index 0 means an empty
	// slot.
	if (unit->numWeaps == 0 || unit->asWeaps[0].nStat == 0 || unit->asWeaps[0].nStat >= asWeaponStats.size())
	{
		return false;
	}
	return !proj_Direct(&asWeaponStats[unit->asWeaps[0].nStat]) || unit->isVtol();
}

bool selectableBuiltStructure(const STRUCTURE *structure)
{
	return structure->status == STATUS_BUILT && !structure->testFlag(OBJECT_FLAG_UNSELECTABLE);
}

void areaDemolish()
{
	Vector2i a, b;
	int32_t ax, ay, bx, by;
	findTileUnderScreenPoint({dragBox.x1, dragBox.y1}, a, ax, ay);
	findTileUnderScreenPoint({dragBox.x2, dragBox.y2}, b, bx, by);
	// The box may have been dragged in any direction, so the corners are put in order: tiles (12,
	// 5) and (8, 9) give the rectangle (8, 5) to (12, 9).
	const int32_t x0 = std::min(ax, bx), y0 = std::min(ay, by), x1 = std::max(ax, bx), y1 = std::max(ay, by);
	debug(LOG_INFO, "demolish everything in the area (%i %i) -> (%i %i)", x0, y0, x1, y1);
	const GridList objects = gridObjectsInRect(x0, y0, x1, y1);
	for (BASE_OBJECT *object : objects)
	{
		if (object->type == OBJ_STRUCTURE && object->player == selectedPlayer)
		{
			// Added to the orders already waiting. Without that, each building found would replace
			// the one before.
			orderSelectedObjAdd(selectedPlayer, object, true);
		}
	}
}
// The camera moves over the structure that owns a delivery point.
void centreOnDeliveryPointOwner(const FLAG_POSITION *flag)
{
	if (const STRUCTURE *owner = findDeliveryPointOwner(flag))
	{
		centreViewOnTile(map_coord(owner->pos.x), map_coord(owner->pos.y));
	}
}
// The selected unit nearest to an artefact or oil drum goes to pick it up.
void pickUpWithNearestSelected(FEATURE *feature)
{
	// Distance is measured from the centre of the feature's tile, not from the feature's own
	// position.
	DROID *nearest = getNearestDroid(map_coord(feature->pos.x) * TILE_UNITS + TILE_UNITS / 2,
	                                 map_coord(feature->pos.y) * TILE_UNITS + TILE_UNITS / 2, true);
	if (nearest == nullptr)
	{
		return;
	}
	DroidOrderInfo order;
	order.type = DORDER_RECOVER;
	order.psObj = feature;
	queueDroidOrderInfo(nearest, &order, isCtrlOrShiftDown());
	playOrderAcknowledge();
}

// Every selected truck goes to put a derrick on the oil resource.
void buildDerrickWithSelectedTrucks(const FEATURE *feature)
{
	STRUCTURE_STATS *derrick = availableResourceExtractor();
	if (derrick == nullptr)
	{
		return;
	}
	// Fire only brings a warning; the trucks still get their order.
	if (fireOnLocation(feature->pos.x, feature->pos.y))
	{
		warnOilBurning();
	}
	for (DROID *droid : apsDroidLists[selectedPlayer])
	{
		if (droid->selected && (droid->droidType == DROID_CONSTRUCT || droid->droidType == DROID_CYB_CONSTRUCT))
		{
			DroidOrderInfo order;
			order.type = DORDER_BUILD;
			order.pos = {feature->pos.x, feature->pos.y};
			order.direction = uint16_t(playerCamera.r.y);
			order.psStats = derrick;
			queueDroidOrderInfo(droid, &order, isCtrlOrShiftDown());
		}
	}
	playOrderAcknowledge();
}
} // namespace

// dealWithLMB clears the flag just before it orders the selected units to a building and reads it
// right after, so a call counts only while that order is being given.
void markSensorAssigned()
{
	sensorAssigned = true;
}

// Held keys mean "add": orders join the queue instead of replacing it, a click or box keeps the
// old selection, and placement or demolition mode stays on.
bool isCtrlOrShiftDown()
{
	return keyDown(KEY_LCTRL) || keyDown(KEY_RCTRL) || keyDown(KEY_LSHIFT) || keyDown(KEY_RSHIFT);
}

bool isAltOrderDown()
{
	for (KEY_CODE key : {KEY_RALT, KEY_LALT, KEY_RMETA, KEY_LMETA, KEY_LSUPER, KEY_RSUPER})
	{
		if (keyDown(key))
		{
			return true;
		}
	}
	return false;
}

// A lookup set through setMouseWorldLookup takes precedence. Otherwise the drawn tiles are
// searched, and a negative tileX afterwards means that none lies under the pointer.
Vector2i mouseWorldPosition()
{
	const int32_t x = getMouseX(), y = getMouseY();
	if (worldLookup)
	{
		return worldLookup(x, y);
	}
	Vector2i world{0, 0};
	int32_t tileX = -1, tileY = -1;
	findTileUnderScreenPoint({x, y}, world, tileX, tileY);
	// Zoomed out, ground is seen beyond the tiles drawn around the camera; a click there means that ground, not
	// the map's corner.
	if (tileX < 0)
		groundUnderScreenPoint({x, y}, world);
	return world;
}

// An empty function brings back the normal lookup.
void setMouseWorldLookup(std::function<Vector2i(int32_t, int32_t)> lookup)
{
	worldLookup = std::move(lookup);
}

bool drawnSinceLastFrame(uint32_t frame)
{
	// Input may be handled before the current frame is drawn, so the previous frame still counts:
	// with previousFrame at 41, an object drawn in 41 or 42 passes and one drawn in 40 does not.
	return frame >= previousFrame;
}

bool lasSatIsSelected()
{
	return lasSatSelected;
}

uint32_t worldMouseCurrentFrame()
{
	return currentFrame;
}

void playOrderAcknowledge()
{
	const uint32_t frame = frameGetFrameNumber();
	// At most one sound per frame, because a single click can order many units and reach this
	// function several times.
	if (lastAckFrame == frame)
	{
		return;
	}
	lastAckFrame = frame;
	const int track = audio_GetTrackID("beep4.ogg");
	if (track != SAMPLE_NOT_FOUND)
	{
		audio_PlayTrack(track);
	}
}

void warnOilBurning()
{
	// Every click on the burning resource would repeat it: once in two and a half seconds is enough.
	static constexpr ConsoleMessageRateLimit oilBurningLimit{2500};
	// The beep depends on the message getting through, so both are held to the same limit.
	if (addConsoleMessageRateLimited(_("Cannot Build. Oil Resource Burning."), 0, -1, &oilBurningLimit))
	{
		audio_PlayErrorBeepThrottled();
	}
}

bool anyDroidSelected(unsigned player)
{
	ASSERT_OR_RETURN(false, player < MAX_PLAYERS, "Invalid player (%u)", player);
	return std::any_of(apsDroidLists[player].begin(), apsDroidLists[player].end(),
	                   [](const DROID *d) { return d->selected; });
}

bool cyborgDroidSelected(unsigned player)
{
	ASSERT_OR_RETURN(false, player < MAX_PLAYERS, "Invalid player (%u)", player);
	return std::any_of(apsDroidLists[player].begin(), apsDroidLists[player].end(),
	                   [](const DROID *d) { return d->selected && isCyborg(d->droidType); });
}

bool repairDroidSelected()
{
	ASSERT_OR_RETURN(false, selectedPlayer < MAX_PLAYERS, "Invalid player (selectedPlayer: %u)", selectedPlayer);
	return std::any_of(apsDroidLists[selectedPlayer].begin(), apsDroidLists[selectedPlayer].end(),
	                   [](const DROID *d)
	                   { return d->selected && (d->droidType == DROID_REPAIR || d->droidType == DROID_CYB_REPAIR); });
}

void cancelMouseInteraction()
{
	stopMouseCameraDrags();
	dragBox.status = DRAG_NONE;
	lineDrag.status = DRAG_NONE;
	gInputManager().contexts().resetStates();
}

// Resets units, buildings and delivery points by writing their flags directly, then refreshes the
// panel and fires one event for the whole change. It also empties the unit status text and the
// lasSatSelected flag, so a caller that wants either must set it afterwards.
void clearPlayerSelection()
{
	if (!playerValid())
	{
		return;
	}
	for (DROID *droid : apsDroidLists[selectedPlayer])
	{
		droid->selected = false;
	}
	for (STRUCTURE *structure : apsStructLists[selectedPlayer])
	{
		structure->selected = false;
	}
	for (FLAG_POSITION *flag : apsFlagPositions[selectedPlayer])
	{
		flag->selected = false;
	}
	unitStatus[0] = '\0';
	lasSatSelected = false;
	intRefreshRequest();
	triggerEventSelected();
}

void setUnitStatusText(const char *text)
{
	// Longer text is cut at 511 characters, and null empties the status.
	snprintf(unitStatus, sizeof(unitStatus), "%s", text ? text : "");
}

const char *unitStatusText()
{
	return unitStatus;
}

void clearSelectionAndPanel()
{
	clearPlayerSelection();
	intObjectSelected(nullptr);
}

// Without force, a click on a selected unit deselects it, so callers that want the unit selected
// clear the selection first.
void selectClickedDroid(DROID *droid, bool force)
{
	if (!force && droid->selected)
	{
		droidDeselect(droid);
		return;
	}
	// A click on a unit that serves a commander or a sensor chooses its leader instead, and shows which one.
	if (!isCtrlOrShiftDown() && droid->droidType != DROID_SENSOR && droid->droidType != DROID_COMMAND)
	{
		DROID *leader = nullptr;
		// The commander is looked for first; a sensor that the unit supports is considered only
		// when there is no commander.
		if (droid->psGroup && droid->psGroup->type == GT_COMMANDER && droid->psGroup->psCommander)
		{
			leader = droid->psGroup->psCommander;
		}
		else if (BASE_OBJECT *sensor = orderStateTarget(droid, DORDER_FIRESUPPORT);
		         sensor && sensor->type == OBJ_DROID)
		{
			leader = static_cast<DROID *>(sensor);
		}
		if (leader)
		{
			droidSelect(leader);
			flashObjectIndicator(leader);
			intRefreshRequest();
			triggerEventSelected();
			return;
		}
	}
	// With Alt held, a unit without weapons is not selected.
	if (isAltOrderDown() && droid->numWeaps == 0)
	{
		return;
	}
	droidSelect(droid);
	intRefreshRequest();
	triggerEventSelected();
}

void selectDroidWithInfo(DROID *droid)
{
	char line[512];
	if (debugAllowed())
	{
		// Stored values are scaled for reading: experience 98304 / 65536 is 1.5, and a pitch of
		// 16384 out of 65536 is 90 degrees.
		snprintf(line, sizeof(line),
		         "%s - Hitpoints %d/%d - ID %d - experience %f, %s - order %s - action %s - sensor range %d - ECM %u "
		         "- pitch %.0f - frust %u - kills %u",
		         droid->name, int(droid->body), int(droid->originalBody), int(droid->id),
		         double(droid->experience) / 65536.0, droidRankName(droid), getDroidOrderName(droid->order.type),
		         getDroidActionName(droid->action), int(objSensorRange(droid)),
		         ecmRange(droid->getECMStats(), droid->player), double(droid->rot.pitch) * 360.0 / 65536.0,
		         unsigned(droid->lastFrustratedTime), unsigned(droid->kills));
		addConsoleMessage(line, 0, -1);
	}
	else if (!droid->selected)
	{
		// Printed only for a unit not selected before, which is why this runs ahead of the
		// clearing below.
		snprintf(line, sizeof(line), _("%s - Hitpoints %d/%d - Experience %.1f, %s, Kills %d"), droid->name,
		         int(droid->body), int(droid->originalBody), double(droid->experience) / 65536.0,
		         droidRankName(droid), int(droid->kills));
		addConsoleMessage(line, 0, -1);
	}
	playOrderAcknowledge();
	// The clearing must come first: selectClickedDroid would otherwise take a selected unit as one
	// to deselect.
	clearPlayerSelection();
	selectClickedDroid(droid, false);
}

// Looks for units by their place on the screen, then for the object on the tile under the pointer,
// then for a planned building. Units come first because they need not match the tile that the
// pointer falls on. Null means bare ground.
BASE_OBJECT *objectUnderMouse()
{
	const int32_t mx = getMouseX(), my = getMouseY();
	for (unsigned player = 0; player < MAX_PLAYERS; ++player)
	{
		for (DROID *droid : apsDroidLists[player])
		{
			const SCREEN_DISP_DATA &display = droid->sDisplay;
			// Units not drawn since the previous frame keep an old screen position, which must not
			// catch clicks.
			if (display.frameNumber < previousFrame || !droid->visibleForLocalDisplay())
			{
				continue;
			}
			// A square with its edges left out: at screenX 100 and radius 20, pointer positions 81
			// to 119 hit. Where squares overlap, the first unit in player and list order wins, not
			// the nearest.
			if (mx > display.screenX - display.screenR && mx < display.screenX + display.screenR &&
			    my > display.screenY - display.screenR && my < display.screenY + display.screenR)
			{
				return droid;
			}
		}
	}
	const Vector2i world = mouseWorldPosition();
	const int32_t tileX = map_coord(world.x), tileY = map_coord(world.y);
	const TERRAIN_TILE *tile = mapTile(tileX, tileY);
	// The tile's object counts only where the player's sensor bit is set, for slot 3 the bit 1 <<
	// 3 = 8, or while everything is revealed. Hidden objects thus do not show themselves by
	// reacting to a click.
	if (tile && tile->psObject && selectedPlayer < MAX_PLAYERS &&
	    (revealAllEnabled() || (tile->sensorBits & (1u << selectedPlayer)) != 0))
	{
		return tile->psObject;
	}
	// A building only planned stands for itself until a truck starts it.
	return getTileBlueprintStructure(tileX, tileY);
}

void processWorldInput()
{
	// An open menu or popup ends a box, so that no drag is left active under it.
	if (InGameOpUp || isInGamePopupUp)
	{
		dragBox.status = DRAG_NONE;
	}
	// The old number must be saved before the new one is read; the tests for what was drawn depend
	// on the gap between them.
	previousFrame = currentFrame;
	currentFrame = frameGetFrameNumber();
	const int mx = getMouseX(), my = getMouseY();
	const bool overOverlay = isMouseOverScreenOverlayChild(mx, my);
	const bool overPanelColumn = intCoordInSecondaryWindow(mx, my);
	// Reset on each run, since the handler below is not called when an overlay or a widget is
	// under the pointer.
	overConsole = false;
	if (!overOverlay)
	{
		// The console's history box takes the wheel where no widget is under the pointer; over the panel column
		// the wheel turns the list's pages. Only an overlay screen's widget stops the paging: the column is always
		// covered by the panel's own forms while a panel is up, so any widget under the pointer would leave the
		// wheel never paging at all.
		overConsole = !pointerOverWidget() && handleConsoleHistoryMouse();
		if (overPanelColumn && mouseButtonPressed(MOUSE_WUP))
		{
			kf_BuildPrevPage();
		}
		else if (overPanelColumn && mouseButtonPressed(MOUSE_WDN))
		{
			kf_BuildNextPage();
		}
	}
	// The wheel's key bindings (the zoom) act only over the world itself.
	inputProcessGameFrame(!overOverlay && !pointerOverWidget() && !overPanelColumn && !overConsole);
	// A click on the console's active lines dismisses them.
	if (!pointerOverWidget() && isMouseOverConsoleMessages() && mouseButtonPressed(MOUSE_LMB))
	{
		clearActiveConsoleMessages();
	}
}

// Gives the selected units their orders for whatever is under the pointer, and selects when the
// click is no order. The order of the tests matters: each early return keeps a click from also
// being taken as one of the later cases.
void dealWithLMB()
{
	if (radarUnderPointer() || inGameOptionsShown() || !playerValid())
	{
		return;
	}
	BASE_OBJECT *object = objectUnderMouse();
	if (object == nullptr)
	{
		const bool anySelected = anyDroidSelected(selectedPlayer);
		// A delivery point reacts only when no unit is selected; with units selected, the click is
		// a move order to that ground.
		if (FLAG_POSITION *flag = deliveryPointUnderMouse(); flag && !anySelected)
		{
			getRightClickOrders() ? centreOnDeliveryPointOwner(flag) : startDeliveryPosition(flag);
			return;
		}
		const Vector2i world = mouseWorldPosition();
		orderSelectedLoc(selectedPlayer, world.x, world.y, isCtrlOrShiftDown());
		if (anySelected)
		{
			flashMouseTargetBox();
			playOrderAcknowledge();
		}
		if (debugAllowed())
		{
			printTileDescription(world);
		}
		return;
	}
	const bool own = object->player == selectedPlayer;
	const bool allied = objectAlliedWith(object, selectedPlayer);
	// The usual ending for a click on a target: order the selected units, let the chosen laser
	// satellite act as well in multiplayer, and play the acknowledgement.
	auto commonEnd = [object]
	{
		orderSelectedObjAdd(selectedPlayer, object, isCtrlOrShiftDown());
		if (bMultiPlayer && lasSatSelected)
		{
			orderStructureObj(selectedPlayer, object);
		}
		playOrderAcknowledge();
	};
	switch (object->type)
	{
	case OBJ_DROID:
	{
		DROID *droid = static_cast<DROID *>(object);
		if (bMultiPlayer && intSelectedPlayerIsSpectator())
		{
			printDroidLine("%s - Hitpoints %d/%d - ID %d - %s", droid->name, int(droid->body),
			               int(droid->originalBody), int(droid->id), droidRankName(droid));
			return;
		}
		if (!allied)
		{
			if (debugAllowed())
			{
				printDroidLine("(Enemy!) %s - Hitpoints %d/%d - ID %d - experience %f, %s - order %s - action %s - "
				               "sensor range %d - ECM %d - pitch %.0f",
				               droid->name, int(droid->body), int(droid->originalBody), int(droid->id),
				               double(droid->experience) / 65536.0, droidRankName(droid),
				               getDroidOrderName(droid->order.type), getDroidActionName(droid->action),
				               int(objSensorRange(droid)), int(ecmRange(droid->getECMStats(), droid->player)),
				               double(droid->rot.pitch) * 360.0 / 65536.0);
				playOrderAcknowledge();
			}
			commonEnd();
			return;
		}
		sensorAssigned = true;
		// With left-click orders, Ctrl or Shift changes the selection by this unit alone: it is
		// added, or removed if it was already selected.
		if (own && !getRightClickOrders() && isCtrlOrShiftDown())
		{
			selectClickedDroid(droid, false);
			return;
		}
		// Alt turns the click on an own unit into an order for the selected ones instead of a new
		// selection.
		if (own && isAltOrderDown())
		{
			commonEnd();
			return;
		}
		if (droid->isTransporter())
		{
			// Selected units are ordered to the transporter. Only with none selected does the
			// click open its panel or, in multiplayer with left-click orders, select it.
			if (anyDroidSelected(selectedPlayer))
			{
				orderSelectedObj(selectedPlayer, droid);
				playOrderAcknowledge();
			}
			else if (!bMultiPlayer || getRightClickOrders())
			{
				intResetInterface();
				widgSetInputEnabled(true);
				intShowTransporter(droid, false);
			}
			else
			{
				droid->selected = true;
				triggerEventSelected();
				notifyObjectSelected(droid);
			}
			return;
		}
		const SelectionClass selection = establishSelection(selectedPlayer);
		if (own && droid->droidType == DROID_COMMAND && !isCtrlOrShiftDown() && selection != SEL_CONSTRUCT &&
		    selection != SEL_COMMAND && selection != SEL_NONE)
		{
			suppressMultiMessages(true);
			// The order goes to the units selected now, so it must come before the clearing.
			// Afterwards the commander alone is selected. The suppression switched on above has to
			// be lifted before leaving.
			orderSelectedObj(selectedPlayer, droid);
			playOrderAcknowledge();
			clearPlayerSelection();
			flashObjectIndicator(droid);
			selectClickedDroid(droid, false);
			suppressMultiMessages(false);
			return;
		}
		if (droid->droidType == DROID_SENSOR)
		{
			// Each selected unit that can fire for this sensor gets a support order of its own.
			// One success is enough to drop the selection and end the click; units that do not fit
			// get no order.
			sensorAssigned = false;
			for (DROID *unit : apsDroidLists[selectedPlayer])
			{
				if (unit->selected && indirectOrVtolWeapon(unit) && droidSensorDroidWeapon(droid, unit))
				{
					sensorAssigned = true;
					orderDroidObj(unit, DORDER_FIRESUPPORT, droid, ModeQueue);
					playOrderAcknowledge();
				}
			}
			if (sensorAssigned)
			{
				clearPlayerSelection();
				flashObjectIndicator(droid);
				return;
			}
			// No unit could take the sensor as its spotter: the click selects the sensor as any other unit.
		}
		// With this kind of selection, a click on a sensor, truck or commander is an order to the
		// selected units and leaves the selection as it is.
		if ((droid->droidType == DROID_SENSOR || droid->droidType == DROID_CONSTRUCT ||
		     droid->droidType == DROID_COMMAND) &&
		    selection == SEL_DIRECT)
		{
			orderSelectedObj(selectedPlayer, droid);
			playOrderAcknowledge();
			return;
		}
		// A repair unit in the selection makes a click on a damaged unit a repair request; on an
		// undamaged one the click goes on to the selection below.
		if (droid->isDamaged() && repairDroidSelected())
		{
			flashMouseTargetBox();
			orderSelectedObjAdd(selectedPlayer, droid, isCtrlOrShiftDown());
			playOrderAcknowledge();
			return;
		}
		if (own && getRightClickOrders())
		{
			// A unit that is already selected is left alone, so a group keeps its selection while
			// the panel opens for this unit.
			if (!droid->selected)
			{
				clearPlayerSelection();
				selectClickedDroid(droid, false);
			}
			intObjectSelected(droid);
		}
		else if (own)
		{
			selectDroidWithInfo(droid);
		}
		else
		{
			// Whole experience points only: 98304 / 65536 shows as 1. An ally's unit is described
			// but not selected.
			printDroidLine(_("%s - Allied - Hitpoints %d/%d - Experience %d, %s"), droid->name, int(droid->body),
			               int(droid->originalBody), int(droid->experience / 65536), droidRankName(droid));
			playOrderAcknowledge();
		}
		return;
	}
	case OBJ_STRUCTURE:
	{
		STRUCTURE *structure = static_cast<STRUCTURE *>(object);
		if (bMultiPlayer && intSelectedPlayerIsSpectator())
		{
			printStructureInfo(structure); // a spectator reads buildings and gives no orders
			return;
		}
		if (!allied)
		{
			if (debugAllowed())
			{
				printDroidLine("(Enemy!) %s, ref: %d, ID: %d Hitpoints: %d/%d",
				               structure->pStructureType ? structure->pStructureType->id.c_str() : "",
				               int(structure->pStructureType ? structure->pStructureType->ref : 0), int(structure->id),
				               int(structure->body), int(structure->structureBody()));
			}
			commonEnd();
			return;
		}
		if (!getRightClickOrders())
		{
			printStructureInfo(structure);
		}
		// Taken before the building is selected below, so it describes what the player had chosen
		// before this click.
		const SelectionClass selection = establishSelection(selectedPlayer);
		// Resource extractors are kept out of this branch and have their own below, which selects
		// them without opening a panel.
		if (own && selectableBuiltStructure(structure) && !isAltOrderDown() &&
		    structure->pStructureType->type != REF_RESOURCE_EXTRACTOR)
		{
			if (!getRightClickOrders())
			{
				// The building is selected only when nothing else is, because with units selected
				// the click is an order about the building.
				if (selection == SEL_NONE)
				{
					selectStructureAlone(structure);
				}
				lasSatSelected = structIsSelectedLasSat(structure);
				if (!anyDroidSelected(selectedPlayer))
				{
					intObjectSelected(structure);
					playOrderAcknowledge();
				}
			}
			else if (structure->isFactory() && selection != SEL_CONSTRUCT)
			{
				// With trucks selected, the factory's panel stays closed, since the click is meant
				// as work for them.
				intOpenFactoryOrders(structure);
			}
		}
		else if (own && selectableBuiltStructure(structure) && selection == SEL_NONE &&
		         structure->pStructureType->type == REF_RESOURCE_EXTRACTOR)
		{
			selectStructureAlone(structure); // with or without Alt; Alt on any other building only orders
		}
		// Clear, order, then read: the flag must speak of this order alone. If the order gave
		// units to the building as a sensor, they are deselected and the building flashes.
		sensorAssigned = false;
		orderSelectedObjAdd(selectedPlayer, structure, isCtrlOrShiftDown());
		playOrderAcknowledge();
		if (sensorAssigned)
		{
			clearPlayerSelection();
			flashObjectIndicator(structure);
		}
		if (intDemolishSelectMode())
		{
			// Ctrl or Shift keeps demolition going for the next building; otherwise one click ends
			// the mode.
			if (isCtrlOrShiftDown())
			{
				keepPlacementMode = true;
			}
			else
			{
				intDemolishCancel();
			}
		}
		return;
	}
	case OBJ_FEATURE:
	{
		FEATURE *feature = static_cast<FEATURE *>(object);
		const FEATURE_TYPE kind = feature->psStats->subType;
		if (debugAllowed())
		{
			printDroidLine("(Feature) %s ID: %d ref: %d Hitpoints: %d/%d", feature->psStats->id.c_str(),
			               int(feature->id), int(feature->psStats->ref), int(feature->body),
			               int(feature->psStats->hitpoints));
		}
		// A damageable feature is a target first, whatever its kind. Of the others, artefacts and
		// oil drums are picked up, oil resources get a derrick, and the rest ignore the click.
		if (feature->psStats->damageable)
		{
			commonEnd();
		}
		else if (kind == FEAT_GEN_ARTE || kind == FEAT_OIL_DRUM)
		{
			pickUpWithNearestSelected(feature);
		}
		else if (kind == FEAT_OIL_RESOURCE)
		{
			buildDerrickWithSelectedTrucks(feature);
		}
		return;
	}
	default:
		debug(LOG_ERROR, "Weird selection from LMB - type of clicked object is %d", object->type);
		return;
	}
}

// The counterpart of dealWithLMB: selects, deselects, opens panels, and clears the selection on
// empty ground. It acts on the player's own objects; another player's unit at most shows its name.
void dealWithRMB()
{
	if (radarUnderPointer() || inGameOptionsShown() || !playerValid())
	{
		return;
	}
	BASE_OBJECT *object = objectUnderMouse();
	if (object == nullptr)
	{
		if (FLAG_POSITION *flag = deliveryPointUnderMouse())
		{
			// The mirror of the choice in dealWithLMB, so that one button moves the delivery point
			// and the other shows its factory under either setting.
			getRightClickOrders() ? startDeliveryPosition(flag) : centreOnDeliveryPointOwner(flag);
		}
		else
		{
			clearSelectionAndPanel();
		}
		return;
	}
	switch (object->type)
	{
	case OBJ_FEATURE:
		return;
	case OBJ_STRUCTURE:
	{
		STRUCTURE *structure = static_cast<STRUCTURE *>(object);
		if (structure->player != selectedPlayer)
		{
			return;
		}
		if (intDemolishSelectMode() && getRightClickOrders())
		{
			orderSelectedObjAdd(selectedPlayer, structure, isCtrlOrShiftDown());
			playOrderAcknowledge();
			// Demolition mode stays on with Ctrl or Shift held, as in dealWithLMB.
			isCtrlOrShiftDown() ? void(keepPlacementMode = true) : intDemolishCancel();
		}
		else if (structure->selected)
		{
			// A second click on a selected building deselects it and closes its panel.
			structure->selected = false;
			intObjectSelected(nullptr);
			triggerEventSelected();
			notifyObjectSelected(structure);
		}
		else if (!structure->isBlueprint())
		{
			clearPlayerSelection();
			if (getRightClickOrders())
			{
				if (structure->status == STATUS_BUILT && structure->pStructureType->type != REF_RESOURCE_EXTRACTOR)
				{
					printStructureInfo(structure);
					structure->selected = true;
					notifyObjectSelected(structure);
					intObjectSelected(structure);
					playOrderAcknowledge();
					// Must follow clearPlayerSelection above, which resets this flag.
					lasSatSelected = structIsSelectedLasSat(structure);
					triggerEventSelected();
				}
			}
			else if (structure->isFactory())
			{
				intOpenFactoryOrders(structure);
			}
			else
			{
				intObjectSelected(structure);
			}
		}
		return;
	}
	case OBJ_DROID:
	{
		DROID *droid = static_cast<DROID *>(object);
		if (droid->player != selectedPlayer)
		{
			if (bMultiPlayer && isHumanPlayer(droid->player))
			{
				printDroidLine("%s", droid->name);
				playOrderAcknowledge();
			}
			return;
		}
		if (getRightClickOrders() && isCtrlOrShiftDown())
		{
			selectClickedDroid(droid, false);
		}
		else if (droid->isTransporter())
		{
			// In a single-player game this click on a transporter does nothing; dealWithLMB opens
			// its panel there.
			if (bMultiPlayer)
			{
				// With right-click orders, the first click selects the transporter and the next
				// one, finding it selected, opens the panel.
				if (!getRightClickOrders() || droid->selected)
				{
					intResetInterface();
					widgSetInputEnabled(true);
					intShowTransporter(droid, false);
				}
				else
				{
					clearPlayerSelection();
					droid->selected = true;
				}
			}
		}
		else if (getRightClickOrders())
		{
			selectDroidWithInfo(droid);
		}
		else
		{
			if (!droid->selected)
			{
				clearPlayerSelection();
				droidSelect(droid);
			}
			intObjectSelected(droid);
		}
		return;
	}
	default:
		debug(LOG_ERROR, "Weird selection from RMB - type of clicked object is %d", object->type);
		return;
	}
}

// The order of the steps matters: releases are settled before presses, then drags, then clicks.
// Each step leaves states such as placementState, dragBox.status and releaseConsumed that tell the
// later ones whether the button event is already used up.
void processMouseClickInput()
{
	// A spectator still drags boxes, turns and pans the camera and gets its cursor; what it cannot own is skipped.
	if (!spectatorBeyondSlots() && !playerValid())
	{
		return;
	}
	// Releases over the radar are not for the world, unless a box or line that is still active
	// ends there.
	const bool ignoreOrder = radarUnderPointer() && dragBox.status != DRAG_ACTIVE && lineDrag.status != DRAG_ACTIVE;
	const SelectionClass selection = establishSelection(selectedPlayer);
	const Vector2i pointer = mouseWorldPosition();

	// A snapshot from before the release is handled, since a placement below changes
	// placementState.
	const bool placing = placementState == BUILD3D_BLOCKED || placementState == BUILD3D_PLACEABLE;
	// A press and release within one frame (a quick click on a slow frame) is seen here as both at once.
	const bool pressedNow = mouseButtonPressed(MOUSE_LMB) && placing;
	if (!placing && placementState != BUILD3D_FINISHED)
	{
		placementPressOnWorld = false;
	}
	if (mouseButtonReleased(MOUSE_LMB) && !ignoreOrder)
	{
		releaseConsumed = false;
		const bool pressedOnWorld = placementPressOnWorld || pressedNow;
		placementPressOnWorld = false;
		// A delivery point being moved takes the release ahead of any blueprint.
		if (deliveryReposValid())
		{
			finishDeliveryPosition();
			releaseConsumed = true;
		}
		else if (placing && !pressedOnWorld)
		{
			// The end of the click that picked the structure: the blueprint stays with the pointer, and the
			// selected trucks are not sent there.
			releaseConsumed = true;
		}
		else if (placementState == BUILD3D_PLACEABLE)
		{
			if (canLineBuild())
			{
				// The press of a click within one frame is handled below: the line starts where it ends, not
				// where an earlier drag left it.
				if (pressedNow)
				{
					lineDrag.pos = pointer;
				}
				lineDrag.pos2 = pointer;
				lineDrag.status = DRAG_RELEASED;
			}
			debug(LOG_NEVER, "BUILD3D_FINISHED\n");
			placementState = BUILD3D_FINISHED;
			releaseConsumed = true;
		}
	}
	if (mouseButtonPressed(MOUSE_LMB))
	{
		if (placementState == BUILD3D_BLOCKED || placementState == BUILD3D_PLACEABLE)
		{
			// If the release came in the same frame it has been dealt with above, so no press is
			// left waiting for one.
			placementPressOnWorld = !mouseButtonReleased(MOUSE_LMB);
		}
		if ((placementState == BUILD3D_BLOCKED || placementState == BUILD3D_PLACEABLE) &&
		    isStructureStat(placementDetails.stats))
		{
			if (canLineBuild())
			{
				// Both ends start at the pointer, so a press without a drag describes a line of a
				// single spot.
				lineDrag.pos = lineDrag.pos2 = pointer;
				lineDrag.status = DRAG_PRESSED;
				debug(LOG_NEVER, "Start Wall Drag\n");
			}
		}
		else if (objMode == IOBJ_BUILD_SITE)
		{
			// A site is being picked but nothing can be placed here.
			audio_PlayErrorBeepThrottled();
		}
	}
	unsigned dragX = 0, dragY = 0;
	if (mouseDrag(MOUSE_LMB, &dragX, &dragY) && !radarUnderPointer() && !mouseButtonDown(MOUSE_RMB))
	{
		// The box starts where the button went down, as reported by mouseDrag, not where the
		// pointer was when the drag was noticed.
		dragBox.x1 = static_cast<int32_t>(dragX);
		dragBox.y1 = static_cast<int32_t>(dragY);
		dragBox.x2 = getMouseX();
		dragBox.y2 = getMouseY();
		dragBox.status = DRAG_ACTIVE;
		if (placementState == BUILD3D_PLACEABLE && canLineBuild())
		{
			lineDrag.pos2 = pointer;
			lineDrag.status = DRAG_ACTIVE;
		}
	}
	else if (dragBox.status != DRAG_ACTIVE && placementState == BUILD3D_IDLE &&
	         mouseDragEnded(MOUSE_LMB, &dragX, &dragY) && !radarUnderPointer() && !mouseButtonDown(MOUSE_RMB))
	{
		// A drag this frame never saw under way (one slow frame took the press or the moves with the release) is
		// still a box from where it began to where it was let go, not a click on whatever lies under the release.
		dragBox.x1 = static_cast<int32_t>(dragX);
		dragBox.y1 = static_cast<int32_t>(dragY);
		dragBox.x2 = getMouseX();
		dragBox.y2 = getMouseY();
		dragBox.status = DRAG_ACTIVE;
	}
	if (mouseButtonReleased(MOUSE_LMB) || mouseButtonDown(MOUSE_RMB))
	{
		if (dragBox.status == DRAG_ACTIVE)
		{
			// BUILD3D_FINISHED is accepted too, because the release handled above may have just
			// set it in this same frame.
			if (lineDrag.status == DRAG_ACTIVE &&
			    (placementState == BUILD3D_FINISHED || placementState == BUILD3D_PLACEABLE) && canLineBuild())
			{
				lineDrag.pos2 = pointer;
				lineDrag.status = DRAG_RELEASED;
			}
			// A box replaces the selection unless Ctrl or Shift is held. While a line is being
			// placed nothing is cleared, since the selected trucks are the ones to build it.
			if (!isCtrlOrShiftDown() && lineDrag.status == DRAG_NONE)
			{
				clearPlayerSelection();
			}
			// This state also keeps the release that ended the box from being taken as a click
			// below.
			dragBox.status = DRAG_RELEASED;
			dragBox.x2 = getMouseX();
			dragBox.y2 = getMouseY();
			// The class was read at the start of the frame. The box corners are updated just above
			// because areaDemolish reads them.
			if (selection == SEL_DEMOLISH && isCtrlOrShiftDown())
			{
				areaDemolish();
			}
		}
		else
		{
			dragBox.status = DRAG_NONE;
			lineDrag.status = DRAG_NONE;
		}
	}
	// Stands after the drag handling so that a box let go over a panel still ends. Clicks, camera
	// drags and the cursor below are skipped there.
	if (pointerOverWidget())
	{
		return;
	}
	// While the players of a network game are still loading, the overlay that says so stands over the world.
	if (mouseButtonReleased(MOUSE_LMB) && !ignoreOrder && dragBox.status != DRAG_RELEASED && !releaseConsumed &&
	    !overConsole && !allPlayersLoading)
	{
		// The setting decides which button gives orders; the right button makes the opposite
		// choice below.
		getRightClickOrders() ? dealWithRMB() : dealWithLMB();
	}
	if (mouseDoubleClicked(MOUSE_LMB))
	{
		BASE_OBJECT *object = objectUnderMouse();
		if (object && object->type == OBJ_DROID && object->player == selectedPlayer)
		{
			// Adds to the selection, so it comes after the click above, which has normally
			// selected the unit whose design is looked for.
			selDroidSelection(selectedPlayer, SELCLASS_BY_TYPE, SELTYPE_SAME_DESIGN, true);
		}
		else if (object && object->type == OBJ_STRUCTURE && object->player == selectedPlayer &&
		         !static_cast<STRUCTURE *>(object)->isBlueprint())
		{
			// A double click on an own building shows its delivery point, if it has one.
			if (const FLAG_POSITION *flag = deliveryPointOf(static_cast<STRUCTURE *>(object)))
			{
				centreViewOnTile(map_coord(flag->coords.x), map_coord(flag->coords.y));
			}
		}
	}
	// A right button that was turning or panning the camera is no click, so its release gives no
	// order and clears nothing.
	if (mouseButtonReleased(MOUSE_RMB) && !isMouseRotating() && !isMousePanning())
	{
		dragBox.status = DRAG_NONE;
		lineDrag.status = DRAG_NONE;
		getRightClickOrders() ? dealWithLMB() : dealWithRMB();
		if (vexCamIsActive())
		{
			vexCamToggle();
		}
	}
	if (mouseButtonReleased(MOUSE_RMB) && !isMouseRotating() &&
	    (placementState == BUILD3D_BLOCKED || placementState == BUILD3D_PLACEABLE))
	{
		// The right button also gives up a placement, but not when it was used to turn the camera,
		// so the view can be turned with a blueprint in hand.
		cancelPlacement();
	}
	if (mouseButtonReleased(MOUSE_RMB))
	{
		stopDeliveryReposition();
	}
	// Comes last, because the tests above must still see whether the camera was being dragged
	// before this frame's presses start a new drag.
	startMouseCameraDrags();
	chooseWorldCursor();
}

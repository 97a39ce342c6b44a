// The interface's per-frame run: the screen, the interval functions, the key-injected button, the click
// dispatch by mode and the orders of a finished building placement; and its drawing.
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/screen.h"
#include "src/comms/console.h"
#include "src/droid/order.h"
#include "src/hci/buildplacement.h"
#include "src/hci/debugmenus.h"
#include "src/hci/design.h"
#include "src/hci/hci.h"
#include "src/hci/ingameop.h"
#include "src/hci/intelscreen.h"
#include "src/hci/interfaceflags.h"
#include "src/hci/intorder.h"
#include "src/hci/objects_stats.h"
#include "src/hci/powerbar.h"
#include "src/hci/radar.h"
#include "src/hci/reticule.h"
#include "src/hci/selectedorders.h"
#include "src/hci/transporterforms.h"
#include "src/hci/worldmouse.h"
#include "src/multiplay/debugmappings.h"
#include "src/input/inputmanager.h"
#include "src/main/clparse.h"
#include "src/main/frontendstate.h"
#include "src/main/loop.h"
#include "src/map/mapqueries.h"
#include "src/mission/message.h"
#include "src/multiplay/multiplay.h"
#include "src/save/gamefile.h"
#include "src/save/savegame.h"
#include "src/save/saveload.h"
#include "src/scene/sceneswitches.h"
#include "src/screens/loadsavedialog.h"
#include "src/screens/missionresult.h"
#include "src/script/scriptevents.h"
#include "src/stats/statsqueries.h"
#include "src/structure/structuredef.h"
#include "src/structure/transporter.h"

#include <vector>

// Runs one frame of the interface and, separately, draws it. intRunWidgets lets an open load/save
// dialog go first, gathers the ids of clicked widgets and any key-injected button, and handles
// each id either directly or through dispatchByMode. A frame without clicks goes to
// runPlacementStep instead, which turns a finished placement into orders. intMode and objMode are
// shared state that handlers change, so a later click of the same frame is judged by the mode an
// earlier one left.
uint32_t intTakeKeyButtonMapping();
std::vector<IntervalFunction> &intIntervalFunctions();

namespace
{
// Index of a reticule button record by its widget id.
int reticuleIndexOf(uint32_t id)
{
	for (int i = 0; i < NUMRETBUTS; ++i)
	{
		if (ReticuleEnabled[i].id == id)
		{
			return i;
		}
	}
	return -1;
}

// ReticuleEnabled and reticuleButtonStates are parallel arrays: the position found in the first
// picks the callback in the second. An id that is not a reticule button, or a button without a
// callback, does nothing.
void runReticuleCallback(uint32_t id)
{
	const int index = reticuleIndexOf(id);
	if (index >= 0 && reticuleButtonStates[index].callback)
	{
		reticuleButtonStates[index].callback(static_cast<int>(selectedPlayer));
	}
}

bool spectatorOrInvalid()
{
	return selectedPlayer >= MAX_PLAYERS || intSelectedPlayerIsSpectator();
}

// The old interface is reset before the button is locked and the new controller set, and the
// callback runs last, when the panel's controller is in place. Spectators and an out-of-range
// player get nothing, not even the reset.
void openPanel(uint32_t id)
{
	if (spectatorOrInvalid())
	{
		return;
	}
	intResetInterface(true, false);
	if (psWScreen && widgGetFromID(psWScreen, id))
	{
		widgSetButtonState(psWScreen, id, WBUT_CLICKLOCK);
	}
	switch (id)
	{
	case IDINT_RET_BUILD:
		setController(makeBuildController());
		break;
	case IDINT_RET_MANUFACTURE:
		setController(makeManufactureController());
		break;
	case IDINT_RET_RESEARCH:
		setController(makeResearchController());
		break;
	default:
		setController(makeCommanderController());
		break;
	}
	runReticuleCallback(id);
}

void dispatchByMode(uint32_t id)
{
	switch (intMode)
	{
	case INT_NORMAL:
	case INT_OBJECT:
	case INT_STATS:
	case INT_INTELLIGENCE:
	case INT_HOST_QUIT: // its quit button is handled before the mode is looked at
	case INT_MULTIMENU: // the menu's buttons act by themselves
		break;
	case INT_TRANSPORTER:
		intHandleTransporterClick(id);
		break;
	case INT_EDIT:
		if (id == IDINT_STATS_CLOSE)
		{
			// Closing the list also drops the chosen stat and cancels the placement, so that none
			// carries on in normal mode.
			intRemoveStats();
			psPositionStats = nullptr;
			cancelPlacement();
			intMode = INT_NORMAL;
			objMode = IOBJ_NONE;
		}
		else if (id >= IDINT_STATS_BUTTON_FIRST && id <= IDINT_STATS_BUTTON_LAST)
		{
			intDebugEntryClicked(id);
		}
		break;
	case INT_COMMANDERS:
		if (objMode == IOBJ_COMMANDERS && id != IDINT_OBJECT_LIST)
		{
			intOrderButtonClicked(id);
		}
		break;
	case INT_ORDER:
		intOrderButtonClicked(id);
		break;
	case INT_DESIGN:
		intProcessDesign(id);
		break;
	case INT_OPTIONS:
		intProcessInGameOptions(id);
		break;
	case INT_MISSION_RESULT:
		intProcessMissionResult(id);
		break;
	default:
		ASSERT(false, "intRunWidgets: unknown interface mode");
		break;
	}
}

// The orders of a confirmed placement, in a frame with no click.
void runPlacementStep()
{
	if ((intMode == INT_OBJECT || intMode == INT_STATS) && objMode == IOBJ_BUILD_SITE)
	{
		// A selection that holds a builder gets the order itself; psSelectedBuilder is used only
		// when it holds none. A finished line is asked for before a single placement.
		const bool noBuilderSelected =
		    intNumSelectedDroids(DROID_CONSTRUCT) == 0 && intNumSelectedDroids(DROID_CYB_CONSTRUCT) == 0;
		Vector2i first, last, pos;
		bool finished = false;
		if (lineBuildFinished(first, last))
		{
			finished = true;
			if (noBuilderSelected && psSelectedBuilder && psSelectedBuilder->isConstructionDroid())
			{
				orderDroidStatsTwoLocDir(psSelectedBuilder, DORDER_LINEBUILD, psPositionStats, first.x, first.y, last.x,
				                         last.y, getBlueprintDirection(), ModeQueue);
			}
			else
			{
				orderSelectedStatsTwoLocDir(selectedPlayer, DORDER_LINEBUILD, psPositionStats, first.x, first.y, last.x,
				                            last.y, getBlueprintDirection(), isCtrlOrShiftDown());
			}
		}
		else if (placementFinished(pos))
		{
			finished = true;
			// A builder that died meanwhile gets no order, yet finished is already set, so the
			// placement still ends.
			if (psSelectedBuilder == nullptr || psSelectedBuilder->died == 0)
			{
				// Burning oil only brings a warning; the build order is given all the same.
				if (psPositionStats && isStructureStat(psPositionStats) &&
				    static_cast<STRUCTURE_STATS *>(psPositionStats)->type == REF_RESOURCE_EXTRACTOR &&
				    fireOnLocation(pos.x, pos.y))
				{
					warnOilBurning();
				}
				if (noBuilderSelected && psSelectedBuilder)
				{
					orderDroidStatsLocDir(psSelectedBuilder, DORDER_BUILD, psPositionStats, pos.x, pos.y,
					                      getBlueprintDirection(), ModeQueue);
				}
				else
				{
					orderSelectedStatsLocDir(selectedPlayer, DORDER_BUILD, psPositionStats, pos.x, pos.y,
					                         getBlueprintDirection(), isCtrlOrShiftDown());
				}
			}
		}
		// keepPlacementMode leaves the interface as it is after the order. A placement that is
		// idle without having finished leads to a reset as well.
		if (finished)
		{
			if (!keepPlacementMode)
			{
				intResetInterface(false, false);
			}
		}
		else if (placementState == BUILD3D_IDLE)
		{
			intResetInterface(false, false);
		}
	}
	else if (intMode == INT_EDIT && editPlacementActive)
	{
		intRunDebugPlacement();
	}
}
} // namespace

void intFinishLoadSaveChoice()
{
	if (sRequestResult.empty())
	{
		return;
	}
	debug(LOG_NEVER, "Returned %s", sRequestResult.c_str());
	if (bLoadRequested)
	{
		// A save that cannot be read is refused here, while the running game can still go on.
		if (!gameLooksLoadable(sRequestResult.c_str()))
		{
			addConsoleMessage(_("The saved game could not be loaded: it is damaged or of an unsupported version."), 0,
			                  CONSOLE_SYSTEM);
			return;
		}
		// The load is only requested here: the path is copied and the state set, and the loading
		// itself happens outside this function.
		loopMissionState = 4;
		snprintf(requestedSaveGamePath, sizeof(requestedSaveGamePath), "%s", sRequestResult.c_str());
		return;
	}
	if (bReplayLoadRequested)
	{
		return;
	}
	// A result screen saves the next level's start, anything else a game under way: a running game saved as a
	// level start would load without its mission state.
	const bool resultSave = isResultScreenSave();
	if (!resultSave && !bMultiPlayer && !isMidMissionSave())
	{
		ASSERT(false, "Attempt to save game with incorrect load/save mode");
		return;
	}
	if (saveGame(sRequestResult.c_str(), resultSave ? GTYPE_SAVE_START : GTYPE_SAVE_MIDMISSION))
	{
		// Cuts the last four characters, so "alpha.gam" is announced as "alpha". The length test
		// keeps the unsigned subtraction from wrapping on a shorter name, which gives an empty
		// one.
		const std::string name = sRequestResult.substr(0, sRequestResult.size() >= 4 ? sRequestResult.size() - 4 : 0);
		const std::string line = (std::string(_("GAME SAVED: ")) + name).substr(0, 255);
		addConsoleMessage(line, 0, CONSOLE_SYSTEM);
		if (psWScreen)
		{
			widgDelete(psWScreen, IDINT_MISSION_SAVE);
		}
	}
	else
	{
		ASSERT(false, resultSave ? "Mission Results: saveGame Failed" : "Mid Mission: saveGame Failed");
		addConsoleMessage(_("Could not save game!"), 0, CONSOLE_SYSTEM);
		// Whatever the failed save left under that name is deleted. The save button stays, unlike
		// after a success, so the player can try again.
		deleteSaveGame_classic(sRequestResult.c_str());
	}
}

INT_RETVAL intRunWidgets()
{
	if (bLoadSaveDialogUp && processLoadSaveScreen(true))
	{
		intFinishLoadSaveChoice();
	}
	if (missionResultScreenUp)
	{
		intRunMissionResult();
	}
	std::vector<uint32_t> clicked;
	if (psWScreen && !bLoadSaveDialogUp)
	{
		// Ids are kept rather than widgets, since the handlers below may delete the forms the
		// widgets belong to.
		for (const std::shared_ptr<WIDGET> &widget : widgRunScreen(psWScreen))
		{
			clicked.push_back(widget->id);
		}
	}
	for (IntervalFunction &function : intIntervalFunctions())
	{
		// With an interval of 1000 and a last call at 5000, a frame at 6010 runs the function and
		// records 6010, so a late call shifts the next one and a long stall is not made up for. A
		// function must not add to or remove from this list, as the loop is walking it.
		if (realTime - function.lastCalled >= function.interval)
		{
			if (function.fn)
			{
				function.fn();
			}
			function.lastCalled = realTime;
		}
	}
	if (const uint32_t injected = intTakeKeyButtonMapping())
	{
		clicked.push_back(injected);
	}
	if (powerBarUp)
	{
		if (const uint32_t hovered = widgGetMouseOver(psWScreen);
		    hovered >= IDINT_STATS_BUTTON_FIRST && hovered <= IDINT_STATS_BUTTON_LAST)
		{
			setPowerBarPreviewCost(intDebugEntryCost(hovered));
		}
	}

	// Done before the clicks are handled, so that an order button pressed in this frame is not
	// applied to units that have died.
	if (intOrderPanelUp())
	{
		intCheckOrderPanel();
	}
	if (intMode == INT_DESIGN)
	{
		setSecondaryWindowUp(true);
		intRunDesign();
	}
	else if (intMode == INT_INTELLIGENCE)
	{
		intRunIntelligenceScreen();
	}
	bool quitting = false;
	for (uint32_t id : clicked)
	{
		if (id >= IDINT_PROXIMITY_FIRST && id <= IDINT_PROXIMITY_LAST)
		{
			// A click on a blip opens its message once; the rest of this frame's clicks are dropped.
			if (getWidgetsStatus() && selectedPlayer < MAX_PLAYERS)
			{
				for (PROXIMITY_DISPLAY *display : apsProxDisp[selectedPlayer])
				{
					if (display->buttonID == id)
					{
						if (display->psMessage && !display->psMessage->read)
							displayProximityMessage(display);
						break;
					}
				}
			}
			return INT_NONE;
		}
		switch (id)
		{
		case IDINT_RET_BUILD:
		case IDINT_RET_MANUFACTURE:
		case IDINT_RET_RESEARCH:
		case IDINT_RET_COMMANDERS:
			openPanel(id);
			break;
		case IDINT_RET_INTELLIGENCE:
			// A secondary click asks for a current message and its immediate play before the
			// screen opens; any other click opens it with psCurrentMsg cleared.
			if (widgGetButtonKey_DEPRECATED(psWScreen) == unsigned(WKEY_SECONDARY))
			{
				setCurrentMsg();
				setImmediateIntelPlay(true);
			}
			else
			{
				psCurrentMsg = nullptr;
			}
			intOpenIntelligence();
			runReticuleCallback(id);
			break;
		case IDINT_RET_DESIGN:
			if (!spectatorOrInvalid())
			{
				intOpenDesign();
				runReticuleCallback(id);
				triggerEvent(TRIGGER_MENU_DESIGN);
			}
			break;
		case IDINT_RET_CLOSE:
			intResetInterface(false, false);
			psCurrentMsg = nullptr;
			runReticuleCallback(id);
			break;
		case IDINT_TRANSPORTER_LAUNCH:
			// The launch button launches the transporter whatever mode the interface is in.
			intHandleTransporterLaunch();
			break;
		case IDINT_TRANSPORTER_TIMER:
			intResetInterface(false, false);
			intAddTransporter(nullptr, true);
			intMode = INT_TRANSPORTER;
			break;
		case IDINT_OPTIONS_QUIT:
		case IDINT_HOST_QUIT_BUTTON:
		case IDINT_MISSION_QUIT:
			closeInGameOptions(false, false);
			intResetInterface(false, false);
			// Acted on after the loop, where it outranks the other results and skips the placement
			// step.
			quitting = true;
			break;
		default:
			dispatchByMode(id);
			break;
		}
	}

	INT_RETVAL result = INT_NONE;
	if (quitting)
	{
		result = INT_QUIT;
	}
	else
	{
		// Placement waits for a frame without clicks, so a press on a button is not handled
		// together with a placement in the world. The pointer merely resting on a widget is enough
		// for INT_INTERCEPT below.
		if (clicked.empty())
		{
			runPlacementStep();
		}
		if (!clicked.empty() || intMode == INT_MISSION_RESULT || (psWScreen && widgMouseOverNonRootWidget(psWScreen)))
		{
			result = INT_INTERCEPT;
		}
	}
	// A decided single-player game ends here whatever was clicked, unless debug mappings are
	// allowed. The result screen's mode is left out so that the screen can stay up after the win
	// or loss.
	if ((hasPlayerLost() || hasPlayerWon()) && !bMultiPlayer && intMode != INT_MISSION_RESULT &&
	    !gInputManager().debugManager().debugMappingsAllowed())
	{
		debug(LOG_INFO, "PlayerHasLost Or Won");
		intResetInterface(true, false);
		return INT_QUIT;
	}
	return result;
}

void intDisplayWidgets()
{
	// The design and intelligence screens stand over a still capture of the world (it does nothing while one is held).
	if ((intMode == INT_DESIGN || intMode == INT_INTELLIGENCE) && !bMultiPlayer && !bInTutorial)
		screenWantsDumpRequest();
	// Over the design screen (and the tutorial's intelligence screen) the console shows even while the world waits.
	if (!bMultiPlayer && (intMode == INT_DESIGN || (intMode == INT_INTELLIGENCE && bInTutorial)))
		drawConsoleMessages();
	// Stays false while the game update is paused, which hides the radar. The flag is passed to
	// the radar widget before the screen is drawn, so it takes effect in the same frame.
	bool showRadar = false;
	if (!gameUpdatePaused())
	{
		// The proximity messages show as the world view's blips; their buttons follow the blips as the screen is
		// drawn below.
		showRadar = radarVisible();
		removeTimedOutBeacons();
		drawConsoleMessages();
	}
	if (std::shared_ptr<WIDGET> radar = getRadarWidget())
	{
		radar->show(showRadar);
	}
	if (psWScreen)
	{
		widgDisplayScreen(psWScreen);
	}
	// Drawn last so that the dialog lies over the other widgets.
	if (bLoadSaveDialogUp)
	{
		displayLoadSaveScreen();
	}
}

// The hub of the in-game interface: its life with each level, the open panel and the mode, the reset that
// closes every panel, and the coalesced refresh of the open panel.
#include "src/hci/hci.h"
#include "src/hci/chatdialog.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/resource.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/replay.h"
#include "lib/sdl/displayscale.h"
#include "lib/sound/audio_id.h"
#include "lib/widget/listwidget.h"
#include "lib/widget/screen.h"
#include "lib/widget/tip.h"
#include "src/hci/build.h"
#include "src/hci/buildplacement.h"
#include "src/hci/deliverymove.h"
#include "src/hci/design.h"
#include "src/hci/groups.h"
#include "src/hci/hcisettings.h"
#include "src/hci/ingameop.h"
#include "src/hci/intelscreen.h"
#include "src/hci/intforms.h"
#include "src/hci/intorder.h"
#include "src/hci/multimenu.h"
#include "src/hci/objects_stats.h"
#include "src/hci/replaycontrols.h"
#include "src/hci/reticule.h"
#include "src/hci/transporterforms.h"
#include "src/input/inputmanager.h"
#include "src/input/keybind.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/quickchat.h"
#include "src/objects/droid.h"
#include "src/objects/gamemode.h"
#include "src/objects/gamesettings.h"
#include "src/objects/missionlists.h"
#include "src/objects/objmem.h"
#include "src/screens/guidetopics.h"
#include "src/screens/missionresult.h"
#include "src/script/scriptevents.h"
#include "src/stats/availability.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurestats.h"
#include "src/structure/transporter.h"

#include <algorithm>
#include <optional>
#include <vector>

// Keeps one interface mode at a time and moves between modes by way of a reset. Opening a
// different panel first calls intResetInterface, which reads the old mode to know what to undo, so
// the new mode is recorded only afterwards. Object panels are run by a controller, which is stored
// once it has shown itself. Changes elsewhere in the game merely raise flags, and
// intDoScreenRefresh later does the rebuilding once for all of them. The groups bar stands beside
// the panels and is attached, hidden or dropped on its own.
std::shared_ptr<BaseObjectsController> interfaceController;
// Not owned. A reset clears it, and intInformInterfaceObjectRemoved must be told when the unit
// goes, or this would dangle.
DROID *psSelectedBuilder = nullptr;
BASE_STATS *psPositionStats = nullptr;
bool editPlacementActive = false;
bool powerBarUp = false;

namespace
{
// Raised by any number of requests and cleared by one rebuild, so ten requests between two runs
// cost one.
bool refreshPending = false;
bool refreshing = false;
// Separate from refreshPending, so the groups bar can be recounted without rebuilding the open
// panel.
bool groupsChanged = false;
bool secondaryWindowUp = false;
uint32_t keyButtonMapping = 0;
std::vector<IntervalFunction> intervalFunctions;

bool screenHas(uint32_t id)
{
	return psWScreen && widgGetFromID(psWScreen, id) != nullptr;
}

// A closing panel form keeps its id until its animation ends: the one that replaced it may share it, and both go.
void deleteIfPresent(uint32_t id)
{
	while (WIDGET *widget = psWScreen ? widgGetFromID(psWScreen, id) : nullptr)
	{
		widgDelete(widget);
	}
}

// The panel forms with that id among the root form's children.
std::vector<std::shared_ptr<WIDGET>> panelForms(uint32_t id)
{
	// A copy of the owning pointers: callers can delete forms while walking the result without
	// disturbing the child list or losing the form in hand.
	std::vector<std::shared_ptr<WIDGET>> forms;
	if (psWScreen && psWScreen->psForm)
	{
		for (const auto &child : psWScreen->psForm->children())
		{
			if (child->id == id)
			{
				forms.push_back(child);
			}
		}
	}
	return forms;
}

// Starts the closing animation of the panel form with that id; one already closing is left to finish.
void closePanelForm(uint32_t id)
{
	for (const auto &widget : panelForms(id))
	{
		auto *form = dynamic_cast<IntFormAnimated *>(widget.get());
		if (form == nullptr)
		{
			widgDelete(widget.get());
		}
		else if (!form->isClosing())
		{
			form->closeAnimateDelete();
		}
	}
}

void hidePowerBarUnlessUp()
{
	if (!powerBarUp && screenHas(IDINT_POWER_BAR))
	{
		widgHide(psWScreen, IDINT_POWER_BAR);
	}
}
} // namespace

uint32_t intTakeKeyButtonMapping()
{
	// Read and cleared together, so an id is handed out once; 0 means that none is waiting.
	const uint32_t id = keyButtonMapping;
	keyButtonMapping = 0;
	return id;
}

std::vector<IntervalFunction> &intIntervalFunctions()
{
	// The live list, not a copy. Adding a function while a caller walks it may move the elements
	// and invalidate the caller's iterators.
	return intervalFunctions;
}

bool intSelectedPlayerIsSpectator()
{
	// The index is checked before the list is read, so a number beyond the seats counts as no
	// spectator, as does a game that is not multiplayer.
	return bMultiPlayer && selectedPlayer < NetPlay.players.size() && NetPlay.players[selectedPlayer].isSpectator;
}

bool intSelectedPlayerIsSpectatorBounded()
{
	return intSelectedPlayerIsSpectator();
}

// Gives up with false as soon as the images or the power bar cannot be made. The screen is created
// before the power bar, which is looked up on it.
bool intInitialise()
{
	tooltipSetTextColour(pal_Colours[21]);
	widgSetSounds(widgetAudioBeep, ID_SOUND_BEEP3, ID_SOUND_BEEP4, ID_SOUND_BUILD_FAIL);
	designTemplateList.clear();
	psSelectedBuilder = nullptr;
	if (!intInitialiseImages())
	{
		debug(LOG_ERROR, "Failed to initialize interface graphics");
		return false;
	}
	psWScreen = W_SCREEN::make();
	// The capture of the world that stands behind the design, intelligence and result screens is the last game's:
	// a request left pending (a result screen that never closed) would capture this game's first frame and show it
	// frozen in place of the world.
	screenClearDumpRequest();
	if (getMainGameStatus() == GS_NORMAL && !intAddPower())
	{
		debug(LOG_ERROR, "Couldn't create power Bar widget(Out of memory ?)");
		return false;
	}
	intMode = INT_NORMAL;
	// Every player may demolish, outside the tutorial which hands it out itself.
	if (!bInTutorial && !asStructureStats.empty())
	{
		for (size_t i = 0; i < asStructureStats.size() && i < structureAvailabilityCount; ++i)
		{
			if (asStructureStats[i].type != REF_DEMOLISH)
			{
				continue;
			}
			for (int player = 0; player < MAX_PLAYERS; ++player)
			{
				if (structureAvailability[player] != nullptr)
				{
					structureAvailability[player][i] = ITEM_AVAILABLE;
				}
			}
		}
	}
	BuildController::showFavorites = false;
	if (NETisReplayPlayback() && getMainGameStatus() == GS_NORMAL)
	{
		createReplayControllerOverlay();
	}
	intAddIntervalFunction({[]
	                        {
		                        // The players list has 23 seats: a seat number it does not hold counts as no
		                        // spectator instead of being read past the list's end.
		                        const bool spectating = realSelectedPlayer < NetPlay.players.size() &&
		                                                selectedPlayer < NetPlay.players.size() &&
		                                                NetPlay.players[realSelectedPlayer].isSpectator &&
		                                                NetPlay.players[selectedPlayer].isSpectator;
		                        // An overlay in the range below stays only when both the real and
		                        // the selected player are spectators.
		                        if (spectating)
		                        {
			                        return;
		                        }
		                        std::shared_ptr<W_SCREEN> prune;
		                        widgForEachOverlayScreen(
		                            [&prune](const std::shared_ptr<W_SCREEN> &screen, uint16_t zOrder)
		                            {
			                            if (zOrder >= 65530 && zOrder <= 65532)
			                            {
				                            prune = screen;
				                            return false;
			                            }
			                            return true;
		                            });
		                        // Unregistered after the walk, so the list of overlays does not
		                        // change under the loop. One goes per run; another would follow at
		                        // the next.
		                        if (prune)
		                        {
			                        widgUnregisterOverlayScreen(prune);
		                        }
	                        },
	                        2000, 0});
	// Each game starts with its own team quick chat recipients and no one held back by the spam limit.
	quickChatInitialise();
	return true;
}

// Panels are taken down before the screen and the controller are released. Globals are put back
// here too, because intInitialise sets only part of them: without the clearing below, its interval
// function would be in the list twice after the next start.
void interfaceShutDown()
{
	intRemoveIntelMapImmediately();
	removeReplayControllerOverlay();
	chatDialogShutDown();
	closeGameGuide();
	allowOtherKeyPresses = true;
	intRemoveOrderImmediately();
	groupsUI.reset();
	psWScreen.reset();
	interfaceController.reset();
	designTemplateList.clear();
	clearFaceTexts();
	IntImages = nullptr;
	intervalFunctions.clear();
	reticuleUp = false;
	for (RETBUTSTATS &button : reticuleButtonStates)
	{
		button = RETBUTSTATS();
	}
	for (RETICULE_ENABLED &entry : ReticuleEnabled)
	{
		entry.enabled = false;
	}
	powerBarUp = false;
	psSelectedBuilder = nullptr;
	psPositionStats = nullptr;
	refreshPending = false;
	intMode = INT_NORMAL;
	objMode = IOBJ_NONE;
}

void intScreenSizeDidChange(int oldWidth, int oldHeight, int newWidth, int newHeight)
{
	if (psWScreen)
	{
		psWScreen->screenSizeDidChange(oldWidth, oldHeight, newWidth, newHeight);
	}
}

// The close button and the list go at once, while the form stays until its closing animation ends.
// From then on intPanelFormUp no longer counts it as up.
void intRemoveStats()
{
	deleteIfPresent(IDINT_STATS_CLOSE);
	deleteIfPresent(IDINT_STATS_LIST);
	secondaryWindowUp = false;
	closePanelForm(IDINT_STATS_FORM);
}

bool intPanelFormUp(uint32_t id)
{
	for (const auto &widget : panelForms(id))
	{
		auto *form = dynamic_cast<IntFormAnimated *>(widget.get());
		if (form == nullptr || !form->isClosing())
		{
			return true;
		}
	}
	return false;
}

void intRemoveStatsNoAnim()
{
	deleteIfPresent(IDINT_STATS_CLOSE);
	deleteIfPresent(IDINT_STATS_LIST);
	deleteIfPresent(IDINT_STATS_FORM);
	secondaryWindowUp = false;
}

// Undoes the current mode and ends in INT_NORMAL with the groups bar brought back if it is
// enabled. The steps test the mode as it stood on entry, so intMode may change only after the last
// of them. Asking for animation is no guarantee: with widget input disabled, the panels still go
// at once.
void intResetInterface(bool noAnimation, bool keepMissionResult)
{
	// The panels' closing animations need the widgets to run.
	const bool panelsAtOnce = noAnimation || !widgGetInputEnabled();
	if (reticuleUp && psWScreen)
	{
		// Releases a button that was locked down when its panel opened, such as the design button.
		// The loop relies on consecutive button ids, and the type test makes the cast valid.
		for (uint32_t id = IDINT_RET_BUILD; id <= IDINT_RET_COMMANDERS; ++id)
		{
			if (WIDGET *button = widgGetFromID(psWScreen, id))
			{
				if (button->type == WIDG_BUTTON)
				{
					static_cast<W_BUTTON *>(button)->unlock();
				}
			}
		}
	}
	if (intMode == INT_INTELLIGENCE && !bMultiPlayer)
	{
		resumeGameTime();
	}
	if (intMode == INT_DESIGN)
	{
		// Takes back the input state that intOpenDesign pushed; the two must stay paired, or the
		// contexts made inactive there would not come back.
		gInputManager().contexts().popState();
		triggerEvent(TRIGGER_DESIGN_QUIT);
	}
	psSelectedBuilder = nullptr;
	// Only the build-site choice ends here. IOBJ_DEMOLISH survives a reset until
	// intDemolishCancel, a new controller or the shutdown changes it.
	if ((intMode == INT_OBJECT || intMode == INT_STATS) && objMode == IOBJ_BUILD_SITE)
	{
		objMode = IOBJ_NONE;
	}
	cancelPlacement();
	if (panelsAtOnce)
	{
		intRemoveOrderImmediately();
		intRemoveStatsNoAnim();
		deleteIfPresent(IDINT_OBJECT_LIST);
		deleteIfPresent(IDINT_OBJECT_FORM);
		hidePowerBarUnlessUp();
		// Only an open options menu is taken down: taking it down resumes the game it paused, and every new
		// controller resets this way, which must not resume a game the player paused.
		if (InGameOpUp)
		{
			removeInGameOptions();
		}
		intRemoveMultiMenuAtOnce();
		intRemoveIntelMapImmediately();
		intRemoveTransporterForms(true);
	}
	else
	{
		intCloseOrderPanel();
		intRemoveStats();
		deleteIfPresent(IDINT_OBJECT_LIST);
		closePanelForm(IDINT_OBJECT_FORM);
		hidePowerBarUnlessUp();
		intRemoveMultiMenu();
		intRemoveIntelMap();
		intCloseTransporterForms(true);
	}
	if (intMode == INT_MISSION_RESULT && !keepMissionResult)
	{
		intCloseMissionResult();
	}
	if (intMode == INT_DESIGN)
	{
		intCloseDesignScreen();
	}
	hidePowerBarUnlessUp();
	if (interfaceController)
	{
		// The controller is told while it is still held, since the next line may release the last
		// reference to it.
		interfaceController->prepareToClose();
		interfaceController.reset();
	}
	secondaryWindowUp = false;
	refreshPending = false;
	intMode = INT_NORMAL;
	intShowGroupSelectionMenu();
}

namespace
{
std::optional<size_t> listPage(uint32_t id)
{
	auto *list = psWScreen ? dynamic_cast<ListTabWidget *>(widgGetFromID(psWScreen, id)) : nullptr;
	// Empty when there is no such list, which setListPage takes as leaving the page alone.
	return list ? std::optional<size_t>(list->currentPage()) : std::nullopt;
}

void setListPage(uint32_t id, std::optional<size_t> page)
{
	auto *list = psWScreen ? dynamic_cast<ListTabWidget *>(widgGetFromID(psWScreen, id)) : nullptr;
	if (list != nullptr && page)
	{
		list->setCurrentPage(*page);
	}
}

// An object form open without a controller keeps its pages and the delivery point being moved across a refresh.
void refreshObjectFormWithoutController()
{
	WIDGET *objectForm = psWScreen ? widgGetFromID(psWScreen, IDINT_OBJECT_FORM) : nullptr;
	if (objectForm == nullptr || !objectForm->visible())
	{
		return;
	}
	const std::optional<size_t> objectPage = listPage(IDINT_OBJECT_LIST);
	const bool statsUp = screenHas(IDINT_STATS_FORM);
	const std::optional<size_t> statsPage =
	    intMode == INT_STATS && statsUp ? listPage(IDINT_STATS_LIST) : std::nullopt;
	if (statsUp)
	{
		intRemoveStatsNoAnim();
	}
	FLAG_POSITION *movingPoint = nullptr;
	ASSERT(selectedPlayer < MAX_PLAYERS, "Not supported selectedPlayer: %u", selectedPlayer);
	if (selectedPlayer < MAX_PLAYERS)
	{
		for (FLAG_POSITION *flag : apsFlagPositions[selectedPlayer])
		{
			if (flag->selected)
			{
				movingPoint = flag;
				break;
			}
		}
	}
	const bool orderWasUp = intMode == INT_COMMANDERS && screenHas(IDINT_ORDER_FORM);
	setListPage(IDINT_OBJECT_LIST, objectPage);
	setListPage(IDINT_STATS_LIST, statsPage);
	if (movingPoint != nullptr)
	{
		startDeliveryPosition(movingPoint);
	}
	if (intMode == INT_COMMANDERS && !orderWasUp && screenHas(IDINT_ORDER_FORM))
	{
		intRemoveOrderImmediately();
	}
}
} // namespace

void intRefreshRequest()
{
	refreshPending = true;
}

bool intIsRefreshing()
{
	return refreshing;
}

void intDoScreenRefresh()
{
	// Does not depend on refreshPending, so the counts are brought up to date with no panel open.
	// While the bar is disabled the flag stays raised and the recount waits.
	if (groupsChanged && getGroupsMenuEnabled())
	{
		if (groupsUI)
		{
			groupsUI->updateData();
		}
		groupsChanged = false;
	}
	if (!refreshPending)
	{
		return;
	}
	// Lets code called during the rebuild learn from intIsRefreshing that it runs inside one.
	refreshing = true;
	if (interfaceController)
	{
		interfaceController->refresh();
	}
	else if (intMode == INT_OBJECT || intMode == INT_STATS || intMode == INT_COMMANDERS || intMode == INT_ORDER ||
	         intMode == INT_TRANSPORTER)
	{
		refreshObjectFormWithoutController();
	}
	intRefreshTransporter();
	intRefreshOrderPanel();
	refreshing = false;
	refreshPending = false;
}

void setController(const std::shared_ptr<BaseObjectsController> &controller)
{
	// For a spectator or a null controller nothing happens, and the open panel stays.
	if (intSelectedPlayerIsSpectator() || selectedPlayer >= MAX_PLAYERS || !controller)
	{
		return;
	}
	// Has to come before showInterface: the reset removes the object and stats forms and drops the
	// stored controller, so run later it would take down the new panel.
	intResetInterface(true, false);
	if (controller->showInterface())
	{
		intMode = controller->interfaceMode();
		objMode = controller->objectMode();
		interfaceController = controller;
	}
	else
	{
		debug(LOG_ERROR, "Failed to show interface");
		// A failed attempt may have left some widgets behind; the second reset clears the panel
		// forms again.
		intResetInterface(true, false);
	}
}

void intObjectSelected(BASE_OBJECT *psObj)
{
	if (psObj == nullptr)
	{
		intResetInterface(false, false);
		return;
	}
	// Comes before the resets below: with widget input disabled, intResetInterface would remove
	// the panels at once instead of letting them animate.
	widgSetInputEnabled(true);
	if (psObj->type == OBJ_DROID)
	{
		// With the order panel already up, a further unit is handed to it without a reset, so the
		// panel does not close and reopen.
		const bool wasUp = intOrderPanelUp();
		if (!wasUp)
		{
			intResetInterface(false, false);
		}
		// A panel that could not be made leaves the normal mode standing: no order mode without its panel.
		if (intAddOrder(psObj) && !wasUp)
		{
			intMode = INT_ORDER;
		}
	}
	else if (psObj->type == OBJ_STRUCTURE)
	{
		auto *structure = static_cast<STRUCTURE *>(psObj);
		// In demolish mode a building does not open its panel, and neither does one that is not
		// yet completed; both end in the plain reset.
		if (objMode != IOBJ_DEMOLISH && structure->status == STATUS_BUILT && structure->isFactory())
		{
			setController(makeManufactureController());
		}
		else if (objMode != IOBJ_DEMOLISH && structure->status == STATUS_BUILT && structure->pStructureType &&
		         structure->pStructureType->type == REF_RESEARCH)
		{
			setController(makeResearchController());
		}
		else
		{
			intResetInterface(false, false);
		}
	}
}

// The design button's click ignores spectators itself; a script opening the screen does not.
void intOpenDesign()
{
	if (selectedPlayer >= MAX_PLAYERS)
	{
		return;
	}
	// If the design screen is already open, this reset also pops its input state, so the push
	// below does not stack a second one.
	intResetInterface(true, false);
	if (screenHas(IDINT_RET_DESIGN))
	{
		// Locked after the reset, which would have unlocked the button again.
		widgSetButtonState(psWScreen, IDINT_RET_DESIGN, WBUT_CLICKLOCK);
	}
	if (!intSelectedPlayerIsSpectatorBounded())
	{
		intShowPowerBar();
	}
	intAddDesign(false);
	intMode = INT_DESIGN;
	// Pushed before the contexts are made inactive, so that the pop in intResetInterface brings
	// back the state from before.
	gInputManager().contexts().pushState();
	gInputManager().contexts().makeAllInactive();
}

void intOpenIntelligence()
{
	if (intMode == INT_INTELLIGENCE)
	{
		return;
	}
	intResetInterface(false, false);
	// The reset has just brought the bar back, so it can be hidden only after that.
	intHideGroupsBar();
	intMode = INT_INTELLIGENCE;
	if (screenHas(IDINT_RET_INTELLIGENCE))
	{
		widgSetButtonState(psWScreen, IDINT_RET_INTELLIGENCE, WBUT_CLICKLOCK);
	}
	if (!intSelectedPlayerIsSpectatorBounded())
	{
		intShowPowerBar();
	}
	intAddIntelligenceScreen();
}

bool intShowTransporter(DROID *transporter, bool onMission)
{
	// While the transporter flies, nothing is opened and the current panel stays, yet the caller
	// still gets true.
	if (transporter != nullptr && transporterFlying(transporter))
	{
		return true;
	}
	intResetInterface(false, false);
	const bool shown = intAddTransporter(transporter, onMission);
	intMode = INT_TRANSPORTER;
	return shown;
}

void intInformInterfaceObjectRemoved(const BASE_OBJECT *psObj)
{
	if (psObj != nullptr && psObj == psSelectedBuilder)
	{
		debug(LOG_INFO, "Selected builder removed");
		psSelectedBuilder = nullptr;
	}
	intOrderObjectRemoved(psObj);
}

void intResearchFinished(STRUCTURE *psStructure)
{
	ASSERT_OR_RETURN(, psStructure != nullptr, "Invalid structure pointer");
	intRefreshRequest();
}

void intAlliedResearchChanged()
{
	// Only an open research panel is rebuilt for this; other modes are spared the work.
	if ((intMode == INT_OBJECT || intMode == INT_STATS) && objMode == IOBJ_RESEARCH)
	{
		intRefreshRequest();
	}
}

void intStartStructurePosition(DROID *builder, BASE_STATS *stats)
{
	// A reset would clear the builder again, so a panel that has to close must do so before this
	// call.
	psSelectedBuilder = builder;
	psPositionStats = stats;
	init3DBuilding(stats, nullptr, nullptr);
}

bool intBuildSelectMode()
{
	return objMode == IOBJ_BUILD_SITE;
}

bool intDemolishSelectMode()
{
	return objMode == IOBJ_DEMOLISH;
}

void intDemolishCancel()
{
	if (objMode == IOBJ_DEMOLISH)
	{
		objMode = IOBJ_NONE;
	}
}

unsigned intNumSelectedDroids(DROID_TYPE type)
{
	if (selectedPlayer >= MAX_PLAYERS)
	{
		return 0;
	}
	return static_cast<unsigned>(std::count_if(apsDroidLists[selectedPlayer].begin(),
	                                           apsDroidLists[selectedPlayer].end(),
	                                           [type](const DROID *d) { return d->selected && d->droidType == type; }));
}

StructureList *currentPlayerStructureList()
{
	if (selectedPlayer >= MAX_PLAYERS)
	{
		return nullptr;
	}
	// Points to the live list, not a copy: off world it is the one held in mission. A player
	// number out of range gave null above, so callers must test the result.
	return missionIsOffworld() ? &mission.apsStructLists[selectedPlayer] : &apsStructLists[selectedPlayer];
}

void setSecondaryWindowUp(bool up)
{
	secondaryWindowUp = up;
}

bool isSecondaryWindowUp()
{
	return secondaryWindowUp;
}

bool intCoordInSecondaryWindow(int x, int y)
{
	const int height = widgScreenHeight();
	// A fixed box measured from the bottom edge, borders included: on a screen 768 high it covers
	// x 6 to 137 and y 332 to 631.
	return secondaryWindowUp && x >= 6 && x <= 137 && y >= height - 436 && y <= height - 137;
}

void setKeyButtonMapping(uint32_t id)
{
	// There is one slot: an id set before intTakeKeyButtonMapping has run replaces the earlier
	// one.
	keyButtonMapping = id;
}

void intAddIntervalFunction(IntervalFunction function)
{
	// The function stays until interfaceShutDown empties the list, and adding it twice stores it
	// twice.
	intervalFunctions.push_back(std::move(function));
}

namespace
{
void deleteGroupsBar()
{
	if (screenHas(IDINT_GROUPS_FORM))
	{
		widgDelete(psWScreen, IDINT_GROUPS_FORM);
	}
	// Without this, intShowGroupSelectionMenu would attach the old bar again instead of building a
	// new one.
	groupsUI.reset();
}
} // namespace

bool intShowGroupSelectionMenu()
{
	if (!psWScreen)
	{
		return true;
	}
	if (!getGroupsMenuEnabled() || intSelectedPlayerIsSpectatorBounded())
	{
		deleteGroupsBar();
		return true;
	}
	if (!screenHas(IDINT_GROUPS_FORM))
	{
		// A bar that exists but is not on the screen is attached again as it is. A new one has no
		// counts yet, so the flag asks intDoScreenRefresh for the first recount.
		if (!groupsUI)
		{
			groupsUI = GroupsForum::make();
			groupsUI->initialize();
			groupsChanged = true;
		}
		psWScreen->psForm->attach(groupsUI);
	}
	groupsUI->show();
	return true;
}

void intHideGroupsBar()
{
	if (screenHas(IDINT_GROUPS_FORM))
	{
		widgHide(psWScreen, IDINT_GROUPS_FORM);
	}
	if (intSelectedPlayerIsSpectatorBounded())
	{
		deleteGroupsBar();
	}
}

void intShowGroupsBar()
{
	if (screenHas(IDINT_GROUPS_FORM))
	{
		// Reveals a bar already on the screen; unlike intShowGroupSelectionMenu it never makes
		// one.
		widgReveal(psWScreen, IDINT_GROUPS_FORM);
	}
}

void intHideInGameOptionsButton()
{
	if (screenHas(IDINT_OPTIONS_BUTTON))
	{
		widgHide(psWScreen, IDINT_OPTIONS_BUTTON);
	}
}

void intNotifyGroupsChanged(std::optional<uint8_t> group)
{
	if (!groupsUI)
	{
		return;
	}
	groupsChanged = true;
	// With 255 or no group given, the counts are still redone but the page stays where it is.
	if (group && *group != 255)
	{
		groupsUI->updateSelectedGroup(*group);
	}
}

void intGroupsChanged()
{
	if (groupsUI)
	{
		// Skipped without a bar, as a new one raises the flag itself when it is made.
		groupsChanged = true;
	}
}

void intGroupDamaged(uint8_t group, uint64_t damage, bool unitKilled)
{
	if (groupsUI)
	{
		// Goes straight into the group's record without a recount; the button picks it up at its
		// next draw. A number of 10 or more is ignored there.
		groupsUI->addGroupDamageForCurrentTick(group, damage, unitKilled);
	}
}

void intNotifyGroupChange(const DROID *)
{
	// The commander panel lists the groups' sizes; it is rebuilt on the next run.
	if (psWScreen != nullptr && intMode == INT_COMMANDERS)
	{
		intRefreshRequest();
	}
}

void intCommanderGroupDamaged(const DROID *commander, uint64_t damage, bool unitKilled)
{
	if (groupsUI)
	{
		groupsUI->addCommanderGroupDamageForCurrentTick(commander, damage, unitKilled);
	}
}

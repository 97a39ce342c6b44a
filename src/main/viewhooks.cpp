// Start-up subscribes the view, the interface and the front end to what game control tells and asks of them.
#include "src/main/viewhooks.h"

#include "lib/widget/screen.h"

#include "src/comms/console.h"
#include "src/comms/notifications.h"
#include "src/control/viewhooks.h"
#include "src/debug/debuggerwindow.h"
#include "src/debug/scriptdebugger.h"
#include "src/display/effects.h"
#include "src/hci/buildplacement.h"
#include "src/hci/camerainput.h"
#include "src/hci/deliverymove.h"
#include "src/hci/hci.h"
#include "src/hci/hcisettings.h"
#include "src/hci/ingameop.h"
#include "src/hci/intelscreen.h"
#include "src/hci/interfaceflags.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/intforms.h"
#include "src/hci/missiontimer.h"
#include "src/hci/proximity.h"
#include "src/hci/radar.h"
#include "src/hci/reticule.h"
#include "src/hci/transporterforms.h"
#include "src/hci/transportertimer.h"
#include "src/hci/viewzoom.h"
#include "src/hci/worldmouse.h"
#include "src/input/context.h"
#include "src/input/inputmanager.h"
#include "src/input/keybind.h"
#include "src/input/keyfunctions.h"
#include "src/main/configuration.h"
#include "src/main/frontendstate.h"
#include "src/multiplay/cmdinterface.h"
#include "src/multiplay/roommessages.h"
#include "src/scene/atmos.h"
#include "src/scene/camera.h"
#include "src/scene/cameraview.h"
#include "src/scene/display3d.h"
#include "src/scene/sceneswitches.h"
#include "src/scene/skybox.h"
#include "src/scene/terrain.h"
#include "src/scene/tilelevels.h"
#include "src/scene/vexcam.h"
#include "src/screens/guidetopics.h"
#include "src/screens/lobbyscreen/chatbox.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/screens/missionresult.h"
#include "src/screens/onlookerwidgets.h"
#include "src/script/scriptmanager.h"
#include "src/titleui/challenge.h"
#include "src/titleui/frontend.h"
#include "src/screens/guidetopics.h"
#include "src/screens/joiningscreen/joiningscreen.h"
#include "src/screens/lobbyscreen/lobbymappreview.h"
#include "src/screens/lobbyscreen/mapchooser.h"
#include "src/screens/missionresult.h"
#include "src/screens/netpregamescreen/netpregamescreen.h"
#include "src/screens/onlookerwidgets.h"

#include <memory>

// Fills the single ViewHooks table that viewHooks() hands out, so code that knows only that table
// can reach the screens, radar, console, scene and lobby. An entry is either a function's own
// address or a small lambda without captures. Nothing but viewHooks() runs during installation:
// the lambdas read globals such as psWScreen and currentTitleUI when they are called, so this may
// run before any screen exists. Those that use psWScreen test it for null first. The lobby entries
// receive a VxLobbyRules and go through lobbyScreenOf() to the screen that belongs to it. Running
// this again simply assigns the same entries once more.
void installViewHooks()
{
	// Must stay a reference: the assignments below have to land in the shared table, and a copy
	// would be lost when this function returns.
	ViewHooks &hooks = viewHooks();
	// The front end and start-up.
	hooks.switchToTitleMode = switchToTitleMode;
	hooks.showLoadingScreen = showLoadingScreen;
	hooks.displayGameOver = displayGameOver;
	// Calling by name inside a lambda lets the compiler fill in default arguments and pick an
	// overload, which a bare function address cannot do. The caller of the hook sees a call
	// without arguments or result. The other thin wrappers below have the same effect.
	hooks.reloadMPConfig = [] { reloadMPConfig(); };
	hooks.commandInterfaceActive = cmdInterfaceIsActive;
	hooks.intInitialise = intInitialise;
	// frontendShutdown() calls this function and then resets psWScreen itself, so do not take this
	// hook alone as proof that interfaceScreenUp has turned false.
	hooks.interfaceShutDown = interfaceShutDown;
	// Evaluated at each call. Once frontendShutdown() has reset psWScreen the answer is false
	// until another interface screen is made.
	hooks.interfaceScreenUp = [] { return psWScreen != nullptr; };
	hooks.intAddReticule = [] { intAddReticule(); };
	hooks.intRemoveReticule = intRemoveReticule;
	hooks.intAddRadarWidget = [] { intAddRadarWidget(); };
	hooks.intNotifyGroupsChanged = [] { intNotifyGroupsChanged(); };
	hooks.setFormAudioIds = setFormAudioIds;
	hooks.setGroupsMenuEnabled = setGroupsMenuEnabled;
	// Only the two flags change here. No form is closed or deleted, so widgets that are still up
	// have to be dealt with separately.
	hooks.clearInGameMenuFlags = []
	{
		InGameOpUp = false;
		isInGamePopupUp = false;
	};
	hooks.radarInitVars = radarInitVars;
	hooks.InitRadar = InitRadar;
	hooks.shutdownRadar = shutdownRadar;
	// Sets both flags together, so a caller cannot leave the radar shown but not permitted, or the
	// reverse. It creates no widget; intAddRadarWidget is the hook for that.
	hooks.showAndPermitRadar = []
	{
		radarOnScreen = true;
		radarPermitted = true;
	};
	hooks.cancelPlacement = cancelPlacement;
	hooks.initPlacementModule = initPlacementModule;
	hooks.cancelDeliveryReposition = cancelDeliveryReposition;
	hooks.startScreenFadeIn = startScreenFadeIn;
	hooks.resetScrollState = resetScrollState;
	hooks.initSceneView = initSceneView;
	hooks.shutdownSceneView = shutdownSceneView;
	// systemShutdown() runs the same function before it shuts down the graphics context, because
	// GPU objects have to be released while their context still exists.
	hooks.releaseSceneGpuObjects = releaseSceneGpuObjects;
	hooks.shutdownTerrain = shutdownTerrain;
	hooks.shutdownTileLevels = [] { shutdownTileLevels(); };
	hooks.resetStructureEffectTimes = resetStructureEffectTimes;
	// Works one way only: game control can switch the range display off through this hook, but not
	// on.
	hooks.hideWeaponRanges = [] { showWeaponRanges = false; };
	hooks.initConsoleMessages = initConsoleMessages;
	hooks.setConsoleDisplayEnabled = setConsoleDisplayEnabled;
	hooks.shutdownGameGuide = shutdownGameGuide;
	hooks.specLayerRemove = [] { specLayerRemove(); };
	hooks.intCloseMissionResult = intCloseMissionResult;
	hooks.resetInputContexts = [] { gInputManager().contexts().resetStates(); };
	// Passes the same arguments as frontendInitialise(), so a reset asked for by game control and
	// one made when the front end starts go through the same path. Change both together.
	hooks.resetKeyMappings = [] { gInputManager().resetMappings(false, keyFunctionConfiguration()); };
	hooks.activateDebugKeyContext = []
	{
		// Touches the DEBUG_MISC context alone. The deactivating hook below is its exact
		// counterpart, and repeating either one just sets the same state again.
		gInputManager().contexts().set(InputContext::DEBUG_MISC, InputContext::State::ACTIVE);
	};
	hooks.deactivateDebugKeyContext = []
	{
		gInputManager().contexts().set(InputContext::DEBUG_MISC, InputContext::State::INACTIVE);
	};
	hooks.setTitleLoopFirstFrame = [] { setTitleLoopFirstFrame(); };
	hooks.challengeGameShutdown = challengeGameShutdown;

	// The interface: panels, the reticule, the radar, the mouse's world actions.
	hooks.intShowInterfaceCall = intShowInterfaceCall;
	hooks.intHideInterfaceCall = intHideInterfaceCall;
	hooks.intResetInterface = intResetInterface;
	hooks.intHideInGameOptionsButton = intHideInGameOptionsButton;
	hooks.setReticuleStats = setReticuleStats;
	hooks.intShowReticuleWidget = intShowReticuleWidget;
	hooks.setReticuleButtonFlash = setReticuleButtonFlash;
	hooks.stopReticuleButtonFlash = stopReticuleButtonFlash;
	hooks.intUpdateResearchButtonFlash = intUpdateResearchButtonFlash;
	// The lambda returns the flag's value at the moment of the call. Callers get a copy, so they
	// can ask about the screen but cannot change the flag through the hook.
	hooks.missionResultScreenUp = []() { return missionResultScreenUp; };
	hooks.radarZoomLevel = radarZoomLevel;
	hooks.SetRadarZoom = SetRadarZoom;
	hooks.resizeRadar = []() { resizeRadar(); };
	hooks.cancelMouseInteraction = cancelMouseInteraction;
	hooks.kf_ResetExtractorJump = kf_ResetExtractorJump;
	hooks.revealAllForSpectator = revealAllForSpectator;
	hooks.intAddProximityButton = intAddProximityButton;
	hooks.intRemoveProximityButton = intRemoveProximityButton;
	hooks.displayNewIntelMessage = displayNewIntelMessage;
	hooks.startZoomAnimation = startZoomAnimation;
	hooks.intAddMissionTimer = intAddMissionTimer;
	hooks.intAddMissionTimerIfNeeded = intAddMissionTimerIfNeeded;
	hooks.intRemoveMissionTimer = intRemoveMissionTimer;
	hooks.intRemoveMissionTimers = intRemoveMissionTimers;
	hooks.intRebuildMissionTimers = intRebuildMissionTimers;
	hooks.missionUpdateTimerColour = missionUpdateTimerColour;
	hooks.missionClearStartSound = missionClearStartSound;
	hooks.intAddTransporterTimer = intAddTransporterTimer;
	hooks.intRemoveTransporterTimer = intRemoveTransporterTimer;
	hooks.intResetTransporterTimer = [](DROID *psTransporter)
	{
		// Without an interface screen there is no timer to reset, so the call quietly does
		// nothing.
		if (psWScreen != nullptr)
		{
			// The label is handed the bare droid pointer, which carries no ownership: this hook
			// does nothing to keep the droid alive.
			widgSetUserData(psWScreen, IDTRANS_TIMERLABEL, psTransporter);
			// The form is looked up first, so its state is set to 0 only when it is really on the
			// screen.
			if (widgGetFromID(psWScreen, IDTRANS_TIMERFORM) != nullptr)
			{
				widgSetButtonState(psWScreen, IDTRANS_TIMERFORM, 0);
			}
		}
	};
	hooks.intDeleteTransporterLaunchButton = intDeleteTransporterLaunchButton;
	// Each call builds a fresh DebugInterface and passes it on as a shared pointer, so nothing
	// here has to free it. The second argument is a callback that does nothing, so game control is
	// not told anything through it.
	hooks.jsDebugOpen = [](bool readOnly)
	{ jsDebugCreate(std::make_shared<scripting_engine::DebugInterface>(), [] {}, readOnly); };
	hooks.jsDebugClose = []() { jsDebugClose(); };
	hooks.jsDebugNotifyLabelsChanged = jsDebugNotifyLabelsChanged;

	// Messages, screens and the world view.
	hooks.consoleMessage = [](const std::string &text, int justification, int player, bool team, uint32_t duration)
	{ addConsoleMessage(text, justification, player, team, duration); };
	hooks.trimLobbyConsole = []
	{
		// Strictly greater, so a console exactly at the limit loses nothing. With 12 active
		// messages and a limit of 9, three passes remove the three oldest. The loop ends only
		// because each removal lowers the count, and the limit is asked for again on every pass.
		while (activeConsoleMessageCount() > maxLobbyConsoleMessages())
		{
			removeOldestConsoleMessage();
		}
		// Runs even when the loop removed nothing, so old messages also expire in a console that
		// is below its limit.
		expireConsoleMessages();
	};
	hooks.clearConsoleLines = clearConsoleMessageLists;
	hooks.addNotification = addNotification;
	hooks.isNotificationTagPresent = isNotificationTagPresent;
	hooks.cancelOrDismissNotificationIfTag = cancelOrDismissNotificationIfTag;
	hooks.cancelOrDismissNotificationsWithTag = cancelOrDismissNotificationsWithTag;
	hooks.removeNotificationPreferencesIf = removeNotificationPreferencesIf;
	// The null test must come first, as it guards the widget lookup. dynamic_cast gives null both
	// for a missing widget and for one of another type under the same id, so either case answers
	// false.
	hooks.lobbyChatBoxShown = [] {
		return psWScreen != nullptr &&
		       dynamic_cast<ChatBoxWidget *>(widgGetFromID(psWScreen, MULTIOP_CHATBOX)) != nullptr;
	};
	hooks.showRoomMessage = [](const RoomMessage &message)
	{
		// With no interface screen or no chat box the message is dropped: this hook neither queues
		// it nor reports the loss. The pointer is looked up anew for each message and not kept, so
		// a chat box that has been rebuilt is found again.
		if (auto *chatBox =
		        psWScreen ? dynamic_cast<ChatBoxWidget *>(widgGetFromID(psWScreen, MULTIOP_CHATBOX)) : nullptr)
		{
			chatBox->displayMessage(message);
		}
	};
	hooks.lobbyChatOptionsChanged = []
	{
		if (psWScreen != nullptr)
		{
			if (auto *chat = dynamic_cast<ChatBoxWidget *>(widgGetFromID(psWScreen, MULTIOP_CHATBOX)))
			{
				chat->updateOptionsButtonState();
			}
		}
	};
	hooks.loadMapPreview = loadMapPreview;
	hooks.closeRequester = closeRequester;
	hooks.startJoiningAttempt = startJoiningAttempt;
	hooks.startJoiningAttemptFromRedirect = startJoiningAttemptFromRedirect;
	hooks.startLobbyJoiningAttempt = [](const char *playerName, const std::string &lobbyAddress,
	                                    const std::string &gameId, bool asSpectator,
	                                    const ExpectedHostProperties &expected)
	{ return startLobbyJoiningAttemptInternal(playerName, lobbyAddress, gameId, asSpectator, expected); };
	// The callback arrives by value, so it can be moved onward without another copy. After the
	// move the lambda must not use it.
	hooks.showGameStartOverlayScreen = [](std::function<void()> onClose)
	{ showGameStartOverlayScreen(std::move(onClose)); };
	hooks.runGameStartOverlayWithoutInterface = runGameStartOverlayWithoutInterface;
	hooks.closeGameStartOverlayScreen = closeGameStartOverlayScreen;
	hooks.specLayerInit = [](bool showButton) { specLayerInit(showButton); };
	hooks.addMissionResult = _intAddMissionResult;
	hooks.addGuideTopic = [](const std::string &topicId, int showFlags, const std::unordered_set<std::string> &excluded)
	{ addGuideTopic(topicId, showFlags, excluded); };
	hooks.saveLoadedGuideTopics = saveLoadedGuideTopics;
	hooks.restoreLoadedGuideTopics = restoreLoadedGuideTopics;
	hooks.getDisableGuideTopicPopups = getDisableGuideTopicPopups;
	hooks.setDisableGuideTopicPopups = setDisableGuideTopicPopups;
	hooks.getCameraState = getCameraState;
	hooks.setCameraState = setCameraState;
	hooks.resetCameraDefaults = resetCameraDefaults;
	hooks.writeFXData = writeFXData;
	hooks.restoreEffectsFromJson = restoreEffectsFromJson;
	hooks.clearAllEffects = clearAllEffects;
	hooks.centreViewOnTile = centreViewOnTile;
	hooks.camAnimateToPosition = camAnimateToPosition;
	hooks.setVexCamActive = setVexCamActive;
	hooks.changeWeather = atmosChangeWeatherType;
	hooks.setSkyBox = setSkyBox;
	hooks.resetTileLevels = avResetTileLevels;

	// The lobby screen.
	hooks.switchTitleUI = [](std::shared_ptr<VxTitleUI> screen) { switchTitleUI(std::move(screen)); };
	// Returns by value, so the caller holds its own pointer and a later switch of screens does not
	// change it underneath them.
	hooks.currentTitleUI = [] { return currentTitleUI; };
	// The written return type turns whatever screen the function makes into the base pointer, so
	// callers need not know its concrete type.
	hooks.makeMessageBoxTitleUI = [](const std::string &title, const std::string &text,
	                                 std::shared_ptr<VxTitleUI> next) -> std::shared_ptr<VxTitleUI>
	{ return makeMessageBoxTitleUI(title, text, std::move(next)); };
	hooks.currentLobby = []() -> std::shared_ptr<VxLobbyRules> { return currentLobbyScreen(); };
	// Compares addresses, not contents: a second lobby with identical settings is not the current
	// screen. With no current screen the left side is null, which never equals the address of a
	// real object, so the answer is false.
	hooks.lobbyIsCurrentScreen = [](const VxLobbyRules &lobby)
	{ return currentTitleUI.get() == &lobbyScreenOf(lobby); };
	// This and the hooks after it act on the lobby that is passed in, without checking that it is
	// the current screen. Where that matters, the caller asks lobbyIsCurrentScreen first.
	hooks.addLobbyBackdrop = [](VxLobbyRules &lobby) { lobbyScreenOf(lobby).addLobbyBackdrop(); };
	hooks.makeInlineChooserOverlay = [](VxLobbyRules &lobby) { lobbyScreenOf(lobby).makeInlineChooserOverlay(); };
	hooks.becomeCurrentLobby = [](VxLobbyRules &lobby) { lobbyScreenOf(lobby).becomeCurrentLobby(); };
	hooks.forgetOpenChoosers = [](VxLobbyRules &lobby) { lobbyScreenOf(lobby).forgetOpenChoosers(); };
	hooks.addPlayerBox = [](VxLobbyRules &lobby, bool updatePlayers)
	{ lobbyScreenOf(lobby).addPlayerBox(updatePlayers); };
	hooks.addGameOptions = [](VxLobbyRules &lobby) { lobbyScreenOf(lobby).addGameOptions(); };
	hooks.updateGameOptions = [](VxLobbyRules &lobby) { lobbyScreenOf(lobby).updateGameOptions(); };
	hooks.addChatBox = [](VxLobbyRules &lobby, bool keepOldChat) { lobbyScreenOf(lobby).addChatBox(keepOldChat); };
	hooks.printLobbyHints = [](VxLobbyRules &lobby) { lobbyScreenOf(lobby).printLobbyHints(); };
	hooks.updatePlayerNameBox = [](VxLobbyRules &lobby) { lobbyScreenOf(lobby).updatePlayerNameBox(); };
	hooks.refreshPlayerBox = [](VxLobbyRules &lobby, bool headless)
	{ lobbyScreenOf(lobby).refreshPlayerBox(headless); };
	hooks.focusChatBox = [](VxLobbyRules &lobby) { lobbyScreenOf(lobby).focusChatBox(); };
	// Unlike its neighbours this one passes a result back, so the return must stay if the lambda
	// is rewritten.
	hooks.runWidgets = [](VxLobbyRules &lobby) { return lobbyScreenOf(lobby).runWidgets(); };
	hooks.openPlayerSlotSwapChooser = [](VxLobbyRules &lobby, unsigned slot)
	{ lobbyScreenOf(lobby).openPlayerSlotSwapChooser(slot); };
	// Asks about one particular slot, not whether a chooser is up at all: if it is up for slot 3,
	// asking for 3 gives true and asking for 4 gives false.
	hooks.playerSlotSwapChooserUpFor = [](const VxLobbyRules &lobby, unsigned slot)
	{ return lobbyScreenOf(lobby).playerSlotSwapChooserUp == slot; };
	hooks.statsScreenReset = statsScreenReset;
}

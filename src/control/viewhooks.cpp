// Game control's calls into the view: each goes to its hook, if start-up installed one.
#include "src/control/viewhooks.h"

#include "src/objects/hookcalls.h"

using hookcall::ask;
using hookcall::tell;

// Carries game control's requests to the view through one table of hooks, created on first use, so
// the callers need not know the view's code. Functions without a result use tell, which does
// nothing when the hook is not installed. Functions with a result use ask, whose second argument
// is the answer given in that case; the arguments for the hook follow it. No view state is kept
// here, so a value set without a hook is lost. Hooks must therefore be installed before the calls
// that depend on them.
ViewHooks &viewHooks()
{
	static ViewHooks hooks;
	return hooks;
}

namespace view
{
// The front end and start-up.
void switchToTitleMode(tMode mode)
{
	tell(viewHooks().switchToTitleMode, mode);
}

void showLoadingScreen(bool drawBackdrop)
{
	tell(viewHooks().showLoadingScreen, drawBackdrop);
}

// The first false is the answer without a hook; won and showBackdrop are what the hook receives. A
// call with won = true therefore still returns false when no hook is installed.
bool displayGameOver(bool won, bool showBackdrop)
{
	return ask(viewHooks().displayGameOver, false, won, showBackdrop);
}

void reloadMPConfig()
{
	tell(viewHooks().reloadMPConfig);
}

// getHostLaunchStartNotReady relies on this: in a headless process, the false given without a hook
// makes it drop the request to start as not ready.
bool commandInterfaceActive()
{
	return ask(viewHooks().commandInterfaceActive, false);
}

// The fallback is true so that running without an interface does not count as a failed
// initialisation.
bool intInitialise()
{
	return ask(viewHooks().intInitialise, true);
}

void interfaceShutDown()
{
	tell(viewHooks().interfaceShutDown);
}

bool interfaceScreenUp()
{
	return ask(viewHooks().interfaceScreenUp, false);
}

void intAddReticule()
{
	tell(viewHooks().intAddReticule);
}

void intRemoveReticule()
{
	tell(viewHooks().intRemoveReticule);
}

void intAddRadarWidget()
{
	tell(viewHooks().intAddRadarWidget);
}

void intNotifyGroupsChanged()
{
	tell(viewHooks().intNotifyGroupsChanged);
}

// Both ids are plain ints, so swapping them compiles without complaint; the opening sound comes
// first.
void setFormAudioIds(int openId, int closeId)
{
	tell(viewHooks().setFormAudioIds, openId, closeId);
}

void setGroupsMenuEnabled(bool enabled)
{
	tell(viewHooks().setGroupsMenuEnabled, enabled);
}

void clearInGameMenuFlags()
{
	tell(viewHooks().clearInGameMenuFlags);
}

void radarInitVars()
{
	tell(viewHooks().radarInitVars);
}

// As with intInitialise, a missing radar is reported as success, and shutdownRadar answers the
// same way, so start-up and shutdown can go on without one.
bool InitRadar()
{
	return ask(viewHooks().InitRadar, true);
}

bool shutdownRadar()
{
	return ask(viewHooks().shutdownRadar, true);
}

void showAndPermitRadar()
{
	tell(viewHooks().showAndPermitRadar);
}

void cancelPlacement()
{
	tell(viewHooks().cancelPlacement);
}

void initPlacementModule()
{
	tell(viewHooks().initPlacementModule);
}

void cancelDeliveryReposition()
{
	tell(viewHooks().cancelDeliveryReposition);
}

void startScreenFadeIn()
{
	tell(viewHooks().startScreenFadeIn);
}

void resetScrollState()
{
	tell(viewHooks().resetScrollState);
}

// True without a hook means only that nothing failed, not that a scene view exists.
bool initSceneView()
{
	return ask(viewHooks().initSceneView, true);
}

void shutdownSceneView()
{
	tell(viewHooks().shutdownSceneView);
}

void releaseSceneGpuObjects()
{
	tell(viewHooks().releaseSceneGpuObjects);
}

void shutdownTerrain()
{
	tell(viewHooks().shutdownTerrain);
}

void shutdownTileLevels()
{
	tell(viewHooks().shutdownTileLevels);
}

void resetStructureEffectTimes()
{
	tell(viewHooks().resetStructureEffectTimes);
}

void hideWeaponRanges()
{
	tell(viewHooks().hideWeaponRanges);
}

void initConsoleMessages()
{
	tell(viewHooks().initConsoleMessages);
}

void setConsoleDisplayEnabled(bool enabled)
{
	tell(viewHooks().setConsoleDisplayEnabled, enabled);
}

void shutdownGameGuide()
{
	tell(viewHooks().shutdownGameGuide);
}

void specLayerRemove()
{
	tell(viewHooks().specLayerRemove);
}

void intCloseMissionResult()
{
	tell(viewHooks().intCloseMissionResult);
}

void resetInputContexts()
{
	tell(viewHooks().resetInputContexts);
}

void resetKeyMappings()
{
	tell(viewHooks().resetKeyMappings);
}

void activateDebugKeyContext()
{
	tell(viewHooks().activateDebugKeyContext);
}

void deactivateDebugKeyContext()
{
	tell(viewHooks().deactivateDebugKeyContext);
}

void setTitleLoopFirstFrame()
{
	tell(viewHooks().setTitleLoopFirstFrame);
}

void challengeGameShutdown()
{
	tell(viewHooks().challengeGameShutdown);
}

// The interface: panels, the reticule, the radar, the mouse's world actions.
void intShowInterfaceCall()
{
	tell(viewHooks().intShowInterfaceCall);
}

void intHideInterfaceCall(bool hidePowerBar)
{
	tell(viewHooks().intHideInterfaceCall, hidePowerBar);
}

// Two neighbouring bools are easy to swap: the first concerns the animation, the second whether
// the mission result is kept.
void intResetInterface(bool noAnimation, bool keepMissionResult)
{
	tell(viewHooks().intResetInterface, noAnimation, keepMissionResult);
}

void intHideInGameOptionsButton()
{
	tell(viewHooks().intHideInGameOptionsButton);
}

void setReticuleStats(int buttonId, const std::string &tip, const std::string &filename,
                      const std::string &filenameDown, const std::function<void(int)> &callback)
{
	// The strings and the callback arrive by reference, so a hook that needs them after this call
	// must hold its own copies. Without a hook the callback is dropped and never runs.
	tell(viewHooks().setReticuleStats, buttonId, tip, filename, filenameDown, callback);
}

void intShowReticuleWidget(int buttonId)
{
	tell(viewHooks().intShowReticuleWidget, buttonId);
}

void setReticuleButtonFlash(int buttonId, bool flash)
{
	tell(viewHooks().setReticuleButtonFlash, buttonId, flash);
}

void stopReticuleButtonFlash(uint32_t widgetId)
{
	tell(viewHooks().stopReticuleButtonFlash, widgetId);
}

void intUpdateResearchButtonFlash(unsigned previousCount)
{
	tell(viewHooks().intUpdateResearchButtonFlash, previousCount);
}

bool missionResultScreenUp()
{
	return ask(viewHooks().missionResultScreenUp, false);
}

// The fallback is cast so that it has the function's own return type instead of int. It is a
// constant, not a remembered zoom: without a hook, SetRadarZoom(32) followed by this call still
// gives 16.
uint8_t radarZoomLevel()
{
	return ask(viewHooks().radarZoomLevel, uint8_t(16));
}

void SetRadarZoom(uint8_t zoom)
{
	tell(viewHooks().SetRadarZoom, zoom);
}

void resizeRadar()
{
	tell(viewHooks().resizeRadar);
}

void cancelMouseInteraction()
{
	tell(viewHooks().cancelMouseInteraction);
}

void kf_ResetExtractorJump()
{
	tell(viewHooks().kf_ResetExtractorJump);
}

void revealAllForSpectator()
{
	tell(viewHooks().revealAllForSpectator);
}

// False without a hook, since no button was added. Only the pointer is handed over, and the
// display stays the caller's.
bool intAddProximityButton(PROXIMITY_DISPLAY *display, unsigned number)
{
	return ask(viewHooks().intAddProximityButton, false, display, number);
}

void intRemoveProximityButton(PROXIMITY_DISPLAY *display)
{
	tell(viewHooks().intRemoveProximityButton, display);
}

void displayNewIntelMessage(MESSAGE *psMessage)
{
	tell(viewHooks().displayNewIntelMessage, psMessage);
}

void startZoomAnimation(float target, float speed)
{
	tell(viewHooks().startZoomAnimation, target, speed);
}

void intAddMissionTimer()
{
	tell(viewHooks().intAddMissionTimer);
}

// Whether the timer is needed is left to the hook; no condition is tested here, so calling this is
// not the same as calling intAddMissionTimer.
void intAddMissionTimerIfNeeded()
{
	tell(viewHooks().intAddMissionTimerIfNeeded);
}

void intRemoveMissionTimer()
{
	tell(viewHooks().intRemoveMissionTimer);
}

void intRemoveMissionTimers()
{
	tell(viewHooks().intRemoveMissionTimers);
}

void intRebuildMissionTimers()
{
	tell(viewHooks().intRebuildMissionTimers);
}

void missionUpdateTimerColour()
{
	tell(viewHooks().missionUpdateTimerColour);
}

void missionClearStartSound()
{
	tell(viewHooks().missionClearStartSound);
}

void intAddTransporterTimer()
{
	tell(viewHooks().intAddTransporterTimer);
}

void intRemoveTransporterTimer()
{
	tell(viewHooks().intRemoveTransporterTimer);
}

// The pointer is passed on unchecked, so the hook has to cope with whatever its callers give it,
// null included.
void intResetTransporterTimer(DROID *psTransporter)
{
	tell(viewHooks().intResetTransporterTimer, psTransporter);
}

void intDeleteTransporterLaunchButton()
{
	tell(viewHooks().intDeleteTransporterLaunchButton);
}

void jsDebugOpen(bool readOnly)
{
	tell(viewHooks().jsDebugOpen, readOnly);
}

void jsDebugClose()
{
	tell(viewHooks().jsDebugClose);
}

void jsDebugNotifyLabelsChanged()
{
	tell(viewHooks().jsDebugNotifyLabelsChanged);
}

// Messages, screens and the world view.
void consoleMessage(const std::string &text, int justification, int player, bool team, uint32_t duration)
{
	// Justification and player are both ints side by side, so a swapped pair would compile and
	// only show as a wrongly placed or wrongly attributed message.
	tell(viewHooks().consoleMessage, text, justification, player, team, duration);
}

void trimLobbyConsole()
{
	tell(viewHooks().trimLobbyConsole);
}

void clearConsoleLines()
{
	tell(viewHooks().clearConsoleLines);
}

// The notification is passed by reference, so a hook that queues it needs its own copy. Without a
// hook none of onDisplay, onDismissed or onIgnored is called from here, so game logic must not
// wait for one of them.
void addNotification(const VX_Notification &notification, const VX_Notification_Trigger &trigger)
{
	tell(viewHooks().addNotification, notification, trigger);
}

bool isNotificationTagPresent(const std::string &tag, NotificationScope scope)
{
	return ask(viewHooks().isNotificationTagPresent, false, tag, scope);
}

// The predicate is given a notification's tag. Without a hook it is not called at all, so it
// should not carry side effects the caller counts on.
bool cancelOrDismissNotificationIfTag(const std::function<bool(const std::string &tag)> &predicate,
                                      NotificationScope scope)
{
	return ask(viewHooks().cancelOrDismissNotificationIfTag, false, predicate, scope);
}

bool cancelOrDismissNotificationsWithTag(const std::string &tag, NotificationScope scope)
{
	return ask(viewHooks().cancelOrDismissNotificationsWithTag, false, tag, scope);
}

// Here the predicate is given the unique identifier under which preferences are kept, not the tag
// that the cancelling functions above use.
bool removeNotificationPreferencesIf(
    const std::function<bool(const std::string &uniqueNotificationIdentifier)> &predicate)
{
	return ask(viewHooks().removeNotificationPreferencesIf, false, predicate);
}

bool lobbyChatBoxShown()
{
	return ask(viewHooks().lobbyChatBoxShown, false);
}

void showRoomMessage(const RoomMessage &message)
{
	tell(viewHooks().showRoomMessage, message);
}

void lobbyChatOptionsChanged()
{
	tell(viewHooks().lobbyChatOptionsChanged);
}

void loadMapPreview(bool hideInterface)
{
	tell(viewHooks().loadMapPreview, hideInterface);
}

void closeRequester()
{
	tell(viewHooks().closeRequester);
}

bool startJoiningAttempt(const char *playerName, const std::vector<JoinConnectionDescription> &connections,
                         bool asSpectator, const ExpectedHostProperties &expected)
{
	// False tells the caller that no attempt was started. The name, the connections and the
	// expected properties are borrowed for the call, so an attempt that runs on after it has to
	// copy them.
	return ask(viewHooks().startJoiningAttempt, false, playerName, connections, asSpectator, expected);
}

// This has a hook of its own although the arguments match startJoiningAttempt. Installing only the
// other one leaves a redirect answered with false.
bool startJoiningAttemptFromRedirect(const char *playerName, const std::vector<JoinConnectionDescription> &connections,
                                     bool asSpectator, const ExpectedHostProperties &expected)
{
	return ask(viewHooks().startJoiningAttemptFromRedirect, false, playerName, connections, asSpectator, expected);
}

// The address and the game id are both strings, so their order matters: the lobby address comes
// first, then the id of the game.
bool startLobbyJoiningAttempt(const char *playerName, const std::string &lobbyAddress, const std::string &gameId,
                              bool asSpectator, const ExpectedHostProperties &expected)
{
	return ask(viewHooks().startLobbyJoiningAttempt, false, playerName, lobbyAddress, gameId, asSpectator, expected);
}

// The function is taken by value and moved on, so the hook can keep it without a copy. Without a
// hook it is destroyed unrun, and whatever the caller meant to do on closing does not happen.
void showGameStartOverlayScreen(std::function<void()> onClose)
{
	tell(viewHooks().showGameStartOverlayScreen, std::move(onClose));
}

void runGameStartOverlayWithoutInterface()
{
	tell(viewHooks().runGameStartOverlayWithoutInterface);
}

void closeGameStartOverlayScreen()
{
	tell(viewHooks().closeGameStartOverlayScreen);
}

void specLayerInit(bool showButton)
{
	tell(viewHooks().specLayerInit, showButton);
}

// Here the fallback is true, the opposite of displayGameOver, so a mission that ends without a
// view is not reported as a failure. The parameter named result is the first value sent to the
// hook and does not affect the fallback.
bool addMissionResult(bool result, bool showSuccess, bool showBackdrop)
{
	return ask(viewHooks().addMissionResult, true, result, showSuccess, showBackdrop);
}

void addGuideTopic(const std::string &topicId, int showFlags, const std::unordered_set<std::string> &excluded)
{
	tell(viewHooks().addGuideTopic, topicId, showFlags, excluded);
}

// The fallback is an empty list, so a save made without a view simply records no topics.
std::vector<std::string> saveLoadedGuideTopics()
{
	return ask(viewHooks().saveLoadedGuideTopics, std::vector<std::string>{});
}

// True without a hook lets a load continue, although the given topics are then ignored.
bool restoreLoadedGuideTopics(const std::vector<std::string> &topicIds)
{
	return ask(viewHooks().restoreLoadedGuideTopics, true, topicIds);
}

// Nothing is remembered here: without a hook this answers false even right after
// setDisableGuideTopicPopups(true).
bool getDisableGuideTopicPopups()
{
	return ask(viewHooks().getDisableGuideTopicPopups, false);
}

void setDisableGuideTopicPopups(bool disabled)
{
	tell(viewHooks().setDisableGuideTopicPopups, disabled);
}

// The result comes back through the parameter. Without a hook nothing writes to it, and CameraView
// sets no defaults of its own, so the caller should fill it in before the call.
void getCameraState(CameraView &out)
{
	tell(viewHooks().getCameraState, out);
}

void setCameraState(const CameraView &in)
{
	tell(viewHooks().setCameraState, in);
}

void resetCameraDefaults()
{
	tell(viewHooks().resetCameraDefaults);
}

// Without a hook this returns true but no file is written, so success does not prove that the file
// exists.
bool writeFXData(const char *fileName)
{
	return ask(viewHooks().writeFXData, true, fileName);
}

// The matching fallback for loading: true without a hook, and the file is not even opened.
bool restoreEffectsFromJson(const char *fileName)
{
	return ask(viewHooks().restoreEffectsFromJson, true, fileName);
}

void clearAllEffects()
{
	tell(viewHooks().clearAllEffects);
}

// The position is given in tiles, while CameraView holds world units; a value taken from one must
// be converted before it is used in the other.
void centreViewOnTile(int32_t tileX, int32_t tileY)
{
	tell(viewHooks().centreViewOnTile, tileX, tileY);
}

void camAnimateToPosition(int32_t x, int32_t y)
{
	tell(viewHooks().camAnimateToPosition, x, y);
}

void setVexCamActive(bool on)
{
	tell(viewHooks().setVexCamActive, on);
}

void changeWeather(WT_CLASS type)
{
	tell(viewHooks().changeWeather, type);
}

// The texture name is a bare pointer, so a hook that keeps it beyond the call must copy the text.
void setSkyBox(const char *texture, float windSpeed, float scale)
{
	tell(viewHooks().setSkyBox, texture, windSpeed, scale);
}

void resetTileLevels()
{
	tell(viewHooks().resetTileLevels);
}

// The lobby screen.
void switchTitleUI(std::shared_ptr<VxTitleUI> screen)
{
	// Moving the pointer passes the caller's share on. If it was the last one and no hook takes
	// it, the screen is destroyed when this returns.
	tell(viewHooks().switchTitleUI, std::move(screen));
}

// Null without a hook, so the result must be tested before use.
std::shared_ptr<VxTitleUI> currentTitleUI()
{
	return ask(viewHooks().currentTitleUI, std::shared_ptr<VxTitleUI>());
}

// The new box takes over the share in next. Without a hook the result is null and next is
// released, so the result should be checked before it goes to switchTitleUI.
std::shared_ptr<VxTitleUI> makeMessageBoxTitleUI(const std::string &title, const std::string &text,
                                                 std::shared_ptr<VxTitleUI> next)
{
	return ask(viewHooks().makeMessageBoxTitleUI, std::shared_ptr<VxTitleUI>(), title, text, std::move(next));
}

// An empty pointer means that there is no lobby to work on, and it is also the answer without a
// hook.
std::shared_ptr<VxLobbyRules> currentLobby()
{
	return ask(viewHooks().currentLobby, std::shared_ptr<VxLobbyRules>());
}

bool lobbyIsCurrentScreen(const VxLobbyRules &lobby)
{
	return ask(viewHooks().lobbyIsCurrentScreen, false, lobby);
}

void addLobbyBackdrop(VxLobbyRules &lobby)
{
	tell(viewHooks().addLobbyBackdrop, lobby);
}

void makeInlineChooserOverlay(VxLobbyRules &lobby)
{
	tell(viewHooks().makeInlineChooserOverlay, lobby);
}

// Only a plain reference is passed, while currentLobby gives back a shared pointer; this call
// itself hands over no ownership of the lobby.
void becomeCurrentLobby(VxLobbyRules &lobby)
{
	tell(viewHooks().becomeCurrentLobby, lobby);
}

void forgetOpenChoosers(VxLobbyRules &lobby)
{
	tell(viewHooks().forgetOpenChoosers, lobby);
}

void addPlayerBox(VxLobbyRules &lobby, bool updatePlayers)
{
	tell(viewHooks().addPlayerBox, lobby, updatePlayers);
}

void addGameOptions(VxLobbyRules &lobby)
{
	tell(viewHooks().addGameOptions, lobby);
}

void updateGameOptions(VxLobbyRules &lobby)
{
	tell(viewHooks().updateGameOptions, lobby);
}

void addChatBox(VxLobbyRules &lobby, bool keepOldChat)
{
	tell(viewHooks().addChatBox, lobby, keepOldChat);
}

void printLobbyHints(VxLobbyRules &lobby)
{
	tell(viewHooks().printLobbyHints, lobby);
}

void updatePlayerNameBox(VxLobbyRules &lobby)
{
	tell(viewHooks().updatePlayerNameBox, lobby);
}

// The headless value is the caller's and is not read from isHeadlessGameMode here, so the two can
// differ.
void refreshPlayerBox(VxLobbyRules &lobby, bool headless)
{
	tell(viewHooks().refreshPlayerBox, lobby, headless);
}

void focusChatBox(VxLobbyRules &lobby)
{
	tell(viewHooks().focusChatBox, lobby);
}

// The fallback is true, so the result alone does not show that any widgets were run.
bool runWidgets(VxLobbyRules &lobby)
{
	return ask(viewHooks().runWidgets, true, lobby);
}

void openPlayerSlotSwapChooser(VxLobbyRules &lobby, unsigned slot)
{
	tell(viewHooks().openPlayerSlotSwapChooser, lobby, slot);
}

// Without a hook this stays false even after openPlayerSlotSwapChooser was called for the same
// slot, so a caller must not wait for the chooser to come up.
bool playerSlotSwapChooserUpFor(const VxLobbyRules &lobby, unsigned slot)
{
	return ask(viewHooks().playerSlotSwapChooserUpFor, false, lobby, slot);
}

void statsScreenReset()
{
	tell(viewHooks().statsScreenReset);
}
} // namespace view

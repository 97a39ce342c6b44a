// What game control (the multiplayer set-up, saves, missions, scripts, data loading) tells and asks of the view, the
// interface and the front end: refresh a panel, show a message box, open a screen, add a line the player reads, read
// what a player chose in a screen. Each is one hook that start-up installs (installViewHooks); a headless host and a
// program of game control alone leave them empty, and then a notice goes to nobody and a question gets the answer
// given beside it. Game control calls view::name where it called name, at the same step and in the same order; what
// a hook does never changes the game's state that every player simulates alike.
#pragma once

#include "lib/netplay/joindescription.h"
#include "src/control/cameraview.h"
#include "src/control/launchstate.h"
#include "src/control/notificationtypes.h"
#include "src/control/weathertypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

struct DROID;
struct MESSAGE;
struct PROXIMITY_DISPLAY;
struct RoomMessage;
class VxLobbyRules;
class VxTitleUI;

struct ViewHooks
{
	// The front end and start-up.
	// The title screens: the mode to switch to, the loading screen, the game-over screen.
	std::function<void(tMode)> switchToTitleMode;
	std::function<void(bool drawBackdrop)> showLoadingScreen;
	std::function<bool(bool won, bool showBackdrop)> displayGameOver;
	// The settings file's multiplayer options read again, and whether the command interface runs.
	std::function<void()> reloadMPConfig;
	std::function<bool()> commandInterfaceActive;
	// The stages of a level, the interface: set-up and release, reticule, radar, form sounds, placement, the mouse.
	std::function<bool()> intInitialise;
	std::function<void()> interfaceShutDown;
	std::function<bool()> interfaceScreenUp;
	std::function<void()> intAddReticule;
	std::function<void()> intRemoveReticule;
	std::function<void()> intAddRadarWidget;
	std::function<void()> intNotifyGroupsChanged;
	std::function<void(int openId, int closeId)> setFormAudioIds;
	std::function<void(bool enabled)> setGroupsMenuEnabled;
	std::function<void()> clearInGameMenuFlags;
	std::function<void()> radarInitVars;
	std::function<bool()> InitRadar;
	std::function<bool()> shutdownRadar;
	std::function<void()> showAndPermitRadar;
	std::function<void()> cancelPlacement;
	std::function<void()> initPlacementModule;
	std::function<void()> cancelDeliveryReposition;
	std::function<void()> startScreenFadeIn;
	std::function<void()> resetScrollState;
	// The stages of a level, the world view: set-up and release, the ground, effect times, ranges.
	std::function<bool()> initSceneView;
	std::function<void()> shutdownSceneView;
	std::function<void()> releaseSceneGpuObjects;
	std::function<void()> shutdownTerrain;
	std::function<void()> shutdownTileLevels;
	std::function<void()> resetStructureEffectTimes;
	std::function<void()> hideWeaponRanges;
	// The stages of a level, the rest: console, guide, spectators, result screen, keys, title, challenges.
	std::function<void()> initConsoleMessages;
	std::function<void(bool enabled)> setConsoleDisplayEnabled;
	std::function<void()> shutdownGameGuide;
	std::function<void()> specLayerRemove;
	std::function<void()> intCloseMissionResult;
	std::function<void()> resetInputContexts;
	std::function<void()> resetKeyMappings;
	std::function<void()> activateDebugKeyContext;
	std::function<void()> deactivateDebugKeyContext;
	std::function<void()> setTitleLoopFirstFrame;
	std::function<void()> challengeGameShutdown;

	// The interface: panels, the reticule, the radar, the mouse's world actions.
	// The whole interface shown or hidden (the reticule, the power bar, the groups bar), put back to its plain state,
	// and its in-game options button hidden.
	std::function<void()> intShowInterfaceCall;
	std::function<void(bool hidePowerBar)> intHideInterfaceCall;
	std::function<void(bool noAnimation, bool keepMissionResult)> intResetInterface;
	std::function<void()> intHideInGameOptionsButton;
	// The reticule's buttons as the scripts and a loaded game set them, and whether the mission result screen is up.
	std::function<void(int buttonId, const std::string &tip, const std::string &filename,
	                   const std::string &filenameDown, const std::function<void(int)> &callback)>
	    setReticuleStats;
	std::function<void(int buttonId)> intShowReticuleWidget;
	std::function<void(int buttonId, bool flash)> setReticuleButtonFlash;
	std::function<void(uint32_t widgetId)> stopReticuleButtonFlash;
	std::function<void(unsigned previousCount)> intUpdateResearchButtonFlash;
	std::function<bool()> missionResultScreenUp;
	// The radar: its zoom (kept in a save), and its picture rebuilt for a changed map or scroll limits.
	std::function<uint8_t()> radarZoomLevel;
	std::function<void(uint8_t zoom)> SetRadarZoom;
	std::function<void()> resizeRadar;
	// The mouse's world actions: a box or a drag given up when the map changes (with the moved delivery point); the
	// jump-to-extractor key forgets its extractor; the whole map shown to a player who becomes a spectator.
	std::function<void()> cancelMouseInteraction;
	std::function<void()> kf_ResetExtractorJump;
	std::function<void()> revealAllForSpectator;
	// The proximity buttons of the messages with a place on the map.
	std::function<bool(PROXIMITY_DISPLAY *display, unsigned number)> intAddProximityButton;
	std::function<void(PROXIMITY_DISPLAY *display)> intRemoveProximityButton;
	// An intelligence message shown at once; the camera's zoom animation.
	std::function<void(MESSAGE *psMessage)> displayNewIntelMessage;
	std::function<void(float target, float speed)> startZoomAnimation;
	// The mission's countdown and transporter timer: added, taken down or rebuilt for the running mission, the
	// warnings still to be spoken, and the timer shown for a transporter that landed to be loaded again; the
	// transporter's launch button taken away.
	std::function<void()> intAddMissionTimer;
	std::function<void()> intAddMissionTimerIfNeeded;
	std::function<void()> intRemoveMissionTimer;
	std::function<void()> intRemoveMissionTimers;
	std::function<void()> intRebuildMissionTimers;
	std::function<void()> missionUpdateTimerColour;
	std::function<void()> missionClearStartSound;
	std::function<void()> intAddTransporterTimer;
	std::function<void()> intRemoveTransporterTimer;
	std::function<void(DROID *psTransporter)> intResetTransporterTimer;
	std::function<void()> intDeleteTransporterLaunchButton;
	// The script debugger: opened on the script engine, closed, told that the labels changed.
	std::function<void(bool readOnly)> jsDebugOpen;
	std::function<void()> jsDebugClose;
	std::function<void()> jsDebugNotifyLabelsChanged;

	// Messages, screens and the world view.

	// Console lines the simulation's plain line does not carry: a team's chat line, a line shown for a given time (ms,
	// 0 the default); the lobby keeps its console short and expires old lines each frame; a script empties every list.
	std::function<void(const std::string &text, int justification, int player, bool team, uint32_t duration)>
	    consoleMessage;
	std::function<void()> trimLobbyConsole;
	std::function<void()> clearConsoleLines;
	// The pop-up notifications: queue one, find, cancel or dismiss them by tag, forget stored display wishes.
	std::function<void(const VX_Notification &notification, const VX_Notification_Trigger &trigger)> addNotification;
	std::function<bool(const std::string &tag, NotificationScope scope)> isNotificationTagPresent;
	std::function<bool(const std::function<bool(const std::string &tag)> &predicate, NotificationScope scope)>
	    cancelOrDismissNotificationIfTag;
	std::function<bool(const std::string &tag, NotificationScope scope)> cancelOrDismissNotificationsWithTag;
	std::function<bool(const std::function<bool(const std::string &uniqueNotificationIdentifier)> &predicate)>
	    removeNotificationPreferencesIf;
	// The lobby's chat box: whether one is up, a room line it shows, and its options button once the lobby's settings
	// are in place; the map preview behind the lobby (hideInterface hides the lobby a moment to show all of it); the
	// requester over the lobby closed.
	std::function<bool()> lobbyChatBoxShown;
	std::function<void(const RoomMessage &message)> showRoomMessage;
	std::function<void()> lobbyChatOptionsChanged;
	std::function<void(bool hideInterface)> loadMapPreview;
	std::function<void()> closeRequester;
	// Joining a game: the joining screen takes the attempt (by addresses, after a host's redirect, or by a game the
	// lobby server lists) and answers whether it began.
	std::function<bool(const char *playerName, const std::vector<JoinConnectionDescription> &connections,
	                   bool asSpectator, const ExpectedHostProperties &expected)>
	    startJoiningAttempt;
	std::function<bool(const char *playerName, const std::vector<JoinConnectionDescription> &connections,
	                   bool asSpectator, const ExpectedHostProperties &expected)>
	    startJoiningAttemptFromRedirect;
	std::function<bool(const char *playerName, const std::string &lobbyAddress, const std::string &gameId,
	                   bool asSpectator, const ExpectedHostProperties &expected)>
	    startLobbyJoiningAttempt;
	// The overlay while every player loads (onClose when all have), its step in a game without an interface, and its
	// end when the game ends first; the onlookers' layer for a player who now watches.
	std::function<void(std::function<void()> onClose)> showGameStartOverlayScreen;
	std::function<void()> closeGameStartOverlayScreen;
	std::function<void()> runGameStartOverlayWithoutInterface;
	std::function<void(bool showButton)> specLayerInit;
	// The mission result screen; whether it could be built.
	std::function<bool(bool result, bool showSuccess, bool showBackdrop)> addMissionResult;
	// The guide's topics: a script adds one; a save keeps the loaded topics and the pop-up option.
	std::function<void(const std::string &topicId, int showFlags, const std::unordered_set<std::string> &excluded)>
	    addGuideTopic;
	std::function<std::vector<std::string>()> saveLoadedGuideTopics;
	std::function<bool(const std::vector<std::string> &topicIds)> restoreLoadedGuideTopics;
	std::function<bool()> getDisableGuideTopicPopups;
	std::function<void(bool disabled)> setDisableGuideTopicPopups;
	// The camera and the effects a save keeps: read for a save, set from one (or the camera to its defaults); the
	// effects of the world view cleared for another map.
	std::function<void(CameraView &out)> getCameraState;
	std::function<void(const CameraView &in)> setCameraState;
	std::function<void()> resetCameraDefaults;
	std::function<bool(const char *fileName)> writeFXData;
	std::function<bool(const char *fileName)> restoreEffectsFromJson;
	std::function<void()> clearAllEffects;
	// What scripts and the level start do to the world view: centre it on a tile, slide it to a place (world units),
	// follow the selected unit, the weather, the sky, and the tiles' light levels started again.
	std::function<void(int32_t tileX, int32_t tileY)> centreViewOnTile;
	std::function<void(int32_t x, int32_t y)> camAnimateToPosition;
	std::function<void(bool on)> setVexCamActive;
	std::function<void(WT_CLASS type)> changeWeather;
	std::function<void(const char *texture, float windSpeed, float scale)> setSkyBox;
	std::function<void()> resetTileLevels;

	// The lobby screen.
	// The title screens: make one current (it starts), the current one, and the message box that leads to `next`.
	std::function<void(std::shared_ptr<VxTitleUI> screen)> switchTitleUI;
	std::function<std::shared_ptr<VxTitleUI>()> currentTitleUI;
	std::function<std::shared_ptr<VxTitleUI>(const std::string &title, const std::string &text,
	                                         std::shared_ptr<VxTitleUI> next)>
	    makeMessageBoxTitleUI;
	// The lobby the game's other parts reach, and whether a lobby is the screen shown.
	std::function<std::shared_ptr<VxLobbyRules>()> currentLobby;
	std::function<bool(const VxLobbyRules &lobby)> lobbyIsCurrentScreen;
	// A lobby's start: its backdrop, the overlay over its choosers, becoming the current lobby, no chooser up.
	std::function<void(VxLobbyRules &lobby)> addLobbyBackdrop;
	std::function<void(VxLobbyRules &lobby)> makeInlineChooserOverlay;
	std::function<void(VxLobbyRules &lobby)> becomeCurrentLobby;
	std::function<void(VxLobbyRules &lobby)> forgetOpenChoosers;
	// A lobby's panels built or refreshed: the player box, the options, the chat box, the host's hints, the name box.
	std::function<void(VxLobbyRules &lobby, bool updatePlayers)> addPlayerBox;
	std::function<void(VxLobbyRules &lobby)> addGameOptions;
	std::function<void(VxLobbyRules &lobby)> updateGameOptions;
	std::function<void(VxLobbyRules &lobby, bool keepOldChat)> addChatBox;
	std::function<void(VxLobbyRules &lobby)> printLobbyHints;
	std::function<void(VxLobbyRules &lobby)> updatePlayerNameBox;
	// A lobby's frame: the player box refreshed, the chat box focused, the widgets run (false ends the frame there).
	std::function<void(VxLobbyRules &lobby, bool headless)> refreshPlayerBox;
	std::function<void(VxLobbyRules &lobby)> focusChatBox;
	std::function<bool(VxLobbyRules &lobby)> runWidgets;
	// The host's slot swap chooser for a spectator's slot: opened, and whether it is up for that slot.
	std::function<void(VxLobbyRules &lobby, unsigned slot)> openPlayerSlotSwapChooser;
	std::function<bool(const VxLobbyRules &lobby, unsigned slot)> playerSlotSwapChooserUpFor;
	// The statistics screen's bars grow from zero again at a mission's start.
	std::function<void()> statsScreenReset;
};

ViewHooks &viewHooks();

// The calls; each does nothing, or answers with the default written beside it, while its hook is empty.
namespace view
{
// The front end and start-up.
void switchToTitleMode(tMode mode);
void showLoadingScreen(bool drawBackdrop);
// False with no front end.
bool displayGameOver(bool won, bool showBackdrop);
void reloadMPConfig();
// False: a headless host without the hook has no command interface.
bool commandInterfaceActive();
// The stages of a level, the interface: set-up and release, reticule, radar, form sounds, placement, the mouse.
bool intInitialise(); // true without a view
void interfaceShutDown();
bool interfaceScreenUp(); // false without a view
void intAddReticule();
void intRemoveReticule();
void intAddRadarWidget();
void intNotifyGroupsChanged();
void setFormAudioIds(int openId, int closeId);
void setGroupsMenuEnabled(bool enabled);
void clearInGameMenuFlags();
void radarInitVars();
bool InitRadar(); // true without a view
bool shutdownRadar(); // true without a view
void showAndPermitRadar();
void cancelPlacement();
void initPlacementModule();
void cancelDeliveryReposition();
void startScreenFadeIn();
void resetScrollState();
// The stages of a level, the world view: set-up and release, the ground, effect times, ranges.
bool initSceneView(); // true without a view
void shutdownSceneView();
void releaseSceneGpuObjects();
void shutdownTerrain();
void shutdownTileLevels();
void resetStructureEffectTimes();
void hideWeaponRanges();
// The stages of a level, the rest: console, guide, spectators, result screen, keys, title, challenges.
void initConsoleMessages();
void setConsoleDisplayEnabled(bool enabled);
void shutdownGameGuide();
void specLayerRemove();
void intCloseMissionResult();
void resetInputContexts();
void resetKeyMappings();
void activateDebugKeyContext();
void deactivateDebugKeyContext();
void setTitleLoopFirstFrame();
void challengeGameShutdown();

// The interface: panels, the reticule, the radar, the mouse's world actions.
void intShowInterfaceCall();
void intHideInterfaceCall(bool hidePowerBar);
void intResetInterface(bool noAnimation = false, bool keepMissionResult = false);
void intHideInGameOptionsButton();
void setReticuleStats(int buttonId, const std::string &tip, const std::string &filename,
                      const std::string &filenameDown, const std::function<void(int)> &callback);
void intShowReticuleWidget(int buttonId);
void setReticuleButtonFlash(int buttonId, bool flash);
void stopReticuleButtonFlash(uint32_t widgetId);
void intUpdateResearchButtonFlash(unsigned previousCount);
bool missionResultScreenUp(); // false
uint8_t radarZoomLevel();     // 16, the radar's first zoom
void SetRadarZoom(uint8_t zoom);
void resizeRadar();
void cancelMouseInteraction();
void kf_ResetExtractorJump();
void revealAllForSpectator();
bool intAddProximityButton(PROXIMITY_DISPLAY *display, unsigned number); // false: the message is not shown
void intRemoveProximityButton(PROXIMITY_DISPLAY *display);
void displayNewIntelMessage(MESSAGE *psMessage);
void startZoomAnimation(float target, float speed);
void intAddMissionTimer();
void intAddMissionTimerIfNeeded();
void intRemoveMissionTimer();
void intRemoveMissionTimers();
void intRebuildMissionTimers();
void missionUpdateTimerColour();
void missionClearStartSound();
void intAddTransporterTimer();
void intRemoveTransporterTimer();
void intResetTransporterTimer(DROID *psTransporter);
void intDeleteTransporterLaunchButton();
void jsDebugOpen(bool readOnly);
void jsDebugClose();
void jsDebugNotifyLabelsChanged();

// Messages, screens and the world view.
void consoleMessage(const std::string &text, int justification, int player, bool team = false, uint32_t duration = 0);
void trimLobbyConsole();
void clearConsoleLines();
void addNotification(const VX_Notification &notification, const VX_Notification_Trigger &trigger);
// The answers are false without a view.
bool isNotificationTagPresent(const std::string &tag,
                              NotificationScope scope = NotificationScope::DISPLAYED_AND_QUEUED);
bool cancelOrDismissNotificationIfTag(const std::function<bool(const std::string &tag)> &predicate,
                                      NotificationScope scope = NotificationScope::DISPLAYED_AND_QUEUED);
bool cancelOrDismissNotificationsWithTag(const std::string &tag,
                                         NotificationScope scope = NotificationScope::DISPLAYED_AND_QUEUED);
bool removeNotificationPreferencesIf(
    const std::function<bool(const std::string &uniqueNotificationIdentifier)> &predicate);
bool lobbyChatBoxShown(); // false without a view
void showRoomMessage(const RoomMessage &message);
void lobbyChatOptionsChanged();
void loadMapPreview(bool hideInterface);
void closeRequester();
// Without a view no attempt begins: false.
bool startJoiningAttempt(const char *playerName, const std::vector<JoinConnectionDescription> &connections,
                         bool asSpectator, const ExpectedHostProperties &expected);
bool startJoiningAttemptFromRedirect(const char *playerName, const std::vector<JoinConnectionDescription> &connections,
                                     bool asSpectator, const ExpectedHostProperties &expected);
bool startLobbyJoiningAttempt(const char *playerName, const std::string &lobbyAddress, const std::string &gameId,
                              bool asSpectator, const ExpectedHostProperties &expected);
void showGameStartOverlayScreen(std::function<void()> onClose);
void runGameStartOverlayWithoutInterface();
void closeGameStartOverlayScreen();
void specLayerInit(bool showButton);
// Without a view there is no screen to build, and the mission goes on: true.
bool addMissionResult(bool result, bool showSuccess, bool showBackdrop);
void addGuideTopic(const std::string &topicId, int showFlags, const std::unordered_set<std::string> &excluded);
// Without a view: no topics, nothing to restore (true), pop-ups not disabled.
std::vector<std::string> saveLoadedGuideTopics();
bool restoreLoadedGuideTopics(const std::vector<std::string> &topicIds);
bool getDisableGuideTopicPopups();
void setDisableGuideTopicPopups(bool disabled);
// Without a view the camera is left as it is.
void getCameraState(CameraView &out);
void setCameraState(const CameraView &in);
void resetCameraDefaults();
// Without a view there are no effects to keep: true, and no file is written or read.
bool writeFXData(const char *fileName);
bool restoreEffectsFromJson(const char *fileName);
void clearAllEffects();
void centreViewOnTile(int32_t tileX, int32_t tileY);
void camAnimateToPosition(int32_t x, int32_t y);
void setVexCamActive(bool on);
void changeWeather(WT_CLASS type);
void setSkyBox(const char *texture, float windSpeed, float scale);
void resetTileLevels();

// The lobby screen.
void switchTitleUI(std::shared_ptr<VxTitleUI> screen);
// Without a view there is no screen: empty answers.
std::shared_ptr<VxTitleUI> currentTitleUI();
std::shared_ptr<VxTitleUI> makeMessageBoxTitleUI(const std::string &title, const std::string &text,
                                                 std::shared_ptr<VxTitleUI> next);
std::shared_ptr<VxLobbyRules> currentLobby();
bool lobbyIsCurrentScreen(const VxLobbyRules &lobby); // false without a view
void addLobbyBackdrop(VxLobbyRules &lobby);
void makeInlineChooserOverlay(VxLobbyRules &lobby);
void becomeCurrentLobby(VxLobbyRules &lobby);
void forgetOpenChoosers(VxLobbyRules &lobby);
void addPlayerBox(VxLobbyRules &lobby, bool updatePlayers);
void addGameOptions(VxLobbyRules &lobby);
void updateGameOptions(VxLobbyRules &lobby);
void addChatBox(VxLobbyRules &lobby, bool keepOldChat);
void printLobbyHints(VxLobbyRules &lobby);
void updatePlayerNameBox(VxLobbyRules &lobby);
void refreshPlayerBox(VxLobbyRules &lobby, bool headless);
void focusChatBox(VxLobbyRules &lobby);
bool runWidgets(VxLobbyRules &lobby); // true without a view: the frame goes on
void openPlayerSlotSwapChooser(VxLobbyRules &lobby, unsigned slot);
bool playerSlotSwapChooserUpFor(const VxLobbyRules &lobby, unsigned slot); // false without a view
void statsScreenReset();
} // namespace view

// The settings store: every setting owned by start-up and configuration, reached only through its accessor pair.
// It stores and nothing more; what a change sets off in the game above goes through the hooks start-up installs.
#pragma once

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/version.h"
#include "lib/framework/videobackend.h"

#include <cstdint>
#include <string>

enum class JS_BACKEND
{
	quickjs,
	num_backends
};

enum class ConnectionProviderType : uint8_t
{
	TCP = 0,
	GNS = 1
};

// Whether the mouse cursor is kept inside the window; stored in the settings file as its number.
enum class TrapCursorMode : uint8_t
{
	Disabled = 0,
	Enabled = 1,
	Automatic = 2 // trapped while the window is full screen or maximised
};

std::string to_string(JS_BACKEND backend);
bool jsBackendFromString(const std::string &text, JS_BACKEND &out);
std::string to_string(ConnectionProviderType type);
bool connectionProviderTypeFromString(const std::string &text, ConnectionProviderType &out);

// What the store's changes set off in the game above this library; start-up installs them.
struct VexSettingsHooks
{
	// A setter that reports its change has stored it: the reporting name and the stored value as decimal text.
	void (*changed)(const char *name, const std::string &value) = nullptr;
	// Writes the graphics choice (backend and antialiasing) to the settings file; false when that failed.
	bool (*saveGfxConfig)() = nullptr;
};
void vex_setHooks(const VexSettingsHooks &hooks);
// The window and backend start-up keep a changed graphics choice across runs with this.
bool vex_saveGfxConfig();

void vex_resetToDefaults();

int vex_getFullscreen();
void vex_setFullscreen(int value);
int vex_getWidth();
void vex_setWidth(int value);
int vex_getHeight();
void vex_setHeight(int value);
int vex_getScreen();
void vex_setScreen(int value);
int vex_getBpp();
void vex_setBpp(int value);
int vex_getFullscreenWidth();
void vex_setFullscreenWidth(int value);
int vex_getFullscreenHeight();
void vex_setFullscreenHeight(int value);
int vex_getFullscreenScreen();
void vex_setFullscreenScreen(int value);
float vex_getFullscreenPixelDensity();
void vex_setFullscreenPixelDensity(float value);
float vex_getFullscreenRefreshRate();
void vex_setFullscreenRefreshRate(float value);
int vex_getVsync();
void vex_setVsync(int value);
unsigned int vex_getDisplayScale();
void vex_setDisplayScale(unsigned int value);
bool vex_getAutoAdjustDisplayScale();
void vex_setAutoAdjustDisplayScale(bool value);
int vex_getMinimizeOnFocusLoss();
void vex_setMinimizeOnFocusLoss(int value);
int vex_getAltEnterToggleMode();
void vex_setAltEnterToggleMode(int value);
bool vex_getPauseOnFocusLoss();
void vex_setPauseOnFocusLoss(bool value);
TrapCursorMode vex_getTrapCursor();
void vex_setTrapCursor(TrapCursorMode value);
bool vex_getColouredCursor();
void vex_setColouredCursor(bool value);
video_backend vex_getGfxBackend();
void vex_setGfxBackend(video_backend value);
bool vex_getAllowVulkanImplicitLayers();
void vex_setAllowVulkanImplicitLayers(bool value);
bool vex_getPointLightsPerpixel();
void vex_setPointLightsPerpixel(bool value);
int vex_getFogStart();
void vex_setFogStart(int value);
int vex_getFogEnd();
void vex_setFogEnd(int value);
bool vex_getSoundEnabled();
void vex_setSoundEnabled(bool value);
bool vex_getMusicEnabled();
void vex_setMusicEnabled(bool value);
int vex_getHRTFMode();
void vex_setHRTFMode(int value);
bool vex_getRadarJump();
void vex_setRadarJump(bool value);
bool vex_getGroupMenu();
void vex_setGroupMenu(bool value);
int vex_getMPcolour();
void vex_setMPcolour(int value);
uint8_t vex_getPlayerLeaveModeMP();
void vex_setPlayerLeaveModeMP(uint8_t value);
bool vex_getDisableReplayRecord();
void vex_setDisableReplayRecord(bool value);
int vex_getMaxReplaysSaved();
void vex_setMaxReplaysSaved(int value);
ConnectionProviderType vex_getHostConnectionProvider();
void vex_setHostConnectionProvider(ConnectionProviderType value);
bool vex_getLobbyDisableIPv6();
void vex_setLobbyDisableIPv6(bool value);
bool vex_getLobbyFilterIPv6Only();
void vex_setLobbyFilterIPv6Only(bool value);
JS_BACKEND vex_getJsBackend();
void vex_setJsBackend(JS_BACKEND value);
int vex_getOldLogsLimit();
void vex_setOldLogsLimit(int value);
bool vex_getAudioCueGroupReporting();
void vex_setAudioCueGroupReporting(bool value);
unsigned int vex_getCursorScale();
void vex_setCursorScale(unsigned int value);
int vex_getAntialiasing();
void vex_setAntialiasing(int value);
unsigned int vex_getShadowFilterSize();
void vex_setShadowFilterSize(unsigned int value);
unsigned int vex_getShadowMapResolution();
void vex_setShadowMapResolution(unsigned int value);
int vex_getLODDistanceBias();
void vex_setLODDistanceBias(int value);
// How videos are shown; the setting itself is kept as a plain number (modulo 3).
enum FMV_MODE : int
{
	FMV_FULLSCREEN = 0,
	FMV_1X = 1,
	FMV_2X = 2,
};
int vex_getFMVmode();
void vex_setFMVmode(int value);
int vex_getMapZoom();
void vex_setMapZoom(int value);
int vex_getMapZoomRate();
void vex_setMapZoomRate(int value);
int vex_getRadarZoom();
void vex_setRadarZoom(int value);
int vex_getCameraSpeed();
void vex_setCameraSpeed(int value);
uint8_t vex_getOptionsButtonVisibility();
void vex_setOptionsButtonVisibility(uint8_t value);
uint8_t vex_getSPcolor();
void vex_setSPcolor(uint8_t value);
int vex_getHostAutoLagKickSeconds();
void vex_setHostAutoLagKickSeconds(int value);
int vex_getHostAutoLagKickAggressiveness();
void vex_setHostAutoLagKickAggressiveness(int value);
int vex_getHostAutoDesyncKickSeconds();
void vex_setHostAutoDesyncKickSeconds(int value);
int vex_getHostAutoNotReadyKickSeconds();
void vex_setHostAutoNotReadyKickSeconds(int value);
unsigned int vex_getInactivityMinutesMP();
void vex_setInactivityMinutesMP(unsigned int value);
unsigned int vex_getGameTimeLimitMinutesMP();
void vex_setGameTimeLimitMinutesMP(unsigned int value);
// The threads the game's tick runs its parallel phases on, the main thread included; 0: one per processor.
constexpr unsigned int MAX_THREADS_SETTING = 64;
unsigned int vex_getThreads();
void vex_setThreads(unsigned int value);
uint8_t vex_getOpenSpectatorSlotsMP();
void vex_setOpenSpectatorSlotsMP(uint16_t value);
const std::string &vex_getServerName();
void vex_setServerName(const std::string &name);

// The settings store record, its defaults and the setters' rules.
#include "lib/settings/vexmoorconfig.h"

#include <algorithm>
#include <strings.h>

namespace
{
// Keeps the program's settings in one in-memory record that getters read directly and setters
// change, most of the rules living in the setters. Depending on the setting, a setter stores its
// argument as given, moves it to the nearest permitted value, or refuses it and keeps the old one.
// Some setters then pass the new value as text to an installed hook, so hooks must be set before
// changes that should be heard. Resetting replaces the whole record without going through setters
// or hooks. The text conversions at the end turn two of the enumerations into names and back.
struct VexSettings
{

	int fullscreen = 0;
	int width = 1024;
	int height = 768;
	int screen = 0;
	int bpp = 32;
	int fullscreenWidth = 0;
	int fullscreenHeight = 0;
	int fullscreenScreen = -1;
	float fullscreenPixelDensity = 1.0f;
	float fullscreenRefreshRate = 0.0f;
	int vsync = 1;
	unsigned int displayScale = 100;
	bool autoAdjustDisplayScale = true;
	int minimizeOnFocusLoss = -1;
	int altEnterToggleMode = 0;
	bool pauseOnFocusLoss = false;
	TrapCursorMode trapCursor = TrapCursorMode::Automatic;
	bool colouredCursor = true;
	video_backend gfxBackend = video_backend::opengl;
	bool allowVulkanImplicitLayers = false;
	bool pointLightsPerpixel = false;
	int fogStart = 4000;
	int fogEnd = 8000;
	bool soundEnabled = true;
	bool musicEnabled = true;
	int hrtfMode = 2;
	bool radarJump = false;
	bool groupMenu = true;
	int mpColour = -1;
	uint8_t playerLeaveModeMP = 1;
	bool disableReplayRecord = false;
	int maxReplaysSaved = 36;
	ConnectionProviderType hostConnectionProvider = ConnectionProviderType::TCP;
	bool lobbyDisableIPv6 = false;
	bool lobbyFilterIPv6Only = false;
	JS_BACKEND jsBackend = JS_BACKEND::quickjs;
	int oldLogsLimit = 50;
	bool audioCueGroupReporting = true;
	unsigned int cursorScale = 100;
	int antialiasing = 0;
	unsigned int shadowFilterSize = 5;
	unsigned int shadowMapResolution = 0;
	int lodDistanceBias = -50;
	int fmvMode = 0;
	// Defaults bypass the setters, so they have to satisfy the setters' rules by themselves. This
	// one does: 2600 is five steps of 200 above the minimum of 1600.
	int mapZoom = 2600;
	int mapZoomRate = 500;
	int radarZoom = 24;
	int cameraSpeed = 2500;
	uint8_t optionsButtonVisibility = 100;
	uint8_t spColour = 0;
	int hostAutoLagKickSeconds = 60;
	int hostAutoLagKickAggressiveness = 3;
	int hostAutoDesyncKickSeconds = 10;
	int hostAutoNotReadyKickSeconds = 0;
	unsigned int inactivityMinutesMP = 5;
	unsigned int gameTimeLimitMinutesMP = 0;
	unsigned int threads = 0;
	uint8_t openSpectatorSlotsMP = 0;
	std::string serverName;
};

// The single record behind all the getters and setters. Access is not locked, so callers have to
// keep it to one thread or serialise it themselves.
VexSettings settings;
// Kept apart from the record so that a reset to defaults leaves the installed hooks in place.
VexSettingsHooks hooks;

// Turns the value into decimal text for the change hook, and does nothing while no hook is
// installed. Setters call it after storing, so a hook that reads the setting back sees the new
// value. It does not compare with the old value: storing the same value again is reported again.
template <typename T>
void reportChange(const char *name, T value)
{
	if (hooks.changed)
		hooks.changed(name, std::to_string(value));
}

// Steps are counted from low, not from zero, and both ends are allowed. With 1600, 5000 and 200,
// the value 2600 passes because 1000 % 200 is 0, while 2500 fails because 900 % 200 is 100. The
// range tests come first, so the subtraction runs only for values already within bounds. The step
// must not be zero.
bool inSteps(int value, int low, int high, int step)
{
	return value >= low && value <= high && (value - low) % step == 0;
}
}

// Replaces the whole set at once; a hook left empty in the new set is no longer called. Values
// stored earlier are not reported to the new hooks.
void vex_setHooks(const VexSettingsHooks &newHooks)
{
	hooks = newHooks;
}

// False means either that no hook is installed, which is logged here, or that the hook itself
// returned false.
bool vex_saveGfxConfig()
{
	if (!hooks.saveGfxConfig)
	{
		debug(LOG_ERROR, "No settings file to write the graphics choice to");
		return false;
	}
	return hooks.saveGfxConfig();
}

// Assigns a freshly built record, so each field returns to its initialiser. The change hook is not
// called, so anything that mirrors a setting through it has to be refreshed separately.
void vex_resetToDefaults()
{
	settings = VexSettings();
}

int vex_getFullscreen()
{
	return settings.fullscreen;
}

void vex_setFullscreen(int value)
{
	settings.fullscreen = value;
}

int vex_getWidth()
{
	return settings.width;
}

void vex_setWidth(int value)
{
	settings.width = value;
}

int vex_getHeight()
{
	return settings.height;
}

void vex_setHeight(int value)
{
	settings.height = value;
}

int vex_getScreen()
{
	return settings.screen;
}

void vex_setScreen(int value)
{
	settings.screen = value;
}

int vex_getBpp()
{
	return settings.bpp;
}

void vex_setBpp(int value)
{
	settings.bpp = value;
}

int vex_getFullscreenWidth()
{
	return settings.fullscreenWidth;
}

void vex_setFullscreenWidth(int value)
{
	settings.fullscreenWidth = value;
}

int vex_getFullscreenHeight()
{
	return settings.fullscreenHeight;
}

void vex_setFullscreenHeight(int value)
{
	settings.fullscreenHeight = value;
}

int vex_getFullscreenScreen()
{
	return settings.fullscreenScreen;
}

void vex_setFullscreenScreen(int value)
{
	settings.fullscreenScreen = value;
}

float vex_getFullscreenPixelDensity()
{
	return settings.fullscreenPixelDensity;
}

void vex_setFullscreenPixelDensity(float value)
{
	settings.fullscreenPixelDensity = value;
}

float vex_getFullscreenRefreshRate()
{
	return settings.fullscreenRefreshRate;
}

void vex_setFullscreenRefreshRate(float value)
{
	settings.fullscreenRefreshRate = value;
}

int vex_getVsync()
{
	return settings.vsync;
}

void vex_setVsync(int value)
{
	settings.vsync = value;
}

unsigned int vex_getDisplayScale()
{
	return settings.displayScale;
}

// The scale is stored and reported without limits, unlike the cursor scale, which has a minimum.
void vex_setDisplayScale(unsigned int value)
{
	settings.displayScale = value;
	reportChange("displayScale", value);
}

bool vex_getAutoAdjustDisplayScale()
{
	return settings.autoAdjustDisplayScale;
}

void vex_setAutoAdjustDisplayScale(bool value)
{
	settings.autoAdjustDisplayScale = value;
}

int vex_getMinimizeOnFocusLoss()
{
	return settings.minimizeOnFocusLoss;
}

void vex_setMinimizeOnFocusLoss(int value)
{
	settings.minimizeOnFocusLoss = value;
}

int vex_getAltEnterToggleMode()
{
	return settings.altEnterToggleMode;
}

void vex_setAltEnterToggleMode(int value)
{
	settings.altEnterToggleMode = value;
}

bool vex_getPauseOnFocusLoss()
{
	return settings.pauseOnFocusLoss;
}

void vex_setPauseOnFocusLoss(bool value)
{
	settings.pauseOnFocusLoss = value;
	reportChange("pauseOnFocusLoss", static_cast<int>(value));
}

TrapCursorMode vex_getTrapCursor()
{
	return settings.trapCursor;
}

void vex_setTrapCursor(TrapCursorMode value)
{
	settings.trapCursor = value;
	// A scoped enumeration does not convert to a number implicitly, so the cast is what lets
	// std::to_string accept it. The hook receives the enumerator's number, not its name.
	reportChange("trapCursor", static_cast<int>(value));
}

bool vex_getColouredCursor()
{
	return settings.colouredCursor;
}

void vex_setColouredCursor(bool value)
{
	settings.colouredCursor = value;
	// The hook receives exactly this spelling, which differs in case from the field, so a hook
	// that matches on names must use the same capitals.
	reportChange("ColouredCursor", static_cast<int>(value));
}

video_backend vex_getGfxBackend()
{
	return settings.gfxBackend;
}

void vex_setGfxBackend(video_backend value)
{
	settings.gfxBackend = value;
}

bool vex_getAllowVulkanImplicitLayers()
{
	return settings.allowVulkanImplicitLayers;
}

void vex_setAllowVulkanImplicitLayers(bool value)
{
	settings.allowVulkanImplicitLayers = value;
}

bool vex_getPointLightsPerpixel()
{
	return settings.pointLightsPerpixel;
}

void vex_setPointLightsPerpixel(bool value)
{
	settings.pointLightsPerpixel = value;
}

int vex_getFogStart()
{
	return settings.fogStart;
}

// Stored independently of the fog end; the order of the two distances is not checked here.
void vex_setFogStart(int value)
{
	settings.fogStart = value;
}

int vex_getFogEnd()
{
	return settings.fogEnd;
}

void vex_setFogEnd(int value)
{
	settings.fogEnd = value;
}

bool vex_getSoundEnabled()
{
	return settings.soundEnabled;
}

void vex_setSoundEnabled(bool value)
{
	settings.soundEnabled = value;
	reportChange("soundEnabled", static_cast<int>(value));
}

bool vex_getMusicEnabled()
{
	return settings.musicEnabled;
}

void vex_setMusicEnabled(bool value)
{
	settings.musicEnabled = value;
	reportChange("musicEnabled", static_cast<int>(value));
}

int vex_getHRTFMode()
{
	return settings.hrtfMode;
}

void vex_setHRTFMode(int value)
{
	settings.hrtfMode = value;
	reportChange("hrtfMode", value);
}

bool vex_getRadarJump()
{
	return settings.radarJump;
}

void vex_setRadarJump(bool value)
{
	settings.radarJump = value;
	reportChange("radarJump", static_cast<int>(value));
}

bool vex_getGroupMenu()
{
	return settings.groupMenu;
}

void vex_setGroupMenu(bool value)
{
	settings.groupMenu = value;
}

int vex_getMPcolour()
{
	return settings.mpColour;
}

void vex_setMPcolour(int value)
{
	settings.mpColour = value;
	reportChange("MPcolour", value);
}

uint8_t vex_getPlayerLeaveModeMP()
{
	return settings.playerLeaveModeMP;
}

void vex_setPlayerLeaveModeMP(uint8_t value)
{
	settings.playerLeaveModeMP = value;
}

bool vex_getDisableReplayRecord()
{
	return settings.disableReplayRecord;
}

void vex_setDisableReplayRecord(bool value)
{
	settings.disableReplayRecord = value;
}

int vex_getMaxReplaysSaved()
{
	return settings.maxReplaysSaved;
}

void vex_setMaxReplaysSaved(int value)
{
	settings.maxReplaysSaved = value;
}

ConnectionProviderType vex_getHostConnectionProvider()
{
	return settings.hostConnectionProvider;
}

void vex_setHostConnectionProvider(ConnectionProviderType value)
{
	settings.hostConnectionProvider = value;
}

bool vex_getLobbyDisableIPv6()
{
	return settings.lobbyDisableIPv6;
}

void vex_setLobbyDisableIPv6(bool value)
{
	settings.lobbyDisableIPv6 = value;
}

bool vex_getLobbyFilterIPv6Only()
{
	return settings.lobbyFilterIPv6Only;
}

void vex_setLobbyFilterIPv6Only(bool value)
{
	settings.lobbyFilterIPv6Only = value;
}

JS_BACKEND vex_getJsBackend()
{
	return settings.jsBackend;
}

void vex_setJsBackend(JS_BACKEND value)
{
	settings.jsBackend = value;
}

int vex_getOldLogsLimit()
{
	return settings.oldLogsLimit;
}

void vex_setOldLogsLimit(int value)
{
	settings.oldLogsLimit = value;
}

bool vex_getAudioCueGroupReporting()
{
	return settings.audioCueGroupReporting;
}

void vex_setAudioCueGroupReporting(bool value)
{
	settings.audioCueGroupReporting = value;
}

unsigned int vex_getCursorScale()
{
	return settings.cursorScale;
}

int vex_getAntialiasing()
{
	return settings.antialiasing;
}

unsigned int vex_getShadowFilterSize()
{
	return settings.shadowFilterSize;
}

unsigned int vex_getShadowMapResolution()
{
	return settings.shadowMapResolution;
}

int vex_getLODDistanceBias()
{
	return settings.lodDistanceBias;
}

int vex_getFMVmode()
{
	return settings.fmvMode;
}

int vex_getMapZoom()
{
	return settings.mapZoom;
}

int vex_getMapZoomRate()
{
	return settings.mapZoomRate;
}

int vex_getRadarZoom()
{
	return settings.radarZoom;
}

int vex_getCameraSpeed()
{
	return settings.cameraSpeed;
}

uint8_t vex_getOptionsButtonVisibility()
{
	return settings.optionsButtonVisibility;
}

uint8_t vex_getSPcolor()
{
	return settings.spColour;
}

int vex_getHostAutoLagKickSeconds()
{
	return settings.hostAutoLagKickSeconds;
}

int vex_getHostAutoLagKickAggressiveness()
{
	return settings.hostAutoLagKickAggressiveness;
}

int vex_getHostAutoDesyncKickSeconds()
{
	return settings.hostAutoDesyncKickSeconds;
}

int vex_getHostAutoNotReadyKickSeconds()
{
	return settings.hostAutoNotReadyKickSeconds;
}

unsigned int vex_getInactivityMinutesMP()
{
	return settings.inactivityMinutesMP;
}

unsigned int vex_getGameTimeLimitMinutesMP()
{
	return settings.gameTimeLimitMinutesMP;
}

uint8_t vex_getOpenSpectatorSlotsMP()
{
	return settings.openSpectatorSlotsMP;
}

// Anything up to 100 becomes 100, and larger values are kept without an upper limit.
void vex_setCursorScale(unsigned int value)
{
	settings.cursorScale = value < 101 ? 100 : value;
}

// Values above 16 only produce a warning; they are still stored and reported.
void vex_setAntialiasing(int value)
{
	if (value > 16)
		debug(LOG_WARNING, "Antialising set to value > 16, which can cause crashes.");
	settings.antialiasing = value;
	reportChange("antialiasing", value);
}

// Sizes of 8 and above are logged but stored all the same.
void vex_setShadowFilterSize(unsigned int value)
{
	if (value >= 8)
		debug(LOG_INFO, "Shadow filter size %u may not have the desired effect", value);
	settings.shadowFilterSize = value;
}

void vex_setShadowMapResolution(unsigned int value)
{
	// A power of two has a single bit set, so clearing its lowest bit leaves zero: 2048 & 2047 is
	// 0, but 3000 & 2999 is not, so 3000 is refused and the old resolution stays.
	if (value != 0 && (value & (value - 1)) != 0)
	{
		debug(LOG_ERROR, "Shadow map resolution %u is unsupported: must be a power of 2", value);
		return;
	}
	// Zero is exempt from both checks and stored silently. A power of two outside 2048 to 4096,
	// such as 1024, is logged but still accepted.
	if (value != 0 && (value < 2048 || value > 4096))
		debug(LOG_INFO, "Shadow map resolution %u may not have the desired effect", value);
	settings.shadowMapResolution = value;
}

// Clamps to -200..200, so -500 is stored as -200.
void vex_setLODDistanceBias(int value)
{
	settings.lodDistanceBias = value < -200 ? -200 : (value > 200 ? 200 : value);
}

// Negative values map into 0..2 as well, so the setting always names a real mode.
void vex_setFMVmode(int value)
{
	// The remainder keeps the sign of the dividend, hence the added 3 and the second remainder: -1
	// gives -1, then 2, and stays 2, while 5 gives 2, then 5, then 2.
	settings.fmvMode = ((value % 3) + 3) % 3;
}

// A value outside 1600..5000 or off the 200 grid is dropped silently: the old zoom stays and no
// change is reported. A caller that needs to know has to read the setting back.
void vex_setMapZoom(int value)
{
	if (!inSteps(value, 1600, 5000, 200))
		return;
	settings.mapZoom = value;
	reportChange("mapZoom", value);
}

// Accepts 200 to 1000 in steps of 50, so 225 is ignored and 250 is stored.
void vex_setMapZoomRate(int value)
{
	if (!inSteps(value, 200, 1000, 50))
		return;
	settings.mapZoomRate = value;
	reportChange("mapZoomRate", value);
}

// Accepts 8 to 64 in steps of 4; anything else leaves the current zoom unchanged and unreported.
void vex_setRadarZoom(int value)
{
	if (!inSteps(value, 8, 64, 4))
		return;
	settings.radarZoom = value;
	reportChange("radarZoom", value);
}

// Accepts 100 to 5000 in steps of 100; other values are ignored, not rounded.
void vex_setCameraSpeed(int value)
{
	if (!inSteps(value, 100, 5000, 100))
		return;
	settings.cameraSpeed = value;
	reportChange("cameraSpeed", value);
}

void vex_setOptionsButtonVisibility(uint8_t value)
{
	// Zero is kept as a value of its own, and the rest is forced into 50..100: 20 becomes 50 and
	// 180 becomes 100.
	settings.optionsButtonVisibility = value == 0 ? 0 : (value < 50 ? 50 : (value > 100 ? 100 : value));
}

void vex_setSPcolor(uint8_t value)
{
	// Values 1 to 3 fold to 0 before storing, so the hook hears the folded value too. Values from
	// 4 up pass unchanged.
	if (value >= 1 && value <= 3)
		value = 0;
	settings.spColour = value;
	// The report also sets player 0's colour (start-up's hook), so the colour follows even while loading.
	reportChange("SPcolor", static_cast<int>(value));
}

// Zero and negative values become 0, and 1 to 14 rise to 15. There is no upper limit.
void vex_setHostAutoLagKickSeconds(int value)
{
	settings.hostAutoLagKickSeconds = value <= 0 ? 0 : (value < 15 ? 15 : value);
}

// Clamps to 1..10; unlike the kick times, this setting cannot be 0.
void vex_setHostAutoLagKickAggressiveness(int value)
{
	settings.hostAutoLagKickAggressiveness = value < 1 ? 1 : (value > 10 ? 10 : value);
}

// Same pattern as the lag time but with a smaller minimum: 1 to 9 become 10.
void vex_setHostAutoDesyncKickSeconds(int value)
{
	settings.hostAutoDesyncKickSeconds = value <= 0 ? 0 : (value < 10 ? 10 : value);
}

void vex_setHostAutoNotReadyKickSeconds(int value)
{
	settings.hostAutoNotReadyKickSeconds = value <= 0 ? 0 : (value < 15 ? 15 : value);
}

// Zero passes through, while 1 to 3 are raised to 4.
void vex_setInactivityMinutesMP(unsigned int value)
{
	settings.inactivityMinutesMP = (value >= 1 && value <= 3) ? 4 : value;
}

// Zero passes through, while 1 to 29 are raised to 30.
void vex_setGameTimeLimitMinutesMP(unsigned int value)
{
	settings.gameTimeLimitMinutesMP = (value >= 1 && value <= 29) ? 30 : value;
}

unsigned int vex_getThreads()
{
	return settings.threads;
}

void vex_setThreads(unsigned int value)
{
	// Larger requests are cut to the limit without notice. std::min needs both arguments to have
	// the same type, so the constant has to stay an unsigned int.
	settings.threads = std::min(value, MAX_THREADS_SETTING);
}

// The parameter is wider than the stored field so that the cap applies before narrowing: 300
// becomes 10, whereas squeezing it into eight bits first would have given 44.
void vex_setOpenSpectatorSlotsMP(uint16_t value)
{
	settings.openSpectatorSlotsMP = static_cast<uint8_t>(value >= 10 ? 10 : value);
}

// Returns a reference into the record, so its text changes with the next set or reset. Copy it if
// the old name must survive.
const std::string &vex_getServerName()
{
	return settings.serverName;
}

void vex_setServerName(const std::string &name)
{
	settings.serverName = name;
}

std::string to_string(JS_BACKEND backend)
{
	// Indexed by the enumerator's number, so the order here must follow the enumeration. A number
	// outside the table also yields "invalid".
	static const char *const names[] = {"quickjs", "invalid"};
	int i = static_cast<int>(backend);
	return (i >= 0 && i <= 1) ? names[i] : names[1];
}

// Matches the whole word regardless of case. On failure out is untouched, so the caller can
// preload it with a fallback. The "invalid" text from to_string is refused here.
bool jsBackendFromString(const std::string &text, JS_BACKEND &out)
{
	if (strcasecmp(text.c_str(), "quickjs") != 0)
		return false;
	out = JS_BACKEND::quickjs;
	return true;
}

std::string to_string(ConnectionProviderType type)
{
	switch (type)
	{
	case ConnectionProviderType::TCP:
		return "tcp";
	case ConnectionProviderType::GNS:
		return "gns";
	}
	// Reached only when the value matches neither case, such as a number cast to the type. If
	// execution continues past the assertion, the caller gets an empty string, which the parser
	// below rejects.
	ASSERT(false, "Invalid connection provider type enumeration value: %d", static_cast<int>(type));
	return {};
}

// Accepts the names produced by to_string above, in any letter case. Unknown text returns false
// and leaves out as it was; a new provider type needs an entry in both functions.
bool connectionProviderTypeFromString(const std::string &text, ConnectionProviderType &out)
{
	if (strcasecmp(text.c_str(), "tcp") == 0)
	{
		out = ConnectionProviderType::TCP;
		return true;
	}
	if (strcasecmp(text.c_str(), "gns") == 0)
	{
		out = ConnectionProviderType::GNS;
		return true;
	}
	return false;
}

// The settings file "config": INI text with one section "General", read into the settings at
// start-up (with migrations of older layouts) and written back by every writer of its own keys.
#include "src/main/configuration.h"
#include "lib/netplay/netsettings.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/i18n.h"
#include "lib/framework/videobackend.h"
#include "lib/framework/vxstring.h"
#include "lib/ivis_opengl/pieglue.h"
#include "lib/netplay/netplayer.h"
#include "lib/online/publicaddress.h"
#include "lib/sdl/gfx_backend.h"
#include "lib/sequence/sequence.h"
#include "lib/sequence/video.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/sound/cdaudio.h"
#include "lib/sound/track.h"
#include "src/droid/difficulty.h"
#include "src/hci/hcisettings.h"
#include "src/main/clparse.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/playercolour.h"
#include "src/save/saveload.h"
#include "src/scene/sceneswitches.h"
#include "src/services/activity.h"
#include "src/texture/texture.h"

#include <fmt/format.h>
#include <physfs.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace
{
constexpr const char *kConfigFile = "config";
constexpr const char *kConfigBackupFile = "config.bak";
// The limit is 2 MiB (2 * 1024 * 1024 bytes). A larger file is copied to the backup name and then
// treated as if there were no settings.
constexpr PHYSFS_uint64 kMaxConfigSize = 2097152;
// The settings file is there but could not be read (its permissions, another owner, a read error): the game runs on
// the defaults and never writes them over the player's own settings.
bool configUnreadable = false;

std::string pathForLog(const char *fileName)
{
	// PhysicsFS returns null while no write directory is set, and the log then shows the bare file
	// name.
	const char *writeDir = PHYSFS_getWriteDir();
	return writeDir ? std::string(writeDir) + "/" + fileName : std::string(fileName);
}

std::string configPathForLog()
{
	return pathForLog(kConfigFile);
}

// The next save replaces a file that did not parse with the defaults; keep the user's text beside it.
void keepUnreadableConfig(const char *text, uint32_t size)
{
	if (saveFile(kConfigBackupFile, text, size))
		debug(LOG_INFO, "Kept the unreadable configuration file as \"%s\"", pathForLog(kConfigBackupFile).c_str());
}

// A file too large to read is kept the same way, copied piece by piece rather than read whole.
void keepOversizedConfig()
{
	// Read through the handle that was judged: a pipe swapped in after the look at the file is never waited on.
	PHYSFS_Io *in = vxOpenReadStream(kConfigFile, UINT64_MAX);
	// The backup is opened for writing only once the source is open, because opening it empties an
	// older backup.
	PHYSFS_File *out = in ? PHYSFS_openWrite(kConfigBackupFile) : nullptr;
	bool ok = out != nullptr;
	std::vector<char> piece(65536);
	while (ok)
	{
		// The stream returns 0 at the end of the file and a negative number on an error, so the
		// loop ends on both, but only the first counts as success.
		const PHYSFS_sint64 got = in->read(in, piece.data(), piece.size());
		if (got <= 0)
		{
			ok = got == 0;
			break;
		}
		// A short write, for example on a full disk, makes the two counts differ and ends the copy
		// as failed.
		ok = PHYSFS_writeBytes(out, piece.data(), static_cast<PHYSFS_uint64>(got)) == got;
	}
	// Buffered data may be written as late as the close, so a failure there also means that the
	// copy is incomplete.
	if (out && !PHYSFS_close(out))
		ok = false;
	if (in)
		in->destroy(in);
	if (ok)
		debug(LOG_INFO, "Kept the unreadable configuration file as \"%s\"", pathForLog(kConfigBackupFile).c_str());
	else
		debug(LOG_ERROR, "Could not keep the unreadable configuration file as \"%s\": %s", kConfigBackupFile,
		      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
}

// Settings are stored in two spellings, as words here and as digits in setBool01.
// iniSectionGetBool reads both, so files with either one load alike.
void setBoolWord(INIReaderWriter::IniSection &s, const char *key, bool value)
{
	s.SetString(key, value ? "true" : "false");
}

void setBool01(INIReaderWriter::IniSection &s, const char *key, bool value)
{
	s.SetString(key, value ? "1" : "0");
}

void setInt(INIReaderWriter::IniSection &s, const char *key, int value)
{
	s.SetString(key, std::to_string(value));
}

// The g format writes no trailing zeros: 60.0 is stored as 60 and 59.94 as 59.94. Six significant
// digits are kept.
void setReal(INIReaderWriter::IniSection &s, const char *key, float value)
{
	s.SetString(key, fmt::format("{:g}", value));
}

int volumePercent(float volume)
{
	return static_cast<int>(static_cast<double>(volume) * 100.0);
}

// Names are shown, sent and written into JSON documents, all of which need UTF-8: a file saved by an editor in
// another encoding must not end a game later.
void copyName(char *dest, size_t size, const std::string &value)
{
	// The limit is one less than the buffer, which leaves room for the zero written below; the
	// buffer must therefore have at least one byte.
	const std::string name = utf8Repaired(value.data(), value.size(), size - 1);
	memcpy(dest, name.data(), name.size());
	dest[name.size()] = '\0';
}

// Tells three cases apart. A missing or invalid value leaves present false, and the caller keeps
// its current button. A 0 sets present and returns nothing, which means that no button is
// assigned. Values 1 to 5 set present and return the button.
std::optional<MOUSE_KEY_CODE> readMouseKey(const INIReaderWriter::IniSection &s, const char *key, bool &present)
{
	present = false;
	auto value = iniSectionGetInteger(s, key);
	if (!value)
		return std::nullopt;
	if (*value < 0 || *value > 5)
	{
		debug(LOG_WARNING, "Unsupported / invalid MOUSE_KEY_CODE value: %d", *value);
		return std::nullopt;
	}
	present = true;
	if (*value == 0)
		return std::nullopt;
	return static_cast<MOUSE_KEY_CODE>(*value);
}

// Called through the settings hooks when a setting changes. The single-player colour also has to
// reach player 0, and it is read back through its getter instead of being parsed from the text.
void settingChanged(const char *name, const std::string &value)
{
	if (strcmp(name, "SPcolor") == 0)
		setPlayerColour(0, vex_getSPcolor());
	ActivityManager::instance().changedSetting(name, value);
}

// Applies the stored fullscreen mode and then checks the values as the settings now hold them, so
// a size that did not come from the file is checked too.
void applyFullscreenRule(const INIReaderWriter::IniSection &s, bool clearModeChoice)
{
	auto width = iniSectionGetInteger(s, "fullscreenWidth");
	auto height = iniSectionGetInteger(s, "fullscreenHeight");
	auto refresh = iniSectionGetFloat(s, "fullscreenRefreshRate");
	if (width)
		vex_setFullscreenWidth(*width);
	if (height)
		vex_setFullscreenHeight(*height);
	if (refresh)
		vex_setFullscreenRefreshRate(static_cast<float>(*refresh));
	int w = vex_getFullscreenWidth(), h = vex_getFullscreenHeight();
	// Zero is allowed on either side and is also what the reset writes. If one side is too small,
	// all three values go: 1920x400 becomes 0x0 with a refresh rate of 0, since a mode makes sense
	// only as a whole.
	if (clearModeChoice || (w != 0 && w < 640) || (h != 0 && h < 480))
	{
		vex_setFullscreenWidth(0);
		vex_setFullscreenHeight(0);
		vex_setFullscreenRefreshRate(0.f);
	}
}
} // namespace

// Connects the settings store to this code, so that it can report changes and ask for the graphics
// settings to be saved without knowing the functions here. Changes made before this call do not
// reach settingChanged.
void installSettingsHooks()
{
	VexSettingsHooks hooks;
	hooks.changed = settingChanged;
	hooks.saveGfxConfig = saveGfxConfig;
	vex_setHooks(hooks);
}

int vex_getScanlineMode()
{
	int mode = seq_CurrentScanlineMode();
	debug(LOG_VIDEO, "%d", mode);
	return mode;
}

void vex_setScanlineMode(int mode)
{
	debug(LOG_VIDEO, "%d", mode);
	seq_StoreScanlineMode(mode);
}

// Reads and parses the settings file. Whatever goes wrong, the result is an empty document, and
// LoadedFromData tells the caller whether a file was behind it. The savers call this too, so that
// they change their own keys in the current text and keep the others.
INIReaderWriter loadConfigIniFile()
{
	PHYSFS_Stat st;
	// The size is looked at before reading, so an oversized file can be copied aside in pieces and
	// need not be held in memory.
	if (PHYSFS_stat(kConfigFile, &st) && st.filesize >= 0 && static_cast<PHYSFS_uint64>(st.filesize) > kMaxConfigSize)
	{
		debug(LOG_ERROR, "Could not read existing configuration file \"%s\"; filesize (%llu) exceeds max", kConfigFile,
		      static_cast<unsigned long long>(st.filesize));
		keepOversizedConfig();
		return INIReaderWriter();
	}
	std::vector<char> buffer;
	const VxFileRead read = vxReadWholeFile(kConfigFile, buffer, kMaxConfigSize);
	// Set afresh by each read, so saving works again once the file can be read; saveConfigFile
	// tests it.
	configUnreadable = read == VxFileRead::Unreadable;
	if (configUnreadable)
	{
		debug(LOG_WARNING, "Could not read existing configuration file \"%s\"; the defaults are used, and it is kept as it is",
		      configPathForLog().c_str());
		return INIReaderWriter();
	}
	// Other results than a successful read, such as a file that is not there, also give the
	// defaults, but they leave saving allowed so that a first settings file can be created.
	if (read != VxFileRead::Read)
	{
		debug(LOG_VX, "Could not read existing configuration file \"%s\"", kConfigFile);
		return INIReaderWriter();
	}
	// The path is put together for the log alone, so the work is skipped when that part of the log
	// is off.
	if (debugPartEnabled[LOG_VX])
	{
		const char *realDir = PHYSFS_getRealDir(kConfigFile);
		std::string path = realDir ? realDir : "";
		if (!path.empty())
			path += std::string(PHYSFS_getDirSeparator()) + kConfigFile;
		debug(LOG_VX, "Reading configuration from: %s", path.c_str());
	}
	const size_t length = buffer.size();
	if (length == 0)
	{
		debug(LOG_INFO, "Could not read existing configuration file \"%s\"; filesize returned (%lli)", kConfigFile,
		      0LL);
		return INIReaderWriter();
	}
	// The terminator is added after the length was taken. The parser gets the length without it,
	// and so does the backup copy, which must match the user's file byte for byte.
	buffer.push_back('\0');
	INIReaderWriter document(buffer.data(), static_cast<unsigned long>(length));
	if (document.ParseError() != 0)
	{
		debug(LOG_ERROR, "Could not read existing configuration file \"%s\"; error parsing line: %d", kConfigFile,
		      document.ParseError());
		// Has to happen before the empty document is returned: the next save writes that document
		// over the file, and the user's text would be lost.
		keepUnreadableConfig(buffer.data(), static_cast<uint32_t>(length));
		return INIReaderWriter();
	}
	return document;
}

// Writes any document under the given name and does not look at configUnreadable. The savers of
// the settings file go through saveConfigFile instead.
bool saveIniFile(const char *fileName, const INIReaderWriter &document)
{
	std::string text = document.dump();
	bool ok = saveFile(fileName, text.data(), static_cast<uint32_t>(text.size()));
	if (!ok)
		debug(LOG_ERROR, "Ini write failed");
	return ok;
}

namespace
{
// The common way to disk for saveConfig, saveGfxConfig and reloadMPConfig. After an unreadable
// file the document holds no more than defaults and current values, and writing it would replace
// the player's settings, so the save is refused with false.
bool saveConfigFile(const INIReaderWriter &document)
{
	if (configUnreadable)
	{
		debug(LOG_WARNING, "The settings are not saved: \"%s\" could not be read and is kept as it is",
		      configPathForLog().c_str());
		return false;
	}
	return saveIniFile(kConfigFile, document);
}
} // namespace

std::optional<int> iniSectionGetInteger(const INIReaderWriter::IniSection &section, const std::string &key,
                                        std::optional<int> defaultValue)
{
	if (!section.HasValue(key))
		return defaultValue;
	std::string value = section.Get(key, "");
	try
	{
		// Reads the number at the start of the text, so 12abc gives 12. Text without a number, or
		// a number too large for an int, throws and ends in the default below.
		return std::stoi(value);
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "Failed to convert value for key: \"%s\" to integer; error: %s", key.c_str(), e.what());
		return defaultValue;
	}
}

// Works like iniSectionGetInteger, with the same fallback: an absent key gives the default
// silently, a value that is not a number gives it with an error in the log.
std::optional<double> iniSectionGetFloat(const INIReaderWriter::IniSection &section, const std::string &key,
                                         std::optional<double> defaultValue)
{
	if (!section.HasValue(key))
		return defaultValue;
	std::string value = section.Get(key, "");
	try
	{
		return std::stod(value);
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "Failed to convert value for key: \"%s\" to float; error: %s", key.c_str(), e.what());
		return defaultValue;
	}
}

// Accepts true and false in any case, and numbers equal to 0 or 1. Anything else gives the
// default: 2 does so silently, while a word such as yes is first logged as a failed integer.
std::optional<bool> iniSectionGetBool(const INIReaderWriter::IniSection &section, const std::string &key,
                                      std::optional<bool> defaultValue)
{
	if (!section.HasValue(key))
		return defaultValue;
	std::string value = section.Get(key, "");
	std::string lower = value;
	// The parameter is an unsigned char because tolower is undefined for negative values, which a
	// plain char can have for bytes outside ASCII.
	std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
	if (lower == "true")
		return true;
	if (lower == "false")
		return false;
	auto number = iniSectionGetInteger(section, key);
	// An empty optional is equal to neither 0 nor 1, so a failed conversion passes both tests and
	// reaches the default.
	if (number == 0)
		return false;
	if (number == 1)
		return true;
	return defaultValue;
}

std::optional<std::string> iniSectionGetString(const INIReaderWriter::IniSection &section, const std::string &key,
                                               std::optional<std::string> defaultValue)
{
	if (!section.HasValue(key))
		return defaultValue;
	std::string value = section.Get(key, "");
	// Treats one or two quotes with nothing else as an empty text. A single quote needs this test,
	// because it is its own first and last character and the next test asks for two.
	if (value.size() <= 2 && !value.empty() && value.find_first_not_of('"') == std::string::npos)
		return std::string();
	// Removes one pair of quotes around the value; quotes further inside are kept.
	if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
		return value.substr(1, value.size() - 2);
	return value;
}

void iniSectionSetInteger(INIReaderWriter::IniSection &section, const std::string &key, std::optional<int> value)
{
	// An absent value is stored as 0. For the mouse buttons this is the 0 that readMouseKey takes
	// as no button assigned.
	section.SetString(key, std::to_string(value.value_or(0)));
}

void iniSectionSetCString(INIReaderWriter::IniSection &section, const std::string &key, const char *value)
{
	if (!value)
	{
		section.SetString(key, "");
		return;
	}
	constexpr size_t maxLength = 128;
	// Looks at no more than 128 bytes, so a buffer without a terminator is not read without end.
	// The text written is limited to the same length.
	size_t len = strnlen(value, maxLength);
	ASSERT(len < maxLength, "Input c-string value (for key: %s) appears to be missing null-terminator?", key.c_str());
	section.SetString(key, std::string(value, len));
}

// Reads the settings in a fixed order and hands them to their owners. Keys read with a default are
// set on each load, even when absent from the file; keys read inside an if leave the current value
// alone when they are absent.
bool loadConfig()
{
	INIReaderWriter document = loadConfigIniFile();
	// Without a file the version below falls back to 1, which would look like the oldest layout.
	// The migrations therefore also ask for parsed, so that a fresh start gets the new defaults
	// and not converted ones.
	const bool parsed = document.LoadedFromData();
	INIReaderWriter::IniSection &s = document.GetSection("General");
	ActivityManager::instance().beginLoadingSettings();

	// A file without this key counts as version 1. Versions below 2, 3 and 4 each switch on a
	// migration further down, and saveConfig writes 4.
	const int version = iniSectionGetInteger(s, "configVersion", 1).value_or(1);
	if (auto v = iniSectionGetInteger(s, "voicevol"))
		sound_SetVoiceVolume(static_cast<float>(*v / 100.0));
	if (auto v = iniSectionGetInteger(s, "fxvol"))
		sound_SetEffectsVolume(static_cast<float>(*v / 100.0));
	if (auto v = iniSectionGetInteger(s, "cdvol"))
		sound_SetMusicVolume(static_cast<float>(*v / 100.0));
	if (auto v = iniSectionGetBool(s, "music_enabled"))
		vex_setMusicEnabled(*v);
	if (auto v = iniSectionGetInteger(s, "hrtf"); v && *v >= 0 && *v <= 2)
		vex_setHRTFMode(*v);
	// Only steps of 200 are taken over; 2500 leaves a remainder of 100 and becomes 2600. The zoom
	// rate, the radar zoom and the camera speed below follow the same pattern with steps of 50, 4
	// and 100.
	if (auto v = iniSectionGetInteger(s, "mapZoom"))
		vex_setMapZoom(*v % 200 == 0 ? *v : 2600);
	if (auto v = iniSectionGetInteger(s, "mapZoomRate"))
		vex_setMapZoomRate(*v % 50 == 0 ? *v : 500);
	if (auto v = iniSectionGetInteger(s, "radarZoom"))
		vex_setRadarZoom(*v % 4 == 0 ? *v : 24);
	if (auto v = iniSectionGetString(s, "language"))
		setLanguage(v->c_str());
	if (auto v = iniSectionGetBool(s, "nomousewarp"))
		setMouseWarpEnabled(*v);
	textureCompressionEnabled = iniSectionGetBool(s, "textureCompression", true).value_or(true);
	showFPSEnabled = iniSectionGetBool(s, "showFPS", false).value_or(false);
	showUnitCountEnabled = iniSectionGetBool(s, "showUNITCOUNT", false).value_or(false);
	if (auto v = iniSectionGetInteger(s, "cameraSpeed"))
		vex_setCameraSpeed(*v % 100 == 0 ? *v : 2500);
	setScreenShakeEnabled(iniSectionGetBool(s, "shake", false).value_or(false));
	vex_setGroupMenu(iniSectionGetBool(s, "groupmenu", true).value_or(true));
	// The groups menu has a stored setting and a live switch. The switch is set from the setting
	// just stored, so the two agree after loading; reloadMPConfig repeats this.
	setGroupsMenuEnabled(vex_getGroupMenu());
	if (auto v = iniSectionGetInteger(s, "optionsButtonVisibility"))
		vex_setOptionsButtonVisibility(static_cast<uint8_t>(*v & 0xFF));
	setCameraAccel(iniSectionGetBool(s, "cameraAccel", true).value_or(true));
	setDrawShadows(iniSectionGetBool(s, "shadows", true).value_or(true));
	vex_setSoundEnabled(iniSectionGetBool(s, "sound", true).value_or(true));
	setReverseRotation(iniSectionGetBool(s, "mouseflip", true).value_or(true));
	setRightClickOrders(iniSectionGetBool(s, "RightClickOrders", false).value_or(false));
	bool present = false;
	auto pan = readMouseKey(s, "mouseKeyPan", present);
	if (present)
		setPanCameraButton(pan);
	// Files before version 3 held a yes or no for rotating with the middle button instead of a
	// button number. Yes gives the middle button, no gives the right one, and if the right button
	// is refused the middle one is used after all.
	if (parsed && version < 3)
	{
		if (iniSectionGetBool(s, "MiddleClickRotate", false).value_or(false))
			setRotateCameraButton(MOUSE_MMB);
		else if (!setRotateCameraButton(MOUSE_RMB))
			setRotateCameraButton(MOUSE_MMB);
	}
	else
	{
		auto rotate = readMouseKey(s, "mouseKeyRotate", present);
		if (present)
			setRotateCameraButton(rotate);
	}
	if (auto v = iniSectionGetBool(s, "edgeScrollOutsideWindow"))
		setEdgeScrollOutsideWindow(*v);
	if (auto v = iniSectionGetInteger(s, "cursorScale"))
		vex_setCursorScale(static_cast<unsigned>(*v));
	if (auto v = iniSectionGetBool(s, "radarJump"))
		vex_setRadarJump(*v);
	if (auto v = iniSectionGetInteger(s, "lodDistanceBias"))
		vex_setLODDistanceBias(*v);
	rotateRadar = iniSectionGetBool(s, "rotateRadar", true).value_or(true);
	radarRotationArrow = iniSectionGetBool(s, "radarRotationArrow", true).value_or(true);
	hostQuitConfirmation = iniSectionGetBool(s, "hostQuitConfirmation", true).value_or(true);
	vex_setPauseOnFocusLoss(iniSectionGetBool(s, "PauseOnFocusLoss", false).value_or(false));
	NETsetLobbyServerName(iniSectionGetString(s, "lobbyserver", NETgetDefaultLobbyServerName()).value_or(""));
	vex_setServerName(iniSectionGetString(s, "server_name", "").value_or(""));
	// A port from the command line takes precedence over the one in the file. saveConfig makes the
	// same test, so a port given for one run does not replace the stored one.
	if (!gamePortGiven())
		NETsetHostingPort(static_cast<unsigned>(
		    iniSectionGetInteger(s, "gameserver_port", kDefaultGamePort).value_or(kDefaultGamePort)));
	NETsetPreferIPv6(iniSectionGetBool(s, "prefer_ipv6", true).value_or(true));
	if (auto v = iniSectionGetBool(s, "hostingChatDefault"))
		NETsetHostingChatDefault(*v);
	if (auto v = iniSectionGetBool(s, "tcp_nodelay"))
		NETsetTCPNoDelay(*v);
	// Starts from the current options and replaces those the file holds, so an absent key keeps
	// its value. Numbers out of range are moved to the nearest end: 7 becomes 2 and -1 becomes 0.
	LobbyHostJoinOptions joinOptions = NETgetLobbyHostJoinOptions();
	if (auto v = iniSectionGetInteger(s, "lobbyHostJoinOpts_botProt"))
		joinOptions.botProtection = std::clamp(*v, 0, 2);
	if (auto v = iniSectionGetInteger(s, "lobbyHostJoinOpts_proxyIPs"))
		joinOptions.proxyAddresses = std::clamp(*v, 0, 2);
	if (auto v = iniSectionGetInteger(s, "lobbyHostJoinOpts_hostingIPs"))
		joinOptions.hostingAddresses = std::clamp(*v, 0, 2);
	NETsetLobbyHostJoinOptions(joinOptions);
	setPublicIPv4LookupService(
	    iniSectionGetString(s, "publicIPv4LookupService_Url", kDefaultIPv4LookupUrl).value_or(""),
	    iniSectionGetString(s, "publicIPv4LookupService_JSONKey", "ip").value_or(""));
	setPublicIPv6LookupService(
	    iniSectionGetString(s, "publicIPv6LookupService_Url", kDefaultIPv6LookupUrl).value_or(""),
	    iniSectionGetString(s, "publicIPv6LookupService_JSONKey", "ip").value_or(""));
	if (auto v = iniSectionGetInteger(s, "FMVmode"))
		vex_setFMVmode(*v);
	vex_setScanlineMode(iniSectionGetInteger(s, "scanlines", 0).value_or(0));
	seq_setSubtitles(iniSectionGetBool(s, "subtitles", true).value_or(true));
	if (auto v = iniSectionGetInteger(s, "difficulty", 2))
	{
		int level = *v;
		// Before version 2 the levels were numbered one lower. An old 1 becomes 2 and an old 3
		// becomes 4; negative numbers go to 0 and larger ones to 4.
		if (parsed && version < 2)
			level = level < 0 ? 0 : (level <= 3 ? level + 1 : 4);
		setDifficultyLevel(level);
	}
	vex_setSPcolor(static_cast<uint8_t>(iniSectionGetInteger(s, "colour", 0).value_or(0)));
	vex_setMPcolour(iniSectionGetInteger(s, "colourMP", -1).value_or(-1));
	copyName(game.name, sizeof(game.name), iniSectionGetString(s, "gameName", _("My Game")).value_or(""));
	copyName(localPlayerName, sizeof(localPlayerName), iniSectionGetString(s, "playerName", _("Player")).value_or(""));
	// The map starts the same on each load. The mapName, mapHash and maxPlayers keys that
	// saveConfig may write are not read back here.
	snprintf(game.map, sizeof(game.map), "%s", "Sk-Rush");
	game.hash.setZero();
	game.maxPlayers = 4;
	game.techLevel = 1;
	game.power = static_cast<uint32_t>(iniSectionGetInteger(s, "powerLevel", 1).value_or(1));
	game.base = static_cast<uint8_t>(iniSectionGetInteger(s, "base", 1).value_or(1));
	game.alliance = static_cast<uint8_t>(iniSectionGetInteger(s, "alliance", 0).value_or(0));
	game.scavengers = static_cast<uint8_t>(iniSectionGetInteger(s, "newScavengers", 1).value_or(1));
	if (auto v = iniSectionGetInteger(s, "inactivityMinutesMP"))
		vex_setInactivityMinutesMP(static_cast<unsigned>(*v));
	// Taken from the setting and not from the file, so the game gets a usable value even when the
	// key is absent. The time limit and the leave mode below are handled alike.
	game.inactivityMinutes = vex_getInactivityMinutesMP();
	if (auto v = iniSectionGetInteger(s, "gameTimeLimitMinutesMP"))
		vex_setGameTimeLimitMinutesMP(static_cast<unsigned>(*v));
	game.gameTimeLimitMinutes = vex_getGameTimeLimitMinutesMP();
	if (auto v = iniSectionGetInteger(s, "playerLeaveModeMP"))
	{
		if (*v == 0 || *v == 1)
			vex_setPlayerLeaveModeMP(static_cast<uint8_t>(*v));
		else
			debug(LOG_WARNING, "Unsupported / invalid PLAYER_LEAVE_MODE value: %d; defaulting to: %d", *v,
			      vex_getPlayerLeaveModeMP());
	}
	game.playerLeaveMode = static_cast<PLAYER_LEAVE_MODE>(vex_getPlayerLeaveModeMP());
	radarObjectMode = iniSectionGetBool(s, "radarObjectMode", false).value_or(false);
	radarTerrainMode = std::min(iniSectionGetInteger(s, "radarTerrainMode", 0).value_or(0), 3);
	if (auto v = iniSectionGetInteger(s, "textureSize"))
		setTextureSize(*v);
	// The older key UPnP is the default for the newer portMapping: a file that holds only UPnP=0
	// turns mapping off, while a file with both follows portMapping.
	NetPlay.isPortMappingEnabled =
	    iniSectionGetBool(s, "portMapping", iniSectionGetBool(s, "UPnP", true).value_or(true)).value_or(true);
	if (auto v = iniSectionGetInteger(s, "antialiasing"))
		vex_setAntialiasing(*v);
	if (auto v = iniSectionGetInteger(s, "fullscreen"))
		vex_setFullscreen(*v != 0 ? 1 : 0);
	// From version 3 on the key holds a number: 0 and 1 are taken as modes, and anything else, the
	// default 2 included, means automatic. Without a file this branch is used too and ends in
	// automatic.
	if (version >= 3 || !parsed)
	{
		if (auto v = iniSectionGetInteger(s, "trapCursor", 2))
			vex_setTrapCursor((*v == 0 || *v == 1) ? static_cast<TrapCursorMode>(*v) : TrapCursorMode::Automatic);
	}
	else
	{
		// The older layout held a yes or no. Yes becomes enabled, but no becomes automatic and not
		// disabled, so a player who had never turned it on gets the newer default.
		bool trap = iniSectionGetBool(s, "trapCursor", false).value_or(false);
		vex_setTrapCursor(trap ? TrapCursorMode::Enabled : TrapCursorMode::Automatic);
	}
	vex_setColouredCursor(iniSectionGetBool(s, "coloredCursor", true).value_or(true));
	vex_setVsync(iniSectionGetInteger(s, "vsync", 1).value_or(1));
	if (auto v = iniSectionGetInteger(s, "displayScale"))
		vex_setDisplayScale(static_cast<unsigned>(std::clamp(*v, 100, 500)));
	vex_setAutoAdjustDisplayScale(iniSectionGetBool(s, "autoAdjustDisplayScale", true).value_or(true));
	{
		auto width = iniSectionGetInteger(s, "width");
		auto height = iniSectionGetInteger(s, "height");
		int w = width.value_or(vex_getWidth()), h = height.value_or(vex_getHeight());
		// One of the two keys is enough; the other side then comes from the current size. With
		// neither key the size is left untouched.
		if (width || height)
		{
			// One side that is too small resets both: 1920x400 becomes 640x480. The result goes to
			// the renderer and to the settings, which must agree on the size.
			if (w < 640 || h < 480)
			{
				w = 640;
				h = 480;
			}
			pie_SetRenderWidth(static_cast<unsigned>(w));
			pie_SetRenderHeight(static_cast<unsigned>(h));
			vex_setWidth(w);
			vex_setHeight(h);
		}
	}
	vex_setScreen(iniSectionGetInteger(s, "screen", 0).value_or(0));
	// A mode stored by a file older than version 4 is dropped, whatever its size, and all three
	// values go back to 0.
	applyFullscreenRule(s, parsed && version < 4);
	if (auto v = iniSectionGetFloat(s, "fullscreenPixelDensity"))
		vex_setFullscreenPixelDensity(static_cast<float>(*v));
	vex_setFullscreenScreen(iniSectionGetInteger(s, "fullscreenScreen", 0).value_or(0));
	if (auto v = iniSectionGetInteger(s, "bpp"))
		vex_setBpp(*v);
	{
		video_backend backend = vxGetDefaultGfxBackendForCurrentSystem();
		if (auto v = iniSectionGetString(s, "gfxbackend"))
		{
			if (!videoBackendFromString(*v, backend))
			{
				// Asks for the system's default again, so that the result does not depend on what
				// a failed parse left in the variable.
				backend = vxGetDefaultGfxBackendForCurrentSystem();
				debug(LOG_WARNING, "Unsupported / invalid gfxbackend value: %s; defaulting to: %s", v->c_str(),
				      to_string(backend).c_str());
			}
		}
		vex_setGfxBackend(backend);
	}
	if (auto v = iniSectionGetInteger(s, "minimizeOnFocusLoss"))
		vex_setMinimizeOnFocusLoss(*v);
	if (auto v = iniSectionGetInteger(s, "altEnterToggleMode"))
		vex_setAltEnterToggleMode(*v);
	if (auto v = iniSectionGetString(s, "jsbackend"))
	{
		JS_BACKEND js = JS_BACKEND::quickjs;
		if (!jsBackendFromString(*v, js))
			debug(LOG_WARNING, "Unsupported / invalid jsbackend value: %s; defaulting to: %s", v->c_str(),
			      to_string(JS_BACKEND::quickjs).c_str());
		vex_setJsBackend(js);
	}
	blueprintTrackAnimationSpeed = iniSectionGetInteger(s, "BlueprintTrackAnimationSpeed", 20).value_or(20);
	lockCameraScrollWhileRotating = iniSectionGetBool(s, "lockCameraScrollWhileRotating", false).value_or(false);
	autosaveEnabled = iniSectionGetBool(s, "autosaveEnabled", true).value_or(true);
	{
		bool fog = iniSectionGetBool(s, "fog", false).value_or(false);
		if (!fog)
			pie_SetFogActive(false);
		pie_EnableFog(fog);
	}
	if (auto v = iniSectionGetInteger(s, "hostAutoLagKickSeconds"))
		vex_setHostAutoLagKickSeconds(*v);
	if (auto v = iniSectionGetInteger(s, "hostAutoLagKickAggressiveness"))
		vex_setHostAutoLagKickAggressiveness(*v);
	if (auto v = iniSectionGetInteger(s, "hostAutoDesyncKickSeconds"))
		vex_setHostAutoDesyncKickSeconds(*v);
	if (auto v = iniSectionGetInteger(s, "hostAutoNotReadyKickSeconds"))
		vex_setHostAutoNotReadyKickSeconds(*v);
	if (auto v = iniSectionGetBool(s, "disableReplayRecord"))
		vex_setDisableReplayRecord(*v);
	if (auto v = iniSectionGetInteger(s, "maxReplaysSaved"))
		vex_setMaxReplaysSaved(*v);
	if (auto v = iniSectionGetInteger(s, "oldLogsLimit"))
		vex_setOldLogsLimit(*v);
	if (auto v = iniSectionGetInteger(s, "openSpectatorSlotsMP"))
		vex_setOpenSpectatorSlotsMP(static_cast<uint16_t>(std::clamp(*v, 0, 10)));
	vex_setFogEnd(iniSectionGetInteger(s, "fogEnd", 8000).value_or(8000));
	vex_setFogStart(iniSectionGetInteger(s, "fogStart", 4000).value_or(4000));
	if (auto v = iniSectionGetInteger(s, "terrainMode"))
	{
		// The -1 that saveConfig stores before a renderer has chosen is outside this range, so it
		// takes the warning and leaves the quality unset by the file.
		if (*v >= 0 && *v <= 2)
			applyTerrainShaderQuality(static_cast<TerrainShaderQuality>(*v));
		else
			debug(LOG_WARNING, "Unsupported / invalid terrainMode value: %d; using default", *v);
	}
	if (auto v = iniSectionGetInteger(s, "terrainShadingQuality"))
	{
		if (!setTerrainMappingTexturesMaxSize(*v))
			debug(LOG_WARNING, "Unsupported / invalid terrainShadingQuality value: %d; using default", *v);
	}
	setTerrainShadows(iniSectionGetBool(s, "terrainShadows", true).value_or(true));
	if (auto v = iniSectionGetInteger(s, "threads"))
	{
		// The sign is tested before the cast, because a negative number turned into an unsigned
		// one would become very large. Zero is allowed, as it is for the --threads option.
		if (*v >= 0 && unsigned(*v) <= MAX_THREADS_SETTING)
			vex_setThreads(static_cast<unsigned>(*v));
		else
			debug(LOG_WARNING, "Unsupported / invalid threads value: %d; using default", *v);
	}
	if (auto v = iniSectionGetInteger(s, "shadowFilterSize"))
		vex_setShadowFilterSize(static_cast<unsigned>(*v));
	if (auto v = iniSectionGetInteger(s, "shadowMapResolution"))
		vex_setShadowMapResolution(static_cast<unsigned>(*v));
	vex_setPointLightsPerpixel(iniSectionGetBool(s, "pointLightsPerpixel", false).value_or(false));
	setDefaultSkirmishAI(iniSectionGetString(s, "defaultSkirmishAI", "nexus.js").value_or("nexus.js"));
	if (auto v = iniSectionGetBool(s, "audioCueGroupReporting"))
		vex_setAudioCueGroupReporting(*v);
	if (auto v = iniSectionGetString(s, "hostConnectionProvider"))
	{
		ConnectionProviderType provider = ConnectionProviderType::TCP;
		if (!connectionProviderTypeFromString(*v, provider))
			debug(LOG_WARNING, "Unsupported / invalid network backend: %s; defaulting to: %s", v->c_str(), "tcp");
		vex_setHostConnectionProvider(provider);
	}
	if (auto v = iniSectionGetBool(s, "lobbyDisableIPv6"))
		vex_setLobbyDisableIPv6(*v);
	if (auto v = iniSectionGetBool(s, "lobbyFilterIPv6Only"))
		vex_setLobbyFilterIPv6Only(*v);

	// Closes the bracket opened by beginLoadingSettings. There is no return between the two calls,
	// and a new one would leave the manager in its loading state.
	ActivityManager::instance().endLoadingSettings();
	return true;
}

// Starts from the file as it is now and overwrites the keys listed here. Keys that are not
// written, such as hostConnectionProvider, or that other code put there, therefore survive a save.
bool saveConfig()
{
	INIReaderWriter document = loadConfigIniFile();
	debug(LOG_VX, "Writing configuration to: \"%s\"", configPathForLog().c_str());
	INIReaderWriter::IniSection &s = document.GetSection("General");
	setInt(s, "voicevol", volumePercent(sound_GetVoiceVolume()));
	setInt(s, "fxvol", volumePercent(sound_GetFxVolume()));
	setInt(s, "cdvol", volumePercent(sound_GetMusicVolume()));
	setBoolWord(s, "music_enabled", vex_getMusicEnabled());
	setInt(s, "hrtf", vex_getHRTFMode());
	setInt(s, "mapZoom", vex_getMapZoom());
	setInt(s, "mapZoomRate", vex_getMapZoomRate());
	setInt(s, "radarZoom", vex_getRadarZoom());
	s.SetString("language", getLanguageCode());
	setBool01(s, "nomousewarp", mouseWarpEnabled());
	setBool01(s, "textureCompression", textureCompressionEnabled);
	setBool01(s, "showFPS", showFPSEnabled);
	setBool01(s, "showUNITCOUNT", showUnitCountEnabled);
	setInt(s, "cameraSpeed", vex_getCameraSpeed());
	setBool01(s, "shake", getScreenShakeEnabled());
	setBool01(s, "groupmenu", vex_getGroupMenu());
	setInt(s, "optionsButtonVisibility", vex_getOptionsButtonVisibility());
	setBoolWord(s, "cameraAccel", getCameraAccel());
	setBool01(s, "shadows", getDrawShadows());
	setBool01(s, "sound", vex_getSoundEnabled());
	setBool01(s, "mouseflip", getReverseRotation());
	setBool01(s, "RightClickOrders", getRightClickOrders());
	iniSectionSetInteger(s, "mouseKeyPan", getPanCameraButton() ? std::optional<int>(*getPanCameraButton()) : 0);
	iniSectionSetInteger(s, "mouseKeyRotate",
	                     getRotateCameraButton() ? std::optional<int>(*getRotateCameraButton()) : 0);
	setBool01(s, "edgeScrollOutsideWindow", getEdgeScrollOutsideWindow());
	setInt(s, "cursorScale", static_cast<int>(vex_getCursorScale()));
	setBoolWord(s, "radarJump", vex_getRadarJump());
	setInt(s, "lodDistanceBias", vex_getLODDistanceBias());
	setBoolWord(s, "rotateRadar", rotateRadar);
	setBoolWord(s, "radarRotationArrow", radarRotationArrow);
	setBoolWord(s, "hostQuitConfirmation", hostQuitConfirmation);
	setBoolWord(s, "PauseOnFocusLoss", vex_getPauseOnFocusLoss());
	s.SetString("lobbyserver", NETgetLobbyServerName());
	s.SetString("server_name", vex_getServerName());
	// Skipped when the port came from the command line; the key then keeps the value that is
	// already in the file.
	if (!gamePortGiven())
		setInt(s, "gameserver_port", static_cast<int>(NETgetHostingPort()));
	setBoolWord(s, "prefer_ipv6", NETgetPreferIPv6());
	setBool01(s, "hostingChatDefault", NETgetHostingChatDefault());
	setBool01(s, "tcp_nodelay", NETgetTCPNoDelay());
	s.SetString("publicIPv4LookupService_Url", getPublicIPv4LookupServiceUrl());
	s.SetString("publicIPv4LookupService_JSONKey", getPublicIPv4LookupServiceJSONKey());
	s.SetString("publicIPv6LookupService_Url", getPublicIPv6LookupServiceUrl());
	s.SetString("publicIPv6LookupService_JSONKey", getPublicIPv6LookupServiceJSONKey());
	setInt(s, "FMVmode", vex_getFMVmode());
	setInt(s, "scanlines", vex_getScanlineMode());
	setBool01(s, "subtitles", seq_getSubtitles());
	setInt(s, "difficulty", getDifficultyLevel());
	setInt(s, "colourMP", vex_getMPcolour());
	setInt(s, "inactivityMinutesMP", static_cast<int>(vex_getInactivityMinutesMP()));
	setInt(s, "gameTimeLimitMinutesMP", static_cast<int>(vex_getGameTimeLimitMinutesMP()));
	setInt(s, "playerLeaveModeMP", vex_getPlayerLeaveModeMP());
	setBool01(s, "radarObjectMode", radarObjectMode);
	setInt(s, "radarTerrainMode", radarTerrainMode);
	setInt(s, "textureSize", getTextureSizeSetting());
	setBool01(s, "portMapping", NetPlay.isPortMappingEnabled);
	setInt(s, "antialiasing", vex_getAntialiasing());
	setInt(s, "fullscreen", vex_getFullscreen());
	// Stored as a number, which is the layout loadConfig expects from version 3 on; it fits the
	// version written at the end.
	setInt(s, "trapCursor", static_cast<int>(vex_getTrapCursor()));
	setBool01(s, "coloredCursor", vex_getColouredCursor());
	setInt(s, "vsync", vex_getVsync());
	setInt(s, "displayScale", static_cast<int>(vex_getDisplayScale()));
	setBoolWord(s, "autoAdjustDisplayScale", vex_getAutoAdjustDisplayScale());
	setInt(s, "width", vex_getWidth());
	setInt(s, "height", vex_getHeight());
	setInt(s, "screen", vex_getScreen());
	setInt(s, "fullscreenWidth", vex_getFullscreenWidth());
	setInt(s, "fullscreenHeight", vex_getFullscreenHeight());
	setReal(s, "fullscreenPixelDensity", vex_getFullscreenPixelDensity());
	setReal(s, "fullscreenRefreshRate", vex_getFullscreenRefreshRate());
	setInt(s, "fullscreenScreen", vex_getFullscreenScreen());
	setInt(s, "bpp", vex_getBpp());
	s.SetString("gfxbackend", to_string(vex_getGfxBackend()));
	setInt(s, "minimizeOnFocusLoss", vex_getMinimizeOnFocusLoss());
	setInt(s, "altEnterToggleMode", vex_getAltEnterToggleMode());
	s.SetString("jsbackend", to_string(vex_getJsBackend()));
	setInt(s, "BlueprintTrackAnimationSpeed", blueprintTrackAnimationSpeed);
	setBoolWord(s, "lockCameraScrollWhileRotating", lockCameraScrollWhileRotating);
	setBoolWord(s, "autosaveEnabled", autosaveEnabled);
	setBoolWord(s, "fog", pie_IsFogEnabled());
	setInt(s, "hostAutoLagKickSeconds", vex_getHostAutoLagKickSeconds());
	setInt(s, "hostAutoDesyncKickSeconds", vex_getHostAutoDesyncKickSeconds());
	setInt(s, "hostAutoNotReadyKickSeconds", vex_getHostAutoNotReadyKickSeconds());
	setBoolWord(s, "disableReplayRecord", vex_getDisableReplayRecord());
	setInt(s, "maxReplaysSaved", vex_getMaxReplaysSaved());
	setInt(s, "oldLogsLimit", vex_getOldLogsLimit());
	setInt(s, "openSpectatorSlotsMP", vex_getOpenSpectatorSlotsMP());
	setInt(s, "fogEnd", vex_getFogEnd());
	setInt(s, "fogStart", vex_getFogStart());
	// Before a renderer has chosen, this writes the unchosen value (-1), which the next start reads as no choice.
	setInt(s, "terrainMode", static_cast<int>(currentTerrainShaderQuality()));
	setInt(s, "terrainShadingQuality", getTerrainShadingQuality());
	setBool01(s, "terrainShadows", getTerrainShadows());
	setInt(s, "shadowFilterSize", static_cast<int>(vex_getShadowFilterSize()));
	setInt(s, "threads", static_cast<int>(vex_getThreads()));
	setInt(s, "shadowMapResolution", static_cast<int>(vex_getShadowMapResolution()));
	setBoolWord(s, "pointLightsPerpixel", vex_getPointLightsPerpixel());
	s.SetString("defaultSkirmishAI", resolveDefaultSkirmishAI());
	setBoolWord(s, "audioCueGroupReporting", vex_getAudioCueGroupReporting());
	setBoolWord(s, "lobbyDisableIPv6", vex_getLobbyDisableIPv6());
	setBoolWord(s, "lobbyFilterIPv6Only", vex_getLobbyFilterIPv6Only());
	// The game options belong to the host and are stored while players can still join. At other
	// times the keys keep their earlier values, because the document was loaded from the file.
	if (bMultiPlayer && NetPlay.isHost && ingame.localJoiningInProgress)
	{
		// The name is stored for network games only, so a local skirmish does not overwrite the
		// name the player hosts under.
		if (NetPlay.bComms)
		{
			iniSectionSetCString(s, "gameName", game.name);
			vex_setInactivityMinutesMP(game.inactivityMinutes);
			vex_setGameTimeLimitMinutesMP(game.gameTimeLimitMinutes);
			vex_setPlayerLeaveModeMP(static_cast<uint8_t>(game.playerLeaveMode));
			vex_setOpenSpectatorSlotsMP(SpectatorInfo::currentNetPlayState().spectatorSlots);
		}
		iniSectionSetCString(s, "mapName", game.map);
		s.SetString("mapHash", game.hash.toString());
		setInt(s, "maxPlayers", game.maxPlayers);
		setInt(s, "powerLevel", static_cast<int>(game.power));
		setInt(s, "base", game.base);
		setInt(s, "alliance", game.alliance);
		setInt(s, "newScavengers", game.scavengers);
	}
	// A multiplayer game stores the player's name, a single-player one the colour; the key that is
	// not written keeps its old value.
	if (bMultiPlayer)
		iniSectionSetCString(s, "playerName", localPlayerName);
	else
		setInt(s, "colour", static_cast<int8_t>(vex_getSPcolor()));
	// States that the keys above are in the current layout, so the migrations in loadConfig stay
	// off on the next start. When the meaning of a key changes, this number and the tests there
	// have to change together.
	s.SetString("configVersion", "4");
	return saveConfigFile(document);
}

// Changes two keys and leaves the rest of the file alone, configVersion included: the other keys
// may still be in an older layout and must be migrated by the next loadConfig.
bool saveGfxConfig()
{
	INIReaderWriter document = loadConfigIniFile();
	debug(LOG_VX, "Writing gfx configuration to: \"%s\"", configPathForLog().c_str());
	INIReaderWriter::IniSection &s = document.GetSection("General");
	s.SetString("gfxbackend", to_string(vex_getGfxBackend()));
	setInt(s, "antialiasing", vex_getAntialiasing());
	return saveConfigFile(document);
}

// Brings the game options and the file together again, depending on the player's role. A host
// whose players are still joining writes its options, a host past that point reads at most the
// name, and everyone else takes the options from the file. Returns false only when the write
// fails.
bool reloadMPConfig()
{
	INIReaderWriter document = loadConfigIniFile();
	// A missing file is logged but does not stop the reload; with the empty document, the reads
	// below give their defaults.
	if (!document.LoadedFromData())
		debug(LOG_INFO, "Could not read existing configuration file \"%s\"", kConfigFile);
	INIReaderWriter::IniSection &s = document.GetSection("General");
	debug(LOG_VX, "Reloading mp config");
	// Puts back the same map, cleared hash and player count that loadConfig sets, for the two
	// branches that start over with a default game.
	auto resetDefaultGame = []
	{
		snprintf(game.map, sizeof(game.map), "%s", "Sk-Rush");
		game.hash.setZero();
		game.maxPlayers = 4;
	};
	if (NetPlay.isHost && ingame.localJoiningInProgress)
	{
		// Mirrors saveConfig: in a network game the current name goes into the file, otherwise the
		// stored name comes back into the game.
		if (bMultiPlayer && NetPlay.bComms)
			iniSectionSetCString(s, "gameName", game.name);
		else if (s.HasValue("gameName"))
			copyName(game.name, sizeof(game.name), iniSectionGetString(s, "gameName").value_or(""));
		resetDefaultGame();
		setInt(s, "powerLevel", static_cast<int>(game.power));
		setInt(s, "base", game.base);
		setInt(s, "alliance", game.alliance);
		// This is the one branch that changes the document, so it is also the only one that saves
		// it.
		return saveConfigFile(document);
	}
	if (NetPlay.isHost)
	{
		if (bMultiPlayer && !NetPlay.bComms && s.HasValue("gameName"))
			copyName(game.name, sizeof(game.name), iniSectionGetString(s, "gameName").value_or(""));
		return true;
	}
	if (s.HasValue("gameName"))
		copyName(game.name, sizeof(game.name), iniSectionGetString(s, "gameName").value_or(""));
	resetDefaultGame();
	game.power = static_cast<uint32_t>(iniSectionGetInteger(s, "powerLevel", 1).value_or(1));
	game.base = static_cast<uint8_t>(iniSectionGetInteger(s, "base", 1).value_or(1));
	game.alliance = static_cast<uint8_t>(iniSectionGetInteger(s, "alliance", 0).value_or(0));
	// The limits and the leave mode come from the settings store and not from the document, since
	// loadConfig has already put the file's values there.
	game.inactivityMinutes = vex_getInactivityMinutesMP();
	game.gameTimeLimitMinutes = vex_getGameTimeLimitMinutesMP();
	game.playerLeaveMode = static_cast<PLAYER_LEAVE_MODE>(vex_getPlayerLeaveModeMP());
	game.blindMode = BLIND_MODE_NONE;
	setGroupsMenuEnabled(vex_getGroupMenu());
	return true;
}

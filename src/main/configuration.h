// The settings file "config": read into the settings at start-up, written back, and the typed key helpers.
#pragma once

#include "lib/framework/inireaderwriter.h"

#include <optional>
#include <string>

INIReaderWriter loadConfigIniFile();
bool saveIniFile(const char *fileName, const INIReaderWriter &document);
std::optional<int> iniSectionGetInteger(const INIReaderWriter::IniSection &section, const std::string &key,
                                        std::optional<int> defaultValue = std::nullopt);
std::optional<double> iniSectionGetFloat(const INIReaderWriter::IniSection &section, const std::string &key,
                                         std::optional<double> defaultValue = std::nullopt);
std::optional<bool> iniSectionGetBool(const INIReaderWriter::IniSection &section, const std::string &key,
                                      std::optional<bool> defaultValue = std::nullopt);
std::optional<std::string> iniSectionGetString(const INIReaderWriter::IniSection &section, const std::string &key,
                                               std::optional<std::string> defaultValue = std::nullopt);
void iniSectionSetInteger(INIReaderWriter::IniSection &section, const std::string &key, std::optional<int> value);
void iniSectionSetCString(INIReaderWriter::IniSection &section, const std::string &key, const char *value);

bool loadConfig();
bool saveConfig();
bool saveGfxConfig();
bool reloadMPConfig();

// Connects the settings store to what its changes set off: activity tracking, player 0's colour and this file.
void installSettingsHooks();

// The scanline mode of video playback, held by the video player; the settings store below it only forwards.
int vex_getScanlineMode();
void vex_setScanlineMode(int mode);

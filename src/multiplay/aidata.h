// The computer players a game can seat, read from their description files, and the default one the lobby offers
// first.
#pragma once

#include "lib/framework/vxstring.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

// One computer player the game can seat. Texts are cut to the sizes of the description record.
struct AIDATA
{
	AIDATA() = default;
	AIDATA(std::string name, std::string js) : name(std::move(name)), js(std::move(js)) {}

	std::string name; // display name, translated
	std::string js;   // script file name under "multiplay/skirmish/"
	std::string tip;
	std::array<std::string, 5> difficultyTips;
};

// Empties the list and reads it again from "multiplay/skirmish/*.json"; the default computer player comes first.
void readAIs();
// The computer players, indexed by a slot's AI index.
std::vector<AIDATA> &getAIData();
// The display name of the computer player seated in a slot; "Commander" for none or an unknown one.
std::string getAIName(int player);
// Index of the first entry whose name matches ignoring case; -1 for an empty name, -99 when none matches.
int findAIByName(const char *name);
// True for the word a slot without a computer player is saved with ("Commander", or its translation).
bool aiNameIsNoComputerPlayer(const std::string &name);
// Stores the script file name of the default computer player without checking it.
void setDefaultSkirmishAI(const std::string &js);
// The configured default computer player's script name, as set (before any fallback).
const std::string &configuredDefaultSkirmishAI();
// The default computer player, as its script file name or, with displayName, as its name. A stored default that no
// entry has is replaced by "nexus.js" (else the first entry).
std::string resolveDefaultSkirmishAI(bool displayName = false);
// The script file names of every entry that has one, in list order.
std::vector<VxString> getAIScriptNames();
// The untranslated names of the five difficulties, super easy to insane.
extern const std::array<const char *, 5> difficultyList;
// The untranslated name of a difficulty 0-4; "" for any other index.
const char *getDifficultyListStr(size_t idx);

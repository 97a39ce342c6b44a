// The ruleset file of the game data: its tag names the folder of the user's own generated data.
#pragma once

#include <string>

// Reads "ruleset.json"; false when it is missing.
bool loadRulesetJson();
// Lower-case letters only, at most 39; empty when missing or invalid.
const std::string &rulesetUserdataTag();

// The choice lists of the hosting rules chosen in fixed steps; the stored value gets a choice of its own when it is
// none of the steps. The defaults page and the lobby's host options share them.
#pragma once

#include "src/titleui/widgets/optionsdropdown.h"

#include <functional>

std::function<OptionChoices<unsigned int>()> makeInactivityTimeoutOptionsDropdownPopulateFunc();
std::function<OptionChoices<int>()> makeLagKickOptionsDropdownPopulateFunc();
std::function<OptionChoices<unsigned int>()> makeGameTimeLimitOptionsDropdownPopulateFunc();

// The local player's own unit designs, kept between games in "userdata/<tag>/templates.json".
#pragma once

#include <string>

// Path of the designs file for the ruleset's user-data tag.
std::string userDesignsPath();
// Adds the stored designs to the selected player; false without a valid selected player or file.
bool initTemplates();
// Writes the selected player's kept designs; false without a valid selected player or file.
bool storeTemplates();
// Stage-three shutdown: keeps the user's designs.
bool templateShutDown();

// Script API mission control: the mission clock, the scroll limits, autosaves, interface switches, the end of the game
// and its report.
#pragma once

#include "script/api/apienum.h"
#include "script/api/scriptinginstance.h"

namespace vxapi
{
bool gameOverMessage(const execution_context &context, bool gameWon, std::optional<bool> showBackDrop,
                     std::optional<bool> showOutro);
int getMissionType(const execution_context &context);
// Seconds left of the mission countdown (0 once it has run out), or -1 without one.
int getMissionTime(const execution_context &context);
void setMissionTime(const execution_context &context, int seconds);
bool autoSave(const execution_context &context);
void setScrollLimits(const execution_context &context, int minX, int minY, int maxX, int maxY);
scr_area getScrollLimits(const execution_context &context);
void setTutorialMode(const execution_context &context, bool enabled);
void setMiniMap(const execution_context &context, bool visible);
// Starts or stops the flashing of a reticule button (0 to 6); unchanged while the mission result screen is up.
void setReticuleFlash(const execution_context &context, int buttonId, bool flash);
// Stores a per-player value of the game story log; only "usertype" is kept.
bool setGameStoryLogPlayerDataValue(const execution_context &context, int player, const std::string &key,
                                    const std::string &value);
// Whether the next campaign change keeps only the transporters and their cargo.
bool useSafetyTransport(const execution_context &context, bool flag);
// The selected player's units kept in the mission lists come back; the level then expands the home map.
bool restoreLimboMissionData(const execution_context &context);
// Asks the game loop to load that level at the end of the frame.
void loadLevel(const execution_context &context, const std::string &levelName);
// A player's landing zone (no building there), or with ALL_PLAYERS the limbo zone, whose units are then placed.
void setNoGoArea(const execution_context &context, int x1, int y1, int x2, int y2, int playerFilter);
// The reinforcement interval: below an hour, or LZ_COMPROMISED_TIME when the landing zone is lost; negative for none.
// Unless removeLaunch is false, the launch button goes when no transporter of the player waits on the map.
void setReinforcementTime(const execution_context &context, int seconds, std::optional<bool> removeLaunch);
// Where the player's transporters come in; its first loaded transporter then flies in.
void startTransporterEntry(const execution_context &context, int x, int y, int player);
// Where the player's transporters leave the map, kept strictly inside the scroll limits.
void setTransporterExit(const execution_context &context, int x, int y, int player);
bool setCampaignNumber(const execution_context &context, int number);
bool getRevealStatus(const execution_context &context);
// Switches reveal-all and resets every tile's displayed light.
bool setRevealStatus(const execution_context &context, bool status);
// A reticule button's tooltip and images, and the script function its press calls; unchanged while the mission
// result screen is up.
void setReticuleButton(const execution_context &context, int buttonId, const std::string &tooltip,
                       const std::string &filename, const std::string &filenameDown,
                       std::optional<std::string> callbackName);
// Does what pressing the reticule button does.
void showReticuleWidget(const execution_context &context, int buttonId);
void showInterface(const execution_context &context);
void hideInterface(const execution_context &context);
} // namespace vxapi

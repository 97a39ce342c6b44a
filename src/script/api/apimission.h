// Script API mission control: the mission clock, the scroll limits, autosaves, interface switches, the end of the game
// and its report.
#pragma once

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
nlohmann::json getScrollLimits(const execution_context &context);
void setTutorialMode(const execution_context &context, bool enabled);
void setMiniMap(const execution_context &context, bool visible);
// Starts or stops the flashing of a reticule button (0 to 6); unchanged while the mission result screen is up.
void setReticuleFlash(const execution_context &context, int buttonId, bool flash);
// Stores a per-player value of the game story log; only "usertype" is kept.
bool setGameStoryLogPlayerDataValue(const execution_context &context, int player, const std::string &key,
                                    const std::string &value);
} // namespace vxapi

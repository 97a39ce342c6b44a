// The column of blinking warnings at the right edge of the world view while players have connection trouble.
#pragma once

#include <cstdint>

class WIDGET;

constexpr uint32_t IDCONNECTION_FORM = 64170;
constexpr uint32_t IDCONNECTION_FIRST_BUTTON = 64171;

// Bits 0-3: the connection-status kinds reported for anybody right now.
uint32_t connectionWarningMask();
// Rebuilds the form when the set of warnings changed; none shown for an empty set.
void setupConnectionStatusForm();
// Forgets the form (the interface screen that held it is gone).
void resetConnectionStatusForm();
// Draws a warning button: its icon, blinking every 250 ms, and the positions of the affected players.
void NetworkDisplayImage(WIDGET *psWidget, int xOffset, int yOffset);

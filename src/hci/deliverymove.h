// Moving a factory's or repair facility's delivery point with the mouse: a copy of the flag follows the pointer
// tile until a left release drops it where units may gather, or a right release lets it go.
#pragma once

#include <glm/fwd.hpp>

struct FLAG_POSITION;
struct STRUCTURE;

// Starts moving the flag (nothing while a building placement runs).
void startDeliveryPosition(FLAG_POSITION *flag);
// Sets the owner's delivery point to where the copy stands.
void finishDeliveryPosition();
// Whether the copy may be dropped on its tile now.
bool deliveryReposValid();
// Each frame: the copy follows the pointer.
void updateDeliveryReposition();
// While moving: the copy into out, and whether the move is done.
bool getRepositionedDeliveryPoint(FLAG_POSITION *out);
// The world view draws the copy while it moves.
void drawRepositionedDeliveryPoint(const glm::mat4 &viewMatrix, const glm::mat4 &perspectiveViewMatrix);
void stopDeliveryReposition();
// Also resets the input states (level starts and map changes).
void cancelDeliveryReposition();
bool deliveryPointMoving();
// An own delivery point drawn since the previous frame with the pointer inside its screen square, or null.
FLAG_POSITION *deliveryPointUnderMouse();
// The flag a factory or repair facility sends its units to; null for other structures.
FLAG_POSITION *deliveryPointOf(const STRUCTURE *structure);

// Markers of the world view drawn as small camera-facing models: proximity message blips and delivery flags.
#pragma once

#include <glm/mat4x4.hpp>

struct PROXIMITY_DISPLAY;
struct FLAG_POSITION;
struct Vector3i;

// Where a proximity message points: its object, or the position in its view data (0, 0, 0 when it has neither).
Vector3i proximityPosition(const PROXIMITY_DISPLAY *p);

void renderProximityMsg(PROXIMITY_DISPLAY *psProxDisp, const glm::mat4 &viewMatrix,
                        const glm::mat4 &perspectiveViewMatrix);
// placing: the flag the player is moving, tinted by whether it may be dropped where it is.
void renderDeliveryPoint(FLAG_POSITION *psPosition, bool placing, const glm::mat4 &viewMatrix,
                         const glm::mat4 &perspectiveViewMatrix);

// The tracking camera that follows a unit, and the timed camera slide to a map position.
#pragma once

#include <cstdint>

enum VexCamState : int32_t
{
	TRACK_OFF = 0,
	TRACK_FIND = 1,
	TRACK_FOLLOW = 2,
	TRACK_SLIDE = 3,
	TRACK_LOST = 4,
};

struct DROID;
struct Vector3i;

void vexCamReset();
// How many units the viewing player has selected.
unsigned vexCamNumSelected();
// The unit followed, none unless following.
DROID *vexCamTrackedDroid();
// The physical rotation from the interface's camera turning.
void vexCamSetRotation(const Vector3i &rotation);
void setVexCamActive(bool on);
void vexCamToggle();
bool vexCamIsActive();
bool vexCamIsSliding();
VexCamState vexCamState();
// Glides the camera to world (x, y) at the slide height of that tile over log(distance) x 100 ms.
void camAnimateToPosition(int32_t x, int32_t y);
// Duration in ms of the current or last slide.
uint32_t camSlideDuration();
// The per-frame step.
void vexCamUpdate();

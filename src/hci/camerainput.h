// Camera input on the world view: scrolling at the screen edges and by the scroll keys, mouse rotation and
// panning, the zoom step, the screen shake of explosions and the fade-in at the start of a level.
#pragma once

#include <cstdint>

// The scroll keys add to these every frame; the scroll step clamps them to -1 .. 1 and resets them.
extern int scrollDirLeftRight;
extern int scrollDirUpDown;

// The scroll step of each frame; it also advances the zoom animation.
void scrollWorldView();
void resetScrollState();
// The camera step of each frame: shake, mouse panning and rotation, the scene and the fade-in.
void runWorldViewFrame();
// Its first part: the shake's roll and the mouse panning and rotation.
void updateCameraInput();
// Starts mouse rotation or panning while their buttons are dragged on the world.
void startMouseCameraDrags();
void stopMouseCameraDrags();

void startScreenShake(uint32_t durationMs);
void shakeStop();
bool screenShakeRunning();
// The zoom keys and the wheel: a new zoom target delta world units away from the current one.
void zoomViewDistanceBy(int delta);
bool worldWithinScrollLimits(int32_t x, int32_t y);
// True when the camera had to move.
bool clampCameraToScrollLimits();
void startScreenFadeIn();

// One axis of a scroll step: the distance moved in dt seconds and the new velocity, from the direction, the
// velocity now and the top speed.
struct ScrollAxisStep
{
	double distance = 0.0;
	double velocity = 0.0;
};
ScrollAxisStep scrollAxisStep(int direction, double velocity, double topSpeed, double dt, bool acceleration);
// The top scroll speed in world units per second at a view distance and camera speed setting.
double scrollTopSpeed(float viewDistance, int cameraSpeed, bool acceleration);

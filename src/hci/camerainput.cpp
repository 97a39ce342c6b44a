// Camera input on the world view. The camera itself (position, rotation, view distance, scroll limits) belongs to
// the world view; this module moves it from the mouse and the keys.
#include "src/hci/camerainput.h"

#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/netplay/replay.h"
#include "lib/sdl/cursors.h"
#include "lib/sdl/inputstate.h"
#include "lib/sdl/vxwindow.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/hci/hcisettings.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/radarzoom.h"
#include "src/hci/viewzoom.h"
#include "src/hci/worldmouse.h"
#include "src/multiplay/debugmappings.h"
#include "src/droid/repair.h"
#include "src/input/inputmanager.h"
#include "src/main/frontendstate.h"
#include "src/map/mapgrid.h"
#include "src/multiplay/multiplay.h"
#include "src/scene/animation.h"
#include "src/scene/camera.h"
#include "src/scene/display3d.h"
#include "src/scene/vexcam.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>

// Turns scroll directions, mouse drags and zoom steps into changes of playerCamera.
// scrollWorldView consumes the directions gathered since its last run and moves the camera by
// elapsed real time, while runWorldViewFrame applies shake, panning and rotation before it draws
// the scene. startMouseCameraDrags only records where a drag began and sets rotActive or
// panActive; the frame step does the moving and ends the drag when the button is released.
// Scrolling and panning both finish in clampCamera, which keeps the position within the scroll
// limits.
int scrollDirLeftRight = 0;
int scrollDirUpDown = 0;

namespace
{
using Clock = std::chrono::steady_clock;

// shakeStep picks an entry by the hundredth of the shake that has elapsed and uses it as a roll in
// degrees.
constexpr int8_t shakeTable[100] = {
    -2, -2, -3, -4, -3, -3, -5, -4, -4, -4, -4, -5, -5, -5, -5, -7, -5, -6, -8, -6, -7, -8, -6, -4, -8,
    -7, -7, -7, -6, -5, -6, -5, -2, -5, -6, -3, -5, -3, -2, -4, -5, -3, -2, 0,  1,  2,  2,  1,  0,  0,
    0,  1,  1,  3,  2,  1,  0,  2,  3,  4,  4,  2,  6,  4,  5,  3,  7,  7,  3,  6,  4,  7,  9,  10, 9,
    8,  6,  4,  7,  5,  5,  4,  6,  2,  4,  5,  3,  3,  2,  1,  1,  0,  -1, -1, -2, -1, 1,  0,  1,  0};
// Tracker speed: the share of the remaining distance covered per second, which smooths mouse turning and panning.
constexpr int32_t TRACKER_SPEED = 12;
// Pitch limits in 16-bit angles: -88 to -1 degrees.
constexpr int32_t PITCH_MIN = 49516, PITCH_MAX = 65353;

// Kept between scroll steps in units per second along the view's own axes, so turning the camera
// turns the motion with it.
double velocityX = 0.0, velocityY = 0.0;
Clock::time_point lastScroll = Clock::now();
ValueTracker trackPitch, trackYaw, trackPanX, trackPanZ;
int32_t rotateStartX = 0, rotateStartY = 0, panStartX = 0, panStartY = 0;
bool rotActive = false;
bool panActive = false;
bool shaking = false;
uint32_t shakeStart = 0, shakeDuration = 0;
// Empty until the first step, which therefore never has to wait.
std::optional<uint32_t> lastZoomTime; // graphics time of the last zoom step
bool fadeIn = false;

int32_t degreesToAngle(double degrees)
{
	// A full turn is 65536, so 90 degrees gives 16384 and -1 degree gives -182.
	return static_cast<int32_t>(std::lround(degrees * 65536.0 / 360.0));
}

// Scrolling and zooming wait while the in-game options, the host-quit popup or the overlay shown while the players
// of a network game load own the screen.
bool cameraInputBlocked()
{
	return intMode == INT_OPTIONS || intMode == INT_HOST_QUIT || allPlayersLoading;
}

int32_t clampWorld(int32_t value, int32_t minTiles, int32_t maxTiles)
{
	// The upper bound stays one tile short of maxTiles. The inner max keeps it from falling below
	// the lower bound, which std::clamp does not allow: limits of 4 and 4 would otherwise give 4
	// and 3.
	return std::clamp(value, minTiles * TILE_UNITS, std::max(minTiles * TILE_UNITS, maxTiles * TILE_UNITS - TILE_UNITS));
}

void clampCamera()
{
	playerCamera.p.x = clampWorld(playerCamera.p.x, scrollMinX, scrollMaxX);
	playerCamera.p.z = clampWorld(playerCamera.p.z, scrollMinY, scrollMaxY);
}

void edgeScroll()
{
	const bool inside = mouseInWindow();
	// Outside the window, scrolling needs both the setting and the keyboard focus, so a window in
	// the background stays still.
	if (!inside && !(getEdgeScrollOutsideWindow() && vxWindowHasFocus()))
		return;
	const int x = getMouseX(), y = getMouseY();
	const int w = pie_GetRenderWidth(), h = pie_GetRenderHeight();
	// Each edge is tested on its own so that a corner scrolls both ways. The steps add to what the
	// keys have set, and scrollWorldView clamps the sum: a key and an edge in the same direction
	// count once, opposite ones cancel.
	if (y <= 1)
	{
		++scrollDirUpDown;
		vxSetCursor(CURSOR_UARROW);
	}
	if (y >= h - 2)
	{
		--scrollDirUpDown;
		vxSetCursor(CURSOR_DARROW);
	}
	if (x <= 1)
	{
		--scrollDirLeftRight;
		vxSetCursor(CURSOR_LARROW);
	}
	if (x >= w - 2)
	{
		++scrollDirLeftRight;
		vxSetCursor(CURSOR_RARROW);
	}
}

void shakeStep()
{
	if (shaking)
	{
		const uint32_t elapsed = gameTime - shakeStart;
		// This also ends a shake of zero duration before the division below.
		if (elapsed >= shakeDuration)
		{
			shakeStop();
			return;
		}
		// After 250 of 500 ms the index is 50.
		const uint32_t index = shakeDuration ? elapsed * 100 / shakeDuration : 100;
		if (index <= 99)
			playerCamera.r.z = degreesToAngle(shakeTable[index]);
		return;
	}
	// The roll is levelled only while the vexcam is inactive; otherwise it is left alone.
	if (!vexCamIsActive())
		playerCamera.r.z = 0;
}

void panStep()
{
	if (!panActive)
		return;
	// The binding is looked up every frame, so the drag also ends if the button is no longer
	// assigned.
	const std::optional<MOUSE_KEY_CODE> button = getPanCameraButton();
	if (!button || !mouseButtonDown(*button))
	{
		panActive = false;
		return;
	}
	// Speed settings up to 200 pan one unit per pixel; 500 pans 2.5.
	const double factor = std::max(1.0, vex_getCameraSpeed() / 200.0);
	trackPanX.setTargetDelta(static_cast<int32_t>((getMouseX() - panStartX) * factor));
	trackPanX.update();
	trackPanZ.setTargetDelta(static_cast<int32_t>((getMouseY() - panStartY) * factor));
	trackPanZ.update();
	// The ground follows the pointer: dragging right moves the camera left in view space.
	const double yaw = playerCamera.r.y * 2.0 * std::numbers::pi / 65536.0;
	const double s = std::sin(-yaw), c = std::cos(-yaw);
	const double dx = -trackPanX.getCurrentDelta(), dz = trackPanZ.getCurrentDelta();
	// Computed from the position at the start of the drag, so rounding does not add up over
	// frames. At yaw 0, a tracked drag of 40 right and 30 down moves x by -40 and z by -30.
	playerCamera.p.x = static_cast<int32_t>(trackPanX.getInitial() + c * dx + s * dz);
	playerCamera.p.z = static_cast<int32_t>(trackPanZ.getInitial() + s * dx - c * dz);
	clampCamera();
}

void rotateStep()
{
	if (!rotActive)
		return;
	const std::optional<MOUSE_KEY_CODE> button = getRotateCameraButton();
	if (!button || !mouseButtonDown(*button))
	{
		rotActive = false;
		// Passes the vexcam the rotation the drag ended with.
		vexCamSetRotation(playerCamera.r);
		return;
	}
	const int dx = getMouseX() - rotateStartX, dy = getMouseY() - rotateStartY;
	// A quarter of a degree per pixel: 40 pixels to the right turn the yaw by -10 degrees, or
	// -1820 units.
	trackYaw.setTargetDelta(degreesToAngle(-dx / 4.0));
	trackYaw.update();
	trackPitch.setTargetDelta(degreesToAngle((getReverseRotation() ? -dy : dy) / 4.0));
	trackPitch.update();
	playerCamera.r.y = trackYaw.getCurrent();
	// The limits are compared as plain numbers, so -45 degrees must arrive as 57344, not -8192.
	// The tracker itself is not clamped: after dragging past a limit, the mouse has to come back
	// before the pitch moves again.
	playerCamera.r.x = std::clamp(trackPitch.getCurrent(), PITCH_MIN, PITCH_MAX);
}

void fadeInStep()
{
	if (!fadeIn)
		return;
	// The fade follows graphicsTime itself, not the moment of the request, so a request made after
	// the first second draws nothing.
	if (graphicsTime >= 1000)
	{
		fadeIn = false;
		return;
	}
	// t runs from -1 to 0 and its cube makes the fade quick at first: alpha is 255 at 0 ms and 32
	// at 500 ms.
	const double t = graphicsTime / 1000.0 - 1.0;
	const int alpha = std::min(255, static_cast<int>(std::ceil(-(t * t * t) * 255.0)));
	PIELIGHT colour = pal_Colours[0];
	colour.a = static_cast<uint8_t>(alpha);
	pie_FillRectColour(0.f, 0.f, float(pie_GetRenderWidth()), float(pie_GetRenderHeight()), colour);
}
} // namespace

ScrollAxisStep scrollAxisStep(int direction, double u0, double topSpeed, double dt, bool acceleration)
{
	// Splits dt into braking towards zero (t1), approaching the target speed at half that rate
	// (t2) and steady motion for the rest. From rest with a top speed of 1000 and dt 0.5, the
	// velocity reaches 250 and the distance is 62.5. With direction 0 and a velocity of 500, dt
	// 0.25 brakes to 250 over 93.75 units. Without acceleration the returned velocity is the
	// target at once.
	const double ut = direction * topSpeed;
	if (u0 * ut < -1e-8)
		u0 = 0.0; // reversing stops at once
	const double a1 = ut < u0 ? -topSpeed : topSpeed;
	// A top speed of zero would divide by zero here and for t2.
	const double t1 = a1 != 0.0 ? std::clamp(-u0 / a1, 0.0, dt) : 0.0;
	const double u1 = acceleration ? u0 + a1 * t1 : u0;
	const double a2 = ut < u0 ? -topSpeed / 2 : topSpeed / 2;
	const double t2 = a2 != 0.0 ? std::clamp((ut - u1) / a2, 0.0, dt - t1) : 0.0;
	const double u2 = acceleration ? u1 + a2 * t2 : ut;
	ScrollAxisStep step;
	step.distance = u0 * t1 + a1 * t1 * t1 / 2 + u1 * t2 + a2 * t2 * t2 / 2 + u2 * (dt - t1 - t2);
	step.velocity = u2;
	return step;
}

double scrollTopSpeed(float viewDistance, int cameraSpeed, bool acceleration)
{
	// Scrolling speeds up with view distance: at 5000 a camera speed of 200 gives 600 units per
	// second, or 300 without acceleration.
	const double speed = (viewDistance / 5000.0 * 2.0 + 1.0) * cameraSpeed;
	return acceleration ? speed : speed / 2.0;
}

void scrollWorldView()
{
	if (!cameraInputBlocked())
	{
		if (lockCameraScrollWhileRotating && rotActive && scrollDirLeftRight == 0 && scrollDirUpDown == 0)
		{
			// Keeps the clock current, so that the first scroll after the rotation does not cover
			// the whole time it took.
			lastScroll = Clock::now();
			velocityX = velocityY = 0.0;
		}
		else
		{
			edgeScroll();
			scrollDirLeftRight = std::clamp(scrollDirLeftRight, -1, 1);
			scrollDirUpDown = std::clamp(scrollDirUpDown, -1, 1);
			// Any scroll input takes the camera back from the vexcam.
			if ((scrollDirLeftRight != 0 || scrollDirUpDown != 0) && vexCamIsActive())
				setVexCamActive(false);
			const Clock::time_point now = Clock::now();
			const double elapsed = std::chrono::duration<double>(now - lastScroll).count();
			// Shorter intervals are not lost: lastScroll stays put, so their time counts in a
			// later step.
			if (elapsed >= 0.004)
			{
				lastScroll = now;
				// Limits the jump after a stall, or after blocked input, during which lastScroll
				// does not advance.
				const double dt = std::min(elapsed, 0.5);
				const bool accel = getCameraAccel();
				const double top = scrollTopSpeed(getViewDistance(), vex_getCameraSpeed(), accel);
				const ScrollAxisStep sx = scrollAxisStep(scrollDirLeftRight, velocityX, top, dt, accel);
				const ScrollAxisStep sy = scrollAxisStep(scrollDirUpDown, velocityY, top, dt, accel);
				velocityX = sx.velocity;
				velocityY = sy.velocity;
				const double yaw = playerCamera.r.y * 2.0 * std::numbers::pi / 65536.0;
				const double s = std::sin(-yaw), c = std::cos(-yaw);
				playerCamera.p.x += static_cast<int32_t>(c * sx.distance + s * sy.distance);
				playerCamera.p.z += static_cast<int32_t>(s * sx.distance - c * sy.distance);
				clampCamera();
			}
		}
		scrollDirLeftRight = scrollDirUpDown = 0;
	}
	// Outside the test above, so a zoom already running goes on while input is blocked.
	viewZoomUpdate();
}

void resetScrollState()
{
	scrollDirLeftRight = scrollDirUpDown = 0;
	velocityX = velocityY = 0.0;
	lastScroll = Clock::now();
	// A zoom the last level left running would set the new level's view distance from its own start, and the next
	// zoom would ease out of it and stop short of its target.
	stopZoomAnimation();
}

void startMouseCameraDrags()
{
	unsigned x = 0, y = 0;
	const std::optional<MOUSE_KEY_CODE> rotate = getRotateCameraButton();
	// Rotation is tested first and wins if both actions share a button, since panning does not
	// start while rotActive is set.
	if (rotate && mouseDrag(*rotate, &x, &y) && !rotActive && !radarBeingDragged() && !vexCamIsSliding())
	{
		trackPitch.setSpeed(TRACKER_SPEED);
		trackYaw.setSpeed(TRACKER_SPEED);
		// Tracking starts from the camera's present angles, so the drag begins without a jump.
		trackPitch.startTracking(playerCamera.r.x);
		trackYaw.startTracking(playerCamera.r.y);
		rotateStartX = static_cast<int32_t>(x);
		rotateStartY = static_cast<int32_t>(y);
		rotActive = true;
	}
	const std::optional<MOUSE_KEY_CODE> pan = getPanCameraButton();
	if (pan && mouseDrag(*pan, &x, &y) && !rotActive && !panActive)
	{
		trackPanX.setSpeed(TRACKER_SPEED);
		trackPanZ.setSpeed(TRACKER_SPEED);
		trackPanX.startTracking(playerCamera.p.x);
		trackPanZ.startTracking(playerCamera.p.z);
		panStartX = static_cast<int32_t>(x);
		panStartY = static_cast<int32_t>(y);
		panActive = true;
	}
}

bool isMouseRotating()
{
	return rotActive;
}

bool isMousePanning()
{
	return panActive;
}

void stopMouseCameraDrags()
{
	rotActive = false;
	panActive = false;
}

void updateCameraInput()
{
	shakeStep();
	panStep();
	rotateStep();
}

void runWorldViewFrame()
{
	if (headlessRequestedFlag())
		return;
	// The camera moves before the scene is drawn, and the fade has to come last to cover it.
	updateCameraInput();
	draw3DScene();
	fadeInStep();
}

void startScreenShake(uint32_t durationMs)
{
	// A running shake is neither restarted nor extended by another.
	if (!getScreenShakeEnabled() || shaking)
		return;
	shaking = true;
	shakeStart = gameTime;
	shakeDuration = durationMs;
}

void shakeStop()
{
	shaking = false;
	playerCamera.r.z = 0;
}

bool screenShakeRunning()
{
	return shaking;
}

void zoomViewDistanceBy(int delta)
{
	// Steps come at most every 20 ms; a clock that went back (a new game starts at zero) never blocks zooming.
	if (cameraInputBlocked() || (lastZoomTime && graphicsTime >= *lastZoomTime && graphicsTime - *lastZoomTime < 20))
		return;
	lastZoomTime = graphicsTime;
	// Counts from the target of a zoom in progress, so quick steps add up: easing from 2000 to
	// 2400, another 400 aims at 2800.
	float target = (viewZoomIsActive() ? viewZoomTarget() : getViewDistance()) + float(delta);
	if (!gInputManager().debugManager().debugMappingsAllowed())
		target = std::clamp(target, 0.f, NETisReplayPlayback() ? 7000.f : 5000.f);
	startZoomAnimation(target, 5000.f);
}

bool worldWithinScrollLimits(int32_t x, int32_t y)
{
	return onScrollArea(x, y);
}

bool clampCameraToScrollLimits()
{
	const int32_t x = playerCamera.p.x, z = playerCamera.p.z;
	clampCamera();
	return x != playerCamera.p.x || z != playerCamera.p.z;
}

void startScreenFadeIn()
{
	fadeIn = true;
}

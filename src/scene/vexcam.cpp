// The tracking camera that follows a unit or a group with damped springs, and the camera slide.
#include "src/scene/vexcam.h"

#include "lib/framework/debug.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "src/comms/console.h"
#include "src/hci/camerainput.h"
#include "src/map/mapgrid.h"
#include "src/map/mapqueries.h"
#include "src/map/raycast.h"
#include "src/hci/unitselection.h"
#include "src/objects/droid.h"
#include "src/objects/group.h"
#include "src/objects/objgeometry.h"
#include "src/objects/objmem.h"
#include "src/scene/animation.h"
#include "src/scene/camera.h"
#include "src/scene/display3d.h"
#include "src/scene/terrainpitch.h"
#include "src/stats/statsdef.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Runs the camera as a small state machine that vexCamUpdate steps once per call. TRACK_FIND takes
// the first selected unit, TRACK_FOLLOW pulls the camera after it with springs, TRACK_SLIDE plays
// a timed move, and TRACK_LOST lasts until the next step and ends in TRACK_OFF. The springs keep
// their own position, rotation and speeds in floating point; playerCamera receives a whole-number
// copy, so rounding there does not build up in the motion.
VexCamState state = TRACK_OFF;
// The rotation when the followed unit was taken; a slide started while following ends turned this way.
int32_t acquiredPitch = 0, acquiredYaw = 0;
Animation<glm::vec3> slidePosition(graphicsTime);
RotationAnimation slideRotation(graphicsTime);
uint32_t slideDuration = 0;
DROID *trackedDroid = nullptr;
// Where the followed unit was last drawn and its id: the arrow keys still pick a neighbour of a unit that has
// died (and may be freed) since.
uint32_t trackedId = 0;
int32_t trackedScreenX = 0, trackedScreenY = 0;
glm::vec3 position(0.f), velocity(0.f);
glm::vec3 rotation(0.f), angularVelocity(0.f);

// A freed unit's memory is not read: the pointer is checked against the live units first.
bool liveDroid(const DROID *d)
{
	return d && droidStorage().holdsLive(d) && d->died == 0;
}

std::vector<DROID *> selectedDroids()
{
	std::vector<DROID *> out;
	if (selectedPlayer < MAX_PLAYERS)
		for (DROID *d : apsDroidLists[selectedPlayer])
			if (d->selected)
				out.push_back(d);
	return out;
}

// The springs start from the camera's present place and rotation with no speed, so the view glides
// off without a jump.
void acquire(DROID *d)
{
	trackedDroid = d;
	trackedId = d->id;
	trackedScreenX = d->sDisplay.screenX;
	trackedScreenY = d->sDisplay.screenY;
	position = glm::vec3(float(playerCamera.p.x), float(playerCamera.p.y), float(playerCamera.p.z));
	rotation = glm::vec3(float(playerCamera.r.x), float(playerCamera.r.y), float(playerCamera.r.z));
	velocity = angularVelocity = glm::vec3(0.f);
	acquiredPitch = playerCamera.r.x;
	acquiredYaw = playerCamera.r.y;
	state = TRACK_FOLLOW;
	// The unit's name stands alone on the console.
	clearConsoleMessageLists();
	addConsoleMessage(std::string("VX/CAM  - ") + droidGetName(d), 0, CONSOLE_INFO);
}

bool isLift(const DROID *d)
{
	const PROPULSION_STATS *p = d->getPropulsionStats();
	return p && p->propulsionType == PROPULSION_TYPE_LIFT;
}

// Adds the headings as vectors, since plain averaging breaks at the wrap: 350 and 10 degrees give
// 0 this way and not 180. Units of other players are left out.
uint16_t vexCamGroupAverage(const std::vector<DROID *> &group, bool onScreenOnly)
{
	if (selectedPlayer >= MAX_PLAYERS || group.empty())
		return 0;
	int64_t sines = 0, cosines = 0;
	for (const DROID *d : group)
	{
		if (d->player != selectedPlayer)
			continue;
		if (onScreenOnly && !objVisibleOnScreen(d, pie_GetRenderWidth() / 6))
			continue;
		sines += iSine(d->rot.direction);
		cosines += iCosine(d->rot.direction);
	}
	return iArcTan2(int32_t(std::clamp<int64_t>(sines, INT32_MIN, INT32_MAX)),
	                int32_t(std::clamp<int64_t>(cosines, INT32_MIN, INT32_MAX)));
}

// Damped springs towards the target angles; flags 1 pitch, 2 yaw, 4 roll.
void vexCamFollowTarget(const glm::vec3 &target, int flags, float dt)
{
	for (int k = 0; k < 3; ++k)
		while (rotation[k] < 0.f)
			rotation[k] += 65536.f;
	for (int k = 0; k < 3; ++k)
	{
		if (!(flags & (1 << k)))
			continue;
		// The 16-bit cast picks the shorter way round: from 65500 to 100 the difference of -65400
		// becomes +136.
		float error = float(int16_t(uint16_t(int32_t(target[k]) - int32_t(rotation[k]))));
		if (k == 2)
		{
			error = target[k] - rotation[k];
			while (error > 32768.f)
				error -= 65536.f;
			while (error < -32768.f)
				error += 65536.f;
		}
		const float acceleration = 4.f * error - 2.5f * angularVelocity[k];
		angularVelocity[k] += acceleration * dt;
		rotation[k] += angularVelocity[k] * dt;
	}
}

void follow()
{
	const float dt = float(deltaRealTime) / 1000.f;
	if (!liveDroid(trackedDroid))
	{
		const std::vector<DROID *> selected = selectedDroids();
		// The next update takes the first selected unit, or ends the tracking when there is none.
		// trackedId and the screen position are kept, because switchByArrowKey still runs in this
		// frame.
		state = !selected.empty() && liveDroid(selected.front()) ? TRACK_FIND : TRACK_LOST;
		trackedDroid = nullptr;
		return;
	}
	const DROID *d = trackedDroid;
	trackedScreenX = d->sDisplay.screenX;
	trackedScreenY = d->sDisplay.screenY;
	const std::vector<DROID *> selected = selectedDroids();
	const unsigned n = vexCamNumSelected();
	std::vector<DROID *> group;
	Vector3i aim = d->pos;
	uint16_t heading = d->rot.direction;
	// With three or more units selected the camera aims at the middle of the group members on
	// screen; with fewer it stays on the tracked unit. If no member is on screen the aim stays on
	// the unit too, which also avoids dividing by zero.
	if (n >= 3)
	{
		if (d->selected)
			group = selected;
		else if (d->psGroup)
			group.assign(d->psGroup->psList.begin(), d->psGroup->psList.end());
		heading = vexCamGroupAverage(group, true);
		int64_t x = 0, y = 0, z = 0, shown = 0;
		for (const DROID *member : group)
			if (objVisibleOnScreen(member, pie_GetRenderWidth() / 4))
				x += member->pos.x, y += member->pos.y, z += member->pos.z, ++shown;
		if (shown > 0)
			aim = {int32_t(x / shown), int32_t(y / shown), int32_t(z / shown)};
	}
	// 182 units make about one degree. A pitch of 62988 gives 346 degrees, q is 76 and the camera
	// aims for 5 x 14 = 70 above the target point; the nearer q is to 0, the higher it goes.
	const int32_t q = (playerCamera.r.x / 182) % 90;
	// Unit positions have their height in z and camera positions in y, so the two are swapped
	// here. The camera is drawn to a point 400 units behind along the heading.
	const glm::vec3 desired(float(aim.x - iSineR(heading, 400)), float(aim.z + 5 * (90 - std::abs(q))),
	                        float(aim.y - iCosineR(heading, 400)));
	const bool lift = isLift(d);
	const float k = lift ? 48.f : 12.f, c = lift ? 8.f : 4.f;
	for (int axis = 0; axis < 3; ++axis)
	{
		float error = desired[axis] - position[axis];
		if (lift && axis == 1)
			error /= 2.f;
		const float acceleration = k * error - c * velocity[axis];
		velocity[axis] += acceleration * dt;
		position[axis] += velocity[axis] * dt;
	}
	glm::vec3 target(0.f);
	// The sum may pass 65535: a direction of 40000 gives 72768, which the 16-bit cast in
	// vexCamFollowTarget treats as 7232.
	target[1] = float((n < 3 ? d->rot.direction : vexCamGroupAverage(group, false)) + 32768);
	if (lift)
	{
		target[0] = float(int16_t(d->rot.pitch) - 2912);
		// Less than 16 units above the ground the roll target is level, whatever the unit's own
		// roll.
		target[2] = d->pos.z - map_Height(d->pos.x, d->pos.y) < 16 ? 0.f : float(int16_t(d->rot.roll));
	}
	else
	{
		// The terrain ahead, seen from the selected units on screen, may tilt the view further down.
		int64_t x = 0, y = 0, n = 0;
		for (const DROID *member : selected)
			if (objVisibleOnScreen(member, pie_GetRenderWidth() / 4))
				x += member->pos.x, y += member->pos.y, ++n;
		uint16_t h = 0;
		rayTerrainPitch(n ? int32_t(x / n) : 0, n ? int32_t(y / n) : 0,
		                uint16_t(-int32_t(vexCamGroupAverage(group, true)) - 32768), &h);
		// The view tilts down by at least 2548 units: a rise of 3000 gives -3000, flat ground
		// gives -2548.
		target[0] = -float(std::max<int32_t>(h, 2548));
	}
	// 7 steers pitch, yaw and roll; 3 leaves the roll alone.
	vexCamFollowTarget(target, lift ? 7 : 3, dt);
	playerCamera.p = {int32_t(position.x), int32_t(position.y), int32_t(position.z)};
	// The cap acts only on the camera's copy; the spring's own rotation runs on without it.
	playerCamera.r = {std::min(int32_t(rotation.x), 65353), int32_t(rotation.y), int32_t(rotation.z)};
	// The same limits as scrolling: a followed unit at the map's edge never draws the camera past them.
	clampCameraToScrollLimits();
}

// The arrow keys move the tracking to the nearest drawn, selected unit on that side of the screen.
void switchByArrowKey()
{
	if (selectedPlayer >= MAX_PLAYERS)
		return;
	const KEY_CODE keys[4] = {KEY_LEFTARROW, KEY_RIGHTARROW, KEY_UPARROW, KEY_DOWNARROW};
	for (int k = 0; k < 4; ++k)
	{
		if (!keyPressed(keys[k]))
			continue;
		DROID *best = nullptr;
		uint32_t bestDistance = UINT32_MAX;
		if (liveDroid(trackedDroid))
		{
			trackedScreenX = trackedDroid->sDisplay.screenX;
			trackedScreenY = trackedDroid->sDisplay.screenY;
		}
		const uint32_t tx = uint32_t(trackedScreenX), ty = uint32_t(trackedScreenY);
		for (DROID *d : apsDroidLists[selectedPlayer])
		{
			const bool drawnLately =
			    d->sDisplay.frameNumber == sceneFrameNumber || d->sDisplay.frameNumber + 1 == sceneFrameNumber;
			if (d->id == trackedId || !d->selected || !drawnLately)
				continue;
			const uint32_t x = uint32_t(d->sDisplay.screenX), y = uint32_t(d->sDisplay.screenY);
			// Unsigned differences wrap, and the signed test then keeps only units on the
			// requested side: from 400, pressing left, a unit at 300 has distance 100, while one
			// at 500 has -100 and is passed over. Only the one axis counts.
			const uint32_t distance = k == 0 ? tx - x : k == 1 ? x - tx : k == 2 ? ty - y : y - ty;
			if (int32_t(distance) > 0 && distance < bestDistance)
				best = d, bestDistance = distance;
		}
		if (best)
			acquire(best);
		// Only the first pressed key in the order left, right, up, down acts in a frame.
		return;
	}
}

glm::vec3 toVec(const Vector3i &v)
{
	return glm::vec3(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

Vector3i toVector3i(const glm::vec3 &v)
{
	return Vector3i{static_cast<int32_t>(v.x), static_cast<int32_t>(v.y), static_cast<int32_t>(v.z)};
}
} // namespace

unsigned vexCamNumSelected()
{
	return countSelectedDroids(selectedPlayer);
}

void vexCamReset()
{
	state = TRACK_OFF;
	trackedDroid = nullptr;
	trackedId = 0;
}

DROID *vexCamTrackedDroid()
{
	return state == TRACK_FOLLOW ? trackedDroid : nullptr;
}

void vexCamSetRotation(const Vector3i &r)
{
	rotation = glm::vec3(float(r.x), float(r.y), float(r.z));
}

// Switching off goes through TRACK_LOST, so vexCamIsActive stays true until the next update.
// Switching on does nothing while tracking or sliding.
void setVexCamActive(bool on)
{
	debug(LOG_NEVER, "setVexCamActive(%d)\n", on ? 1 : 0);
	if (on)
	{
		if (state == TRACK_OFF)
		{
			state = TRACK_FIND;
		}
	}
	else if (state != TRACK_OFF)
	{
		state = TRACK_LOST;
	}
}

void vexCamToggle()
{
	setVexCamActive(state == TRACK_OFF);
}

bool vexCamIsActive()
{
	return state != TRACK_OFF;
}

bool vexCamIsSliding()
{
	return state == TRACK_SLIDE;
}

VexCamState vexCamState()
{
	return state;
}

void camAnimateToPosition(int32_t x, int32_t y)
{
	const int32_t height = cameraTargetHeight(map_coord(x), map_coord(y));
	const glm::vec3 from = toVec(playerCamera.p);
	const glm::vec3 to(static_cast<float>(x), static_cast<float>(height), static_cast<float>(y));
	const double distance =
	    std::sqrt(double(to.x - from.x) * (to.x - from.x) + double(to.y - from.y) * (to.y - from.y) +
	              double(to.z - from.z) * (to.z - from.z));
	// The log is natural: 1000 units give 6.907 x 100, so 690 ms. Under 1 unit the log would be
	// negative or have no finite value, so the duration is 0.
	slideDuration = distance >= 1.0 ? static_cast<uint32_t>(std::floor(std::log(distance) * 100.0)) : 0;
	const bool following = state == TRACK_FOLLOW;
	const glm::vec3 turn(static_cast<float>(following ? acquiredPitch : playerCamera.r.x),
	                     static_cast<float>(following ? acquiredYaw : playerCamera.r.y), 0.f);
	slidePosition.setInitialData(from).setFinalData(to).setEasing(EASE_IN_OUT).setDuration(slideDuration);
	slideRotation.setInitialData(toVec(playerCamera.r))
	    .setFinalData(turn)
	    .setEasing(EASE_IN_OUT)
	    .setDuration(slideDuration);
	slidePosition.start();
	slideRotation.start();
	state = TRACK_SLIDE;
}

uint32_t camSlideDuration()
{
	return slideDuration;
}

void vexCamUpdate()
{
	switch (state)
	{
	case TRACK_OFF:
		break;
	case TRACK_FIND:
	{
		const std::vector<DROID *> selected = selectedDroids();
		if (selected.empty() || !liveDroid(selected.front()))
			state = TRACK_OFF;
		else
			acquire(selected.front());
		break;
	}
	case TRACK_FOLLOW:
		follow();
		switchByArrowKey();
		break;
	case TRACK_SLIDE:
		slidePosition.update();
		slideRotation.update();
		playerCamera.p = toVector3i(slidePosition.getCurrent());
		playerCamera.r = toVector3i(slideRotation.getCurrent());
		// The last values are copied before this test, so the camera gets them before the slide
		// ends. A finished slide goes to TRACK_OFF and does not take up following again.
		if (!slidePosition.isActive() && !slideRotation.isActive())
		{
			state = TRACK_OFF;
		}
		break;
	case TRACK_LOST:
		state = TRACK_OFF;
		break;
	}
}

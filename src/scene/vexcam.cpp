// The tracking camera's states and the camera slide.
#include "src/scene/vexcam.h"

#include "lib/framework/debug.h"
#include "lib/framework/notbuilt.h"
#include "lib/gamelib/gtime.h"
#include "src/map/mapgrid.h"
#include "src/scene/animation.h"
#include "src/scene/camera.h"

#include <cmath>

namespace
{
VexCamState state = TRACK_OFF;
// The rotation when the followed unit was taken; a slide started while following ends turned this way.
int32_t acquiredPitch = 0, acquiredYaw = 0;
Animation<glm::vec3> slidePosition(graphicsTime);
RotationAnimation slideRotation(graphicsTime);
uint32_t slideDuration = 0;

glm::vec3 toVec(const Vector3i &v)
{
	return glm::vec3(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

Vector3i toVector3i(const glm::vec3 &v)
{
	return Vector3i{static_cast<int32_t>(v.x), static_cast<int32_t>(v.y), static_cast<int32_t>(v.z)};
}
} // namespace

void vexCamReset()
{
	state = TRACK_OFF;
}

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
	const glm::vec3 from = toVec(CameraView.p);
	const glm::vec3 to(static_cast<float>(x), static_cast<float>(height), static_cast<float>(y));
	const double distance =
	    std::sqrt(double(to.x - from.x) * (to.x - from.x) + double(to.y - from.y) * (to.y - from.y) +
	              double(to.z - from.z) * (to.z - from.z));
	slideDuration = distance >= 1.0 ? static_cast<uint32_t>(std::floor(std::log(distance) * 100.0)) : 0;
	const bool following = state == TRACK_FOLLOW;
	const glm::vec3 turn(static_cast<float>(following ? acquiredPitch : CameraView.r.x),
	                     static_cast<float>(following ? acquiredYaw : CameraView.r.y), 0.f);
	slidePosition.setInitialData(from).setFinalData(to).setEasing(EASE_IN_OUT).setDuration(slideDuration);
	slideRotation.setInitialData(toVec(CameraView.r))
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
	case TRACK_FOLLOW:
		VX_NOT_BUILT_YET("tracking camera follow");
		break;
	case TRACK_SLIDE:
		slidePosition.update();
		slideRotation.update();
		CameraView.p = toVector3i(slidePosition.getCurrent());
		CameraView.r = toVector3i(slideRotation.getCurrent());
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

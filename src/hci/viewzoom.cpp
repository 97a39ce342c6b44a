// The zoom animation of the view distance.
#include "src/hci/viewzoom.h"

#include "lib/gamelib/gtime.h"
#include "src/scene/animation.h"
#include "src/scene/camera.h"

#include <cmath>
#include <cstdint>

namespace
{
Animation<float> zoom(graphicsTime);
}

void startZoomAnimation(float target, float speed)
{
	const float current = getViewDistance();
	const double change = std::fabs(double(target) - current);
	uint32_t duration = 0;
	if (speed > 0.f && change >= 1.0)
	{
		// An infinite change at an infinite speed gives no number of milliseconds: that zoom takes none.
		const double ms = std::log(change) * 100.0 * 5000.0 / speed;
		duration = ms >= double(UINT32_MAX) ? UINT32_MAX : ms > 0.0 ? static_cast<uint32_t>(ms) : 0;
	}
	zoom.setInitialData(current).setFinalData(target).setEasing(zoom.isActive() ? EASE_OUT : EASE_IN_OUT);
	zoom.setDuration(duration);
	zoom.start();
	viewZoomUpdate();
}

float viewZoomTarget()
{
	return zoom.getFinalData();
}

bool viewZoomIsActive()
{
	return zoom.isActive();
}

void viewZoomUpdate()
{
	if (zoom.isActive())
	{
		zoom.update();
		setViewDistance(zoom.getCurrent());
	}
}

void stopZoomAnimation()
{
	// Without a duration the next update finishes it at once.
	zoom.setDuration(0);
	zoom.update();
}

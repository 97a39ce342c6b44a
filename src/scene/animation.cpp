// Value animation: progress on a 0..65535 scale, eased with integer arithmetic.
#include "src/scene/animation.h"

#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"

#include <algorithm>
#include <cmath>

namespace
{
// Animations turn elapsed clock time into progress, ease it and blend between two end values,
// afresh on each update after start. Rotations first rewrite their ends so that the blend takes
// the shorter way round. The tracker has no duration; each update covers a share of the distance
// left.
int64_t easedProgress(EasingType easing, int64_t p)
{
	switch (easing)
	{
	case EASE_LINEAR:
		return p;
	case EASE_IN_OUT:
		return std::clamp<int64_t>(iCosine(static_cast<uint16_t>(p / 2 + 32767)) / 2 + 32768, 0, UINT16_MAX);
	case EASE_IN:
		// Halfway, p = 32768 gives 16384, a quarter of the way. The square needs 64 bits.
		return p * p / UINT16_MAX;
	case EASE_OUT:
		return 2 * p - p * p / (UINT16_MAX - 1);
	}
	return UINT16_MAX;
}
} // namespace

template <typename T> void Animation<T>::start()
{
	startTime = clock;
	progress = 0;
}

template <typename T> void Animation<T>::update()
{
	int64_t p = UINT16_MAX;
	if (duration > 0)
	{
		// At 250 of 1000 ms this gives 16383. A clock behind startTime gives a negative value,
		// clamped to 0.
		p = std::clamp<int64_t>((int64_t(clock) - int64_t(startTime)) * UINT16_MAX / duration, 0, UINT16_MAX);
	}
	progress = static_cast<uint16_t>(p);
	const float e = static_cast<float>(easedProgress(easingType, p));
	currentData = initialData + (finalData - initialData) * e / float(UINT16_MAX);
}

template <typename T> Animation<T> &Animation<T>::setInitialData(const T &value)
{
	initialData = value;
	currentData = value;
	return *this;
}

template <typename T> Animation<T> &Animation<T>::setFinalData(const T &value)
{
	finalData = value;
	return *this;
}

template <typename T> Animation<T> &Animation<T>::setEasing(EasingType easing)
{
	easingType = easing;
	return *this;
}

template <typename T> Animation<T> &Animation<T>::setDuration(uint32_t milliseconds)
{
	duration = milliseconds;
	return *this;
}

template class Animation<float>;
template class Animation<glm::vec3>;

void RotationAnimation::start()
{
	for (int i = 0; i < 3; ++i)
	{
		const int32_t final = static_cast<int32_t>(std::fmod(std::trunc(finalData[i]), 65536.f) + 65536.f) % 65536;
		// The signed 16-bit cast picks the shorter turn: from 60000 to 1000 the difference 59000
		// becomes -6536, so the blend runs from -5536 up to 1000.
		const int16_t turn =
		    static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(std::trunc(initialData[i])) - final));
		finalData[i] = static_cast<float>(final);
		initialData[i] = static_cast<float>(final + turn);
	}
	Animation<glm::vec3>::start();
}

void ValueTracker::startTracking(int32_t value)
{
	initial = target = value;
	current = value;
	targetDelta = 0;
	startTime = graphicsTime;
	reached = false;
}

void ValueTracker::stopTracking()
{
	startTime = 0;
	initial = 0;
	current = 0.0;
	reached = false;
}

void ValueTracker::setTargetDelta(int32_t delta)
{
	targetDelta = delta;
	target = initial + delta;
	reached = false;
}

void ValueTracker::setTarget(int32_t value)
{
	targetDelta = value - initial;
	target = value;
	reached = false;
}

void ValueTracker::update()
{
	if (reached)
		return;
	if (std::fabs(double(target) - current) < 1.0)
	{
		reached = true;
		return;
	}
	const double d = double(target) - current;
	double s = double(speed) * double(realTimeFraction) * d;
	// A step longer than the distance left is cut to land on the target instead of overshooting.
	if ((d >= 0.0 && s > d) || (d < 0.0 && s < d))
	{
		s = d;
		reached = true;
	}
	current += s;
}

int32_t ValueTracker::getCurrent() const
{
	// Once reached, current may still be a fraction short: 99.4 would truncate to 99 for a target
	// of 100.
	return reached ? target : int32_t(current);
}

int32_t ValueTracker::getCurrentDelta() const
{
	return reached ? targetDelta : int32_t(current - double(initial));
}

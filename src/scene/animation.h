// Timed interpolation of a value from an initial to a final value along an easing curve.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

enum EasingType : int32_t
{
	EASE_LINEAR = 0,
	EASE_IN_OUT = 1,
	EASE_IN = 2,
	EASE_OUT = 3,
};

template <typename T> class Animation
{
public:
	// The clock is read on start and on every update (graphicsTime or realTime).
	explicit Animation(const uint32_t &clock) : clock(clock) {}
	virtual ~Animation() = default;
	virtual void start();
	void update();
	bool isActive() const { return progress != UINT16_MAX; }
	const T &getCurrent() const { return currentData; }
	const T &getFinalData() const { return finalData; }
	Animation &setInitialData(const T &value);
	Animation &setFinalData(const T &value);
	Animation &setEasing(EasingType easing);
	Animation &setDuration(uint32_t milliseconds);

protected:
	const uint32_t &clock;
	EasingType easingType = EASE_LINEAR;
	uint32_t duration = 0;
	uint32_t startTime = 0;
	uint16_t progress = UINT16_MAX;
	T initialData{};
	T finalData{};
	T currentData{};
};

// Angles of 65536 to the turn; always turns the shorter way.
class RotationAnimation : public Animation<glm::vec3>
{
public:
	using Animation<glm::vec3>::Animation;
	void start() override;
};

extern template class Animation<float>;
extern template class Animation<glm::vec3>;

// An integer that follows a target which may move at any time, covering speed x frame seconds of the
// remaining distance each frame and snapping to the target when a step would pass it.
class ValueTracker
{
public:
	void startTracking(int32_t value);
	void stopTracking();
	bool isTracking() const { return startTime != 0; }
	void setSpeed(int32_t value) { speed = value; }
	void setTargetDelta(int32_t delta);
	void setTarget(int32_t value);
	void update();
	int32_t getCurrent() const;
	int32_t getCurrentDelta() const;
	int32_t getInitial() const { return initial; }
	int32_t getTarget() const { return target; }
	bool reachedTarget() const { return reached; }

private:
	uint32_t startTime = 0;
	int32_t initial = 0;
	int32_t target = 0;
	int32_t targetDelta = 0;
	double current = 0.0;
	int32_t speed = 0;
	bool reached = false;
};

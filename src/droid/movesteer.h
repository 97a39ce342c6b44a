// Steering: the direction a unit following its path aims for, bent away from units in its way.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "objects/baseobject.h"

struct DROID;

namespace steering
{
struct SteeringContext
{
	const DROID *droid = nullptr;
	Vector2i position;
	Vector2i target;
	Vector2i velocity;
	uint16_t direction = 0;
	int32_t speed = 0;
	int32_t maxSpeed = 0;
	int32_t radius = 0;
};

// A zero vector with a zero weight is no result; weight 65536 is one.
struct SteeringResult
{
	Vector2i vector;
	int32_t weight = 0;
};

class ISteeringBehavior
{
public:
	virtual ~ISteeringBehavior() = default;
	virtual SteeringResult calculate(const SteeringContext &context) = 0;
	virtual const char *getName() const = 0;
	virtual bool isEnabled(const SteeringContext &context) const = 0;
};

// Bends the aim away from nearby units that are in the way, judged by where they are heading.
class CollisionAvoidanceBehavior : public ISteeringBehavior
{
public:
	SteeringResult calculate(const SteeringContext &context) override;
	const char *getName() const override;
	bool isEnabled(const SteeringContext &context) const override;
	// How another unit moves: half its velocity when it is blocked, else half of velocity plus wish.
	static Vector2i estimateObstacleVelocity(DROID *psOther);

private:
	std::vector<DROID *> obstacles;
};

class SteeringManager
{
public:
	void addBehavior(std::unique_ptr<ISteeringBehavior> behavior);
	Vector2i calculateSteering(const SteeringContext &context);
	uint16_t calculateSteeringDirection(const SteeringContext &context);

private:
	std::vector<std::unique_ptr<ISteeringBehavior>> behaviors;
	std::vector<SteeringResult> results;
};
} // namespace steering

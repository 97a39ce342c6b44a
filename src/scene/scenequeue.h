// What the scene frame queues and draws besides the terrain: the visible objects, the render buckets that are
// depth sorted, and the construction beams.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

enum BucketKind : int32_t
{
	BUCKET_UNIT = 0,
	BUCKET_STRUCTURE = 1,
	BUCKET_FEATURE = 2,
	BUCKET_PROXIMITY = 3,
	BUCKET_PROJECTILE = 4,
	BUCKET_EFFECT = 5,
	BUCKET_DELIVERY_POINT = 6,
	BUCKET_PARTICLE = 7,
};

struct SIMPLE_OBJECT;

// An object is drawn while it lives and, once dead, until graphics time passes its death.
bool drawnWhileAlive(const SIMPLE_OBJECT *psObj);
struct BASE_OBJECT;
// The object was queued in the scene frame being drawn.
bool drawnThisFrame(const BASE_OBJECT *psObj);

struct BucketEntry
{
	BucketKind kind;
	void *object;
	int32_t key;
};

// Projects the item and, when it can be on screen, appends it with its sort key.
void bucketAdd(BucketKind kind, void *object, const glm::mat4 &perspectiveViewMatrix);
// Sorts by key, largest first, draws every entry and empties the bucket.
void bucketRender(const glm::mat4 &viewMatrix, const glm::mat4 &perspectiveViewMatrix);
const std::vector<BucketEntry> &bucketEntries();

// Queues every near, visible structure, feature and unit, and the projectiles in flight.
void sceneQueueObjects(const glm::mat4 &viewMatrix, const glm::mat4 &perspectiveViewMatrix);
void drawConstructionBeams(const glm::mat4 &viewMatrix);

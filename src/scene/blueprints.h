// Planned buildings: the translucent previews of buildings being placed or in construction units' orders, rebuilt
// every frame, and the tile questions placement and the mouse ask of them between frames.
#pragma once

#include "src/objects/baseobject.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <vector>

struct DroidOrderInfo;
struct STRUCTURE;
struct STRUCTURE_STATS;

struct Blueprint
{
	const STRUCTURE_STATS *stats = nullptr;
	Vector3i pos{0, 0, 0}; // x, y, and the greatest ground height under the footprint
	uint16_t dir = 0;
	uint32_t index = 0; // the module number an order builds
	int32_t state = 0;  // 2, 3 placement preview; 4 own plans; 5 plans of players whose vision is shared
	uint8_t player = 0;
};

// The frame step: the list is rebuilt from the placement and every visible construction unit's orders, reduced
// to distinct entries and drawn.
void rebuildAndDrawBlueprints(const glm::mat4 &viewMatrix, const glm::mat4 &perspectiveViewMatrix);
// The list as the last frame left it.
const std::vector<Blueprint> &blueprintList();
// Only the own planned building first covering the tile, as a temporary valid until the next call; else null.
STRUCTURE *getTileBlueprintStructure(int tileX, int tileY);
const STRUCTURE_STATS *getTileBlueprintStats(int tileX, int tileY);
// Whether a planned building (own or shared) stands too close by the spacing rule of planned structures.
bool anyBlueprintTooClose(const STRUCTURE_STATS *stats, Vector2i pos, uint16_t dir);
void clearBlueprints();

// The entries of a line of buildings and of one build order, appended to the list.
void addLineBlueprints(uint8_t player, const STRUCTURE_STATS *stats, Vector2i start, Vector2i end, uint16_t dir,
                       int32_t state);
void addOrderBlueprints(uint8_t player, const DroidOrderInfo &order, int32_t state);
void renderBlueprint(const Blueprint &blueprint, const glm::mat4 &viewMatrix, const glm::mat4 &perspectiveViewMatrix);

// Small turning 3D models on interface buttons: any model, a component, a research item, a structure type or a
// built structure, a unit design or a unit; drawn at once in the selected player's faction and team colour.
// The radius helpers let a button pick a scale that fits large and small models alike.
#pragma once

#include <array>
#include <cstdint>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

struct iIMDShape;
struct COMPONENT_STATS;
struct RESEARCH;
struct STRUCTURE_STATS;
struct STRUCTURE;
struct DROID_TEMPLATE;
struct DROID;

// translate(position) * rotate x, y, z (degrees, quantised to 65536ths of a turn) * scale(scale / 100).
glm::mat4 buttonModelMatrix(const glm::ivec3 &position, const glm::ivec3 &rotation, int scale);

void displayModelButton(iIMDShape *model, const glm::ivec3 &rotation, const glm::ivec3 &position, int scale);
void displayComponentButton(const COMPONENT_STATS *stats, const glm::ivec3 &rotation, const glm::ivec3 &position,
                            int scale);
void displayResearchButton(const RESEARCH *research, const glm::ivec3 &rotation, const glm::ivec3 &position,
                           int scale);
void displayStructureStatButton(const STRUCTURE_STATS *stats, const glm::ivec3 &rotation, const glm::ivec3 &position,
                                int scale);
void displayStructureObjectButton(const STRUCTURE *structure, const glm::ivec3 &rotation,
                                  const glm::ivec3 &position, int scale);
void displayDesignButton(const DROID_TEMPLATE *design, const glm::ivec3 &rotation, const glm::ivec3 &position,
                         int scale);
void displayDroidButton(DROID *droid, const glm::ivec3 &rotation, const glm::ivec3 &position, int scale);

int getComponentRadius(const COMPONENT_STATS *stats);
int getResearchRadius(const RESEARCH *research);
int getDroidButtonRadius(const DROID *droid);
int getDesignButtonRadius(const DROID_TEMPLATE *design);
unsigned structureFootprintMax(const STRUCTURE *structure);
unsigned structureStatsFootprintMax(const STRUCTURE_STATS *stats);
// Height of the display model of the stats' first model; 0 without one.
int structureStatsModelHeight(const STRUCTURE_STATS *stats);
// targetRadius * 100 / radius, averaged with the base scale when that is positive.
int buttonScaleFromRadius(int radius, int baseScale, int targetRadius);

// What a structure button shows on each model connector: a mount (may be null) and a turret.
struct ButtonTurret
{
	iIMDShape *mount = nullptr;
	iIMDShape *turret = nullptr;
};
struct ButtonTurrets
{
	std::array<ButtonTurret, 4> slots{};
	size_t count = 0; // slots drawn, on connectors 0 .. count - 1; slots without a turret are left out
};
ButtonTurrets structureButtonTurrets(const STRUCTURE_STATS *stats, size_t connectorCount);

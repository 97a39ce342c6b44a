// 3D models as the game rules see them: connectors, extents and lookup by file name.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

struct iIMDShape
{
	std::string modelName;
	std::vector<glm::ivec3> connectors; // weapon slots of a body, barrels of a weapon
	glm::ivec3 min{0, 0, 0};            // bounding box, model units
	glm::ivec3 max{0, 0, 0};
	int height = 0;

	// Animation played for an animation event (3 is dying): cycles and time per cycle in milliseconds.
	struct Animation
	{
		int cycles = 0;
		int timePerCycle = 0;
	};
	std::map<int, Animation> animations;
};

// Finds a model by file name (case-insensitive); null when none is known.
iIMDShape *modelGet(const std::string &filename);
// Makes a model known under its file name and returns it.
iIMDShape *modelRegister(std::unique_ptr<iIMDShape> shape);
void modelShutdown();

// Buildings drawn from their model, base plate and turrets, growing while built, tinted as blueprints.
#pragma once

#include "lib/ivis_opengl/pietypes.h"

#include <glm/mat4x4.hpp>

struct STRUCTURE;

void renderStructureModel(STRUCTURE *psStructure, const glm::mat4 &viewMatrix, const glm::mat4 &perspectiveViewMatrix);
PIELIGHT structureDrawColour(const STRUCTURE *psStructure);
PIELIGHT getBlueprintColour(int state);

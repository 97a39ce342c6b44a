// Model levels and the registry of loaded models keyed by lower-cased file name.
#include "lib/ivis_opengl/imd.h"

#include "lib/ivis_opengl/gfx_api.h"

#include <algorithm>
#include <cctype>
#include <map>

static std::map<std::string, std::unique_ptr<iIMDShape>> models;

iIMDShape::iIMDShape() = default;
iIMDShape::~iIMDShape() = default;

const std::vector<glm::vec3> &iIMDShape::shadowPoints() const
{
	return !altShadowPoints.empty() && !altShadowPolys.empty() ? altShadowPoints : points;
}

const std::vector<iIMDPolygon> &iIMDShape::shadowPolys() const
{
	return !altShadowPoints.empty() && !altShadowPolys.empty() ? altShadowPolys : polys;
}

static std::string lowerName(std::string name)
{
	std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
	return name;
}

iIMDShape *modelGet(const std::string &filename)
{
	auto it = models.find(lowerName(filename));
	return it != models.end() ? it->second.get() : nullptr;
}

iIMDShape *modelRegister(std::unique_ptr<iIMDShape> shape)
{
	std::string key = lowerName(shape->modelName);
	auto &slot = models[key];
	slot = std::move(shape);
	return slot.get();
}

void modelShutdown()
{
	models.clear();
}

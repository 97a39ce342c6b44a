// Registry of loaded models keyed by lower-cased file name.
#include "lib/ivis_opengl/imd.h"

#include <algorithm>
#include <cctype>
#include <map>

static std::map<std::string, std::unique_ptr<iIMDShape>> models;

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

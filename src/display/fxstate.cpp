// The effect state file of a saved game: every live effect, field by field, written in pool order and read back
// into an emptied pool; restored fires mark their tiles burning for the rest of their life.
#include "src/display/effects.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/vxconfig.h"
#include "lib/ivis_opengl/imd.h"
#include "src/map/mapqueries.h"

#include <nlohmann/json.hpp>

#include <string>

bool writeFXData(const char *fileName)
{
	nlohmann::json document = nlohmann::json::object();
	size_t counter = 0;
	effectPoolForEach(
	    [&](VisualEffect &e)
	    {
		    nlohmann::json item = nlohmann::json::object();
		    item["control"] = e.control;
		    item["group"] = e.group;
		    item["type"] = e.type;
		    item["frameNumber"] = e.frameNumber;
		    item["size"] = e.size;
		    item["baseScale"] = e.baseScale;
		    item["specific"] = e.specific;
		    item["position"] = {e.position.x, e.position.y, e.position.z};
		    item["velocity"] = {e.velocity.x, e.velocity.y, e.velocity.z};
		    item["rotation"] = {e.rotation.x, e.rotation.y, e.rotation.z};
		    item["spin"] = {e.spin.x, e.spin.y, e.spin.z};
		    item["birthTime"] = e.birthTime;
		    item["lastFrame"] = e.lastFrame;
		    item["frameDelay"] = e.frameDelay;
		    item["lifeSpan"] = e.lifeSpan;
		    item["radius"] = e.radius;
		    if (e.imd)
			    item["imd_name"] = modelName(e.imd);
		    document["effect_" + std::to_string(counter++)] = std::move(item);
	    });
	std::string text;
	try
	{
		text = document.dump(4);
	}
	catch (const std::exception &error)
	{
		debug(LOG_ERROR, "Failed to save JSON to %s with error: %s", fileName, error.what());
		ASSERT(false, "false");
		return false;
	}
	debug(LOG_SAVE, "%s %s", "Saving", fileName);
	saveFile(fileName, text.c_str(), uint32_t(text.size()));
	return true;
}

bool restoreEffectsFromJson(const char *fileName)
{
	clearAllEffects();
	VxConfig ini(VxString::fromUtf8(fileName), VxConfig::OpenReadOnly);
	if (!ini.isUsable())
		return true;
	for (const VxString &name : ini.childGroups())
	{
		ini.beginGroup(name);
		VisualEffect e;
		e.control = uint8_t(ini.value("control").toInt());
		e.group = ini.value("group").toInt();
		e.type = ini.value("type").toInt();
		e.frameNumber = uint8_t(ini.value("frameNumber").toInt());
		e.size = uint16_t(ini.value("size").toInt());
		e.baseScale = uint8_t(ini.value("baseScale").toInt());
		e.specific = uint8_t(ini.value("specific").toInt());
		e.position = ini.vector3f("position");
		e.velocity = ini.vector3f("velocity");
		e.rotation = ini.vector3i("rotation");
		e.spin = ini.vector3i("spin");
		e.birthTime = uint32_t(ini.value("birthTime").toInt());
		e.lastFrame = uint32_t(ini.value("lastFrame").toInt());
		e.frameDelay = uint16_t(ini.value("frameDelay").toInt());
		e.lifeSpan = uint16_t(ini.value("lifeSpan").toInt());
		e.radius = uint16_t(ini.value("radius").toInt());
		const std::string model = ini.contains("imd_name") ? ini.string("imd_name").toUtf8() : std::string();
		ini.endGroup();
		// A group this game does not know would only be reported every frame: it is left out. An unknown type is
		// kept as read; each group's rules treat it as their default kind.
		if (e.group < EFFECT_EXPLOSION || e.group > EFFECT_DEATH_ANIMATION)
		{
			debug(LOG_ERROR, "%s: %s has an unknown effect group %d; it is left out", fileName, name.toUtf8().c_str(),
			      e.group);
			continue;
		}
		if (!model.empty())
		{
			iIMDBaseShape *shape = modelGet(model);
			e.imd = shape ? shape->displayModel() : nullptr;
		}
		if (e.group == EFFECT_FIRE)
		{
			const int remaining = int(e.birthTime + e.lifeSpan - e.lastFrame);
			if (remaining > 0)
				tileSetFire(int32_t(e.position.x), int32_t(e.position.z), uint32_t(remaining));
		}
		effectPoolAdd(e);
	}
	return true;
}

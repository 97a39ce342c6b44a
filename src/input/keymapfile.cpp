// The key map file: the user's bindings of the assignable key functions, read and written as JSON.
#include <nlohmann/json.hpp>
#include <physfs.h>

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/vxconfig.h"
#include "src/input/context.h"
#include "src/input/keyfunctions.h"
#include "src/input/keymapping.h"

namespace
{
// A binding of every key function in both slots takes some tens of kilobytes, and even tens of thousands of entries
// written by hand fit many times over: a larger file is no key map, and is never read.
constexpr uint64_t kMaxKeyMapFileBytes = 16 * 1024 * 1024;

// The file as one JSON object, or nothing (missing, unreadable, too large, cut short or not an object).
bool isJsonObjectFile(const char *path)
{
	std::vector<char> data;
	if (vxReadWholeFile(path, data, kMaxKeyMapFileBytes) != VxFileRead::Read)
	{
		return false;
	}
	const std::string text(data.begin(), data.end());
	try
	{
		return nlohmann::json::parse(text).is_object();
	}
	catch (const nlohmann::json::exception &)
	{
		return false;
	}
}

} // namespace

bool KeyMappings::load(const char *path, const KeyFunctionConfiguration &configuration)
{
	clear(KeyMappingType::ASSIGNABLE);
	loadReport = LoadReport();
	if (!PHYSFS_exists(path))
	{
		debug(LOG_VX, "%s not found", path);
		return false;
	}
	if (!isJsonObjectFile(path))
	{
		debug(LOG_WARNING, "Key map %s is not a JSON object; the defaults are used and the file is kept", path);
		loadReport.unreadable = true;
		return false;
	}
	VxConfig file(VxString::fromUtf8(path), VxConfig::OpenReadOnly);
	file.beginArray("mappings");
	for (size_t remaining = file.remainingArrayItems(); remaining > 0; --remaining, file.nextArrayItem())
	{
		const int32_t meta = file.value("meta", 0).toInt();
		const int32_t sub = file.value("sub", 0).toInt();
		const int32_t action = file.value("action", 0).toInt();
		const std::string functionName = file.value("function", "").toVxString().toStdString();
		const auto found = configuration.keyFunctionInfoByName(functionName);
		if (!found)
		{
			debug(LOG_WARNING, "Skipping unknown keymap function \"%s\".", functionName.c_str());
			loadReport.skippedEntries = true;
			continue;
		}
		const KeyFunctionInfo &info = found->get();
		if (info.type != KeyMappingType::ASSIGNABLE)
		{
			debug(LOG_WARNING, "Skipping non-assignable keymap function \"%s\".", functionName.c_str());
			loadReport.skippedEntries = true;
			continue;
		}
		const KeyMappingInputSource source =
		    keyMappingSourceByName(file.value("source", "default").toVxString().toStdString());
		const KeyMappingSlot slot = keyMappingSlotByName(file.value("slot", "primary").toVxString().toStdString());
		// Codes are kept as written, so a save gives them back unchanged; a code outside the input tables or an
		// unknown action makes a binding that never fires (the bindings never ask the input state about such codes).
		const KeyMappingInput input = source == KeyMappingInputSource::KEY_CODE ? KeyMappingInput(KEY_CODE(sub))
		                                                                        : KeyMappingInput(MOUSE_KEY_CODE(sub));
		// Entries are not compared with each other: a second entry of a slot, or a key bound twice, stays as written.
		add(KeyCombination(KEY_CODE(meta), input, KeyAction(action)), info, slot);
	}
	file.endArray();
	return true;
}

bool KeyMappings::save(const char *path) const
{
	VxConfig file(VxString::fromUtf8(path), VxConfig::OpenReadWrite);
	if (!file.isOpenForWriting())
	{
		debug(LOG_FATAL, "Could not open %s", path);
		return false;
	}
	file.setValue("version", 2);
	file.beginArray("mappings");
	for (const KeyMapping &mapping : mappings)
	{
		if (mapping.info.type != KeyMappingType::ASSIGNABLE)
		{
			continue;
		}
		file.setValue("name", mapping.info.name);
		file.setValue("meta", int(mapping.keys.meta));
		switch (mapping.keys.input.source)
		{
		case KeyMappingInputSource::KEY_CODE:
			file.setValue("source", "default");
			file.setValue("sub", mapping.keys.input.value);
			break;
		case KeyMappingInputSource::MOUSE_KEY_CODE:
			file.setValue("source", "mouse_key");
			file.setValue("sub", mapping.keys.input.value);
			break;
		default:
			debug(LOG_VX, "Encountered invalid key mapping source %u while saving keymap!",
			      unsigned(mapping.keys.input.source));
			break;
		}
		switch (mapping.slot)
		{
		case KeyMappingSlot::PRIMARY:
			file.setValue("slot", "primary");
			break;
		case KeyMappingSlot::SECONDARY:
			file.setValue("slot", "secondary");
			break;
		default:
			debug(LOG_VX, "Encountered invalid key mapping slot %u while saving keymap!", unsigned(mapping.slot));
			break;
		}
		file.setValue("action", int(mapping.keys.action));
		file.setValue("function", mapping.info.name);
		file.nextArrayItem();
	}
	file.endArray();
	debug(LOG_VX, "Keymap written ok to %s.", path);
	return true;
}

// Writes arbitrary bytes as a document (and, when the input asks for it, as a mod overlay), opens it
// read-only and walks every group and array with the readers and conversions a loader would use.
#include "lib/framework/vxconfig.h"
#include "lib/framework/file.h"

#include <physfs.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
void walk(VxConfig &config, int depth)
{
	for (const VxString &key : config.childKeys())
	{
		const json_variant v = config.value(key);
		bool ok = false;
		v.toInt(&ok);
		v.toUInt(&ok);
		v.toUint64(&ok);
		v.toBool();
		v.toVxString(&ok);
		v.toVxStringList();
		config.vector3f(key);
		config.vector2i(key);
		if (depth < 4 && v.jsonValue().is_array())
		{
			config.beginArray(key);
			for (int i = 0; i < 8 && config.remainingArrayItems() > 0; ++i)
			{
				if (config.currentJsonValue().is_object())
				{
					walk(config, depth + 1);
				}
				config.nextArrayItem();
			}
			config.endArray();
		}
	}
	if (depth < 4)
	{
		for (const VxString &group : config.childGroups())
		{
			config.beginGroup(group);
			walk(config, depth + 1);
			config.endGroup();
		}
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const bool ready = []
	{
		const auto dir = std::filesystem::temp_directory_path() / "vx-fuzz-vxconfig";
		std::filesystem::create_directories(dir);
		PHYSFS_init(nullptr);
		PHYSFS_setWriteDir(dir.c_str());
		PHYSFS_mount(dir.c_str(), nullptr, 1);
		PHYSFS_mkdir("diffs/mod");
		return true;
	}();
	(void)ready;
	if (size == 0)
	{
		return 0;
	}
	// The first byte chooses whether the rest is split into a document and an overlay.
	const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
	const size_t cut = (data[0] & 1) ? text.find('\n') : std::string::npos;
	const std::string document = text.substr(0, cut);
	saveFile("doc.json", document.data(), static_cast<uint32_t>(document.size()));
	PHYSFS_delete("diffs/mod/doc.json");
	if (cut != std::string::npos)
	{
		const std::string overlay = text.substr(cut + 1);
		saveFile("diffs/mod/doc.json", overlay.data(), static_cast<uint32_t>(overlay.size()));
	}
	VxConfig config(VxString("doc.json"), VxConfig::OpenReadOnly);
	walk(config, 0);
	if (!config.isAtDocumentRoot())
	{
		std::abort();
	}
	config.compactStringRepresentation(data[0] & 2);
	return 0;
}

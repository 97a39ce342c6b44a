// Arbitrary bytes as a model file, read with and without vertex streams; a model that loads must have
// every polygon index inside its points.
#include "lib/ivis_opengl/imdload.h"
#include "fuzz/fuzzsetup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static bool initialised = []
	{
		fuzzQuietLog();
		return true;
	}();
	(void)initialised;
	const std::string text(reinterpret_cast<const char *>(data), size);
	for (bool skipGPUData : {false, true})
	{
		auto model = iV_ProcessIMD("fuzz.pie", text.data(), text.data() + text.size(), skipGPUData, true);
		for (const iIMDShape *level = model.get(); level != nullptr; level = level->next.get())
		{
			for (const iIMDPolygon &poly : level->polys)
			{
				for (uint32_t index : poly.pindex)
				{
					if (index >= level->points.size())
					{
						std::abort();
					}
				}
			}
			if (!skipGPUData && level->vertexCount > level->polys.size() * 3)
			{
				std::abort();
			}
		}
	}
	return 0;
}

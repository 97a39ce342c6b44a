// Opens arbitrary bytes as a zipped map package and reads every part of its map, as a downloaded map would be.
#include "lib/vxmap/mappackage.h"
#include "lib/vxmap/zipio.h"
#include "vxmap_null_logger.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	auto zipIO = VxMapZipIO::openZipArchiveMemory(std::make_unique<std::vector<uint8_t>>(data, data + size), true);
	if (!zipIO)
	{
		return 0;
	}
	auto logger = std::make_shared<NullLogger>();
	auto package = VxMap::MapPackage::loadPackage("", logger, zipIO);
	if (!package)
	{
		return 0;
	}
	package->packageType();
	package->getGamInfo();
	// Generated maps run a script with a wall-clock budget; the readers are what is fuzzed here.
	if (package->isScriptGeneratedMap())
	{
		return 0;
	}
	if (auto map = package->loadMap(0, logger))
	{
		map->mapData();
		map->mapTerrainTypes();
		map->mapStructures();
		map->mapDroids();
		map->mapFeatures();
	}
	return 0;
}

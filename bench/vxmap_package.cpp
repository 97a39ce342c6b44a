// Saving and loading a 256 x 256 map package: game.map, ttypes.ttp and placements, in memory and as a zip.
#include "lib/vxmap/mappackage.h"
#include "lib/vxmap/zipio.h"
#include "tests/vxmap/testio.h"

#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstring>
#include <random>

namespace
{

using VxMapTest::MemoryIO;

const char *folder = "multiplay/maps/Big";

// The generator has a fixed seed, so every run saves and loads the same tiles. The loop count must
// stay width times height: 256 * 256 = 65536.
VxMap::MapData bigMap()
{
	std::mt19937 rng(1);
	VxMap::MapData map;
	map.width = 256;
	map.height = 256;
	for (int i = 0; i < 65536; ++i)
	{
		map.mMapTiles.push_back({static_cast<uint16_t>(rng() % 511), static_cast<uint16_t>(rng() % 512)});
	}
	return map;
}

std::string placements(size_t count)
{
	std::string json = R"({"version": 2, "structures": [)";
	for (size_t i = 0; i < count; ++i)
	{
		// The comma goes before every entry but the first, and a count of 0 still gives a valid
		// empty list. Positions wrap at 32768, which is 256 * 128: entry 300 gets x = 38400 %
		// 32768 = 5632 and y = 19200.
		json += (i ? "," : "") + std::string(R"({"name": "A0LightFactory", "position": [)") +
		        std::to_string(i * 128 % 32768) + ", " + std::to_string(i * 64 % 32768) + R"(], "player": 1})";
	}
	return json + "]}";
}

void writePackage(MemoryIO &io, const VxMap::MapData &map, const std::string &structures)
{
	const std::string base = folder;
	VxMap::writeMapData(map, base + "/game.map", io, VxMap::OutputFormat::LATEST, nullptr);
	VxMap::TerrainTypeData types;
	types.terrainTypes.assign(254, VxMap::TYPE_OF_TERRAIN(0));
	VxMap::writeTerrainTypes(types, base + "/ttypes.ttp", io, VxMap::OutputFormat::LATEST, nullptr);
	io.writeFullFile(base + "/struct.json", structures.data(), static_cast<uint32_t>(structures.size()));
	const char *level = R"({"name": "Big", "type": "skirmish", "players": 8, "tileset": "arizona"})";
	io.writeFullFile(base + "/level.json", level, static_cast<uint32_t>(strlen(level)));
}

// Both arguments refer to the same provider, and the package takes over the shared pointer. Tiles,
// terrain types and structures are each requested, so any parsing put off until first use is still
// timed.
void loadPackage(VxMap::IOProvider &io, std::shared_ptr<VxMap::IOProvider> shared)
{
	auto package = VxMap::MapPackage::loadPackage("", nullptr, std::move(shared));
	auto map = package->loadMap(0);
	benchmark::DoNotOptimize(map->mapData()->mMapTiles.data());
	benchmark::DoNotOptimize(map->mapTerrainTypes().get());
	benchmark::DoNotOptimize(map->mapStructures()->size());
	(void)io;
}

void BM_SaveMapPackage(benchmark::State &state)
{
	const auto map = bigMap();
	const auto structures = placements(500);
	for (auto _ : state)
	{
		// A new store for each pass, so that no save finds the files of the one before; the map
		// and the JSON are built once, outside the timing.
		MemoryIO io;
		writePackage(io, map, structures);
		benchmark::DoNotOptimize(io.files.size());
	}
}
BENCHMARK(BM_SaveMapPackage)->Unit(benchmark::kMillisecond);

void BM_LoadMapPackage(benchmark::State &state)
{
	auto io = std::make_shared<MemoryIO>();
	writePackage(*io, bigMap(), placements(500));
	for (auto _ : state)
	{
		loadPackage(*io, io);
	}
}
BENCHMARK(BM_LoadMapPackage)->Unit(benchmark::kMillisecond);

void BM_LoadZippedMapPackage(benchmark::State &state)
{
	MemoryIO source;
	writePackage(source, bigMap(), placements(500));
	// Pack the files into a deflated archive in memory.
	zip_error_t error;
	zip_error_init(&error);
	zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
	// Closing the archive drops one reference to the buffer. This extra one keeps the finished
	// bytes readable afterwards, and zip_source_free below releases it.
	zip_source_keep(buffer);
	zip_t *archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
	for (auto &[path, data] : source.files)
	{
		// The final 0 leaves the data owned by source and not copied, so source.files must stay
		// unchanged until zip_close, which reads and compresses it.
		zip_source_t *entry = zip_source_buffer(archive, data.data(), data.size(), 0);
		zip_file_add(archive, path.c_str(), entry, ZIP_FL_OVERWRITE);
	}
	zip_close(archive);
	zip_source_open(buffer);
	// The size is the offset at the end; the second seek returns to the start before reading.
	zip_source_seek(buffer, 0, SEEK_END);
	const zip_int64_t size = zip_source_tell(buffer);
	zip_source_seek(buffer, 0, SEEK_SET);
	std::vector<uint8_t> bytes(static_cast<size_t>(size));
	zip_source_read(buffer, bytes.data(), bytes.size());
	zip_source_close(buffer);
	zip_source_free(buffer);
	zip_error_fini(&error);

	for (auto _ : state)
	{
		// The archive takes ownership of its bytes, so each pass hands it a copy; that copy and
		// the opening count towards the measured time.
		auto zip = VxMapZipIO::openZipArchiveMemory(std::make_unique<std::vector<uint8_t>>(bytes));
		loadPackage(*zip, zip);
	}
	state.counters["archive_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadZippedMapPackage)->Unit(benchmark::kMillisecond);

} // namespace

// Object placement records of a map and their readers: JSON (struct/droid/feature.json) and binary (.bjo).
#pragma once

#include "lib/vxmap/fileaccess.h"
#include "lib/vxmap/leveldetails.h"
#include "lib/vxmap/mapdata.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VxMap
{

// Plain value records describe what stands on a map, and two families of readers fill them, one
// from JSON and one from the binary format. A reader returns the whole list or an empty optional,
// so an empty vector means a file with no objects while nullopt means that nothing could be
// loaded. The records own their strings and compare field by field.
struct Structure
{
	std::string name;
	WorldPos position;
	// A full turn is 65536 units, so 90 degrees is 16384.
	uint16_t direction = 0;
	// Unset when the binary file stores 0, which there means no id.
	std::optional<uint32_t> id;
	int8_t player = 0; // -1 is the scavenger player
	// The binary reader leaves this at 0.
	uint8_t modules = 0;
	bool operator==(const Structure &) const = default;
};

struct Droid
{
	std::string name;
	WorldPos position;
	uint16_t direction = 0;
	std::optional<uint32_t> id;
	int8_t player = 0;
	bool operator==(const Droid &) const = default;
};

struct Feature
{
	std::string name;
	WorldPos position;
	uint16_t direction = 0;
	std::optional<uint32_t> id;
	// The binary reader leaves this unset even if the file names an owner; it just logs a warning
	// for unexpected values.
	std::optional<int8_t> player;
	bool operator==(const Feature &) const = default;
};

std::optional<std::vector<Structure>> loadJsonStructureInit(const std::string &path, IOProvider &mapIO, MapType mapType,
                                                            LoggingProtocol *logger);
std::optional<std::vector<Droid>> loadJsonDroidInit(const std::string &path, IOProvider &mapIO, MapType mapType,
                                                    LoggingProtocol *logger);
std::optional<std::vector<Feature>> loadJsonFeatureInit(const std::string &path, IOProvider &mapIO, MapType mapType,
                                                        LoggingProtocol *logger);

// maxPlayers is needed to recognise the stored number that stands for the scavengers.
std::optional<std::vector<Structure>> loadBJOStructureInit(const std::string &path, IOProvider &mapIO,
                                                           uint32_t maxPlayers, LoggingProtocol *logger);
std::optional<std::vector<Droid>> loadBJODroidInit(const std::string &path, IOProvider &mapIO, uint32_t maxPlayers,
                                                   LoggingProtocol *logger);
std::optional<std::vector<Feature>> loadBJOFeatureInit(const std::string &path, IOProvider &mapIO, uint32_t maxPlayers,
                                                       LoggingProtocol *logger);

// Checksums over placement lists, in list order.
uint32_t crcSumStructureList(uint32_t crc, const std::vector<Structure> &list);
uint32_t crcSumDroidList(uint32_t crc, const std::vector<Droid> &list);
uint32_t crcSumFeatureList(uint32_t crc, const std::vector<Feature> &list);

} // namespace VxMap

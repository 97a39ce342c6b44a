// Built-in knowledge of structure, feature and template ids that the map library recognises.
#pragma once

#include "lib/vxmap/leveldetails.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace VxMap
{

// Holds id sets grouped by role, plus a table of structure footprints, all chosen once from the
// map type given to the constructor. Callers test the public sets directly or go through the two
// const queries, which read the same containers. Nothing updates them after construction, but they
// are public and mutable, so a caller's change affects later queries.
class MapStatsConfiguration
{
public:
	struct StructureSize
	{
		int32_t width = 0;   // along x
		int32_t breadth = 0; // along y
		bool operator==(const StructureSize &) const = default;
	};
	using IdSet = std::unordered_set<std::string>;

	explicit MapStatsConfiguration(MapType mapType);

	// Empty when the id has no footprint entry for the chosen map type.
	std::optional<StructureSize> getStructureSize(const std::string &structureId) const;
	bool isStructExpansionModule(const std::string &structureId) const;

	IdSet templatesConstructionDroids;
	IdSet structIdsResourceExtractors;
	IdSet structIdsPowerGenerators;
	IdSet structIdsFactories;
	IdSet structIdsVTOLFactories;
	IdSet structIdsCyborgFactories;
	IdSet structIdsResearchFacilities;
	IdSet structIdsHQ;
	IdSet structIdsDefenses;
	IdSet structIdsFactoryModules;
	IdSet structIdsResearchModules;
	IdSet structIdsPowerModules;
	IdSet featureIdsOilResources;
	IdSet featureIdsOilDrums;
	std::unordered_map<std::string, StructureSize> structureSizes;
};

} // namespace VxMap

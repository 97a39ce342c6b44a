// The fixed id lists and footprints, with the campaign variants.
#include "lib/vxmap/mapstats.h"

namespace VxMap
{

namespace
{

// Compiled-in tables of defence ids and structure footprints become the lookup containers of a
// MapStatsConfiguration. The constructor fills the role sets from its initialiser list, then
// copies in the full defence list and, for a campaign map, erases one list of ids and adds
// another; footprint rows are filtered by the same campaign flag. The two query methods then
// search those containers by exact id, so an id with no entry gives an empty optional or false,
// not an error. The tables stay constant, while the object owns std::string copies of the ids.
const char *const defensesAll[] = {"A0BaBaBunker",
                                   "A0BaBaFlameTower",
                                   "A0BaBaGunTower",
                                   "A0BaBaGunTowerEND",
                                   "A0BaBaMortarPit",
                                   "A0BaBaRocketPit",
                                   "A0BaBaRocketPitAT",
                                   "A0CannonTower",
                                   "AASite-QuadBof",
                                   "AASite-QuadBof02",
                                   "AASite-QuadMg1",
                                   "AASite-QuadRotMg",
                                   "CO-Tower-HVCan",
                                   "CO-Tower-HvATRkt",
                                   "CO-Tower-HvFlame",
                                   "CO-Tower-LtATRkt",
                                   "CO-Tower-MG3",
                                   "CO-Tower-MdCan",
                                   "CO-Tower-RotMG",
                                   "CO-WallTower-HvCan",
                                   "CO-WallTower-RotCan",
                                   "CoolingTower",
                                   "ECM1PylonMk1",
                                   "Emplacement-HPVcannon",
                                   "Emplacement-HeavyLaser",
                                   "Emplacement-HeavyPlasmaLauncher",
                                   "Emplacement-Howitzer-Incendiary",
                                   "Emplacement-Howitzer-Incenediary",
                                   "Emplacement-Howitzer105",
                                   "Emplacement-Howitzer150",
                                   "Emplacement-HvART-pit",
                                   "Emplacement-HvyATrocket",
                                   "Emplacement-MRL-pit",
                                   "Emplacement-MRLHvy-pit",
                                   "Emplacement-MdART-pit",
                                   "Emplacement-MortarEMP",
                                   "Emplacement-MortarPit-Incendiary",
                                   "Emplacement-MortarPit-Incenediary",
                                   "Emplacement-MortarPit01",
                                   "Emplacement-MortarPit02",
                                   "Emplacement-PlasmaCannon",
                                   "Emplacement-PrisLas",
                                   "Emplacement-PulseLaser",
                                   "Emplacement-Rail2",
                                   "Emplacement-Rail3",
                                   "Emplacement-Rocket06-IDF",
                                   "Emplacement-RotHow",
                                   "Emplacement-RotMor",
                                   "GuardTower-ATMiss",
                                   "GuardTower-BeamLas",
                                   "GuardTower-Rail1",
                                   "GuardTower-RotMg",
                                   "GuardTower1",
                                   "GuardTower2",
                                   "GuardTower3",
                                   "GuardTower4",
                                   "GuardTower5",
                                   "GuardTower6",
                                   "NX-CruiseSite",
                                   "NX-Emp-MedArtMiss-Pit",
                                   "NX-Emp-MultiArtMiss-Pit",
                                   "NX-Emp-Plasma-Pit",
                                   "NX-Tower-ATMiss",
                                   "NX-Tower-PulseLas",
                                   "NX-Tower-Rail1",
                                   "NX-WallTower-BeamLas",
                                   "NX-WallTower-Rail2",
                                   "NX-WallTower-Rail3",
                                   "NuclearReactor",
                                   "P0-AASite-Laser",
                                   "P0-AASite-SAM1",
                                   "P0-AASite-SAM2",
                                   "P0-AASite-Sunburst",
                                   "PillBox-Cannon6",
                                   "PillBox1",
                                   "PillBox2",
                                   "PillBox3",
                                   "PillBox4",
                                   "PillBox5",
                                   "PillBox6",
                                   "Pillbox-RotMG",
                                   "Plasmite-flamer-bunker",
                                   "Sys-CB-Tower01",
                                   "Sys-NEXUSLinkTOW",
                                   "Sys-NX-CBTower",
                                   "Sys-NX-SensorTower",
                                   "Sys-NX-VTOL-CB-Tow",
                                   "Sys-NX-VTOL-RadTow",
                                   "Sys-RadarDetector01",
                                   "Sys-SensoTower01",
                                   "Sys-SensoTower02",
                                   "Sys-SensoTowerWS",
                                   "Sys-SpyTower",
                                   "Sys-VTOL-CB-Tower01",
                                   "Sys-VTOL-RadarTower01",
                                   "Tower-Projector",
                                   "Tower-RotMg",
                                   "Tower-VulcanCan",
                                   "UplinkCentre",
                                   "Wall-RotMg",
                                   "Wall-VulcanCan",
                                   "WallTower-Atmiss",
                                   "WallTower-DoubleAAGun",
                                   "WallTower-DoubleAAGun02",
                                   "WallTower-EMP",
                                   "WallTower-HPVcannon",
                                   "WallTower-HvATrocket",
                                   "WallTower-Projector",
                                   "WallTower-PulseLas",
                                   "WallTower-QuadRotAAGun",
                                   "WallTower-Rail2",
                                   "WallTower-Rail3",
                                   "WallTower-SamHvy",
                                   "WallTower-SamSite",
                                   "WallTower-TwinAssaultGun",
                                   "WallTower01",
                                   "WallTower02",
                                   "WallTower03",
                                   "WallTower04",
                                   "WallTower05",
                                   "WallTower06",
                                   "WreckedTransporter",
                                   "bbaatow"};

// Each id here also stands in defensesAll, because the constructor applies this list by erasing
// from the full set. An id added here alone has no effect; one that campaigns must not recognise,
// but other maps must, has to appear in both lists.
const char *const defensesNotInCampaign[] = {"AASite-QuadBof02",
                                             "ECM1PylonMk1",
                                             "Emplacement-HeavyLaser",
                                             "Emplacement-HeavyPlasmaLauncher",
                                             "Emplacement-Howitzer-Incendiary",
                                             "Emplacement-Howitzer-Incenediary",
                                             "Emplacement-MRLHvy-pit",
                                             "Emplacement-MortarEMP",
                                             "Emplacement-MortarPit-Incendiary",
                                             "Emplacement-MortarPit-Incenediary",
                                             "Emplacement-PlasmaCannon",
                                             "P0-AASite-Laser",
                                             "P0-AASite-Sunburst",
                                             "PillBox-Cannon6",
                                             "Plasmite-flamer-bunker",
                                             "Sys-RadarDetector01",
                                             "Sys-SensoTowerWS",
                                             "Sys-SpyTower",
                                             "WallTower-DoubleAAGun",
                                             "WallTower-DoubleAAGun02",
                                             "WallTower-EMP",
                                             "WallTower-QuadRotAAGun",
                                             "WallTower-SamHvy",
                                             "WallTower-SamSite",
                                             "WallTower-TwinAssaultGun",
                                             "bbaatow"};

// None of these ids is in defensesAll, so maps of other types do not count them as defences.
// GuardTower1 and GuardTower1MG, for example, are separate ids: a campaign set holds both, any
// other set just the first.
const char *const defensesCampaignOnly[] = {"GuardTower1MG", "GuardTower3H", "GuardTower4H"};

// One line of the footprint table, filled by position inside braces, so the field order is part of
// the table's format. Swapping width and breadth here would still compile and would silently turn
// the 2 by 1 A0BaBaFactory into 1 by 2.
struct SizeRow
{
	// Points at a string literal, which lives as long as the program, so a row has nothing to
	// free.
	const char *id;
	int32_t width, breadth;
	// False keeps the row out of a campaign configuration. True does not restrict the row to
	// campaigns: it is then used for both kinds of map.
	bool inCampaign;
};

// Ids have to be unique here, because emplace keeps the first row of a repeated key and drops
// later ones without notice. NuclearReactor, UplinkCentre and WreckedTransporter are in
// defensesAll as well, so both kinds of lookup know them. A structure with no row, such as
// A0ResourceExtractor, has no known size.
const SizeRow sizes[] = {
    {"A0BaBaFactory", 2, 1, true},       {"A0BaBaVtolFactory", 2, 2, false}, {"A0ComDroidControl", 2, 2, true},
    {"A0CommandCentre", 2, 2, true},     {"A0CommandCentreCO", 2, 2, true},  {"A0CommandCentreNE", 2, 2, true},
    {"A0CommandCentreNP", 2, 2, true},   {"A0CyborgFactory", 1, 2, true},    {"A0FacMod1", 3, 3, true},
    {"A0LasSatCommand", 2, 2, false},    {"A0LightFactory", 3, 3, true},     {"A0PowMod1", 2, 2, true},
    {"A0PowerGenerator", 2, 2, true},    {"A0ResearchFacility", 2, 2, true}, {"A0ResearchModule1", 2, 2, true},
    {"A0Sat-linkCentre", 2, 2, false},   {"A0VTolFactory1", 3, 3, true},     {"NuclearReactor", 2, 2, true},
    {"UplinkCentre", 2, 2, true},        {"WreckedTransporter", 3, 3, true}, {"X-Super-Cannon", 2, 2, false},
    {"X-Super-MassDriver", 2, 2, false}, {"X-Super-Missile", 2, 2, false},   {"X-Super-Rocket", 2, 2, false},
};

} // namespace

// The role sets in the initialiser list do not depend on mapType; the defences and sizes built in
// the body do. A campaign configuration therefore still lists A0BaBaVtolFactory as a VTOL factory
// although its size row is left out, and asking for its size gives an empty result. Membership in
// a role set is no promise that a size exists.
MapStatsConfiguration::MapStatsConfiguration(MapType mapType)
    : templatesConstructionDroids{"BabaPickUp",         "CobraHoverTruck",  "CobraSpadeTracks",
                                  "ConstructionDroid",  "ConstructorDroid", "MantisHoverTruck",
                                  "P0CobraSpadeTracks", "P0cam3CobCONTrk",  "ScorpHoverTruck"},
      structIdsResourceExtractors{"A0ResourceExtractor"},
      structIdsPowerGenerators{"A0BaBaPowerGenerator", "A0PowerGenerator"}, structIdsFactories{"A0BaBaFactory",
                                                                                               "A0LightFactory"},
      structIdsVTOLFactories{"A0BaBaVtolFactory", "A0VTolFactory1"}, structIdsCyborgFactories{"A0CyborgFactory"},
      structIdsResearchFacilities{"A0ResearchFacility"}, structIdsHQ{"A0CommandCentre", "A0CommandCentreNP",
                                                                     "A0CommandCentreCO", "A0CommandCentreNE"},
      structIdsFactoryModules{"A0FacMod1"}, structIdsResearchModules{"A0ResearchModule1"},
      structIdsPowerModules{"A0PowMod1"}, featureIdsOilResources{"OilResource"}, featureIdsOilDrums{"OilDrum"}
{
	// Every map type other than CAMPAIGN is handled alike, so a new type would get the full
	// defence list and all size rows unless a case is added here.
	const bool campaign = mapType == MapType::CAMPAIGN;
	// The full list goes in first for any map type, since the erase loop below can only remove
	// what is already there.
	structIdsDefenses.insert(std::begin(defensesAll), std::end(defensesAll));
	if (campaign)
	{
		for (const char *id : defensesNotInCampaign)
		{
			// Erasing an absent key does nothing, so a misspelt entry in the list would go
			// unnoticed and leave the real id recognised.
			structIdsDefenses.erase(id);
		}
		// This could run before the erase loop with the same result, as long as no id stands in
		// both campaign lists.
		structIdsDefenses.insert(std::begin(defensesCampaignOnly), std::end(defensesCampaignOnly));
	}
	for (const auto &row : sizes)
	{
		// Outside a campaign the second test lets all rows through; in a campaign the row's own
		// flag decides. A0LasSatCommand, marked false, is thus stored for other maps and skipped
		// for campaigns, while A0LightFactory is stored for both.
		if (row.inCampaign || !campaign)
		{
			// The key becomes a std::string owned by the map, which lets later lookups compare
			// text and not the addresses of literals.
			structureSizes.emplace(row.id, StructureSize{row.width, row.breadth});
		}
	}
}

// An empty result means that the id has no footprint row for this map type, not that the structure
// covers a single tile, so the caller has to choose its own fallback. The size comes straight from
// the table and takes no account of the direction in which a structure is placed.
std::optional<MapStatsConfiguration::StructureSize>
MapStatsConfiguration::getStructureSize(const std::string &structureId) const
{
	// Uses find because operator[] would insert a zero by zero entry for an unknown id, and cannot
	// be called from a const method anyway.
	auto it = structureSizes.find(structureId);
	if (it == structureSizes.end())
	{
		return std::nullopt;
	}
	// Hands out a copy, so the caller's value stays valid whatever later happens to the map.
	return it->second;
}

// Tells module ids from the structures proper: A0PowMod1 gives true, A0PowerGenerator gives false,
// and so does an empty or unknown id.
bool MapStatsConfiguration::isStructExpansionModule(const std::string &structureId) const
{
	// The sets are consulted on each call, so an id added to one of them after construction is
	// recognised at once. A further kind of module would need its own set and its own term here.
	return structIdsPowerModules.count(structureId) != 0 || structIdsFactoryModules.count(structureId) != 0 ||
	       structIdsResearchModules.count(structureId) != 0;
}

} // namespace VxMap

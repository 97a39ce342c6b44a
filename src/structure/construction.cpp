// Putting structures into the world, adding modules, and building them up with points paid for in power.
#include "structure/construction.h"
#include "objects/controlhooks.h"
#include "src/objects/scoreindex.h"

#include <algorithm>

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/netplay/syncdebug.h"
#include "lib/sound/audio.h"
#include "lib/sound/audio_id.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "map/visibility.h"
#include "src/objects/multiplaystate.h"
#include "objects/droid.h"
#include "objects/feature.h"
#include "objects/missionlists.h"
#include "objects/objmem.h"
#include "objects/viewnotify.h"
#include "stats/power.h"
#include "stats/researchcontrol.h"
#include "stats/templaterules.h"
#include "structure/deliverypoint.h"
#include "structure/factory.h"
#include "structure/gates.h"
#include "structure/linebuild.h"
#include "structure/powergen.h"
#include "structure/structuredamage.h"
#include "structure/structurequeries.h"
#include "structure/structurestats.h"
#include "structure/structurestatsfile.h"
#include "structure/unitlimits.h"

namespace
{
// Places structures on the map, turns modules into upgrades of an existing building, and carries a
// structure through building, repair and demolition. buildStructureDir hands a module to
// addModule, or else checks limits and ground, creates the object, claims its tiles, aligns it
// with the ground and adds it to lists and counts. From then on structureBuild moves
// currentBuildPts: reaching the total leads to buildingComplete, and demolishing down to zero
// removes the structure. The tiles' psObject, the blocking maps and curCount are shared state that
// has to agree with the structures that exist.
constexpr int32_t MAP_EDGE_GAP = 3;
constexpr int32_t TALL_STRUCTURE_HEIGHT = 200;

// Kinds that leave the terrain as it is and stand on it. For the others alignStructure levels the
// ground, and then realigns neighbours of these kinds.
bool keepsGround(STRUCTURE_TYPE kind)
{
	return kind == REF_DEFENSE || isWallType(kind) || kind == REF_REARM_PAD || kind == REF_GATE;
}

// Kinds that get a FUNCTIONALITY object. Corner walls are not among them, so code handling
// wall-like structures tests the kind or the pointer before it uses pFunctionality.
bool hasFunctionality(STRUCTURE_TYPE kind)
{
	switch (kind)
	{
	case REF_FACTORY:
	case REF_CYBORG_FACTORY:
	case REF_VTOL_FACTORY:
	case REF_POWER_GEN:
	case REF_RESOURCE_EXTRACTOR:
	case REF_WALL:
	case REF_GATE:
	case REF_RESEARCH:
	case REF_REPAIR_FACILITY:
	case REF_REARM_PAD:
		return true;
	default:
		return false;
	}
}

// Tells whether the pointer lies inside the loaded table, which rules out a copied record; an
// empty table contains nothing.
bool inStatsTable(const STRUCTURE_STATS *psStats)
{
	return !asStructureStats.empty() && psStats >= asStructureStats.data() &&
	       psStats < asStructureStats.data() + asStructureStats.size();
}

// Player numbers out of range count as not allied, instead of reading past the alliances table.
bool alliedWith(unsigned a, unsigned b)
{
	return a < unsigned(MAX_PLAYERS) && b < unsigned(MAX_PLAYERS) && alliances[a][b] == ALLIANCE_FORMED;
}

template <typename F> void forEachFootprintTile(const StructureBounds &b, F &&f)
{
	for (int32_t ty = b.map.y; ty < b.map.y + b.size.y; ++ty)
	{
		for (int32_t tx = b.map.x; tx < b.map.x + b.size.x; ++tx)
		{
			f(tx, ty);
		}
	}
}

// Answers null for a tile off the map, an empty tile and one holding another kind of object, so
// callers can probe beyond a footprint's edge.
STRUCTURE *structureOnTile(int32_t tx, int32_t ty)
{
	const TERRAIN_TILE *psTile = tileOnMap(tx, ty) ? mapTile(tx, ty) : nullptr;
	BASE_OBJECT *psObj = psTile != nullptr ? psTile->psObject : nullptr;
	return psObj != nullptr && psObj->type == OBJ_STRUCTURE ? static_cast<STRUCTURE *>(psObj) : nullptr;
}

FEATURE *featureOnTile(int32_t tx, int32_t ty)
{
	const TERRAIN_TILE *psTile = tileOnMap(tx, ty) ? mapTile(tx, ty) : nullptr;
	BASE_OBJECT *psObj = psTile != nullptr ? psTile->psObject : nullptr;
	return psObj != nullptr && psObj->type == OBJ_FEATURE ? static_cast<FEATURE *>(psObj) : nullptr;
}

// The model of a construction stage; the last one stands for every later stage.
iIMDBaseShape *stageModel(const STRUCTURE_STATS *psStats, size_t stage)
{
	return psStats->pIMD.empty() ? nullptr : psStats->pIMD[std::min(stage, psStats->pIMD.size() - 1)];
}

// Shape, facing and model of a wall or gate from its neighbour mask.
void shapeWall(STRUCTURE *psWall, int mask)
{
	// Needs pFunctionality. With a mask of 0, meaning no neighbours, the type is set but direction
	// and model stay as they are.
	psWall->pFunctionality->wall.type = wallTypeForMask(mask);
	if (mask != 0)
	{
		psWall->rot.direction = wallDirectionForMask(mask);
		psWall->sDisplay.imd = stageModel(psWall->pStructureType, size_t(psWall->pFunctionality->wall.type));
	}
}

// Reshapes a wall or gate from the four grid cells around it.
void reshapeWall(STRUCTURE *psWall, const bool flags[25], int cell)
{
	// Cells number a 5 by 5 grid row by row. The cell in the row before adds 1, in the row after
	// 2, to the left 4 and to the right 8, so cell 7 with flags at 2 and 8 gets 1 + 8 = 9. The % 5
	// tests stop a cell at the end of a row from taking the start of the next row for a neighbour.
	const int mask = (cell >= 5 && flags[cell - 5]) + 2 * (cell + 5 < 25 && flags[cell + 5]) +
	                 4 * (cell % 5 != 0 && flags[cell - 1]) + 8 * (cell % 5 != 4 && flags[cell + 1]);
	if (mask != 0 && psWall->pFunctionality != nullptr)
	{
		shapeWall(psWall, mask);
	}
}

// Joins the new wall-like structure with its neighbours; answers the mask of the last footprint tile.
int joinWalls(const StructureBounds &b, unsigned player)
{
	int mask = 0;
	forEachFootprintTile(
	    b,
	    [&](int32_t tx, int32_t ty)
	    {
		    // Collected afresh for each footprint tile, which is the middle of its grid, cell 12.
		    // Cells 7, 17, 11 and 13 are its direct neighbours, whose shape may change now that a
		    // piece joins them.
		    bool flags[25] = {};
		    STRUCTURE *structures[25] = {};
		    collectWallNeighbours(player, {tx, ty}, flags, structures);
		    for (int cell : {7, 17, 11, 13})
		    {
			    STRUCTURE *psNeighbour = structures[cell];
			    if (psNeighbour != nullptr && psNeighbour->pStructureType != nullptr &&
			        (psNeighbour->pStructureType->type == REF_WALL || psNeighbour->pStructureType->type == REF_GATE))
			    {
				    reshapeWall(psNeighbour, flags, cell);
			    }
		    }
		    mask = wallNeighbourMask(flags, {tx, ty});
	    });
	return mask;
}

void placeDeliveryPoint(STRUCTURE *psBuilding, FLAG_POSITION *psFlag)
{
	const StructureBounds b = structureBounds(psBuilding);
	// A 3 by 3 building gives (3 + 1) * 64 = 256 from the centre on both axes. The quadrant turns
	// that corner with the building; adding 8192 rounds to the nearest quarter, and the mask makes
	// 57344 wrap round to quadrant 0.
	const int32_t dx = (b.size.x + 1) * 64;
	const int32_t dy = (b.size.y + 1) * 64;
	const int quadrant = ((psBuilding->rot.direction + 8192) & 65535) / 16384;
	const int32_t sx[4] = {dx, dx, -dx, -dx};
	const int32_t sy[4] = {dy, -dy, -dy, dy};
	setAssemblyPoint(psFlag, psBuilding->pos.x + sx[quadrant], psBuilding->pos.y + sy[quadrant], psBuilding->player,
	                 true);
}

// False means that no flag could be created and none was listed. pFunctionality must exist
// already, and the reference parameter lets the new flag land directly in it.
bool makeDeliveryPoint(STRUCTURE *psBuilding, FLAG_POSITION *&psFlag, uint8_t kind)
{
	if (!createFlagPosition(&psFlag, psBuilding->player))
	{
		return false;
	}
	placeDeliveryPoint(psBuilding, psFlag);
	psFlag->factoryType = kind;
	addFlagPositionToList(psFlag);
	setFlagPositionInc(psBuilding->pFunctionality, psBuilding->player, kind);
	return true;
}

// Health as a fraction of 65536, which stands for undamaged: damage of 16384 gives 49152. The
// damage is capped first, since the unsigned subtraction would otherwise wrap.
uint32_t healthFraction(const STRUCTURE *psBuilding)
{
	return 65536 - std::min<uint32_t>(getStructureDamage(psBuilding), 65536);
}

// The messages name the module by the id it was to be built with.
STRUCTURE *addModule(STRUCTURE_STATS *pStructureType, int32_t x, int32_t y, unsigned player, bool fromSave, uint32_t id)
{
	STRUCTURE *psBuilding = structureOnTile(map_coord(x), map_coord(y));
	if (psBuilding == nullptr || psBuilding->pStructureType == nullptr)
	{
		return nullptr;
	}
	ASSERT(psBuilding->player == player, "Trying to upgrade player %u building with player %u module?",
	       unsigned(psBuilding->player), player);
	const STRUCTURE_TYPE kind = psBuilding->pStructureType->type;
	// Taken before the module holds research, so the research button flashes when topics become startable.
	const unsigned startableResearch = researchButtonCount();
	bool applied = false;
	uint32_t health = 65536;
	switch (pStructureType->type)
	{
	case REF_FACTORY_MODULE:
		if (kind != REF_FACTORY && kind != REF_VTOL_FACTORY)
		{
			debug(LOG_INFO, "Factory module %u trying to upgrade structure of type %u - ignoring",
			      unsigned(id), unsigned(kind));
			return nullptr;
		}
		if (psBuilding->capacity <= 2)
		{
			// Measured before the capacity changes, so it is the share of health the building had
			// without the module; it is applied to the full body further down.
			health = healthFraction(psBuilding);
			++psBuilding->capacity;
			// Production is held while the module is being built, and buildingComplete releases
			// it.
			holdProduction(psBuilding, ModeImmediate);
			applied = true;
		}
		break;
	case REF_RESEARCH_MODULE:
		if (kind != REF_RESEARCH)
		{
			debug(LOG_INFO, "Research module %u trying to upgrade structure of type %u - ignoring",
			      unsigned(id), unsigned(kind));
			return nullptr;
		}
		if (psBuilding->capacity == 0)
		{
			health = healthFraction(psBuilding);
			psBuilding->capacity = 1;
			holdResearch(psBuilding, ModeImmediate);
			applied = true;
		}
		break;
	default: // REF_POWER_MODULE
		if (kind != REF_POWER_GEN)
		{
			debug(LOG_INFO, "Power module %u trying to upgrade structure of type %u - ignoring",
			      unsigned(id), unsigned(kind));
			return nullptr;
		}
		if (psBuilding->capacity == 0)
		{
			health = healthFraction(psBuilding);
			psBuilding->capacity = 1;
			releasePowerGen(psBuilding);
			applied = true;
		}
		break;
	}
	if (!applied)
	{
		debug(LOG_INFO,
		      "Did not use upgrade %u trying to upgrade structure of type %u (either reached capacity or not "
		      "compatible)",
		      unsigned(id), unsigned(kind));
		notifyResearchButtonFlash(startableResearch);
		return psBuilding;
	}
	const size_t models = psBuilding->pStructureType->pIMD.size();
	// A module goes through two models: with capacity 1 the target stage is 2, the site shows
	// stage 1, and buildingComplete switches to 2. The target is cut to the last model that
	// exists.
	const int64_t stage = std::min<int64_t>(int64_t(models) - 1, 2 * int64_t(psBuilding->capacity));
	if (stage <= 0)
	{
		debug(LOG_ERROR, "No upgraded structure model to draw.");
	}
	// Besides keeping the old model, a non-null prebuiltImd later makes buildingComplete switch to
	// the upgraded one.
	psBuilding->prebuiltImd = psBuilding->sDisplay.imd;
	psBuilding->sDisplay.imd = stageModel(psBuilding->pStructureType, size_t(std::max<int64_t>(stage - 1, 0)));
	// A building at three quarters of its health stays there: 49152 * 1000 >> 16 = 750. The
	// product is formed in 64 bits before the shift.
	psBuilding->body = uint32_t(uint64_t(health) * psBuilding->structureBody() >> 16);
	psBuilding->status = STATUS_BEING_BUILT;
	// Points start again from 0 and now count towards the module, because
	// structureBuildPointsToCompletion answers the module's total once capacity is not 0.
	psBuilding->currentBuildPts = 0;
	psBuilding->buildRate = 1;
	if (!fromSave)
	{
		control::triggerEventStructureUpgradeStarted(psBuilding);
		if (psBuilding->player == selectedPlayer)
		{
			notifyRefreshPanels();
		}
	}
	notifyResearchButtonFlash(startableResearch);
	return psBuilding;
}

// The common tail of a new structure and of a module.
STRUCTURE *finishPlacement(STRUCTURE *psBuilding)
{
	if (psBuilding->player == selectedPlayer && !isWallType(psBuilding->pStructureType->type))
	{
		control::scoreUpdateVar(WD_STR_BUILT);
	}
	visRevealFootprint(psBuilding, psBuilding->player);
	// At game time 1000 with a step of 100 this gives 900 and 899. The two times differ even
	// before the first update, so a division by their distance does not meet zero.
	psBuilding->prevTime = gameTime - deltaGameTime;
	psBuilding->time = gameTime - deltaGameTime - 1;
	return psBuilding;
}
} // namespace

bool structStatsIsModule(const STRUCTURE_STATS *psStats)
{
	return psStats != nullptr && (psStats->type == REF_FACTORY_MODULE || psStats->type == REF_POWER_MODULE ||
	                              psStats->type == REF_RESEARCH_MODULE);
}

// Answers null for kinds that take no module, cyborg factories among them, and also when the noted
// index is outside the table or its entry is not a module, so callers have to test the result.
STRUCTURE_STATS *getModuleStat(const STRUCTURE *psStruct)
{
	ASSERT_OR_RETURN(nullptr, psStruct != nullptr && psStruct->pStructureType != nullptr, "Invalid structure pointer");
	uint32_t index;
	switch (psStruct->pStructureType->type)
	{
	case REF_FACTORY:
	case REF_VTOL_FACTORY:
		index = factoryModuleStat;
		break;
	case REF_POWER_GEN:
		index = powerModuleStat;
		break;
	case REF_RESEARCH:
		index = researchModuleStat;
		break;
	default:
		return nullptr;
	}
	return index < asStructureStats.size() && structStatsIsModule(&asStructureStats[index]) ? &asStructureStats[index]
	                                                                                        : nullptr;
}

uint32_t structureBuildPointsToCompletion(const STRUCTURE &structure)
{
	// Once a module has been added, the points being gathered are those of one module and no
	// longer those of the building.
	if (structure.capacity != 0)
	{
		if (const STRUCTURE_STATS *module = getModuleStat(&structure))
		{
			return module->buildPoints;
		}
	}
	return structure.pStructureType != nullptr ? structure.pStructureType->buildPoints : 0;
}

int structPowerToBuildOrAddNextModule(const STRUCTURE *psStruct)
{
	// The price follows the same rule as the points: capacity 0 asks for the building's price, any
	// other capacity for that of one module.
	if (psStruct->capacity != 0)
	{
		const STRUCTURE_STATS *module = getModuleStat(psStruct);
		ASSERT(module != nullptr, "getModuleStat returned null");
		if (module != nullptr)
		{
			return int(module->buildPower);
		}
	}
	return int(psStruct->pStructureType->buildPower);
}

float structureBuildProgress(const STRUCTURE *psStruct)
{
	// Stats without build points count as complete rather than dividing by zero.
	const uint32_t total = structureBuildPointsToCompletion(*psStruct);
	if (total == 0)
	{
		return 1.f;
	}
	return std::min(float(psStruct->currentBuildPts) / float(total), 1.f);
}

uint32_t structureCurrentMaxBody(const STRUCTURE *psStruct)
{
	const uint32_t full = psStruct->structureBody();
	if (psStruct->status != STATUS_BEING_BUILT)
	{
		return full;
	}
	// A site is worth a tenth of the full body, rounded up, and earns the other nine tenths with
	// progress. For 1000 that is 100 at the start, 100 + 450 = 550 halfway and 1000 at the end.
	return (full + 9) / 10 + uint32_t(structureBuildProgress(psStruct) * float(9 * uint64_t(full)) / 10.f);
}

// Marks the footprint in each player's aux map. The move and block bits are set for all of them,
// the attack bit just for allies of the owner. Without aux maps nothing is marked.
void auxStructureBlocking(STRUCTURE *psStructure)
{
	forEachFootprintTile(structureBounds(psStructure),
	                     [&](int32_t tx, int32_t ty)
	                     {
		                     if (!tileOnMap(tx, ty) || auxMaps[0] == nullptr)
		                     {
			                     return;
		                     }
		                     const size_t i = size_t(ty) * size_t(mapWidth) + size_t(tx);
		                     for (int p = 0; p < MAX_PLAYERS; ++p)
		                     {
			                     auxMaps[p][i] |= AUXBITS_MOVE | AUXBITS_BLOCK;
			                     if (alliedWith(p, psStructure->player))
			                     {
				                     auxMaps[p][i] |= AUXBITS_ATTACK;
			                     }
		                     }
	                     });
}

void auxStructureNonblocking(STRUCTURE *psStructure)
{
	forEachFootprintTile(
	    structureBounds(psStructure),
	    [&](int32_t tx, int32_t ty)
	    {
		    if (!tileOnMap(tx, ty) || auxMaps[0] == nullptr)
		    {
			    return;
		    }
		    // A tile that now belongs to another object keeps its bits, or this call would open a
		    // path through the newcomer.
		    if (mapTile(tx, ty)->psObject != psStructure)
		    {
			    debug(LOG_VX, "Skipping blocking bit clear - structure %u is not the recorded tile object at (%d, %d)",
			          unsigned(psStructure->id), tx, ty);
			    return;
		    }
		    auxClearAll(tx, ty, AUXBITS_ALL_MOVES);
	    });
}

void releaseStructureTiles(STRUCTURE *psStructure)
{
	// Has to run before the loop below: it skips tiles whose psObject is not this structure, and
	// the loop sets psObject to null.
	auxStructureNonblocking(psStructure);
	forEachFootprintTile(structureBounds(psStructure),
	                     [&](int32_t tx, int32_t ty)
	                     {
		                     TERRAIN_TILE *psTile = tileOnMap(tx, ty) ? mapTile(tx, ty) : nullptr;
		                     if (psTile != nullptr && psTile->psObject == psStructure)
		                     {
			                     psTile->psObject = nullptr;
			                     if (blockMaps[0] != nullptr)
			                     {
				                     auxClearBlocking(tx, ty, BLOCKMAP_BUILDING);
			                     }
		                     }
	                     });
}

void alignStructure(STRUCTURE *psBuilding)
{
	const StructureBounds b = structureBounds(psBuilding);
	// These kinds do not change the ground. They stand at the highest sampled point, and the
	// lowest one sets the depth of the foundation.
	if (keepsGround(psBuilding->pStructureType->type))
	{
		int32_t hi = 0, lo = TILE_MAX_HEIGHT;
		const auto sample = [&](int32_t h)
		{
			hi = std::max(hi, h);
			lo = std::min(lo, h);
		};
		if (const iIMDBaseShape *psModel = psBuilding->sDisplay.imd)
		{
			// The corners of the model's ground rectangle, turned with the building (model z points to map -y).
			const int quarter = ((psBuilding->rot.direction + 8192) & 65535) / 16384;
			for (const int32_t mx : {psModel->boundsMin.x, psModel->boundsMax.x})
			{
				for (const int32_t mz : {psModel->boundsMin.z, psModel->boundsMax.z})
				{
					int32_t dx = mx, dy = -mz;
					// One quarter turn takes (dx, dy) to (dy, -dx), so (64, -32) becomes (-32,
					// -64).
					for (int q = 0; q < quarter; ++q)
					{
						const int32_t t = dx;
						dx = dy;
						dy = -t;
					}
					sample(map_Height(psBuilding->pos.x + dx, psBuilding->pos.y + dy));
				}
			}
		}
		else
		{
			forEachFootprintTile(b,
			                     [&](int32_t tx, int32_t ty)
			                     {
				                     int32_t tileMax = 0, tileMin = 0;
				                     mapTileHeightRange(tx, ty, &tileMax, &tileMin);
				                     sample(tileMax);
				                     sample(tileMin);
			                     });
		}
		psBuilding->pos.z = hi;
		psBuilding->foundationDepth = float(std::min(lo, 510));
		syncLogLine(__func__, "minH=%d,maxH=%d,pointHeight=%d", lo, hi, psBuilding->pos.z);
		return;
	}
	int32_t hi = INT32_MIN, lo = INT32_MAX;
	// The loops include the far edge because heights belong to tile corners: a 2 by 2 footprint
	// has 3 by 3 of them. Corners off the map count as height 0.
	for (int32_t ty = b.map.y; ty <= b.map.y + b.size.y; ++ty)
	{
		for (int32_t tx = b.map.x; tx <= b.map.x + b.size.x; ++tx)
		{
			const int32_t h = tileOnMap(tx, ty) ? mapTile(tx, ty)->height : 0;
			hi = std::max(hi, h);
			lo = std::min(lo, h);
		}
	}
	// The middle between the highest and the lowest corner, not the average of all of them: 40 and
	// 100 give 70.
	const int32_t h = (hi + lo) / 2;
	for (int32_t ty = b.map.y; ty <= b.map.y + b.size.y; ++ty)
	{
		for (int32_t tx = b.map.x; tx <= b.map.x + b.size.x; ++tx)
		{
			if (tileOnMap(tx, ty))
			{
				if (mapTile(tx, ty)->height != h)
				{
					setTileHeight(tx, ty, h);
					notifyTileChanged(tx, ty); // the drawn ground follows
				}
				// Features on the levelled ground move with it, or they would float above it or
				// sink into it.
				if (FEATURE *psFeature = featureOnTile(tx, ty))
				{
					psFeature->pos.z = h;
				}
			}
		}
	}
	psBuilding->pos.z = h;
	psBuilding->foundationDepth = float(h);
	syncLogLine(__func__, "Flattened (%d+%d, %d+%d) to %d for %d(p%d)", b.map.x, b.size.x, b.map.y, b.size.y, h,
	            int(psBuilding->id), int(psBuilding->player));
	// Walls, defences, gates and pads around the site stand on the ground as it now is.
	std::vector<STRUCTURE *> neighbours;
	// Reaches one tile further on each side, because the tiles round the footprint share corners
	// with the levelled area.
	for (int32_t ty = b.map.y - 1; ty <= b.map.y + b.size.y; ++ty)
	{
		for (int32_t tx = b.map.x - 1; tx <= b.map.x + b.size.x; ++tx)
		{
			STRUCTURE *psOther = structureOnTile(tx, ty);
			// A neighbour that covers several tiles is met more than once, so the list is searched
			// before it is added.
			if (psOther != nullptr && psOther != psBuilding && psOther->pStructureType != nullptr &&
			    keepsGround(psOther->pStructureType->type) &&
			    std::find(neighbours.begin(), neighbours.end(), psOther) == neighbours.end())
			{
				neighbours.push_back(psOther);
			}
		}
	}
	for (STRUCTURE *psOther : neighbours)
	{
		// The recursion ends after one level, since the neighbours are of the kinds that return
		// early above and level nothing.
		alignStructure(psOther);
	}
}

void keepSavedStructureHeight(STRUCTURE *psBuilding, int32_t savedHeight)
{
	// For kinds that stand on the ground the saved height is ignored, and the one from
	// alignStructure stays.
	if (!keepsGround(psBuilding->pStructureType->type))
	{
		psBuilding->pos.z = std::clamp(savedHeight, 0, TILE_MAX_HEIGHT);
	}
}

bool setFunctionality(STRUCTURE *psBuilding, STRUCTURE_TYPE functionType)
{
	ASSERT_OR_RETURN(false, psBuilding != nullptr, "Invalid pointer");
	checkStructure(psBuilding, __FILE__, __func__, 4);
	if (!hasFunctionality(functionType))
	{
		return true;
	}
	// A repeated call discards the building's earlier functionality data and starts with a new
	// object.
	delete psBuilding->pFunctionality;
	psBuilding->pFunctionality = new FUNCTIONALITY();
	switch (functionType)
	{
	case REF_FACTORY:
	case REF_CYBORG_FACTORY:
	case REF_VTOL_FACTORY:
	{
		auto &factory = psBuilding->pFunctionality->factory;
		factory.secondaryOrder = 0x9E;
		const uint8_t kind = functionType == REF_FACTORY ? 0 : functionType == REF_CYBORG_FACTORY ? 1 : 2;
		// False when no delivery point could be made; buildStructureDir then takes the structure
		// off the map again.
		return makeDeliveryPoint(psBuilding, factory.psAssemblyPoint, kind);
	}
	case REF_REPAIR_FACILITY:
		return makeDeliveryPoint(psBuilding, psBuilding->pFunctionality->repairFacility.psDeliveryPoint, REPAIR_FLAG);
	default:
		return true;
	}
}

STRUCTURE *buildStructureDir(STRUCTURE_STATS *pStructureType, int32_t x, int32_t y, uint16_t direction, unsigned player,
                             bool fromSave, uint32_t id)
{
	ASSERT_OR_RETURN(nullptr, player < unsigned(MAX_PLAYERS), "Cannot build structure for player %u (>= MAX_PLAYERS)",
	                 player);
	ASSERT_OR_RETURN(nullptr, pStructureType != nullptr && inStatsTable(pStructureType), "Invalid structure type");
	if (structStatsIsModule(pStructureType))
	{
		// A module does not become an object of its own. It changes the building on the tile, so
		// the limit, map edge and footprint checks that follow do not apply to it.
		STRUCTURE *psBuilding = addModule(pStructureType, x, y, player, fromSave, id);
		return psBuilding != nullptr ? finishPlacement(psBuilding) : nullptr;
	}
	ASSERT_OR_RETURN(nullptr, pStructureType->type != REF_DEMOLISH, "You cannot build demolition!");
	const uint32_t count = uint32_t(pStructureType->curCount[player]);
	const uint32_t limit = pStructureType->upgrade[player].limit;
	if (count + 1 > limit)
	{
		debug(LOG_ERROR, "Player %u: Building %s could not be built due to building limits (has %u, max %u)!", player,
		      pStructureType->name.c_str(), count, limit);
		return nullptr;
	}
	const Vector2i size = statsFootprint(pStructureType, direction);
	// Snaps to the start of the tile and adds half a tile for an odd size, so a side of 1 or 3
	// tiles is centred on a tile and a side of 2 on the line between two. The two axes are judged
	// separately.
	x = (x & ~(TILE_UNITS - 1)) + (size.x % 2 ? TILE_UNITS / 2 : 0);
	y = (y & ~(TILE_UNITS - 1)) + (size.y % 2 ? TILE_UNITS / 2 : 0);
	const int32_t tx = map_coord(x), ty = map_coord(y);
	// On a map 64 tiles wide, centres from 3 to 61 pass. The whole footprint is tested further
	// down, as a large structure can still stick out.
	if (tx < MAP_EDGE_GAP || tx > mapWidth - MAP_EDGE_GAP)
	{
		debug(LOG_WARNING,
		      "attempting to build too closely to map-edge, x coord (%u) too near edge (req. distance is %u)",
		      unsigned(x), unsigned(MAP_EDGE_GAP));
		return nullptr;
	}
	if (ty < MAP_EDGE_GAP || ty > mapHeight - MAP_EDGE_GAP)
	{
		debug(LOG_WARNING,
		      "attempting to build too closely to map-edge, y coord (%u) too near edge (req. distance is %u)",
		      unsigned(y), unsigned(MAP_EDGE_GAP));
		return nullptr;
	}
	const StructureBounds b = structureStatsBounds(pStructureType, x, y, direction);
	bool outside = false;
	forEachFootprintTile(b, [&](int32_t fx, int32_t fy) { outside = outside || !tileOnMap(fx, fy); });
	if (outside)
	{
		debug(LOG_ERROR, "Structure %s at (%d, %d) does not fit on the map", pStructureType->id.c_str(), x, y);
		return nullptr;
	}
	const STRUCTURE_TYPE kind = pStructureType->type;
	int wallMask = 0;
	const bool wallLike =
	    kind == REF_WALL || kind == REF_CORNER_WALL || kind == REF_GATE || pStructureType->combinesWithWall;
	if (!fromSave && wallLike)
	{
		// The neighbours are joined before the structure exists. The mask is kept and applied to
		// the structure itself once setFunctionality has given it a pFunctionality.
		wallMask = joinWalls(b, player);
	}
	if (kind == REF_RESOURCE_EXTRACTOR)
	{
		FEATURE *psOil = featureOnTile(tx, ty);
		if (psOil != nullptr && psOil->psStats != nullptr && psOil->psStats->subType == FEAT_OIL_RESOURCE)
		{
			// While the oil burns the site is refused, with the feature left in place.
			if (fireOnLocation(psOil->pos.x, psOil->pos.y))
			{
				return nullptr;
			}
			// The switch is off just for this removal and then goes back to its earlier value,
			// which may have been false already.
			const bool messages = bMultiMessages;
			bMultiMessages = false;
			removeFeature(psOil);
			bMultiMessages = messages;
		}
	}
	bool blocked = false;
	forEachFootprintTile(b,
	                     [&](int32_t fx, int32_t fy)
	                     {
		                     STRUCTURE *psOther = structureOnTile(fx, fy);
		                     // A structure a script removes at the end of this step does not stand in the way.
		                     if (blocked || psOther == nullptr || psOther->pStructureType == nullptr ||
		                         control::scriptIsObjectQueuedForRemoval(psOther))
		                     {
			                     return;
		                     }
		                     const STRUCTURE_TYPE otherKind = psOther->pStructureType->type;
		                     // A defence or gate takes the place of walls and gates in its
		                     // footprint, while other combinations block the site.
		                     if (isDefenseOrGate(kind) && (isWallType(otherKind) || otherKind == REF_GATE))
		                     {
			                     removeStruct(psOther, true);
			                     return;
		                     }
		                     debug(LOG_ERROR,
		                           "Player %u (%s): is building %s at (%d, %d) but found %s already at (%d, %d)",
		                           player, isHumanPlayer(player) ? "Human" : "AI", pStructureType->name.c_str(),
		                           b.map.x, b.map.y, psOther->pStructureType->name.c_str(), fx, fy);
		                     blocked = true;
	                     });
	if (blocked)
	{
		return nullptr;
	}

	STRUCTURE &s = structureStorage().emplace(id, player);
	STRUCTURE *psBuilding = &s;
	psBuilding->pStructureType = pStructureType;
	psBuilding->pos = {x, y, map_Height(x, y)};
	// Rounds to the nearest quarter turn: 20000 + 8192 = 28192, of which the mask 49152 leaves
	// 16384.
	psBuilding->rot.direction = uint16_t((direction + 8192) & 49152);
	psBuilding->sDisplay.imd = stageModel(pStructureType, 0);
	psBuilding->state = 0;
	psBuilding->lastStateTime = gameTime;
	// Tall buildings are in the way of aircraft too.
	const bool tall =
	    psBuilding->sDisplay.imd != nullptr && psBuilding->sDisplay.imd->boundsMax.y > TALL_STRUCTURE_HEIGHT;
	forEachFootprintTile(b,
	                     [&](int32_t fx, int32_t fy)
	                     {
		                     mapTile(fx, fy)->psObject = psBuilding;
		                     if (tall)
		                     {
			                     auxSetBlocking(fx, fy, BLOCKMAP_BUILDING);
		                     }
	                     });
	// Rearm pads stay open to movement, as units have to get onto them.
	if (kind != REF_REARM_PAD)
	{
		auxStructureBlocking(psBuilding);
	}
	psBuilding->status = STATUS_BEING_BUILT;
	psBuilding->currentBuildPts = 0;
	// Needs the position, direction and model set above, because the kinds that keep the ground
	// sample it under the corners of the model.
	alignStructure(psBuilding);
	psBuilding->numWeaps = 0;
	for (uint32_t i = 0; i < pStructureType->numWeaps && i < uint32_t(MAX_WEAPONS); ++i)
	{
		const WEAPON_STATS *psWeapon = pStructureType->psWeapStat[i];
		if (psWeapon == nullptr)
		{
			continue;
		}
		// Slots are filled without gaps: if the second of three stats entries is null, the others
		// land in slots 0 and 1 and numWeaps is 2.
		WEAPON &slot = psBuilding->asWeaps[psBuilding->numWeaps];
		slot = WEAPON();
		slot.nStat = psWeapon->index;
		slot.ammo = psWeapon->upgrade[player].numRounds;
		if (bMultiPlayer && i == 0 && psWeapon->weaponSubClass == WSC_LAS_SAT)
		{
			// In a multiplayer game this weapon counts as just fired when placed, so its wait
			// starts from here.
			slot.lastFired = gameTime;
		}
		++psBuilding->numWeaps;
	}
	psBuilding->resistance = int16_t(structStatsResistance(pStructureType, player));
	psBuilding->lastResistance = 0;
	for (unsigned p = 0; p < unsigned(MAX_PLAYERS); ++p)
	{
		psBuilding->visible[p] = hasSharedVision(p, player) ? 255 : 0;
	}
	visTilesUpdate(psBuilding);
	// A mission that expands into limbo restores its structures before the map grows to its full size: their delivery
	// points are placed against the whole map, not against the scroll limits of the smaller one.
	const bool wholeMap = fromSave && player == selectedPlayer && missionIsLimboExpand();
	const int32_t scrollLimits[4] = {scrollMinX, scrollMinY, scrollMaxX, scrollMaxY};
	if (wholeMap)
	{
		scrollMinX = 0;
		scrollMinY = 0;
		scrollMaxX = mapWidth;
		scrollMaxY = mapHeight;
	}
	// May place a delivery point, which is why the limits were widened before. They are put back
	// before the result is looked at, so the failure path leaves them restored as well.
	const bool functional = setFunctionality(psBuilding, kind);
	if (wholeMap)
	{
		scrollMinX = scrollLimits[0];
		scrollMinY = scrollLimits[1];
		scrollMaxX = scrollLimits[2];
		scrollMaxY = scrollLimits[3];
	}
	if (!functional)
	{
		// At this point the structure is in no list and no count yet, so neither has to be undone.
		// The tiles are released first, while the pointer they hold is still valid.
		releaseStructureTiles(psBuilding);
		objmemDestroy(psBuilding, false);
		return nullptr;
	}
	if (!fromSave && (kind == REF_WALL || kind == REF_GATE) && psBuilding->pFunctionality != nullptr)
	{
		shapeWall(psBuilding, wallMask);
	}
	psBuilding->body = uint16_t(psBuilding->structureBody());
	psBuilding->expectedDamage = 0;
	addStructToLists(psBuilding);
	// Counted when placed and not when finished, so sites under construction use up the limit
	// tested at the top.
	++pStructureType->curCount[player];
	if (isLasSat(pStructureType))
	{
		// One shot, in place of the rounds copied from the weapon's stats.
		psBuilding->asWeaps[0].ammo = 1;
	}
	for (unsigned p = 0; p < unsigned(MAX_PLAYERS); ++p)
	{
		for (FLAG_POSITION *psFlag : apsFlagPositions[p])
		{
			const int32_t fx = map_coord(psFlag->coords.x), fy = map_coord(psFlag->coords.y);
			// Delivery points of any player inside the new footprint are set again, because their
			// tile is now built over. Those with an x of ~0 are passed over.
			if (psFlag->coords.x != ~0 && fx >= b.map.x && fx < b.map.x + b.size.x && fy >= b.map.y &&
			    fy < b.map.y + b.size.y)
			{
				setAssemblyPoint(psFlag, psFlag->coords.x, psFlag->coords.y, p, true);
			}
		}
	}
	if (!fromSave)
	{
		addPlacementPuffs(psBuilding->pos.x, psBuilding->pos.y);
	}
	return finishPlacement(psBuilding);
}

void addPlacementPuffs(int32_t x, int32_t y)
{
	const TERRAIN_TILE *psTile = mapTile(map_coord(x), map_coord(y));
	// No puffs appear where the selected player does not see the tile. In god mode, or without a
	// valid player slot, they are shown regardless; the slot test also keeps the shift within
	// range.
	if (selectedPlayer < MAX_PLAYER_SLOTS && !godMode &&
	    (psTile == nullptr || (psTile->sensorBits & (1u << selectedPlayer)) == 0))
	{
		return;
	}
	const int32_t height = map_Height(x, y) + 20;
	const Vector2i offsets[] = {{0, 0}, {-30, -30}, {-30, 30}, {30, 30}, {30, -30}};
	for (const Vector2i &d : offsets)
	{
		notifyEffect({Vector3i{x + d.x, height, y + d.y}, EFFECT_DUST_PUFF, DUST_PUFF_PLACEMENT, false, nullptr, 0,
		              gameTime - deltaGameTime + 1});
	}
}

STRUCTURE *buildStructureNewId(STRUCTURE_STATS *pStructureType, int32_t x, int32_t y, unsigned player, bool fromSave)
{
	// The id is drawn before the placement is judged, so a refused placement has drawn one as
	// well.
	return buildStructureDir(pStructureType, x, y, 0, player, fromSave, generateSynchronisedObjectId());
}

STRUCTURE *buildStructureDirNewId(STRUCTURE_STATS *pStructureType, int32_t x, int32_t y, uint16_t direction,
                                  unsigned player, bool fromSave)
{
	return buildStructureDir(pStructureType, x, y, direction, player, fromSave, generateSynchronisedObjectId());
}

bool structureLimitReached(size_t statsIndex, unsigned player)
{
	// Bad arguments answer true, so a caller asking whether there is room for one more gets a no.
	ASSERT_OR_RETURN(true, statsIndex < asStructureStats.size() && player < unsigned(MAX_PLAYERS),
	                 "Invalid structure stats %zu or player %u", statsIndex, player);
	const STRUCTURE_STATS &stats = asStructureStats[statsIndex];
	return uint32_t(stats.curCount[player]) >= stats.upgrade[player].limit;
}

void buildingComplete(STRUCTURE *psBuilding)
{
	checkStructure(psBuilding, __FILE__, __func__, 4);
	// Counted before releaseResearch runs, so that the button notice has the earlier number to
	// compare with.
	const unsigned startableResearch = psBuilding->pStructureType->type == REF_RESEARCH ? researchButtonCount() : 0;
	// Set to the exact total, so the structure reads as complete however many points were gathered
	// before the call.
	psBuilding->currentBuildPts = structureBuildPointsToCompletion(*psBuilding);
	psBuilding->status = STATUS_BUILT;
	visTilesUpdate(psBuilding);
	if (psBuilding->prebuiltImd != nullptr)
	{
		// Clearing the pointer ends the module's building phase. Capacity 2 asks for stage 4, and
		// stageModel falls back to the last model if there are fewer.
		psBuilding->prebuiltImd = nullptr;
		psBuilding->sDisplay.imd = stageModel(psBuilding->pStructureType, 2 * size_t(psBuilding->capacity));
	}
	switch (psBuilding->pStructureType->type)
	{
	case REF_FACTORY:
	case REF_CYBORG_FACTORY:
	case REF_VTOL_FACTORY:
		releaseProduction(psBuilding, ModeImmediate);
		break;
	case REF_POWER_GEN:
		checkForResExtractors(psBuilding);
		break;
	case REF_RESOURCE_EXTRACTOR:
		checkForPowerGen(psBuilding);
		break;
	case REF_RESEARCH:
		releaseResearch(psBuilding, ModeImmediate);
		notifyResearchButtonFlash(startableResearch);
		break;
	case REF_GATE:
		// The bits set for a solid structure at placement come off first, and then the gate gets
		// those of a closed gate.
		auxStructureNonblocking(psBuilding);
		auxStructureClosedGate(psBuilding);
		break;
	case REF_SAT_UPLINK:
		revealAll(psBuilding->player);
		break;
	default:
		break;
	}
}

void structureBuild(STRUCTURE *psStruct, DROID *psDroid, int buildPoints, int buildRate)
{
	ASSERT_OR_RETURN(, psStruct != nullptr && psStruct->pStructureType != nullptr, "Invalid structure");
	// A demolition may end research that made topics startable; the button compares against this count.
	const bool builtBefore = psStruct->status == STATUS_BUILT;
	const unsigned startableResearch = builtBefore ? researchButtonCount() : 0;
	// A droid can work on structures of players allied with its own. Work without a droid passes
	// this test.
	if (psDroid != nullptr && !alliedWith(psDroid->player, psStruct->player))
	{
		return;
	}
	// Work stands still as long as a droid of a player not allied with the owner has a build order
	// for the same structure.
	for (unsigned p = 0; p < unsigned(MAX_PLAYERS); ++p)
	{
		if (alliedWith(p, psStruct->player))
		{
			continue;
		}
		for (const DROID *psOther : apsDroidLists[p])
		{
			const bool buildFamily = psOther->order.type == DORDER_BUILD || psOther->order.type == DORDER_HELPBUILD ||
			                         psOther->order.type == DORDER_LINEBUILD;
			if (buildFamily && psOther->order.psObj == psStruct)
			{
				return;
			}
		}
	}
	psStruct->buildRate += buildRate;
	const uint32_t total = structureBuildPointsToCompletion(*psStruct);
	if (psStruct->currentBuildPts == 0 && buildPoints > 0)
	{
		// The price is asked for before the first point counts. While the request is refused
		// buildPoints becomes 0, so currentBuildPts stays 0 and the next call asks again.
		if (!requestWholePowerFor(psStruct, uint32_t(structPowerToBuildOrAddNextModule(psStruct))))
		{
			buildPoints = 0;
		}
	}
	int64_t next = int64_t(psStruct->currentBuildPts) + buildPoints;
	ASSERT(next <= 1 + 3 * int64_t(total), "unsigned int underflow?");
	// The signed 64-bit sum lets a large negative buildPoints stop at 0, where the unsigned
	// counter would wrap.
	next = std::clamp<int64_t>(next, 0, total);
	// True for the step that takes the points from above 0 down to 0, so one demolition pays one
	// refund. A building of 100 with two modules of 50 returns (100 + 100) / 2 = 100.
	if (psStruct->currentBuildPts > 0 && next <= 0)
	{
		// Half of the whole price: the building's and that of its modules.
		int64_t price = psStruct->pStructureType->buildPower;
		if (const STRUCTURE_STATS *module = getModuleStat(psStruct))
		{
			price += int64_t(psStruct->capacity) * module->buildPower;
		}
		addPower(psStruct->player, int32_t(price / 2));
	}
	// Stats without build points are complete as soon as anyone works on them.
	const uint64_t divisor = std::max<uint64_t>(10 * uint64_t(total), 1);
	const uint64_t maxBody = psStruct->structureBody();
	// The gain is the difference of two running totals, so rounding losses do not add up. With a
	// total of 100, a body of 1000 and a step from 10 to 20 it is 180 - 90 = 90. All points
	// together bring nine tenths of the full body.
	const int64_t gain = int64_t(uint64_t(next) * 9 * maxBody / divisor) -
	                     int64_t(uint64_t(psStruct->currentBuildPts) * 9 * maxBody / divisor);
	// Demolishing lowers the body, but not under 1: the structure ends through the removal further
	// down and not by running out of body.
	psStruct->body = uint32_t(std::max<int64_t>(int64_t(psStruct->body) + gain, 1));
	psStruct->currentBuildPts = uint32_t(next);
	// buildPoints is tested as well, since a step that was refused power, or a demolition, must
	// not complete a structure whose total is 0.
	if (buildPoints > 0 && uint32_t(next) >= total)
	{
		buildingComplete(psStruct);
		if (psDroid != nullptr)
		{
			// A copy: the builder's own order is cleared below, before the trace line names it.
			const DroidOrderInfo builderOrder = psDroid->order;
			// A single piece of a line across several tiles brings no completion sound, and
			// builders with such an order keep it when the loop below clears the others.
			const bool lineAcross = builderOrder.type == DORDER_LINEBUILD &&
			                        (map_coord(builderOrder.pos.x) != map_coord(builderOrder.pos2.x) ||
			                         map_coord(builderOrder.pos.y) != map_coord(builderOrder.pos2.y));
			if (psStruct->player == selectedPlayer && !lineAcross)
			{
				audio_EnqueueTrackAt(ID_SOUND_STRUCTURE_COMPLETED, psStruct->pos.x, psStruct->pos.y, psStruct->pos.z);
				notifyRefreshPanels();
			}
			for (DROID *psBuilder : apsDroidLists[psDroid->player])
			{
				const DroidOrderInfo &order = psBuilder->order;
				const bool sameTile = map_coord(order.pos.x) == map_coord(order.pos2.x) &&
				                      map_coord(order.pos.y) == map_coord(order.pos2.y);
				if (order.psObj == psStruct && (order.type == DORDER_BUILD || order.type == DORDER_HELPBUILD ||
				                                (order.type == DORDER_LINEBUILD && sameTile)))
				{
					psBuilder->order = DroidOrderInfo();
				}
			}
			debug_logWithId(int(psDroid->id), __func__, "Construction order %s complete (%d, %d -> %d, %d)",
			                getDroidOrderName(builderOrder.type), builderOrder.pos.x, builderOrder.pos.y,
			                builderOrder.pos2.x, builderOrder.pos2.y);
			audio_StopObjTrack(psDroid, ID_SOUND_CONSTRUCTION_LOOP);
		}
		control::triggerEventStructBuilt(psStruct, psDroid);
		notePlayerBuiltHQ(psStruct);
		return;
	}
	// Reached while the structure is not completed by this step. On a finished one it ends its
	// service: the status changes, so the event goes out once, and the switch unties it from
	// commanders, power, repairs and rearming.
	const bool wasBuilt = psStruct->status == STATUS_BUILT;
	psStruct->status = STATUS_BEING_BUILT;
	if (wasBuilt)
	{
		control::triggerEventStructDemolish(psStruct, psDroid);
		if (psStruct->player == selectedPlayer)
		{
			notifyRefreshPanels();
		}
		FUNCTIONALITY *psFunction = psStruct->pFunctionality;
		switch (psStruct->pStructureType->type)
		{
		case REF_FACTORY:
		case REF_CYBORG_FACTORY:
		case REF_VTOL_FACTORY:
			assignFactoryCommandDroid(psStruct, nullptr);
			break;
		case REF_POWER_GEN:
			releasePowerGen(psStruct);
			break;
		case REF_RESOURCE_EXTRACTOR:
			releaseResExtractor(psStruct);
			break;
		case REF_REPAIR_FACILITY:
			if (psFunction != nullptr && psFunction->repairFacility.psObj != nullptr)
			{
				BASE_OBJECT *psRepaired = psFunction->repairFacility.psObj;
				// The droid has to be told while psObj still leads to it.
				if (psFunction->repairFacility.state == 1 && psRepaired->type == OBJ_DROID)
				{
					droidRepairStopped(static_cast<DROID *>(psRepaired));
				}
				psFunction->repairFacility.psObj = nullptr;
				psFunction->repairFacility.state = 0;
			}
			break;
		case REF_REARM_PAD:
			if (psFunction != nullptr)
			{
				psFunction->rearmPad.psObj = nullptr;
			}
			break;
		default:
			break;
		}
	}
	if (buildPoints < 0 && psStruct->currentBuildPts == 0)
	{
		// The event goes first, while the structure still stands. After removeStruct psStruct must
		// not be used any more, and what follows works with the values saved at the top.
		control::triggerEvent(TRIGGER_OBJECT_RECYCLED, psStruct);
		removeStruct(psStruct, true);
	}
	if (builtBefore)
	{
		notifyResearchButtonFlash(startableResearch);
	}
}

void structureDemolishPoints(STRUCTURE *psStruct, DROID *psDroid, int64_t points)
{
	// Clamped before the sign changes, so the result lies between -INT32_MAX and 0: the negation
	// cannot overflow, and negative points cannot turn a demolition into building.
	structureBuild(psStruct, psDroid, -int(std::clamp<int64_t>(points, 0, INT32_MAX)), 1);
}

void structureRepairStep(STRUCTURE *psStruct, DROID *, int rate)
{
	ASSERT_OR_RETURN(, psStruct != nullptr && psStruct->pStructureType != nullptr, "Invalid structure");
	const int64_t k = int64_t(rate) * psStruct->structureBody();
	// Stats without build points repair at once rather than dividing by zero.
	const int64_t d = std::max<int64_t>(int64_t(psStruct->pStructureType->buildPoints) * 1000, 1);
	// The difference of two running totals keeps the fractions. With k = 10000, d = 500000 and
	// steps of 30 from time 0, the gains are 0, 1, 0, 1 and 1, which makes 3 by time 150.
	const int64_t step = (int64_t(gameTime) + deltaGameTime) * k / d - int64_t(gameTime) * k / d;
	psStruct->body =
	    uint32_t(std::min<int64_t>(int64_t(psStruct->body) + std::max<int64_t>(step, 0), psStruct->structureBody()));
}

void resetStructureCounts()
{
	for (STRUCTURE_STATS &stats : asStructureStats)
	{
		std::fill(std::begin(stats.curCount), std::end(stats.curCount), 0);
	}
}

void setCurrentStructQuantity(bool displayError)
{
	// The counts are built up from nothing; without the reset, a second call would double them.
	resetStructureCounts();
	for (unsigned p = 0; p < unsigned(MAX_PLAYERS); ++p)
	{
		// Sites still under construction are counted too, as at placement. Structures in the
		// mission lists are not.
		for (STRUCTURE *psStruct : apsStructLists[p])
		{
			STRUCTURE_STATS *stats = psStruct->pStructureType;
			if (stats == nullptr)
			{
				continue;
			}
			++stats->curCount[p];
			if (displayError)
			{
				ASSERT(uint32_t(stats->curCount[p]) <= stats->upgrade[p].limit,
				       "There appears to be too many %s on this map!", stats->name.c_str());
			}
		}
	}
}

void structureInitVars()
{
	// The stats are released with the level's data; a table still here would be one the last game leaked.
	ASSERT(asStructureStats.empty(), "Failed to cleanup prior asStructureStats?");
	for (unsigned p = 0; p < unsigned(MAX_PLAYERS); ++p)
	{
		setMaxDroids(p, 32767);
		setMaxCommanders(p, 32767);
		setMaxConstructors(p, 32767);
	}
	// Message times, factory numbers, uplink flags and production runs are kept apart from the
	// structures, and would otherwise carry over from the game before.
	resetUnitLimitMessageTime();
	resetFactoryNumbers();
	clearSatUplinkFlags();
	clearProductionRuns(int(selectedPlayer));
}

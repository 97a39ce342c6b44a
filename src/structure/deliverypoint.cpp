// Delivery points: where a factory's or repair facility's units drive to, and the numbers of the flags.
#include "structure/deliverypoint.h"

#include <vector>

#include "lib/framework/debug.h"
#include "lib/netplay/netplayer.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "objects/objmem.h"
#include "structure/placement.h"
#include "structure/structuredef.h"

namespace
{
// The entry [player][kind][n] is true while number n is taken. A vector reaches only as far as the
// numbers it has had to hold, so a number past its end counts as free and readers compare with the
// size before they index.
std::vector<bool> flagNumbersInUse[MAX_PLAYERS][NUM_FLAG_TYPES];

// A one-tile footprint that packs like a defence, so a flag may stand next to any building.
STRUCTURE_STATS &flagTestStats()
{
	static STRUCTURE_STATS stats = []
	{
		STRUCTURE_STATS s;
		s.ref = 0;
		s.type = REF_DEFENSE;
		s.baseWidth = 1;
		s.baseBreadth = 1;
		return s;
	}();
	return stats;
}

bool flagTileValid(int32_t tx, int32_t ty, unsigned player)
{
	return validLocation(&flagTestStats(), {tx * TILE_UNITS + TILE_UNITS / 2, ty * TILE_UNITS + TILE_UNITS / 2}, 0,
	                     player, false);
}

// Returns the pointer slot itself, which lets checkDeliveryPoints create a missing flag straight
// into the structure. Every kind but a repair facility is read as a factory, so callers first make
// sure that structureFlagType is not negative and pFunctionality is not null.
FLAG_POSITION *&flagOf(STRUCTURE *psStruct)
{
	return psStruct->pStructureType->type == REF_REPAIR_FACILITY
	           ? psStruct->pFunctionality->repairFacility.psDeliveryPoint
	           : psStruct->pFunctionality->factory.psAssemblyPoint;
}
} // namespace

// The result doubles as the second index of flagNumbersInUse, so a caller has to sort out -1
// before using it.
int structureFlagType(const STRUCTURE *psStruct)
{
	if (psStruct == nullptr || psStruct->pStructureType == nullptr)
	{
		return -1;
	}
	switch (psStruct->pStructureType->type)
	{
	case REF_FACTORY:
		return 0;
	case REF_CYBORG_FACTORY:
		return 1;
	case REF_VTOL_FACTORY:
		return 2;
	case REF_REPAIR_FACILITY:
		return REPAIR_FLAG;
	default:
		return -1;
	}
}

// With check, an unusable tile starts a search over square rings around it. Pass 0 is the tile
// alone, pass 2 around (10, 10) tries the 16 border tiles of the square from 8 to 12, and pass 19
// is the last. The first tile that fits wins, lower x before lower y within a ring.
void setAssemblyPoint(FLAG_POSITION *psAssemblyPoint, int32_t x, int32_t y, unsigned player, bool check)
{
	ASSERT_OR_RETURN(, psAssemblyPoint != nullptr, "invalid AssemblyPoint pointer");
	int32_t tx = x >> TILE_SHIFT;
	int32_t ty = y >> TILE_SHIFT;
	if (check && !flagTileValid(tx, ty, player))
	{
		bool found = false;
		for (int pass = 0; pass < 20 && !found; ++pass)
		{
			for (int32_t cx = tx - pass; cx <= tx + pass && !found; ++cx)
			{
				for (int32_t cy = ty - pass; cy <= ty + pass && !found; ++cy)
				{
					const bool border = cx == tx - pass || cx == tx + pass || cy == ty - pass || cy == ty + pass;
					if (border && flagTileValid(cx, cy, player))
					{
						tx = cx;
						ty = cy;
						found = true;
					}
				}
			}
		}
		// After a failed search tx and ty still hold the tile asked for, and the flag is put
		// there.
		ASSERT(found, "unable to find a valid location!");
	}
	// The flag ends at the centre of its tile, wherever in the tile the given point was. Without a
	// loaded map the ground counts as height 0.
	const int32_t wx = tx * TILE_UNITS + TILE_UNITS / 2;
	const int32_t wy = ty * TILE_UNITS + TILE_UNITS / 2;
	psAssemblyPoint->coords = {wx, wy, (psMapTiles != nullptr ? map_Height(wx, wy) : 0) + 10};
}

void setFlagPositionInc(FUNCTIONALITY *pFunctionality, unsigned player, uint8_t factoryType)
{
	ASSERT_OR_RETURN(, player < unsigned(MAX_PLAYERS), "invalid player number");
	ASSERT_OR_RETURN(, pFunctionality != nullptr && factoryType < NUM_FLAG_TYPES, "invalid flag kind");
	if (factoryType == REPAIR_FLAG)
	{
		if (FLAG_POSITION *psFlag = pFunctionality->repairFacility.psDeliveryPoint)
		{
			psFlag->factoryInc = 0;
			psFlag->factoryType = REPAIR_FLAG;
		}
		return;
	}
	// The lowest gap is reused: with 0 and 2 taken the flag gets 1, with 0 and 1 taken the vector
	// grows and it gets 2. The number is marked even when there is no flag to carry it.
	std::vector<bool> &used = flagNumbersInUse[player][factoryType];
	size_t n = 0;
	while (n < used.size() && used[n])
	{
		++n;
	}
	if (n == used.size())
	{
		used.push_back(false);
	}
	used[n] = true;
	if (FLAG_POSITION *psFlag = pFunctionality->factory.psAssemblyPoint)
	{
		psFlag->factoryInc = uint8_t(n);
		psFlag->factoryType = factoryType;
	}
}

// assignFactoryCommandDroid takes the flag off the player's list while a commander has the
// factory, so the result is then null although the factory still owns its flag.
FLAG_POSITION *factoryDeliveryPoint(const STRUCTURE *psStruct)
{
	if (psStruct == nullptr || psStruct->pStructureType == nullptr || !psStruct->isFactory() ||
	    psStruct->pFunctionality == nullptr || psStruct->pFunctionality->factory.psAssemblyPoint == nullptr)
	{
		return nullptr;
	}
	const FLAG_POSITION *own = psStruct->pFunctionality->factory.psAssemblyPoint;
	for (FLAG_POSITION *psFlag : apsFlagPositions[psStruct->player])
	{
		if (psFlag->factoryType < NUM_FACTORY_TYPES && psFlag->factoryInc == own->factoryInc &&
		    psFlag->factoryType == own->factoryType)
		{
			return psFlag;
		}
	}
	return nullptr;
}

STRUCTURE *findDeliveryPointOwner(const FLAG_POSITION *psFlag)
{
	if (psFlag == nullptr || psFlag->player >= unsigned(MAX_PLAYERS))
	{
		return nullptr;
	}
	for (STRUCTURE *psStruct : apsStructLists[psFlag->player])
	{
		if (psStruct->pFunctionality == nullptr || psStruct->pStructureType == nullptr)
		{
			continue;
		}
		// Factories are matched by number and kind, so another flag record with the same pair
		// finds its factory too. Repair flags share the number 0 and can be told apart only by
		// their pointer.
		if (psStruct->isFactory())
		{
			const FLAG_POSITION *own = psStruct->pFunctionality->factory.psAssemblyPoint;
			if (own != nullptr && own->factoryInc == psFlag->factoryInc && own->factoryType == psFlag->factoryType)
			{
				return psStruct;
			}
		}
		else if (psStruct->pStructureType->type == REF_REPAIR_FACILITY &&
		         psStruct->pFunctionality->repairFacility.psDeliveryPoint == psFlag)
		{
			return psStruct;
		}
	}
	return nullptr;
}

// The selected player's structures are skipped. A missing flag that cannot be replaced ends the
// check for all the players still to come, not just for that structure.
void checkDeliveryPoints(uint32_t saveVersion)
{
	for (unsigned p = 0; p < unsigned(MAX_PLAYERS); ++p)
	{
		if (p == selectedPlayer)
		{
			continue;
		}
		for (STRUCTURE *psStruct : apsStructLists[p])
		{
			const int kind = structureFlagType(psStruct);
			if (kind < 0 || psStruct->pFunctionality == nullptr)
			{
				continue;
			}
			FLAG_POSITION *&psFlag = flagOf(psStruct);
			if (psFlag != nullptr)
			{
				// Only a point that now stands on a tile it may not is moved; one that stays keeps the height it
				// was placed at, as in the game that was saved.
				const Vector3i saved = psFlag->coords;
				setAssemblyPoint(psFlag, saved.x, saved.y, p, true);
				if (psFlag->coords.x == saved.x && psFlag->coords.y == saved.y)
				{
					psFlag->coords.z = saved.z;
				}
				continue;
			}
			if (kind != REPAIR_FLAG)
			{
				ASSERT(false, "no delivery point for factory");
				return;
			}
			if (saveVersion >= 19)
			{
				ASSERT(false, "no delivery point for repair facility");
				return;
			}
			if (!createFlagPosition(&psFlag, p))
			{
				ASSERT(false, "unable to create new delivery point for repair facility");
				return;
			}
			// Masking cuts the position down to the corner of its tile, and the 256 units are
			// added from there. The check may then move the flag to a free tile nearby.
			setAssemblyPoint(psFlag, (psStruct->pos.x & ~(TILE_UNITS - 1)) + 256,
			                 (psStruct->pos.y & ~(TILE_UNITS - 1)) + 256, p, true);
			addFlagPositionToList(psFlag);
			setFlagPositionInc(psStruct->pFunctionality, p, REPAIR_FLAG);
		}
	}
}

void resetFactoryNumbers()
{
	for (auto &player : flagNumbersInUse)
	{
		for (auto &kind : player)
		{
			kind.clear();
		}
	}
}

void rebuildFactoryNumbers()
{
	for (unsigned p = 0; p < unsigned(MAX_PLAYERS); ++p)
	{
		for (auto &kind : flagNumbersInUse[p])
		{
			kind.clear();
		}
		for (STRUCTURE *psStruct : apsStructLists[p])
		{
			const int kind = structureFlagType(psStruct);
			if (kind < 0 || psStruct->pFunctionality == nullptr || flagOf(psStruct) == nullptr)
			{
				continue;
			}
			std::vector<bool> &used = flagNumbersInUse[p][kind];
			const size_t n = flagOf(psStruct)->factoryInc;
			// Structures come in list order, not in number order. If the first one carries 4, the
			// vector grows to five entries with 0 to 3 still free, and later structures fill them
			// in.
			if (used.size() <= n)
			{
				used.resize(n + 1, false);
			}
			used[n] = true;
		}
	}
}

void releaseFactoryNumber(unsigned player, uint8_t factoryType, uint8_t number)
{
	// A number past the vector is ignored. The vector keeps its length, so a released number
	// becomes a gap that setFlagPositionInc fills first.
	if (player < unsigned(MAX_PLAYERS) && factoryType < NUM_FLAG_TYPES &&
	    number < flagNumbersInUse[player][factoryType].size())
	{
		flagNumbersInUse[player][factoryType][number] = false;
	}
}

bool factoryNumberInUse(unsigned player, uint8_t factoryType, unsigned number)
{
	ASSERT_OR_RETURN(false, player < unsigned(MAX_PLAYERS), "Invalid player");
	ASSERT_OR_RETURN(false, factoryType < NUM_FACTORY_TYPES, "Invalid factoryType");
	const std::vector<bool> &used = flagNumbersInUse[player][factoryType];
	return number < used.size() && used[number];
}

unsigned factoryNumbersInUseCount(unsigned player, uint8_t factoryType)
{
	if (player >= unsigned(MAX_PLAYERS) || factoryType >= NUM_FLAG_TYPES)
	{
		return 0;
	}
	unsigned count = 0;
	for (bool used : flagNumbersInUse[player][factoryType])
	{
		count += used;
	}
	return count;
}

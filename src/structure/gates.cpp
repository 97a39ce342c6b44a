// Gate states, their timing and the blocking bits of open and closed gates.
#include "structure/gates.h"

#include <algorithm>

#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imd.h"
#include "map/mapgrid.h"
#include "map/objectgrid.h"
#include "src/objects/multiplaystate.h"
#include "structure/structuredef.h"

namespace
{
// Runs a gate through closed, opening, open and closing, using lastStateTime as the start of the
// current phase. gateUpdateState asks for an opening or prolongs an open gate, gateStep moves the
// state on as game time passes, and gateOpenHeight derives the drawn height from the same two
// fields. Tiles stop blocking only once the gate is fully open and block again as soon as it
// starts to close.
constexpr uint32_t GATE_ANIMATION = 1000;
constexpr uint32_t GATE_STAY_OPEN = 6000;
constexpr uint32_t GATE_HOLD_RADIUS = 128;

bool isBuiltGate(const STRUCTURE *psStructure)
{
	return psStructure != nullptr && psStructure->pStructureType != nullptr &&
	       psStructure->pStructureType->type == REF_GATE && psStructure->status == STATUS_BUILT;
}

template <typename F> void forEachGateTile(const STRUCTURE *psStructure, F &&f)
{
	const StructureBounds b = structureBounds(psStructure);
	for (int32_t x = b.map.x; x < b.map.x + b.size.x; ++x)
	{
		for (int32_t y = b.map.y; y < b.map.y + b.size.y; ++y)
		{
			if (tileOnMap(x, y) && auxMaps[0] != nullptr)
			{
				// Tiles are indexed row by row: x 3, y 2 on a map 64 wide gives 131.
				f(size_t(y) * size_t(mapWidth) + size_t(x));
			}
		}
	}
}
} // namespace

void auxStructureClosedGate(STRUCTURE *psStructure)
{
	forEachGateTile(psStructure,
	                [&](size_t i)
	                {
		                for (int p = 0; p < MAX_PLAYERS; ++p)
		                {
			                // Players not allied with the owner also get the move bit, which
			                // opening leaves set.
			                if (alliances[psStructure->player][p] != ALLIANCE_FORMED)
			                {
				                auxMaps[p][i] |= AUXBITS_MOVE;
			                }
			                auxMaps[p][i] |= AUXBITS_BLOCK;
		                }
	                });
}

int gateUpdateState(STRUCTURE *psStructure)
{
	if (!isBuiltGate(psStructure))
	{
		return 0;
	}
	switch (psStructure->state)
	{
	case GATE_CLOSED:
		psStructure->lastStateTime = gameTime;
		psStructure->state = GATE_OPENING;
		return int(GATE_ANIMATION);
	case GATE_OPEN:
		psStructure->lastStateTime = gameTime;
		return 0;
	case GATE_CLOSING:
		// Mirrors the elapsed time so the gate reverses from where it stands. Closing since 5000
		// and asked at 5300, it gets 4600: 700 of the 1000 opening time counts as done.
		psStructure->lastStateTime = 2 * gameTime - psStructure->lastStateTime - GATE_ANIMATION;
		psStructure->state = GATE_OPENING;
		return 0;
	default:
		return int(psStructure->lastStateTime + GATE_ANIMATION - gameTime);
	}
}

// The structure is dereferenced unchecked, so callers must pass a valid gate.
void gateStep(STRUCTURE *psStructure)
{
	switch (psStructure->state)
	{
	case GATE_CLOSING:
		if (gameTime > psStructure->lastStateTime + GATE_ANIMATION)
		{
			psStructure->state = GATE_CLOSED;
			psStructure->lastStateTime = gameTime;
		}
		break;
	case GATE_OPENING:
		if (gameTime > psStructure->lastStateTime + GATE_ANIMATION)
		{
			psStructure->state = GATE_OPEN;
			forEachGateTile(psStructure,
			                [](size_t i)
			                {
				                for (int p = 0; p < MAX_PLAYERS; ++p)
				                {
					                auxMaps[p][i] &= uint8_t(~AUXBITS_BLOCK);
				                }
			                });
			psStructure->lastStateTime = gameTime;
		}
		break;
	case GATE_OPEN:
		if (gameTime > psStructure->lastStateTime + GATE_STAY_OPEN)
		{
			for (const BASE_OBJECT *psObj :
			     gridObjectsInRadius(psStructure->pos.x, psStructure->pos.y, GATE_HOLD_RADIUS))
			{
				if (psObj->type == OBJ_DROID)
				{
					// Any droid in range, whoever owns it, holds the gate. The time stays
					// unchanged, so the next call checks again.
					return;
				}
			}
			psStructure->state = GATE_CLOSING;
			auxStructureClosedGate(psStructure);
			psStructure->lastStateTime = gameTime;
		}
		break;
	default:
		break;
	}
}

int gateOpenHeight(const STRUCTURE *psStructure, uint32_t time, int minimumStub)
{
	if (psStructure == nullptr || psStructure->pStructureType == nullptr ||
	    psStructure->pStructureType->type != REF_GATE || psStructure->state == GATE_CLOSED)
	{
		return 0;
	}
	const int64_t h = psStructure->sDisplay.imd != nullptr ? psStructure->sDisplay.imd->boundsMax.y : 0;
	// The signed cast turns a time slightly before the phase start into a small negative number,
	// which is clamped below.
	const int64_t delta = int64_t(int32_t(time - psStructure->lastStateTime));
	int64_t e = h;
	if (psStructure->state == GATE_OPENING)
	{
		// Opening is drawn 100 ahead: height 50 at delta 400 gives 25.
		e = h * std::max<int64_t>(0, delta + 100) / GATE_ANIMATION;
	}
	else if (psStructure->state == GATE_CLOSING)
	{
		e = h - h * std::max<int64_t>(0, delta) / GATE_ANIMATION;
	}
	// The lower bound is applied last, so a stub taller than the model, or no model, gives 0.
	return int(std::max<int64_t>(0, std::min<int64_t>(h - minimumStub, e)));
}

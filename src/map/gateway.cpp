// Gateways: the list a map's gateways are kept in, and their flag on the tiles they cover.
#include "map/gateway.h"

#include "lib/framework/debug.h"
#include "map/mapgrid.h"

#include <algorithm>
#include <utility>

static std::list<MAP_GATEWAY> gateways;

std::list<MAP_GATEWAY> &gwGatewayList()
{
	return gateways;
}

size_t gwGatewayCount()
{
	return gateways.size();
}

bool gwClearGateways()
{
	gateways.clear();
	return true;
}

// Sets or clears the gateway flag on the tiles a stored gateway covers.
static void markGateway(const MAP_GATEWAY &gw, bool set)
{
	auto mark = [set](int32_t x, int32_t y)
	{
		TERRAIN_TILE *tile = mapTile(x, y);
		if (tile)
		{
			tile->tileInfoBits =
			    set ? uint8_t(tile->tileInfoBits | TILEINFO_GATEWAY) : uint8_t(tile->tileInfoBits & ~TILEINFO_GATEWAY);
		}
	};
	if (gw.x1 == gw.x2)
	{
		for (int32_t y = gw.y1; y <= gw.y2; ++y)
		{
			mark(gw.x1, y);
		}
	}
	else
	{
		for (int32_t x = gw.x1; x <= gw.x2; ++x)
		{
			mark(x, gw.y1);
		}
	}
}

bool gwNewGateway(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
	if (!tileOnMap(x1, y1) || !tileOnMap(x2, y2) || (x1 != x2 && y1 != y2))
	{
		ASSERT(false, "Invalid gateway coordinates (%d, %d, %d, %d)", x1, y1, x2, y2);
		return false;
	}
	if (x1 > x2)
	{
		std::swap(x1, x2);
	}
	if (y1 > y2)
	{
		std::swap(y1, y2);
	}
	// Clamped values of a small map can fall below 0 or past 255; a byte then holds a gateway that marks nothing.
	x1 = std::max(x1, 3);
	y1 = std::max(y1, 3);
	x2 = std::min(x2, mapWidth - 4);
	y2 = std::min(y2, mapHeight - 4);
	MAP_GATEWAY gw{uint8_t(x1), uint8_t(y1), uint8_t(std::max(x2, 0)), uint8_t(std::max(y2, 0))};
	gateways.push_back(gw);
	if (x2 >= x1 && (x1 != x2 || y2 >= y1))
	{
		markGateway(gw, true);
	}
	return true;
}

void gwFreeAllGateways()
{
	for (const MAP_GATEWAY &gw : gateways)
	{
		if (psMapTiles && (gw.x2 >= gw.x1 && (gw.x1 != gw.x2 || gw.y2 >= gw.y1)))
		{
			markGateway(gw, false);
		}
	}
	gateways.clear();
}

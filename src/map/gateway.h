// Gateways: straight lines of tiles that a map marks as passages between areas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

struct MAP_GATEWAY
{
	uint8_t x1, y1, x2, y2;
};

bool gwClearGateways();
bool gwNewGateway(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void gwFreeAllGateways();
size_t gwGatewayCount();
std::list<MAP_GATEWAY> &gwGatewayList();

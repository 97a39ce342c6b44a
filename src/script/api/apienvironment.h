// Script API environment and communication: the sun, vision spotters, synchronised requests and beacons.
#pragma once

#include "script/api/scriptinginstance.h"

namespace vxapi
{
bool setSunPosition(const execution_context &context, float x, float y, float z);
// A temporary vision source at a tile; its synchronised id, 0 for a player outside the slots.
unsigned int addSpotter(const execution_context &context, int x, int y, int player, int range, bool radar,
                        unsigned int expiry);
bool removeSpotter(const execution_context &context, unsigned int id);
// Sent to every peer, whose scripts receive it when it runs in a tick.
bool syncRequest(const execution_context &context, int requestId, int x, int y, std::optional<BASE_OBJECT *> psObj,
                 std::optional<BASE_OBJECT *> psObj2);
bool addBeacon(const execution_context &context, int x, int y, int playerFilter, std::optional<std::string> text);
} // namespace vxapi

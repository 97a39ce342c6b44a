// The players' start positions the level loaders report.
#include "map/startpositions.h"

#include "lib/framework/debug.h"

namespace
{
// Static storage starts zeroed, so a slot that was never set reads as (0, 0), the same value a
// rejected index returns.
Vector2i scriptStartPositions[MAX_PLAYERS];
} // namespace

void scriptSetStartPos(int position, int x, int y)
{
	// A rejected slot, such as MAX_PLAYERS itself, leaves the array unchanged.
	ASSERT_OR_RETURN(, position >= 0 && position < MAX_PLAYERS, "Invalid start position %d", position);
	scriptStartPositions[position] = Vector2i{x, y};
	debug(LOG_SCRIPT, "Setting start position %d to (%d, %d)", position, x, y);
}

Vector2i scriptGetStartPos(int position)
{
	ASSERT_OR_RETURN(Vector2i(), position >= 0 && position < MAX_PLAYERS, "Invalid start position %d", position);
	return scriptStartPositions[position];
}

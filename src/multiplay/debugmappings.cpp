// The debug-mapping permission: the players' wishes and the rule that combines them.
#include "src/multiplay/debugmappings.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netplayer.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/baseobject.h"

// Keeps one wish per player slot and derives from them whether debug mappings are allowed. The
// permission is recomputed only when a wish is set, so a player who joins or leaves does not
// change it until then.
DebugInputManager::DebugInputManager(unsigned playerSlots) : playerWantsDebugMappings(playerSlots, false) {}

bool DebugInputManager::getPlayerWantsDebugMappings(unsigned playerIndex) const
{
	ASSERT_OR_RETURN(false, playerIndex < playerWantsDebugMappings.size(),
	                 "Tried to get debug mapping status for playerIndex > maxPlayers");
	return playerWantsDebugMappings[playerIndex];
}

void DebugInputManager::setPlayerWantsDebugMappings(unsigned playerIndex, bool wants)
{
	ASSERT_OR_RETURN(, playerIndex < playerWantsDebugMappings.size(), "playerIndex is invalid: %u", playerIndex);
	playerWantsDebugMappings[playerIndex] = wants;
	const bool networked = NetPlay.bComms && bMultiPlayer;
	// Starts true, and one counting player without the wish makes it false: if slots 0 and 1 are
	// human and only 0 wants it, the result is false. Slots without a human do not block it.
	allowed = true;
	for (unsigned n = 0; n < playerWantsDebugMappings.size(); ++n)
	{
		if (!debugAssert(n < MAX_PLAYERS, "playerWantsDebugMappings has more entries than MAX_PLAYERS"))
		{
			break;
		}
		const bool human = n < NetPlay.players.size() && NetPlay.players[n].allocated;
		// When human is false the rest is not evaluated, so players[n] is not read past its end.
		const bool countsNot = !human || (networked && NetPlay.players[n].isSpectator);
		allowed = allowed && (countsNot || playerWantsDebugMappings[n]);
	}
}

DebugInputManager &debugInputManager()
{
	static DebugInputManager manager(MAX_PLAYERS);
	return manager;
}

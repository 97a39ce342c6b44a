// Copies the player slots a save recorded back into the network state.
#include "src/save/playerslots.h"

#include "lib/netplay/netplayer.h"
#include "src/multiplay/debugmappings.h"
#include "src/multiplay/multiplay.h"
#include "src/save/gamedata.h"
#include "src/save/loadstate.h"

// Feeds the slot settings and names held in savedGameData back into the network players, so that
// record must be filled before either function runs.
void restoreSavedPlayerSlots()
{
	for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS && i < NetPlay.players.size(); ++i)
	{
		const SaveGameNetSlot &saved = savedGameData.netPlayers[i];
		PLAYER &slot = NetPlay.players[i];
		slot.team = saved.team;
		slot.ai = saved.ai;
		slot.difficulty = static_cast<AIDifficulty>(saved.difficulty);
		setPlayerName(i, saved.name.c_str());
		slot.position = saved.position;
		// Derived from the difficulty restored just above, so it must follow it; slot 0 of a
		// campaign counts as allocated whatever its difficulty.
		slot.allocated = slot.difficulty == AIDifficulty::HUMAN || (i == 0 && game.type == CAMPAIGN);
		if (slot.allocated)
		{
			debugInputManager().setPlayerWantsDebugMappings(i, false);
		}
	}
}

void restoreSavedPlayerNames()
{
	// Version 33 leaves the names untouched, 34 restores them.
	if (saveGameVersion < 34)
	{
		return;
	}
	for (uint32_t i = 0; i < SAVE_PLAYER_SLOTS; ++i)
	{
		setPlayerName(i, savedGameData.playerNames[i].c_str());
	}
}

// The game's own multiplayer state for the peer fuzz targets: taken once as it stands after the set-up, and put back
// before every input, with the per-player records that the message handlers keep (votes, chat limits, statistics,
// identities, pings, preferences).
#pragma once

#include "lib/gamelib/gtime.h"
#include "src/multiplay/chatspam.h"
#include "src/multiplay/identity.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/optionprefs.h"
#include "src/multiplay/pings.h"
#include "src/multiplay/quickchat.h"
#include "src/multiplay/teamstrategy.h"
#include "src/multiplay/votes.h"
#include "src/objects/multiplaystate.h"

#include <cstring>

namespace netpeerfuzz
{
struct GameState
{
	MULTIPLAYERGAME game;
	MULTIPLAYERINGAME ingame;
	uint8_t alliances[MAX_PLAYER_SLOTS][MAX_PLAYER_SLOTS];
	PlayerMask alliancebits[MAX_PLAYER_SLOTS];

	void keep()
	{
		game = ::game;
		ingame = ::ingame;
		memcpy(alliances, ::alliances, sizeof(alliances));
		for (unsigned i = 0; i < MAX_PLAYER_SLOTS; ++i)
			alliancebits[i] = ::alliancebits[i];
	}
	// The identities the players proved when they joined stay unless asked otherwise.
	void restore(bool identitiesToo) const
	{
		::game = game;
		::ingame = ingame;
		memcpy(::alliances, alliances, sizeof(alliances));
		for (unsigned i = 0; i < MAX_PLAYER_SLOTS; ++i)
			::alliancebits[i] = alliancebits[i];
		resetAllVotes();
		resetTeamStrategyPlans();
		quickChatInitialise();
		clearMultiStats();
		if (identitiesToo)
			clearPlayerIdentities();
		resetPingData();
		for (uint32_t slot = 0; slot < MAX_CONNECTED_PLAYERS; ++slot)
		{
			playerSpamMuteReset(slot);
			setPlayerMuted(slot, false);
			resetMultiOptionPrefValues(slot);
		}
		resetGameTimeState();
	}
};
// As set up, before anybody joined; and as the room stood once made.
inline GameState gameAtStart, gameOfRoom;

// The hooks of a target for setUpHost: the state at the start, and the room's.
inline void restoreGameAtStart()
{
	gameAtStart.restore(true);
}
inline void keepGameOfRoom()
{
	gameOfRoom.keep();
}
inline void restoreGameOfRoom()
{
	gameOfRoom.restore(false);
}
} // namespace netpeerfuzz

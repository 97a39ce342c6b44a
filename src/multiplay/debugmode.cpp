// GAME_DEBUG_MODE: one bool, the sender's new wish.
#include "src/multiplay/debugmode.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/replay.h"
#include "src/control/viewhooks.h"
#include "src/multiplay/debugmappings.h"
#include "src/mission/scores.h"
#include "src/objects/viewnotify.h"
#include "src/multiplay/challengesettings.h"
#include "src/multiplay/multiplay.h"
#include "src/script/scriptevents.h"

#include <algorithm>
#include <cstdio>

// Carries a player's wish for debug mode as a game message and acts on the combined result.
// Sending changes nothing locally; the wish counts once recvDebugModeRequest stores it in the
// DebugInputManager. That method compares the permission before and after, so a wish that leaves
// it unchanged only prints the vote line.
void sendDebugModeRequest(bool wish)
{
	if (NETisReplayPlayback() || selectedPlayer >= NET_MAX_PLAYERS)
	{
		return;
	}
	MessageWriter w = NETbeginEncodePlain(NETgameQueue(realSelectedPlayer), GAME_DEBUG_MODE);
	NETbool(w, wish);
	NETend(w);
}

std::string formatDebugModePositions(bool wanted)
{
	std::string out;
	const DebugInputManager &manager = debugInputManager();
	for (uint32_t n = 0; n < NET_MAX_PLAYERS && n < NetPlay.players.size(); ++n)
	{
		const PLAYER &slot = NetPlay.players[n];
		if (slot.allocated && !slot.isSpectator && manager.getPlayerWantsDebugMappings(n) == wanted)
		{
			out += static_cast<char>('0' + slot.position);
		}
	}
	// Slots need not be in order of position: positions 3 and 1 are collected as "31" and returned
	// as "13".
	std::sort(out.begin(), out.end());
	return out;
}

void recvDebugModeRequest(NETQUEUE queue)
{
	bool wish = false;
	MessageReader r = NETbeginDecodePlain(queue, GAME_DEBUG_MODE);
	NETbool(r, wish);
	if (!NETendDecode(r))
	{
		debug(LOG_WARNING, "GAME_DEBUG_MODE from %u is cut", unsigned(queue.index));
		return;
	}
	const uint32_t sender = queue.index;
	// Only the player slots have a wish: a spectator's or a stranger's queue would otherwise reach past the wish
	// table (an assertion on every peer) and still print a vote line.
	if (sender >= NET_MAX_PLAYERS)
	{
		debug(LOG_WARNING, "GAME_DEBUG_MODE from %u, who is no player", sender);
		return;
	}
	// Only switching on is refused; a player can still withdraw a wish under the lock.
	if (wish && currentLockedOptions().cheats)
	{
		notifyConsoleLine(_("The host has disabled debug mode / cheats for this game."), CONSOLE_JUSTIFY_LEFT,
		                  CONSOLE_SYSTEM);
		return;
	}
	DebugInputManager &manager = debugInputManager();
	// Has to be read before the wish is stored, as storing it recomputes the permission.
	const bool before = manager.debugMappingsAllowed();
	manager.setPlayerWantsDebugMappings(sender, wish);
	const bool after = manager.debugMappingsAllowed();
	char text[256];
	// Runs after the wish is stored, so both lists already show the sender's new choice. snprintf
	// cuts a text that exceeds the buffer.
	snprintf(text, sizeof(text),
	         wish ? _("%s wants to enable debug mode. Enabled: %s, Disabled: %s.")
	              : _("%s wants to disable debug mode. Enabled: %s, Disabled: %s."),
	         getPlayerName(sender), formatDebugModePositions(true).c_str(), formatDebugModePositions(false).c_str());
	notifyConsoleLine(text, CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM);
	if (after && !before)
	{
		notifyConsoleLine(_("Debug mode now enabled!"), CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM);
		// Stays set when debug mode is switched off again below.
		bCheated = true;
		view::activateDebugKeyContext();
		triggerEventCheatMode(true);
	}
	else if (before && !after)
	{
		notifyConsoleLine(_("Debug mode now disabled!"), CONSOLE_JUSTIFY_LEFT, CONSOLE_SYSTEM);
		// In replay playback the debug key context is left active, but scripts still get the
		// event.
		if (!NETisReplayPlayback())
		{
			view::deactivateDebugKeyContext();
		}
		triggerEventCheatMode(false);
	}
}

// The game-message dispatcher. A slot's queue is read only while that slot holds the lock-step back, so every peer
// (and a replay) runs each message in the same tick: the slot's game-time message that lets the next tick run is
// the last message read from it before that tick.
#include "src/multiplay/dispatcher.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netconstants.h"
#include "lib/netplay/netlogbudget.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/netqueue.h"
#include "lib/netplay/netsecured.h"
#include "lib/netplay/replay.h"
#include "src/multiplay/debugmode.h"
#include "src/droid/formationspeed.h"
#include "src/multiplay/alliances.h"
#include "src/multiplay/datacheck.h"
#include "src/multiplay/droidinfo.h"
#include "src/multiplay/gifts.h"
#include "src/multiplay/kick.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/pings.h"
#include "src/multiplay/quickchat.h"
#include "src/multiplay/scriptmessages.h"
#include "src/multiplay/structuremessages.h"
#include "src/multiplay/teamstrategy.h"
#include "src/multiplay/textmessage.h"
#include "src/multiplay/unitmessages.h"
#include "src/multiplay/votes.h"

namespace
{
// The host tells that a player's connection was lost; its slot no longer holds the lock-step.
void recvPlayerDropped(NETQUEUE queue)
{
	uint32_t player = 0;
	MessageReader r = NETbeginDecodePlain(queue, NET_PLAYER_DROPPED);
	NETuint32_t(r, player);
	if (!NETendDecode(r) || queue.index != NetPlay.hostPlayer || NetPlay.isHost || player >= MAX_CONNECTED_PLAYERS ||
	    player == realSelectedPlayer)
	{
		debug(LOG_WARNING, "Refused NET_PLAYER_DROPPED from %u", unsigned(queue.index));
		return;
	}
	debug(LOG_INFO, "Player %u dropped", unsigned(player));
	ingame.dropped[player] = true;
	if (NetPlay.players[player].allocated && leaveInStep(player))
		return;
	MultiPlayerLeave(player);
	NetPlay.players[player].allocated = false;
}

void processNetMessage(NETQUEUE queue, uint8_t type)
{
	switch (type)
	{
	case NET_PLAYER_DROPPED:
		recvPlayerDropped(queue);
		break;
	case NET_HOST_DROPPED:
		if (queue.index == NetPlay.hostPlayer && !NetPlay.isHost)
		{
			// A host leaving is an ordinary end of the game, not a fault: the player is told by the host-quit popup.
			debug(LOG_NET, "The host has quit!");
			NetPlay.isHostAlive = false;
		}
		break;
	case NET_PLAYERRESPONDING:
		recvPlayerResponding(queue);
		break;
	case NET_PING:
		recvPing(queue);
		break;
	case NET_PLAYER_LEAVING:
		recvPlayerLeft(queue);
		break;
	case NET_TEXTMSG:
	case NET_AITEXTMSG:
	case NET_SPECTEXTMSG:
		receiveInGameChatMessage(queue, type);
		break;
	case NET_QUICK_CHAT_MSG:
		recvQuickChat(queue);
		break;
	case NET_TEAM_STRATEGY:
		recvStrategyPlanUpdate(queue);
		break;
	case NET_SECURED_NET_MESSAGE:
		// The envelope is opened here and its inner message handled like any other; the handlers check that what
		// must arrive secured did.
		if (NETunwrapSecuredMessage(queue) && NETqueueCurrentMessage(queue).type() != NET_SECURED_NET_MESSAGE)
		{
			processNetMessage(queue, NETqueueCurrentMessage(queue).type());
		}
		break;
	case NET_PLAYER_INFO:
		break;
	case NET_PLAYER_STATS:
		recvMultiStats(queue);
		break;
	case NET_HOST_VERIFIED_IDENTITIES:
		recvMultiStatsHostVerifiedIdentities(queue);
		break;
	case NET_KICK:
		recvKickInGame(queue);
		break;
	// Kick votes go on while players load and play; lobby-change votes count only in the lobby.
	case NET_DATA_CHECK:
		recvDataCheck(queue);
		break;
	case NET_VOTE:
		recvVote(queue, false);
		break;
	case NET_VOTE_REQUEST:
		recvVoteRequest(queue);
		break;
	case NET_HOST_CONFIG:
		// The host may change who chats freely while the game runs.
		if (queue.index != NetPlay.hostPlayer)
			kickForInvalidCommand("NET_HOST_CONFIG should be sent by host", 255, queue.index);
		else if (!recvHostConfig(queue))
			debug(LOG_ERROR, "Host supplied invalid host config");
		break;
	// Requests that only change the lobby's set-up have no meaning once the game runs.
	default:
		debug(LOG_NET, "%s from %u not handled in game", NETmessageTypeName(type), unsigned(queue.index));
		break;
	}
}

void processGameMessage(NETQUEUE queue)
{
	const uint8_t type = NETqueueCurrentMessage(queue).type();
	if (!shouldProcessMessage(queue, type))
	{
		return;
	}
	switch (type)
	{
	case GAME_GAME_TIME:
		recvPlayerGameTime(queue);
		break;
	case GAME_DROIDINFO:
		recvDroidInfo(queue);
		break;
	case GAME_ALLIANCE:
		recvAlliance(queue, true);
		break;
	case GAME_GIFT:
		recvGift(queue);
		break;
	case GAME_DEBUG_MODE:
		recvDebugModeRequest(queue);
		break;
	case GAME_SYNC_OPT_CHANGE:
		recvSyncOptChange(queue);
		break;
	case GAME_DROID:
		recvDroid(queue);
		break;
	case GAME_DROIDDISEMBARK:
		recvDroidDisEmbark(queue);
		break;
	case GAME_DEBUG_REMOVE_DROID:
		recvDestroyDroid(queue);
		break;
	case GAME_STRUCTUREINFO:
		recvStructureInfo(queue);
		break;
	case GAME_RESEARCHSTATUS:
		recvResearchStatus(queue);
		break;
	case GAME_BUILDFINISHED:
		recvBuildFinished(queue);
		break;
	case GAME_LASSAT:
		recvLasSat(queue);
		break;
	case GAME_DEBUG_REMOVE_STRUCTURE:
		recvDestroyStructure(queue);
		break;
	case GAME_SYNC_REQUEST:
		recvSyncRequest(queue);
		break;
	case GAME_BEACON:
		recvBeacon(queue);
		break;
	case GAME_DEBUG_ADD_FEATURE:
		recvDebugAddFeature(queue);
		break;
	case GAME_DEBUG_FINISH_RESEARCH:
		recvDebugFinishResearch(queue);
		break;
	default:
		if (NETnoteRefusedMessage(queue.index))
			debug(LOG_WARNING, "Didn't handle %s message!", NETmessageTypeName(type));
		break;
	}
}
} // namespace

bool shouldProcessMessage(NETQUEUE queue, uint8_t type)
{
	if (queue.queueType == QUEUE_GAME || queue.queueType == QUEUE_GAME_FORCED)
	{
		if (!NETisGameMessageType(type) || queue.index > MAX_CONNECTED_PLAYERS)
		{
			if (NETnoteRefusedMessage(queue.index))
				debug(LOG_WARNING, "Refused %s (%u) on the game queue of %u", NETmessageTypeName(type),
				      unsigned(type), unsigned(queue.index));
			return false;
		}
		return true;
	}
	if (!NETisNetMessageType(type))
		return false;
	// Requests that only the host answers, and slot moves that only the host makes: what arrives from elsewhere is
	// refused here and counted against its sender, before a handler that takes it for a mistake of this program.
	const bool forTheHost = type == NET_COLOURREQUEST || type == NET_FACTIONREQUEST || type == NET_TEAMREQUEST ||
	                        type == NET_POSITIONREQUEST || type == NET_READY_REQUEST || type == NET_FILE_CANCELLED;
	const bool fromTheHost = type == NET_PLAYER_SWAP_INDEX;
	if ((forTheHost && !NetPlay.isHost) || (fromTheHost && (NetPlay.isHost || queue.index != NetPlay.hostPlayer)))
	{
		if (NETnoteRefusedMessage(queue.index))
			debug(LOG_WARNING, "Refused %s from %u", NETmessageTypeName(type), unsigned(queue.index));
		return false;
	}
	return true;
}

void recvNetMessages()
{
	if (!NetPlay.bComms)
	{
		return;
	}
	NETQUEUE queue;
	uint8_t type = 0;
	while (NETrecvNet(&queue, &type))
	{
		// What the message makes the log say is its sender's, until its handler returns.
		NetLogCharge charge(queue.index);
		processNetMessage(queue, type);
		NETpopCurrentMessage(queue);
	}
}

void recvMessage()
{
	recvNetMessages();
	// Slots run in order, the replay viewer's last. A slot that still holds the lock-step back once its queue is
	// empty waits for more of its messages, and the slots after it wait too: the messages of one tick run in slot
	// order on every peer, whatever order they arrived in.
	for (uint32_t slot = 0; slot <= MAX_CONNECTED_PLAYERS; ++slot)
	{
		const NETQUEUE queue = NETgameQueue(slot);
		// A slot that holds no lock-step (a spectator other than the host, once everybody is in the game) has nothing
		// of its game queue run any more; what it goes on sending (its game time, every tick) is let go as it comes
		// instead of piling up to the queue's bound, where the host would drop a spectator of a long game.
		if (slot < MAX_CONNECTED_PLAYERS && !slotHoldsTheLockStep(slot))
		{
			while (NETqueueHasMessage(queue))
				NETpopCurrentMessage(queue);
			continue;
		}
		if (NETqueueHasMessage(queue))
			NETchargeLogTo(slot);
		while (!checkPlayerGameTime(slot) && NETqueueHasMessage(queue))
		{
			NETreplaySaveMessage(static_cast<uint8_t>(slot), NETqueueCurrentMessage(queue));
			processGameMessage(queue);
			NETpopCurrentMessage(queue);
		}
		NETendLogCharge();
		if (!checkPlayerGameTime(slot))
			break;
	}
}

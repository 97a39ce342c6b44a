// Votes of the players of a hosted game: the lobby-change vote that lets the host change the map or randomise the
// settings, and kick votes. The host counts them; clients are asked through a notification and answer with NET_VOTE.
#pragma once

#include "lib/netplay/netqueue.h"

#include <cstdint>
#include <optional>

enum class VoteKind : uint8_t
{
	LobbyChange = 0,
	Kick = 1,
};

// How long a kick vote stays open; another kick vote starts only after it ended.
constexpr uint32_t KICK_VOTE_SECONDS = 60;

// Host: counts a vote. Lobby-change votes count only when `allowed`. True when a vote changed what is stored.
bool recvVote(NETQUEUE queue, bool allowed);
// Client: the host asks the local player to vote.
void recvVoteRequest(NETQUEUE queue);
// The local player's vote; on the host it is counted at once, a client sends it to the host.
void sendVote(VoteKind kind, bool yes, uint32_t target = 0);

// How many player slots want the host to be able to change the lobby.
uint32_t getLobbyChangeVoteTotal();
void resetLobbyChangeVotes();
void resetLobbyChangePlayerVote(uint32_t player);
// Host: asks every other player to agree to a change of the map or settings; the host's own vote is yes.
void startLobbyChangeVote();
// Removes the vote notifications (tag "voting").
void cancelVoteNotifications();

// Host only: puts the kick of `player` to a vote of the other players; the requester (the local player when none is
// given) votes yes. False when the vote cannot start (not the host, a bad slot, another kick vote open).
bool startKickVote(uint32_t player, std::optional<uint32_t> requester = std::nullopt);
// The slot of the open kick vote, if one is open.
std::optional<uint32_t> openKickVoteTarget();
// Forgets every vote (a new lobby, a new game).
void resetAllVotes();

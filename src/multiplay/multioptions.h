// The lobby-side services of the multiplayer rules: the game options the host sends, the ready reset, kicks for
// invalid commands, the message that a player has loaded, and the hooks the network core calls on joins and drops.
//
// NET_OPTIONS (38): string settings JSON (the game's settings without mods), u32 mod count, 32 raw bytes per mod
// digest, u32 limit count, per limit u32 structure index and u32 limit, u32 limit flags.
#pragma once

#include <chrono>
#include <cstdint>

struct LockedOptions;
struct NETQUEUE;

// Host: sends the game settings, mods and structure limits to everybody (or to one player).
void sendOptions();
void sendOptionsTo(uint32_t player);
// Client: applies the host's options and asks for a missing map; false when they are invalid.
bool recvOptions(NETQUEUE queue);

// With sendOptionsFirst, first sends the options; then on the host unless keep, every joined player must ready up.
void clearAllReadyStatus(bool sendOptionsFirst, bool keep);
// The simple-lobby blind modes keep the ready flags through lobby changes.
bool keepReadyStatusOnLobbyChange();

// Logs the refused command; on the host, kicks the sender (kick type 3) with a message to everybody.
void kickForInvalidCommand(const char *text, uint32_t player, uint32_t sender);

// Tells everybody that the local player has finished loading the game.
void sendPlayerResponding();
// NET_PLAYERRESPONDING: clears the slot's joining flag when the sender may speak for it.
void recvPlayerResponding(NETQUEUE queue);

// Leaving: the local player tells everybody (NET_PLAYER_LEAVING: u32 player); a received one frees the slot.
void sendLeavingMsg();
void recvPlayerLeft(NETQUEUE queue);
// A player that left or dropped: its transfers stop and its slot is freed.
void MultiPlayerLeave(uint32_t player);
// During a game a player who leaves keeps its seat until the tick at which every peer lets it go (the lock-step
// knows when: gameTimeSlotLeaving); false when no game runs, and the caller lets it go at once.
bool leaveInStep(uint32_t player);
// Lets go the players whose tick that is; the game's update calls it before anything of the tick.
void finishLeavesInStep();
// A slot whose player left the lobby (said goodbye, was kicked or dropped): the leave handled, the slot's record and
// option preferences cleared. Host and clients do the same, so that every machine starts the game from one state.
void releaseDroppedSlot(uint32_t player);
// An emptied slot may not send free chat until a player takes it again, and the local mute set against the player
// who left does not fall on whoever takes it next.
void clearSlotChatState(uint32_t player);

// The local mute of a slot, or the host's refusal of free chat for it.
bool isPlayerMuted(uint32_t sender);
void setPlayerMuted(uint32_t player, bool muted);
// Host: NET_HOST_CONFIG with the 23 free-chat permissions and the 12 lock flags; a client applies it.
void sendHostConfig();
// Host: stores the lobby's locks and sends them with the host configuration; false when nothing changed (or on a
// client).
bool updateLockedOptionsOnHost(const LockedOptions &newLocks);
// Whether the local user may change other players' slots: the host always, a client when it is a lobby admin.
bool isHostOrAdmin();
// Client: takes the locks the host sent; false when they are the ones already held (or on the host).
bool updateLockedOptionsFromHost(const LockedOptions &received);
bool recvHostConfig(NETQUEUE queue);

// The host's automatic kicks of players whose ping stayed unknown, and of players who stayed not ready, for
// longer than the settings allow (0 switches a kick off).
void autoLagKickRoutine(std::chrono::steady_clock::time_point now);
void autoLobbyNotReadyKickRoutine(std::chrono::steady_clock::time_point now);
// In a running game: the host's automatic kick of a player whose checksums have differed from its own for longer
// than "hostAutoDesyncKickSeconds" allows.
void autoDesyncKickRoutine(std::chrono::steady_clock::time_point now);
// In a running game, loading included: the host's automatic kick of a player who has held up the game for the
// lag-kick time ("hostAutoLagKickSeconds", or SILENT_PLAYER_LIMIT_WITHOUT_LAG_KICK seconds when the lag kick is
// off), whatever bytes it sends meanwhile, so that a client that stops answering or trickles its bytes cannot hold
// everybody's game for ever. Only the time the game waits on the player's own progress counts: a player whose game
// time is as far as the others let it run is held by the game, not holding it. A client that is still loading the
// level may hold the start for SILENT_LOADING_PLAYER_LIMIT_SECONDS, or the lag-kick time when that is longer.
constexpr int SILENT_PLAYER_LIMIT_WITHOUT_LAG_KICK = 60;
constexpr int SILENT_LOADING_PLAYER_LIMIT_SECONDS = 300;
int silentPlayerLimitSeconds(bool loading);
void autoSilentPlayerKickRoutine(std::chrono::steady_clock::time_point now);

// Once a networked game's level has loaded: game time stops and the game-start overlay waits for every player.
void waitForAllPlayersToLoad();

// Installs the network core's join and drop hooks (start-up).
void installMultiplayerNetHooks();

// Global multiplayer state and the small rules every subsystem asks: who runs a slot, the scavenger slot,
// alliances and the generic slot names.
#pragma once

#include "lib/netplay/netplayer.h"
#include "src/objects/multiplaydefs.h"
#include "src/objects/multiplaystate.h"

#include <cstdint>

struct DROID_TEMPLATE;
struct INITIAL_DROID_ORDERS;
struct STRUCTURE;

extern MULTIPLAYERINGAME ingame;

// The local player's name, also the name of its profile.
extern char sPlayer[MULTIPLAY_NAME_SIZE];
extern char (&localPlayerName)[MULTIPLAY_NAME_SIZE];
extern bool chatChannelOpen[MAX_CONNECTED_PLAYERS];
// Set while a multiplayer game waits for every player to finish loading.
extern bool allPlayersLoading;

// True on the host; on a client a host-only routine was reached, which is logged and asserted.
bool hostOnly();
// A multiplayer game over the network (not a skirmish on this machine alone).
bool isMultiplayerNetworkGame();

// Hands game time's lock-step the rules above that it reads (who is in the game, the player count, whose game
// time this process sends, whether the local game has ended); start-up calls it once.
void installGameTimeRules();


// Code names of slots in blind games: "Alpha" … "Pi" for 0-12, "Spectator" for 13-15.
const char *getPlayerGenericName(int player);

// The name to show for a slot: "Commander" for an invalid slot or an empty name; the generic name while a blind
// game hides names (until the game starts in blind lobbies, until it ends in blind games), except on a host that
// sits in a spectator-only slot unless treatAsNonHost asks for the name the other players see.
const char *getPlayerName(uint32_t player, bool treatAsNonHost = false);
// Sets and clears a slot's name.
void setPlayerName(uint32_t player, const char *name);
void clearPlayerName(uint32_t player);


// Set-up when a game's level has loaded: opens every chat channel and, unless a saved game brings its own, clears
// the per-game statistics and the alliances and forms the team alliances of a locked-teams game.
void gameInit();
// Forms the alliances between players of the same team.
void createTeamAlliances();
// The victory sequence of a won game; the game-over display starts it with firstCall.
void multiplayerWinSequence(bool firstCall);
// Multiplayer clean-up when a game ends or fails to start: the per-game state goes and no game is set up any more.
void multiGameShutdown();
// Once a frame in a running game: records when every player has entered the game.
void multiPlayerLoop();
// Multiplayer shut-down when the program ends.
bool multiShutdown();

// Sends the creation of a unit to every player; each creates it when the message executes.
bool SendDroid(const DROID_TEMPLATE *psTemplate, uint32_t x, uint32_t y, uint8_t player, uint32_t id,
               const INITIAL_DROID_ORDERS *initialOrders);
// Queues the structure-info message; its handler applies the action in immediate mode.
void sendStructureInfoMessage(STRUCTURE *psStruct, StructureInfoAction action, DROID_TEMPLATE *psTempl = nullptr);
// When this machine runs the player and game time has reached 5, queues the research-status message and marks a
// started topic start-pending; its handler starts or cancels the topic in immediate mode. Always true.
bool sendResearchStatusChange(STRUCTURE *psBuilding, uint32_t topicIndex, uint8_t player, bool start);

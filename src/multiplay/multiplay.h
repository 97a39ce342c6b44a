// Global multiplayer state and the small rules every subsystem asks: who runs a slot, the scavenger slot,
// alliances and the generic slot names.
#pragma once

#include "lib/netplay/netplayer.h"
#include "src/multiplay/multiplaydefs.h"

#include <cstdint>

struct DROID_TEMPLATE;
struct INITIAL_DROID_ORDERS;
struct STRUCTURE;

extern MULTIPLAYERGAME game;
extern MULTIPLAYERINGAME ingame;

// A multiplayer or skirmish game is set up or running.
extern bool bMultiPlayer;
// Game actions travel as game messages to every player instead of happening at once.
extern bool bMultiMessages;
extern bool &multiMessagesOn;
// The player whose factory production the local game runs.
extern uint32_t productionPlayer;
// The local player's name, also the name of its profile.
extern char sPlayer[MULTIPLAY_NAME_SIZE];
extern char (&localPlayerName)[MULTIPLAY_NAME_SIZE];
extern bool chatChannelOpen[MAX_CONNECTED_PLAYERS];
// Set while a multiplayer game waits for every player to finish loading.
extern bool allPlayersLoading;

// alliances[a][b]: the AllianceState of a towards b; a player is allied with itself.
extern uint8_t alliances[MAX_PLAYER_SLOTS][MAX_PLAYER_SLOTS];
// A player is allied with itself; two slots are allied once a has formed an alliance towards b.
inline bool alliedPlayers(unsigned a, unsigned b)
{
	return a == b || (a < MAX_PLAYER_SLOTS && b < MAX_PLAYER_SLOTS && alliances[a][b] == ALLIANCE_FORMED);
}
// True on the host; on a client a host-only routine was reached, which is logged and asserted.
bool hostOnly();
extern uint8_t (&allianceStates)[MAX_PLAYER_SLOTS][MAX_PLAYER_SLOTS];
// alliancebits[p]: one bit per player p is allied with, p's own included.
using PlayerMask = uint16_t;
extern PlayerMask alliancebits[MAX_PLAYER_SLOTS];
extern PlayerMask (&allyMask)[MAX_PLAYER_SLOTS];
// Every player allied only with itself.
void resetAlliances();

// A connected human holds the slot (never for 23 and above).
bool isHumanPlayer(uint32_t player);
// The slot entitled to request changes for a slot: itself when a human holds it or it is the local slot,
// otherwise the host.
uint32_t whosResponsible(uint32_t player);
// This machine runs the slot.
bool myResponsibility(uint32_t player);
// Whether a message arriving from sender may change player's things: never for a player above 10; always for the
// player itself and the machine responsible for it; otherwise only while the sender has debug mode.
bool mayActForPlayer(uint32_t sender, uint32_t player);
// Hands game time's lock-step the rules above that it reads (who is in the game, the player count, whose game
// time this process sends, whether the local game has ended); start-up calls it once.
void installGameTimeRules();

// The slot scavengers use: the larger of 7 and game.maxPlayers.
uint32_t scavengerSlotIndex();
// The scavenger player, -1 without scavengers.
int scavengerPlayer();

// Code names of slots in blind games: "Alpha" … "Pi" for 0-12, "Spectator" for 13-15.
const char *getPlayerGenericName(int player);

// The name to show for a slot: "Commander" for an invalid slot or an empty name; the generic name while a blind
// game hides names (until the game starts in blind lobbies, until it ends in blind games), except on a host that
// sits in a spectator-only slot unless treatAsNonHost asks for the name the other players see.
const char *getPlayerName(uint32_t player, bool treatAsNonHost = false);
// Sets and clears a slot's name.
void setPlayerName(uint32_t player, const char *name);
void clearPlayerName(uint32_t player);

// Keeps the multiplayer messages from being sent while an arrived message is applied (multiplayer games only).
void suppressMultiMessages(bool suppress);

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
// The player's research facility working on the topic, or null.
STRUCTURE *findResearchingFacility(unsigned player, uint32_t topicIndex);

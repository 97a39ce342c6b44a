// What the simulation tells and asks of game control: the script events, the network sends, the statistics and
// scores, and the rules game control keeps (artefacts, intelligence messages, the campaign transporter, terrain-type
// overrides, a miscellaneous model, a player's debug mappings). Each is one hook that game control installs at
// start-up (installControlHooks); a program of the simulation alone leaves them empty, and then an event goes to
// nobody and a question gets the answer given below. The simulation calls control::name where it called name, at the
// same step and in the same order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "droid/orderdef.h"
#include "objects/multiplaydefs.h"
#include "objects/messagetypes.h"
#include "objects/scripttrigger.h"

struct BASE_OBJECT;
struct DROID;
struct DROID_TEMPLATE;
struct FEATURE;
struct INITIAL_DROID_ORDERS;
struct RESEARCH;
struct STRUCTURE;
struct VIEW_DATA;
struct iIMDBaseShape;

struct ControlHooks
{
	// Script events: each tells the scripts of what happened at this step (nothing runs scripts without game control).
	std::function<void(SCRIPT_TRIGGER, BASE_OBJECT *)> triggerEvent;
	std::function<void(DROID *)> triggerEventArea;
	std::function<void(BASE_OBJECT *, BASE_OBJECT *)> triggerEventSeen;
	// Whether a sighting told now could be an event to any script (false only when it plainly cannot be).
	std::function<bool()> sightingsWanted;
	std::function<void(FEATURE *, DROID *)> triggerEventPickup;
	std::function<void(BASE_OBJECT *, BASE_OBJECT *, int)> triggerEventAttacked;
	std::function<void(BASE_OBJECT *)> triggerEventDestroyed;
	std::function<void(DROID *)> triggerEventDroidIdle;
	std::function<void(DROID *, STRUCTURE *)> triggerEventDroidBuilt;
	std::function<void(RESEARCH *, STRUCTURE *, int)> triggerEventResearched;
	std::function<void(STRUCTURE *, DROID *)> triggerEventStructBuilt;
	std::function<void(BASE_OBJECT *, int)> triggerEventObjectTransfer;
	std::function<void(STRUCTURE *, DROID *)> triggerEventStructDemolish;
	std::function<void(STRUCTURE *)> triggerEventStructureReady;
	std::function<void(DROID *, int)> triggerEventDroidRankGained;
	std::function<void(STRUCTURE *)> triggerEventStructureUpgradeStarted;
	std::function<void()> triggerEventSelected;
	std::function<void(const BASE_OBJECT *)> scriptRemoveObjectFromGroups;
	std::function<bool(const BASE_OBJECT *)> scriptIsObjectQueuedForRemoval;
	// Network sends: game actions queued as messages to every player while bMultiMessages is on.
	std::function<bool(const DROID_TEMPLATE *, uint32_t, uint32_t, uint8_t, uint32_t, const INITIAL_DROID_ORDERS *)>
	    SendDroid;
	std::function<void(const DROID *, SECONDARY_ORDER, SECONDARY_STATE)> sendDroidSecondary;
	std::function<void(STRUCTURE *, uint32_t, uint8_t, bool)> sendResearchStatusChange;
	std::function<void(STRUCTURE *, StructureInfoAction, DROID_TEMPLATE *)> sendStructureInfoMessage;
	std::function<void(const DROID *, const DROID *)> sendDroidDisembarkMessage;
	std::function<void(DROID *, const DroidOrderInfo *, bool)> queueDroidOrderInfo;
	// Statistics and scores of the game.
	std::function<void(unsigned, uint64_t)> multiStatsAddResearchPerformance;
	std::function<void(unsigned, uint64_t)> multiStatsAddResearchPotential;
	std::function<void(const BASE_OBJECT *, int)> multiStatsCountKill;
	std::function<void(unsigned, unsigned, unsigned)> updateMultiStatsDamage;
	std::function<void(unsigned)> scoreUpdateVar;
	// The game's rules that game control keeps: artefacts, the intelligence messages, the campaign transporter, a
	// tileset's terrain-type overrides, the miscellaneous models and a player's debug mappings.
	std::function<bool(unsigned, unsigned)> pickupArtefact;
	std::function<void(const STRUCTURE *)> technologyGiveAway;
	std::function<MESSAGE *(MESSAGE_TYPE, bool, unsigned)> addMessage;
	std::function<void(MESSAGE *, unsigned)> removeMessage;
	std::function<MESSAGE *(const BASE_OBJECT *, MESSAGE_TYPE, unsigned)> findMessage;
	std::function<VIEW_DATA *(const char *)> getViewData;
	std::function<void(DROID *, int32_t, int32_t)> unloadTransporter;
	std::function<void(DROID *)> moveDroidsToSafety;
	std::function<void(DROID *)> missionMoveTransporterOffWorld;
	std::function<bool(unsigned)> missionDroidsRemaining;
	std::function<bool()> getDroidsToSafetyFlag;
	std::function<bool(int)> loadTerrainTypeMapOverride;
	std::function<iIMDBaseShape *(unsigned)> getDisplayImdFromIndex;
	std::function<bool(uint32_t)> debugMappingsFor;
	std::function<bool()> debugMappingsAllowed;
	// A fault the game survived, sent to the crash reports as a handled event.
	std::function<void(const char *, const char *, const std::string &)> captureHandledCrashReportEvent;
};

ControlHooks &controlHooks();

// The calls; each does nothing, or answers with its default, while its hook is empty. The defaults: no unit is
// sent (SendDroid false), no artefact is taken, no message exists, no units wait for the transporter, a tileset has
// no terrain-type overrides to fail (true), no miscellaneous model is loaded, and no player has debug mappings.
namespace control
{
// Script events: each tells the scripts of what happened at this step (nothing runs scripts without game control).
void triggerEvent(SCRIPT_TRIGGER trigger, BASE_OBJECT *psObj = nullptr);
void triggerEventArea(DROID *psDroid);
void triggerEventSeen(BASE_OBJECT *psViewer, BASE_OBJECT *psSeen);
// Whether a sighting told now could be an event (yes, without game control to say no): when not, telling it does
// nothing, and goes on doing nothing until a script runs.
bool sightingsWanted();
void triggerEventPickup(FEATURE *psFeat, DROID *psDroid);
void triggerEventAttacked(BASE_OBJECT *psVictim, BASE_OBJECT *psAttacker, int lastHit);
void triggerEventDestroyed(BASE_OBJECT *psVictim);
void triggerEventDroidIdle(DROID *psDroid);
void triggerEventDroidBuilt(DROID *psDroid, STRUCTURE *psFactory);
void triggerEventResearched(RESEARCH *psResearch, STRUCTURE *psStruct, int player);
void triggerEventStructBuilt(STRUCTURE *psStruct, DROID *psDroid);
void triggerEventObjectTransfer(BASE_OBJECT *psObj, int oldPlayer);
void triggerEventStructDemolish(STRUCTURE *psStruct, DROID *psDroid);
void triggerEventStructureReady(STRUCTURE *psStruct);
void triggerEventDroidRankGained(DROID *psDroid, int rankNum);
void triggerEventStructureUpgradeStarted(STRUCTURE *psStruct);
// The player's selection changed.
void triggerEventSelected();
void scriptRemoveObjectFromGroups(const BASE_OBJECT *psObj);
// Whether a script asked for the object's removal and it still waits for the end of the step (no: nothing queued).
bool scriptIsObjectQueuedForRemoval(const BASE_OBJECT *psObj);
// Network sends: game actions queued as messages to every player while bMultiMessages is on.
bool SendDroid(const DROID_TEMPLATE *psTemplate, uint32_t x, uint32_t y, uint8_t player, uint32_t id,
               const INITIAL_DROID_ORDERS *initialOrders);
void sendDroidSecondary(const DROID *psDroid, SECONDARY_ORDER sec, SECONDARY_STATE state);
void sendResearchStatusChange(STRUCTURE *psBuilding, uint32_t topicIndex, uint8_t player, bool start);
void sendStructureInfoMessage(STRUCTURE *psStruct, StructureInfoAction action, DROID_TEMPLATE *psTempl = nullptr);
void sendDroidDisembarkMessage(const DROID *psTransporter, const DROID *psDroid);
void queueDroidOrderInfo(DROID *psDroid, const DroidOrderInfo *psOrder, bool add);
// Statistics and scores of the game.
void multiStatsAddResearchPerformance(unsigned player, uint64_t amount);
void multiStatsAddResearchPotential(unsigned player, uint64_t amount);
void multiStatsCountKill(const BASE_OBJECT *psVictim, int attackerPlayer);
void updateMultiStatsDamage(unsigned attacker, unsigned victim, unsigned damage);
void scoreUpdateVar(unsigned index);
// The game's rules that game control keeps: artefacts, the intelligence messages, the campaign transporter, a
// tileset's terrain-type overrides, the miscellaneous models and a player's debug mappings.
bool pickupArtefact(unsigned toPlayer, unsigned fromPlayer);
// In a multiplayer game, what a destroyed structure may leave behind for others to pick up.
void technologyGiveAway(const STRUCTURE *psStruct);
MESSAGE *addMessage(MESSAGE_TYPE msgType, bool proxPos, unsigned player);
void removeMessage(MESSAGE *psDel, unsigned player);
MESSAGE *findMessage(const BASE_OBJECT *psObj, MESSAGE_TYPE type, unsigned player);
VIEW_DATA *getViewData(const char *name);
void unloadTransporter(DROID *psTransporter, int32_t x, int32_t y);
void moveDroidsToSafety(DROID *psTransporter);
void missionMoveTransporterOffWorld(DROID *psTransporter);
bool missionDroidsRemaining(unsigned player);
bool getDroidsToSafetyFlag();
bool loadTerrainTypeMapOverride(int tileset);
iIMDBaseShape *getDisplayImdFromIndex(unsigned index);
bool debugMappingsFor(uint32_t player);
// Whether debug key mappings are allowed at all in this game (false without game control).
bool debugMappingsAllowed();
void captureHandledCrashReportEvent(const char *type, const char *value, const std::string &description);
} // namespace control

// The simulation's calls into game control: each goes to its hook, if start-up installed one.
#include "objects/controlhooks.h"

#include "src/objects/hookcalls.h"

using hookcall::ask;
using hookcall::tell;

// Forwards the simulation's calls to the std::function fields of one process-wide table, which
// controlHooks() returns by reference, so installing a hook writes to the same object that the
// calls read. Functions without a result go through tell; those with one go through ask, whose
// second argument is the answer for an empty hook. The field is read afresh on each call, so a
// hook installed or replaced later takes effect from the next call. A new call needs a field, a
// declaration and a forwarder, and, if it returns something, a default the simulation can carry on
// with.
ControlHooks &controlHooks()
{
	// Built on the first call, so the table can be used even while other static objects are still
	// being set up.
	static ControlHooks hooks;
	return hooks;
}

namespace control
{
// psObj is null when the caller leaves it out, so the installed hook has to accept a trigger
// without an object.
void triggerEvent(SCRIPT_TRIGGER trigger, BASE_OBJECT *psObj)
{
	tell(controlHooks().triggerEvent, trigger, psObj);
}
void triggerEventArea(DROID *psDroid)
{
	tell(controlHooks().triggerEventArea, psDroid);
}
// sightingsWanted also tests this hook, so leaving it empty turns sightings off as a whole.
void triggerEventSeen(BASE_OBJECT *psViewer, BASE_OBJECT *psSeen)
{
	tell(controlHooks().triggerEventSeen, psViewer, psSeen);
}
// Three cases: without a triggerEventSeen hook the answer is false and the second hook is not
// asked; with that hook alone the default true keeps sightings coming; with both, the
// sightingsWanted hook decides.
bool sightingsWanted()
{
	// With no one to tell, no sighting is wanted.
	return controlHooks().triggerEventSeen && ask(controlHooks().sightingsWanted, true);
}
void triggerEventPickup(FEATURE *psFeat, DROID *psDroid)
{
	tell(controlHooks().triggerEventPickup, psFeat, psDroid);
}
void triggerEventAttacked(BASE_OBJECT *psVictim, BASE_OBJECT *psAttacker, int lastHit)
{
	tell(controlHooks().triggerEventAttacked, psVictim, psAttacker, lastHit);
}
void triggerEventDestroyed(BASE_OBJECT *psVictim)
{
	tell(controlHooks().triggerEventDestroyed, psVictim);
}
void triggerEventDroidIdle(DROID *psDroid)
{
	tell(controlHooks().triggerEventDroidIdle, psDroid);
}
void triggerEventDroidBuilt(DROID *psDroid, STRUCTURE *psFactory)
{
	tell(controlHooks().triggerEventDroidBuilt, psDroid, psFactory);
}
void triggerEventResearched(RESEARCH *psResearch, STRUCTURE *psStruct, int player)
{
	tell(controlHooks().triggerEventResearched, psResearch, psStruct, player);
}
void triggerEventStructBuilt(STRUCTURE *psStruct, DROID *psDroid)
{
	tell(controlHooks().triggerEventStructBuilt, psStruct, psDroid);
}
void triggerEventObjectTransfer(BASE_OBJECT *psObj, int oldPlayer)
{
	tell(controlHooks().triggerEventObjectTransfer, psObj, oldPlayer);
}
void triggerEventStructDemolish(STRUCTURE *psStruct, DROID *psDroid)
{
	tell(controlHooks().triggerEventStructDemolish, psStruct, psDroid);
}
void triggerEventStructureReady(STRUCTURE *psStruct)
{
	tell(controlHooks().triggerEventStructureReady, psStruct);
}
void triggerEventDroidRankGained(DROID *psDroid, int rankNum)
{
	tell(controlHooks().triggerEventDroidRankGained, psDroid, rankNum);
}
void triggerEventStructureUpgradeStarted(STRUCTURE *psStruct)
{
	tell(controlHooks().triggerEventStructureUpgradeStarted, psStruct);
}
void triggerEventSelected()
{
	tell(controlHooks().triggerEventSelected);
}
void scriptRemoveObjectFromGroups(const BASE_OBJECT *psObj)
{
	tell(controlHooks().scriptRemoveObjectFromGroups, psObj);
}
bool scriptIsObjectQueuedForRemoval(const BASE_OBJECT *psObj)
{
	return ask(controlHooks().scriptIsObjectQueuedForRemoval, false, psObj);
}
bool SendDroid(const DROID_TEMPLATE *psTemplate, uint32_t x, uint32_t y, uint8_t player, uint32_t id,
               const INITIAL_DROID_ORDERS *initialOrders)
{
	// x, y, player and id are all integers that convert to one another without an error, so their
	// order must be checked against the hook's signature by eye.
	return ask(controlHooks().SendDroid, false, psTemplate, x, y, player, id, initialOrders);
}
void sendDroidSecondary(const DROID *psDroid, SECONDARY_ORDER sec, SECONDARY_STATE state)
{
	tell(controlHooks().sendDroidSecondary, psDroid, sec, state);
}
void sendResearchStatusChange(STRUCTURE *psBuilding, uint32_t topicIndex, uint8_t player, bool start)
{
	tell(controlHooks().sendResearchStatusChange, psBuilding, topicIndex, player, start);
}
void sendStructureInfoMessage(STRUCTURE *psStruct, StructureInfoAction action, DROID_TEMPLATE *psTempl)
{
	tell(controlHooks().sendStructureInfoMessage, psStruct, action, psTempl);
}
void sendDroidDisembarkMessage(const DROID *psTransporter, const DROID *psDroid)
{
	// Both arguments have the same type: the transporter goes first, the unit leaving it second.
	tell(controlHooks().sendDroidDisembarkMessage, psTransporter, psDroid);
}
// psOrder belongs to the caller, so a hook that keeps the order beyond this call needs its own
// copy.
void queueDroidOrderInfo(DROID *psDroid, const DroidOrderInfo *psOrder, bool add)
{
	tell(controlHooks().queueDroidOrderInfo, psDroid, psOrder, add);
}
void multiStatsAddResearchPerformance(unsigned player, uint64_t amount)
{
	tell(controlHooks().multiStatsAddResearchPerformance, player, amount);
}
void multiStatsAddResearchPotential(unsigned player, uint64_t amount)
{
	tell(controlHooks().multiStatsAddResearchPotential, player, amount);
}
void multiStatsCountKill(const BASE_OBJECT *psVictim, int attackerPlayer)
{
	tell(controlHooks().multiStatsCountKill, psVictim, attackerPlayer);
}
void updateMultiStatsDamage(unsigned attacker, unsigned victim, unsigned damage)
{
	// Three unsigned values in a row: attacker, victim, damage. The compiler would accept them
	// swapped.
	tell(controlHooks().updateMultiStatsDamage, attacker, victim, damage);
}
void scoreUpdateVar(unsigned index)
{
	tell(controlHooks().scoreUpdateVar, index);
}
bool pickupArtefact(unsigned toPlayer, unsigned fromPlayer)
{
	// The receiving player comes first, the one losing the artefact second.
	return ask(controlHooks().pickupArtefact, false, toPlayer, fromPlayer);
}
void technologyGiveAway(const STRUCTURE *psStruct)
{
	tell(controlHooks().technologyGiveAway, psStruct);
}
// Callers must test the result before filling it in, since it is null while no hook is installed.
MESSAGE *addMessage(MESSAGE_TYPE msgType, bool proxPos, unsigned player)
{
	return ask(controlHooks().addMessage, nullptr, msgType, proxPos, player);
}
void removeMessage(MESSAGE *psDel, unsigned player)
{
	tell(controlHooks().removeMessage, psDel, player);
}
// Null stands both for no matching message and for no hook; a caller cannot tell the two apart.
MESSAGE *findMessage(const BASE_OBJECT *psObj, MESSAGE_TYPE type, unsigned player)
{
	return ask(controlHooks().findMessage, nullptr, psObj, type, player);
}
VIEW_DATA *getViewData(const char *name)
{
	return ask(controlHooks().getViewData, nullptr, name);
}
void unloadTransporter(DROID *psTransporter, int32_t x, int32_t y)
{
	tell(controlHooks().unloadTransporter, psTransporter, x, y);
}
void moveDroidsToSafety(DROID *psTransporter)
{
	tell(controlHooks().moveDroidsToSafety, psTransporter);
}
void missionMoveTransporterOffWorld(DROID *psTransporter)
{
	tell(controlHooks().missionMoveTransporterOffWorld, psTransporter);
}
bool missionDroidsRemaining(unsigned player)
{
	return ask(controlHooks().missionDroidsRemaining, false, player);
}
bool getDroidsToSafetyFlag()
{
	return ask(controlHooks().getDroidsToSafetyFlag, false);
}
// The default is true because false would read as a failed load, while having nothing to override
// counts as success.
bool loadTerrainTypeMapOverride(int tileset)
{
	return ask(controlHooks().loadTerrainTypeMapOverride, true, tileset);
}
iIMDBaseShape *getDisplayImdFromIndex(unsigned index)
{
	return ask(controlHooks().getDisplayImdFromIndex, nullptr, index);
}
// Asks about one player, while debugMappingsAllowed asks about the game as a whole; they are
// separate hooks, and neither forwarder consults the other.
bool debugMappingsFor(uint32_t player)
{
	return ask(controlHooks().debugMappingsFor, false, player);
}

bool debugMappingsAllowed()
{
	return ask(controlHooks().debugMappingsAllowed, false);
}
// description is passed by reference, so a hook that sends the report later has to copy the text
// during the call.
void captureHandledCrashReportEvent(const char *type, const char *value, const std::string &description)
{
	tell(controlHooks().captureHandledCrashReportEvent, type, value, description);
}
} // namespace control

// Game control's answers to the simulation, installed once at start-up.
#include "src/main/controlhooks.h"

#include "src/data/miscimd.h"
#include "src/multiplay/debugmappings.h"
#include "src/mission/message.h"
#include "src/mission/scores.h"
#include "src/mission/transporter.h"
#include "src/mission/viewdata.h"
#include "src/multiplay/artefacts.h"
#include "src/multiplay/droidinfo.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/multiplay/unitmessages.h"
#include "src/objects/controlhooks.h"
#include "src/save/terrainoverride.h"
#include "src/script/api/apiremoval.h"
#include "src/script/objectevents.h"
#include "src/script/researchevents.h"
#include "src/script/scriptevents.h"
#include "src/script/scriptmanager.h"
#include "src/services/crashhandling.h"

// Fills the shared hook table through which the simulation reaches scripts, network messages,
// statistics, scores, messages and transporters without calling them directly. Control runs from
// simulation code through a hook into the function behind it, and results, where there are any,
// travel back the same way. The lambdas capture nothing and keep no state, so each call acts on
// whatever the target holds at that moment. Nearly all pass their arguments on unchanged; the
// debug-mapping query combines two answers and the crash report adds fixed arguments. The table
// must be filled before simulation code uses a hook.
void installControlHooks()
{
	// Bound as a reference: assigning to a copy would leave the shared table as it was.
	ControlHooks &hooks = controlHooks();
	// Inside the body the bare name means the free function, not the member of the same name, so
	// the call cannot come back to the hook.
	hooks.triggerEvent = [](SCRIPT_TRIGGER trigger, BASE_OBJECT *psObj) { triggerEvent(trigger, psObj); };
	hooks.triggerEventArea = [](DROID *psDroid) { triggerEventArea(psDroid); };
	hooks.triggerEventSeen = [](BASE_OBJECT *psViewer, BASE_OBJECT *psSeen) { triggerEventSeen(psViewer, psSeen); };
	// A query, unlike the event hooks around it: the answer has to be returned to the simulation.
	hooks.sightingsWanted = [] { return sightingsWanted(); };
	hooks.triggerEventPickup = [](FEATURE *psFeat, DROID *psDroid) { triggerEventPickup(psFeat, psDroid); };
	hooks.triggerEventAttacked = [](BASE_OBJECT *psVictim, BASE_OBJECT *psAttacker, int lastHit)
	{ triggerEventAttacked(psVictim, psAttacker, lastHit); };
	hooks.triggerEventDestroyed = [](BASE_OBJECT *psVictim) { triggerEventDestroyed(psVictim); };
	hooks.triggerEventDroidIdle = [](DROID *psDroid) { triggerEventDroidIdle(psDroid); };
	// The order of the pair differs between events: droid then factory here, structure then droid
	// in triggerEventStructBuilt.
	hooks.triggerEventDroidBuilt = [](DROID *psDroid, STRUCTURE *psFactory)
	{ triggerEventDroidBuilt(psDroid, psFactory); };
	hooks.triggerEventResearched = [](RESEARCH *psResearch, STRUCTURE *psStruct, int player)
	{ triggerEventResearched(psResearch, psStruct, player); };
	hooks.triggerEventStructBuilt = [](STRUCTURE *psStruct, DROID *psDroid)
	{ triggerEventStructBuilt(psStruct, psDroid); };
	hooks.triggerEventObjectTransfer = [](BASE_OBJECT *psObj, int oldPlayer)
	{ triggerEventObjectTransfer(psObj, oldPlayer); };
	hooks.triggerEventStructDemolish = [](STRUCTURE *psStruct, DROID *psDroid)
	{ triggerEventStructDemolish(psStruct, psDroid); };
	hooks.triggerEventStructureReady = [](STRUCTURE *psStruct) { triggerEventStructureReady(psStruct); };
	hooks.triggerEventDroidRankGained = [](DROID *psDroid, int rankNum)
	{ triggerEventDroidRankGained(psDroid, rankNum); };
	hooks.triggerEventStructureUpgradeStarted = [](STRUCTURE *psStruct)
	{ triggerEventStructureUpgradeStarted(psStruct); };
	hooks.triggerEventSelected = [] { triggerEventSelected(); };
	hooks.scriptRemoveObjectFromGroups = [](const BASE_OBJECT *psObj) { scriptRemoveObjectFromGroups(psObj); };
	// Objects that scripts delete stay in place until the step that ran the script is over. In
	// between, this query is how the simulation can tell that an object is already due to go.
	hooks.scriptIsObjectQueuedForRemoval = [](const BASE_OBJECT *psObj)
	{ return vxapi::scriptIsObjectQueuedForRemoval(psObj); };
	// The player is eight bits wide here but a full unsigned in the statistics hooks, so a number
	// such as 256 would arrive as 0.
	hooks.SendDroid = [](const DROID_TEMPLATE *psTemplate, uint32_t x, uint32_t y, uint8_t player, uint32_t id,
	                     const INITIAL_DROID_ORDERS *initialOrders)
	{ return SendDroid(psTemplate, x, y, player, id, initialOrders); };
	hooks.sendDroidSecondary = [](const DROID *psDroid, SECONDARY_ORDER sec, SECONDARY_STATE state)
	{ sendDroidSecondary(psDroid, sec, state); };
	hooks.sendResearchStatusChange = [](STRUCTURE *psBuilding, uint32_t topicIndex, uint8_t player, bool start)
	{ sendResearchStatusChange(psBuilding, topicIndex, player, start); };
	hooks.sendStructureInfoMessage = [](STRUCTURE *psStruct, StructureInfoAction action, DROID_TEMPLATE *psTempl)
	{ sendStructureInfoMessage(psStruct, action, psTempl); };
	hooks.sendDroidDisembarkMessage = [](const DROID *psTransporter, const DROID *psDroid)
	{ sendDroidDisembarkMessage(psTransporter, psDroid); };
	hooks.queueDroidOrderInfo = [](DROID *psDroid, const DroidOrderInfo *psOrder, bool add)
	{ queueDroidOrderInfo(psDroid, psOrder, add); };
	// The amount is 64 bits wide on its whole way, so values above 4294967295 are not cut off.
	hooks.multiStatsAddResearchPerformance = [](unsigned player, uint64_t amount)
	{ multiStatsAddResearchPerformance(player, amount); };
	hooks.multiStatsAddResearchPotential = [](unsigned player, uint64_t amount)
	{ multiStatsAddResearchPotential(player, amount); };
	hooks.multiStatsCountKill = [](const BASE_OBJECT *psVictim, int attackerPlayer)
	{ multiStatsCountKill(psVictim, attackerPlayer); };
	// The attacker comes first, whereas multiStatsCountKill takes the victim first. All three
	// parameters are unsigned, so swapped arguments would compile unnoticed.
	hooks.updateMultiStatsDamage = [](unsigned attacker, unsigned victim, unsigned damage)
	{ updateMultiStatsDamage(attacker, victim, damage); };
	hooks.scoreUpdateVar = [](unsigned index) { scoreUpdateVar(index); };
	// Receiver first, then the player it comes from; both are plain unsigned numbers, so the
	// compiler cannot catch a swap.
	hooks.pickupArtefact = [](unsigned toPlayer, unsigned fromPlayer) { return pickupArtefact(toPlayer, fromPlayer); };
	hooks.technologyGiveAway = [](const STRUCTURE *psStruct) { technologyGiveAway(psStruct); };
	hooks.addMessage = [](MESSAGE_TYPE msgType, bool proxPos, unsigned player)
	{ return addMessage(msgType, proxPos, player); };
	hooks.removeMessage = [](MESSAGE *psDel, unsigned player) { removeMessage(psDel, player); };
	hooks.findMessage = [](const BASE_OBJECT *psObj, MESSAGE_TYPE type, unsigned player)
	{ return findMessage(psObj, type, player); };
	hooks.getViewData = [](const char *name) { return getViewData(name); };
	hooks.unloadTransporter = [](DROID *psTransporter, int32_t x, int32_t y)
	{ unloadTransporter(psTransporter, x, y); };
	hooks.moveDroidsToSafety = [](DROID *psTransporter) { moveDroidsToSafety(psTransporter); };
	hooks.missionMoveTransporterOffWorld = [](DROID *psTransporter) { missionMoveTransporterOffWorld(psTransporter); };
	hooks.missionDroidsRemaining = [](unsigned player) { return missionDroidsRemaining(player); };
	hooks.getDroidsToSafetyFlag = []() { return getDroidsToSafetyFlag(); };
	hooks.loadTerrainTypeMapOverride = [](int tileset) { return loadTerrainTypeMapOverride(tileset); };
	hooks.getDisplayImdFromIndex = [](unsigned index) { return getDisplayImdFromIndex(index); };
	hooks.debugMappingsFor = [](uint32_t player)
	{
		// Fetched anew on each call, so a permission or a player's wish that changes during the
		// game counts from the next query on.
		const DebugInputManager &debugManager = debugInputManager();
		// Both must hold. If player 3 wants the mappings but they are not allowed, the answer is
		// false and the player's wish is not even looked up.
		return debugManager.debugMappingsAllowed() && debugManager.getPlayerWantsDebugMappings(player);
	};
	// The game-wide half of the check above, for callers that have no particular player in mind.
	hooks.debugMappingsAllowed = []() { return debugInputManager().debugMappingsAllowed(); };
	// The caller chooses only type, value and description; the last three arguments are fixed here
	// and are the same for each report sent through this hook.
	hooks.captureHandledCrashReportEvent = [](const char *type, const char *value, const std::string &description)
	{ captureCrashReportEvent(type, value, description, true, true, nullptr); };
}

// How the game tells its scripts what happens: the trigger functions, each choosing the script instances
// that receive an event and calling their handlers.
#pragma once

#include "objects/scripttrigger.h"
#include "script/objectevents.h"
#include "script/researchevents.h"

#include <cstdint>

struct FEATURE;
struct DROID_TEMPLATE;

bool triggerEvent(SCRIPT_TRIGGER trigger, BASE_OBJECT *psObj = nullptr);
// With a save-and-quit target on the command line: saves the game there and asks the program to end (exit code 0,
// or 1 when the save failed). Runs when a level has started and when a loaded game's load has ended.
void saveAndQuitIfAsked();
bool triggerEventPlayerLeft(int player);
bool triggerEventCheatMode(bool cheatMode);
bool triggerEventDroidIdle(DROID *psDroid);
bool triggerEventDroidBuilt(DROID *psDroid, STRUCTURE *psFactory);
bool triggerEventStructBuilt(STRUCTURE *psStruct, DROID *psDroid);
bool triggerEventStructDemolish(STRUCTURE *psStruct, DROID *psDroid);
bool triggerEventStructureReady(STRUCTURE *psStruct);
bool triggerEventStructureUpgradeStarted(STRUCTURE *psStruct);
// Gives no event when there is no attacker or the victim was hit less than a second ago.
bool triggerEventAttacked(BASE_OBJECT *psVictim, BASE_OBJECT *psAttacker, int lastHit);
bool triggerEventPickup(FEATURE *psFeat, DROID *psDroid);
bool triggerEventChat(int from, int to, const char *message);
bool triggerEventQuickChat(int from, int to, int messageEnum, bool teamSpecific);
bool triggerEventBeacon(int from, int to, const char *message, int x, int y);
bool triggerEventBeaconRemoved(int from, int to);
// The selection changed: one eventSelectionChanged per instance at the next script update.
bool triggerEventSelected();
bool triggerEventDesignCreated(DROID_TEMPLATE *psTemplate);
bool triggerEventAllianceOffer(uint8_t from, uint8_t to);
bool triggerEventAllianceAccepted(uint8_t from, uint8_t to);
bool triggerEventAllianceBroken(uint8_t from, uint8_t to);
bool triggerEventSyncRequest(int from, int reqId, int x, int y, BASE_OBJECT *psObj, BASE_OBJECT *psObj2);

// Unit experience and ranks, commander range, VTOL ammunition and rearming, reload display, sensor pairing
// and weapon mount and muzzle positions.
#pragma once

#include <cstdint>

#include "objects/baseobject.h"

struct DROID;
struct STRUCTURE;

unsigned getDroidLevel(uint32_t experience, uint8_t player, uint8_t brainComponent);
unsigned droidRankOf(const DROID *psDroid);
unsigned droidEffectiveLevel(const DROID *psDroid, bool checkRange);
const char *droidRankName(const DROID *psDroid);
unsigned countDroidsAtLevel(unsigned player, unsigned level);
void droidIncreaseExperience(DROID *psDroid, uint32_t experienceInc);
void droidGainKillExperience(DROID *psDroid);
bool droidWithinCommanderRange(const DROID *psDroid);
uint16_t getNumAttackRuns(const DROID *psDroid, int weaponSlot);
bool vtolEmpty(const DROID *psDroid);
bool vtolFull(const DROID *psDroid);
bool vtolHappy(const DROID *psDroid);
void fillVtolDroid(DROID *psDroid);
void updateVtolAttackRun(DROID *psDroid, int weaponSlot);
bool allVtolsRearmed(const DROID *psDroid);
bool vtolReadyToRearm(const DROID *psDroid, const STRUCTURE *psStruct);
void assignVTOLPad(DROID *psDroid, STRUCTURE *psStruct);
// Percent of the weapon's reload done (100 ready), -1 when no bar applies; units and buildings.
int calcDroidReloadState(const BASE_OBJECT *psObj, const WEAPON *psWeapon, int weaponSlot);
int getRecoil(const WEAPON &weapon);
bool droidSensorDroidWeapon(const BASE_OBJECT *psObj, const DROID *psDroid);
bool droidIsCBSensor(const DROID *psDroid);
bool droidIsStandardSensor(const DROID *psDroid);
bool electronicDroid(const DROID *psDroid);
bool calcDroidMuzzleBaseLocation(const DROID *psDroid, Vector3i *muzzle, int weaponSlot);
bool calcDroidMuzzleLocation(const DROID *psDroid, Vector3i *muzzle, int weaponSlot);

// Commander services: whether the unit is led by a commander, and that commander's level.
bool hasCommander(const DROID *psDroid);
unsigned cmdGetCommanderLevel(const DROID *psDroid);

// Script events about world objects.
#pragma once

struct BASE_OBJECT;
struct DROID;

bool triggerEventDestroyed(BASE_OBJECT *psVictim);
// An object leaves the game or changes owner: it leaves every script group and its timers go.
void scriptRemoveObjectFromGroups(const BASE_OBJECT *psObj);
bool triggerEventObjectTransfer(BASE_OBJECT *psObj, int oldPlayer);
bool triggerEventDroidRankGained(DROID *psDroid, int rankNum);

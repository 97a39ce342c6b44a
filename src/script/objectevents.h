// Script events about world objects.
#pragma once

struct BASE_OBJECT;

bool triggerEventDestroyed(BASE_OBJECT *psVictim);
void scriptRemoveObjectFromGroups(const BASE_OBJECT *psObj);
void triggerEventObjectTransfer(BASE_OBJECT *psObj, int oldPlayer);
struct DROID;
void triggerEventDroidRankGained(DROID *psDroid, int rankNum);

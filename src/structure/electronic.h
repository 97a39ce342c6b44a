// Electronic take-over, handing structures to other players, and the rewards of losing rewarding buildings.
#pragma once

#include <cstdint>

struct BASE_OBJECT;
struct STRUCTURE;

// One electronic hit; true when the attacker should stop attacking this target.
bool electronicDamage(BASE_OBJECT *psTarget, BASE_OBJECT *psAttacker, unsigned damage, uint8_t attackPlayer,
                      bool teleportCapture);
// Whether electronic weapons may target the structure.
bool validStructResistance(const STRUCTURE *psStruct);
// Hands the structure over; in multiplayer games the same record changes owner and the result is null.
STRUCTURE *giftSingleStructure(STRUCTURE *psStructure, uint8_t attackPlayer, bool electronic);
void hqReward(uint8_t losingPlayer, uint8_t rewardPlayer);
void factoryReward(uint8_t losingPlayer, uint8_t rewardPlayer);
void repairFacilityReward(uint8_t losingPlayer, uint8_t rewardPlayer);
void transferFixupFunctionality(STRUCTURE *psBuilding, uint8_t previousOwner);

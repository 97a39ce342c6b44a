// Delivery points of factories and repair facilities: positions, numbers per player and kind, owners.
#pragma once

#include <cstdint>

struct FLAG_POSITION;
struct FUNCTIONALITY;
struct STRUCTURE;

constexpr int NUM_FACTORY_TYPES = 3;
constexpr int NUM_FLAG_TYPES = 4;
constexpr uint8_t REPAIR_FLAG = 3;

// Moves the flag to the tile of (x, y); with check, to the nearest tile a structure could stand on.
void setAssemblyPoint(FLAG_POSITION *psAssemblyPoint, int32_t x, int32_t y, unsigned player, bool check);
// Gives a new structure's flag the lowest free number of its kind (repair facilities all take 0).
void setFlagPositionInc(FUNCTIONALITY *pFunctionality, unsigned player, uint8_t factoryType);
FLAG_POSITION *factoryDeliveryPoint(const STRUCTURE *psStruct);
STRUCTURE *findDeliveryPointOwner(const FLAG_POSITION *psFlag);
void checkDeliveryPoints(uint32_t saveVersion);
// 0 factory, 1 cyborg factory, 2 VTOL factory, 3 repair facility; -1 for other kinds.
int structureFlagType(const STRUCTURE *psStruct);

// Factory numbers in use per player and kind.
void resetFactoryNumbers();
void rebuildFactoryNumbers();
void releaseFactoryNumber(unsigned player, uint8_t factoryType, uint8_t number);
bool factoryNumberInUse(unsigned player, uint8_t factoryType, unsigned number);
unsigned factoryNumbersInUseCount(unsigned player, uint8_t factoryType);

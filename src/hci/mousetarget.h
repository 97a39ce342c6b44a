// What the current selection is (by its most significant unit), what lies under the pointer, and the cursor
// the pair chooses.
#pragma once

#include <cstdint>

struct BASE_OBJECT;
struct DROID;
struct STRUCTURE_STATS;

enum SelectionClass
{
	SEL_CONSTRUCT = 0,
	SEL_DIRECT = 1,
	SEL_INDIRECT = 2,
	SEL_SENSOR = 4,
	SEL_ECM = 5,
	SEL_COMMAND = 8,
	SEL_TRANSPORTER = 10,
	SEL_DEMOLISH = 12,
	SEL_REPAIR = 13,
	SEL_NONE = 14,
};

enum MouseTarget
{
	TARGET_TERRAIN = 0,
	TARGET_RESOURCE = 1,
	TARGET_BLOCKED = 2,
	TARGET_OWN_STRUCT_DAMAGED = 5,
	TARGET_OWN_STRUCT = 6,
	TARGET_OWN_STRUCT_INCOMPLETE = 7,
	TARGET_REPAIR_FACILITY = 8,
	TARGET_REPAIR_FACILITY_DAMAGED = 9,
	TARGET_ENEMY_STRUCT = 10,
	TARGET_TRANSPORTER = 11,
	TARGET_OWN_DROID = 12,
	TARGET_OWN_DROID_DAMAGED = 13,
	TARGET_ENEMY_DROID = 14,
	TARGET_COMMANDER = 15,
	TARGET_PICKUP = 16,
	TARGET_DAMAGEABLE_FEATURE = 17,
	TARGET_OWN_SENSOR = 18,
	TARGET_FRIENDLY_DROID = 20,
	TARGET_SENSOR_STRUCT = 21,
	TARGET_SENSOR_STRUCT_DAMAGED = 22,
};

SelectionClass establishSelection(unsigned player);
MouseTarget classifyMouseTarget(BASE_OBJECT **object);
bool vtolDroidSelected(unsigned player);
void chooseWorldCursor();
// The first oil derrick stats when the selected player may build them, else null.
STRUCTURE_STATS *availableResourceExtractor();
// Whether the object's owner is the player or allied with it.
bool objectAlliedWith(const BASE_OBJECT *object, unsigned player);

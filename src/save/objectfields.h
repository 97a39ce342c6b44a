// Fields that every saved or placed object shares: base fields, health, player, and references to other objects.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

struct BASE_OBJECT;
struct WEAPON;

// The player slot of a map package's player number; -1 is the scavenger slot.
int RemapVxMapPlayerNumber(int8_t mapPlayer);

// Writes "id", "player", "health", "position", "rotation" and the other base fields into the record.
void writeSaveObject(nlohmann::json &record, const BASE_OBJECT *psObj);
// Reads the base fields the loaders do not create the object from (death, visibility, animation, hits, birth).
void loadSaveObject(const nlohmann::json &record, BASE_OBJECT *psObj);
// Body points of the record: absolute, or "N%" of maxBody; maxBody when the record has none.
int healthValue(const nlohmann::json &record, int maxBody);
// The owning player of the record: "player" (a slot or "scavenger"), else "startpos".
int getPlayer(const nlohmann::json &record);
void setPlayerJSON(nlohmann::json &record, int player);
// A reference to another object under keys "<prefix>/id", "/player" and "/type"; nothing for a dead object.
void setIniBaseObject(nlohmann::json &record, const std::string &prefix, const BASE_OBJECT *psObj);
// The referenced object, or null (with a message when the reference is present but cannot be resolved).
BASE_OBJECT *getIniBaseObject(const nlohmann::json &record, const std::string &prefix);
// The object a saved reference names by id, player and kind; null when there is none.
BASE_OBJECT *savedObjectLookup(int64_t id, int64_t player, int64_t kind);
struct STRUCTURE_STATS;
// The structure stats named under "<prefix>/stats", or null (with a message when the name is unknown).
STRUCTURE_STATS *getIniStructureStats(const nlohmann::json &record, const std::string &prefix);
// "ammo/N", "lastFired/N", "shotsFired/N" and "rotation/N" of every slot that holds a weapon.
void writeWeaponSlots(nlohmann::json &record, const WEAPON *weapons, unsigned count);
void readWeaponSlots(const nlohmann::json &record, WEAPON *weapons, unsigned count);
// Lenient member look-ups for object records.
int64_t recordInt(const nlohmann::json &record, const char *key, int64_t fallback);
std::string recordText(const nlohmann::json &record, const char *key);
// A list of count numbers; zeros for a missing one, and for one that is no list of count numbers (logged).
void recordNumbers(const nlohmann::json &record, const char *key, int32_t *out, size_t count);
// A three-element list, as recordNumbers.
void recordTriple(const nlohmann::json &record, const char *key, int32_t out[3]);
// A flag a save writes only when it is set: a record without the key has it unset.
bool savedFlag(const nlohmann::json &record, const char *key);
// The record's "id" to make its object with; 0 (make a new one) when it has none that fits; a new id past every
// saved one when an object of the load already has it (logged; references to the id then find the first).
uint32_t savedObjectId(const nlohmann::json &record, const char *fileName);

// Called for each record of a long load: every so many records, whether the program was asked to quit meanwhile
// (a signal, the window closed); the load then stops, logged once, and the quit goes ahead.
bool loadStoppedByQuit(size_t record);

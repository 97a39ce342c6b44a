// Sound ids of the built-in effect table, by file name.
#pragma once

// No sound: a name that is not in the fixed table.
constexpr int NO_SOUND = -1;
// The number of fixed ids (0 to 356); other registered tracks get ids from here upward.
constexpr int ID_MAX_SOUND = 357;

// Fixed ids that code plays by number.
enum INGAMEAUDIO : int
{
	ID_SOUND_BEEP1 = 0,                      // "beep1.ogg": research put on hold
	ID_SOUND_BEEP3 = 2,                      // "beep3.ogg": a widget highlighted
	ID_SOUND_BEEP4 = 3,                      // "beep4.ogg": a widget clicked, an order acknowledged
	ID_SOUND_BEEP5 = 4,                      // "beep5.ogg": a page or zoom step
	ID_SOUND_BUILD_FAIL = 7,                 // "beep8.ogg": the error beep
	ID_SOUND_STRUCTURE_COMPLETED = 15,       // "pcv336.ogg": a structure of the local player completed
	ID_SOUND_RESOURCE_HERE = 22,             // "pcv344.ogg": an oil resource seen or its marker opened
	ID_SOUND_RESEARCH_COMPLETED = 35,        // "pcv357.ogg": a minor research topic completed
	ID_SOUND_MAJOR_RESEARCH = 36,            // "pcv358.ogg": a major research topic completed
	ID_SOUND_UNIT_PRODUCED = 45,             // "pcv367.ogg": a factory of the local player put out a unit
	ID_SOUND_ARTEFACT_FOUND = 55,            // "pcv377.ogg": an artefact seen
	ID_SOUND_UNIT_DESTROYED = 78,            // "pcv400.ogg": the local player lost a unit
	ID_SOUND_ASSIGNED_TO_SENSOR = 81,        // "pcv403.ogg": a unit assigned to a sensor
	ID_SOUND_ASSIGNED_TO_COUNTER_RADAR = 83, // "pcv405.ogg": a unit assigned to a counter-battery sensor
	ID_SOUND_ASSIGNED_TO_COMMANDER = 113,    // "pcv435.ogg": a unit assigned to a commander
	ID_SOUND_TRANSPORT_LANDING = 120,        // "pcv442.ogg": reinforcements landing
	ID_SOUND_GROUP_0 = 166,                  // "0.ogg" to "9.ogg": the group numbers spoken
	ID_SOUND_REPORTING = 176,                // "reprting.ogg"
	ID_SOUND_RADIOCLICK_1 = 199,             // "radclik1.ogg" to "radclik6.ogg"
	ID_SOUND_COLL_DIE = 238,                 // "col018a.ogg"
	ID_SOUND_HOWITZER_FLIGHT = 251,          // "hwtzflgt.ogg": a howitzer shell in flight
	ID_SOUND_CONSTRUCTION_LOOP = 265,        // "bldloop.ogg": a builder at work
	ID_SOUND_LASSAT_READY = 354,             // "uplink.ogg": the laser satellite can fire again
	ID_SOUND_EXPLOSION = 272,                // "lrgexpl.ogg": a unit, structure or feature destroyed
	ID_SOUND_RICOCHET_1 = 274,               // "richet1.ogg"; "richet2.ogg" and "richet3.ogg" follow
	ID_SOUND_BARB_SQUISH = 277,              // "squish.ogg": a person killed
	ID_SOUND_BUILDING_FALL = 278,            // "bldfall.ogg": a tall building collapses
	ID_SOUND_BLIMP_FLIGHT = 283,             // "tflight.ogg": a transporter in flight
	ID_SOUND_BLIMP_LAND = 285,               // "tland.ogg"
	ID_SOUND_BLIMP_TAKE_OFF = 286,           // "tstart.ogg"
	ID_SOUND_TREAD = 290,                    // "tread.ogg": wheels and tracks moving
	ID_SOUND_CYBORG_MOVE = 294,              // "cyber-move.ogg"
	ID_SOUND_SCREAM_1 = 302,                 // the first of three screams of a burning person
	ID_SOUND_LAUGH1 = 338,                   // "laugh1.ogg"
};

// The fixed id of a sound file name (0 to 356), or NO_SOUND when the name is not in the table.
int audioID_GetIDFromStr(const char *fileName);
// The file name of a fixed id, or null outside the table.
const char *audioID_GetFileName(int id);

// Stats records: the rule data a data file defines by text key, with kinds, component classes and enumerations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Defines the records of the component tables and the enumerations they use. Each component type
// builds on BASE_STATS for identity, on COMPONENT_STATS for the values shared by components, and
// on ComponentWithUpgrades for its file values and the copies for each player. Code that knows
// only a COMPONENT_STATS pointer reaches the hit point values through two virtual methods, while
// other upgradeable values need the concrete type. Models are held as plain pointers, which the
// records don't free.
struct iIMDBaseShape;

// Sizes the upgrade arrays, so valid player numbers are 0 to 10.
constexpr int MAX_PLAYERS_STATS = 11; // same as MAX_PLAYERS; the stats headers stand alone

// Selects the kind part of a ref; the inverse mask gives the index.
constexpr uint32_t STAT_MASK = 0xFFFF0000;
// Each value leaves the lower 16 bits clear, so a kind and an index combine without overlap:
// STAT_BODY with index 5 is 0x10005.
enum StatsKind : uint32_t
{
	STAT_BODY = 0x10000,
	STAT_BRAIN = 0x20000,
	STAT_PROPULSION = 0x40000,
	STAT_SENSOR = 0x50000,
	STAT_ECM = 0x60000,
	STAT_REPAIR = 0x80000,
	STAT_WEAPON = 0xA0000,
	STAT_RESEARCH = 0xB0000,
	STAT_TEMPLATE = 0xC0000,
	STAT_STRUCTURE = 0xD0000,
	STAT_CONSTRUCT = 0xF0000,
	STAT_FEATURE = 0x100000,
};

// The order differs from StatsKind: the sensor kind comes before ECM there but after it here.
// Converting needs statsCompType, not arithmetic. COMP_NUMCOMPONENTS is both the count and the
// mark for no component.
enum COMPONENT_TYPE : int32_t
{
	COMP_BODY,
	COMP_BRAIN,
	COMP_PROPULSION,
	COMP_REPAIRUNIT,
	COMP_ECM,
	COMP_SENSOR,
	COMP_CONSTRUCT,
	COMP_WEAPON,
	COMP_NUMCOMPONENTS,
};
using COMP_TYPE = COMPONENT_TYPE;

enum DROID_TYPE : int32_t
{
	DROID_WEAPON,
	DROID_SENSOR,
	DROID_ECM,
	DROID_CONSTRUCT,
	DROID_PERSON,
	DROID_CYBORG,
	DROID_TRANSPORTER,
	DROID_COMMAND,
	DROID_REPAIR,
	DROID_GENERIC,
	DROID_CYB_CONSTRUCT,
	DROID_CYB_REPAIR,
	DROID_CYB_SUPER,
	DROID_SUPERTRANSPORTER,
	DROID_ANY,
};

// The order must match the names inside getWeaponClass, which casts a position to this type.
enum WEAPON_CLASS : int32_t
{
	WC_KINETIC,
	WC_HEAT,
	WC_NUM_WEAPON_CLASSES
};

// Indexes three arrays in stats.cpp: data names, display names and icon paths. A new value needs
// an entry at the same position in each, because the range checks there rely on
// WSC_NUM_WEAPON_SUBCLASSES and would let a read run past a shorter array.
enum WEAPON_SUBCLASS : int32_t
{
	WSC_MGUN,
	WSC_CANNON,
	WSC_MORTARS,
	WSC_MISSILE,
	WSC_ROCKET,
	WSC_ENERGY,
	WSC_GAUSS,
	WSC_FLAME,
	WSC_HOWITZERS,
	WSC_ELECTRONIC,
	WSC_AAGUN,
	WSC_SLOWMISSILE,
	WSC_SLOWROCKET,
	WSC_LAS_SAT,
	WSC_BOMB,
	WSC_COMMAND,
	WSC_EMP,
	WSC_NUM_WEAPON_SUBCLASSES
};

// Matches weaponEffectNames by position; WE_NUMEFFECTS bounds the conversion back to text.
enum WEAPON_EFFECT : int32_t
{
	WE_ANTI_PERSONNEL,
	WE_ANTI_TANK,
	WE_BUNKER_BUSTER,
	WE_ARTILLERY_ROUND,
	WE_FLAMER,
	WE_ANTI_AIRCRAFT,
	WE_NUMEFFECTS
};

enum MOVEMENT_MODEL : int32_t
{
	MM_DIRECT,
	MM_INDIRECT,
	MM_HOMINGDIRECT,
	MM_HOMINGINDIRECT
};

enum BODY_SIZE : int32_t
{
	SIZE_LIGHT,
	SIZE_MEDIUM,
	SIZE_HEAVY,
	SIZE_SUPER_HEAVY,
	SIZE_NUM
};

enum SENSOR_TYPE : int32_t
{
	STANDARD_SENSOR,
	INDIRECT_CB_SENSOR,
	VTOL_CB_SENSOR,
	VTOL_INTERCEPT_SENSOR,
	SUPER_SENSOR,
	RADAR_DETECTOR_SENSOR
};

// Matches propulsionTypeNames by position, with "Half-Tracked" last at 6.
enum PROPULSION_TYPE : int32_t
{
	PROPULSION_TYPE_WHEELED,
	PROPULSION_TYPE_TRACKED,
	PROPULSION_TYPE_LEGGED,
	PROPULSION_TYPE_HOVER,
	PROPULSION_TYPE_LIFT,
	PROPULSION_TYPE_PROPELLOR,
	PROPULSION_TYPE_HALF_TRACKED,
	PROPULSION_TYPE_NUM
};

enum WEAPON_SIZE : int32_t
{
	WEAPON_SIZE_LIGHT,
	WEAPON_SIZE_HEAVY,
	WEAPON_SIZE_ANY,
	WEAPON_SIZE_NUM
};

enum TURRET_LOCATION : int32_t
{
	LOC_DEFAULT,
	LOC_TURRET
};

// Root of every stats record. `ref` holds the kind in its upper 16 bits and the table index in the lower.
struct BASE_STATS
{
	BASE_STATS() = default;
	explicit BASE_STATS(uint32_t ref_) : ref(ref_) {}
	// Virtual because records of different types are handled through base pointers.
	virtual ~BASE_STATS() = default;

	std::string id;   // key: the record's group name in its data file
	std::string name; // display name, may be empty
	// The default 0 carries no kind, so hasType is false for every StatsKind value until ref is
	// set.
	uint32_t ref = 0;
	uint64_t index = 0;

	// Expects a bare kind: a weapon's ref 0xA0003 matches 0xA0000, but passing a full ref with a
	// nonzero index never matches.
	bool hasType(uint32_t kind) const { return (ref & STAT_MASK) == kind; }
};

// The common beginning of every component's upgradeable values.
struct ComponentUpgradeBase
{
	uint32_t hitpoints = 0;
	uint32_t hitpointPct = 100;
};

// Abstract: the two accessors are supplied by ComponentWithUpgrades.
struct COMPONENT_STATS : BASE_STATS
{
	iIMDBaseShape *pIMD = nullptr;
	uint32_t buildPower = 0;
	uint32_t buildPoints = 0;
	uint32_t weight = 0;
	// Must be set when the record is filled, since getCompFromID refuses a record whose type
	// differs from the one asked for.
	COMPONENT_TYPE compType = COMP_NUMCOMPONENTS;
	DROID_TYPE droidTypeOverride = DROID_ANY;
	bool designable = false;
	int32_t usageClass = 0; // 0 ordinary, 1 cyborg, 2 super cyborg

	virtual const ComponentUpgradeBase *getBaseValues() const = 0;
	virtual const ComponentUpgradeBase *getPlayerValues(unsigned player) const = 0;
};

// Each component class keeps its file values in `base` and one copy per player in `upgrade`.
template <typename Values>
struct ComponentWithUpgrades : COMPONENT_STATS
{
	// Separate from the player copies: writing here doesn't change them, so they have to be filled
	// from it explicitly.
	Values base;
	Values upgrade[MAX_PLAYERS_STATS];

	const ComponentUpgradeBase *getBaseValues() const override { return &base; }
	// Does no range check, so player must be below MAX_PLAYERS_STATS.
	const ComponentUpgradeBase *getPlayerValues(unsigned player) const override { return &upgrade[player]; }
};

struct WeaponUpgrade : ComponentUpgradeBase
{
	uint32_t shortRange = 0;
	uint32_t longRange = 0;
	uint32_t minRange = 0;
	uint32_t longHit = 0;
	uint32_t shortHit = 0;
	uint32_t firePause = 0;
	// Holds at most 255; a larger value wraps when stored, so 256 would become 0.
	uint8_t numRounds = 0;
	uint32_t reloadTime = 0;
	uint32_t damage = 0;
	uint32_t empRadius = 0;
	uint32_t radius = 0;
	uint32_t radiusDamage = 0;
	uint32_t periodicalDamage = 0;
	uint32_t periodicalDamageRadius = 0;
	uint32_t periodicalDamageTime = 0;
	int32_t minimumDamage = 0;
};

// Fields declared here, outside base and upgrade, exist once per weapon and are the same for all
// players. A value that research should change for one player belongs in WeaponUpgrade.
struct WEAPON_STATS : ComponentWithUpgrades<WeaponUpgrade>
{
	// The end markers used as defaults stand for a value not set yet; they are not valid indexes
	// into the name arrays.
	WEAPON_CLASS periodicalDamageWeaponClass = WC_NUM_WEAPON_CLASSES;
	WEAPON_SUBCLASS periodicalDamageWeaponSubClass = WSC_NUM_WEAPON_SUBCLASSES;
	WEAPON_EFFECT periodicalDamageWeaponEffect = WE_NUMEFFECTS;
	WEAPON_CLASS weaponClass = WC_NUM_WEAPON_CLASSES;
	WEAPON_SUBCLASS weaponSubClass = WSC_NUM_WEAPON_SUBCLASSES;
	MOVEMENT_MODEL movementModel = MM_DIRECT;
	WEAPON_EFFECT weaponEffect = WE_NUMEFFECTS;
	WEAPON_SIZE weaponSize = WEAPON_SIZE_NUM;
	uint32_t flightSpeed = 0;
	uint32_t recoilValue = 0;
	uint32_t flightRangePct = 0;
	uint16_t rotate = 0;
	int16_t maxElevation = 0;
	int16_t minElevation = 0;
	uint16_t effectSize = 0;
	uint16_t numAttackRuns = 0;
	bool facePlayer = false;
	bool faceInFlight = false;
	uint8_t targetLayers = 0;
	bool lightWorld = false;
	bool penetrate = false;
	bool fireOnMove = false;
	uint8_t flags = 0;
	uint32_t radiusLife = 0;
	uint32_t numExplosions = 0;
	iIMDBaseShape *mountModel = nullptr;
	iIMDBaseShape *muzzleGfx = nullptr;
	iIMDBaseShape *flightGfx = nullptr;
	iIMDBaseShape *hitGfx = nullptr;
	iIMDBaseShape *missGfx = nullptr;
	iIMDBaseShape *waterGfx = nullptr;
	iIMDBaseShape *trailGfx = nullptr;
	// Starts at -1 rather than 0, which keeps an unset sound apart from an id of 0.
	int32_t fireSoundId = -1;
	int32_t impactSoundId = -1;
};

struct BodyUpgrade : ComponentUpgradeBase
{
	int32_t powerOutput = 0;
	int32_t armourKinetic = 0;
	int32_t armourHeat = 0;
	int32_t resistance = 0;
};

struct BODY_STATS : ComponentWithUpgrades<BodyUpgrade>
{
	BODY_SIZE size = SIZE_NUM;
	int32_t weaponSlots = 0;
	// Needs two entries per propulsion, twice as many as the lists below: propulsion 3 uses 6 for
	// left and 7 for right.
	std::vector<iIMDBaseShape *> propulsionSideModels;   // left of propulsion k at 2k, right at 2k + 1
	std::vector<iIMDBaseShape *> propulsionMovingModels; // propulsion k at k
	std::vector<iIMDBaseShape *> propulsionStillModels;  // propulsion k at k
	std::string bodyClass;
};

struct BrainUpgrade : ComponentUpgradeBase
{
	// Being a vector, this gives every player an independent list when the upgrade values are
	// copied.
	std::vector<int32_t> rankThresholds;
	int32_t maxDroids = 0;
	int32_t maxDroidsMult = 0;
};

struct BRAIN_STATS : ComponentWithUpgrades<BrainUpgrade>
{
	// Points at a weapon record that the brain doesn't own, so it is valid only as long as that
	// record's table is left in place.
	WEAPON_STATS *turretWeapon = nullptr;
	std::vector<std::string> ranks;
	std::vector<int32_t> cmdExpRange;
};

struct PropulsionUpgrade : ComponentUpgradeBase
{
	uint32_t hitpointPctOfBody = 0;
};

struct PROPULSION_STATS : ComponentWithUpgrades<PropulsionUpgrade>
{
	PROPULSION_TYPE propulsionType = PROPULSION_TYPE_NUM;
	int32_t speed = 0;
	int32_t turnSpeed = 0;
	int32_t spinSpeed = 0;
	int32_t spinAngle = 0;
	int32_t skidDeceleration = 0;
	int32_t deceleration = 0;
	int32_t acceleration = 0;
};

// Shared by sensors and ECM, whose only upgradeable value beyond the common ones is a range.
struct RangeUpgrade : ComponentUpgradeBase
{
	uint32_t range = 0;
};

struct SENSOR_STATS : ComponentWithUpgrades<RangeUpgrade>
{
	iIMDBaseShape *mountModel = nullptr;
	TURRET_LOCATION location = LOC_DEFAULT;
	SENSOR_TYPE type = STANDARD_SENSOR;
};

struct ECM_STATS : ComponentWithUpgrades<RangeUpgrade>
{
	iIMDBaseShape *mountModel = nullptr;
	TURRET_LOCATION location = LOC_DEFAULT;
};

struct RepairUpgrade : ComponentUpgradeBase
{
	uint32_t repairPoints = 0;
};

struct REPAIR_STATS : ComponentWithUpgrades<RepairUpgrade>
{
	iIMDBaseShape *mountModel = nullptr;
	TURRET_LOCATION location = LOC_DEFAULT;
	uint32_t time = 0; // repair delay, milliseconds
};

struct ConstructUpgrade : ComponentUpgradeBase
{
	uint32_t constructPoints = 0;
};

struct CONSTRUCT_STATS : ComponentWithUpgrades<ConstructUpgrade>
{
	iIMDBaseShape *mountModel = nullptr;
};

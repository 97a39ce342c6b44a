// Game objects as scripts see them: every own property in order, with its attributes and value, for each kind of
// object, in more than one script at a time.
#include "api_world.h"

#include "src/objects/feature.h"

namespace
{
// Writes `name:attributes=value` for every own property, nested objects and arrays alike.
const char *DUMP_SCRIPT = R"(
function dump(o) {
  if (o === null || typeof o !== 'object') return JSON.stringify(o);
  var open = Array.isArray(o) ? '[' : '{', close = Array.isArray(o) ? ']' : '}';
  return open + Object.getOwnPropertyNames(o).map(function(n) {
    var d = Object.getOwnPropertyDescriptor(o, n);
    return n + ':' + (d.enumerable ? 'e' : '-') + (d.writable ? 'w' : '-') + (d.configurable ? 'c' : '-') + '=' +
      dump(o[n]);
  }).join(',') + close;
}
var droids = enumDroid(1).map(dump), structures = enumStruct(1).map(dump), features = enumFeature(ALL_PLAYERS).map(dump);
)";

// Checks what a script sees of droids, structures and features, by running JavaScript against a
// small world and comparing the globals it leaves behind. The dump script turns each object into
// one string that holds property order, attributes and values, so a single comparison covers all
// three. The later tests change the game objects between timer ticks, to tell values read afresh
// at each call from values fixed in an object the script has kept.
class ScriptObjectsTest : public ScriptWorldTest
{
};
} // namespace

TEST_F(ScriptObjectsTest, EveryKindKeepsItsPropertiesAttributesAndValuesInEveryScript)
{
	DROID *gunner = unit(1, DROID_WEAPON, true);
	// World units become tiles of 128 by whole division: 1000 / 128 gives x 7, 700 / 128 gives y 5
	// and 128 / 128 gives z 1. Health is a percentage in the same way, 150 of 200 being 75.
	gunner->pos = {1000, 700, 128};
	gunner->originalBody = 200;
	gunner->body = 150;
	// Experience is fixed point with 65536 for one point, so 98304 must read as 1.5 in the script.
	// A whole number here would not show a lost fraction.
	gunner->experience = 3 * 65536 / 2;
	gunner->asBits[COMP_BODY] = static_cast<uint8_t>(getCompIndexByName(COMP_BODY, "Light"));
	DROID *lift = unit(1, DROID_TRANSPORTER);
	lift->born = 77;
	STRUCTURE *factory = makeStructure(1, &asStructureStats[0]);
	factory->pos = {128 * 5, 128 * 6, 0};
	factory->status = STATUS_BUILT;
	factory->capacity = 1;
	factory->rot.direction = 16384;
	FEATURE &tree = featureStorage().emplace(generateSynchronisedObjectId(), &asFeatureStats[0]);
	tree.pos = {128 * 9, 128 * 2, 0};
	addFeatureToLists(&tree);

	const std::string gunnerId = std::to_string(gunner->id), liftId = std::to_string(lift->id);
	// The transporter comes first although it was made second, so the order of the list is part of
	// what is checked. It has the three cargo properties that the gunner lacks, and its range is
	// null where the gunner's is 0. Three dashes on id mean that it is neither enumerable,
	// writable nor configurable; the other properties are only enumerable, and an array's length
	// is only writable, as JavaScript defines it.
	const std::vector<std::string> droids = {
	    "{id:---=" + liftId +
	        ",x:e--=2,y:e--=2,z:e--=0,player:e--=1,armour:e--=0,thermal:e--=0,type:e--=0,selected:e--=0,"
	        "name:e--=\"\",born:e--=77,group:e--=null,action:e--=0,range:e--=null,order:e--=0,cost:e--=0,"
	        "hasIndirect:e--=false,bodySize:e--=0,cargoCapacity:e--=10,cargoLeft:e--=0,cargoCount:e--=0,"
	        "isRadarDetector:e--=false,isCB:e--=false,isSensor:e--=false,canHitAir:e--=false,canHitGround:e--=false,"
	        "isVTOL:e--=false,isFlying:e--=false,droidType:e--=6,experience:e--=0,health:e--=0,body:e--=\"ZNULLBODY\","
	        "propulsion:e--=\"Wheels\",armed:e--=0,weapons:e--=[length:-w-=0],cargoSize:e--=1}",
	    "{id:---=" + gunnerId +
	        ",x:e--=7,y:e--=5,z:e--=1,player:e--=1,armour:e--=0,thermal:e--=0,type:e--=0,selected:e--=0,"
	        "name:e--=\"\",born:e--=2,group:e--=1,action:e--=0,range:e--=0,order:e--=0,cost:e--=58,"
	        "hasIndirect:e--=false,bodySize:e--=0,isRadarDetector:e--=false,isCB:e--=false,isSensor:e--=false,"
	        "canHitAir:e--=false,canHitGround:e--=true,isVTOL:e--=false,isFlying:e--=false,droidType:e--=0,"
	        "experience:e--=1.5,health:e--=75,body:e--=\"Light\",propulsion:e--=\"Wheels\",armed:e--=0,"
	        "weapons:e--=[0:e--={fullname:e--=\"Gun\",name:e--=\"Gun\",id:e--=\"Gun\",lastFired:e--=0,armed:e--=-1},"
	        "length:-w-=1],cargoSize:e--=1}"};
	// The capacity of 1 set above appears as modules 1, and the rotation of 16384 as direction 1.
	// A structure without weapons still has an empty weapons array, and its range is -1 rather
	// than null.
	const std::vector<std::string> structures = {
	    "{id:---=" + std::to_string(factory->id) +
	    ",x:e--=5,y:e--=6,z:e--=0,player:e--=1,armour:e--=0,thermal:e--=0,type:e--=1,selected:e--=0,"
	    "name:e--=\"A0LightFactory\",born:e--=2,group:e--=null,isCB:e--=false,isSensor:e--=false,"
	    "canHitAir:e--=false,canHitGround:e--=false,hasIndirect:e--=false,isRadarDetector:e--=false,range:e--=-1,"
	    "status:e--=1,health:e--=0,cost:e--=0,direction:e--=1,stattype:e--=1,modules:e--=1,"
	    "weapons:e--=[length:-w-=0]}"};
	const std::vector<std::string> features = {
	    "{id:---=" + std::to_string(tree.id) +
	    ",x:e--=9,y:e--=2,z:e--=0,player:e--=12,armour:e--=1,thermal:e--=0,type:e--=2,selected:e--=0,"
	    "name:e--=\"\",born:e--=2,group:e--=null,health:e--=0,damageable:e--=true,stattype:e--=13}"};

	// Two scripts at once: each has its own engine, and the group is known only to the script that made it.
	auto *grouping = load("a.js", "groupAddArea(newGroup(), 6, 4, 8, 6);\n" + std::string(DUMP_SCRIPT), 1);
	// The first script groups the units in tiles 6,4 to 8,6 before it dumps them, which takes in
	// the gunner at 7,5 and leaves out the transporter at 2,2. This one runs the dump alone, and
	// runs it second, so a group leaking from one engine to the other would show here.
	auto *other = load("b.js", DUMP_SCRIPT, 2);
	ASSERT_NE(grouping, nullptr);
	ASSERT_NE(other, nullptr);
	for (auto *instance : {grouping, other})
	{
		const nlohmann::json g = globals(instance);
		std::vector<std::string> expected = droids;
		if (instance == other)
		{
			// Entry 1 is the gunner, the only unit in a group. The 11 characters replaced are
			// exactly the length of the text searched for, so the rest of the expected string
			// stays as it was.
			const size_t at = expected[1].find("group:e--=1");
			ASSERT_NE(at, std::string::npos);
			expected[1].replace(at, 11, "group:e--=null");
		}
		EXPECT_EQ(g["droids"].get<std::vector<std::string>>(), expected);
		EXPECT_EQ(g["structures"].get<std::vector<std::string>>(), structures);
		EXPECT_EQ(g["features"].get<std::vector<std::string>>(), features);
	}
}

// Names and ids come from the stats, and a unit's name from the unit, as they are at each call, also after one is
// changed where it is stored (the same text buffer) or replaced by a shorter one.
TEST_F(ScriptObjectsTest, ANameOrIdChangedBetweenCallsIsReadAsItIsNow)
{
	STRUCTURE *factory = makeStructure(1, &asStructureStats[0]);
	factory->status = STATUS_BUILT;
	DROID *gunner = unit(1, DROID_WEAPON, true);
	droidSetName(gunner, "Alpha");
	// The script calls look once while it loads, which gives the first entry of seen with the
	// original names. The timer adds one entry for each later tick, so every change below must be
	// made before the tick meant to see it.
	auto *instance = load("n.js",
	                      "var seen = [];\n"
	                      "function look() {\n"
	                      "  seen.push(enumStruct(1).map(function (s) { return s.name; }).concat(\n"
	                      "    enumDroid(1).map(function (d) { return (d.weapons.length ? d.weapons[0].id : '-') + ':' "
	                      "+ d.name; })).join());\n"
	                      "}\n"
	                      "look();\n"
	                      "setTimer('look', 1000);",
	                      1);
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	// These are references into the shared stats tables, so the writes below change what the game
	// itself holds. Copies of both texts are kept to put them back. Changing one character in
	// place leaves the buffer and the length alike, so a cached string recognised by either of
	// them would still give the old name.
	std::string &name = asStructureStats[0].name;
	std::string &weapon = asWeaponStats[gunner->asWeaps[0].nStat].id;
	const std::string originalName = name, originalWeapon = weapon;
	name[0] = 'B';
	weapon[0] = 'R';
	gunner->name[0] = 'B';
	tickAt(1500);
	name = "Z";
	weapon = "W";
	droidSetName(gunner, "Z");
	tickAt(2500);
	// Putting the stats back is also the last case, a short name growing long again. The unit
	// keeps its name Z, hence Gun:Z in the fourth entry.
	name = originalName;
	weapon = originalWeapon;
	tickAt(3500);
	EXPECT_EQ(globals(instance)["seen"],
	          nlohmann::json::parse(
	              R"(["A0LightFactory,Gun:Alpha", "B0LightFactory,Run:Blpha", "Z,W:Z", "A0LightFactory,Gun:Z"])"));
}

// A converted object reads as it was at the call however the game object changes later, and behaves as a record
// whose properties can be neither written, deleted nor redefined, while the script may still add its own.
TEST_F(ScriptObjectsTest, AConvertedObjectKeepsTheValuesOfItsCallAndRefusesChanges)
{
	DROID *gunner = unit(1, DROID_WEAPON, true);
	gunner->pos = {1000, 700, 0};
	gunner->originalBody = 200;
	gunner->body = 200;
	STRUCTURE *factory = makeStructure(1, &asStructureStats[0]);
	factory->status = STATUS_BUILT;
	// The same droid is converted three times so that the checks do not disturb each other: s
	// takes the attempted changes, f is frozen and kept is left alone for later. Outside strict
	// mode a refused assignment is silent, so the value is read back; in strict mode it has to
	// throw a TypeError. Redefining x with the value and flags it already has is allowed by the
	// language even for a fixed property.
	auto *instance = load("k.js", R"(
var kept = enumDroid(1)[0], s = enumDroid(1)[0], f = enumDroid(1)[0], plain = enumStruct(1)[0];
var checks = {};
checks.sameWeapons = s.weapons === s.weapons;
checks.assigned = (function () { s.x = 99; return s.x; })();
checks.strictAssign = (function () { 'use strict'; try { s.x = 99; return 'no error'; } catch (e) { return e instanceof TypeError; } })();
checks.deleted = delete s.x;
checks.redefined = (function () { try { Object.defineProperty(s, 'x', {value: 5}); return 'no error'; } catch (e) { return e instanceof TypeError; } })();
checks.sameDefinition = Reflect.defineProperty(s, 'x', {value: s.x, enumerable: true});
checks.idHidden = Object.keys(s).indexOf('id') < 0 && s.hasOwnProperty('id') && 'id' in s;
s.mine = 1;
checks.ownAfterAll = Object.keys(s).slice(-2).join();
checks.stillRefused = (function () { s.x = 99; return s.x; })();
Object.freeze(f);
f.extra = 1;
checks.frozen = Object.isFrozen(f) && f.extra === undefined && f.x === kept.x;
checks.copied = JSON.stringify(Object.assign({}, plain)) === JSON.stringify(plain) && JSON.parse(JSON.stringify(plain)).status === plain.status;
checks.prototype = Object.getPrototypeOf(kept) === Object.prototype && String(kept) === '[object Object]';
function later() { checks.xLater = kept.x; checks.healthLater = kept.health; checks.xNow = enumDroid(1)[0].x; }
setTimer('later', 1000);
)",
	                      1);
	ASSERT_NE(instance, nullptr);
	prepareScripts(false);
	// The droid changes after the script has loaded and before the timer first fires. The kept
	// object must still say x 7 and health 100, while a fresh enumDroid gives 3000 / 128, which is
	// 23.
	gunner->pos = {3000, 700, 0};
	gunner->body = 100;
	tickAt(1500);
	const nlohmann::json checks = globals(instance)["checks"];
	EXPECT_EQ(checks, nlohmann::json::parse(R"({"sameWeapons": true, "assigned": 7, "strictAssign": true,
	    "deleted": false, "redefined": true, "sameDefinition": true, "idHidden": true,
	    "ownAfterAll": "cargoSize,mine", "stillRefused": 7, "frozen": true, "copied": true, "prototype": true,
	    "xLater": 7, "healthLater": 100, "xNow": 23})"));
}

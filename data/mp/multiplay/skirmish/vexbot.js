// VexBot: the bundled computer player.
// It takes the oil, links derricks to generators, researches, builds factories and modules, keeps a few
// trucks, rebuilds what it loses, defends its base and attacks the nearest enemy in growing waves. As research
// opens them it fields artillery with sensor and counter-battery towers, homing missiles, flamers, electronic
// units and VTOLs with rearming pads, and it spends surplus power on defences and more production.
// Everything it decides depends only on the game state, so every machine decides the same.

const TRUCK_BODY = "BodyScout";
const TRUCK_PROP = "WheelsBasic";
const TRUCK_TOOL = "BuilderArm";
const BODIES = ["BodyBastion", "BodyWarden", "BodyStrider", "BodyScout"];
const PROPULSIONS = ["TracksBasic", "HalfTracksBasic", "WheelsBasic"];
// Tank weapons by preference; every few tanks carry artillery, a flamer or an electronic beam instead.
const WEAPONS = ["MissileSeeker", "CannonSlug", "GunRivet"];
const ARTILLERY = ["MortarLob"];
const FLAMERS = ["FlameTorch"];
const ELECTRONIC = ["NexusBeam"];
const VTOL_WEAPONS = ["BombCluster", "RocketDart"];
const VTOL_PROP = "VtolLift";
// The tank every player can build from the start: body, propulsion, weapon.
const START_TANK = ["BodyScout", "WheelsBasic", "GunRivet"];

const HQ_ID = "A0CommandCentre";
const FACTORY_ID = "A0LightFactory";
const LAB_ID = "A0ResearchFacility";
const GENERATOR_ID = "A0PowerGenerator";
const DERRICK_ID = "A0ResourceExtractor";
const FACTORY_MODULE_ID = "A0FacMod1";
const LAB_MODULE_ID = "A0ResearchModule1";
const POWER_MODULE_ID = "A0PowMod1";
const TOWER_ID = "TowerRivet";
const VTOL_FACTORY_ID = "A0VTolFactory1";
const VTOL_PAD_ID = "A0VtolPad";
const REPAIR_ID = "A0RepairCentre3";
const SENSOR_TOWER_ID = "TowerSensor";
const CB_TOWER_ID = "TowerCB";
// Defences bought with surplus power, strongest first.
const DEFENCES = ["Emplacement-Howitzer", "Emplacement-Seeker", "WallTower-Slug", "Emplacement-Mortar", "TowerRivet"];
const AA_ID = "AASite-SkyLance";
const OIL_ID = "OilResource";

// Research goals in order; pursueResearch walks their prerequisites.
const RESEARCH_GOALS = [
	"R-Struc-PowerModuleMk1", "R-Struc-Research-Module", "R-Wpn-Rivet-Damage01", "R-Struc-Factory-Module",
	"R-Vehicle-Tracks", "R-Wpn-Slug", "R-Struc-Power-Upgrade01", "R-Vehicle-Warden", "R-Struc-Research-Upgrade01",
	"R-Vehicle-Armour01", "R-Defense-Tower01", "R-Defense-Wall", "R-Sys-Repair", "R-Wpn-Mortar",
	"R-Sys-Sensor-Tower", "R-Struc-Power-Upgrade02", "R-Struc-Research-Upgrade02", "R-Sys-CB-Sensor",
	"R-Wpn-Cannon-Damage01", "R-Struc-Factory-Upgrade01", "R-Vehicle-Engine01", "R-Wpn-Flame", "R-Wpn-Seeker",
	"R-Struc-VTOLFactory", "R-Struc-VTOLPad", "R-Wpn-Bomb", "R-Vehicle-Armour02", "R-Struc-Power-Upgrade03",
	"R-Wpn-SkyLance", "R-Sys-Nexus", "R-Vehicle-Bastion", "R-Struc-RepairFacility", "R-Wpn-Howitzer",
	"R-Struc-Power-Upgrade04", "R-Wpn-Missile-Damage03", "R-Vehicle-Armour05",
];

var level = MEDIUM;       // difficulty of this instance
var attackers = {};       // unit id -> true while the unit belongs to an attack wave
var truckJobs = {};       // truck id -> "x,y" of the oil it is sent to
var wavesSent = 0;
var tanksOrdered = 0;     // counts tank orders, to mix in the special weapons
var lastTankAt = -1;      // game time of the last tank order (the easy levels space them out)
var labIdleSince = {};    // lab id -> game time it was first seen idle (the easy levels pause between topics)
var baseX = 0, baseY = 0; // tiles

// The settings of each level, made once: callers only read them.
const LEVEL_SETTINGS = {};

function settings() {
	if (!LEVEL_SETTINGS.hasOwnProperty(level)) {
		LEVEL_SETTINGS[level] = levelSettings();
	}
	return LEVEL_SETTINGS[level];
}

function levelSettings() {
	// Wave size and how much each wave adds, trucks wanted, labs wanted, factories wanted.
	// The easy levels are an opponent for a player still learning the game: they keep to their own side of the
	// map, put no towers by their derricks, field their first tank late and then one at a time (firstTank and
	// tankGap, ms), pause between research topics (researchPause, ms), keep few defences (and none before
	// defencesFrom, ms), build no aircraft and attack in small waves. Their army never grows past its largest wave
	// (army): a learner meets one wave at a time, never a standing army that keeps growing while the waves are out.
	// Their tanks are the tank every player starts with until betterTanks (ms), and keep the starting body until
	// betterBodies (ms): a learner's first fights are then his tanks against tanks like his own, before he has found
	// which research leads to a better propulsion, weapon or body. With few trucks and one factory, a learner's
	// first attack that gets into their base can finish them.
	// Medium is a fair fight for a player who knows the basics: paced like the easy levels but sooner and larger,
	// it takes any oil, but puts defences only by its derricks on its own side, and not before towersFrom (ms).
	// The hard levels are not paced at all.
	switch (level) {
	case SUPEREASY:
		return {wave: 2, grow: 0, trucks: 2, labs: 1, factories: 1, gentle: true, firstTank: 720000, tankGap: 180000,
			researchPause: 60000, defences: 1, defencesFrom: 3000000, army: 2, betterTanks: 3000000,
			betterBodies: 3000000};
	case EASY:
		return {wave: 2, grow: 1, trucks: 2, labs: 1, factories: 1, gentle: true, firstTank: 600000, tankGap: 120000,
			researchPause: 60000, defences: 2, defencesFrom: 2400000, army: 3, betterTanks: 2400000,
			betterBodies: 2400000};
	case HARD: return {wave: 7, grow: 2, trucks: 6, labs: 3, factories: 2};
	case INSANE: return {wave: 6, grow: 2, trucks: 7, labs: 4, factories: 3};
	default:
		return {wave: 3, grow: 1, trucks: 4, labs: 2, factories: 1, firstTank: 480000, tankGap: 90000,
			researchPause: 30000, army: 5, betterTanks: 1500000, betterBodies: 1800000, towersFrom: 1080000,
			defences: 4, defencesFrom: 1080000};
	}
}

function dist(ax, ay, bx, by) {
	return distBetweenTwoPoints(ax, ay, bx, by);
}

function isEnemy(p) {
	return p !== me && !allianceExistsBetween(me, p);
}

// The items of a list whose property `key` has the value `value`, in their order. A loop rather than a filter:
// these run over every structure many times a minute, and a callback per item costs more than the test.
// The hot loops grow their lists by setting the element past the end: the engine does that several times faster
// than a call of push().
function having(list, key, value) {
	var found = [];
	for (var i = 0; i < list.length; ++i) {
		if (list[i][key] === value) {
			found[found.length] = list[i];
		}
	}
	return found;
}

function built(list) {
	return having(list, "status", BUILT);
}

// The units of a list that fly, or (flying false) that do not. A unit's own "isVTOL" answers as isVTOL() would:
// whether it flies never changes while it lives.
function flying(list, flying) {
	var found = [];
	for (var i = 0; i < list.length; ++i) {
		if (list[i].isVTOL === flying) {
			found[found.length] = list[i];
		}
	}
	return found;
}

// What one call of this script sees of the game. Nothing in the game changes while a call runs (orders are carried
// out on the next tick), so every list is asked for once per call, when first needed, and shared by all it decides.
// The lists are shared: whoever changes one works on a copy.
// The view's methods are shared by every view and nothing refers to a view but its caller: the view and its lists
// are then freed as soon as the call that made them returns, and a call makes no functions for its view.
function View() {
	this.memo = {};
}

View.prototype.structs = function (p) {
	var key = "s" + p;
	if (!this.memo.hasOwnProperty(key)) {
		this.memo[key] = enumStruct(p);
	}
	return this.memo[key];
};

// Whether a player has any structure. Their command centre answers for most players without making every structure
// a script object: the centres are some of the structures.
View.prototype.hasStructures = function (p) {
	if (!this.memo.hasOwnProperty("s" + p)) {
		var key = "hq" + p;
		if (!this.memo.hasOwnProperty(key)) {
			this.memo[key] = enumStruct(p, HQ).length > 0;
		}
		if (this.memo[key]) {
			return true;
		}
	}
	return this.structs(p).length > 0;
};

View.prototype.droids = function (p) {
	var key = "d" + p;
	if (!this.memo.hasOwnProperty(key)) {
		this.memo[key] = enumDroid(p);
	}
	return this.memo[key];
};

// Own structures of one type (not walls or defences: their types are merged for scripts). All types are sorted out
// in one pass over the structures, each type's list in the structures' order.
View.prototype.own = function (type) {
	if (!this.memo.hasOwnProperty("types")) {
		var types = {};
		var all = this.structs(me);
		for (var i = 0; i < all.length; ++i) {
			var t = all[i].stattype;
			if (!types.hasOwnProperty(t)) {
				types[t] = [];
			}
			types[t][types[t].length] = all[i];
		}
		this.memo.types = types;
	}
	var types = this.memo.types;
	if (!types.hasOwnProperty(type)) {
		types[type] = [];
	}
	return types[type];
};

// Own structures still being built.
View.prototype.unfinished = function () {
	if (!this.memo.hasOwnProperty("unfinished")) {
		this.memo.unfinished = having(this.structs(me), "status", BEING_BUILT);
	}
	return this.memo.unfinished;
};

View.prototype.vtols = function () {
	if (!this.memo.hasOwnProperty("vtols")) {
		this.memo.vtols = flying(enumDroid(me), true);
	}
	return this.memo.vtols;
};

View.prototype.trucks = function () {
	if (!this.memo.hasOwnProperty("trucks")) {
		this.memo.trucks = enumDroid(me, DROID_CONSTRUCT);
	}
	return this.memo.trucks;
};

View.prototype.army = function () {
	if (!this.memo.hasOwnProperty("army")) {
		this.memo.army = flying(enumDroid(me, DROID_WEAPON), false);
	}
	return this.memo.army;
};

View.prototype.oil = function () {
	if (!this.memo.hasOwnProperty("oil")) {
		this.memo.oil = enumFeature(ALL_PLAYERS, OIL_ID);
	}
	return this.memo.oil;
};

// The oil on our side (see onOurSide), nearest to the base first and at one distance the lower id first, each
// piece's distance taken once for every truck that looks for oil. Made again if the base has moved.
View.prototype.oilByDistance = function () {
	var kept = this.memo.oilByDistance;
	if (!kept || kept.x !== baseX || kept.y !== baseY) {
		var near = [];
		var oil = onOurSide(this, this.oil());
		for (var i = 0; i < oil.length; ++i) {
			near.push({o: oil[i], d: dist(baseX, baseY, oil[i].x, oil[i].y)});
		}
		near.sort(function (a, b) { return a.d - b.d || a.o.id - b.o.id; });
		kept = {x: baseX, y: baseY, near: near};
		this.memo.oilByDistance = kept;
	}
	return kept.near;
};

// The aircraft of an enemy who has no structure and no other unit left, or null; the same for every truck.
View.prototype.lastAircraft = function () {
	if (!this.memo.hasOwnProperty("lastAircraft")) {
		this.memo.lastAircraft = lastAircraft(this);
	}
	return this.memo.lastAircraft;
};

function view() {
	return new View();
}

function findBase() {
	var hq = enumStruct(me, HQ);
	if (hq.length > 0) {
		baseX = hq[0].x;
		baseY = hq[0].y;
	} else if (startPositions[me]) {
		baseX = startPositions[me].x;
		baseY = startPositions[me].y;
	} else {
		var all = enumStruct(me).concat(enumDroid(me));
		if (all.length > 0) {
			baseX = all[0].x;
			baseY = all[0].y;
		}
	}
}

// ---- construction -------------------------------------------------------------------------------

function isBusy(truck) {
	return truck.order === DORDER_BUILD || truck.order === DORDER_HELPBUILD || truck.order === DORDER_LINEBUILD;
}

function freeTrucks(v) {
	var trucks = v.trucks();
	var free = [];
	for (var i = 0; i < trucks.length; ++i) {
		if (!isBusy(trucks[i])) {
			free[free.length] = trucks[i];
		}
	}
	return free;
}

function buildNear(truck, stat, x, y) {
	if (!isStructureAvailable(stat, me)) {
		return false;
	}
	var at = pickStructLocation(truck, stat, x, y);
	if (!at) {
		return false;
	}
	return orderDroidBuild(truck, DORDER_BUILD, stat, at.x, at.y);
}

// The first finished structure of a list with fewer than `most` (1 if not given) modules, when the module may be
// built; null if none.
function moduleSite(module, structures, most) {
	if (!isStructureAvailable(module, me)) {
		return null;
	}
	for (var i = 0; i < structures.length; ++i) {
		var s = structures[i];
		if (s.status === BUILT && s.modules < (most || 1)) {
			return s;
		}
	}
	return null;
}

function buildModule(truck, module, site) {
	return site !== null && orderDroidBuild(truck, DORDER_BUILD, module, site.x, site.y);
}

// The nearest unfinished structure (the first of the list at one distance).
function helpBuild(v, truck) {
	var todo = v.unfinished();
	if (todo.length === 0) {
		return false;
	}
	var nearest = todo[0];
	var nearestDist = dist(truck.x, truck.y, nearest.x, nearest.y);
	for (var i = 1; i < todo.length; ++i) {
		var d = dist(truck.x, truck.y, todo[i].x, todo[i].y);
		if (d < nearestDist) {
			nearest = todo[i];
			nearestDist = d;
		}
	}
	return orderDroidObj(truck, DORDER_HELPBUILD, nearest);
}

// The oil already promised to one of our trucks (its "x,y" as a key); the jobs of trucks gone are dropped. Kept by
// the view until a truck is given a job (see takeOil): nothing else changes the jobs while a call runs, and once the
// jobs of trucks gone are dropped, working it out again drops nothing more.
function claimedOil(v) {
	if (v.memo.hasOwnProperty("claimed")) {
		return v.memo.claimed;
	}
	var claimed = {};
	var alive = {};
	var trucks = v.trucks();
	for (var i = 0; i < trucks.length; ++i) {
		alive[trucks[i].id] = true;
	}
	for (var id in truckJobs) {
		if (alive[id]) {
			claimed[truckJobs[id]] = true;
		} else {
			delete truckJobs[id];
		}
	}
	v.memo.claimed = claimed;
	return claimed;
}

// The count pieces of oil nearest to the base that are not claimed, nearest first (at one distance the lower id
// first), from the view's oil in that order.
function nearestFreeOil(v, claimed, count) {
	var near = v.oilByDistance();
	var free = [];
	for (var i = 0; i < near.length && free.length < count; ++i) {
		var o = near[i].o;
		if (!claimed[o.x + "," + o.y]) {
			free[free.length] = o;
		}
	}
	return free;
}

// Where the enemies who are still in the game have their bases: their command centre, else their start.
function enemyBases(v) {
	var bases = [];
	for (var p = 0; p < maxPlayers; ++p) {
		if (!isEnemy(p) || (v.structs(p).length === 0 && v.droids(p).length === 0)) {
			continue;
		}
		var hq = v.structs(p).filter(function (s) { return s.stattype === HQ; });
		if (hq.length > 0) {
			bases.push({x: hq[0].x, y: hq[0].y});
		} else if (startPositions[p]) {
			bases.push({x: startPositions[p].x, y: startPositions[p].y});
		}
	}
	return bases;
}

// On the easy levels, oil on the enemy's side of the map is the enemy's, and so is the middle of a fair map: they
// take only what lies nearer their own base than any enemy's, and a learner keeps the rest to find.
function onOurSide(v, oil) {
	return settings().gentle ? onOwnSide(v, oil) : oil;
}

// The things of a list that lie nearer our base than any enemy's.
function onOwnSide(v, oil) {
	var bases = enemyBases(v);
	return oil.filter(function (o) {
		var ours = dist(baseX, baseY, o.x, o.y);
		return bases.every(function (b) {
			var theirs = dist(b.x, b.y, o.x, o.y);
			return ours < theirs - 0.5;
		});
	});
}

function takeOil(v, truck) {
	if (!isStructureAvailable(DERRICK_ID, me)) {
		return false;
	}
	var oil = nearestFreeOil(v, claimedOil(v), 6);
	for (var i = 0; i < oil.length; ++i) {
		var o = oil[i];
		if (droidCanReach(truck, o.x, o.y) && orderDroidBuild(truck, DORDER_BUILD, DERRICK_ID, o.x, o.y)) {
			truckJobs[truck.id] = o.x + "," + o.y;
			delete v.memo.claimed;
			return true;
		}
	}
	return false;
}

function construct(v) {
	var want = settings();
	var idle = freeTrucks(v);
	if (idle.length === 0) {
		return;
	}
	var power = playerPower(me);
	// Copies: trucks sent to build one are counted in.
	var factories = v.own(FACTORY).slice();
	var labs = v.own(RESEARCH_LAB).slice();
	var generators = v.own(POWER_GEN).slice();
	var derricks = v.own(RESOURCE_EXTRACTOR);
	var oilTrucks = 0;
	for (var id in truckJobs) {
		++oilTrucks;
	}

	// Where each module goes is the same for every truck: the lists only gain trucks (never a site: a unit has no
	// "status"), and nothing else changes while the call runs.
	var sites = {};
	function site(module, structures, most) {
		if (!sites.hasOwnProperty(module)) {
			sites[module] = moduleSite(module, structures, most);
		}
		return sites[module];
	}

	var antiAirSent = false;
	idle.forEach(function (truck) {
		// An enemy left with nothing but aircraft is out of the tanks' reach: anti-air goes up beneath them.
		if (!antiAirSent && buildAntiAirUnder(v, truck)) {
			antiAirSent = true;
			return;
		}
		// A generator takes four derricks: always have room for the next one.
		if (generators.length * 4 < derricks.length + 1 && buildNear(truck, GENERATOR_ID, baseX, baseY)) {
			generators.push(truck);
			return;
		}
		if (factories.length === 0 && buildNear(truck, FACTORY_ID, baseX, baseY)) {
			factories.push(truck);
			return;
		}
		if (oilTrucks < Math.max(2, Math.floor(v.trucks().length / 2)) && takeOil(v, truck)) {
			++oilTrucks;
			return;
		}
		if (labs.length === 0 && buildNear(truck, LAB_ID, baseX, baseY)) {
			labs.push(truck);
			return;
		}
		if (countStruct(HQ_ID, me) === 0 && power > 300 && buildNear(truck, HQ_ID, baseX, baseY)) {
			return;
		}
		if (helpBuild(v, truck)) {
			return;
		}
		if (buildModule(truck, POWER_MODULE_ID, site(POWER_MODULE_ID, generators))) {
			return;
		}
		if (labs.length < want.labs && power > 150 && buildNear(truck, LAB_ID, baseX, baseY)) {
			labs.push(truck);
			return;
		}
		if (buildModule(truck, LAB_MODULE_ID, site(LAB_MODULE_ID, labs))) {
			return;
		}
		if (buildModule(truck, FACTORY_MODULE_ID, site(FACTORY_MODULE_ID, factories, 2))) {
			return;
		}
		if (factories.length < want.factories && power > 250 && buildNear(truck, FACTORY_ID, baseX, baseY)) {
			factories.push(truck);
			return;
		}
		if (takeOil(v, truck)) {
			return;
		}
		if (buildAirBase(v, truck, power)) {
			return;
		}
		if (buildSensors(truck, power)) {
			return;
		}
		var guarded = guardedDerricks(v, derricks);
		if (power > 700 && countStruct(TOWER_ID, me) < guarded.length && guarded.length > 0) {
			var d = guarded[(gameTime / 1000 | 0) % guarded.length];
			if (buildNear(truck, TOWER_ID, d.x, d.y)) {
				return;
			}
		}
		spendSurplus(v, truck, power, derricks);
	});
}

// The derricks a level puts defences by: none on the easy levels, on Medium those on its own side once it is time.
function guardedDerricks(v, derricks) {
	var want = settings();
	if (want.gentle || gameTime < (want.towersFrom || 0)) {
		return [];
	}
	return want.towersFrom ? onOwnSide(v, derricks) : derricks;
}

// A VTOL factory once research allows it, and a rearming pad for every two VTOLs; the paced levels field no aircraft
// while their tanks are the starting tank.
function buildAirBase(v, truck, power) {
	var want = settings();
	if (power < 400 || (want.betterTanks && gameTime < want.betterTanks)) {
		return false;
	}
	if (countStruct(VTOL_FACTORY_ID, me) === 0 && buildNear(truck, VTOL_FACTORY_ID, baseX, baseY)) {
		return true;
	}
	var pads = countStruct(VTOL_PAD_ID, me);
	return pads < 2 + Math.ceil(v.vtols().length / 2) && pads < 8 && buildNear(truck, VTOL_PAD_ID, baseX, baseY);
}

// A sensor tower points out targets to the artillery; a counter-battery tower finds the enemy's artillery. The easy
// levels field no artillery while their tanks are the starting tank, and want no sensors before then.
function buildSensors(truck, power) {
	var want = settings();
	if (power < 500 || (want.betterTanks && gameTime < want.betterTanks)) {
		return false;
	}
	if (countStruct(SENSOR_TOWER_ID, me) < 2 && buildNear(truck, SENSOR_TOWER_ID, baseX, baseY)) {
		return true;
	}
	return countStruct(CB_TOWER_ID, me) < 1 && buildNear(truck, CB_TOWER_ID, baseX, baseY);
}

// Power that piles up buys more production and research first, then defences at the base and the derricks.
function spendSurplus(v, truck, power, derricks) {
	if (power < 1200) {
		return false;
	}
	var want = settings();
	if (want.defences) {
		return spendGently(v, truck, want);
	}
	if (v.own(RESEARCH_LAB).length < want.labs + 2 && buildNear(truck, LAB_ID, baseX, baseY)) {
		return true;
	}
	if (v.own(FACTORY).length < want.factories + (power > 2500 ? 3 : 2) && buildNear(truck, FACTORY_ID, baseX, baseY)) {
		return true;
	}
	if (power > 2500 && countStruct(VTOL_FACTORY_ID, me) < 2 && buildNear(truck, VTOL_FACTORY_ID, baseX, baseY)) {
		return true;
	}
	if (countStruct(REPAIR_ID, me) === 0 && buildNear(truck, REPAIR_ID, baseX, baseY)) {
		return true;
	}
	if (enemyHasAir(v) && countStruct(AA_ID, me) < 4 && buildNear(truck, AA_ID, baseX, baseY)) {
		return true;
	}
	var spots = [{x: baseX, y: baseY}].concat(guardedDerricks(v, derricks));
	var at = spots[(gameTime / 1000 | 0) % spots.length];
	for (var i = 0; i < DEFENCES.length; ++i) {
		if (buildNear(truck, DEFENCES[i], at.x, at.y)) {
			return true;
		}
	}
	return false;
}

// The paced levels buy no more production with surplus power, only a repair facility and a few defences at
// home (by their derricks only what construct puts there).
function spendGently(v, truck, want) {
	if (countStruct(REPAIR_ID, me) === 0 && buildNear(truck, REPAIR_ID, baseX, baseY)) {
		return true;
	}
	var defences = v.structs(me).filter(function (s) { return s.stattype === DEFENSE; }).length;
	if (defences >= want.defences || gameTime < want.defencesFrom) {
		return false;
	}
	for (var i = 0; i < DEFENCES.length; ++i) {
		if (buildNear(truck, DEFENCES[i], baseX, baseY)) {
			return true;
		}
	}
	return false;
}

// The aircraft of an enemy who has no structure and no other unit left, or null.
function lastAircraft(v) {
	for (var p = 0; p < maxPlayers; ++p) {
		if (!isEnemy(p) || v.hasStructures(p)) {
			continue;
		}
		var units = v.droids(p);
		if (units.length > 0 && flying(units, false).length === 0) {
			return units[0];
		}
	}
	return null;
}

// One anti-air site within reach of such aircraft: ground weapons cannot hit them while they fly, and a crowd
// of tanks below keeps them from landing.
function buildAntiAirUnder(v, truck) {
	var aircraft = v.lastAircraft();
	if (aircraft === null) {
		return false;
	}
	var covered = v.structs(me).some(function (s) {
		return s.canHitAir && dist(s.x, s.y, aircraft.x, aircraft.y) <= 5;
	});
	return !covered && buildNear(truck, AA_ID, aircraft.x, aircraft.y);
}

function enemyHasAir(v) {
	for (var p = 0; p < maxPlayers; ++p) {
		if (isEnemy(p) && flying(v.droids(p), true).length > 0) {
			return true;
		}
	}
	return false;
}

// ---- research and production --------------------------------------------------------------------

// On the paced levels a lab rests for a while after each topic.
function restingLab(lab, want) {
	if (!want.researchPause) {
		return false;
	}
	if (!labIdleSince.hasOwnProperty(lab.id)) {
		labIdleSince[lab.id] = gameTime;
	}
	if (gameTime - labIdleSince[lab.id] < want.researchPause) {
		return true;
	}
	delete labIdleSince[lab.id];
	return false;
}

// Topics that make a body heavier or tougher: a new body, its plating and its engine.
function bodyTopic(name) {
	return /^R-Vehicle-(Warden|Strider|Bastion|Armour|Thermal|Engine)/.test(name);
}

// Whether the way to a topic (itself and what it still needs) passes through a body topic.
function leadsToBody(name) {
	return findResearch(name).some(function (r) { return bodyTopic(r.name); });
}

function research(v) {
	var want = settings();
	var bodiesYet = !want.betterBodies || gameTime >= want.betterBodies;
	var goals = bodiesYet ? RESEARCH_GOALS : RESEARCH_GOALS.filter(function (name) { return !leadsToBody(name); });
	built(v.own(RESEARCH_LAB)).forEach(function (lab) {
		if (!structureIdle(lab) || restingLab(lab, want)) {
			return;
		}
		if (pursueResearch(lab, goals)) {
			return;
		}
		var open = enumResearch().filter(function (r) { return !r.started && (bodiesYet || !leadsToBody(r.name)); });
		if (open.length > 0) {
			pursueResearch(lab, open[0].name);
		}
	});
}

function produce(v) {
	var want = settings();
	var truckCount = v.trucks().length;
	built(v.own(FACTORY)).forEach(function (factory) {
		if (!structureIdle(factory)) {
			return;
		}
		if (truckCount < want.trucks && !(want.gentle && enemyInBase(v))) {
			if (buildDroid(factory, "Truck-" + factory.id, TRUCK_BODY, TRUCK_PROP, "", "", TRUCK_TOOL)) {
				++truckCount;
			}
			return;
		}
		// The paced levels wait for their first tank, then space them out and stop at the size of their army.
		if (want.army && (gameTime < want.firstTank || (lastTankAt >= 0 && gameTime - lastTankAt < want.tankGap) ||
			v.army().length >= want.army)) {
			return;
		}
		// Each factory has its own design name, so a new order never withdraws another factory's work.
		var weapons = tankWeapons(tanksOrdered);
		if (want.betterTanks && gameTime < want.betterTanks) {
			if (buildDroid(factory, "Tank-" + factory.id, START_TANK[0], START_TANK[1], "", "", START_TANK[2])) {
				++tanksOrdered;
				lastTankAt = gameTime;
			}
		} else if (buildDroid(factory, "Tank-" + factory.id, BODIES, PROPULSIONS, "", "", weapons) ||
			(weapons !== WEAPONS && buildDroid(factory, "Tank-" + factory.id, BODIES, PROPULSIONS, "", "", WEAPONS))) {
			++tanksOrdered;
			lastTankAt = gameTime;
		}
	});
	built(v.own(VTOL_FACTORY)).forEach(function (factory) {
		if (structureIdle(factory) && v.vtols().length < 2 * countStruct(VTOL_PAD_ID, me)) {
			buildDroid(factory, "Vtol-" + factory.id, BODIES, VTOL_PROP, "", "", VTOL_WEAPONS);
		}
	});
}

// Whether an enemy unit stands in our base. The easy levels then build no trucks: a truck sent among a learner's
// tanks to repair dies at once, and only keeps the base alive past the point where his attack has won it.
function enemyInBase(v) {
	for (var p = 0; p < maxPlayers; ++p) {
		if (isEnemy(p) && v.droids(p).some(function (d) { return dist(baseX, baseY, d.x, d.y) < 14; })) {
			return true;
		}
	}
	return false;
}

// One tank in four fires artillery, one in six burns, one in eight takes units over, when researched.
function tankWeapons(n) {
	var kinds = [[8, ELECTRONIC], [6, FLAMERS], [4, ARTILLERY]];
	for (var i = 0; i < kinds.length; ++i) {
		if (n % kinds[i][0] === kinds[i][0] - 1 && componentAvailable(kinds[i][1][0])) {
			return kinds[i][1];
		}
	}
	return WEAPONS;
}

// ---- fighting -----------------------------------------------------------------------------------

// The easy levels go for what fights and what makes fighters, and leave a learner his economy and his trucks for as
// long as he has anything else: their waves are a fight to win, not a raid that starves him.
function spared(o) {
	return settings().gentle && (o.stattype === POWER_GEN || o.stattype === RESOURCE_EXTRACTOR ||
		o.droidType === DROID_CONSTRUCT);
}

// The enemy structure nearest to our base, after what the easy levels spare; scavengers only when close.
function pickTarget(v) {
	var best = null, bestDist = 0, bestSpared = false;
	function consider(o) {
		var d = dist(baseX, baseY, o.x, o.y);
		var s = spared(o);
		if (best === null || (bestSpared && !s) || (s === bestSpared && d < bestDist)) {
			best = o;
			bestDist = d;
			bestSpared = s;
		}
	}
	function considerAll(list) {
		for (var i = 0; i < list.length; ++i) {
			consider(list[i]);
		}
	}
	for (var p = 0; p < maxPlayers; ++p) {
		if (!isEnemy(p)) {
			continue;
		}
		considerAll(v.structs(p));
		if (best === null || bestSpared) {
			considerAll(v.droids(p));
		}
	}
	if (best === null && scavengers !== NO_SCAVENGERS && scavengerPlayer >= 0) {
		considerAll(v.structs(scavengerPlayer));
	}
	return best;
}

function fight(v) {
	var army = v.army();
	var alive = {};
	for (var i = 0; i < army.length; ++i) {
		alive[army[i].id] = true;
	}
	for (var id in attackers) {
		if (!alive[id]) {
			delete attackers[id];
		}
	}
	var home = [];
	for (var j = 0; j < army.length; ++j) {
		if (!attackers[army[j].id]) {
			home.push(army[j]);
		}
	}
	var want = settings();
	// The paced levels' waves grow only up to the army they may hold: a wave larger than that would never go.
	var waveSize = want.wave + want.grow * Math.min(wavesSent, 4);
	if (want.army) {
		waveSize = Math.min(waveSize, want.army);
	}
	var target = null;
	if (home.length >= waveSize) {
		target = pickTarget(v);
		if (target) {
			home.forEach(function (u) {
				attackers[u.id] = true;
				orderDroidLoc(u, DORDER_SCOUT, target.x, target.y);
			});
			++wavesSent;
		}
	}
	// Attackers whose target is gone go on to the next one.
	for (var k = 0; k < army.length; ++k) {
		var u = army[k];
		if (attackers[u.id] && (u.order === 0 || u.order === DORDER_STOP)) {
			if (target === null) {
				target = pickTarget(v);
			}
			if (target) {
				orderDroidLoc(u, DORDER_SCOUT, target.x, target.y);
			}
		}
	}
}

// The enemy's derricks and defences, nearest to our base first (at one distance the lower id first). Each one's
// distance is taken once, not at every comparison of the sort.
function strikeTargets(v) {
	var near = [];
	for (var p = 0; p < maxPlayers; ++p) {
		if (isEnemy(p)) {
			var structs = v.structs(p);
			for (var i = 0; i < structs.length; ++i) {
				var s = structs[i];
				if (s.stattype === RESOURCE_EXTRACTOR || s.stattype === DEFENSE) {
					near.push({s: s, d: dist(baseX, baseY, s.x, s.y), id: s.id});
				}
			}
		}
	}
	near.sort(function (a, b) { return a.d - b.d || a.id - b.id; });
	var targets = [];
	for (var j = 0; j < near.length; ++j) {
		targets.push(near[j].s);
	}
	return targets;
}

// VTOLs with ammunition strike the enemy's derricks and defences; empty ones go home to rearm. The targets are
// looked for only when a VTOL wants one.
function strike(v) {
	var vtols = v.vtols();
	var targets = null;
	for (var i = 0; i < vtols.length; ++i) {
		var u = vtols[i];
		if (u.order === DORDER_REARM || u.order === DORDER_ATTACK) {
			continue;
		}
		var armed = u.weapons.length > 0 && u.weapons[0].armed > 0;
		if (!armed) {
			orderDroid(u, DORDER_REARM);
			continue;
		}
		if (targets === null) {
			targets = strikeTargets(v);
		}
		if (targets.length > 0) {
			orderDroidObj(u, DORDER_ATTACK, targets[Math.floor(i / 2) % targets.length]);
		}
	}
}

function think() {
	var v = view();
	construct(v);
	research(v);
	produce(v);
	fight(v);
	strike(v);
}

// ---- events -------------------------------------------------------------------------------------

var started = false;

function chooseLevel() {
	return difficulty >= SUPEREASY && difficulty <= INSANE ? difficulty : MEDIUM;
}

// Starts at whichever of the two start events comes first.
function start() {
	if (started) {
		return;
	}
	started = true;
	level = chooseLevel();
	findBase();
	think();
	setTimer("think", level >= HARD ? 1000 : 2000);
}

function eventGameInit() {
	start();
}

function eventStartLevel() {
	start();
}

function eventDroidBuilt(droid, factory) {
	if (droid.droidType === DROID_CONSTRUCT) {
		construct(view());
	}
}

function eventDroidIdle(droid) {
	if (droid.droidType === DROID_CONSTRUCT) {
		delete truckJobs[droid.id];
	}
}

function eventStructureBuilt(structure, builder) {
	if (builder) {
		delete truckJobs[builder.id];
	}
	if (structure.stattype === HQ) {
		findBase();
	}
	if (structure.stattype === RESEARCH_LAB) {
		research(view());
	} else if (structure.stattype === FACTORY) {
		produce(view());
	}
}

function eventResearched(topic, facility, player) {
	if (facility && structureIdle(facility)) {
		research(view());
	}
}

// Units at home turn on whoever attacks the base.
function eventAttacked(victim, attacker) {
	if (!attacker || attacker.player === me || !isEnemy(attacker.player)) {
		return;
	}
	if (dist(victim.x, victim.y, baseX, baseY) > 16) {
		return;
	}
	enumDroid(me, DROID_WEAPON).forEach(function (u) {
		if (!attackers[u.id] && dist(u.x, u.y, attacker.x, attacker.y) < 20) {
			orderDroidLoc(u, DORDER_SCOUT, attacker.x, attacker.y);
		}
	});
}

function eventDestroyed(object) {
	if (object.player === me && object.type === STRUCTURE) {
		// Rebuilding is part of the next round of construction; start it now.
		construct(view());
	}
}

// A small stand-in for the game as the game scripts see it: the script API functions, events and globals our
// scripts are allowed to use, over a world of plain objects. Orders take effect at the next `mockStep()`.
// Anything a script calls that is not defined here raises a ReferenceError, which the test reports.
var TER_WATER = 7, TER_CLIFFFACE = 8;
var DORDER_STOP = 1, DORDER_MOVE = 2, DORDER_ATTACK = 3, DORDER_BUILD = 4, DORDER_HELPBUILD = 5,
	DORDER_LINEBUILD = 6, DORDER_RTB = 13, DORDER_SCOUT = 28, DORDER_REARM = 32;
var CAMP_CLEAN = 0, CAMP_BASE = 1, CAMP_WALLS = 2;
var NO_ALLIANCES = 0, ALLIANCES = 1, ALLIANCES_TEAMS = 2, ALLIANCES_UNSHARED = 3;
var NO_SCAVENGERS = 0, SCAVENGERS = 1, ULTIMATE_SCAVENGERS = 2;
var BEING_BUILT = 0, BUILT = 1;
var DROID_WEAPON = 0, DROID_CONSTRUCT = 3, DROID_COMMAND = 7, DROID_ANY = 14;
var OIL_RESOURCE = 4;
var HQ = 0, FACTORY = 1, POWER_GEN = 3, RESOURCE_EXTRACTOR = 5, DEFENSE = 6, WALL = 7, RESEARCH_LAB = 10;
var REPAIR_FACILITY = 12, VTOL_FACTORY = 17, REARM_PAD = 19;
var SUPEREASY = 0, EASY = 1, MEDIUM = 2, HARD = 3, INSANE = 4;
var ALL_PLAYERS = -1, ALLIES = -2, ENEMIES = -3;
var DROID = 0, STRUCTURE = 1, FEATURE = 2;

var me = 0, maxPlayers = 2, gameTime = 0, gameTimeLimit = 0, baseType = CAMP_BASE, scavengers = NO_SCAVENGERS;
var scavengerPlayer = 10, difficulty = MEDIUM, mapWidth = 48, mapHeight = 48, powerType = 1;
var alliancesType = NO_ALLIANCES, selectedPlayer = 0;
var startPositions = [{x: 8, y: 8, type: 4}, {x: 40, y: 40, type: 4}];
var derrickPositions = [];
var playerData = [{isAI: false, isHuman: true, team: 0}, {isAI: true, isHuman: false, team: 1}];

// The stats the scripts name: structure id -> [stattype, hit points].
var STRUCTURE_KINDS = {
	"A0CommandCentre": HQ, "A0LightFactory": FACTORY, "A0ResearchFacility": RESEARCH_LAB,
	"A0PowerGenerator": POWER_GEN, "A0ResourceExtractor": RESOURCE_EXTRACTOR, "TowerRivet": DEFENSE,
	"WallBlock": WALL, "A0BaBaFactory": FACTORY, "A0BaBaGunTower": DEFENSE, "A0BaBaBunker": DEFENSE,
	"A0CyborgFactory": 16, "A0VTolFactory1": VTOL_FACTORY, "A0VtolPad": REARM_PAD, "A0RepairCentre3": REPAIR_FACILITY,
	"TowerSensor": DEFENSE, "TowerCB": DEFENSE, "Emplacement-Mortar": DEFENSE, "Emplacement-Howitzer": DEFENSE,
	"Emplacement-Seeker": DEFENSE, "AASite-SkyLance": DEFENSE, "WallTower-Slug": DEFENSE,
};
var MODULES = {"A0FacMod1": FACTORY, "A0ResearchModule1": RESEARCH_LAB, "A0PowMod1": POWER_GEN};

var world = {nextId: 100, objects: [], power: [1000, 1000], pending: [], timers: [], calls: {}, over: null,
	usertype: {}, available: {}, components: {}, research: {}, errors: [], reticule: [], guide: []};

function mockCount(name) { world.calls[name] = (world.calls[name] || 0) + 1; }
function mockCopy(o) { return JSON.parse(JSON.stringify(o)); }
function mockValid(o) { return o && world.objects.some(function (w) { return w.id === o.id && !w.dead; }); }
function mockLive() { return world.objects.filter(function (o) { return !o.dead; }); }
function mockLater(f) { world.pending.push(f); }
function mockCheck(cond, what) { if (!cond) { world.errors.push(what); } return cond; }

function mockAddStruct(player, id, x, y, status) {
	var o = {id: world.nextId++, type: STRUCTURE, player: player, name: id, stat: id, x: x, y: y,
		status: status === undefined ? BUILT : status, stattype: STRUCTURE_KINDS[id], modules: 0, health: 100, busy: 0,
		canHitAir: id === "AASite-SkyLance"};
	world.objects.push(o);
	return o;
}
// A unit added with offWorld set waits at the home base while the player fights off world: no list of this map
// has it, but the game's counts of constructors and commanders do (its count of all units does not).
function mockAddUnit(player, kind, x, y, offWorld) {
	var o = {id: world.nextId++, type: DROID, player: player, x: x, y: y, droidType: kind, order: 0, health: 100,
		name: kind === DROID_CONSTRUCT ? "Truck" : "Tank", weapons: [], offWorld: offWorld === true};
	world.objects.push(o);
	return o;
}
function mockAddOil(x, y) {
	var o = {id: world.nextId++, type: FEATURE, player: 12, name: "OilResource", stat: "OilResource", x: x, y: y,
		stattype: OIL_RESOURCE};
	world.objects.push(o);
	return o;
}

// ---- the API ----
function setTimer(name, interval) { mockCount("setTimer"); world.timers.push({name: name, interval: interval}); }
function include(path) { mockCount("include"); return true; }
function debug() { mockCount("debug"); }
function setPower(power, player) { mockCount("setPower"); world.power[player === undefined ? me : player] = power; }
function playerPower(player) { return world.power[player] || 0; }
function enableStructure(id, player) { mockCount("enableStructure"); world.available[id + "/" + player] = true; }
function isStructureAvailable(id, player) {
	return !!world.available[id + "/" + (player === undefined ? me : player)];
}
function makeComponentAvailable(id, player) { mockCount("makeComponentAvailable"); world.components[id] = true; }
function componentAvailable(id) { return !!world.components[id]; }
function isVTOL(d) { return !!d.vtol; }
function orderDroid(unit, order) { mockCount("orderDroid"); mockCheck(mockValid(unit), "orderDroid without a unit"); return true; }
function enableResearch(id, player) { mockCount("enableResearch"); }
function completeResearch(id, player) { mockCount("completeResearch"); }
function applyLimitSet() { mockCount("applyLimitSet"); return false; }
// The interface calls change nothing the rules tests look at.
function setReticuleButton(button, tip, image, imageDown) { world.reticule[button] = {tip: tip, image: image}; }
function addGuideTopic(id) { world.guide.push(id); return true; }
function _(text) { return text; }
function showInterface() {}
function removeObject(o) { mockCount("removeObject"); if (mockCheck(mockValid(o), "removeObject of a missing object")) { mockLater(function () { mockKill(o.id); }); } return true; }
function syncRandom(limit) { return (gameTime / 100 | 0) % limit; }
function distBetweenTwoPoints(x1, y1, x2, y2) { return Math.sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2)); }
function allianceExistsBetween(a, b) { return a === b; }
function gameOverMessage(won) { mockCount("gameOverMessage"); world.over = {won: won}; return true; }
function setGameStoryLogPlayerDataValue(p, key, value) { mockCheck(key === "usertype", "key " + key); world.usertype[p] = value; return true; }

function mockMine(o, player) {
	return player === undefined || player === ALL_PLAYERS || o.player === player ||
		(player === ENEMIES && o.player !== me) || (player === ALLIES && o.player === me);
}
function enumStruct(player, kind) {
	return mockLive().filter(function (o) {
		return o.type === STRUCTURE && mockMine(o, player) && (kind === undefined || o.stattype === kind || o.stat === kind);
	}).map(mockCopy);
}
// A unit as the game hands it over tells whether it flies by its own "isVTOL".
function mockUnit(o) { var u = mockCopy(o); u.isVTOL = !!o.vtol; return u; }
function enumDroid(player, kind) {
	return mockLive().filter(function (o) {
		return o.type === DROID && !o.offWorld && mockMine(o, player) && (kind === undefined || kind === DROID_ANY || o.droidType === kind);
	}).map(mockUnit);
}
function enumFeature(seenBy, id) {
	return mockLive().filter(function (o) { return o.type === FEATURE && (id === undefined || o.stat === id); }).map(mockCopy);
}
function countStruct(id, player) { return enumStruct(player === undefined ? me : player, id).length; }
function countDroid(kind, player) {
	return mockLive().filter(function (o) {
		var any = kind === undefined || kind === DROID_ANY;
		return o.type === DROID && mockMine(o, player === undefined ? me : player) && (any || o.droidType === kind) &&
			(!o.offWorld || (!any && (kind === DROID_CONSTRUCT || kind === DROID_COMMAND)));
	}).length;
}
function structureIdle(s) { return mockValid(s) && mockFind(s.id).busy <= gameTime; }
function droidCanReach(d, x, y) { return mockValid(d); }
function mockFind(id) { return world.objects.filter(function (o) { return o.id === id; })[0]; }
function mockKill(id) {
	var o = mockFind(id);
	if (o && !o.dead) {
		o.dead = true;
		if (typeof eventDestroyed === "function") { eventDestroyed(mockCopy(o)); }
	}
}

function pickStructLocation(truck, id, x, y) {
	mockCheck(mockValid(truck), "pickStructLocation without a truck");
	// Spiral out for a free tile.
	for (var r = 0; r < 12; ++r) {
		for (var dx = -r; dx <= r; ++dx) {
			for (var dy = -r; dy <= r; ++dy) {
				var tx = x + dx * 3, ty = y + dy * 3;
				if (tx > 2 && ty > 2 && tx < mapWidth - 3 && ty < mapHeight - 3 &&
					!mockLive().some(function (o) { return o.x === tx && o.y === ty; })) {
					return {x: tx, y: ty, type: 4};
				}
			}
		}
	}
	return undefined;
}
function orderDroidBuild(truck, order, id, x, y) {
	mockCount("orderDroidBuild");
	mockCount("build " + id);
	if (!mockCheck(mockValid(truck), "orderDroidBuild without a truck") ||
		!mockCheck(STRUCTURE_KINDS[id] !== undefined || MODULES[id] !== undefined, "unknown structure " + id)) {
		return false;
	}
	mockCheck(isStructureAvailable(id, truck.player), "building unavailable " + id);
	mockLater(function () {
		var t = mockFind(truck.id);
		t.order = DORDER_BUILD;
		if (MODULES[id] !== undefined) {
			mockLive().forEach(function (s) {
				if (s.type === STRUCTURE && s.x === x && s.y === y) { s.modules += 1; }
			});
			t.order = 0;
			return;
		}
		if (id === "A0ResourceExtractor") {
			var oil = mockLive().filter(function (o) { return o.type === FEATURE && o.x === x && o.y === y; });
			if (!mockCheck(oil.length === 1, "derrick not on oil")) { return; }
			oil[0].dead = true;
		}
		var s = mockAddStruct(truck.player, id, x, y, BUILT);
		t.order = 0;
		if (typeof eventStructureBuilt === "function") { eventStructureBuilt(mockCopy(s), mockCopy(t)); }
	});
	return true;
}
function orderDroidObj(unit, order, target) {
	mockCount("orderDroidObj");
	mockCheck(mockValid(unit) && mockValid(target), "orderDroidObj on a missing object");
	return true;
}
function orderDroidLoc(unit, order, x, y) {
	mockCount("orderDroidLoc");
	mockCount("orderDroidLoc " + order);
	mockCheck(mockValid(unit), "orderDroidLoc without a unit");
	mockCheck(x >= 0 && y >= 0 && x < mapWidth && y < mapHeight, "order off the map " + x + "," + y);
	mockLater(function () { var u = mockFind(unit.id); u.order = order; u.tx = x; u.ty = y; });
	return true;
}
function buildDroid(factory, name, body, prop, r1, r2, turret) {
	mockCount("buildDroid");
	if (!mockCheck(mockValid(factory), "buildDroid without a factory")) { return false; }
	var f = mockFind(factory.id);
	if (f.busy > gameTime) { return false; }
	f.busy = gameTime + 2000;
	var kind = turret === "BuilderArm" ? DROID_CONSTRUCT : DROID_WEAPON;
	mockCount(kind === DROID_CONSTRUCT ? "built truck" : "built tank");
	mockLater(function () {
		var u = mockAddUnit(f.player, kind, f.x + 2, f.y + 2);
		if (typeof eventDroidBuilt === "function") { eventDroidBuilt(mockCopy(u), mockCopy(f)); }
	});
	return true;
}
function pursueResearch(lab, topics) {
	mockCount("pursueResearch");
	if (!mockCheck(mockValid(lab), "pursueResearch without a lab")) { return false; }
	var l = mockFind(lab.id);
	l.busy = gameTime + 3000;
	return true;
}
function enumResearch() { return [{name: "R-Wpn-Slug", started: false, done: false, type: 7}]; }
function findResearch(name) { return [{name: name, started: false, done: false, type: 7}]; }

// Runs one tick: pending orders, then every timer that is due.
function mockStep(ms) {
	gameTime += ms;
	var work = world.pending;
	world.pending = [];
	work.forEach(function (f) { f(); });
	world.timers.slice().forEach(function (t) {
		if (gameTime % Math.max(t.interval, 100) < ms) {
			globalThis[t.name]();
		}
	});
}

// A player in the first game of his life, for the test launches that measure the easiest computer player. He takes
// the oil beside his base, keeps his one factory making the tank he starts with until he has a handful, researches
// only what is open from the start, turns his tanks on whoever attacks his base, and at minute 15 sends every tank
// he has on one attack, which goes from building to building until it has nothing left to fight. Each time a
// handful of new tanks stands at home again, he sends them after it, as anyone does who sees his attack stall.
// Each minute, and on every loss, it writes what both sides hold and have lost, for the table of the measurement.

const TANK = ["BodyScout", "WheelsBasic", "GunRivet"];
const HANDFUL = 6;
const ATTACK_AT = 15 * 60 * 1000;
const OIL_WANTED = 4;
// What a new player's research list offers at the start; nothing that these open is taken up.
const FIRST_TIER = ["R-Wpn-Rivet-Damage01", "R-Struc-PowerModuleMk1", "R-Struc-Research-Module", "R-Defense-Tower01",
	"R-Sys-Sensor-Mast"];

var attacking = {}; // tank id -> true once it has gone on the attack
var attacked = false;
var lost = {};      // player -> {kind -> count}
var baseX = 0, baseY = 0;

function enemies() {
	var list = [];
	for (var p = 0; p < maxPlayers; ++p) {
		if (p !== me && p !== scavengerPlayer && !allianceExistsBetween(me, p) && playerData[p] !== undefined &&
			(playerData[p].isAI || playerData[p].isHuman)) {
			list.push(p);
		}
	}
	return list;
}

function tanks() {
	return enumDroid(me, DROID_WEAPON);
}

function takeOil() {
	if (countStruct("A0ResourceExtractor", me) >= OIL_WANTED) {
		return;
	}
	var oil = enumFeature(ALL_PLAYERS, "OilResource").sort(function (a, b) {
		return distBetweenTwoPoints(baseX, baseY, a.x, a.y) - distBetweenTwoPoints(baseX, baseY, b.x, b.y) || a.id - b.id;
	}).slice(0, OIL_WANTED);
	var busy = {};
	enumDroid(me, DROID_CONSTRUCT).forEach(function (t) {
		if (t.order === DORDER_BUILD) {
			return;
		}
		for (var i = 0; i < oil.length; ++i) {
			var key = oil[i].x + "," + oil[i].y;
			if (!busy[key]) {
				busy[key] = true;
				orderDroidBuild(t, DORDER_BUILD, "A0ResourceExtractor", oil[i].x, oil[i].y);
				return;
			}
		}
	});
}

function research() {
	enumStruct(me, RESEARCH_LAB).forEach(function (lab) {
		if (lab.status !== BUILT || !structureIdle(lab)) {
			return;
		}
		var open = enumResearch().filter(function (r) { return !r.started && FIRST_TIER.indexOf(r.name) >= 0; });
		if (open.length > 0) {
			pursueResearch(lab, open[0].name);
		}
	});
}

function produce() {
	if (tanks().filter(function (t) { return !attacking[t.id]; }).length >= HANDFUL) {
		return;
	}
	enumStruct(me, FACTORY).forEach(function (f) {
		if (f.status === BUILT && structureIdle(f)) {
			buildDroid(f, "Newcomer tank", TANK[0], TANK[1], "", "", TANK[2]);
		}
	});
}

// The enemy building nearest to where the unit stands, or null.
function nearestEnemyStructure(x, y) {
	var best = null, bestDist = 0;
	enemies().forEach(function (p) {
		enumStruct(p).concat(enumDroid(p)).forEach(function (s) {
			var d = distBetweenTwoPoints(x, y, s.x, s.y);
			if (best === null || d < bestDist) {
				best = s;
				bestDist = d;
			}
		});
	});
	return best;
}

function attack() {
	var home = tanks().filter(function (t) { return !attacking[t.id]; });
	if (gameTime >= ATTACK_AT && (!attacked || home.length >= HANDFUL)) {
		attacked = true;
		var foe = enemies()[0];
		var at = startPositions[foe];
		home.forEach(function (t) {
			attacking[t.id] = true;
			orderDroidLoc(t, DORDER_SCOUT, at.x, at.y);
		});
		debug("newcomer attacks with " + home.length + " tanks at " + gameTime);
	}
	tanks().forEach(function (t) {
		if (attacking[t.id] && (t.order === 0 || t.order === DORDER_STOP)) {
			var target = nearestEnemyStructure(t.x, t.y);
			if (target) {
				orderDroidLoc(t, DORDER_SCOUT, target.x, target.y);
			}
		}
	});
}

function kindOf(o) {
	if (o.type === DROID) {
		if (o.droidType === DROID_CONSTRUCT) {
			return "truck";
		}
		return "tank " + o.body + "/" + o.propulsion + "/" + (o.weapons.length > 0 ? o.weapons[0].name : "-");
	}
	return o.type === STRUCTURE ? o.name : "feature";
}

function holdings(p) {
	var kinds = {};
	enumDroid(p).concat(enumStruct(p)).forEach(function (o) {
		var k = kindOf(o);
		kinds[k] = (kinds[k] || 0) + 1;
	});
	return JSON.stringify(kinds);
}

function report() {
	var line = "newcomer status " + gameTime + " holds " + holdings(me);
	enemies().forEach(function (p) { line += " enemy " + p + " holds " + holdings(p); });
	debug(line + " lost " + JSON.stringify(lost));
}

function think() {
	takeOil();
	research();
	produce();
	attack();
}

function eventStartLevel() {
	var hq = enumStruct(me, HQ);
	baseX = hq.length > 0 ? hq[0].x : startPositions[me].x;
	baseY = hq.length > 0 ? hq[0].y : startPositions[me].y;
	think();
	setTimer("think", 2000);
	setTimer("report", 60000);
}

// Tanks at home turn on whoever attacks the base, as anyone would who sees it.
function eventAttacked(victim, attacker) {
	if (!attacker || distBetweenTwoPoints(victim.x, victim.y, baseX, baseY) > 14) {
		return;
	}
	tanks().forEach(function (t) {
		if (!attacking[t.id]) {
			orderDroidLoc(t, DORDER_SCOUT, attacker.x, attacker.y);
		}
	});
}

function eventDestroyed(o) {
	if (o.type !== DROID && o.type !== STRUCTURE) {
		return;
	}
	if (!lost[o.player]) {
		lost[o.player] = {};
	}
	var k = kindOf(o);
	lost[o.player][k] = (lost[o.player][k] || 0) + 1;
	debug("newcomer saw lost " + o.player + " " + k + " at " + gameTime);
}

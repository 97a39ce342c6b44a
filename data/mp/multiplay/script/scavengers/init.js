// Scavengers: workshops turn out armed buggies that guard their camp and raid the nearest players'
// buildings in small bands. Runs for the scavenger player.

const WORKSHOP_ID = "A0BaBaFactory";
const BAND_SIZE = 4;
const RAID_RANGE = 24; // tiles from a camp

var raiders = {}; // unit id -> true while raiding

function limit() {
	return scavengers === ULTIMATE_SCAVENGERS ? 24 : 12;
}

function workshops() {
	return enumStruct(me, WORKSHOP_ID).filter(function (s) { return s.status === BUILT; });
}

function produce() {
	var count = countDroid(DROID_ANY, me);
	workshops().forEach(function (w) {
		if (count < limit() && structureIdle(w)) {
			if (buildDroid(w, "Buggy-" + w.id, "BodyScout", "WheelsBasic", "", "", "GunScrap")) {
				++count;
			}
		}
	});
}

// The nearest player building within raiding distance of a camp.
function raidTarget(camp) {
	var best = null, bestDist = 0;
	for (var p = 0; p < maxPlayers; ++p) {
		if (p === me) {
			continue;
		}
		enumStruct(p).forEach(function (s) {
			var d = distBetweenTwoPoints(camp.x, camp.y, s.x, s.y);
			if (d <= RAID_RANGE && (best === null || d < bestDist)) {
				best = s;
				bestDist = d;
			}
		});
	}
	return best;
}

function command() {
	var camps = workshops();
	var units = enumDroid(me);
	var alive = {};
	units.forEach(function (u) { alive[u.id] = true; });
	for (var id in raiders) {
		if (!alive[id]) {
			delete raiders[id];
		}
	}
	if (camps.length === 0) {
		// Without a workshop the survivors raid whatever is nearest.
		units.forEach(function (u) {
			if (u.order === 0) {
				var t = raidTarget(u);
				if (t) {
					orderDroidLoc(u, DORDER_SCOUT, t.x, t.y);
				}
			}
		});
		return;
	}
	camps.forEach(function (camp) {
		var near = units.filter(function (u) {
			return !raiders[u.id] && distBetweenTwoPoints(u.x, u.y, camp.x, camp.y) <= 8;
		});
		if (near.length >= BAND_SIZE) {
			var target = raidTarget(camp);
			if (target) {
				near.forEach(function (u) {
					raiders[u.id] = true;
					orderDroidLoc(u, DORDER_SCOUT, target.x, target.y);
				});
				return;
			}
		}
		// Guards wander around their camp.
		near.forEach(function (u) {
			if (u.order === 0) {
				var x = Math.max(1, Math.min(mapWidth - 2, camp.x + syncRandom(9) - 4));
				var y = Math.max(1, Math.min(mapHeight - 2, camp.y + syncRandom(9) - 4));
				orderDroidLoc(u, DORDER_SCOUT, x, y);
			}
		});
	});
	// Raiders that ran out of orders come home.
	units.forEach(function (u) {
		if (raiders[u.id] && u.order === 0) {
			delete raiders[u.id];
			orderDroidLoc(u, DORDER_MOVE, camps[0].x, camps[0].y);
		}
	});
}

function think() {
	produce();
	command();
}

var started = false;

// Starts at whichever of the two start events comes first.
function start() {
	if (!started) {
		started = true;
		setTimer("think", 3000);
	}
}

function eventGameInit() {
	start();
}

function eventStartLevel() {
	start();
}

function eventAttacked(victim, attacker) {
	if (!attacker || attacker.player === me) {
		return;
	}
	enumDroid(me).forEach(function (u) {
		if (!raiders[u.id] && distBetweenTwoPoints(u.x, u.y, victim.x, victim.y) <= 10) {
			orderDroidObj(u, DORDER_ATTACK, attacker);
		}
	});
}

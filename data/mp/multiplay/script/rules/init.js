// Skirmish rules: start conditions, base types, research availability, structure limits, victory and
// defeat, and the time limit. Runs once, for the local player; it judges every player.
include("script/reticule.js");

const BASE_STRUCTURES = ["A0CommandCentre", "A0LightFactory", "A0ResearchFacility", "A0PowerGenerator",
	"A0ResourceExtractor"];
const START_COMPONENTS = ["BodyScout", "WheelsBasic", "GunRivet", "BuilderArm"];
const SCAVENGER_COMPONENTS = ["BodyScout", "WheelsBasic", "GunScrap"];
// Topics with no prerequisites; the rest open up as these are researched.
const ROOT_RESEARCH = ["R-Sys-Sensor-Mast", "R-Wpn-Rivet-Damage01", "R-Defense-Tower01", "R-Struc-PowerModuleMk1",
	"R-Struc-Research-Module"];
// Research every player starts with on the bigger base settings.
const BASE_RESEARCH = ["R-Sys-Sensor-Mast"];
const WALLS_RESEARCH = ["R-Sys-Sensor-Mast", "R-Defense-Tower01", "R-Defense-Wall"];
const FACTORY_KINDS = ["A0LightFactory", "A0CyborgFactory", "A0VTolFactory1"];
const START_POWER = [1300, 2500, 4000]; // by power level: low, medium, high

var gameEnded = false;
var defeated = {}; // player -> true once out of the game
var localTeamBeaten = false; // the local player was told of its defeat while other teams fight on

function isPlaying(p) {
	return p !== scavengerPlayer && playerData[p] !== undefined && (playerData[p].isAI || playerData[p].isHuman);
}

function removeStructures(p, shouldRemove) {
	enumStruct(p).forEach(function (s) {
		if (shouldRemove(s)) {
			removeObject(s);
		}
	});
}

function setUpPlayer(p) {
	setPower(START_POWER[powerType] !== undefined ? START_POWER[powerType] : START_POWER[1], p);
	BASE_STRUCTURES.forEach(function (id) { enableStructure(id, p); });
	START_COMPONENTS.forEach(function (id) { makeComponentAvailable(id, p); });
	ROOT_RESEARCH.forEach(function (id) { enableResearch(id, p); });
	// The base setting decides what of the map's bases stays and what is already known.
	if (baseType === CAMP_CLEAN) {
		completeResearch("R-Sys-Sensor-Mast", p);
		removeStructures(p, function () { return true; });
	} else if (baseType === CAMP_BASE) {
		BASE_RESEARCH.forEach(function (id) { completeResearch(id, p); });
		removeStructures(p, function (s) { return s.stattype === WALL || s.stattype === DEFENSE; });
	} else {
		WALLS_RESEARCH.forEach(function (id) { completeResearch(id, p); });
	}
}

// A slot nobody plays takes no part: the map's base and units there are taken away before the game starts.
function clearSlot(p) {
	enumStruct(p).forEach(function (s) { removeObject(s); });
	enumDroid(p).forEach(function (d) { removeObject(d); });
}

function eventGameInit() {
	for (var p = 0; p < maxPlayers; ++p) {
		if (p === scavengerPlayer) {
			continue;
		}
		if (isPlaying(p)) {
			setUpPlayer(p);
		} else {
			clearSlot(p);
		}
	}
	if (scavengers !== NO_SCAVENGERS && scavengerPlayer >= 0) {
		SCAVENGER_COMPONENTS.forEach(function (id) { makeComponentAvailable(id, scavengerPlayer); });
		enableStructure("A0BaBaFactory", scavengerPlayer);
	} else {
		// Scavengers switched off: the map's scavenger camps and units take no part either (their slot is the
		// larger of 7 and the player count).
		clearSlot(Math.max(7, maxPlayers));
	}
	// Limits chosen in the lobby override the defaults of the structure data.
	applyLimitSet();
	// A slot the map gives neither a headquarters nor a truck has nowhere to start; it is out at the first check.
	for (var q = 0; q < maxPlayers; ++q) {
		var start = startPositions[q];
		if (isPlaying(q) && start !== undefined && start.x === 0 && start.y === 0) {
			debug("The map has no start position for player " + q);
		}
	}
	setUpInterface();
	setTimer("checkEndConditions", 3000);
}

function setUpInterface() {
	// The reticule first: a button given its picture while the reticule is down stays disabled.
	showInterface();
	resetReticule();
	// The game guide's topics; the in-game menu offers the guide once it has any.
	addGuideTopic("general");
	addGuideTopic("general::**");
}

// What the player owns decides which panels can open.
function eventDroidBuilt(droid, factory) { updateReticule(); }
function eventStructureBuilt(structure, droid) { updateReticule(); }
function eventDestroyed(object) { updateReticule(); }
function eventObjectTransfer(object, from) { updateReticule(); }
function eventGameLoaded() { setUpInterface(); }

// A player who leaves the game is out of it, whatever it leaves on the map: in a duel the one who stays wins. A
// spectator's leave is heard by each machine when its word arrives, not at a tick they share, and changes nothing of
// who is in the game: nothing is checked then, or one machine could find a defeat a tick before the others.
function eventPlayerLeft(player) {
	if (!isPlaying(player)) {
		return;
	}
	defeated[player] = true;
	debug("Player " + player + " has left the game");
	checkEndConditions();
}

// A player is in the game while it has a factory of any kind or any unit.
function hasForces(p) {
	if (countDroid(DROID_ANY, p) > 0) {
		return true;
	}
	for (var i = 0; i < FACTORY_KINDS.length; ++i) {
		if (countStruct(FACTORY_KINDS[i], p) > 0) {
			return true;
		}
	}
	return false;
}

function teamOf(p) {
	return alliancesType === ALLIANCES_TEAMS || alliancesType === ALLIANCES_UNSHARED ? playerData[p].team : p;
}

function score(p) {
	return countDroid(DROID_ANY, p) * 2 + enumStruct(p).length;
}

function endGame(winningTeam, reason) {
	if (gameEnded) {
		return;
	}
	gameEnded = true;
	var localWon = false;
	for (var p = 0; p < maxPlayers; ++p) {
		if (!isPlaying(p)) {
			continue;
		}
		var won = teamOf(p) === winningTeam;
		setGameStoryLogPlayerDataValue(p, "usertype", won ? "winner" : "loser");
		if (p === me) {
			localWon = won;
		}
	}
	debug("Game over (" + reason + "): " + (winningTeam >= 0 ? "team " + winningTeam + " wins" : "no winner"));
	gameOverMessage(localWon);
}

function checkEndConditions() {
	updateReticule(); // also for losses that no event of this script reports
	if (gameEnded) {
		return;
	}
	var teamsLeft = [];
	for (var p = 0; p < maxPlayers; ++p) {
		if (!isPlaying(p) || defeated[p]) {
			continue;
		}
		if (!hasForces(p)) {
			defeated[p] = true;
			debug("Player " + p + " has been defeated");
			continue;
		}
		var team = teamOf(p);
		if (teamsLeft.indexOf(team) < 0) {
			teamsLeft.push(team);
		}
	}
	if (teamsLeft.length <= 1) {
		endGame(teamsLeft.length === 1 ? teamsLeft[0] : -1, "last team standing");
		return;
	}
	// A player whose whole team is out gets its defeat screen now, with the statistics, and may go on watching the
	// others fight it out or leave; the game ends for everybody when one team is left.
	if (!localTeamBeaten && isPlaying(me) && teamsLeft.indexOf(teamOf(me)) < 0) {
		localTeamBeaten = true;
		setGameStoryLogPlayerDataValue(me, "usertype", "loser");
		gameOverMessage(false);
	}
	// The engine leaves the time limit to the rules: the team with the strongest forces wins.
	if (gameTimeLimit > 0 && gameTime >= gameTimeLimit) {
		var best = -1, bestScore = -1;
		teamsLeft.forEach(function (team) {
			var total = 0;
			for (var q = 0; q < maxPlayers; ++q) {
				if (isPlaying(q) && !defeated[q] && teamOf(q) === team) {
					total += score(q);
				}
			}
			if (total > bestScore) {
				best = team;
				bestScore = total;
			}
		});
		endGame(best, "time limit");
	}
}

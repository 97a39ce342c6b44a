// Fast play: one mission on a small map. The raiders' camp falls: won; the player has neither a unit nor a factory
// left: lost.
include("script/campaign/interface.js");

const PLAYER = 0;
const RAIDERS = 1;

var decided = false;

function eventStartLevel()
{
	centreView(10, 10);
	setScrollLimits(0, 0, 36, 36);
	setPower(2000, PLAYER);
	setAlliance(PLAYER, RAIDERS, false);
	["A0CommandCentre", "A0LightFactory", "A0ResearchFacility", "A0PowerGenerator", "A0ResourceExtractor"]
		.forEach(function (id) { enableStructure(id, PLAYER); });
	["BodyScout", "WheelsBasic", "GunRivet", "BuilderArm"].forEach(function (id) { makeComponentAvailable(id, PLAYER); });
	// Every unit's sensor mast is known from the start, as in a skirmish: without it no combat unit can be made.
	completeResearch("R-Sys-Sensor-Mast", PLAYER);
	["R-Wpn-Rivet-Damage01", "R-Defense-Tower01", "R-Struc-PowerModuleMk1", "R-Struc-Research-Module"]
		.forEach(function (id) { enableResearch(id, PLAYER); });
	enableTemplate("Skirmisher");
	setUpInterface();
	hackAddMessage("FAST_BRIEF", MISS_MSG, PLAYER, true);
	setTimer("checkEnd", 2000);
}

function checkEnd()
{
	if (decided)
	{
		return;
	}
	if (enumStruct(RAIDERS).length === 0)
	{
		decided = true;
		removeTimer("checkEnd");
		gameOverMessage(true);
	}
	else if (countDroid(DROID_ANY, PLAYER) === 0 && countStruct("A0LightFactory", PLAYER) === 0)
	{
		decided = true;
		removeTimer("checkEnd");
		gameOverMessage(false);
	}
}

// What the player owns decides which panels can open.
function eventDroidBuilt(droid, structure) { updateReticule(); }
function eventStructureBuilt(structure, droid) { updateReticule(); }
function eventDestroyed(object) { updateReticule(); }
function eventObjectTransfer(object, from) { updateReticule(); }

// What the missions of the Ridgeline campaign share: the player, the raiders, the objective check and the interface.
include("script/campaign/interface.js");

const PLAYER = 0;
const RAIDERS = 1;

// True while the raiders still have a building on this map.
function raidersStand()
{
	return enumStruct(RAIDERS).length > 0;
}

// What the home base can make: the buildings, parts, designs and first research of a young base, the parts of the
// units it starts with among them, so that no panel of the reticule opens empty. The first mission gives them; the
// missions after it inherit them (a saved game's designs keep no text id to enable them by).
function ridgelineTech()
{
	["A0CommandCentre", "A0LightFactory", "A0ResearchFacility", "A0PowerGenerator", "A0ResourceExtractor"]
		.forEach(function (id) { enableStructure(id, PLAYER); });
	["BodyScout", "BodyWarden", "WheelsBasic", "TracksBasic", "GunRivet", "CannonSlug", "BuilderArm"]
		.forEach(function (id) { makeComponentAvailable(id, PLAYER); });
	// Every unit's sensor mast is known from the start, as in a skirmish: without it no combat unit can be made.
	completeResearch("R-Sys-Sensor-Mast", PLAYER);
	["R-Wpn-Rivet-Damage01", "R-Defense-Tower01", "R-Struc-PowerModuleMk1", "R-Struc-Research-Module"]
		.forEach(function (id) { enableResearch(id, PLAYER); });
	["Truck", "Skirmisher"].forEach(function (id) { enableTemplate(id); });
}

// The mission's briefing goes to the intelligence list as the current objective, announced at once: the
// intelligence button flashes until the player opens it. The briefing has no film to play as it comes, so the
// objective is also told on the console, where the player sees it as the mission starts.
function briefing(name, objective)
{
	hackAddMessage(name, MISS_MSG, PLAYER, true);
	console(objective);
}

// What the player owns decides which panels can open. A mission must not define these handlers itself: this file's
// functions, included, would replace them.
function eventDroidBuilt(droid, structure) { updateReticule(); }
function eventStructureBuilt(structure, droid) { updateReticule(); }
function eventDestroyed(object) { updateReticule(); }
function eventObjectTransfer(object, from) { updateReticule(); }

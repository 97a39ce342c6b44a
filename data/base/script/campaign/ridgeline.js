// What the missions of the Ridgeline campaign share: the player, the raiders, the objective check and the interface.
include("script/campaign/interface.js");

const PLAYER = 0;
const RAIDERS = 1;

// True while the raiders still have a building on this map.
function raidersStand()
{
	return enumStruct(RAIDERS).length > 0;
}

// The mission's briefing goes to the intelligence list as the current objective, announced at once: the
// intelligence button flashes until the player opens it.
function briefing(name)
{
	hackAddMessage(name, MISS_MSG, PLAYER, true);
}

// What the player owns decides which panels can open. A mission must not define these handlers itself: this file's
// functions, included, would replace them.
function eventDroidBuilt(droid, structure) { updateReticule(); }
function eventStructureBuilt(structure, droid) { updateReticule(); }
function eventDestroyed(object) { updateReticule(); }
function eventObjectTransfer(object, from) { updateReticule(); }

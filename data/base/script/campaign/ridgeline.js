// What the missions of the Ridgeline campaign share: the player, the raiders and the objective check.
const PLAYER = 0;
const RAIDERS = 1;

// True while the raiders still have a building on this map.
function raidersStand()
{
	return enumStruct(RAIDERS).length > 0;
}

function briefing(name)
{
	hackAddMessage(name, MISS_MSG, PLAYER, false);
}

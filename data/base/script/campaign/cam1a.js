// CAM_1A, the home base: clear the raiders' camp, then fly the strike team off world.
include("script/campaign/ridgeline.js");

var campCleared = false;

function eventStartLevel()
{
	setUpInterface();
	// The mission files keep no view: the player starts looking at the tanks, between the base and the camp.
	centreView(19, 13);
	setCampaignNumber(1);
	setPower(1500, PLAYER);
	setScrollLimits(0, 0, 28, 28);
	setNoGoArea(18, 7, 20, 9, PLAYER);
	setTransporterExit(27, 2, PLAYER);
	setAlliance(PLAYER, RAIDERS, false);
	briefing("RIDGE_1A_BRIEF");
	setTimer("checkCamp", 2000);
}

function checkCamp()
{
	if (!campCleared && !raidersStand())
	{
		campCleared = true;
		removeTimer("checkCamp");
		console(_("The camp is clear. Load the transporter and lift off."));
	}
}

// The transporter has left the map with the strike team: on to the raiders' supply post.
function eventTransporterExit(transporter)
{
	if (campCleared && transporter.player === PLAYER)
	{
		loadLevel("CAM_1B");
	}
}

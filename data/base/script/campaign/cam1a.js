// CAM_1A, the home base: clear the raiders' camp, then fly the strike team off world.
include("script/campaign/ridgeline.js");

var campCleared = false;

function eventStartLevel()
{
	ridgelineTech();
	setUpInterface();
	// The mission files keep no view: the player starts looking past the tanks and the transporter at the camp,
	// which a small window shows too, clear of the radar.
	centreView(23, 15);
	setCampaignNumber(1);
	setPower(1500, PLAYER);
	// The whole map is open: the camp and the ground around it take orders and are lit as any other.
	setScrollLimits(0, 0, 40, 40);
	setNoGoArea(18, 7, 20, 9, PLAYER);
	setTransporterExit(27, 2, PLAYER);
	setAlliance(PLAYER, RAIDERS, false);
	briefing("RIDGE_1A_BRIEF", _("Objective: destroy the raiders' bunker and gun tower, then load the transporter and lift off."));
	setTimer("checkCamp", 2000);
	// Each mission autosaves as it starts (the request waits for the level to settle) and this one again once its
	// camp is cleared, so that "Continue Last Save" on the title screen takes the player back there.
	autoSave();
}

function checkCamp()
{
	if (!campCleared && !raidersStand())
	{
		campCleared = true;
		removeTimer("checkCamp");
		console(_("The camp is clear. Load the transporter and lift off."));
		// No reinforcement comes to this base: the mission timers are rebuilt, and the transporter's launch
		// button is put up for the lift-off.
		setReinforcementTime(-1);
		autoSave();
	}
}

// The transporter has left the map with the strike team: on to the raiders' supply post.
function eventTransporterExit(transporter)
{
	if (transporter.player === PLAYER)
	{
		loadLevel("CAM_1B");
	}
}

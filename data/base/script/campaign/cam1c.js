// CAM_1C, home again: the valley opens up and the workshop at its end must fall within five minutes.
include("script/campaign/ridgeline.js");

var decided = false;

function eventStartLevel()
{
	setUpInterface();
	// The mission files keep no view: the player starts looking at the home base.
	centreView(8, 8);
	setScrollLimits(0, 0, 40, 40);
	briefing("RIDGE_1C_BRIEF", _("Objective: destroy the raiders' workshop at the far end of the valley within five minutes."));
	setMissionTime(300);
	setTimer("checkWorkshop", 2000);
	autoSave();
}

function checkWorkshop()
{
	if (!decided && !raidersStand())
	{
		decided = true;
		removeTimer("checkWorkshop");
		setMissionTime(-1);
		gameOverMessage(true);
	}
}

function eventMissionTimeout()
{
	if (!decided)
	{
		decided = true;
		removeTimer("checkWorkshop");
		gameOverMessage(false);
	}
}

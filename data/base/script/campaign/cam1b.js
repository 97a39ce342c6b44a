// CAM_1B, off world: the strike team lands by transporter and destroys the supply post; then it flies home.
include("script/campaign/ridgeline.js");

var landed = false;
var leaving = false;

function eventStartLevel()
{
	setUpInterface();
	// The mission files keep no view: the player starts looking at the landing zone.
	centreView(5, 5);
	setScrollLimits(0, 0, 32, 32);
	setNoGoArea(4, 4, 7, 7, PLAYER);
	setTransporterExit(1, 2, PLAYER);
	briefing("RIDGE_1B_BRIEF", _("Objective: destroy every building of the raiders' supply post, then fly the strike team home."));
	// The transporter waiting with the strike team flies in from the map's edge.
	startTransporterEntry(1, 5, PLAYER);
	setTimer("checkPost", 2000);
	autoSave();
}

function eventTransporterLanded(transporter)
{
	if (transporter.player === PLAYER && !landed)
	{
		landed = true;
		// Once the strike team is down, what the factory at home builds can follow: the player loads it with the
		// transporter button and launches, and the transporter lands it two minutes later.
		setReinforcementTime(120);
		// The Load Transport timer shows the flight time, which runs only once the transporter is launched.
		console(_("Units built at home can follow: click Load Transport at the top left, load them and launch."));
		console(_("The transporter lands them here two minutes after it is launched (the 02:00 it shows)."));
	}
}

function checkPost()
{
	if (landed && !leaving && !raidersStand())
	{
		leaving = true;
		removeTimer("checkPost");
		loadLevel("CAM_1C");
	}
}

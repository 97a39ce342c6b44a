// CAM_1B, off world: the strike team lands by transporter and destroys the supply post, and the transporter flies
// it home as the post falls. Two minutes after the landing the transporter brings reinforcements from home.
include("script/campaign/ridgeline.js");

var landed = false;
var leaving = false;
// The transporter as it left after setting the strike team down; it comes back with the reinforcements.
var homeTransporter = null;
var reinforced = false;

function eventStartLevel()
{
	setUpInterface();
	// The mission files keep no view: the player starts looking at the landing zone.
	centreView(5, 5);
	setScrollLimits(0, 0, 32, 32);
	setNoGoArea(4, 4, 7, 7, PLAYER);
	setTransporterExit(1, 2, PLAYER);
	briefing("RIDGE_1B_BRIEF", _("Objective: destroy every building of the raiders' supply post. The strike team flies home as it falls."));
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
		queue("sendReinforcements", 120 * 1000);
		console(_("Reinforcements from home land here in two minutes."));
		console(_("Units built at home can follow them: click Load Transport at the top left, load them and launch."));
	}
}

function eventTransporterExit(transporter)
{
	if (transporter.player === PLAYER && landed)
	{
		homeTransporter = transporter;
	}
}

// The player launched the transporter himself: it brings his own units on the two minutes' flight.
function eventTransporterLaunch(transporter)
{
	if (transporter.player === PLAYER && landed)
	{
		reinforced = true;
	}
}

// The reinforcements board the empty transporter at home and it flies them in. Units the player has loaded but not
// launched come along in their place.
function sendReinforcements()
{
	if (reinforced || leaving || homeTransporter === null)
	{
		return;
	}
	reinforced = true;
	if (enumCargo(homeTransporter).length === 0)
	{
		for (var i = 0; i < 4; ++i)
		{
			var tank = addDroid(PLAYER, -1, -1, _("Skirmisher"), "BodyScout", "WheelsBasic", "", "", "GunRivet");
			if (tank === null || !addDroidToTransporter(homeTransporter, tank))
			{
				break;
			}
		}
	}
	startTransporterEntry(1, 5, PLAYER);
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

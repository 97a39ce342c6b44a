// The tutorial: five lessons, each told on the console with its reticule button flashing, each waiting until the
// player has done it: select a truck, build a research facility, produce a unit, research a topic, attack.
include("script/campaign/interface.js");

const PLAYER = 0;
const RAIDERS = 1;
const BUTTON_MANUFACTURE = 1;
const BUTTON_RESEARCH = 2;
const BUTTON_BUILD = 3;

// Each lesson: what the player is told, and the reticule button that leads to it (-1: none).
const LESSONS = [
	{text: _("Lesson 1: select a truck. Click on one of the two trucks beside the command centre."), button: -1},
	{text: _("Lesson 2: build. With a truck selected, open Build (F3), choose the Research Facility and click on open ground."),
		button: BUTTON_BUILD},
	{text: _("Lesson 3: produce. Open Manufacture (F1), or click the factory, and choose the Skirmisher."),
		button: BUTTON_MANUFACTURE},
	{text: _("Lesson 4: research. Open Research (F2), or click the research facility, and choose Hardened Rivets."),
		button: BUTTON_RESEARCH},
	{text: _("Lesson 5: attack. Select your Skirmishers (drag a box around them) and click on the raiders' tower."),
		button: -1},
];

var lesson = 0;
var completed = [];
var finished = false;

function eventStartLevel()
{
	setTutorialMode(true);
	centreView(9, 9);
	setScrollLimits(0, 0, 32, 32);
	setPower(1000, PLAYER);
	setAlliance(PLAYER, RAIDERS, false);
	// Only what the lessons use is offered.
	enableStructure("A0ResearchFacility", PLAYER);
	["BodyScout", "WheelsBasic", "GunRivet"].forEach(function (id) { makeComponentAvailable(id, PLAYER); });
	// Every unit's sensor mast is known from the start, as in a skirmish: without it the Skirmisher cannot be made.
	completeResearch("R-Sys-Sensor-Mast", PLAYER);
	enableTemplate("Skirmisher");
	enableResearch("R-Wpn-Rivet-Damage01", PLAYER);
	setUpInterface();
	hackAddMessage("TUT_BRIEF", MISS_MSG, PLAYER, false);
	tell();
	// The console's lines fade: the current lesson is told again until it is done.
	setTimer("tell", 20000);
}

function tell()
{
	if (!finished)
	{
		console(LESSONS[lesson].text);
	}
}

// A lesson is done. Lessons done ahead of their turn (research started while the factory works) count when
// their turn comes; the current lesson's button stops flashing and the next one is told, or the tutorial ends.
function advance(done)
{
	if (finished)
	{
		return;
	}
	completed[done] = true;
	if (!completed[lesson])
	{
		return;
	}
	if (LESSONS[lesson].button >= 0)
	{
		setReticuleFlash(LESSONS[lesson].button, false);
	}
	while (lesson < LESSONS.length && completed[lesson])
	{
		lesson += 1;
	}
	if (lesson === LESSONS.length)
	{
		finished = true;
		removeTimer("tell");
		console(_("Well done, Commander: the tutorial is complete."));
		gameOverMessage(true);
		return;
	}
	if (LESSONS[lesson].button >= 0)
	{
		setReticuleFlash(LESSONS[lesson].button, true);
	}
	tell();
	removeTimer("tell");
	setTimer("tell", 20000);
}

function eventSelectionChanged(objects)
{
	if (objects.some(function (o) { return o.type === DROID && o.droidType === DROID_CONSTRUCT; }))
	{
		advance(0);
	}
}

function eventStructureBuilt(structure)
{
	updateReticule();
	if (structure.player === PLAYER && structure.stattype === RESEARCH_LAB)
	{
		advance(1);
	}
}

function eventDroidBuilt(droid)
{
	updateReticule();
	if (droid.player === PLAYER && droid.droidType === DROID_WEAPON)
	{
		advance(2);
	}
}

// Only a topic a research facility finished counts: the one the level starts with known does not.
function eventResearched(research, structure, player)
{
	if (player === PLAYER && structure)
	{
		advance(3);
	}
}

function eventDestroyed(object)
{
	updateReticule();
	if (object.player === RAIDERS && object.type === STRUCTURE && enumStruct(RAIDERS).length === 0)
	{
		advance(4);
	}
}

function eventObjectTransfer(object, from)
{
	updateReticule();
}

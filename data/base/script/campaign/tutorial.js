// The tutorial: five lessons, each told on the console with its reticule button flashing, each waiting until the
// player has done it: select a truck, build a research facility, produce a unit, research a topic, attack.
include("script/campaign/interface.js");

const PLAYER = 0;
const RAIDERS = 1;
const BUTTON_MANUFACTURE = 1;
const BUTTON_RESEARCH = 2;
const BUTTON_BUILD = 3;

// Each lesson: what the player is told (one console line each, short enough for the smallest window), and the
// reticule button that leads to it (-1: none). The map is seen with north at the top: the factory stands right of
// the command centre, the raiders' tower down and to the right of the base.
const LESSONS = [
	{text: [_("Lesson 1: select a truck. Click on one of the two trucks, the units with yellow arms."),
		_("Move the view: push the pointer to a screen edge or hold an arrow key; the mouse wheel zooms.")],
		button: -1},
	{text: [_("Lesson 2: build. With a truck selected, open Build (F3) and choose the Research Facility."),
		_("Then click on open ground below the trucks. A red outline does not fit: buildings need a tile of space.")],
		button: BUTTON_BUILD},
	{text: [_("Lesson 3: produce. Open Manufacture (F1) and choose the Skirmisher."),
		_("Or right-click to drop the selection, then click the factory, right of the command centre.")],
		button: BUTTON_MANUFACTURE},
	{text: [_("Lesson 4: research. Open Research (F2), or click the research facility, and choose Hardened Rivets.")],
		button: BUTTON_RESEARCH},
	{text: [_("Lesson 5: attack. The raiders' tower stands down and to the right of your base, past the view's edge."),
		_("Drag a box around your Skirmishers and click the ground that way to move them; click the tower once it shows.")],
		button: -1},
];

// How often the current lesson is told again: a console line fades after 12 seconds, so a new one takes its place
// just before.
const TELL_EVERY = 10000;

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
	// The first lesson is told once the game runs (a line added while the level still loads may fade unseen).
	queue("tell", 500);
	setTimer("tell", TELL_EVERY);
}

// The lesson's lines replace the console's: they stay in view, one copy of each, until the lesson is done.
function tell()
{
	if (!finished)
	{
		clearConsole();
		LESSONS[lesson].text.forEach(function (line) { console(line); });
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
		clearConsole();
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
	setTimer("tell", TELL_EVERY);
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

// The in-game interface of our single-player levels: the reticule's buttons are given their pictures and the
// interface is shown when a level starts and again after a saved game loads (a load starts the interface afresh).
// A panel with nothing to show is greyed out with a tip that says what it needs, as in a skirmish, so that neither
// its button nor its key opens an empty panel. What the player owns decides which panels can open: the level's own
// script calls updateReticule from its handlers of a unit or structure built, destroyed or handed over (a function
// of an included file replaces the including script's own of the same name, so the handlers are not defined here).

const RETICULE_FACTORIES = ["A0LightFactory", "A0CyborgFactory", "A0VTolFactory1"];

// Button order of the reticule: close, manufacture, research, build, design, intelligence, commanders.
const RETICULE = [
	{tip: "Close", image: "close", usable: function () { return true; }},
	{tip: "Manufacture (F1)", image: "manufacture", missing: "Manufacture - build factory first",
		usable: function () { return RETICULE_FACTORIES.some(function (k) { return countStruct(k, me) > 0; }); }},
	{tip: "Research (F2)", image: "research", missing: "Research - build research facility first",
		usable: function () { return countStruct("A0ResearchFacility", me) > 0; }},
	{tip: "Build (F3)", image: "build", missing: "Build - manufacture constructor droids first",
		usable: function () { return countDroid(DROID_CONSTRUCT, me) > 0; }},
	{tip: "Design (F4)", image: "design", missing: "Design - construct a Command Center first",
		usable: function () { return countStruct("A0CommandCentre", me) > 0; }},
	{tip: "Intelligence Display (F5)", image: "intelligence", usable: function () { return true; }},
	{tip: "Commanders (F6)", image: "commanders", missing: "Commanders - manufacture commanders first",
		usable: function () { return countDroid(DROID_COMMAND, me) > 0; }},
];
var reticuleShown = []; // button -> whether it was last set usable

function updateReticule()
{
	RETICULE.forEach(function (b, i) {
		var usable = b.usable();
		if (reticuleShown[i] === usable)
		{
			return;
		}
		reticuleShown[i] = usable;
		if (usable)
		{
			setReticuleButton(i, _(b.tip), "image_" + b.image + "_up.png", "image_" + b.image + "_down.png");
		}
		else
		{
			setReticuleButton(i, _(b.missing), "", "");
		}
	});
}

// The reticule is put up first: a button given its picture while it is up can be pressed, by click and by key.
function setUpInterface()
{
	showInterface();
	reticuleShown = [];
	updateReticule();
}

function eventGameLoaded()
{
	setUpInterface();
}

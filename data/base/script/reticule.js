// The local player's reticule, shared by the skirmish rules and our single-player levels. Button order: close,
// manufacture, research, build, design, intelligence, commanders. A panel with nothing to show is greyed out with a
// tip that says what it needs, so that neither its button nor its key opens an empty panel. What the player owns
// decides which panels can open: the including script calls updateReticule when a unit or structure is built,
// destroyed or handed over, and resetReticule once the interface is up (a button given its picture while the
// reticule is down stays disabled). Trucks and commanders are those on this map: off world the game's counts of them
// include the ones left at the home base, which the panels cannot list. No event handler is defined here: an included file's function replaces the
// including script's own of the same name.

const RETICULE_FACTORIES = ["A0LightFactory", "A0CyborgFactory", "A0VTolFactory1"];

const RETICULE = [
	{tip: "Close", image: "close", usable: function () { return true; }},
	{tip: "Manufacture (F1)", image: "manufacture", missing: "Manufacture - build factory first",
		usable: function () { return RETICULE_FACTORIES.some(function (k) { return countStruct(k, me) > 0; }); }},
	{tip: "Research (F2)", image: "research", missing: "Research - build research facility first",
		usable: function () { return countStruct("A0ResearchFacility", me) > 0; }},
	{tip: "Build (F3)", image: "build", missing: "Build - manufacture constructor droids first",
		usable: function () { return enumDroid(me, DROID_CONSTRUCT).length > 0; }},
	{tip: "Design (F4)", image: "design", missing: "Design - construct a Command Center first",
		usable: function () { return countStruct("A0CommandCentre", me) > 0; }},
	{tip: "Intelligence Display (F5)", image: "intelligence", usable: function () { return true; }},
	{tip: "Commanders (F6)", image: "commanders", missing: "Commanders - manufacture commanders first",
		usable: function () { return enumDroid(me, DROID_COMMAND).length > 0; }},
];
var reticuleShown = []; // button -> whether it was last set usable

function updateReticule()
{
	RETICULE.forEach(function (b, i) {
		// A watching seat (a replay's viewer, a spectator) owns nothing: the panels that need something stay grey
		// without counting what it has, which only players can be asked.
		var usable = (me < maxPlayers || !b.missing) && b.usable();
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

// Every button is set again, as the interface was put up afresh (at a level's start, after a load).
function resetReticule()
{
	reticuleShown = [];
	updateReticule();
}

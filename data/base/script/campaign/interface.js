// The in-game interface of our single-player levels: the reticule's buttons are given their pictures and the
// interface is shown when a level starts and again after a saved game loads (a load starts the interface afresh).
// The level's own script calls updateReticule from its handlers of a unit or structure built, destroyed or handed
// over (a function of an included file replaces the including script's own of the same name, so the handlers are
// not defined here).
include("script/reticule.js");

function setUpInterface()
{
	showInterface();
	resetReticule();
}

function eventGameLoaded()
{
	setUpInterface();
}

// The in-game interface of our single-player levels: the reticule's buttons are given their pictures, the game
// guide gets its topics and the interface is shown when a level starts and again after a saved game loads (a load
// starts the interface afresh). The level's own script calls updateReticule from its handlers of a unit or structure
// built, destroyed or handed over (a function of an included file replaces the including script's own of the same
// name, so the handlers are not defined here).
include("script/reticule.js");

function setUpInterface()
{
	showInterface();
	resetReticule();
	// The game guide's topics; the in-game menu offers the guide once it has any.
	addGuideTopic("general");
	addGuideTopic("general::**");
}

function eventGameLoaded()
{
	setUpInterface();
}

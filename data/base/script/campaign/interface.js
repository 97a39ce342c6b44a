// The in-game interface of our single-player levels: the reticule's buttons are given their pictures and the
// interface is shown when a level starts and again after a saved game loads (a load starts the interface afresh).

// Button order of the reticule: close, manufacture, research, build, design, intelligence, commanders.
const RETICULE_BUTTONS = [["Close", "close"], ["Manufacture (F1)", "manufacture"], ["Research (F2)", "research"],
	["Build (F3)", "build"], ["Design (F4)", "design"], ["Intelligence Display (F5)", "intelligence"],
	["Commanders (F6)", "commanders"]];

// The reticule is put up first: a button given its picture while it is up can be pressed, by click and by key.
function setUpInterface()
{
	showInterface();
	RETICULE_BUTTONS.forEach(function (b, i) {
		setReticuleButton(i, _(b[0]), "image_" + b[1] + "_up.png", "image_" + b[1] + "_down.png");
	});
}

function eventGameLoaded()
{
	setUpInterface();
}

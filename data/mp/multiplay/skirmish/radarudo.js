// The computer player of the local slot in automatic host launches.
include("multiplay/skirmish/vexbot.js");

// The local player of a test launch has no computer player of its own: it plays as VexBot too.
include("multiplay/skirmish/vexbot.js");

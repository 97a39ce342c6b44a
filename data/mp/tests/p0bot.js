// The local player of a test launch has no computer player of its own: it plays as VexBot too. Its script gets no
// difficulty, so it plays at the level of its strongest computer opponent (Medium when there is none).
include("multiplay/skirmish/vexbot.js");

chooseLevel = function () {
	var best = -1;
	for (var p = 0; p < maxPlayers; ++p) {
		if (p !== me && playerData[p].isAI && playerData[p].difficulty > best) {
			best = playerData[p].difficulty;
		}
	}
	return best >= SUPEREASY && best <= INSANE ? best : MEDIUM;
};

// Artefacts left on the battlefield: picking one up hands over the research of the player it came from.
#pragma once

// Gives toPlayer every research fromPlayer has completed and it lacks; false outside a multiplayer game or for a
// player that cannot own research.
bool pickupArtefact(unsigned toPlayer, unsigned fromPlayer);

struct STRUCTURE;
// What a structure destroyed in a multiplayer game leaves behind (an artefact or an oil drum).
void technologyGiveAway(const STRUCTURE *psStruct);

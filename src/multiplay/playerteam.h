// The side a slot plays on, for the tests whether two slots are teammates.
#pragma once

// The slot's team number in games with fixed teams (the alliance settings 2 and 3); otherwise the slot itself, so
// nobody else shares it.
int mapPlayerIndexForBlindGame(int player);

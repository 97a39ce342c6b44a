// What key and cheat functions tell the player: console lines, the refusal in networked games, the cheat
// announcement sent to every player, and the guard against a local player without a slot of its own.
#pragma once

#include <string>

namespace keyfeedback
{
void systemLine(const std::string &text);
// Kept in the console's separate information list.
void infoLine(const std::string &text);
// In a networked game: says the cheat is disabled and returns true.
bool refuseInMultiplayer();
// "(Player N) is using cheat :<phrase>" as a system chat line to every player.
void announceCheat(const char *phrase);
// The local player controls a slot and is not watching.
bool playerGuard();
// "Built: <date> <time>".
std::string buildInfoLine();
} // namespace keyfeedback

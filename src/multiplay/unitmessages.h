// Game messages about units: creation, leaving a transporter and the debug removal. Each peer applies them when
// the message runs in a tick; a message naming a unit that does not exist or a player its sender may not act for
// is refused with a log line.
#pragma once

#include <cstdint>

struct DROID;
struct NETQUEUE;

// SendDroid is declared with the other multiplayer rules (multiplay.h).
bool recvDroid(NETQUEUE queue);
// While multiplayer messages are on, asks every peer to take the unit out of the transporter.
void sendDroidDisembarkMessage(const DROID *psTransporter, const DROID *psDroid);
bool recvDroidDisEmbark(NETQUEUE queue);
// Asks every peer to remove the unit at once (debug).
void SendDestroyDroid(const DROID *psDroid);
bool recvDestroyDroid(NETQUEUE queue);

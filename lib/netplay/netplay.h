// The network core's connections: host and client roles and the connections to every player.
#pragma once

// Sends whatever the connections of the host or client still hold.
void NETflush();
// On the host, gives every player connection the in-game time-out of 60000 ms.
void NETraiseConnectionTimeouts();

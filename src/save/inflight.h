// The game messages a save finds in flight: sent and not yet carried out (waiting in the game queues, or unit
// orders filed to be sent at the next tick), with the lock-step's state that decides on which tick each of them
// is carried out. "main.json" keeps them, so that a loaded game carries them out when the saved game would have.
#pragma once

#include <nlohmann/json_fwd.hpp>

nlohmann::json messagesInFlightForSave();
// First pass of a load: reads the saved messages (the member of "main.json", or null for an older save without
// it) and keeps them until the load has made the game queues and set the game time. Anything that does not read
// as such messages is an error line, and the load goes on without any of them, as for an older save.
void readMessagesInFlight(const nlohmann::json *saved, const char *path);
// Whether the load keeps messages to put back: then the requests on their way settle their pending states
// themselves when they arrive, as in the game that was saved.
bool messagesInFlightKept();
// Puts the kept messages back, at the end of the load, and forgets them.
void restoreMessagesInFlight(const char *path);
// After the rest of the load, when the kept messages were put back: the sync log's register of the tick under way
// at the save, so that the first tick after the load has the checksum it had in the game that was saved.
void restoreSyncRegister();

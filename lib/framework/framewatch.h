// Watches the main loop's frames from a thread of its own: a frame that runs longer than a few seconds (a renderer
// that never returns, a loop that never ends) is named in the log while it still runs, since the stuck frame
// cannot say so itself, and its length is logged once it ends.
#pragma once

#include <chrono>
#include <cstdint>

// Starts the watcher (once; later calls only change the limit). Frames are watched only once beats arrive.
void frameWatchStart(std::chrono::milliseconds limit = std::chrono::seconds(5));
// Ends the watcher thread and waits for it.
void frameWatchStop();
// The main loop calls this as each frame begins; `watched` is false for a frame that may be long on purpose (a level
// loading), which is then not reported.
void frameWatchBeat(bool watched);

// A fatal line for a process that ends on purpose right after it.
#pragma once

// A line under the fatal part, when it is on, without the fatal dialog: the crash handler's test ends the
// process next, and a dialog would wait for a click first.
void debug_logFatalWithoutDialog(int line, const char *function, const char *text);

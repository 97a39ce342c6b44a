// One mark for bodies that stand in for a subsystem that is not built yet:
// `git grep VX_NOT_BUILT_YET` lists every stand-in left in the tree.
#pragma once

#include <atomic>

// Logs "not built yet: <name>" the first time the enclosing body runs.
#define VX_NOT_BUILT_YET(name)                                                                                         \
	do                                                                                                                 \
	{                                                                                                                  \
		static std::atomic<bool> vxNotBuiltLogged_{false};                                                             \
		if (!vxNotBuiltLogged_.exchange(true))                                                                         \
		{                                                                                                              \
			vxLogNotBuiltYet(name);                                                                                    \
		}                                                                                                              \
	} while (0)

void vxLogNotBuiltYet(const char *name);

// What runs first on every thread the game starts through vxCreateThread.
#pragma once

// The crash-report layer gives each thread a signal stack of its own here (null: nothing runs).
void vxSetThreadStartHook(void (*hook)());

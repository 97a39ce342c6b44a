// Start-up's subscription of the world view and the interface to what the simulation tells them.
#pragma once

// Fills every notification of objects/viewnotify.h; the windowed and the headless program both call it once.
void installViewNotifications();

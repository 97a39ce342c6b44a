// Synchronised actions are requested locally (queued: record a pending state and send a message)
// and applied on every peer when that message is executed (immediate).
#pragma once

enum OrderApplyMode
{
	ModeQueue = 0,
	ModeImmediate = 1,
};

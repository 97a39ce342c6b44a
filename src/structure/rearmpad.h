// Rearm pads: one VTOL at a time is called in, refilled and repaired, then sent on.
#pragma once

struct DROID;
struct STRUCTURE;

// The pad's share of the structure tick.
void rearmPadStep(STRUCTURE *psStructure);
// The nearest own pad for the VTOL; with clear, preferably one nobody else stands on. Null when there is none.
STRUCTURE *findNearestReArmPad(const DROID *psDroid, STRUCTURE *psTarget, bool clear);
// Whether another unit of the pad's owner stands on the pad's tile.
bool rearmPadHasOtherVtol(const STRUCTURE *psPad, const DROID *psDroid);
// Sends every allied VTOL standing on the pad, other than the given one, off it.
void clearRearmPad(STRUCTURE *psPad, const DROID *psDroid);

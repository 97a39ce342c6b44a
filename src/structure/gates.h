// Gates: closed to everyone, opened by allied units, closing again once the units have gone.
#pragma once

#include <cstdint>

struct STRUCTURE;

enum GateState : int32_t
{
	GATE_CLOSED = 0,
	GATE_OPEN = 1,
	GATE_OPENING = 2,
	GATE_CLOSING = 3,
};

// A unit asks the gate to open; the milliseconds until it is open.
int gateUpdateState(STRUCTURE *psStructure);
// How far the gate's model is lowered at the time, leaving at least minimumStub above ground.
int gateOpenHeight(const STRUCTURE *psStructure, uint32_t time, int minimumStub);
// The gate's part of the structure tick.
void gateStep(STRUCTURE *psStructure);
void auxStructureClosedGate(STRUCTURE *psStructure);

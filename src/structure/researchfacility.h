// The per-tick work of a research facility.
#pragma once

struct STRUCTURE;

// Pays for the topic when work begins, adds research points and hands completed research over.
void researchFacilityStep(STRUCTURE *psStructure);

// Links between oil derricks and power generators: at most four derricks feed each generator.
#pragma once

#include <cstdint>

struct STRUCTURE;

void checkForResExtractors(STRUCTURE *psPowerGen);
void informPowerGen(STRUCTURE *psExtractor);
void checkForPowerGen(STRUCTURE *psExtractor);
void releasePowerGen(STRUCTURE *psPowerGen);
void releaseResExtractor(STRUCTURE *psExtractor);
// The selected player's built derricks that feed no generator.
uint16_t countUnlinkedExtractors();

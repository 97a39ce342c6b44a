// Questions about a structure's sensors.
#pragma once

struct STRUCTURE;

bool structHasCBSensor(const STRUCTURE *psStruct);
bool structHasStandardSensor(const STRUCTURE *psStruct);

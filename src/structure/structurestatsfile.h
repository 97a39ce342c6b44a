// Reading the structure stats file into the structure stats table, and releasing it.
#pragma once

class VxConfig;

// Fails when a record has an unknown type or the file has no "DEMOLISH" record.
bool loadStructureStats(VxConfig &ini);
bool releaseStructureStats();

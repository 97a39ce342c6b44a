// "feature.json" and "mfeature.json": the features of a map in a save.
#pragma once

// Writes every feature of the current feature list; false when the file could not be written.
bool writeFeatureFile(const char *fileName);
// Places the features of the file; false only when the file does not exist.
bool loadSaveFeature2(const char *fileName);

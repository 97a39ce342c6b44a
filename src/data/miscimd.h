// The fixed set of effect, debris, blip and shadow models and the numbered delivery-point markers.
#pragma once

struct iIMDBaseShape;

enum MI_INDEX
{
	MI_DEBRIS0 = 38,
	MI_DEBRIS4 = 42,
	MI_TOO_MANY = 44,
};

#include "src/structure/deliverypoint.h" // NUM_FLAG_TYPES

constexpr int MAX_FACTORY_FLAG_IMDS = 32;

extern iIMDBaseShape *assemblyPointModels[NUM_FLAG_TYPES][MAX_FACTORY_FLAG_IMDS];

// Fetches every model; false when a delivery-point marker is missing.
bool multiLoadMiscImds();
// Forgets every model: the model registry is about to be emptied, and no entry may point into it afterwards.
void releaseMiscImds();
bool initMiscImd(unsigned slot, unsigned number, const char *fileNameFormat, unsigned kind);
iIMDBaseShape *getImdFromIndex(unsigned index);
// The model drawn for an entry; the registry keeps one shape per model, so it is the entry itself.
iIMDBaseShape *getDisplayImdFromIndex(unsigned index);
iIMDBaseShape *getRandomDebrisImd();

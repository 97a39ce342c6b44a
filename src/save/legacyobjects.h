// The legacy binary object files of older off-world saves: home-map structures ("mstruct.bjo") and features
// ("mfeat.bjo"). Only read, never written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Largest legacy object file that is read.
constexpr uint32_t LEGACY_FILE_BUFFER_SIZE = 4 * 1024 * 1024;

// The whole file, when it exists and is no larger than LEGACY_FILE_BUFFER_SIZE.
bool loadLegacyObjectFile(const char *path, std::vector<uint8_t> &bytes);

// Places the structures of a legacy structure file (versions 7 and 8) with new ids. False on a bad header or size,
// or when any record had an invalid player number (those are placed for the last player).
bool loadSaveStructure(const uint8_t *data, size_t fileSize);
// Places the features of a legacy feature file (versions 7 to 19) with their saved ids. False on a bad header or
// size; records that cannot be placed are skipped.
bool loadSaveFeature(const uint8_t *data, size_t fileSize);

// The flat marks drawn over the units and buildings of a frame: selection corners, health, reload, resistance
// and construction bars, rank, commander and group icons, targeted-building markers, and the range rings.
#pragma once

#include <cstdint>

struct BASE_OBJECT;
struct DROID;
struct STRUCTURE;
struct WEAPON;

// Rectangle groups of the marker batch: unit bars, (spare), building bars, (spare), the hovered foreign object.
constexpr uint64_t BAR_GROUP_UNITS = 0;
constexpr uint64_t BAR_GROUP_STRUCTURES = 2;
constexpr uint64_t BAR_GROUP_HOVERED = 4;

// The marker batches: made once, emptied after every frame's markers, released with the scene's GPU objects.
void initStatusBarBatches();
void clearStatusBarBatches();
void releaseStatusBarBatches();

// The hovered object is the one under the mouse this frame (looked up once by the caller).
void drawUnitStatusBars(unsigned player, const BASE_OBJECT *hovered);
void drawHoveredUnitBar(const DROID *psDroid);
void drawWeaponReloadBar(const BASE_OBJECT *psObj, const WEAPON *psWeapon, int weaponIndex);
void drawStructureStatusBars(unsigned player, const BASE_OBJECT *hovered, bool hoveredIsOwnStructure);
void drawStructureHealthBar(const STRUCTURE *psStruct, uint64_t group);
void drawStructureBuildBar(const STRUCTURE *psStruct, uint64_t group);
// The icon pass over the objects whose bars were drawn, flushing the rectangle groups in order; empties the lists.
void drawObjectStatusIcons();
void drawGroupNumberIcon(const BASE_OBJECT *psObj);
// Sensor, weapon and minimum-range rings of a selected unit or building, as small explosions on the ground.
void showWeaponRange(const BASE_OBJECT *psObj);
void drawRangeRingAtPos(int32_t x, int32_t y, int32_t radius, int32_t effectSize, int32_t explosionType);
// Images over units and features carrying the targeted flag, and the target marker of a unit; cycling in time.
void drawTargetedUnitMarker(const BASE_OBJECT *psObj);
void drawTargetedFeatureMarker(const BASE_OBJECT *psObj);
// The interface sheet images of the markers, by id, at a screen position (queued to the image batch).
void drawMarkerImage(uint32_t imageId, int32_t x, int32_t y);
void flushMarkerImages();

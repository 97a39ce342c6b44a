// The key functions: what each binding of the key-function table does to the camera, the view, the selection,
// the game flow and the debug facilities. Factories return a callable that captures their arguments.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "src/map/visibility.h" // godMode, which the debug keys toggle

struct STRUCTURE;

// Everything visible to the local player; for a player who becomes a spectator.
void revealAllForSpectator();

// The key handling's permission for other key presses; the interface gives it back when a level is left.
extern bool allowOtherKeyPresses;

void kf_NoAssert();
void screenshotKeyAction();
bool shouldTrapCursor();
void togglePauseMode();
void InputManager_setKeyMapJsonPath(const std::string &path);
// Changes the game speed (fractions packed numerator low, denominator high) with its console line.
void tryChangeSpeed(uint32_t newMod, uint32_t oldMod);

using KeyFunction = std::function<void()>;

// Camera and view.
KeyFunction kf_Zoom(int multiplier);
KeyFunction kf_RadarZoom(int multiplier);
KeyFunction kf_ScrollCamera(int x, int y);
KeyFunction kf_JumpToUnits(int droidType);
KeyFunction kf_JumpToMapMarker(unsigned x, unsigned z, int yaw);
void kf_RotateLeft();
void kf_RotateRight();
void kf_PitchBack();
void kf_PitchForward();
void kf_ResetPitch();
void kf_SeekNorth();
void kf_FaceNorth();
void kf_FaceSouth();
void kf_FaceEast();
void kf_FaceWest();
void kf_CentreOnBase();
void kf_JumpToResourceExtractor();
void kf_JumpToUnassignedUnits();
void kf_MoveToLastMessagePos();
void kf_ToggleCamera();
void kf_ToggleRadar();
void kf_ToggleRadarTerrain();
void kf_ToggleRadarAllyEnemy();
void kf_ToggleShadows();
void kf_ToggleSensorDisplay();
void kf_ToggleEnergyBars();
void kf_ToggleOverlays();
void kf_ToggleFPS();
void kf_ToggleUnitCount();
void kf_ToggleVerticalRotation();
void kf_ToggleScreenShake();
void kf_ExtractorRemoved(const STRUCTURE *psStructure);
void kf_ResetExtractorJump();

// Selection, groups and orders.
KeyFunction kf_SelectGrouping_N(unsigned group);
KeyFunction kf_AssignGrouping_N(unsigned group);
KeyFunction kf_AddGrouping_N(unsigned group);
KeyFunction kf_RemoveFromGrouping();
KeyFunction kf_SelectCommander_N(unsigned number);
KeyFunction kf_SelectUnits(int selectionType, int selectionClass, bool onScreen);
KeyFunction kf_SelectNoGroupUnits(int selectionType, int selectionClass, bool onScreen);
KeyFunction kf_SelectNextFactory(int structureType, bool jump);
KeyFunction kf_SelectNextResearch(bool jump);
KeyFunction kf_SelectNextPowerStation(bool jump);
KeyFunction kf_SetDroid(int secondaryOrder, uint32_t secondaryState);
KeyFunction kf_OrderDroid(int order);
void kf_SelectGrouping(unsigned group);
void kf_ChooseManufacture();
void kf_ChooseResearch();
void kf_ChooseBuild();
void kf_ChooseDesign();
void kf_ChooseIntelligence();
void kf_ChooseCommand();
void kf_RightOrderMenu();
void kf_RotateBuildingClockwise();
void kf_RotateBuildingAnticlockwise();
// Page the build, production or research list (the wheel over the panel column).
void kf_BuildPrevPage();
void kf_BuildNextPage();
void kf_ToggleFormationSpeedLimiting();

// Game flow.
void kf_SpeedUp();
void kf_SlowDown();
void kf_NormalSpeed();
void kf_QuickSave();
void kf_QuickLoad();
void kf_ScreenDump();
void kf_ToggleConsole();
void kf_ToggleConsoleDrop();
void kf_ToggleTeamChat();
void kf_SendGlobalMessage();
void kf_SendTeamMessage();
void kf_SendGlobalQuickChat();
void kf_SendTeamQuickChat();
void kf_AddHelpBlip();
void kf_ShowMappings();
void kf_addInGameOptions();
void kf_addMultiMenu();
// Shows or hides the spectator statistics when the local player is a spectator.
void kf_ToggleSpecStats();
void kf_toggleTrapCursor();
void kf_ToggleFullscreen();

// Debug.
void kf_FrameRate();
void kf_ToggleDebugMappings();
void kf_PrioritizeDebugMappings();
void kf_ToggleLevelEditor();
void kf_ToggleShowPath();
void kf_ToggleShowGateways();
void kf_ToggleVisibility();
void kf_RaiseTile();
void kf_LowerTile();
void kf_ToggleFog();
void kf_ToggleWeather();
void kf_TriFlip();
void kf_PerformanceSample();
void kf_AllAvailable();
void kf_KillSelected();
void kf_ToggleGodMode();
void kf_ChooseOptions();
void kf_FinishResearch();
void kf_RevealMapAtPos();
void kf_TraceObject();

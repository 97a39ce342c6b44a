// The table of the game's 179 key functions, in their fixed order, with contexts, kinds and default bindings.
#include "src/input/keyfunctions.h"

#include "src/droid/orderdef.h"
#include "src/input/context.h"
#include "src/input/keybind.h"
#include "src/stats/statsdef.h"
#include "src/structure/structuredef.h"

// Builds a fixed table of key functions once and answers lookups on it, either by internal name or
// as a whole list in table order. Each row goes through a local helper into the full constructor
// here, which moves the callable, strings and default mappings into the entry. The configuration's
// constructor fills the table first and then a name-to-position index over it. Lookups hand out
// references into that one table instead of copies, so they depend on the shared instance, which
// is created on first use and stays unchanged through the const access given here.
KeyFunctionInfo::KeyFunctionInfo(const char *const &context, KeyMappingType type, KeyMappingFunction function,
                                 std::string name, std::string displayName,
                                 std::vector<std::pair<KeyMappingSlot, KeyCombination>> defaultMappings,
                                 bool isDebugMapping)
    : context(context), type(type), function(std::move(function)), name(std::move(name)),
      displayName(std::move(displayName)), defaultMappings(std::move(defaultMappings)), isDebugMapping(isDebugMapping)
{
}

// Short form for a function that has no default key: it delegates to the full constructor with an
// empty mapping list and the debug flag off. A delegating constructor cannot initialise members of
// its own, so a field added to the class has to be set in the full constructor, and this one then
// only needs to pass a value for it.
KeyFunctionInfo::KeyFunctionInfo(const char *const &context, KeyMappingType type, KeyMappingFunction function,
                                 std::string name)
    : KeyFunctionInfo(context, type, std::move(function), std::move(name), "", {}, false)
{
}

namespace
{
// Shapes one table row. The context is taken by reference and passed on as such, so the
// constructor sees the InputContext constant itself; a by-value parameter would give it a
// reference to a local that ends when row returns. The debug flag is separate from context and
// type: FrameRate is a HIDDEN row in DEBUG_MISC yet leaves it false, while ToggleShowPath passes
// true. Some functions are named directly, such as kf_QuickSave, but factories must be called, as
// in kf_Zoom(-1) or kf_RemoveFromGrouping(); without the parentheses the factory itself would be
// offered as the action, not the callable it makes.
KeyFunctionInfo row(const char *const &context, KeyMappingType type, KeyMappingFunction function, const char *name,
                    const char *displayName, std::vector<std::pair<KeyMappingSlot, KeyCombination>> defaults,
                    bool isDebugMapping = false)
{
	// The callable and the mapping list are moved because row owns its by-value copies and has no
	// further use for them. Both names turn into std::string here, so neither may be a null
	// pointer. The list may hold no pair, as for JumpToRepairUnits, one PRIMARY pair, as for most
	// rows, or a PRIMARY and a SECONDARY pair, as for ZoomIn. The same combination may appear in
	// rows of different contexts: MOUSE_WUP with KEY_IGNORE_META belongs to both RadarZoomIn in
	// RADAR and ZoomIn in GAMEPLAY.
	return KeyFunctionInfo(context, type, std::move(function), name, displayName, std::move(defaults), isDebugMapping);
}
} // namespace

// clang-format off
KeyFunctionConfiguration::KeyFunctionConfiguration()
    : entries{
	      row(InputContext::ALWAYS_ACTIVE, KeyMappingType::FIXED, kf_ChooseManufacture, "ChooseManufacture", "Manufacture", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(282), KeyAction::PRESSED)}}),
	      row(InputContext::ALWAYS_ACTIVE, KeyMappingType::FIXED, kf_ChooseResearch, "ChooseResearch", "Research", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(283), KeyAction::PRESSED)}}),
	      row(InputContext::ALWAYS_ACTIVE, KeyMappingType::FIXED, kf_ChooseBuild, "ChooseBuild", "Build", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(284), KeyAction::PRESSED)}}),
	      row(InputContext::ALWAYS_ACTIVE, KeyMappingType::FIXED, kf_ChooseDesign, "ChooseDesign", "Design", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(285), KeyAction::PRESSED)}}),
	      row(InputContext::ALWAYS_ACTIVE, KeyMappingType::FIXED, kf_ChooseIntelligence, "ChooseIntelligence", "Intelligence Display", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(286), KeyAction::PRESSED)}}),
	      row(InputContext::ALWAYS_ACTIVE, KeyMappingType::FIXED, kf_ChooseCommand, "ChooseCommand", "Commanders", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(287), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_QuickSave, "QuickSave", "QuickSave", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(288), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_ToggleRadar, "ToggleRadar", "Toggle Radar", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(288), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_QuickLoad, "QuickLoad", "QuickLoad", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(289), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_ToggleConsole, "ToggleConsole", "Toggle Console Display", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(289), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_ToggleEnergyBars, "ToggleEnergyBars", "Toggle Damage Bars On/Off", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(290), KeyAction::PRESSED)}}),
	      row(InputContext::BACKGROUND, KeyMappingType::FIXED, kf_ScreenDump, "ScreenDump", "Take Screen Shot", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(291), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_ToggleFormationSpeedLimiting, "ToggleFormationSpeedLimiting", "Toggle Formation Speed Limiting", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(292), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_MoveToLastMessagePos, "MoveToLastMessagePos", "View Location of Previous Message", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(293), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_ToggleSensorDisplay, "ToggleSensorDisplay", "Toggle Sensor display", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(293), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_AssignGrouping_N(0), "AssignGrouping_0", "Assign Group 0", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(48), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_AssignGrouping_N(1), "AssignGrouping_1", "Assign Group 1", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(49), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_AssignGrouping_N(2), "AssignGrouping_2", "Assign Group 2", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(50), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_AssignGrouping_N(3), "AssignGrouping_3", "Assign Group 3", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(51), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_AssignGrouping_N(4), "AssignGrouping_4", "Assign Group 4", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(52), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_AssignGrouping_N(5), "AssignGrouping_5", "Assign Group 5", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(53), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_AssignGrouping_N(6), "AssignGrouping_6", "Assign Group 6", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(54), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_AssignGrouping_N(7), "AssignGrouping_7", "Assign Group 7", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(55), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_AssignGrouping_N(8), "AssignGrouping_8", "Assign Group 8", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(56), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_AssignGrouping_N(9), "AssignGrouping_9", "Assign Group 9", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(57), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_AddGrouping_N(0), "AddGrouping_0", "Add to Group 0", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(48), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_AddGrouping_N(1), "AddGrouping_1", "Add to Group 1", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(49), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_AddGrouping_N(2), "AddGrouping_2", "Add to Group 2", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(50), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_AddGrouping_N(3), "AddGrouping_3", "Add to Group 3", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(51), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_AddGrouping_N(4), "AddGrouping_4", "Add to Group 4", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(52), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_AddGrouping_N(5), "AddGrouping_5", "Add to Group 5", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(53), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_AddGrouping_N(6), "AddGrouping_6", "Add to Group 6", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(54), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_AddGrouping_N(7), "AddGrouping_7", "Add to Group 7", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(55), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_AddGrouping_N(8), "AddGrouping_8", "Add to Group 8", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(56), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_AddGrouping_N(9), "AddGrouping_9", "Add to Group 9", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(57), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_RemoveFromGrouping(), "RemoveFromGrouping", "Remove from current Group", {}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectGrouping_N(0), "SelectGrouping_0", "Select Group 0", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(48), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectGrouping_N(1), "SelectGrouping_1", "Select Group 1", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(49), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectGrouping_N(2), "SelectGrouping_2", "Select Group 2", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(50), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectGrouping_N(3), "SelectGrouping_3", "Select Group 3", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(51), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectGrouping_N(4), "SelectGrouping_4", "Select Group 4", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(52), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectGrouping_N(5), "SelectGrouping_5", "Select Group 5", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(53), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectGrouping_N(6), "SelectGrouping_6", "Select Group 6", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(54), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectGrouping_N(7), "SelectGrouping_7", "Select Group 7", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(55), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectGrouping_N(8), "SelectGrouping_8", "Select Group 8", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(56), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectGrouping_N(9), "SelectGrouping_9", "Select Group 9", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(57), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectCommander_N(0), "SelectCommander_0", "Select Commander 0", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(48), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectCommander_N(1), "SelectCommander_1", "Select Commander 1", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(49), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectCommander_N(2), "SelectCommander_2", "Select Commander 2", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(50), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectCommander_N(3), "SelectCommander_3", "Select Commander 3", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(51), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectCommander_N(4), "SelectCommander_4", "Select Commander 4", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(52), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectCommander_N(5), "SelectCommander_5", "Select Commander 5", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(53), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectCommander_N(6), "SelectCommander_6", "Select Commander 6", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(54), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectCommander_N(7), "SelectCommander_7", "Select Commander 7", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(55), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectCommander_N(8), "SelectCommander_8", "Select Commander 8", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(56), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectCommander_N(9), "SelectCommander_9", "Select Commander 9", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(57), KeyAction::PRESSED)}}),
	      row(InputContext::BACKGROUND, KeyMappingType::ASSIGNABLE, kf_addMultiMenu, "addMultiMenu", "Multiplayer Options / Alliance dialog", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(271), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_ScrollCamera(0, 1), "CameraUp", "Move Camera Up", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(273), KeyAction::DOWN)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_ScrollCamera(0, -1), "CameraDown", "Move Camera Down", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(274), KeyAction::DOWN)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_ScrollCamera(1, 0), "CameraRight", "Move Camera Right", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(275), KeyAction::DOWN)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_ScrollCamera(-1, 0), "CameraLeft", "Move Camera Left", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(276), KeyAction::DOWN)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SeekNorth, "SeekNorth", "Snap View to North", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(8), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_ToggleCamera, "ToggleCamera", "Toggle Tracking Camera", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(32), KeyAction::PRESSED)}}),
	      row(InputContext::BACKGROUND, KeyMappingType::FIXED, kf_addInGameOptions, "addInGameOptions", "Display In-Game Options", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(27), KeyAction::PRESSED)}}),
	      row(InputContext::RADAR, KeyMappingType::ASSIGNABLE, kf_RadarZoom(-1), "RadarZoomOut", "Zoom Radar Out", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(45), KeyAction::PRESSED)}, {KeyMappingSlot::SECONDARY, KeyCombination(KEY_IGNORE_META, MOUSE_WDN, KeyAction::PRESSED)}}),
	      row(InputContext::RADAR, KeyMappingType::ASSIGNABLE, kf_RadarZoom(1), "RadarZoomIn", "Zoom Radar In", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(61), KeyAction::PRESSED)}, {KeyMappingSlot::SECONDARY, KeyCombination(KEY_IGNORE_META, MOUSE_WUP, KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_Zoom(-1), "ZoomIn", "Zoom In", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(270), KeyAction::DOWN)}, {KeyMappingSlot::SECONDARY, KeyCombination(KEY_IGNORE_META, MOUSE_WUP, KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_Zoom(1), "ZoomOut", "Zoom Out", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(269), KeyAction::DOWN)}, {KeyMappingSlot::SECONDARY, KeyCombination(KEY_IGNORE_META, MOUSE_WDN, KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_PitchForward, "PitchForward", "Pitch Forward", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(258), KeyAction::DOWN)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_RotateLeft, "RotateLeft", "Rotate Left", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(260), KeyAction::DOWN)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_ResetPitch, "ResetPitch", "Reset Pitch", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(261), KeyAction::DOWN)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_RotateRight, "RotateRight", "Rotate Right", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(262), KeyAction::DOWN)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_PitchBack, "PitchBack", "Pitch Back", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(264), KeyAction::DOWN)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_RightOrderMenu, "RightOrderMenu", "Orders Menu", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(256), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SlowDown, "SlowDown", "Decrease Game Speed", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(45), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SpeedUp, "SpeedUp", "Increase Game Speed", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(61), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_NormalSpeed, "NormalSpeed", "Reset Game Speed", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(8), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_FaceNorth, "FaceNorth", "View North", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(273), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_FaceSouth, "FaceSouth", "View South", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(274), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_FaceEast, "FaceEast", "View East", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(276), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_FaceWest, "FaceWest", "View West", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(275), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_JumpToResourceExtractor, "JumpToResourceExtractor", "View next Oil Derrick", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(268), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_JumpToUnits(DROID_REPAIR), "JumpToRepairUnits", "View next Repair Unit", {}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_JumpToUnits(DROID_CONSTRUCT), "JumpToConstructorUnits", "View next Truck", {}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_JumpToUnits(DROID_SENSOR), "JumpToSensorUnits", "View next Sensor Unit", {}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_JumpToUnits(DROID_COMMAND), "JumpToCommandUnits", "View next Commander", {}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_ToggleOverlays, "ToggleOverlays", "Toggle Overlays", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(9), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_ToggleConsoleDrop, "ToggleConsoleDrop", "Toggle Console History ", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(96), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_ToggleTeamChat, "ToggleTeamChat", "Toggle Team Chat History", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(96), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_RotateBuildingClockwise, "RotateBuildingClockwise", "Rotate Building Clockwise", {}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_RotateBuildingAnticlockwise, "RotateBuildingAnticlockwise", "Rotate Building Anticlockwise", {}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_CentreOnBase, "CentreOnBase", "Center View on HQ", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(98), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SetDroid(3, 0x30), "SetDroidAttackCease", "Hold Fire", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(99), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_JumpToUnassignedUnits, "JumpToUnassignedUnits", "View Unassigned Units", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(100), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SetDroid(3, 0x20), "SetDroidAttackReturn", "Return Fire", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(101), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SetDroid(3, 0x10), "SetDroidAttackAtWill", "Fire at Will", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(102), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SetDroid(9, 0x80), "SetDroidMoveGuard", "Guard Position", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(103), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SetDroid(10, 0x100000), "SetDroidReturnToBase", "Return to HQ", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(104), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_OrderDroid(DORDER_HOLD), "SetDroidOrderHold", "Hold Position", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(104), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SetDroid(1, 0x3), "SetDroidRangeOptimum", "Optimum Range", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(105), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SetDroid(1, 0x1), "SetDroidRangeShort", "Short Range", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(111), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SetDroid(9, 0xC0), "SetDroidMovePursue", "Pursue", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(112), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SetDroid(8, 0x400000), "SetDroidMovePatrol", "Patrol", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(113), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SetDroid(10, 0x80000), "SetDroidGoForRepair", "Return For Repair", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(114), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_OrderDroid(DORDER_STOP), "SetDroidOrderStop", "Stop Droid", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(115), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SetDroid(10, 0x200000), "SetDroidGoToTransport", "Go to Transport", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(116), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SetDroid(1, 0x2), "SetDroidRangeLong", "Long Range", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(117), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SendGlobalMessage, "SendGlobalMessage", "Send Global Text Message", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(13), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SendTeamMessage, "SendTeamMessage", "Send Team Text Message", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(13), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SendGlobalQuickChat, "SendGlobalQuickChat", "Send Global Quick Chat", {}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SendTeamQuickChat, "SendTeamQuickChat", "Send Team Quick Chat", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(13), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_AddHelpBlip, "AddHelpBlip", "Drop a beacon", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(104), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_ToggleShadows, "ToggleShadows", "Toggles shadows", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(115), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_toggleTrapCursor, "toggleTrapCursor", "Trap cursor", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(116), KeyAction::PRESSED)}}),
	      row(InputContext::RADAR, KeyMappingType::ASSIGNABLE, kf_ToggleRadarTerrain, "ToggleRadarTerrain", "Toggle radar terrain", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(9), KeyAction::PRESSED)}}),
	      row(InputContext::RADAR, KeyMappingType::ASSIGNABLE, kf_ToggleRadarAllyEnemy, "ToggleRadarAllyEnemy", "Toggle ally-enemy radar view", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(9), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_ShowMappings, "ShowMappings", "Show all keyboard mappings", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(109), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SetDroid(2, 0x4), "SetDroidRetreatMedium", "Retreat at Medium Damage", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(44), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SetDroid(2, 0x8), "SetDroidRetreatHeavy", "Retreat at Heavy Damage", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(46), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SetDroid(2, 0xC), "SetDroidRetreatNever", "Do or Die!", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(47), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectUnits(14, 1, false), "SelectAllCombatUnits", "Select all Combat Units", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(97), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectUnits(7, 1, false), "SelectAllCyborgs", "Select all Cyborgs", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(99), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectUnits(17, 1, false), "SelectAllDamaged", "Select all Heavily Damaged Units", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(100), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectUnits(19, 1, false), "SelectAllLandMildNoDamage", "Select all Land Combat Units with >50% HP and no group", {}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectUnits(6, 1, false), "SelectAllHalfTracked", "Select all Half-tracks", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(102), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectNoGroupUnits(6, 1, false), "SelectAllHalfTrackedNG", "Select all Half-tracks without group", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(102), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectUnits(3, 1, false), "SelectAllHovers", "Select all Hovers", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(104), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SetDroid(7, 0x100), "SetDroidRecycle", "Return for Recycling", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(114), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectUnits(0, 0, true), "SelectAllOnScreenUnits", "Select all Units on Screen", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(115), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectUnits(5, 1, false), "SelectAllTracked", "Select all Tracks", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(116), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectNoGroupUnits(5, 1, false), "SelectAllTrackedNG", "Select all Tracks without group", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(100), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectUnits(0, 0, false), "SelectAllUnits", "Select EVERY unit", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(117), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectUnits(1, 1, false), "SelectAllVTOLs", "Select all VTOLs", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(118), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectUnits(2, 1, false), "SelectAllArmedVTOLs", "Select all fully-armed VTOLs", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(118), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectNoGroupUnits(2, 1, false), "SelectAllArmedVTOLsNG", "Select all fully-armed VTOLs without group", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(118), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectUnits(4, 1, false), "SelectAllWheeled", "Select all Wheels", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(119), KeyAction::PRESSED)}}),
	      row(InputContext::DEBUG_MISC, KeyMappingType::HIDDEN, kf_FrameRate, "FrameRate", "Show frame rate", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(121), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectUnits(18, 1, false), "SelectAllSameType", "Select all units with the same components", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(122), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectUnits(16, 1, false), "SelectAllCombatCyborgs", "Select all Combat Cyborgs", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(99), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectNoGroupUnits(16, 1, false), "SelectAllCombatCyborgsNG", "Select all Combat Cyborgs without group", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(99), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectUnits(8, 1, false), "SelectAllEngineers", "Select all Engineers", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(101), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectUnits(15, 1, false), "SelectAllLandCombatUnits", "Select all Land Combat Units", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(103), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectNoGroupUnits(15, 1, false), "SelectAllLandCombatUnitsNG", "Select all Land Combat Units without group", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(103), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectUnits(9, 1, false), "SelectAllMechanics", "Select all Mechanics", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(109), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectUnits(10, 1, false), "SelectAllTransporters", "Select all Transporters", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(112), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectUnits(11, 1, false), "SelectAllRepairTanks", "Select all Repair Tanks", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(114), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectUnits(12, 1, false), "SelectAllSensorUnits", "Select all Sensor Units", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(115), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectNoGroupUnits(12, 1, false), "SelectAllSensorUnitsNG", "Select all Sensor Units without group", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(106), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectUnits(13, 1, false), "SelectAllTrucks", "Select all Trucks", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(116), KeyAction::PRESSED)}}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectNextFactory(REF_FACTORY, false), "SelectNextFactory", "Select next Factory", {}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectNextResearch(false), "SelectNextResearch", "Select next Research Facility", {}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectNextPowerStation(false), "SelectNextPowerStation", "Select next Power Generator", {}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectNextFactory(REF_CYBORG_FACTORY, false), "SelectNextCyborgFactory", "Select next Cyborg Factory", {}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectNextFactory(REF_VTOL_FACTORY, false), "SelectNextVtolFactory", "Select next VTOL Factory", {}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectNextFactory(REF_FACTORY, true), "JumpNextFactory", "Jump to next Factory", {}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectNextResearch(true), "JumpNextResearch", "Jump to next Research Facility", {}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectNextPowerStation(true), "JumpNextPowerStation", "Jump to next Power Generator", {}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectNextFactory(REF_CYBORG_FACTORY, true), "JumpNextCyborgFactory", "Jump to next Cyborg Factory", {}),
	      row(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, kf_SelectNextFactory(REF_VTOL_FACTORY, true), "JumpNextVtolFactory", "Jump to next VTOL Factory", {}),
	      row(InputContext::BACKGROUND, KeyMappingType::HIDDEN, kf_ToggleDebugMappings, "ToggleDebugMappings", "Toggle Debug Mappings", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(8), KeyAction::PRESSED)}}),
	      row(InputContext::DEBUG_MISC, KeyMappingType::HIDDEN, kf_PrioritizeDebugMappings, "PrioritizeDebugMappings", "Prioritize Debug Mappings", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(8), KeyAction::PRESSED)}}, true),
	      row(InputContext::DEBUG_MISC, KeyMappingType::HIDDEN, kf_ToggleLevelEditor, "ToggleLevelEditor", "Toggle Level Editor", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(108), KeyAction::PRESSED)}}, true),
	      row(InputContext::DEBUG_MISC, KeyMappingType::HIDDEN, kf_ToggleShowPath, "ToggleShowPath", "Toggle display of droid path", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(109), KeyAction::PRESSED)}}, true),
	      row(InputContext::DEBUG_MISC, KeyMappingType::HIDDEN, kf_ToggleShowGateways, "ToggleShowGateways", "Toggle display of gateways", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(101), KeyAction::PRESSED)}}, true),
	      row(InputContext::DEBUG_MISC, KeyMappingType::HIDDEN, kf_ToggleVisibility, "ToggleVisibility", "Toggle visibility", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(118), KeyAction::PRESSED)}}, true),
	      row(InputContext::DEBUG_LEVEL_EDITOR, KeyMappingType::HIDDEN, kf_RaiseTile, "RaiseTile", "Raise tile height", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(119), KeyAction::DOWN)}}, true),
	      row(InputContext::DEBUG_LEVEL_EDITOR, KeyMappingType::HIDDEN, kf_LowerTile, "LowerTile", "Lower tile height", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(97), KeyAction::DOWN)}}, true),
	      row(InputContext::DEBUG_MISC, KeyMappingType::HIDDEN, kf_ToggleFog, "ToggleFog", "Toggles All fog", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(106), KeyAction::PRESSED)}}, true),
	      row(InputContext::DEBUG_MISC, KeyMappingType::HIDDEN, kf_ToggleWeather, "ToggleWeather", "Trigger some weather", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(113), KeyAction::PRESSED)}}, true),
	      row(InputContext::DEBUG_LEVEL_EDITOR, KeyMappingType::HIDDEN, kf_TriFlip, "TriFlip", "Flip terrain triangle", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_IGNORE_META, KEY_CODE(107), KeyAction::PRESSED)}}, true),
	      row(InputContext::DEBUG_MISC, KeyMappingType::HIDDEN, kf_PerformanceSample, "PerformanceSample", "Make a performance measurement sample", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(107), KeyAction::PRESSED)}}, true),
	      row(InputContext::DEBUG_MISC, KeyMappingType::HIDDEN, kf_AllAvailable, "AllAvailable", "Make all items available", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(97), KeyAction::PRESSED)}}, true),
	      row(InputContext::DEBUG_HAS_SELECTION, KeyMappingType::HIDDEN, kf_KillSelected, "KillSelected", "Kill Selected Unit(s)", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(107), KeyAction::PRESSED)}}, true),
	      row(InputContext::DEBUG_MISC, KeyMappingType::HIDDEN, kf_ToggleGodMode, "ToggleGodMode", "Toggle god Mode Status", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(103), KeyAction::PRESSED)}}, true),
	      row(InputContext::DEBUG_MISC, KeyMappingType::HIDDEN, kf_ChooseOptions, "ChooseOptions", "Display Options Screen", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(111), KeyAction::PRESSED)}}, true),
	      row(InputContext::DEBUG_MISC, KeyMappingType::HIDDEN, kf_FinishResearch, "FinishResearch", "Complete current research", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(120), KeyAction::PRESSED)}}, true),
	      row(InputContext::DEBUG_MISC, KeyMappingType::HIDDEN, kf_RevealMapAtPos, "RevealMapAtPos", "Reveal map at mouse position", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LSHIFT, KEY_CODE(119), KeyAction::PRESSED)}}, true),
	      row(InputContext::DEBUG_HAS_SELECTION, KeyMappingType::HIDDEN, kf_TraceObject, "TraceObject", "Trace a game object", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LCTRL, KEY_CODE(108), KeyAction::PRESSED)}}, true),
	      row(InputContext::ALWAYS_ACTIVE, KeyMappingType::HIDDEN, kf_ToggleFullscreen, "ToggleFullscreen", "Toggle fullscreen", {{KeyMappingSlot::PRIMARY, KeyCombination(KEY_LALT, KEY_CODE(13), KeyAction::PRESSED)}}),

	}
// clang-format on
{
	// Runs after the member initialiser has built every row, so the positions it records are
	// final. Inserting or moving a row needs no change here because the index is derived from the
	// table at each construction; what does change is the order that allKeyFunctionEntries
	// reports. The index holds positions and not pointers, so it does not depend on where the
	// entries are stored in memory.
	for (size_t i = 0; i < entries.size(); ++i)
	{
		// Keyed by the internal name, not the display name, so the display text can be reworded
		// without affecting lookups, whereas changing a name makes lookups by the old one fail.
		// With the present rows ChooseManufacture maps to 0, ChooseResearch to 1 and QuickSave to
		// 6. Names have to be unique: the assignment overwrites silently, so if rows 6 and 9
		// shared a name, the index would keep 9 and row 6 could be reached only through the full
		// list.
		indexByName[entries[i].name] = i;
	}
}

// Finds a row by its internal name through the index instead of scanning the table. The result is
// an optional holding a reference_wrapper because std::optional cannot hold a plain reference, and
// returning the entry by value would copy its strings, callable and mapping list. The wrapper is
// only a view: it stays usable as long as the configuration it came from exists. Names must be
// given as the table spells them; addMultiMenu, addInGameOptions and toggleTrapCursor start with a
// lower-case letter, unlike their neighbours.
std::optional<std::reference_wrapper<const KeyFunctionInfo>>
KeyFunctionConfiguration::keyFunctionInfoByName(const std::string &name) const
{
	// Uses find and not the subscript operator: the method is const, and a subscript on a missing
	// name would insert it with position 0, so that an unknown name would from then on resolve to
	// the first row, ChooseManufacture.
	const auto found = indexByName.find(name);
	// This check has to come before the iterator is read, since the end iterator refers to no
	// element and reading its second part would be undefined.
	if (found == indexByName.end())
	{
		// An unknown name is an ordinary result, not an error: nothing is logged or thrown. The
		// caller has to test the optional before using it, because dereferencing an empty one is
		// undefined behaviour and value() throws.
		return std::nullopt;
	}
	// The stored position is in range because the constructor records only positions that exist in
	// the table, and neither container is altered afterwards by the methods here. For QuickSave
	// the index gives 6 and the result refers to the seventh row. The entry converts implicitly to
	// a reference_wrapper and then to a filled optional, so no KeyFunctionInfo is copied.
	return entries[found->second];
}

// Lists the whole table in row order, without filtering: FIXED and HIDDEN rows, debug rows and
// rows without a default key are all included, so a caller that wants only the ASSIGNABLE ones has
// to check the type itself. The wrappers refer to the same entries that keyFunctionInfoByName
// returns, so the address of an entry is the same by either route.
std::vector<std::reference_wrapper<const KeyFunctionInfo>> KeyFunctionConfiguration::allKeyFunctionEntries() const
{
	// The range constructor turns each entry into a reference_wrapper, which is why the element
	// type needs no default constructor and nothing heavy is copied. A new vector is allocated on
	// each call, so a caller that needs it often can keep the result. Sorting or erasing in the
	// returned vector moves only the wrappers; the table and its index keep their order.
	return std::vector<std::reference_wrapper<const KeyFunctionInfo>>(entries.begin(), entries.end());
}

// Access point to the one shared configuration. The entries it gives out by reference belong to
// this instance, so callers can hold them across calls without keeping the configuration
// themselves.
const KeyFunctionConfiguration &keyFunctionConfiguration()
{
	// A function-local static is constructed on the first call, and the language guarantees that
	// this happens once even if several threads arrive together. That first call builds every row
	// and therefore runs the factories, such as kf_ScrollCamera(0, 1), which makes it dearer than
	// later ones. A factory must not call keyFunctionConfiguration itself while the table is being
	// built, since re-entering the initialisation of a static is undefined behaviour. If
	// construction throws, the object counts as not built and the next call tries again.
	static const KeyFunctionConfiguration configuration;
	// The reference remains valid until static objects are destroyed at program exit, so
	// destructors of other static objects should not rely on it. Bind the result by reference as
	// well: entries looked up through a separate copy would refer to that copy and would end with
	// it.
	return configuration;
}

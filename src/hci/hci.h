// The hub of the in-game interface: its life with each level, which panel is open, the reset that closes every
// panel, coalesced refreshes of the open panel, and the per-frame run and drawing of the interface screen.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>

#include "src/hci/interfacemode.h"
#include "src/hci/interfacescreen.h"
#include "src/objects/droid.h"
#include "src/objects/objmem.h"

struct BASE_OBJECT;
struct BASE_STATS;
struct DROID;
struct STRUCTURE;
class BaseObjectsController;

// A function run by the interface every `interval` ms of real time.
struct IntervalFunction
{
	std::function<void()> fn;
	uint32_t interval = 0;
	uint32_t lastCalled = 0;
};

extern std::shared_ptr<BaseObjectsController> interfaceController;
// The construction unit chosen in the build panel for the structure being placed.
extern DROID *psSelectedBuilder;
// The stats of the structure, feature or template being placed.
extern BASE_STATS *psPositionStats;
extern bool editPlacementActive;
extern bool powerBarUp;

bool intInitialise();
void interfaceShutDown();
// The per-frame run with its click dispatch: INT_NONE, INT_INTERCEPT or INT_QUIT.
INT_RETVAL intRunWidgets();
void intDisplayWidgets();
// Acts on what the load/save dialog returned: loads (when the save reads) or saves the game.
void intFinishLoadSaveChoice();
// Carries out a requested refresh; called every frame before intRunWidgets.
void intDoScreenRefresh();
void intScreenSizeDidChange(int oldWidth, int oldHeight, int newWidth, int newHeight);

void intResetInterface(bool noAnimation = false, bool keepMissionResult = false);
void intRemoveStats();
void intRemoveStatsNoAnim();
// A panel form of the interface with that id that is shown and not closing.
bool intPanelFormUp(uint32_t id);
void intRefreshRequest();
bool intIsRefreshing();
// Opens the panel of a controller; it stays the interface controller until the next reset.
void setController(const std::shared_ptr<BaseObjectsController> &controller);
void intObjectSelected(BASE_OBJECT *psObj);
// Opens the design screen in its own interface mode (not for spectators).
void intOpenDesign();
void intOpenIntelligence();
bool intShowTransporter(DROID *transporter, bool onMission);
void intInformInterfaceObjectRemoved(const BASE_OBJECT *psObj);
void intResearchFinished(STRUCTURE *psStructure);
void intAlliedResearchChanged();
void intStartStructurePosition(DROID *builder, BASE_STATS *stats);
bool intBuildSelectMode();
bool intDemolishSelectMode();
void intDemolishCancel();
unsigned intNumSelectedDroids(DROID_TYPE type);
// The structure list of the selected player (the off-world copy during an off-world mission); null for a bad player.
StructureList *currentPlayerStructureList();
void setSecondaryWindowUp(bool up);
bool isSecondaryWindowUp();
bool intCoordInSecondaryWindow(int x, int y);
// The id is treated as clicked in the next intRunWidgets.
void setKeyButtonMapping(uint32_t id);
void intAddIntervalFunction(IntervalFunction function);

bool intShowGroupSelectionMenu();
void intHideGroupsBar();
void intShowGroupsBar();
// Hides the in-game options button, where it is up.
void intHideInGameOptionsButton();
void intNotifyGroupsChanged(std::optional<uint8_t> group = std::nullopt);
void intGroupsChanged();
// Damage that units of a group, or of a commander's group, took this tick: the groups bar's buttons glow red.
void intGroupDamaged(uint8_t group, uint64_t damage, bool unitKilled);
void intCommanderGroupDamaged(const DROID *commander, uint64_t damage, bool unitKilled);
// A unit group's members changed (its commander, or null): an open commander panel shows them again.
void intNotifyGroupChange(const DROID *psCommander);

// The selected player is a spectator of a multiplayer game; the bounded form also needs the slot to exist.
bool intSelectedPlayerIsSpectator();
bool intSelectedPlayerIsSpectatorBounded();

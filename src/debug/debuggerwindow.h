// The script debugger's window: its module state, the tab bar over eight panels, the snapshots of script-engine
// data the panels read, and the look that every panel shares (debugger buttons and colours).
#pragma once

#include "lib/ivis_opengl/pietypes.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/widget/multibutton.h"
#include "lib/widget/widget.h"
#include "src/debug/scriptdebugger.h"
#include "src/script/scriptmanager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <vector>

class W_SCREEN;

void jsDebugCreate(const std::shared_ptr<scripting_engine::DebugInterface> &debugInterface,
                   const std::function<void()> &onClose, bool readOnly);

extern const PIELIGHT debugFillColour;
extern const PIELIGHT debugBorderColour;
extern const PIELIGHT debugFillColourDark;
extern const PIELIGHT debugProgressBorderColour;

// A tab bar of which only the buttons are drawn.
class NoBackgroundTabWidget : public MultichoiceWidget
{
public:
	explicit NoBackgroundTabWidget(int value) : MultichoiceWidget(value) {}
	void display(int, int) override {}
};

class VXScriptDebugger : public W_FORM
{
public:
	enum ScriptDebuggerPanel : uint32_t
	{
		Main = 0,
		Selected = 1,
		Contexts = 2,
		Players = 3,
		Triggers = 4,
		Messages = 5,
		Labels = 6,
		Graphics = 7,
	};
	using ModelMap = std::unordered_map<vxapi::scripting_instance *, nlohmann::json>;

	VXScriptDebugger(const std::shared_ptr<scripting_engine::DebugInterface> &debugInterface, bool readOnly);
	static std::shared_ptr<VXScriptDebugger>
	make(const std::shared_ptr<scripting_engine::DebugInterface> &debugInterface, bool readOnly);

	void display(int xOffset, int yOffset) override;

	void switchPanel(ScriptDebuggerPanel panel);
	std::shared_ptr<WIDGET> createSelectedPanel();
	std::shared_ptr<WIDGET> createContextsPanel();
	std::shared_ptr<WIDGET> createPlayersPanel();
	std::shared_ptr<WIDGET> createTriggersPanel();
	std::shared_ptr<WIDGET> createLabelsPanel();

	void updateMessages();
	void updateModelMap();
	void updateTriggerSnapshot();
	void updateLabelModel();
	void selected(const BASE_OBJECT *psObj);

	std::shared_ptr<scripting_engine::DebugInterface> debugInterface;
	VxText titleText;
	ModelMap modelMap;
	std::vector<timerNodeSnapshot> triggerSnapshot;
	std::vector<scripting_engine::LabelInfo> labelInfo;
	nlohmann::ordered_json selectedObjectModel;
	std::shared_ptr<NoBackgroundTabWidget> panelTabs;
	ScriptDebuggerPanel currentPanel = Main;
	std::shared_ptr<WIDGET> currentPanelWidget;
	bool readOnly = false;
};

// The open window and its overlay screen; empty while closed.
std::shared_ptr<VXScriptDebugger> openScriptDebugger();
std::shared_ptr<W_SCREEN> scriptDebuggerScreen();

// The documents the debugger builds from the game (keys in insertion order).
nlohmann::ordered_json fillSelectedObjectModel(const BASE_OBJECT *psObj);
nlohmann::ordered_json fillMainModel();
struct COMPONENT_STATS;
nlohmann::ordered_json componentStatsModel(const COMPONENT_STATS &stats, unsigned player);

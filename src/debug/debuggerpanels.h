// The script debugger's panels, one per tab, and the table helpers that the timer, label and message tables share.
#pragma once

#include "lib/framework/debug.h"
#include "lib/widget/jsontable.h"
#include "lib/widget/widget.h"
#include "src/debug/debuggerwindow.h"

#include <cstddef>
#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class DropdownWidget;
class JSONTableWidget;
class ScrollableTableWidget;
class TableRow;
class W_EDITBOX;

// Rows made for a debugger table and the widest cell text seen in each column.
struct DebugTableRows
{
	std::vector<std::shared_ptr<TableRow>> rows;
	std::vector<size_t> maxColumnDataWidths;
};

std::shared_ptr<W_LABEL> createColumnHeaderLabel(const char *text);
std::shared_ptr<W_LABEL> makeDebugTableCell(DebugTableRows &rows, size_t column, const std::string &text,
                                            bool skipWidths);
std::shared_ptr<TableRow> addDebugTableRow(DebugTableRows &rows, const std::vector<std::string> &cells, int rowHeight,
                                           bool skipWidths);
// A table of the given column headers, each column at least as wide as its header; `minWidths` receives those.
std::shared_ptr<ScrollableTableWidget> makeDebugTable(const std::vector<const char *> &headers,
                                                      std::vector<size_t> &minWidths);
// A panel's title label at (0, 0): its text width + 10 wide and 24 high, its text cached for good.
std::shared_ptr<W_LABEL> makeDebugPanelTitle(const char *text, iV_fonts font);

// The panel a handler's or layout function's widget belongs to; the assertion every one of them reports without it.
template <typename Panel> Panel *debugPanelOf(WIDGET *psWidget, const char *failure = "No parent")
{
	auto *psParent = dynamic_cast<Panel *>(psWidget->parent().get());
	ASSERT(psParent != nullptr, "%s", failure);
	return psParent;
}

// The leading base-10 integer of a text (white space, an optional sign and digits; anything after is ignored); nothing
// when there is none or it does not fit in 32 bits.
std::optional<int32_t> parseLeadingInt32(const std::string &text);

// The Main tab: quick actions and cheats, the selected player, power, attaching computer players, game details.
class VxMainPanel : public W_FORM
{
public:
	static std::shared_ptr<VxMainPanel> make(bool readOnly);
	std::shared_ptr<W_BUTTON> createButton(int row, const std::string &text, const std::function<void()> &onClick,
	                                       const std::shared_ptr<W_BUTTON> &previousButton, bool disableInReadOnly);
	void playerButtonClicked(int playerIndex);
	void setPowerClicked();
	void attachClicked();
	void geometryChanged() override;

	std::shared_ptr<DropdownWidget> playerDropdown;
	std::shared_ptr<W_LABEL> powerLabel;
	std::shared_ptr<W_EDITBOX> powerEditBox;
	std::shared_ptr<W_BUTTON> setPowerButton;
	std::shared_ptr<W_LABEL> attachAILabel;
	std::shared_ptr<DropdownWidget> aiScriptDropdown;
	std::shared_ptr<DropdownWidget> aiDifficultyDropdown;
	std::shared_ptr<DropdownWidget> aiPlayerDropdown;
	std::shared_ptr<W_BUTTON> attachButton;
	std::shared_ptr<JSONTableWidget> gameDetailsTable;
	bool readOnly = false;
};

// The Contexts tab: one script context's globals and a command line evaluated in it.
class VxScriptContextsPanel : public W_FORM
{
public:
	using ContextButtonMap = std::unordered_map<size_t, vxapi::scripting_instance *>;

	static std::shared_ptr<VxScriptContextsPanel> make(const std::shared_ptr<VXScriptDebugger> &debugger);
	void viewContext(vxapi::scripting_instance *context, bool keepPosition);
	static JSONTableWidget::SpecialStrings transformContextSpecialStrings(vxapi::scripting_instance *context);
	void geometryChanged() override;

	vxapi::scripting_instance *currentContext = nullptr;
	std::weak_ptr<VXScriptDebugger> debugger;
	std::shared_ptr<DropdownWidget> contextsDropdown;
	std::shared_ptr<JSONTableWidget> globalsTable;
	std::shared_ptr<W_EDITBOX> commandEditBox;
	std::shared_ptr<W_BUTTON> runCommandButton;
};

// Fills a context chooser of the Contexts and Triggers tabs from the window's model map; returns the map from
// entry index to context.
VxScriptContextsPanel::ContextButtonMap fillContextsDropdown(DropdownWidget &dropdown,
                                                             const VXScriptDebugger::ModelMap &modelMap);
// The chooser's change handler: the chosen entry's context, looked up in the handler's own copy of the map.
void setContextChoiceHandler(DropdownWidget &dropdown, const VxScriptContextsPanel::ContextButtonMap &contextButtonMap,
                             const std::function<void(DropdownWidget &, vxapi::scripting_instance *)> &onChoose);

// The Players tab: one player slot's statistics, slot record and power, refreshed every 3 seconds.
class VxScriptPlayersPanel : public W_FORM
{
public:
	static std::shared_ptr<VxScriptPlayersPanel> make(const std::shared_ptr<VXScriptDebugger> &debugger);
	void viewPlayerModel(unsigned playerIdx);
	static nlohmann::ordered_json playerModel(unsigned playerIdx);
	void geometryChanged() override;

	std::shared_ptr<DropdownWidget> playersDropdown;
	std::shared_ptr<JSONTableWidget> playerPropertiesTable;
};

// The Triggers tab: the timers of one script context.
class VxScriptTriggersPanel : public W_FORM
{
public:
	static std::shared_ptr<VxScriptTriggersPanel> make(const std::shared_ptr<VXScriptDebugger> &debugger);
	void viewContext(vxapi::scripting_instance *context);
	static std::vector<std::string> timerCells(const timerNodeSnapshot &timer);
	void geometryChanged() override;

	std::weak_ptr<VXScriptDebugger> debugger;
	std::shared_ptr<W_BUTTON> refreshButton;
	std::shared_ptr<DropdownWidget> contextsDropdown;
	std::shared_ptr<ScrollableTableWidget> timersTable;
	std::vector<size_t> columnWidths;
	vxapi::scripting_instance *currentContext = nullptr;
};

// The Messages tab: every player's intelligence messages (live) and the known view data.
class VxScriptMessagesPanel : public W_FORM
{
public:
	static std::shared_ptr<VxScriptMessagesPanel> make();
	void switchTable(size_t tableId);
	static void fillMessageModel(VxScriptMessagesPanel &panel);
	static void fillViewdataModel(VxScriptMessagesPanel &panel);
	void updateTableWithModel(size_t tableIdx, const DebugTableRows &rows, bool keepWidths);
	void display(int, int) override {}
	void geometryChanged() override;

	std::shared_ptr<NoBackgroundTabWidget> tableTabs;
	std::shared_ptr<W_BUTTON> refreshButton;
	std::vector<std::shared_ptr<ScrollableTableWidget>> tables;
	std::vector<std::function<void(VxScriptMessagesPanel &)>> tableUpdateFunctions;
	std::vector<std::vector<size_t>> currentMaxColumnWidths;
	size_t currentTableId = 0;
};

// The Graphics tab: reloads textures, models and shaders, moves the sun, changes terrain quality and shadows.
class VxGraphicsPanel : public W_FORM
{
public:
	static std::shared_ptr<VxGraphicsPanel> make();
	std::shared_ptr<W_LABEL> createLabel(int row, iV_fonts font, const std::string &text,
	                                     const std::shared_ptr<WIDGET> &previous);
	std::shared_ptr<W_BUTTON> createButton(int row, const std::string &text, const std::function<void()> &onClick,
	                                       const std::shared_ptr<WIDGET> &previous);
	std::shared_ptr<DropdownWidget> makeTerrainQualityDropdown(int row, const std::shared_ptr<WIDGET> &previous);
	std::shared_ptr<DropdownWidget> makeShadowFilterSizeDropdown(int row, const std::shared_ptr<WIDGET> &previous);
	std::shared_ptr<DropdownWidget> makeShadowMapResolutionDropdown(int row, const std::shared_ptr<WIDGET> &previous);
	std::shared_ptr<DropdownWidget> makeShadowCascadesDropdown(int row, const std::shared_ptr<WIDGET> &previous);
	std::shared_ptr<DropdownWidget> makeShadowModeDropdown(int row, const std::shared_ptr<WIDGET> &previous);

private:
	// A label and its dropdown; the change handler checks the index, then `apply` decides whether the choice
	// stands (the old item stays chosen when it returns false).
	std::shared_ptr<DropdownWidget> makeDropdown(int row, iV_fonts labelFont, const char *labelText,
	                                             const std::shared_ptr<WIDGET> &previous,
	                                             const std::vector<std::pair<std::string, uint32_t>> &options,
	                                             size_t current,
	                                             const std::function<bool(uint32_t index)> &itemDisabled,
	                                             const std::function<bool(const std::string &, uint32_t)> &apply);
};

// Reloads from disk the display models of the selected player's selected units and structures.
void debugReloadSelectedObjectDisplayModels();
// The sun direction turned 18 degrees about the vertical axis.
glm::vec3 rotatedSun(const glm::vec3 &sun);

// The Labels tab: the scripts' map labels, live; a row click marks a label and moves the camera to it.
class VxScriptLabelsPanel : public W_FORM
{
public:
	static std::shared_ptr<VxScriptLabelsPanel> make(const std::shared_ptr<VXScriptDebugger> &debugger);
	void updateLabelTable();
	DebugTableRows fillLabelsModel(const std::vector<scripting_engine::LabelInfo> &labels);
	std::shared_ptr<W_BUTTON> createBottomButton(const char *text, const std::function<void()> &onClick,
	                                             const std::shared_ptr<W_BUTTON> &previousButton);
	static void labelClickedAll();
	static void labelClickedActive();
	static void labelClear();
	void geometryChanged() override;

	std::weak_ptr<VXScriptDebugger> debugger;
	std::shared_ptr<W_BUTTON> liveRefreshButton;
	std::vector<std::shared_ptr<W_BUTTON>> bottomButtons;
	std::shared_ptr<ScrollableTableWidget> labelsTable;
	std::vector<size_t> columnWidths;
};

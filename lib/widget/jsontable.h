// A form that browses one JSON document as a table, one level at a time: key, one-line value and an arrow for
// objects and arrays to enter; a path bar above leads back up; a gear button offers copying or printing the path and
// the level's JSON; an optional refresh button calls the owner's function, by click or on an interval.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/widget/widget.h"

// Keeps one JSON document, the path of keys to the level on show and the widgets that present that
// level. A document comes in through either updateData() overload, and each JSON type has its own
// optional and its own vector of node pointers. pushJSONPath() and popJSONPath() are the ways to
// move the path from outside. The refresh callback is handed the widget itself, so it can pass new
// data straight back to updateData().
class PathBarWidget;
class ScrollableTableWidget;
class W_SCREEN;

class JSONTableWidget : public W_FORM
{
public:
	enum class SpecialJSONStringTypes : int32_t
	{
		// Zero is also what operator[] on a SpecialStrings map creates for a missing key, so look
		// strings up with find() to tell an absent one from a placeholder.
		Placeholder = 0,
	};
	using SpecialStrings = std::unordered_map<std::string, SpecialJSONStringTypes>;
	using UpdateFunc = std::function<void(JSONTableWidget &)>;

	JSONTableWidget() = default;
	~JSONTableWidget() override;
	static std::shared_ptr<JSONTableWidget> make(const std::string &title);

	// An ordered_json keeps members in insertion order, while the plain json overload delivers
	// them sorted by key.
	void updateData(const nlohmann::ordered_json &json, bool tryToKeepPath = false,
	                const SpecialStrings &specialStrings = {});
	void updateData(const nlohmann::json &json, bool tryToKeepPath = false, const SpecialStrings &specialStrings = {});
	void setUpdateButtonFunc(const UpdateFunc &func, std::optional<uint32_t> interval = std::nullopt);
	std::string dumpDataAtCurrentPath() const;
	std::string currentJSONPathStr() const;

	bool pushJSONPath(const std::string &component);
	bool pushJSONPath(const std::vector<std::string> &components, bool forceColumnWidths);
	size_t popJSONPath(size_t count);
	// Refers to the live path, so copy it before a push or pop if the old components are still
	// needed.
	const std::vector<std::string> &pathComponents() const { return currentPathComponents; }

	// These getters dereference without a check, and a merely default-constructed object holds
	// null in all of them.
	PathBarWidget &getPathBar() { return *pathBar; }
	ScrollableTableWidget &getTable() { return *table; }
	W_BUTTON &getOptionsButton() { return *optionsButton; }
	W_BUTTON &getUpdateButton() { return *updateButton; }
	bool isOptionsOpen() const { return optionsOverlayScreen != nullptr; }
	void displayOptionsOverlay(const std::shared_ptr<WIDGET> &psParent);

	void run(W_CONTEXT *psContext) override;
	void display(int, int) override {}
	void geometryChanged() override;
	void screenSizeDidChange(int oldWidth, int oldHeight, int newWidth, int newHeight) override;

private:
	// The document arrives as a callable that stores it, so this signature names neither JSON
	// type.
	void updateData_Internal(const std::function<void()> &storeData, bool tryToKeepPath,
	                         const SpecialStrings &specialStrings);
	void setSpecialStrings_Internal(const SpecialStrings &strings);
	bool rootJsonHasExpandableChildren() const;
	void resetPath();
	void rebuildTableFromJSON(bool forceColumnWidths);
	void resizeColumnWidths(bool force);
	void refreshUpdateButtonState();
	std::shared_ptr<WIDGET> createOptionsPopoverForm();

	UpdateFunc updateButtonFunc;
	std::optional<uint32_t> updateInterval;
	uint32_t lastUpdateTime = 0;
	std::shared_ptr<W_LABEL> titleLabel;
	std::shared_ptr<PathBarWidget> pathBar;
	std::shared_ptr<ScrollableTableWidget> table;
	std::shared_ptr<W_BUTTON> optionsButton, updateButton;
	std::shared_ptr<W_SCREEN> optionsOverlayScreen;
	std::optional<nlohmann::ordered_json> _orderedjson;
	// These pointers own nothing. Any that point into the stored document dangle once it is
	// replaced or reset, so both must change together.
	std::vector<const nlohmann::ordered_json *> _orderedjson_currentPointer;
	std::optional<nlohmann::json> _json;
	std::vector<const nlohmann::json *> _json_currentPointer;
	std::unordered_map<std::string, SpecialJSONStringTypes> specialStrings;
	std::vector<int> columnContentWidths{0, 0, 0};
	std::vector<std::string> currentPathComponents;
};

std::shared_ptr<W_BUTTON> makeJsonActionButton(const char *text);
void JsonActionButtonDisplayFunc(WIDGET *psWidget, int xOffset, int yOffset);

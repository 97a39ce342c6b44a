// Drop-down lists: the selected item with a caret; a click opens all items on an overlay screen, a click on one
// selects it and closes the list, a click elsewhere or Escape closes it.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "lib/widget/scrollablelist.h"
#include "lib/widget/widget.h"

class DropdownWidget;

class DropdownItemWrapper : public WIDGET
{
public:
	DropdownItemWrapper() : WIDGET(WIDG_UNSPECIFIED) {}
	void clicked(W_CONTEXT *, WIDGET_KEY key) override { pressed = key == WKEY_PRIMARY; }
	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void highlightLost() override { pressed = false; }
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealWidth() override { return item->idealWidth(); }
	int32_t idealHeight() override { return std::max(item->idealHeight(), item->height()); }
	std::shared_ptr<WIDGET> findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed) override;

	std::shared_ptr<WIDGET> item;
	std::weak_ptr<DropdownWidget> parentDropdown;
	bool isSelected = false;

private:
	bool pressed = false;
};

class DropdownWidget : public WIDGET
{
public:
	DropdownWidget();
	~DropdownWidget() override;
	void addItem(const std::shared_ptr<WIDGET> &widget);
	void clear();
	size_t numItems() const { return items.size(); }
	std::optional<size_t> getSelectedIndex() const;
	std::shared_ptr<WIDGET> getItem(size_t index) const;
	void setSelectedIndex(size_t index);
	void setOnChange(std::function<void(DropdownWidget &)> handler) { onSelectionChanged = std::move(handler); }
	void setListHeight(int height) { listHeight = height; }
	bool isOpen() const { return overlayScreen != nullptr; }
	void open();
	void close();
	ScrollableListWidget *openList() const { return isOpen() ? itemsList.get() : nullptr; }

	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	std::shared_ptr<WIDGET> findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed) override;

private:
	friend class DropdownItemWrapper;
	void select(const std::shared_ptr<DropdownItemWrapper> &item);

	std::vector<std::shared_ptr<DropdownItemWrapper>> items;
	std::shared_ptr<ScrollableListWidget> itemsList;
	std::shared_ptr<W_SCREEN> overlayScreen;
	std::shared_ptr<DropdownItemWrapper> selectedItem;
	std::function<void(DropdownWidget &)> onSelectionChanged;
	int listHeight = 100;
};

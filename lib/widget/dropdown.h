// Drop-down lists: the selected item with a caret; a click opens all items on an overlay screen, a click on one
// selects it and closes the list, a click elsewhere or Escape closes it.
#pragma once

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
	static std::shared_ptr<DropdownItemWrapper> make(const std::shared_ptr<DropdownWidget> &parent,
	                                                 const std::shared_ptr<WIDGET> &item,
	                                                 std::function<void(std::shared_ptr<DropdownItemWrapper>)> onSelect);
	void initialize(const std::shared_ptr<DropdownWidget> &parent, const std::shared_ptr<WIDGET> &item,
	                std::function<void(std::shared_ptr<DropdownItemWrapper>)> onSelect);
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealWidth() override { return item->idealWidth(); }
	int32_t idealHeight() override { return item->idealHeight(); }
	// An item is chosen by pressing and releasing a mouse key over it, whichever widget inside takes the click.
	std::shared_ptr<WIDGET> findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed) override;

	std::shared_ptr<WIDGET> item;
	std::function<void(std::shared_ptr<DropdownItemWrapper>)> onSelect;
	std::weak_ptr<DropdownWidget> parentDropdown;
	bool isSelected = false;
	bool isPressedOver = false;
};

// Covers the whole screen under an open list, so that a press anywhere outside the list closes it.
class DropdownOverlay : public WIDGET
{
public:
	explicit DropdownOverlay(std::function<void()> onClose);
	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void display(int xOffset, int yOffset) override;

	std::function<void()> onClose;
};

class DropdownWidget : public WIDGET
{
public:
	enum DropdownMenuStyle : int32_t
	{
		InPlace = 0, // over the dropdown, the selected item lying on it
		Below = 1,   // just below the dropdown
	};

	DropdownWidget();
	~DropdownWidget() override;
	void addItem(const std::shared_ptr<WIDGET> &widget);
	void clear();
	size_t numItems() const { return items.size(); }
	std::optional<size_t> getSelectedIndex() const;
	std::shared_ptr<WIDGET> getItem(size_t index) const;
	void setSelectedIndex(size_t index);
	// False when the owner's check refuses the change.
	bool select(const std::shared_ptr<DropdownItemWrapper> &item, size_t index);
	void setOnChange(std::function<void(DropdownWidget &)> handler) { onSelectionChanged = std::move(handler); }
	void setCanChange(std::function<bool(DropdownWidget &, size_t, std::shared_ptr<WIDGET>)> func)
	{
		canChangeSelection = std::move(func);
	}
	void setOnOpen(std::function<void(DropdownWidget &)> handler) { onOpen = std::move(handler); }
	void setOnClose(std::function<void(DropdownWidget &)> handler) { onClose = std::move(handler); }
	// The open list's height in pixels.
	void setListHeight(int height);
	// The width of the list's scrollbar.
	int getScrollbarWidth() const;
	void setStyle(DropdownMenuStyle newStyle);
	void setDisabled(bool disabled) { isDisabled = disabled; }
	bool getIsDisabled() const { return isDisabled; }
	// No image: no caret, and no space kept for one.
	void setDropdownCaretImage(std::optional<AtlasImage> image, const VxSize &size, const Padding &padding);
	void setListBackgroundColor(const PIELIGHT &colour) { itemsList->setBackgroundColor(colour); }
	const Padding &getDropdownMenuOuterPadding() const { return itemsList->getPadding(); }
	int getItemDisplayWidth() const;
	int getCaretImageUsedWidth() const;
	void drawDropdownCaretImage(int xOffset, int yOffset, PIELIGHT colour);
	// The list's screen position while open, for tests and owners.
	VxRect listScreenRect() const { return itemsList->geometry(); }
	bool isOpen() const { return overlayScreen != nullptr; }
	void open();
	void close();
	ScrollableListWidget *openList() const { return isOpen() ? itemsList.get() : nullptr; }

	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	virtual void drawOpenedHighlight(int xOffset, int yOffset);
	virtual void drawSelectedItem(const std::shared_ptr<WIDGET> &item, const VxRect &rect);
	virtual void onSelectedItemChanged() {}
	virtual int calculateDropdownListScreenPosX() const { return absolutePosX(); }
	virtual int calculateDropdownListDisplayWidth() const;
	std::shared_ptr<WIDGET> findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed) override;

private:
	friend class DropdownItemWrapper;
	void placeList();
	void openNow();
	void closeNow();

	std::vector<std::shared_ptr<DropdownItemWrapper>> items;
	std::shared_ptr<ScrollableListWidget> itemsList;
	std::shared_ptr<W_SCREEN> overlayScreen;
	std::shared_ptr<DropdownItemWrapper> selectedItem;
	std::function<void(DropdownWidget &)> onSelectionChanged;
	std::function<bool(DropdownWidget &, size_t, std::shared_ptr<WIDGET>)> canChangeSelection;
	std::function<void(DropdownWidget &)> onOpen, onClose;
	std::shared_ptr<DropdownItemWrapper> mouseOverItem;
	int32_t selectedItemListOffset = 0;
	std::optional<AtlasImage> caretImage;
	VxSize caretSize;
	Padding caretPadding;
	int32_t style = InPlace;
	bool isDisabled = false;
};

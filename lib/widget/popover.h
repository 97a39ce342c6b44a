// Popovers: a content widget shown below a parent on an overlay screen of its own, closed by Escape and, when
// interactive, by a press outside it; and popover menus of items that close the menu when clicked.
#pragma once

#include <functional>
#include <memory>

#include "lib/widget/widget.h"

class ScrollableListWidget;

class PopoverWidget : public WIDGET
{
public:
	enum class Style : uint32_t
	{
		Interactive = 0,
		NonInteractive = 1,
	};
	enum class Alignment : uint32_t
	{
		LeftAligned = 0,
		RightAligned = 1,
	};

	PopoverWidget() : WIDGET(WIDG_UNSPECIFIED) {}
	~PopoverWidget() override;
	// Sized from the content's current size; opens at the end of the next run pass.
	static std::shared_ptr<PopoverWidget> makePopover(const std::shared_ptr<WIDGET> &parent,
	                                                  const std::shared_ptr<WIDGET> &content, Style style,
	                                                  Alignment alignment, int offsetX = 0, int offsetY = 0,
	                                                  const std::function<void()> &onClose = nullptr);
	void open(const std::shared_ptr<WIDGET> &parent);
	void close();
	bool isOpen() const { return !overlayScreen.expired(); }
	void repositionOnScreenRelativeToParent(const std::shared_ptr<WIDGET> &parent);
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

private:
	void openImpl(const std::shared_ptr<WIDGET> &parent);
	void closeImpl();

	std::weak_ptr<W_SCREEN> overlayScreen;
	std::shared_ptr<WIDGET> popoverContent;
	std::function<void()> onClose;
	Style popoverStyle = Style::Interactive;
	Alignment alignment = Alignment::LeftAligned;
	struct
	{
		int32_t x = 0, y = 0;
	} positionOffset; // added to the placed position, after the screen clamping
};

class MenuItemWrapper;

// A vertical, scrollable list of items that opens itself in an interactive popover; a click completed on an item
// added with closeMenuOnClick closes the menu.
class PopoverMenuWidget : public WIDGET
{
public:
	PopoverMenuWidget() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<PopoverMenuWidget> make();
	void addMenuItem(const std::shared_ptr<WIDGET> &item, bool closeMenuOnClick);
	std::shared_ptr<PopoverWidget> openMenu(const std::shared_ptr<WIDGET> &parent,
	                                        PopoverWidget::Alignment alignment, int offsetX = 0, int offsetY = 0,
	                                        const std::function<void()> &onClose = nullptr);
	void closeMenu();
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

private:
	friend class MenuItemWrapper;
	void initialize();

	std::shared_ptr<ScrollableListWidget> itemsList;
	std::weak_ptr<PopoverWidget> currentPopover;
	std::shared_ptr<MenuItemWrapper> pressedItem;
};

class MenuItemWrapper : public WIDGET
{
public:
	MenuItemWrapper() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<MenuItemWrapper> wrap(const std::shared_ptr<PopoverMenuWidget> &menu,
	                                             const std::shared_ptr<WIDGET> &item, bool closeMenuOnClick);
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	std::shared_ptr<WIDGET> findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed) override;

private:
	void initialize(const std::shared_ptr<PopoverMenuWidget> &menu, const std::shared_ptr<WIDGET> &item,
	                bool closeOnClick);

	std::shared_ptr<WIDGET> item;
	std::weak_ptr<PopoverMenuWidget> parentMenu;
	bool closeMenuOnClick = false;
	bool isPressed = false;
};

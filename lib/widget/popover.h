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
	int offsetX = 0, offsetY = 0;
};

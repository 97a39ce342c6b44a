// Scroll bars and scrollable lists: items stacked top to bottom in a clipped area that scrolls with the wheel and a
// scroll bar, optionally sticking to the bottom as items are added.
#pragma once

#include "lib/ivis_opengl/pieblitfunc.h"

#include <optional>

#include <functional>
#include <memory>
#include <vector>

#include "lib/widget/widget.h"

class W_SLIDER;

struct Padding
{
	uint32_t top = 0, right = 0, bottom = 0, left = 0;
};

class ScrollBarWidget : public WIDGET
{
public:
	ScrollBarWidget() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<ScrollBarWidget> make();
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	// The content and view heights in pixels; the position is clamped to content - view.
	void setScrollableSize(uint32_t content, uint32_t view);
	void setPosition(uint32_t position);
	// Moves by delta pixels, clamped to both ends; a disabled bar does not move.
	void incrementPosition(int delta);
	uint32_t position() const;
	uint32_t maxPosition() const { return content > view ? content - view : 0; }
	bool isVisible() const { return content > view; }
	W_SLIDER &slider() { return *sliderWidget; }

private:
	void updateSlider();
	std::shared_ptr<W_SLIDER> sliderWidget;
	uint32_t content = 0, view = 0;
};

class ScrollableListWidget : public WIDGET
{
public:
	ScrollableListWidget() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<ScrollableListWidget> make();
	// Makes the scroll bar and the item view; make() runs it, a subclass made otherwise must.
	void initialize();
	void addItem(const std::shared_ptr<WIDGET> &item);
	void clear();
	void setPadding(const Padding &padding);
	void setItemSpacing(uint32_t spacing);
	uint32_t getItemSpacing() const { return itemSpacing; }
	// The scroll bar's width while it is shown, else 0.
	int getScrollbarWidth() const;
	void setBackgroundColor(PIELIGHT colour) { backgroundColour = colour; }
	// A one-pixel outline of the list, drawn while its alpha is not 0.
	void setBorderColor(PIELIGHT colour) { borderColour = colour; }
	void setStickToBottom(bool stick) { stickToBottom = stick; }
	// Off: items leave the scroll bar's room free even while no scroll bar is shown.
	void setExpandWhenScrollbarInvisible(bool expand);
	void scrollToItem(size_t index);
	// Scrolls just far enough that the whole item shows: its bottom at the view's bottom when it lies below, its
	// top at the view's top when above; nothing when it already shows whole or the list is hidden or empty.
	void scrollEnsureItemVisible(size_t index);
	// Whether the item lies wholly inside the visible part of the list.
	bool isItemVisible(size_t index);
	// The scroll position that puts the item's first snap point at the top of the view.
	int getScrollPositionForItem(size_t index);
	// Where that point of the item is now, in the list's own coordinates.
	int getCurrentYPosOfItem(size_t index);
	// The scroll bar's position; with snapping on, the view shows from the first snap point at or below it.
	void setScrollPosition(uint32_t position);
	uint32_t getScrollPosition() const { return scrollBar->position(); }
	void setSnapOffset(bool snap) { snapOffset = snap; }
	// The smallest snap point at or below the scroll position (0 when none is), remembering its item.
	uint32_t snappedOffset();
	// How far the view is scrolled: the snapped offset or the position.
	uint32_t getTopOffset() const { return topOffset; }
	size_t numItems() const { return items.size(); }
	const std::shared_ptr<WIDGET> &item(size_t index) const { return items.at(index); }
	// The item at the index; an empty pointer, with an assertion, past the last item.
	std::shared_ptr<WIDGET> getItemAtIdx(size_t index) const;
	// The item shown at y (in the list's own coordinates), searched from the item snapping last landed on; nothing
	// outside the view or below the last item shown.
	std::optional<size_t> getItemIdxAtYPos(int y);
	std::shared_ptr<WIDGET> getItemAtYPos(int y);
	// Fills the gaps between rows (with a non-zero item spacing) in opaque black.
	void setDrawRowLines(bool draw) { drawRowLines = draw; }
	// Lays the items out now if anything changed since the last layout; the scroll bar then shows or hides for the
	// list's present height.
	void layoutIfNeeded();

	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;
	void displayRecursive(const WidgetGraphicsContext &context) override;
	void geometryChanged() override;
	bool hitTest(int x, int y) const override;
	std::shared_ptr<WIDGET> findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed) override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

private:
	void applyOffset();
	VxRect viewRect() const;

	std::shared_ptr<ScrollBarWidget> scrollBar;
	std::shared_ptr<WIDGET> listView; // holds the items; moved up by the scroll position
	std::vector<std::shared_ptr<WIDGET>> items;
	Padding padding;
	uint32_t itemSpacing = 0;
	uint32_t contentHeight = 0;
	PIELIGHT backgroundColour{};
	PIELIGHT borderColour{};
	bool stickToBottom = false;
	bool snapOffset = true;
	size_t firstSnappedItem = 0;
	uint32_t topOffset = 0;
	bool layoutDirty = true;
	bool expandWhenScrollbarInvisible = true;
	bool drawRowLines = false;
	PIELIGHT rowLinesColor{{0, 0, 0, 255}};
	std::vector<PIERECT_DrawRequest> rowLineRects; // refilled at every draw, kept for its storage
};

// A scrollable list that takes clicks and hovering as a whole; its items do not see the mouse.
class ClickableScrollableList : public ScrollableListWidget
{
public:
	static std::shared_ptr<ClickableScrollableList> make();
	void setOnClickHandler(std::function<void(ClickableScrollableList &)> handler) { onClick = std::move(handler); }
	// Called with true when the pointer comes over the list and false when it leaves.
	void setOnHighlightHandler(std::function<void(ClickableScrollableList &, bool)> handler)
	{
		onHighlight = std::move(handler);
	}
	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void highlight(W_CONTEXT *psContext) override;
	void highlightLost() override;
	std::shared_ptr<WIDGET> findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed) override;

private:
	std::function<void(ClickableScrollableList &)> onClick;
	std::function<void(ClickableScrollableList &, bool)> onHighlight;
	bool down = false;
};

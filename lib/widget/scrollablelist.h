// Scroll bars and scrollable lists: items stacked top to bottom in a clipped view that scrolls with the wheel and a
// scroll bar, optionally sticking to the bottom as items are added.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/widget/widget.h"

class W_SLIDER;
class ClipRectWidget;

struct Padding
{
	uint32_t top = 0, right = 0, bottom = 0, left = 0;
};

// A vertical slider whose stops are pixels of scroll offset.
// Draws the framed track of every scroll bar (x, y, width, height in screen pixels). The frame belongs to the
// interface that owns the images, which sets it at start-up; until then a track has no frame.
using ScrollBarFrameFunction = void (*)(int x, int y, int width, int height);
void widgSetScrollBarFrameFunction(ScrollBarFrameFunction function);

class ScrollBarWidget : public WIDGET
{
public:
	ScrollBarWidget() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<ScrollBarWidget> make();
	virtual void initialize();
	void geometryChanged() override;

	uint16_t position() const;
	// Clamped to the last stop.
	void setPosition(uint16_t position);
	// Moves by delta pixels, clamped to both ends; a disabled bar does not move.
	void incrementPosition(int delta);
	// The height of what is scrolled; a bar that sticks to the bottom and stood at the end follows it to the end.
	void setScrollableSize(uint16_t size);
	// The height of the window onto it; the position is only clamped.
	void setViewSize(uint16_t size);
	void setStickToBottom(bool stick) { stickToBottom = stick; }
	W_SLIDER &slider() { return *sliderWidget; }

private:
	std::shared_ptr<W_SLIDER> sliderWidget;
	uint16_t scrollableSize = 1;
	uint16_t viewSize = 1;
	bool stickToBottom = false;
};

class ScrollableListWidget : public WIDGET
{
public:
	ScrollableListWidget() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<ScrollableListWidget> make();
	// Makes the scroll bar and the item view; make() runs it, a subclass made otherwise must.
	virtual void initialize();
	// Returns the new item's index.
	size_t addItem(const std::shared_ptr<WIDGET> &item);
	void clear();
	size_t numItems() const;
	const std::shared_ptr<WIDGET> &item(size_t index) const;
	// The item at the index; an empty pointer, with an assertion, past the last item.
	std::shared_ptr<WIDGET> getItemAtIdx(size_t index) const;
	void setPadding(const Padding &padding);
	const Padding &getPadding() const { return padding; }
	void setItemSpacing(uint32_t spacing);
	uint32_t getItemSpacing() const { return itemSpacing; }
	void setSnapOffset(bool snap) { snapOffset = snap; }
	void setStickToBottom(bool stick);
	// Off: items leave the scroll bar's strip free even while no scroll bar is shown.
	void setExpandWhenScrollbarInvisible(bool expand) { expandWhenScrollbarInvisible = expand; }
	// Fills the gaps between rows (with a non-zero item spacing) in opaque black.
	void setDrawRowLines(bool draw) { drawRowLines = draw; }
	void setBackgroundColor(const PIELIGHT &colour) { backgroundColor = colour; }
	// A one-pixel outline of the list, drawn while its alpha is not 0.
	void setBorderColor(const PIELIGHT &colour) { borderColor = colour; }
	// An item whose height or visibility changed is laid out again only after this.
	void setLayoutDirty() { layoutDirty = true; }
	// The width of the scroll bar's strip at the right edge, whether or not the bar shows.
	int getScrollbarWidth() const { return int(scrollbarWidth); }
	uint32_t calculateListViewWidth() const;
	int calculateListViewHeight() const;
	// The scroll bar's position; with snapping on, the view shows from the first snap point at or below it.
	uint16_t getScrollPosition() const;
	void setScrollPosition(uint16_t position);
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
	// The item shown at y (in the list's own coordinates), searched from the item snapping last landed on; nothing
	// outside the view or below the last item shown.
	std::optional<size_t> getItemIdxAtYPos(int y);
	std::shared_ptr<WIDGET> getItemAtYPos(int y);
	// The smallest snap point at or below the scroll position (0 when none is), remembering its item.
	uint16_t snappedOffset();
	// How far the view is scrolled: the snapped offset or the position.
	uint16_t getTopOffset() const;
	// Lays the items out again when something marked the layout dirty.
	void updateLayout();

	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	std::shared_ptr<WIDGET> findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed) override;
	void displayRecursive(const WidgetGraphicsContext &context) override;

protected:
	std::shared_ptr<ClipRectWidget> listView;

private:
	void applyOffset();
	uint32_t stackItems(uint32_t width);

	std::shared_ptr<ScrollBarWidget> scrollBar;
	uint32_t scrollableHeight = 0;
	bool snapOffset = true;
	bool layoutDirty = false;
	Padding padding;
	PIELIGHT backgroundColor{};
	PIELIGHT borderColor{};
	uint32_t itemSpacing = 0;
	uint32_t scrollbarWidth = 15;
	bool expandWhenScrollbarInvisible = true;
	bool drawRowLines = false;
	PIELIGHT rowLinesColor{{0, 0, 0, 255}};
	size_t firstSnappedItem = 0;
	std::vector<PIERECT_DrawRequest> rowLineRects; // refilled at every draw, kept for its storage
};

// A scrollable list that also reports clicks on its own area and the mouse coming over it and leaving.
class ClickableScrollableList : public ScrollableListWidget
{
public:
	static std::shared_ptr<ClickableScrollableList> make();
	void setOnClickHandler(const std::function<void(ClickableScrollableList &)> &handler) { onClickHandler = handler; }
	// Called with true when the mouse comes over the list and false when it leaves.
	void setOnHighlightHandler(const std::function<void(ClickableScrollableList &, bool)> &handler)
	{
		onHighlightHandler = handler;
	}
	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void highlight(W_CONTEXT *psContext) override;
	void highlightLost() override;

private:
	std::function<void(ClickableScrollableList &)> onClickHandler;
	std::function<void(ClickableScrollableList &, bool)> onHighlightHandler;
	bool mouseDownOnList = false;
};

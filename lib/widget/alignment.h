// Alignment wrappers, which place one child inside themselves at its ideal size or scaled to fit, and clip-rect
// viewports, whose children live in a content space shifted by a scroll offset and drawn only inside the viewport.
#pragma once

#include <cstdint>
#include <memory>

#include "lib/widget/widget.h"

struct Alignment
{
	enum Vertical : int32_t
	{
		Top = 0,
		Center = 1,
		Bottom = 2,
	};
	enum Horizontal : int32_t
	{
		Left = 0,
		Middle = 1,
		Right = 2,
	};
	enum ResizeMode : int32_t
	{
		Shrink = 0, // the ideal size, each side cut to the space available
		Fit = 1,    // the ideal size scaled by one factor so that it fits
	};

	int32_t verticalAlign = Top;
	int32_t horizontalAlign = Left;
	int32_t resizeMode = Shrink;

	// A new wrapper holding a copy of this alignment, with the child attached; it lays the child out whenever its own
	// geometry is set.
	std::shared_ptr<WIDGET> wrap(std::shared_ptr<WIDGET> child) const;
};

class AlignmentWidget : public WIDGET
{
public:
	explicit AlignmentWidget(const Alignment &alignment);
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

private:
	Alignment alignment;
};

class ClipRectWidget : public WIDGET
{
public:
	ClipRectWidget() : WIDGET(WIDG_UNSPECIFIED) {}
	// True when the value changed; nothing is laid out or redrawn.
	bool setLeftOffset(uint16_t value);
	bool setTopOffset(uint16_t value);
	uint16_t getLeftOffset() const { return uint16_t(leftOffset); }
	uint16_t getTopOffset() const { return uint16_t(topOffset); }
	int parentRelativeXOffset(int x) const override { return x + this->x() - leftOffset; }
	int parentRelativeYOffset(int y) const override { return y + this->y() - topOffset; }
	// Whether the child's rectangle lies wholly inside the visible window of the content.
	bool isChildVisible(const std::shared_ptr<WIDGET> &child);
	std::shared_ptr<WIDGET> findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed) override;
	void runRecursive(W_CONTEXT *psContext) override;
	void displayRecursive(const WidgetGraphicsContext &context) override;

private:
	VxRect visibleContent() const;

	int32_t leftOffset = 0;
	int32_t topOffset = 0;
};

// Alignment wrappers and clip-rect viewports.
#include "lib/widget/alignment.h"

#include <algorithm>

#include "lib/framework/debug.h"

// Places widgets inside other widgets in two ways. An alignment wrapper sizes and positions its
// first child when its own geometry changes, and passes the child's ideal size on as its own. A
// clip-rect viewport leaves its children's geometry alone and shifts mouse and drawing coordinates
// by its scroll offsets, so search, run and display must all apply the same shift.
std::shared_ptr<WIDGET> Alignment::wrap(std::shared_ptr<WIDGET> child) const
{
	auto wrapper = std::make_shared<AlignmentWidget>(*this);
	wrapper->attach(child);
	return wrapper;
}

AlignmentWidget::AlignmentWidget(const Alignment &alignment) : WIDGET(WIDG_UNSPECIFIED), alignment(alignment)
{
	setTransparentToMouse(true);
}

namespace
{
int alignedStart(int32_t align, int space, int size)
{
	// Both alignment enums use 1 for the middle and 2 for the far edge, so one function serves
	// both axes. With space 101 and size 40, 1 gives 30 and 2 gives 61.
	switch (align)
	{
	case 2:
		return std::max(0, space - size);
	case 1:
		return std::max(0, space - size) / 2;
	default:
		return 0;
	}
}
} // namespace

void AlignmentWidget::geometryChanged()
{
	if (children().empty())
	{
		return;
	}
	const auto &child = children().front();
	const int W = width(), H = height();
	const int idealW = child->idealWidth(), idealH = child->idealHeight();
	int w = 0, h = 0;
	if (alignment.resizeMode == Alignment::Shrink)
	{
		w = std::min(idealW, W);
		h = std::min(idealH, H);
	}
	else if (alignment.resizeMode == Alignment::Fit && idealW > 0 && idealH > 0)
	{
		// A child without an ideal size has no scale factor: it gets no size.
		const float scale = std::min(float(W) / float(idealW), float(H) / float(idealH));
		// The smaller factor wins, and it may also enlarge: a 50 by 50 child in a 200 by 100
		// wrapper gets factor 2 and becomes 100 by 100.
		w = int(float(idealW) * scale);
		h = int(float(idealH) * scale);
	}
	const int x = alignedStart(alignment.horizontalAlign, W, w);
	const int y = alignedStart(alignment.verticalAlign, H, h);
	child->setGeometry(VxRect{x, y, x + w, y + h});
}

int32_t AlignmentWidget::idealWidth()
{
	return children().empty() ? WIDGET::idealWidth() : children().front()->idealWidth();
}

int32_t AlignmentWidget::idealHeight()
{
	return children().empty() ? WIDGET::idealHeight() : children().front()->idealHeight();
}

bool ClipRectWidget::setLeftOffset(uint16_t value)
{
	if (leftOffset == value)
	{
		return false;
	}
	leftOffset = value;
	return true;
}

bool ClipRectWidget::setTopOffset(uint16_t value)
{
	if (topOffset == value)
	{
		return false;
	}
	topOffset = value;
	return true;
}

VxRect ClipRectWidget::visibleContent() const
{
	return VxRect{leftOffset, topOffset, leftOffset + width(), topOffset + height()};
}

bool ClipRectWidget::isChildVisible(const std::shared_ptr<WIDGET> &child)
{
	ASSERT_OR_RETURN(false, child != nullptr && child->parent() == shared_from_this(), "Not a child of this widget?");
	const WidgetGraphicsContext context = WidgetGraphicsContext{}
	                                          .translatedBy(absolutePosX(), absolutePosY())
	                                          .clippedBy(visibleContent());
	return context.clipContains(child->geometry());
}

std::shared_ptr<WIDGET> ClipRectWidget::findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key,
                                                                 bool wasPressed)
{
	ASSERT_OR_RETURN(nullptr, psContext != nullptr, "Initializing with null W_CONTEXT");
	// Offset and mouse move by opposite amounts, so their sum stays the same: with leftOffset 30,
	// mouse x 10 becomes 40 and xOffset drops by 30.
	W_CONTEXT shifted{psContext->xOffset - leftOffset, psContext->yOffset - topOffset, psContext->mx + leftOffset,
	                  psContext->my + topOffset};
	auto target = WIDGET::findMouseTargetRecursive(&shifted, key, wasPressed);
	// The caller's context changes only on a hit, so after a miss it can go on searching in its
	// own coordinates.
	if (target != nullptr)
	{
		*psContext = shifted;
	}
	return target;
}

void ClipRectWidget::runRecursive(W_CONTEXT *psContext)
{
	ASSERT_OR_RETURN(, psContext != nullptr, "Initializing with null W_CONTEXT");
	// Children's run operations see the mouse in content coordinates, like the mouse search.
	W_CONTEXT shifted{psContext->xOffset - leftOffset, psContext->yOffset - topOffset, psContext->mx + leftOffset,
	                  psContext->my + topOffset};
	WIDGET::runRecursive(&shifted);
}

void ClipRectWidget::displayRecursive(const WidgetGraphicsContext &context)
{
	// A viewport that fails this test skips only its own drawing; its children are still visited.
	if (!context.clipped || context.clipContains(geometry()))
	{
		display(context.translateX, context.translateY);
	}
	// The clip is given in content coordinates, so it must follow the translation: with x() 10,
	// leftOffset 30 and width 100, content 30 to 130 lands at 10 to 110.
	const WidgetGraphicsContext childContext =
		context.translatedBy(x() - leftOffset, y() - topOffset).clippedBy(visibleContent());
	const auto kids = children();
	for (const auto &child : kids)
	{
		if (child->visible())
		{
			child->displayRecursive(childContext);
		}
	}
}

// The widget node: geometry, the tree, hit testing, and the recursive mouse search, click, drag, run and display.
#include "lib/widget/widget.h"

#include <algorithm>

#include "lib/framework/debug.h"
#include "lib/framework/trig.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/sdl/displayscale.h"
#include "lib/widget/screen.h"
#include "lib/widget/widget_local.h"

// Moves from the parent's coordinates into the widget's. For a widget at (30,20) a mouse at
// (50,45) becomes (20,25), while the offset grows by (30,20); offset plus mouse stays the same
// point.
W_CONTEXT W_CONTEXT::inner(const WIDGET &widget) const
{
	return W_CONTEXT{xOffset + widget.x(), yOffset + widget.y(), mx - widget.x(), my - widget.y()};
}

// The clip rectangle is left alone because it is stored with the translation already applied.
WidgetGraphicsContext WidgetGraphicsContext::translatedBy(int dx, int dy) const
{
	WidgetGraphicsContext result = *this;
	result.translateX += dx;
	result.translateY += dy;
	return result;
}

// Takes a rectangle in the current local coordinates and can only narrow an existing clip. With a
// translation of 10, a span of 0 to 100 becomes 10 to 110; inside a clip from 50 to 200 that
// leaves 50 to 110.
WidgetGraphicsContext WidgetGraphicsContext::clippedBy(const VxRect &rect) const
{
	WidgetGraphicsContext result = *this;
	VxRect moved{rect.x0 + translateX, rect.y0 + translateY, rect.x1 + translateX, rect.y1 + translateY};
	if (clipped)
	{
		moved = VxRect{std::max(moved.x0, clipRect.x0), std::max(moved.y0, clipRect.y0),
		               std::min(moved.x1, clipRect.x1), std::min(moved.y1, clipRect.y1)};
	}
	result.clipRect = moved;
	result.clipped = true;
	return result;
}

// Lets the children of a widget that does not fit the clip be drawn all the same. displayRecursive
// turns it off again for the next level down.
WidgetGraphicsContext WidgetGraphicsContext::setAllowChildDisplayRecursiveIfSelfClipped(bool allow) const
{
	WidgetGraphicsContext result = *this;
	result.allowChildDisplayRecursiveIfSelfClipped = allow;
	return result;
}

// True only when the whole rectangle lies inside the clip; sharing its outer edges is allowed.
// Without a clip everything fits.
bool WidgetGraphicsContext::clipContains(const VxRect &rect) const
{
	if (!clipped)
	{
		return true;
	}
	const VxRect r{rect.x0 + translateX, rect.y0 + translateY, rect.x1 + translateX, rect.y1 + translateY};
	return r.x0 >= clipRect.x0 && r.x0 < clipRect.x1 && r.y0 >= clipRect.y0 && r.y0 < clipRect.y1 &&
	       r.x1 > clipRect.x0 && r.x1 <= clipRect.x1 && r.y1 > clipRect.y0 && r.y1 <= clipRect.y1;
}

// Rectangles that merely touch do not intersect. When given, out receives the common part in
// translated coordinates, or the whole rectangle when nothing clips; it is left untouched on
// false.
bool WidgetGraphicsContext::clipIntersects(const VxRect &rect, VxRect *out) const
{
	const VxRect r{rect.x0 + translateX, rect.y0 + translateY, rect.x1 + translateX, rect.y1 + translateY};
	if (!clipped)
	{
		if (out != nullptr)
		{
			*out = r;
		}
		return true;
	}
	if (!(r.x0 < clipRect.x1 && r.x1 > clipRect.x0 && r.y0 < clipRect.y1 && r.y1 > clipRect.y0))
	{
		return false;
	}
	if (out != nullptr)
	{
		*out = VxRect{std::max(r.x0, clipRect.x0), std::max(r.y0, clipRect.y0), std::min(r.x1, clipRect.x1),
		              std::min(r.y1, clipRect.y1)};
	}
	return true;
}

// This and the following setters return the object so that calls can be chained.
WidgetHelp &WidgetHelp::setTitle(std::string text)
{
	title = std::move(text);
	return *this;
}

WidgetHelp &WidgetHelp::setDescription(std::string text)
{
	description = std::move(text);
	return *this;
}

WidgetHelp &WidgetHelp::addInteraction(std::set<InteractionTriggers> triggers, std::string text)
{
	interactions.emplace_back(std::move(triggers), std::move(text));
	return *this;
}

WidgetHelp &WidgetHelp::addRelatedKeyFunction(std::string keyFunctionName)
{
	relatedKeyFunctions.push_back(std::move(keyFunctionName));
	return *this;
}

WIDGET::WIDGET(WIDGET_TYPE type) : type(type) {}

WIDGET::WIDGET(const W_INIT *init, WIDGET_TYPE type)
    : id(init->id), type(type), style(init->style), displayFunction(init->displayFunction), callback(init->callback),
      userData(init->userData), userData2(init->userData2), calcLayout(init->calcLayout), onDelete(init->onDelete),
      customHitTest(init->customHitTest), dim{init->x, init->y, init->x + init->width, init->y + init->height}
{
	// Replaces the plain userData from init, and does so before calcLayout may want to read it.
	if (init->initUserDataFunction)
	{
		userData = init->initUserDataFunction();
	}
	if (calcLayout)
	{
		// Runs while the object is still being constructed, so a virtual call made from the layout
		// function reaches WIDGET's version, not the derived one.
		calcLayout(this);
	}
}

WIDGET::~WIDGET()
{
	// Called first, while the children are still attached. The derived part of the object is
	// already destroyed by now.
	if (onDelete)
	{
		onDelete(this);
	}
	for (const auto &psChild : childWidgets)
	{
		// A child survives this node if someone else holds it; without a parent link it can be
		// attached elsewhere.
		psChild->parentWidget.reset();
	}
}

// Passes the news up to the root, so that an ancestor overriding this can drop what it remembers
// about the widget.
void WIDGET::widgetLost(WIDGET *psChild)
{
	if (auto psParent = parent())
	{
		psParent->widgetLost(psChild);
	}
}

// The base versions from here to setHelp only assert: a type that has the property must override
// them, and calling one on another type is an error of the caller.
unsigned WIDGET::getState() const
{
	ASSERT(false, "Can't get widget type %u's state.", unsigned(type));
	return 0;
}

void WIDGET::setState(unsigned)
{
	ASSERT(false, "Can't set widget type %u's state.", unsigned(type));
}

void WIDGET::setFlash(bool)
{
	ASSERT(false, "Can't set widget type %u's flash.", unsigned(type));
}

VxString WIDGET::getString() const
{
	ASSERT(false, "Can't get widget type %u's string.", unsigned(type));
	return {};
}

void WIDGET::setString(VxString)
{
	ASSERT(false, "Can't set widget type %u's string.", unsigned(type));
}

void WIDGET::setTip(std::string)
{
	ASSERT(false, "Can't set widget type %u's tip.", unsigned(type));
}

void WIDGET::setHelp(std::optional<WidgetHelp>)
{
	ASSERT(false, "Can't set widget type %u's help.", unsigned(type));
}

void WIDGET::screenSizeDidChange(int oldWidth, int oldHeight, int newWidth, int newHeight)
{
	// Laid out before the children, so that their layout functions see this widget's new size.
	callCalcLayout();
	const auto children = childWidgets; // a layout function may change the tree
	for (const auto &psChild : children)
	{
		psChild->screenSizeDidChange(oldWidth, oldHeight, newWidth, newHeight);
	}
}

// A widget has one parent at a time, so one that is still attached is refused, as are null and the
// widget itself. This widget must already be owned by a shared_ptr, which rules out attaching
// children in a constructor.
void WIDGET::attach(const std::shared_ptr<WIDGET> &psWidget, ChildZPos pos)
{
	ASSERT_OR_RETURN(, psWidget != nullptr && psWidget.get() != this && psWidget->parent() == nullptr, "Bad attach.");
	psWidget->parentWidget = shared_from_this();
	// Takes the whole subtree along to this widget's screen, or to none if this one is not on a
	// screen yet.
	psWidget->setScreenPointer(screen.lock());
	if (pos == ChildZPos::Front)
	{
		// The end of the list is the front: it is displayed last and searched first for the mouse.
		childWidgets.push_back(psWidget);
	}
	else
	{
		childWidgets.insert(childWidgets.begin(), psWidget);
	}
}

// Clears the links, then the list entry, and tells the ancestors last, when the tree is already
// consistent. The reference is used after the erase, so it must not refer to the entry in
// childWidgets itself.
void WIDGET::detach(const std::shared_ptr<WIDGET> &psWidget)
{
	ASSERT_OR_RETURN(, psWidget != nullptr && psWidget->parent().get() == this, "Bad detach.");
	psWidget->parentWidget.reset();
	// Also takes hover, focus and highlight away from the whole subtree.
	psWidget->setScreenPointer(nullptr);
	childWidgets.erase(std::remove(childWidgets.begin(), childWidgets.end(), psWidget), childWidgets.end());
	widgetLost(psWidget.get());
}

void WIDGET::detach(WIDGET *psWidget)
{
	const auto found = std::find_if(childWidgets.begin(), childWidgets.end(),
	                                [&](const std::shared_ptr<WIDGET> &psChild) { return psChild.get() == psWidget; });
	ASSERT_OR_RETURN(, found != childWidgets.end(), "Bad detach.");
	const std::shared_ptr<WIDGET> keep = *found; // alive until the parent chain has heard of it
	detach(keep);
}

// The queue holds a strong reference, so the widget outlives the handler that is asking for its
// removal.
void WIDGET::deleteLater()
{
	auto self = shared_from_this();
	auto &queue = widget_local::deletionQueue();
	ASSERT_OR_RETURN(, std::find(queue.begin(), queue.end(), self) == queue.end(),
	                 "Called deleteLater() twice on the same widget.");
	queue.push_back(self);
}

// dim is set before geometryChanged so that overrides read the new width and height. An unchanged
// rectangle stops here, which also ends layouts that set the same geometry again.
void WIDGET::setGeometry(const VxRect &rect)
{
	if (dim == rect)
	{
		return;
	}
	dim = rect;
	geometryChanged();
	dirty = true;
}

void WIDGET::setGeometry(int x, int y, int width, int height)
{
	setGeometry(VxRect{x, y, x + width, y + height});
}

// Needs a parent to be relative to. Under a parent at x 100, a screen span of 130 to 180 becomes
// 30 to 80.
void WIDGET::setGeometryFromScreenRect(const VxRect &rect)
{
	auto psParent = parent();
	ASSERT_OR_RETURN(, psParent != nullptr, "No parent - failed");
	const int px = psParent->absolutePosX(), py = psParent->absolutePosY();
	setGeometry(VxRect{rect.x0 - px, rect.y0 - py, rect.x1 - px, rect.y1 - py});
}

// The default takes the width at the time of the first call and keeps returning it, so a later
// setGeometry does not change the ideal until the cached value is reset. idealHeight works alike.
int32_t WIDGET::idealWidth()
{
	if (!cachedIdealWidth)
	{
		cachedIdealWidth = width();
	}
	return *cachedIdealWidth;
}

int32_t WIDGET::idealHeight()
{
	if (!cachedIdealHeight)
	{
		cachedIdealHeight = height();
	}
	return *cachedIdealHeight;
}

void WIDGET::callCalcLayout()
{
	if (calcLayout)
	{
		calcLayout(this);
	}
}

// Applied immediately, not at the next change of the screen size.
void WIDGET::setCalcLayout(const WIDGET_CALCLAYOUT_FUNC &newCalcLayout)
{
	calcLayout = newCalcLayout;
	callCalcLayout();
}

// Moves a subtree to another screen, or off any screen when null. Whatever the old screen and the
// global hover state remember about a widget is cleared on the way.
void WIDGET::setScreenPointer(const std::shared_ptr<W_SCREEN> &newScreen)
{
	auto oldScreen = screen.lock();
	if (oldScreen == newScreen)
	{
		return;
	}
	auto &mouseOver = widget_local::mouseOverWidget();
	if (mouseOver.lock().get() == this)
	{
		mouseOver.reset();
	}
	if (oldScreen != nullptr)
	{
		if (oldScreen->psFocus.lock().get() == this)
		{
			// Cleared before the handler runs, so focusLost already finds the screen without this
			// focus. The highlight below follows the same order.
			oldScreen->psFocus.reset();
			focusLost();
		}
		if (oldScreen->lastHighlight.lock().get() == this)
		{
			oldScreen->lastHighlight.reset();
			highlightLost();
		}
	}
	screen = newScreen;
	for (const auto &psChild : childWidgets)
	{
		psChild->setScreenPointer(newScreen);
	}
}

bool WIDGET::isMouseOverWidget() const
{
	return widget_local::mouseOverWidget().lock().get() == this;
}

void WIDGET::show(bool visible)
{
	style = visible ? style & ~WIDG_HIDDEN : style | WIDG_HIDDEN;
}

// Begins with the position inside the parent and lets each ancestor convert it outwards, which
// gives an ancestor the chance to add a shift of its own.
int WIDGET::absolutePosX() const
{
	int value = dim.x0;
	for (auto psAncestor = parent(); psAncestor != nullptr; psAncestor = psAncestor->parent())
	{
		value = psAncestor->parentRelativeXOffset(value);
	}
	return value;
}

int WIDGET::absolutePosY() const
{
	int value = dim.y0;
	for (auto psAncestor = parent(); psAncestor != nullptr; psAncestor = psAncestor->parent())
	{
		value = psAncestor->parentRelativeYOffset(value);
	}
	return value;
}

// Takes coordinates relative to the parent. The right and bottom edges are outside, so of two
// widgets meeting at x 20 only the right one is hit there. customHitTest can narrow the rectangle
// but not extend it.
bool WIDGET::hitTest(int x, int y) const
{
	if (!(x >= dim.x0 && x < dim.x1 && y >= dim.y0 && y < dim.y1))
	{
		return false;
	}
	return customHitTest ? customHitTest(this, x, y) : true;
}

// Finds the frontmost widget under the mouse, the deepest one first. The caller must have
// hit-tested this widget already; psContext is replaced with the context relative to the target's
// parent.
std::shared_ptr<WIDGET> WIDGET::findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed)
{
	ASSERT_OR_RETURN(nullptr, psContext != nullptr, "Initializing with null W_CONTEXT");
	const W_CONTEXT innerContext = psContext->inner(*this);
	if (!childrenHidden())
	{
		// Backwards, because the last child is drawn on top.
		for (auto it = childWidgets.rbegin(); it != childWidgets.rend(); ++it)
		{
			const std::shared_ptr<WIDGET> psChild = *it; // the list may change under a handler
			if (!psChild->visible() || !psChild->hitTest(innerContext.mx, innerContext.my))
			{
				continue;
			}
			W_CONTEXT childContext = innerContext;
			if (auto psTarget = psChild->findMouseTargetRecursive(&childContext, key, wasPressed))
			{
				*psContext = childContext;
				return psTarget;
			}
		}
	}
	// Checked after the children, so a widget transparent to the mouse still lets its children be
	// found.
	if (!visible() || transparentToMouse)
	{
		return nullptr;
	}
	return shared_from_this();
}

// Delivers a press or release to the first widget, going upwards, that takes clicks. If none does,
// the topmost gets it. The receiver is returned and psContext then fits that receiver.
std::shared_ptr<WIDGET> WIDGET::processClick(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed)
{
	ASSERT_OR_RETURN(nullptr, psContext != nullptr, "Initializing with null W_CONTEXT");
	W_CONTEXT context = *psContext;
	std::shared_ptr<WIDGET> psTarget = shared_from_this();
	while (psTarget->transparentToClicks)
	{
		auto psParent = psTarget->parent();
		if (psParent == nullptr)
		{
			break;
		}
		psTarget = psParent;
		// Undoes inner for one level: with the parent at (30,20), a mouse at (20,25) becomes
		// (50,45) again.
		context = W_CONTEXT{context.xOffset - psParent->x(), context.yOffset - psParent->y(),
		                    context.mx + psParent->x(), context.my + psParent->y()};
	}
	if (wasPressed)
	{
		psTarget->clicked(&context, key);
	}
	else
	{
		psTarget->released(&context, key);
	}
	*psContext = context;
	return psTarget;
}

// Drives a drag for the widget that captured it, wherever the mouse is now. A release is handled
// even without movement, and when both come together mouseDragged runs first, so released sees the
// final position.
void WIDGET::processMouseDragEvent(const W_CONTEXT &context, WIDGET_KEY key, WIDGET_KEYSTATE *state, bool wasReleased)
{
	const bool moved = !(context == state->lastContext);
	if (!moved && !wasReleased)
	{
		return;
	}
	W_CONTEXT start = state->initialContext, current = context;
	if (auto psParent = parent())
	{
		const int px = psParent->absolutePosX(), py = psParent->absolutePosY();
		// The incoming contexts are in screen coordinates; handlers expect them relative to the
		// parent. Both are converted alike, so the start and current points stay comparable.
		for (W_CONTEXT *c : {&start, &current})
		{
			c->xOffset = px;
			c->yOffset = py;
			c->mx -= px;
			c->my -= py;
		}
	}
	const auto keep = shared_from_this(); // a handler may detach the widget
	if (moved)
	{
		mouseDragged(key, &start, &current);
		state->lastContext = context;
	}
	if (wasReleased)
	{
		released(&current, key);
		state->dragTarget.reset();
	}
}

// Runs descendants before each child's own run, and skips hidden subtrees. This widget's run is
// left to its caller.
void WIDGET::runRecursive(W_CONTEXT *psContext)
{
	ASSERT_OR_RETURN(, psContext != nullptr, "Initializing with null W_CONTEXT");
	const auto children = childWidgets; // handlers may change the list
	for (const auto &psChild : children)
	{
		if (!psChild->visible())
		{
			continue;
		}
		W_CONTEXT childInner = psContext->inner(*psChild);
		psChild->runRecursive(&childInner);
		// A fresh copy, so a handler that alters it does not affect the next sibling.
		W_CONTEXT own = *psContext;
		psChild->run(&own);
	}
}

// Unlike runRecursive, this calls a widget before its descendants and does not skip hidden ones.
void WIDGET::processCallbacksRecursive(W_CONTEXT *psContext)
{
	ASSERT_OR_RETURN(, psContext != nullptr, "Initializing with null W_CONTEXT");
	const auto children = childWidgets;
	for (const auto &psChild : children)
	{
		if (psChild->callback != nullptr)
		{
			psChild->callback(psChild.get(), psContext);
		}
		W_CONTEXT childInner = psContext->inner(*psChild);
		psChild->processCallbacksRecursive(&childInner);
	}
}

namespace
{
// Slowly changing colour with a period of 2000 in frame time. The channels are a third of the
// period apart, 667 and 1333, and swing by 127 around 128, which stays between 1 and 255.
PIELIGHT outlineColour()
{
	const int32_t t = int32_t(widget_local::frameTime() % 2000);
	PIELIGHT colour;
	colour.r = uint8_t(128 + iSineFraction(t, 2000, 127));
	colour.g = uint8_t(128 + iSineFraction(t + 667, 2000, 127));
	colour.b = uint8_t(128 + iSineFraction(t + 1333, 2000, 127));
	colour.a = 128;
	return colour;
}
} // namespace

void WIDGET::displayRecursive(const WidgetGraphicsContext &context)
{
	bool drawSelf = true;
	// A widget that sticks out of the clip is left out entirely, not cut off, and normally takes
	// its children with it.
	if (context.clipped && !context.clipContains(dim))
	{
		if (!context.allowChildDisplayRecursiveIfSelfClipped)
		{
			return;
		}
		drawSelf = false;
	}
	if (drawSelf)
	{
		if (widget_local::outlineMode())
		{
			const int tx = context.translateX, ty = context.translateY;
			const PIELIGHT colour = outlineColour();
			// The right and bottom edges of dim are exclusive, so the line is drawn one pixel
			// further in.
			pie_DrawBoxOutline(tx + dim.x0, ty + dim.y0, tx + dim.x1 - 1, ty + dim.y1 - 1, colour, colour);
		}
		else if (displayFunction != nullptr)
		{
			displayFunction(this, context.translateX, context.translateY);
		}
		else
		{
			display(context.translateX, context.translateY);
		}
	}
	if (childrenHidden())
	{
		return;
	}
	WidgetGraphicsContext childContext = context.translatedBy(dim.x0, dim.y0);
	// The permission covers direct children only in the sense that they are visited; each must
	// itself fit the clip to be drawn.
	childContext.allowChildDisplayRecursiveIfSelfClipped = false;
	// Shifts the contents of a pressed form by one pixel. The type is tested before getState,
	// because the base version of that asserts.
	if (type == WIDG_FORM && (style & WFORM_CLICKABLE) != 0 && (style & WFORM_NOCLICKMOVE) == 0 &&
	    (getState() & WBUT_DOWN_MASK) != 0)
	{
		childContext = childContext.translatedBy(1, 1);
	}
	// Copied so that a display function may change the tree during the loop.
	const auto children = childWidgets;
	for (const auto &psChild : children)
	{
		if (psChild->visible())
		{
			psChild->displayRecursive(childContext);
		}
	}
}

// The primary key is accepted unless the style refuses it, the secondary only if the style asks
// for it, and other keys never.
bool WidgetPress::accepts(uint32_t style, WIDGET_KEY key) const
{
	return (key == WKEY_PRIMARY && (style & WBUT_IGNORE_PRIMARY) == 0) ||
	       (key == WKEY_SECONDARY && (style & WBUT_ACCEPT_SECONDARY) != 0);
}

void WidgetPress::start(WIDGET_KEY key)
{
	pressStartTime = widget_local::ticks();
	pressKey = key;
}

void WidgetPress::clear()
{
	pressStartTime.reset();
	pressKey.reset();
}

// False when no press is recorded; reaching the hold time exactly counts as long enough.
bool WidgetPress::heldLongEnough() const
{
	return pressStartTime && pressKey && widget_local::ticks() - *pressStartTime >= widgGetClickHoldTime();
}

// Falls back to 640 while no width is known, so layouts never divide or centre within 0. The
// height does the same with 480.
int widgScreenWidth()
{
	const unsigned width = vxGetGameWidth();
	return width != 0 ? int(width) : 640;
}

int widgScreenHeight()
{
	const unsigned height = vxGetGameHeight();
	return height != 0 ? int(height) : 480;
}

// Gives 0 for empty text or before text is initialised, so widgets can be built and measured
// early.
int widgTextWidth(const std::string &text, iV_fonts font)
{
	return iV_TextInitialised() && !text.empty() ? iV_MeasureTextWidth(VxString::fromUtf8(text), font) : 0;
}

int widgFontLineHeight(iV_fonts font)
{
	return iV_TextInitialised() ? iV_FontLineHeight(font) : 0;
}

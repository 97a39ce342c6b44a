// The widget tree: the base node with its geometry, children and user data, and the forms, buttons, labels and bar
// graphs that screens are built from.
#include "lib/widget/widget.h"

#include <algorithm>

#include "lib/framework/debug.h"

namespace
{
// Buttons and click forms keep the disabled bit and the two locks from a new state; the rest is theirs.
uint32_t mergeButtonState(uint32_t state, unsigned newState)
{
	ASSERT(!((newState & WBUT_LOCK) && (newState & WBUT_CLICKLOCK)), "Cannot have both WBUT_LOCK and WBUT_CLICKLOCK");
	constexpr uint32_t mask = WBUT_DISABLED | WBUT_LOCK | WBUT_CLICKLOCK;
	return (state & ~mask) | (newState & mask);
}

uint32_t withFlash(uint32_t state, bool flash)
{
	return flash ? state | WBUT_FLASHING : state & ~uint32_t(WBUT_FLASHING);
}
} // namespace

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

WidgetHelp &WidgetHelp::addInteraction(int trigger, std::string text)
{
	interactions.emplace_back(trigger, std::move(text));
	return *this;
}

WIDGET::WIDGET(WIDGET_TYPE type) : type(type) {}

WIDGET::WIDGET(const W_INIT *init, WIDGET_TYPE type)
    : id(init->id), type(type), style(init->style), displayFunction(init->displayFunction), callback(init->callback),
      userData(init->userData), userData2(init->userData2), calcLayout(init->calcLayout),
      onDelete(init->onDelete), dim{init->x, init->y, init->x + init->width, init->y + init->height}
{
}

WIDGET::~WIDGET()
{
	if (onDelete)
	{
		onDelete(this);
	}
	for (const auto &psChild : childWidgets)
	{
		psChild->parentWidget.reset();
	}
}

void WIDGET::widgetLost(WIDGET *psChild)
{
	if (auto psParent = parent())
	{
		psParent->widgetLost(psChild);
	}
}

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

std::string WIDGET::getString() const
{
	ASSERT(false, "Can't get widget type %u's string.", unsigned(type));
	return {};
}

void WIDGET::setString(std::string)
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
	if (calcLayout)
	{
		calcLayout(this);
	}
	const auto children = childWidgets; // a layout function may change the tree
	for (const auto &psChild : children)
	{
		psChild->screenSizeDidChange(oldWidth, oldHeight, newWidth, newHeight);
	}
}

void WIDGET::attach(const std::shared_ptr<WIDGET> &psWidget)
{
	ASSERT_OR_RETURN(, psWidget != nullptr && psWidget.get() != this, "Bad widget to attach");
	ASSERT_OR_RETURN(, psWidget->parent() == nullptr, "Cannot attach widget to two parents.");
	childWidgets.push_back(psWidget);
	psWidget->parentWidget = shared_from_this();
	psWidget->setScreenPointer(screen.lock());
}

void WIDGET::detach(WIDGET *psWidget)
{
	const auto found = std::find_if(childWidgets.begin(), childWidgets.end(),
	                                [&](const std::shared_ptr<WIDGET> &psChild) { return psChild.get() == psWidget; });
	ASSERT_OR_RETURN(, found != childWidgets.end(), "Widget is not a child of this one");
	const std::shared_ptr<WIDGET> keep = *found; // alive until the parent chain has heard of it
	childWidgets.erase(found);
	keep->parentWidget.reset();
	keep->setScreenPointer(nullptr);
	widgetLost(psWidget);
}

void WIDGET::setGeometry(const VxRect &rect)
{
	if (dim == rect)
	{
		return;
	}
	dim = rect;
	dirty = true;
	geometryChanged();
}

void WIDGET::setGeometry(int x, int y, int width, int height)
{
	setGeometry(VxRect{x, y, x + width, y + height});
}

void WIDGET::runCalcLayout()
{
	if (calcLayout)
	{
		calcLayout(this);
	}
}

void WIDGET::setCalcLayout(const WIDGET_CALCLAYOUT_FUNC &newCalcLayout)
{
	calcLayout = newCalcLayout;
	if (calcLayout)
	{
		calcLayout(this);
	}
}

void WIDGET::setScreenPointer(const std::shared_ptr<W_SCREEN> &newScreen)
{
	screen = newScreen;
	for (const auto &psChild : childWidgets)
	{
		psChild->setScreenPointer(newScreen);
	}
}

void WIDGET::show(bool visible)
{
	style = visible ? style & ~WIDG_HIDDEN : style | WIDG_HIDDEN;
}

W_FORM::W_FORM() : WIDGET(WIDG_FORM) {}

W_FORM::W_FORM(const W_FORMINIT *init) : WIDGET(init, WIDG_FORM)
{
	ASSERT((init->style & WFORM_INVISIBLE) == 0 || (init->style & WFORM_CLICKABLE) == 0,
	       "Cannot have an invisible clickable form");
}

W_CLICKFORM::W_CLICKFORM(const W_FORMINIT *init) : W_FORM(init), pTip(init->pTip) {}

unsigned W_CLICKFORM::getState() const
{
	return state & 0x3f;
}

void W_CLICKFORM::setState(unsigned newState)
{
	state = mergeButtonState(state, newState);
	dirty = true;
}

void W_CLICKFORM::setFlash(bool flash)
{
	state = withFlash(state, flash);
	dirty = true;
}

W_BUTTON::W_BUTTON() : WIDGET(WIDG_BUTTON) {}

W_BUTTON::W_BUTTON(const W_BUTINIT *init) : WIDGET(init, WIDG_BUTTON), pText(init->pText), pTip(init->pTip) {}

unsigned W_BUTTON::getState() const
{
	return state & 0x3f;
}

void W_BUTTON::setState(unsigned newState)
{
	state = mergeButtonState(state, newState);
	dirty = true;
}

void W_BUTTON::setFlash(bool flash)
{
	state = withFlash(state, flash);
	dirty = true;
}

W_LABEL::W_LABEL(const W_LABINIT *init) : WIDGET(init, WIDG_LABEL), aText(init->pText), pTip(init->pTip) {}

void W_LABEL::setString(std::string text)
{
	if (text != aText)
	{
		aText = std::move(text);
		dirty = true;
	}
}

W_BARGRAPH::W_BARGRAPH(const W_BARINIT *init)
    : WIDGET(init, WIDG_BARGRAPH), majorSize(init->size), iRange(init->iRange), pTip(init->pTip)
{
}

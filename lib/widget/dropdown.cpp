// Drop-down lists: opening and closing happen in deferred tasks; the list lies on an overlay screen whose
// full-screen form closes it on a click outside or on Escape.
#include "lib/widget/dropdown.h"

#include <algorithm>

#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/widget/screen.h"

namespace
{
constexpr int CARET_SPACE = 18;
}

void DropdownItemWrapper::released(W_CONTEXT *, WIDGET_KEY key)
{
	const bool wasPressed = pressed;
	pressed = false;
	if (!wasPressed || key != WKEY_PRIMARY)
	{
		return;
	}
	if (auto dropdown = parentDropdown.lock())
	{
		dropdown->select(std::static_pointer_cast<DropdownItemWrapper>(shared_from_this()));
	}
}

void DropdownItemWrapper::display(int xOffset, int yOffset)
{
	if (isSelected || isMouseOverWidget())
	{
		pie_FillRectColour(float(xOffset + x()), float(yOffset + y()), float(xOffset + x() + width()),
		                   float(yOffset + y() + height()),
		                   isMouseOverWidget() ? pal_RGBA(255, 255, 255, 60) : pal_RGBA(255, 255, 255, 30));
	}
}

void DropdownItemWrapper::geometryChanged()
{
	item->setGeometry(0, 0, width(), height());
}

// The wrapper takes the mouse for its item, so a click anywhere on the row selects it.
std::shared_ptr<WIDGET> DropdownItemWrapper::findMouseTargetRecursive(W_CONTEXT *, WIDGET_KEY, bool)
{
	return visible() ? shared_from_this() : nullptr;
}

DropdownWidget::DropdownWidget() : WIDGET(WIDG_UNSPECIFIED)
{
	itemsList = ScrollableListWidget::make();
	itemsList->setBackgroundColor(pal_Colours[10]);
}

DropdownWidget::~DropdownWidget()
{
	if (overlayScreen != nullptr)
	{
		widgUnregisterOverlayScreen(overlayScreen);
	}
}

void DropdownWidget::addItem(const std::shared_ptr<WIDGET> &widget)
{
	auto wrapper = std::make_shared<DropdownItemWrapper>();
	wrapper->item = widget;
	wrapper->attach(widget);
	wrapper->parentDropdown = std::static_pointer_cast<DropdownWidget>(shared_from_this());
	wrapper->setGeometry(0, 0, std::max(width() - CARET_SPACE, 0), widget->height());
	items.push_back(wrapper);
	itemsList->addItem(wrapper);
}

void DropdownWidget::clear()
{
	items.clear();
	itemsList->clear();
	selectedItem.reset();
}

std::optional<size_t> DropdownWidget::getSelectedIndex() const
{
	const auto found = std::find(items.begin(), items.end(), selectedItem);
	return found != items.end() ? std::optional<size_t>(size_t(found - items.begin())) : std::nullopt;
}

std::shared_ptr<WIDGET> DropdownWidget::getItem(size_t index) const
{
	return index < items.size() ? items[index]->item : nullptr;
}

void DropdownWidget::setSelectedIndex(size_t index)
{
	if (index < items.size())
	{
		select(items[index]);
	}
}

void DropdownWidget::select(const std::shared_ptr<DropdownItemWrapper> &item)
{
	if (selectedItem != nullptr)
	{
		selectedItem->isSelected = false;
	}
	const bool changed = selectedItem != item;
	selectedItem = item;
	item->isSelected = true;
	close();
	if (changed && onSelectionChanged)
	{
		onSelectionChanged(*this);
	}
}

void DropdownWidget::open()
{
	if (isOpen() || items.empty())
	{
		return;
	}
	auto self = std::static_pointer_cast<DropdownWidget>(shared_from_this());
	auto form = W_FULLSCREENOVERLAY_CLICKFORM::make();
	form->backdropColour = pal_RGBA(0, 0, 0, 0);
	form->displayFunction = displayChildDropShadows;
	std::weak_ptr<DropdownWidget> weakSelf = self;
	form->onClickedFunc = [weakSelf]
	{
		if (auto dropdown = weakSelf.lock())
		{
			dropdown->close();
		}
	};
	form->onCancelPressed = form->onClickedFunc;
	overlayScreen = W_SCREEN::make(form);
	const int listWidth = width();
	const int height = std::min(listHeight, itemsList->idealHeight());
	itemsList->setGeometry(absolutePosX(), absolutePosY() + this->height(), listWidth, std::max(height, 1));
	form->attach(itemsList);
	const auto screen = overlayScreen;
	const auto below = screenPointer();
	widgDeferTask(
	    [screen, below]
	    {
		    if (below != nullptr)
		    {
			    widgRegisterOverlayScreenAbove(screen, below);
		    }
		    else
		    {
			    widgRegisterOverlayScreen(screen, 0);
		    }
	    });
}

void DropdownWidget::close()
{
	if (!isOpen())
	{
		return;
	}
	widgUnregisterOverlayScreen(overlayScreen);
	if (auto form = itemsList->parent())
	{
		const auto list = itemsList;
		widgDeferTask(
		    [form, list]
		    {
			    if (list->parent() == form)
				    form->detach(list);
		    });
	}
	overlayScreen.reset();
}

void DropdownWidget::clicked(W_CONTEXT *, WIDGET_KEY key)
{
	if (key == WKEY_PRIMARY)
	{
		open();
	}
}

void DropdownWidget::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + width(), y1 = y0 + height();
	pie_DrawBorderedBox(x0, y0, x1, y1, 0, pal_Colours[61], pal_Colours[62], pal_Colours[59]);
	// The caret: a small downward triangle drawn as three bars.
	const int cx = x1 - CARET_SPACE / 2, cy = y0 + height() / 2 - 2;
	for (int i = 0; i < 3; ++i)
	{
		pie_FillRectColour(float(cx - 4 + i), float(cy + i), float(cx + 5 - i), float(cy + i + 1), pal_Colours[60]);
	}
	if (selectedItem != nullptr)
	{
		WidgetGraphicsContext context;
		context = context.translatedBy(x0, y0).clippedBy(VxRect{0, 0, width() - CARET_SPACE, height()});
		const VxRect saved = selectedItem->item->geometry();
		selectedItem->item->setGeometry(4, 0, width() - CARET_SPACE - 4, height());
		selectedItem->item->displayRecursive(context.setAllowChildDisplayRecursiveIfSelfClipped(true));
		selectedItem->item->setGeometry(saved);
	}
}

void DropdownWidget::geometryChanged()
{
	for (const auto &item : items)
	{
		item->setGeometry(item->x(), item->y(), std::max(width() - CARET_SPACE, 0), item->height());
	}
}

// The dropdown takes the mouse itself: its items are shown only in the list.
std::shared_ptr<WIDGET> DropdownWidget::findMouseTargetRecursive(W_CONTEXT *, WIDGET_KEY, bool)
{
	return visible() ? shared_from_this() : nullptr;
}

// Drop-down lists: opening and closing happen in deferred tasks; the list lies on an overlay screen whose
// full-screen overlay widget closes it on a press outside; Escape closes it too.
#include "lib/widget/dropdown.h"

#include <algorithm>

#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/widget/screen.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/sdl/inputstate.h"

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
		const auto self = std::static_pointer_cast<DropdownItemWrapper>(shared_from_this());
		const auto found = std::find(dropdown->items.begin(), dropdown->items.end(), self);
		if (found != dropdown->items.end() && dropdown->select(self, size_t(found - dropdown->items.begin())))
		{
			dropdown->close();
		}
	}
}

void DropdownItemWrapper::display(int xOffset, int yOffset)
{
	if (isSelected)
	{
		pie_FillRectColour(float(xOffset + x()), float(yOffset + y()), float(xOffset + x() + width()),
		                   float(yOffset + y() + height()), pal_Colours[31]);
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

DropdownOverlay::DropdownOverlay(std::function<void()> onClose_) : WIDGET(WIDG_UNSPECIFIED), onClose(std::move(onClose_))
{
	setCalcLayout([](WIDGET *psWidget)
	              { psWidget->setGeometry(0, 0, widgScreenWidth() - 1, widgScreenHeight() - 1); });
}

void DropdownOverlay::clicked(W_CONTEXT *, WIDGET_KEY)
{
	if (onClose)
	{
		onClose();
	}
}

void DropdownOverlay::display(int xOffset, int yOffset)
{
	displayChildDropShadows(this, xOffset, yOffset);
}

DropdownWidget::DropdownWidget() : WIDGET(WIDG_UNSPECIFIED)
{
	itemsList = ScrollableListWidget::make();
	itemsList->setBackgroundColor(pal_Colours[10]);
	itemsList->setGeometry(itemsList->x(), itemsList->y(), itemsList->width(), 100);
}

void DropdownWidget::setListHeight(int height)
{
	itemsList->setGeometry(itemsList->x(), itemsList->y(), itemsList->width(), std::max(height, 1));
}

void DropdownWidget::setStyle(DropdownMenuStyle newStyle)
{
	style = newStyle;
	if (style == Below)
	{
		itemsList->setPadding(Padding{5, 0, 5, 0});
	}
	else if (style == InPlace)
	{
		itemsList->setPadding(Padding{});
	}
}

void DropdownWidget::setDropdownCaretImage(std::optional<AtlasImage> image, const VxSize &size, const Padding &padding)
{
	caretImage.reset();
	caretSize = VxSize{};
	caretPadding = Padding{};
	if (image && !image->isNull() && image->id < image->images->imageDefs.size())
	{
		caretImage = image;
		caretSize = size;
		caretPadding = padding;
	}
}

int DropdownWidget::getCaretImageUsedWidth() const
{
	return int(caretPadding.left) + caretSize.width + int(caretPadding.right);
}

int DropdownWidget::getItemDisplayWidth() const
{
	return std::max(0, width() - getCaretImageUsedWidth());
}

int DropdownWidget::calculateDropdownListDisplayWidth() const
{
	switch (style)
	{
	case Below:
		return itemsList->idealWidth();
	case InPlace:
		return getItemDisplayWidth();
	default:
		return 0;
	}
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
	if (style == InPlace)
	{
		wrapper->setGeometry(0, 0, getItemDisplayWidth(), height());
	}
	else
	{
		wrapper->setGeometry(0, 0, std::max(widget->width(), 0), widget->height());
	}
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

int DropdownWidget::getScrollbarWidth() const
{
	ASSERT_OR_RETURN(0, itemsList != nullptr, "null itemsList");
	return itemsList->getScrollbarWidth();
}

std::shared_ptr<WIDGET> DropdownWidget::getItem(size_t index) const
{
	return index < items.size() ? items[index]->item : nullptr;
}

void DropdownWidget::setSelectedIndex(size_t index)
{
	ASSERT_OR_RETURN(, index < items.size(), "Invalid dropdown item index");
	select(items[index], index);
}

bool DropdownWidget::select(const std::shared_ptr<DropdownItemWrapper> &item, size_t index)
{
	if (item == selectedItem)
	{
		return true;
	}
	if (canChangeSelection && !canChangeSelection(*this, index, item->item))
	{
		return false;
	}
	if (selectedItem != nullptr)
	{
		selectedItem->isSelected = false;
	}
	selectedItem = item;
	item->isSelected = style == InPlace;
	if (onSelectionChanged)
	{
		onSelectionChanged(*this);
	}
	return true;
}

void DropdownWidget::placeList()
{
	const int listHeight = itemsList->height();
	int y = absolutePosY();
	if (style == Below)
	{
		y += height();
	}
	else if (style == InPlace)
	{
		y -= selectedItemListOffset;
	}
	if (y + listHeight > widgScreenHeight())
	{
		// Opens upwards, or from the top when there is no room above either.
		y = absolutePosY() - listHeight;
		if (y <= 0)
		{
			y = 0;
		}
	}
	itemsList->setGeometry(calculateDropdownListScreenPosX(), y, itemsList->width(), listHeight);
}

void DropdownWidget::run(W_CONTEXT *)
{
	if (isOpen())
	{
		placeList();
		if (keyPressed(KEY_ESC))
		{
			inputResetState();
			close();
		}
		return;
	}
	for (const auto &item : items)
	{
		W_CONTEXT empty;
		item->item->runRecursive(&empty);
		item->item->processCallbacksRecursive(&empty);
	}
}

int32_t DropdownWidget::idealWidth()
{
	return itemsList->idealWidth() + getCaretImageUsedWidth();
}

int32_t DropdownWidget::idealHeight()
{
	int32_t result = 0;
	for (const auto &item : items)
	{
		result = std::max(result, item->idealHeight());
	}
	return result;
}

void DropdownWidget::drawOpenedHighlight(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y(), m = std::max(x0, 8);
	pie_FillRectColour(float(m - 8), float(y0), float(m + width() + 8), float(y0 + height()), pal_Colours[31]);
}

void DropdownWidget::drawDropdownCaretImage(int xOffset, int yOffset, PIELIGHT colour)
{
	if (!caretImage)
	{
		return;
	}
	const int x0 = xOffset + x(), y0 = yOffset + y();
	iV_DrawAtlasImageScaled(caretImage->images, caretImage->id, float(x0 + int(caretPadding.left) + getItemDisplayWidth()),
	                        float(y0 + (height() - caretSize.height) / 2), colour,
	                        glm::vec2(float(caretSize.width), float(caretSize.height)), pie_ScreenOrthoMatrix());
}

void DropdownWidget::open()
{
	if (isOpen() || items.empty() || isDisabled)
	{
		return;
	}
	if (onOpen)
	{
		onOpen(*this);
	}
	auto self = std::static_pointer_cast<DropdownWidget>(shared_from_this());
	std::weak_ptr<DropdownWidget> weakSelf = self;
	auto overlay = std::make_shared<DropdownOverlay>(
	    [weakSelf]
	    {
		    auto dropdown = weakSelf.lock();
		    if (dropdown != nullptr && dropdown->isOpen())
		    {
			    dropdown->close();
		    }
	    });
	overlayScreen = W_SCREEN::make();
	overlayScreen->psForm->attach(overlay);
	itemsList->setGeometry(itemsList->x(), itemsList->y(), calculateDropdownListDisplayWidth(), itemsList->height());
	selectedItemListOffset = 0;
	if (style == InPlace)
	{
		// Up to two items above the selected one stay in view, and the selected one lies on the dropdown.
		const auto found = std::find(items.begin(), items.end(), selectedItem);
		const size_t i = found != items.end() ? size_t(found - items.begin()) : 0;
		const size_t k = std::min<size_t>(items.size(), 2);
		if (itemsList->height() < itemsList->idealHeight())
		{
			itemsList->scrollToItem(i < k ? 0 : i - k);
		}
		selectedItemListOffset = itemsList->getCurrentYPosOfItem(i);
	}
	placeList();
	overlay->attach(itemsList);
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
	ASSERT_OR_RETURN(, isOpen(), "Dropdown isn't open");
	if (onClose)
	{
		onClose(*this);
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
	if (key == WKEY_PRIMARY && !isOpen())
	{
		open();
	}
}

void DropdownWidget::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y();
	if (isOpen())
	{
		drawOpenedHighlight(xOffset, yOffset);
	}
	drawDropdownCaretImage(xOffset, yOffset, pal_Colours[17]);
	if (selectedItem != nullptr)
	{
		WidgetGraphicsContext context;
		context = context.translatedBy(x0, y0).clippedBy(VxRect{0, 0, getItemDisplayWidth(), height()});
		const VxRect saved = selectedItem->item->geometry();
		selectedItem->item->setGeometry(0, 0, getItemDisplayWidth(), height());
		selectedItem->item->displayRecursive(context.setAllowChildDisplayRecursiveIfSelfClipped(true));
		selectedItem->item->setGeometry(saved);
	}
}

void DropdownWidget::geometryChanged()
{
	if (width() == 0 || height() == 0)
	{
		return;
	}
	itemsList->setGeometry(itemsList->x(), itemsList->y(), calculateDropdownListDisplayWidth(), itemsList->height());
	if (style == InPlace)
	{
		for (const auto &item : items)
		{
			item->setGeometry(0, 0, getItemDisplayWidth(), height());
		}
	}
}

// The dropdown takes the mouse itself: its items are shown only in the list.
std::shared_ptr<WIDGET> DropdownWidget::findMouseTargetRecursive(W_CONTEXT *, WIDGET_KEY, bool)
{
	return visible() ? shared_from_this() : nullptr;
}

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

// Items sit in wrappers inside one scrollable list that the dropdown keeps for its whole life and
// hangs on an overlay screen while open. Pressing and releasing over a wrapper queues its
// onSelect, which asks the dropdown to select the item and, if that is allowed, to close. Opening
// and closing are queued too, and overlayScreen being set is what counts as open. Callbacks hold
// weak pointers, so a queued task does not keep a dropdown alive.
std::shared_ptr<DropdownItemWrapper>
DropdownItemWrapper::make(const std::shared_ptr<DropdownWidget> &parent, const std::shared_ptr<WIDGET> &item,
                          std::function<void(std::shared_ptr<DropdownItemWrapper>)> onSelect)
{
	auto wrapper = std::make_shared<DropdownItemWrapper>();
	wrapper->initialize(parent, item, std::move(onSelect));
	return wrapper;
}

// Must run before the wrapper gets a geometry, because geometryChanged uses item unchecked. The
// parent is held weakly, since the dropdown already owns its wrappers and a strong pointer back
// would keep both alive.
void DropdownItemWrapper::initialize(const std::shared_ptr<DropdownWidget> &parent, const std::shared_ptr<WIDGET> &item_,
                                     std::function<void(std::shared_ptr<DropdownItemWrapper>)> onSelect_)
{
	item = item_;
	attach(item);
	onSelect = std::move(onSelect_);
	parentDropdown = parent;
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

std::shared_ptr<WIDGET> DropdownItemWrapper::findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key,
                                                                     bool wasPressed)
{
	// Read before the search, which may rewrite the context for the target it finds, as the
	// dropdown's own override does.
	const int mx = psContext->mx, my = psContext->my;
	auto target = WIDGET::findMouseTargetRecursive(psContext, key, wasPressed);
	if (key == WKEY_NONE || !hitTest(mx, my))
	{
		return target;
	}
	const auto self = std::static_pointer_cast<DropdownItemWrapper>(shared_from_this());
	// A press over one item and a release over another selects neither. Pressing A makes it
	// mouseOverItem and marks it; releasing over B clears A's mark, and B was never marked.
	if (auto dropdown = parentDropdown.lock(); dropdown != nullptr && dropdown->mouseOverItem != self)
	{
		if (dropdown->mouseOverItem != nullptr)
		{
			dropdown->mouseOverItem->isPressedOver = false;
		}
		if (wasPressed)
		{
			dropdown->mouseOverItem = self;
		}
		else
		{
			dropdown->mouseOverItem.reset();
		}
	}
	if (wasPressed)
	{
		isPressedOver = true;
	}
	else if (isPressedOver)
	{
		isPressedOver = false;
		std::weak_ptr<DropdownItemWrapper> weakSelf = self;
		// The selection is put off until after the mouse search, because it can run the owner's
		// handlers and close the list being searched.
		widgDeferTask(
		    [weakSelf]
		    {
			    auto strongSelf = weakSelf.lock();
			    ASSERT_OR_RETURN(, strongSelf != nullptr, "DropdownItemWrapper disappeared?");
			    if (strongSelf->onSelect)
			    {
				    strongSelf->onSelect(strongSelf);
			    }
		    });
	}
	// The search result is passed on unchanged, so a widget inside the item still gets its own
	// click.
	return target;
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

// The list is created here without a parent and gets one in openNow. Its height is 100 until
// setListHeight changes it.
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

// Wrappers added earlier are not resized here, as addItem chooses their size by the style in force
// at that moment.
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
	// Cleared first, so that a missing image or an id outside the image list leaves a caret width
	// of zero.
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
	// With a caret 12 wide and paddings of 4, a dropdown 150 wide leaves 130 for the item; one
	// narrower than 20 leaves 0.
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

// A dropdown destroyed while open still has its overlay registered, which would otherwise stay
// behind.
DropdownWidget::~DropdownWidget()
{
	if (overlayScreen != nullptr)
	{
		widgUnregisterOverlayScreen(overlayScreen);
	}
}

void DropdownWidget::addItem(const std::shared_ptr<WIDGET> &widget)
{
	// Needs the dropdown to be owned by a shared pointer already, so items cannot be added from a
	// constructor.
	const auto self = std::static_pointer_cast<DropdownWidget>(shared_from_this());
	std::weak_ptr<DropdownWidget> weakSelf = self;
	// The index stays right for the wrapper's whole time in the list, because items are appended
	// or cleared together but not removed singly or reordered.
	const size_t index = items.size();
	auto wrapper = DropdownItemWrapper::make(self, widget,
	                                         [weakSelf, index](const std::shared_ptr<DropdownItemWrapper> &item)
	                                         {
		                                         auto psStrongDropdown = weakSelf.lock();
		                                         ASSERT_OR_RETURN(, psStrongDropdown != nullptr,
		                                                          "DropdownWidget no longer exists?");
		                                         if (!psStrongDropdown->isOpen())
		                                         {
			                                         psStrongDropdown->open();
		                                         }
		                                         else if (psStrongDropdown->select(item, index))
		                                         {
			                                         psStrongDropdown->close();
		                                         }
	                                         });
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

// The selection goes without a call to onSelectionChanged.
void DropdownWidget::clear()
{
	items.clear();
	itemsList->clear();
	selectedItem.reset();
	mouseOverItem.reset();
}

std::optional<size_t> DropdownWidget::getSelectedIndex() const
{
	// With nothing selected this looks for a null pointer, which items does not contain, so the
	// result is empty.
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
	// The owner's check applies here too, and a refusal is not reported to the caller.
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
	// Stored before the hook and the handler run, so both see the new selection through
	// getSelectedIndex. The mark for the coloured background is set just for the InPlace style.
	selectedItem = item;
	if (style == InPlace)
	{
		item->isSelected = true;
	}
	onSelectedItemChanged();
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
	// On a screen 600 high, a dropdown at 500 with height 20 and a list of 100 would end at 620 in
	// the Below style, so the list moves up to 400. If that came out negative, it would start at
	// 0.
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
		// Repeated at every run, so the open list follows the dropdown when that moves.
		placeList();
		if (keyPressed(KEY_ESC))
		{
			// Resets the input so that the same Escape press does not also act on something else.
			inputResetState();
			close();
		}
		return;
	}
	// While closed the list has no parent that would run its items, so the dropdown does it, with
	// an empty context in place of the real mouse position.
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
	// The band reaches 8 pixels beyond both sides. The maximum keeps its left edge on the screen:
	// x0 = 50 starts it at 42, x0 = 3 at 0.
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
	// The caret follows the item's area: with width 150, paddings of 4 and a caret of 12 it covers
	// 134 to 146.
	iV_DrawAtlasImageScaled(caretImage->images, caretImage->id, float(x0 + int(caretPadding.left) + getItemDisplayWidth()),
	                        float(y0 + (height() - caretSize.height) / 2), colour,
	                        glm::vec2(float(caretSize.width), float(caretSize.height)), pie_ScreenOrthoMatrix());
}

void DropdownWidget::open()
{
	if (isOpen())
	{
		return;
	}
	mouseOverItem.reset();
	std::weak_ptr<DropdownWidget> weakSelf = std::static_pointer_cast<DropdownWidget>(shared_from_this());
	widgDeferTask(
	    [weakSelf]
	    {
		    if (auto dropdown = weakSelf.lock())
		    {
			    dropdown->openNow();
		    }
	    });
}

void DropdownWidget::openNow()
{
	// Called before anything is measured, so the owner can still change the items for this
	// opening.
	if (onOpen)
	{
		onOpen(*this);
	}
	overlayScreen = W_SCREEN::make();
	selectedItemListOffset = 0;
	if (style == InPlace && !items.empty())
	{
		// Up to two items above the selected one stay in view, and the selected one lies on the dropdown.
		const auto found = std::find(items.begin(), items.end(), selectedItem);
		const size_t i = found != items.end() ? size_t(found - items.begin()) : 0;
		const size_t k = std::min<size_t>(items.size(), 2);
		if (itemsList->height() < itemsList->idealHeight())
		{
			// With ten items and the sixth selected, i is 5 and k is 2, so the list scrolls to
			// item 3. For i = 1 it scrolls to the top. A list that shows everything is not
			// scrolled.
			itemsList->scrollToItem(i < k ? 0 : i - k);
		}
		// Read after scrolling, as placeList moves the list up by this offset to bring the
		// selected item over the dropdown.
		selectedItemListOffset = itemsList->getCurrentYPosOfItem(i);
	}
	std::weak_ptr<DropdownWidget> weakSelf = std::static_pointer_cast<DropdownWidget>(shared_from_this());
	auto overlay = std::make_shared<DropdownOverlay>(
	    [weakSelf]
	    {
		    if (auto dropdown = weakSelf.lock())
		    {
			    dropdown->close();
		    }
	    });
	overlayScreen->psForm->attach(overlay);
	// The width must be set before placeList, which keeps the width it finds.
	itemsList->setGeometry(itemsList->x(), itemsList->y(), calculateDropdownListDisplayWidth(), itemsList->height());
	placeList();
	overlay->attach(itemsList);
	widgRegisterOverlayScreenAbove(overlayScreen, screenPointer());
}

void DropdownWidget::close()
{
	ASSERT_OR_RETURN(, isOpen(), "Dropdown isn't open");
	mouseOverItem.reset();
	std::weak_ptr<DropdownWidget> weakSelf = std::static_pointer_cast<DropdownWidget>(shared_from_this());
	widgDeferTask(
	    [weakSelf]
	    {
		    // Checked again when the task runs, since two close requests may have been queued
		    // before the first was carried out.
		    if (auto dropdown = weakSelf.lock(); dropdown != nullptr && dropdown->isOpen())
		    {
			    dropdown->closeNow();
		    }
	    });
}

void DropdownWidget::closeNow()
{
	// The owner's handler runs while isOpen is still true and the list is still attached.
	if (onClose)
	{
		onClose(*this);
	}
	widgUnregisterOverlayScreen(overlayScreen);
	if (auto form = itemsList->parent())
	{
		// Detached so that the list outlives this overlay and can be attached to a new one at the
		// next opening.
		form->detach(itemsList);
	}
	overlayScreen.reset();
}

void DropdownWidget::clicked(W_CONTEXT *, WIDGET_KEY)
{
	open();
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
		// Draws the item itself and not its wrapper, so the selection background does not appear
		// in the closed dropdown.
		drawSelectedItem(selectedItem->item, VxRect{x0, y0, x0 + getItemDisplayWidth(), y0 + height()});
	}
}

void DropdownWidget::drawSelectedItem(const std::shared_ptr<WIDGET> &item, const VxRect &rect)
{
	WidgetGraphicsContext context;
	item->displayRecursive(context.translatedBy(rect.x0, rect.y0));
}

void DropdownWidget::geometryChanged()
{
	// Without a size there is nothing sensible to pass on to the list and its items yet.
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

// While closed, the hover search reaches the shown item first (its tooltip); clicks go to the dropdown.
std::shared_ptr<WIDGET> DropdownWidget::findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed)
{
	if (!isOpen() && !isDisabled && selectedItem != nullptr && key == WKEY_NONE)
	{
		// The search uses a copy moved into the wrapper's coordinates, and the caller's context
		// changes only when a target is found. With the dropdown at x 100 and the wrapper at 0, a
		// mouse at 110 becomes 10 and xOffset grows by 100.
		W_CONTEXT moved = *psContext;
		moved.xOffset += x() - selectedItem->x();
		moved.yOffset += y() - selectedItem->y();
		moved.mx += selectedItem->x() - x();
		moved.my += selectedItem->y() - y();
		if (auto target = selectedItem->findMouseTargetRecursive(&moved, key, wasPressed))
		{
			*psContext = moved;
			return target;
		}
	}
	return WIDGET::findMouseTargetRecursive(psContext, key, wasPressed);
}

// Popovers: opened and closed from deferred tasks, on an overlay screen registered just above the parent's screen,
// with a full-screen click form beneath that catches outside presses and Escape.
#include "lib/widget/popover.h"

#include "lib/framework/debug.h"
#include "lib/widget/screen.h"
#include "lib/widget/scrollablelist.h"

// Shows a content widget on its own overlay screen next to a parent widget, and builds menus on
// top of that. Opening and closing are queued with widgDeferTask, so the widget tree is not
// changed in the middle of the call that asked for it. The overlay screen owns the click form,
// which owns the popover, while the popover refers back to the screen weakly; that weak pointer is
// also what isOpen tests. A menu wraps each item in a MenuItemWrapper, which watches presses and
// releases and asks the menu to close its current popover.
PopoverWidget::~PopoverWidget()
{
	if (auto screen = overlayScreen.lock())
	{
		widgUnregisterOverlayScreen(screen);
	}
}

std::shared_ptr<PopoverWidget> PopoverWidget::makePopover(const std::shared_ptr<WIDGET> &parent,
                                                          const std::shared_ptr<WIDGET> &content, Style style,
                                                          Alignment alignment, int offsetX, int offsetY,
                                                          const std::function<void()> &onClose)
{
	auto popover = std::make_shared<PopoverWidget>();
	popover->popoverStyle = style;
	popover->alignment = alignment;
	popover->positionOffset.x = offsetX;
	popover->positionOffset.y = offsetY;
	popover->setGeometry(0, 0, content->width(), content->height());
	popover->popoverContent = content;
	popover->onClose = onClose;
	popover->attach(content);
	popover->open(parent);
	return popover;
}

void PopoverWidget::open(const std::shared_ptr<WIDGET> &parent)
{
	if (isOpen())
	{
		return;
	}
	// The task holds the popover strongly, so it survives until it runs even if the caller drops
	// the result. The parent is held weakly and may be gone by then.
	auto self = std::static_pointer_cast<PopoverWidget>(shared_from_this());
	std::weak_ptr<WIDGET> weakParent = parent;
	widgDeferTask([self, weakParent] { self->openImpl(weakParent.lock()); });
}

void PopoverWidget::openImpl(const std::shared_ptr<WIDGET> &parent)
{
	// Tested again because two open calls made before the tasks run both pass the check in open;
	// only the first may build a screen.
	if (isOpen())
	{
		return;
	}
	const auto parentScreen = parent != nullptr ? parent->screenPointer() : nullptr;
	ASSERT(parentScreen != nullptr, "The parent does not have an associated screen pointer?");
	// The root form is hidden so that it never becomes the mouse target itself: presses outside the popover land on
	// the click form (or, for a display-only popover, on nothing of this overlay).
	auto screen = W_SCREEN::make();
	screen->psForm->style |= WIDG_HIDDEN;
	auto clickForm = W_FULLSCREENOVERLAY_CLICKFORM::make();
	clickForm->displayFunction = displayChildDropShadows;
	// The click form stores this handler and is itself owned by the screen and owns the popover,
	// so strong captures here would form reference cycles that are never freed.
	std::weak_ptr<W_SCREEN> weakScreen = screen;
	std::weak_ptr<PopoverWidget> weakSelf = std::static_pointer_cast<PopoverWidget>(shared_from_this());
	const auto dismiss = [weakSelf, weakScreen]
	{
		if (auto self = weakSelf.lock())
		{
			self->close();
		}
		if (auto overlay = weakScreen.lock())
		{
			widgUnregisterOverlayScreen(overlay);
			// The overlay leaves the registry before the closing task runs; holding it until the tasks are done
			// lets that task still find it, so every dismissal reaches onClose exactly once.
			widgDeferTask([overlay] {});
		}
	};
	clickForm->onClick = dismiss;
	clickForm->onCancel = dismiss;
	if (popoverStyle == Style::NonInteractive)
	{
		clickForm->setTransparentToMouse(true);
		// Rejecting every hit lets the mouse pass through to whatever lies below the overlay.
		clickForm->setCustomHitTest([](const WIDGET *, int, int) { return false; });
	}
	screen->psForm->attach(clickForm);
	overlayScreen = screen;
	clickForm->attach(shared_from_this());
	std::weak_ptr<WIDGET> weakParent = parent;
	setCalcLayout(
	    [weakParent](WIDGET *psWidget)
	    {
		    auto p = weakParent.lock();
		    ASSERT_OR_RETURN(, p != nullptr, "parent is null");
		    static_cast<PopoverWidget *>(psWidget)->repositionOnScreenRelativeToParent(p);
	    });
	// Once this function returns, the popover has only a weak pointer to the screen, so the
	// registration must keep it alive.
	widgRegisterOverlayScreenAbove(screen, parentScreen);
}

void PopoverWidget::close()
{
	auto self = std::static_pointer_cast<PopoverWidget>(shared_from_this());
	widgDeferTask([self] { self->closeImpl(); });
}

void PopoverWidget::closeImpl()
{
	// A null screen means the popover was never opened or is already closed, so several queued
	// closes still call onClose once.
	auto screen = overlayScreen.lock();
	if (screen == nullptr)
	{
		return;
	}
	widgUnregisterOverlayScreen(screen);
	// Cleared before the callback so that isOpen is already false inside onClose, and a call to
	// open from there is not ignored.
	overlayScreen.reset();
	if (onClose)
	{
		onClose();
	}
}

void PopoverWidget::repositionOnScreenRelativeToParent(const std::shared_ptr<WIDGET> &parent)
{
	const int w = width(), h = height();
	const int px = parent->absolutePosX(), py = parent->absolutePosY();
	const int sw = widgScreenWidth(), sh = widgScreenHeight();
	int x = 0;
	switch (alignment)
	{
	case Alignment::LeftAligned:
		// Left edges line up unless the popover would pass the right side of the screen. With a
		// screen width of 800 and w 200, a parent at 700 gives 600, while one at 100 gives 100.
		x = px + w > sw ? sw - w : px;
		break;
	case Alignment::RightAligned:
		// Right edges line up, but not beyond the left side: a parent at 50 with width 60 and w
		// 200 would give -90, so x becomes 0.
		x = std::max(px + parent->width() - w, 0);
		break;
	}
	int y = py + parent->height();
	if (y + h > sh)
	{
		// The popover moves up until its bottom meets the screen's, which can cover the parent:
		// with sh 600, h 100 and a parent bottom at 590, y becomes 500.
		y = sh - h;
	}
	setGeometry(x + positionOffset.x, y + positionOffset.y, w, h);
}

void PopoverWidget::geometryChanged()
{
	// Null while makePopover sets the initial size, because the content is stored only afterwards.
	if (popoverContent != nullptr)
	{
		popoverContent->setGeometry(0, 0, width(), height());
	}
}

int32_t PopoverWidget::idealWidth()
{
	return popoverContent != nullptr ? popoverContent->idealWidth() : 0;
}

int32_t PopoverWidget::idealHeight()
{
	return popoverContent != nullptr ? popoverContent->idealHeight() : 0;
}

std::shared_ptr<PopoverMenuWidget> PopoverMenuWidget::make()
{
	auto menu = std::make_shared<PopoverMenuWidget>();
	menu->initialize();
	return menu;
}

void PopoverMenuWidget::initialize()
{
	itemsList = ScrollableListWidget::make();
	itemsList->setPadding(Padding{5, 5, 5, 5});
	itemsList->setBackgroundColor(pal_RGBA(20, 20, 20, 255));
	attach(itemsList);
}

void PopoverMenuWidget::addMenuItem(const std::shared_ptr<WIDGET> &item, bool closeMenuOnClick)
{
	auto self = std::static_pointer_cast<PopoverMenuWidget>(shared_from_this());
	itemsList->addItem(MenuItemWrapper::wrap(self, item, closeMenuOnClick));
}

// The popover copies the menu's current width and height rather than its ideal size, so size the
// menu before calling this. A popover still open from an earlier call is closed first.
std::shared_ptr<PopoverWidget> PopoverMenuWidget::openMenu(const std::shared_ptr<WIDGET> &parent,
                                                           PopoverWidget::Alignment alignment, int offsetX,
                                                           int offsetY, const std::function<void()> &onClose)
{
	if (auto popover = currentPopover.lock())
	{
		popover->close();
	}
	auto popover = PopoverWidget::makePopover(parent, shared_from_this(), PopoverWidget::Style::Interactive,
	                                          alignment, offsetX, offsetY, onClose);
	currentPopover = popover;
	return popover;
}

void PopoverMenuWidget::closeMenu()
{
	if (auto popover = currentPopover.lock())
	{
		popover->close();
		// Forgetting the popover at once makes a second closeMenu do nothing, even though the
		// first close is still queued.
		currentPopover.reset();
	}
}

void PopoverMenuWidget::geometryChanged()
{
	if (itemsList != nullptr)
	{
		itemsList->setGeometry(0, 0, width(), height());
	}
}

int32_t PopoverMenuWidget::idealWidth()
{
	return itemsList->idealWidth();
}

int32_t PopoverMenuWidget::idealHeight()
{
	return itemsList->idealHeight();
}

std::shared_ptr<MenuItemWrapper> MenuItemWrapper::wrap(const std::shared_ptr<PopoverMenuWidget> &menu,
                                                       const std::shared_ptr<WIDGET> &item, bool closeMenuOnClick)
{
	auto wrapper = std::make_shared<MenuItemWrapper>();
	wrapper->initialize(menu, item, closeMenuOnClick);
	return wrapper;
}

void MenuItemWrapper::initialize(const std::shared_ptr<PopoverMenuWidget> &menu,
                                 const std::shared_ptr<WIDGET> &newItem, bool closeOnClick)
{
	item = newItem;
	parentMenu = menu;
	closeMenuOnClick = closeOnClick;
	attach(item);
	// Must follow the assignment of item, since the ideal sizes are 0 without one.
	setGeometry(0, 0, idealWidth(), idealHeight());
}

void MenuItemWrapper::geometryChanged()
{
	if (item != nullptr)
	{
		item->setGeometry(0, 0, width(), height());
	}
}

int32_t MenuItemWrapper::idealWidth()
{
	return item != nullptr ? item->idealWidth() : 0;
}

int32_t MenuItemWrapper::idealHeight()
{
	return item != nullptr ? item->idealHeight() : 0;
}

// A click counts only when press and release hit the same item. Pressing A records it in
// pressedItem; releasing over B clears A's flag and the record, and B was never pressed, so the
// menu stays open. The base class's target is returned unchanged, so the wrapped item still
// receives its own input.
std::shared_ptr<WIDGET> MenuItemWrapper::findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key,
                                                                  bool wasPressed)
{
	const int mx = psContext->mx, my = psContext->my;
	auto target = WIDGET::findMouseTargetRecursive(psContext, key, wasPressed);
	if (key == WKEY_NONE || target == nullptr || !hitTest(mx, my))
	{
		return target;
	}
	auto self = std::static_pointer_cast<MenuItemWrapper>(shared_from_this());
	auto menu = parentMenu.lock();
	if (menu != nullptr && menu->pressedItem != self)
	{
		if (menu->pressedItem != nullptr)
		{
			menu->pressedItem->isPressed = false;
		}
		menu->pressedItem = wasPressed ? self : nullptr;
	}
	if (wasPressed)
	{
		isPressed = true;
		return target;
	}
	if (isPressed)
	{
		isPressed = false;
		if (menu != nullptr && menu->pressedItem == self)
		{
			if (closeMenuOnClick)
			{
				// This only queues the close, so the widgets being searched stay in place until
				// the search is over.
				menu->closeMenu();
			}
			menu->pressedItem.reset();
		}
	}
	return target;
}

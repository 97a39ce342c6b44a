// Popovers: opened and closed from deferred tasks, on an overlay screen registered just above the parent's screen,
// with a full-screen click form beneath that catches outside presses and Escape.
#include "lib/widget/popover.h"

#include "lib/framework/debug.h"
#include "lib/widget/screen.h"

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
	popover->offsetX = offsetX;
	popover->offsetY = offsetY;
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
	auto self = std::static_pointer_cast<PopoverWidget>(shared_from_this());
	std::weak_ptr<WIDGET> weakParent = parent;
	widgDeferTask([self, weakParent] { self->openImpl(weakParent.lock()); });
}

void PopoverWidget::openImpl(const std::shared_ptr<WIDGET> &parent)
{
	if (isOpen() || parent == nullptr)
	{
		return;
	}
	auto clickForm = W_FULLSCREENOVERLAY_CLICKFORM::make();
	clickForm->displayFunction = displayChildDropShadows;
	auto screen = W_SCREEN::make(clickForm);
	std::weak_ptr<W_SCREEN> weakScreen = screen;
	std::weak_ptr<PopoverWidget> weakSelf = std::static_pointer_cast<PopoverWidget>(shared_from_this());
	const auto dismiss = [weakSelf]
	{
		if (auto self = weakSelf.lock())
		{
			self->close();
		}
	};
	if (popoverStyle == Style::Interactive)
	{
		clickForm->onClickedFunc = dismiss;
	}
	else
	{
		clickForm->setTransparentToMouse(true);
		setTransparentToMouse(true);
		if (popoverContent != nullptr)
		{
			popoverContent->setTransparentToMouse(true);
		}
	}
	clickForm->onCancelPressed = dismiss;
	clickForm->attach(shared_from_this());
	std::weak_ptr<WIDGET> weakParent = parent;
	setCalcLayout(
	    [weakParent](WIDGET *psWidget)
	    {
		    if (auto p = weakParent.lock())
		    {
			    static_cast<PopoverWidget *>(psWidget)->repositionOnScreenRelativeToParent(p);
		    }
	    });
	overlayScreen = screen;
	if (auto parentScreen = parent->screenPointer())
	{
		widgRegisterOverlayScreenAbove(screen, parentScreen);
	}
	else
	{
		widgRegisterOverlayScreen(screen, 0);
	}
}

void PopoverWidget::close()
{
	auto self = std::static_pointer_cast<PopoverWidget>(shared_from_this());
	widgDeferTask([self] { self->closeImpl(); });
}

void PopoverWidget::closeImpl()
{
	auto screen = overlayScreen.lock();
	if (screen == nullptr)
	{
		return;
	}
	widgUnregisterOverlayScreen(screen);
	overlayScreen.reset();
	if (auto form = parent())
	{
		form->detach(shared_from_this());
	}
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
		x = px + w > sw ? sw - w : px;
		break;
	case Alignment::RightAligned:
		x = std::max(px + parent->width() - w, 0);
		break;
	}
	int y = py + parent->height();
	if (y + h > sh)
	{
		y = sh - h;
	}
	setGeometry(x + offsetX, y + offsetY, w, h);
}

void PopoverWidget::geometryChanged()
{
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

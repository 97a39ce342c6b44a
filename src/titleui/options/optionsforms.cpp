// The options browser and its tab strips.
#include "src/titleui/options/optionsforms.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/gamelib/gtime.h"
#include "lib/online/urlrequest.h"
#include "lib/sdl/dialogs.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/alignment.h"
#include "lib/widget/screen.h"

#include <physfs.h>

#include <algorithm>

namespace
{
// The widget's rectangle on the screen, its parent's origin being at the offsets.
VxRect screenRect(const WIDGET &widget, int xOffset, int yOffset)
{
	// The right and bottom edges are position plus size: a widget at x 10, 50 wide, with an offset
	// of 100 spans 110 to 160.
	return VxRect{xOffset + widget.x(), yOffset + widget.y(), xOffset + widget.x() + widget.width(),
	              yOffset + widget.y() + widget.height()};
}
}

// ---- tabs

void VxClippableButton::setString(VxString newText)
{
	// The base class gets the text in any case; the rest keeps this class's own copy, which
	// measuring and drawing use. The font is taken over here too, so a new font has no effect on
	// them until this is called. Set the font first, then the string.
	W_BUTTON::setString(newText);
	if (newText == text && font == textFont)
		return;
	text = newText;
	textFont = font;
	// The measured width belongs to the old text or font. A rendered text that is alive is changed
	// in place, so idealWidth(), which prefers it, gives the new width at once.
	cachedTextWidth.reset();
	if (textCache)
		textCache->setText(text, textFont);
}

VxText &VxClippableButton::renderedText()
{
	if (!textCache)
		textCache = std::make_unique<VxText>(text, textFont);
	// Each draw pushes the expiry forward, so a button on show keeps its rendered text, while one
	// scrolled out of view stops renewing it and loses it in run().
	textCacheExpiry = realTime + textCacheDuration;
	return *textCache;
}

void VxClippableButton::run(W_CONTEXT *)
{
	if (textCache && textCacheExpiry < realTime)
		textCache.reset();
}

int32_t VxClippableButton::idealWidth()
{
	// A rendered text already knows its width. Otherwise the text is measured once and the result
	// kept, so that laying out tabs that are out of view creates no rendered texts. A text 40 wide
	// with a padding of 12 gives 64.
	if (textCache)
		return textCache->width() + 2 * paddingX;
	if (!cachedTextWidth)
		cachedTextWidth = iV_MeasureTextWidth(text, textFont);
	return *cachedTextWidth + 2 * paddingX;
}

int32_t VxClippableButton::idealHeight()
{
	return (textCache ? textCache->lineSize() : iV_FontLineHeight(textFont)) + 2 * paddingY;
}

void VxClippableButton::displayRecursive(const WidgetGraphicsContext &context)
{
	VxRect shown;
	// The visible part is passed on as a clip only if the context is clipped at all. A button
	// wholly outside the clip is not drawn itself, and its children are tried only when the
	// context allows that.
	if (context.clipIntersects(geometry(), &shown))
		displayImpl(context.translateX, context.translateY,
		            context.clipped ? std::optional<VxRect>(shown) : std::nullopt);
	else if (!context.allowChildDisplayRecursiveIfSelfClipped)
		return;
	// Children are placed relative to this button. The permission to draw inside a clipped-away
	// parent ends here and is not handed further down.
	const WidgetGraphicsContext childContext =
	    context.translatedBy(x(), y()).setAllowChildDisplayRecursiveIfSelfClipped(false);
	for (const auto &child : children())
		if (child->visible())
			child->displayRecursive(childContext);
}

void VxClippableButton::display(int xOffset, int yOffset)
{
	// Drawing through this entry has no clip; displayRecursive() calls displayImpl() directly when
	// there is one.
	displayImpl(xOffset, yOffset, std::nullopt);
}

void VxClippableButton::displayImpl(int xOffset, int yOffset, std::optional<VxRect> clip)
{
	const VxRect r = screenRect(*this, xOffset, yOffset);
	const unsigned s = getState();
	const bool locked = (s & (WBUT_LOCK | WBUT_CLICKLOCK)) != 0, down = (s & WBUT_PRESSED) != 0,
	           highlighted = (s & WBUT_HOVER) != 0, disabled = (s & WBUT_DISABLED) != 0;
	if (locked || down || highlighted)
	{
		// A lock outranks a press: a locked tab keeps its fill while the mouse is down on it.
		// Hovering alone gives the same colour as a lock at half its opacity.
		PIELIGHT fill = down && !locked ? pal_Colours[62] : pal_Colours[31];
		if (!locked && !down)
			fill.a = uint8_t(fill.a / 2);
		// The fill is cut to the clip by hand, as the call that draws it takes no clip. A button
		// from 90 to 150 with a clip starting at 100 is filled from 100 to 150. Without a clip
		// only the left and top edges are held at 0 or more.
		VxRect area = r;
		if (clip)
			area = VxRect{std::max(r.x0, clip->x0), std::max(r.y0, clip->y0), std::min(r.x1, clip->x1),
			              std::min(r.y1, clip->y1)};
		else
		{
			area.x0 = std::max(area.x0, 0);
			area.y0 = std::max(area.y0, 0);
		}
		pie_FillRectColour(float(area.x0), float(area.y0), float(area.x1), float(area.y1), fill);
	}
	// Disabled outranks both lock and hover, so such a button has the plain text colour at half
	// opacity.
	PIELIGHT colour = (locked || highlighted) && !disabled ? pal_Colours[16] : pal_Colours[17];
	if (disabled)
		colour.a = uint8_t(colour.a / 2);
	VxText &shownText = renderedText();
	// The text is centred in the whole button, not in its visible part, so it slides out of view
	// with the button instead of shifting. A text 60 wide in a button of 100 starts 20 in.
	const int tx = r.x0 + (r.width() - shownText.width()) / 2;
	const int ty = r.y0 + (r.height() - shownText.lineSize()) / 2 - shownText.aboveBase();
	if (clip)
		shownText.renderClipped(float(tx), float(ty), colour, VxTextClip{clip->x0, clip->y0, clip->x1, clip->y1});
	else
		shownText.render(float(tx), float(ty), colour, 0.f);
}

std::shared_ptr<HorizontalScrollButton> HorizontalScrollButton::make(const std::string &text, iV_fonts font)
{
	auto button = std::make_shared<HorizontalScrollButton>();
	// The arrow has its own rendered text, set once here. Unlike a tab's text it does not expire,
	// and both size and drawing depend on it.
	button->arrowText.setText(VxString::fromUtf8(text), font);
	button->fontId = font;
	return button;
}

int32_t HorizontalScrollButton::idealWidth()
{
	return arrowText.width() + 2 * paddingX;
}

int32_t HorizontalScrollButton::idealHeight()
{
	return arrowText.lineSize() + 2 * paddingY;
}

void HorizontalScrollButton::display(int xOffset, int yOffset)
{
	const VxRect r = screenRect(*this, xOffset, yOffset);
	const unsigned s = getState();
	const bool highlighted = (s & WBUT_HOVER) != 0;
	PIELIGHT colour = pal_Colours[17];
	// Disabled is tested first, so an arrow that can scroll no further shows no fill, even under
	// the mouse.
	if (s & WBUT_DISABLED)
		colour.a = uint8_t(colour.a / 3);
	else if (s & (WBUT_LOCK | WBUT_CLICKLOCK | WBUT_PRESSED))
	{
		pie_FillRectColour(float(r.x0), float(r.y0), float(r.x1), float(r.y1), pal_RGBA(255, 255, 255, 200));
		// Inset by one pixel on each side, this leaves a thin pale frame of the rectangle beneath.
		pie_FillRectColour(float(r.x0 + 1), float(r.y0 + 1), float(r.x1 - 1), float(r.y1 - 1), pal_Colours[62]);
		colour = highlighted ? pal_Colours[16] : pal_Colours[17];
	}
	else if (highlighted)
	{
		pie_FillRectColour(float(r.x0), float(r.y0), float(r.x1), float(r.y1), pal_Colours[31]);
		colour = pal_Colours[16];
	}
	else
	{
		// Two passes make a translucent colour denser: at half opacity, the second brings the
		// cover to three quarters.
		for (int i = 0; i < 2; ++i)
			pie_FillRectColour(float(r.x0), float(r.y0), float(r.x1), float(r.y1), pal_Colours[95]);
	}
	const int tx = r.x0 + (r.width() - arrowText.width()) / 2;
	const int ty = r.y0 + (r.height() - arrowText.lineSize()) / 2 - arrowText.aboveBase();
	arrowText.render(float(tx), float(ty), colour);
}

std::shared_ptr<HorizontalButtonsWidget> HorizontalButtonsWidget::make(
    std::function<void(const std::string &)> onSelectForm, iV_fonts font, bool lockSelectedButton, int buttonPaddingX,
    int buttonPaddingY)
{
	// The callback is required because selectItem() calls it without a check. Callers get a null
	// pointer when it is missing.
	if (!onSelectForm)
	{
		ASSERT(false, "Missing expected onSelectForm function");
		return nullptr;
	}
	auto strip = std::make_shared<HorizontalButtonsWidget>();
	strip->onSelectForm = std::move(onSelectForm);
	strip->font = font;
	strip->lockSelectedButton = lockSelectedButton;
	strip->buttonPaddingX = buttonPaddingX;
	strip->buttonPaddingY = buttonPaddingY;
	// This cannot move into a constructor: it uses shared_from_this(), which works once a shared
	// pointer owns the object.
	strip->initialize();
	return strip;
}

void HorizontalButtonsWidget::initialize()
{
	clipWidget = std::make_shared<ClipRectWidget>();
	clipWidget->setTransparentToMouse(true); // the mouse finds the tabs in it, or nothing
	attach(clipWidget);
	scrollLeftButton = HorizontalScrollButton::make("\u00ab", font_medium_bold);
	attach(scrollLeftButton);
	// Both arrows start hidden; updateScrollButtonsState() shows them once the tabs need more room
	// than there is.
	scrollLeftButton->hide();
	scrollRightButton = HorizontalScrollButton::make("\u00bb", font_medium_bold);
	attach(scrollRightButton);
	scrollRightButton->hide();
	// The arrows belong to the strip and store these handlers, so a strong pointer would keep the
	// strip alive for good.
	std::weak_ptr<HorizontalButtonsWidget> weakSelf = std::static_pointer_cast<HorizontalButtonsWidget>(shared_from_this());
	// Back to the first tab cut off on the left.
	scrollLeftButton->addOnClickHandler([weakSelf](W_BUTTON &) {
		auto self = weakSelf.lock();
		if (self == nullptr)
		{
			ASSERT(false, "Null pointer");
			return;
		}
		// The starting value stands for "no tab is whole", and the step back then leads to the
		// last one. With arrows 20 wide, tabs at 20, 120 and 220 and an offset of 130, the third
		// tab is the first whole one, so the second is brought into view and the offset becomes
		// 100.
		size_t firstWhole = self->tabButtons.size();
		for (size_t i = 0; i < self->tabButtons.size(); ++i)
			if (self->tabButtons[i]->x() - self->scrollButtonWidth >= self->scrollOffset)
			{
				firstWhole = i;
				break;
			}
		// Zero means that the first tab is already whole or that there are no tabs, so there is
		// nothing to go back to.
		if (firstWhole > 0)
			self->scrollEnsureButtonVisible(firstWhole - 1);
	});
	// On to the first tab after the last one fully shown.
	scrollRightButton->addOnClickHandler([weakSelf](W_BUTTON &) {
		auto self = weakSelf.lock();
		if (self == nullptr)
		{
			ASSERT(false, "Null pointer");
			return;
		}
		// The search runs from the last tab down to the second. If none of those is fully shown,
		// the second tab is the next one, which is the starting value. If the last tab is whole,
		// next equals the number of tabs and nothing happens.
		size_t next = 1;
		for (size_t j = self->tabButtons.size(); j-- > 1;)
			if (self->tabButtons[j]->geometry().x1 + self->scrollButtonWidth <= self->width() + self->scrollOffset)
			{
				next = j + 1;
				break;
			}
		if (next < self->tabButtons.size())
			self->scrollEnsureButtonVisible(next);
	});
}

void HorizontalButtonsWidget::addButton(const std::string &untranslatedTitle)
{
	// Titles and tabs share their indexes: the click handler, selectItem() and the language change
	// all rely on this. The untranslated title is kept because it is what the callback receives
	// and what a new translation starts from.
	optionsFormUntranslatedTitles.push_back(untranslatedTitle);
	const size_t index = optionsFormUntranslatedTitles.size() - 1;
	auto button = std::make_shared<VxClippableButton>();
	button->paddingX = buttonPaddingX;
	button->paddingY = buttonPaddingY;
	button->font = font;
	button->fontId = font;
	button->setString(VxString::fromUtf8(translated(untranslatedTitle)));
	std::weak_ptr<HorizontalButtonsWidget> weakSelf =
	    std::static_pointer_cast<HorizontalButtonsWidget>(shared_from_this());
	button->addOnClickHandler(
	    [weakSelf, index](W_BUTTON &)
	    {
		    // Selecting a tab can swap whole forms and change button states, so it waits until the
		    // click has been dealt with. By then the strip may be gone or have been refilled;
		    // selectItem() turns down an index that is out of range.
		    widgDeferTask(
		        [weakSelf, index]
		        {
			        auto self = weakSelf.lock();
			        if (self == nullptr)
			        {
				        ASSERT(false, "Null pointer?");
				        return;
			        }
			        self->selectItem(index);
		        });
	    });
	clipWidget->attach(button);
	tabButtons.push_back(button);
	// The tab gets its place later, when a size is asked for or the strip is drawn. Adding many
	// tabs thus costs one layout.
	layoutDirty = true;
}

void HorizontalButtonsWidget::clear()
{
	optionsFormUntranslatedTitles.clear();
	for (const auto &button : tabButtons)
		if (button->parent() == clipWidget)
			clipWidget->detach(button);
	tabButtons.clear();
	// The selection is an index and the hovered tab a pointer into the old set, so both have to go
	// with the tabs.
	selectedButton.reset();
	mouseOverButton.reset();
	scrollOffset = 0;
	// The clip widget holds its own copy of the offset and must be reset with it. The arrows catch
	// up at the next layout.
	clipWidget->setLeftOffset(0);
	layoutDirty = true;
}

bool HorizontalButtonsWidget::selectItem(size_t index)
{
	if (index >= optionsFormUntranslatedTitles.size())
	{
		ASSERT(false, "Invalid buttonIdx: %zu", index);
		return false;
	}
	selectedButton = index;
	// The callback runs before the tabs are locked and its outcome is not looked at: true means
	// that the index was valid, not that a form was shown.
	onSelectForm(optionsFormUntranslatedTitles[index]);
	// A lock replaces the tab's whole state, and the other tabs are set back to 0, which leaves
	// one tab locked at most.
	if (lockSelectedButton)
		for (size_t i = 0; i < tabButtons.size(); ++i)
			tabButtons[i]->setState(i == index ? unsigned(WBUT_CLICKLOCK) : 0u);
	// With a layout still due, this works on old positions; updateLayout() then repeats it for the
	// selected tab.
	scrollEnsureButtonVisible(index);
	return true;
}

void HorizontalButtonsWidget::informLanguageDidChange()
{
	for (size_t i = 0; i < tabButtons.size(); ++i)
		tabButtons[i]->setString(VxString::fromUtf8(translated(optionsFormUntranslatedTitles[i])));
	// Translated titles differ in width, so the tabs after them have to move as well.
	layoutDirty = true;
}

int32_t HorizontalButtonsWidget::idealWidth()
{
	// Both ideal sizes come out of the layout, so a pending one is done first. The width includes
	// the room for the two arrows.
	if (layoutDirty)
		updateLayout();
	return contentWidth;
}

int32_t HorizontalButtonsWidget::idealHeight()
{
	if (layoutDirty)
		updateLayout();
	return 2 * outerVerticalPadding + maxButtonHeight;
}

void HorizontalButtonsWidget::resizeChildren()
{
	const int h = height();
	contentWidth = 0;
	maxButtonHeight = 0;
	// The first tab starts one arrow width in, and the same room is added after the last, so that
	// either end can be scrolled clear of its arrow. With arrows of 20, a spacing of 3 and tabs 80
	// and 60 wide, the tabs span 20 to 100 and 103 to 163, and the content is 183 wide.
	int x0 = scrollButtonWidth;
	for (const auto &button : tabButtons)
	{
		const int x1 = x0 + button->idealWidth();
		// The height may still be zero before the strip has been given its place, hence the lower
		// bound.
		button->setGeometry(VxRect{x0, 0, x1, std::max(h - 2 * outerVerticalPadding, 0)});
		maxButtonHeight = std::max(maxButtonHeight, button->idealHeight());
		x0 = x1 + buttonSpacing;
	}
	contentWidth = (tabButtons.empty() ? 0 : tabButtons.back()->geometry().x1) + scrollButtonWidth;
}

void HorizontalButtonsWidget::updateLayout()
{
	layoutDirty = false;
	const int w = width(), h = height();
	resizeChildren();
	// Tabs that fit are centred and the arrows go to the edges of the shown part: content of 183
	// in a width of 300 starts at 58. Tabs that do not fit take the full width from 0.
	const int shown = std::min(contentWidth, w);
	const int offset = (w - shown) / 2;
	clipWidget->setGeometry(VxRect{offset, outerVerticalPadding, offset + shown, h - outerVerticalPadding});
	scrollLeftButton->setGeometry(VxRect{offset, 0, offset + scrollButtonWidth, h});
	scrollRightButton->setGeometry(VxRect{offset + shown - scrollButtonWidth, 0, offset + shown, h});
	// A strip widened after it was scrolled has less to scroll: without this its tabs stay cut off on the left
	// although they all fit.
	setScrollOffset(std::clamp(scrollOffset, 0, std::max(contentWidth - w, 0)));
	// Positions may have changed, so the selected tab is brought back into view. This also undoes
	// scrolling by hand that had moved it out.
	if (selectedButton)
		scrollEnsureButtonVisible(*selectedButton);
	updateScrollButtonsState();
}

void HorizontalButtonsWidget::setScrollOffset(int offset)
{
	scrollOffset = offset;
	// The clip widget takes an unsigned 16-bit offset, in which a negative number would wrap to a
	// large one. Callers therefore clamp to 0 or more first.
	clipWidget->setLeftOffset(uint16_t(scrollOffset));
	updateScrollButtonsState();
}

void HorizontalButtonsWidget::scrollEnsureButtonVisible(size_t index)
{
	if (index >= tabButtons.size())
		return;
	// Content and offset share one scale, on which the view runs from the offset to the offset
	// plus w. A tab ending at 320, with arrows of 20 and a width of 300, asks for an offset of 320
	// + 20 - 300 = 40. A tab that needs no move leaves the offset alone.
	const int w = width(), m = scrollButtonWidth, maxScroll = contentWidth - w;
	const int x0 = tabButtons[index]->geometry().x0, x1 = tabButtons[index]->geometry().x1;
	int offset;
	if (scrollOffset > x0 - m)
		offset = x0 - m;
	else if (x1 + m > w + scrollOffset - m)
		offset = x1 + m - w;
	else
		return;
	// If the content fits, the offset is 0. This also keeps clamp from being called with an upper
	// bound below its lower one, which is undefined.
	setScrollOffset(maxScroll <= 0 ? 0 : std::clamp(offset, 0, maxScroll));
}

void HorizontalButtonsWidget::updateScrollButtonsState()
{
	const int maxScroll = std::max(contentWidth - width(), 0);
	const auto enable = [](HorizontalScrollButton &arrow, bool enabled) {
		// This runs on each change of the offset, so the state is cleared only when leaving
		// disabled. Clearing it regardless would wipe the hover or press of an arrow in use.
		if (!enabled)
			arrow.setState(WBUT_DISABLED);
		else if (arrow.getState() & WBUT_DISABLED)
			arrow.setState(0);
	};
	enable(*scrollLeftButton, scrollOffset > 0);
	enable(*scrollRightButton, scrollOffset < maxScroll);
	// The arrows come and go together. At one end of a scrollable strip the arrow pointing that
	// way stays visible but disabled.
	const bool nothingToScroll = scrollOffset <= 0 && scrollOffset >= maxScroll;
	scrollLeftButton->show(!nothingToScroll);
	scrollRightButton->show(!nothingToScroll);
}

std::shared_ptr<WIDGET> HorizontalButtonsWidget::findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key,
                                                                          bool wasPressed)
{
	const int maxScroll = contentWidth - width();
	// The horizontal wheel is handled during the search for the mouse target, at 10 pixels a unit,
	// before the strip looks at whether it is visible.
	setScrollOffset(maxScroll > 0 ? std::clamp(scrollOffset + 10 * inputGetMouseWheelDelta().x, 0, maxScroll) : 0);
	if (!visible() || isTransparentToMouse())
		return nullptr;
	// During a drag no tab is under the mouse as far as the strip is concerned, so none is
	// highlighted or receives the key.
	if (isDragging)
	{
		if (mouseOverButton)
			mouseOverButton->highlightLost();
		mouseOverButton.reset();
	}
	else
		mouseOverButton = processInternalButtonOver(psContext, key, wasPressed);
	// The strip names itself as the target instead of the tab, so that drags and releases reach it
	// even when they begin on a tab. The tab has had its event by now, through
	// processInternalButtonOver().
	return shared_from_this();
}

std::shared_ptr<WIDGET> HorizontalButtonsWidget::processInternalButtonOver(W_CONTEXT *psContext, WIDGET_KEY key,
                                                                           bool wasPressed)
{
	if (psContext == nullptr)
	{
		ASSERT(false, "Null context?");
		return nullptr;
	}
	// The search works on a copy, which leaves the caller's context as it was.
	W_CONTEXT context = *psContext;
	// The search is made without a key, just to find the child. The real key is passed on below,
	// after the highlight has moved.
	auto child = WIDGET::findMouseTargetRecursive(&context, WKEY_NONE, false);
	if (child == nullptr || child.get() == this)
	{
		if (mouseOverButton)
			mouseOverButton->highlightLost();
		return nullptr;
	}
	// Highlights change only when the mouse reaches another child, and the old one loses its own
	// first, so two are not lit at once.
	if (child != mouseOverButton)
	{
		if (mouseOverButton)
			mouseOverButton->highlightLost();
		child->highlight(&context);
	}
	if (key != WKEY_NONE)
	{
		if (wasPressed)
			child->clicked(&context, key);
		else
			child->released(&context, key);
	}
	return child;
}

void HorizontalButtonsWidget::released(W_CONTEXT *psContext, WIDGET_KEY key)
{
	// The release that ends a drag is not passed to a tab, so it does not act as a click on
	// whatever lies under the mouse.
	if (!isDragging)
		mouseOverButton = processInternalButtonOver(psContext, key, false);
	isDragging = false;
	dragStartScrollOffset.reset();
}

void HorizontalButtonsWidget::mouseDragged(WIDGET_KEY key, W_CONTEXT *pressContext, W_CONTEXT *currentContext)
{
	if (key != WKEY_PRIMARY)
		return;
	if (!isDragging)
	{
		// Up to 5 pixels either way still count as a click held a little unsteadily; the sixth,
		// even a vertical one, starts the drag.
		if (std::abs(currentContext->mx - pressContext->mx) <= 5 && std::abs(currentContext->my - pressContext->my) <= 5)
			return;
		isDragging = true;
		dragStartScrollOffset = scrollOffset;
	}
	const int maxScroll = contentWidth - width();
	setScrollOffset(maxScroll > 0
	                    ? std::clamp(*dragStartScrollOffset + pressContext->mx - currentContext->mx, 0, maxScroll)
	                    : 0);
}

void HorizontalButtonsWidget::highlightLost()
{
	if (mouseOverButton && mouseOverButton.get() != this)
		mouseOverButton->highlightLost();
	mouseOverButton.reset();
}

void HorizontalButtonsWidget::display(int xOffset, int yOffset)
{
	if (backgroundColour)
		pie_FillRectColour(float(xOffset + x()), float(yOffset + y()), float(xOffset + x() + width()),
		                   float(yOffset + y() + height()), *backgroundColour);
}

void HorizontalButtonsWidget::displayRecursive(const WidgetGraphicsContext &context)
{
	// New tabs and new titles merely mark the layout as due, so it has to be done before the
	// children are drawn at their old places.
	if (layoutDirty)
		updateLayout();
	WIDGET::displayRecursive(context);
}

// ---- browser

std::shared_ptr<OptionsBrowserForm> OptionsBrowserForm::make(const std::shared_ptr<WIDGET> &topLeftWidget)
{
	auto browser = std::make_shared<OptionsBrowserForm>();
	browser->initialize(topLeftWidget);
	return browser;
}

void OptionsBrowserForm::initialize(const std::shared_ptr<WIDGET> &corner)
{
	topLeftWidget = corner;
	if (topLeftWidget)
		attach(topLeftWidget);
	std::weak_ptr<OptionsBrowserForm> weakSelf = std::static_pointer_cast<OptionsBrowserForm>(shared_from_this());
	// Tabs are matched to forms by untranslated title, so two forms with the same title would both
	// lead to the first.
	modeSwitcher = HorizontalButtonsWidget::make(
	    [weakSelf](const std::string &title) {
		    auto self = weakSelf.lock();
		    if (self == nullptr)
		    {
			    ASSERT(false, "No self?");
			    return;
		    }
		    self->displayOptionsForm(VxString::fromUtf8(title));
	    },
	    font_medium_bold, true, 12, 7);
	modeSwitcher->setButtonSpacing(3);
	modeSwitcher->setOuterVerticalPadding(7);
	attach(modeSwitcher);
	// Here the strip's titles are section ids, which serve both as the text to translate and as
	// the place to jump to. The tabs are not locked, since a click is a jump within the page and
	// not a lasting choice.
	sectionSwitcher = HorizontalButtonsWidget::make(
	    [weakSelf](const std::string &sectionId) {
		    auto self = weakSelf.lock();
		    if (self == nullptr)
		    {
			    ASSERT(false, "No self?");
			    return;
		    }
		    if (auto form = self->currentForm())
			    form->jumpToSectionId(sectionId);
	    },
	    font_regular, false, 9, 5);
	sectionSwitcher->setButtonSpacing(1);
	sectionSwitcher->setOuterVerticalPadding(6);
	sectionSwitcher->setBackgroundColour(pal_RGBA(0, 0, 0, 0x41));
	attach(sectionSwitcher);
	auto button = std::make_shared<VxClippableButton>();
	button->font = font_small;
	button->fontId = font_small;
	button->paddingX = 6;
	button->paddingY = 6;
	button->setString(_("Open Configuration Directory"));
	openConfigDirButton = button;
	attach(openConfigDirButton);
	openConfigDirButton->setGeometry(0, 0, openConfigDirButton->width(), iV_FontLineHeight(font_small) + 8);
	std::weak_ptr<W_BUTTON> weakButton = openConfigDirButton;
	openConfigDirButton->setCalcLayout([weakButton](WIDGET *w) {
		auto parent = w->parent();
		if (parent == nullptr)
		{
			ASSERT(false, "No parent?");
			return;
		}
		w->setGeometry(VxRect{10, parent->height() - w->height(), 10 + w->width(), parent->height()});
	});
	openConfigDirButton->addOnClickHandler([](W_BUTTON &) {
		widgDeferTask([] {
			// PhysicsFS gives a null pointer when no write directory is set. The message replaces
			// it with an empty text, as adding a null pointer to a string is undefined.
			const char *folder = PHYSFS_getWriteDir();
			if (openFolderInFileBrowser(folder))
				return;
			const std::string message = std::string(_("Failed to open configuration directory in system default file browser.")) +
			                            "\n\n" + _("Configuration directory is reported as:") + "\n" +
			                            (folder ? folder : "") + "\n\n" +
			                            _("If running inside a container / isolated environment, this may differ from the actual path on disk.") +
			                            "\n" + _("Please see the documentation for more information on how to locate it manually.");
			vxDisplayDialog(VX_DIALOG_WARNING, _("Failed to open configuration directory"), message.c_str());
		});
	});
}

std::shared_ptr<OptionsForm> OptionsBrowserForm::currentForm() const
{
	// Null can mean that no form was chosen yet or that the chosen form's factory returned none,
	// so callers have to check.
	if (!currentOptionsForm || *currentOptionsForm >= optionsForms.size())
		return nullptr;
	return optionsForms[*currentOptionsForm].form;
}

std::optional<OptionsBrowserForm::Modes> OptionsBrowserForm::currentMode() const
{
	if (!currentOptionsForm)
		return std::nullopt;
	// The index is used without a range check: it is set only after passing one in
	// displayOptionsForm(), and forms are added but not removed.
	return optionsForms[*currentOptionsForm].mode;
}

void OptionsBrowserForm::addOptionsForm(Modes mode, const std::function<std::shared_ptr<OptionsForm>()> &factory,
                                        const VxString &untranslatedTitle)
{
	// Tab and entry are added together so that their indexes agree, which switchToOptionsForm()
	// relies on.
	modeSwitcher->addButton(untranslatedTitle.toUtf8());
	optionsForms.push_back(OptionsFormEntry{mode, untranslatedTitle, factory, nullptr});
	// The first form added is selected and built at once, the others when first chosen. The entry
	// must be in the list by now, because the selection comes back through displayOptionsForm(),
	// which looks it up by title.
	if (!currentOptionsForm)
		modeSwitcher->selectItem(0);
}

bool OptionsBrowserForm::switchToOptionsForm(Modes mode)
{
	for (size_t i = 0; i < optionsForms.size(); ++i)
		if (optionsForms[i].mode == mode)
			return modeSwitcher->selectItem(i);
	return false;
}

bool OptionsBrowserForm::displayOptionsForm(const VxString &untranslatedTitle)
{
	for (size_t i = 0; i < optionsForms.size(); ++i)
	{
		if (optionsForms[i].untranslatedTitle == untranslatedTitle)
		{
			displayOptionsForm(i);
			return true;
		}
	}
	return false;
}

void OptionsBrowserForm::displayOptionsForm(size_t index)
{
	if (index >= optionsForms.size())
	{
		ASSERT(false, "Invalid index: %zu", index);
		return;
	}
	// The old form is taken off the browser but stays in its entry, so coming back to it does not
	// build it again.
	if (auto shown = currentForm())
		detach(shown);
	currentOptionsForm = index;
	OptionsFormEntry &entry = optionsForms[index];
	if (!entry.form)
	{
		// A factory may give no form. The entry then stays empty and the factory is tried again at
		// the next selection.
		entry.form = entry.factory();
		if (entry.form)
		{
			entry.form->setMaxListWidth(maxListWidth);
			attach(entry.form);
		}
	}
	else
	{
		attach(entry.form);
		const int sw = widgScreenWidth(), sh = widgScreenHeight();
		// A detached form has missed any resize, so it is told the present size, given as both old
		// and new. The refresh after it picks up values changed elsewhere in the meantime.
		entry.form->screenSizeDidChange(sw, sh, sw, sh);
		entry.form->refreshOptions(true);
	}
	// The sections come first: whether their strip is visible decides where the form begins.
	updateSectionSwitcher();
	positionCurrentOptionsForm();
}

void OptionsBrowserForm::updateSectionSwitcher()
{
	sectionSwitcher->clear();
	auto form = currentForm();
	const auto sections = form ? form->getSectionInfos() : std::vector<OptionsSection>();
	for (const auto &section : sections)
		sectionSwitcher->addButton(section.sectionId());
	// A page without sections hides the strip, and positionCurrentOptionsForm() gives its room to
	// the form.
	sectionSwitcher->show(!sections.empty());
}

void OptionsBrowserForm::informLanguageDidChange()
{
	modeSwitcher->informLanguageDidChange();
	sectionSwitcher->informLanguageDidChange();
	openConfigDirButton->setString(_("Open Configuration Directory"));
	// The new texts have other widths, so strip and button are placed again.
	geometryChanged();
}

void OptionsBrowserForm::geometryChanged()
{
	const int w = width(), h = height();
	int left = 0, available = w;
	if (topLeftWidget)
	{
		topLeftWidget->setGeometry(0, 0, topLeftWidget->idealWidth(), topLeftWidget->idealHeight());
		left = topLeftWidget->geometry().x1;
		available = w - left;
	}
	// The strip gets no more than the room beside the corner widget and does not start beneath it;
	// longer tabs scroll. With a width of 800, a corner of 100 and tabs needing 900, it spans 100
	// to 800.
	const int sw = std::min(available, modeSwitcher->idealWidth());
	const int sx = std::max(left, (available - sw) / 2);
	modeSwitcher->setGeometry(VxRect{sx, modeSwitcherTop, sx + sw, modeSwitcherTop + modeSwitcher->idealHeight()});
	if (openConfigDirButton)
		openConfigDirButton->setGeometry(VxRect{bottomButtonLeft, h - openConfigDirButton->idealHeight() - 1,
		                                        bottomButtonLeft + openConfigDirButton->idealWidth(), h - 1});
	positionCurrentOptionsForm();
}

void OptionsBrowserForm::positionCurrentOptionsForm()
{
	// Everything is stacked from the tab strip's lower edge, so that strip must have its place
	// before this is called.
	int y = modeSwitcher->geometry().y1;
	const int w = width();
	if (sectionSwitcher->visible())
	{
		sectionSwitcher->setGeometry(VxRect{0, y, w, y + sectionSwitcher->idealHeight()});
		y = sectionSwitcher->geometry().y1;
	}
	// The form ends above the configuration button, or at the browser's lower edge while the
	// button is hidden, as it is in a game.
	const int bottom =
	    openConfigDirButton && openConfigDirButton->visible() ? openConfigDirButton->geometry().y0 : height();
	if (!currentOptionsForm)
		return;
	auto form = currentForm();
	if (!form)
	{
		ASSERT(false, "Options form not instantiated?");
		return;
	}
	form->setGeometry(VxRect{5, y + formTopGap, w - 5, bottom - formBottomGap});
}

int32_t OptionsBrowserForm::idealWidth()
{
	return std::max(640, maxListWidth);
}

int32_t OptionsBrowserForm::idealHeight()
{
	// The 300 is added after the lower bound, so the result is at least 640.
	return std::max(340, formBottomGap + modeSwitcherTop + modeSwitcher->idealHeight() + formTopGap) + 300;
}

void OptionsBrowserForm::display(int xOffset, int yOffset)
{
	const float x0 = float(xOffset + x()), y0 = float(yOffset + y());
	const float x1 = x0 + float(width()), y1 = y0 + float(height());
	pie_FillRectColour(x0, y0, x1, y1, pal_RGBA(150, 150, 150, 50));
	pie_FillRectColour(x0, y0, x1, y1, pal_RGBA(0, 0, 0, 70));
	pie_FillRectColour(x0, y0, x1, y1, pal_Colours[95]);
	// The strip's position is relative to the browser, hence the added y0. The darker band behind
	// it runs the full width, even where the strip itself is narrower.
	const float st = y0 + float(modeSwitcher->geometry().y0), sb = y0 + float(modeSwitcher->geometry().y1);
	pie_FillRectColour(x0, st, x1, sb, pal_Colours[95]);
	pie_FillRectColour(x0, st, x1, sb, pal_RGBA(0, 0, 0, 128));
	if (openConfigDirButton && openConfigDirButton->visible())
	{
		const float bt = y0 + float(openConfigDirButton->geometry().y0);
		pie_FillRectColour(x0, bt, x1, y1, pal_Colours[95]);
		pie_FillRectColour(x0, bt, x1, y1, pal_RGBA(0, 0, 0, 128));
	}
}

std::shared_ptr<OptionsBrowserForm> createOptionsBrowser(bool inGame, const std::shared_ptr<WIDGET> &topLeftWidget)
{
	auto browser = OptionsBrowserForm::make(topLeftWidget);
	// Hidden before the first form is added, since adding it also lays it out and the button's
	// room would otherwise be kept free.
	browser->configDirButton()->show(!inGame);
	// The browser stores the factories, so they hold it weakly to avoid keeping it alive through
	// itself.
	std::weak_ptr<OptionsBrowserForm> weakBrowser = browser;
	browser->addOptionsForm(
	    OptionsBrowserForm::Interface,
	    [inGame, weakBrowser] {
		    // The language callback is handed through the page to its language dropdown, and from
		    // there a change reaches the browser's own texts.
		    return makeInterfaceOptionsForm(inGame, [weakBrowser] {
			    auto strong = weakBrowser.lock();
			    if (strong == nullptr)
			    {
				    ASSERT(false, "No parent?");
				    return;
			    }
			    strong->informLanguageDidChange();
		    });
	    },
	    "Interface");
	// In a game there is no such page, so switchToOptionsForm() returns false for this mode.
	if (!inGame)
		browser->addOptionsForm(OptionsBrowserForm::Defaults, makeDefaultsOptionsForm, "Defaults");
	browser->addOptionsForm(OptionsBrowserForm::Graphics, makeGraphicsOptionsForm, "Graphics");
	browser->addOptionsForm(OptionsBrowserForm::Audio, makeAudioOptionsForm, "Audio");
	browser->addOptionsForm(OptionsBrowserForm::Controls, makeControlsOptionsForm, "Controls");
	browser->addOptionsForm(OptionsBrowserForm::Window, makeWindowOptionsForm, "Window");
	return browser;
}

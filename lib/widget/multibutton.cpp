// Choosers, panel-tab buttons and multiple-choice buttons.
#include "lib/widget/multibutton.h"

#include <algorithm>

#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/widget/screen.h"

// Offers a row of buttons, each paired with an int value, of which one value is current. A click
// passes the lock test and the optional canChooseHandler, then choose() stores the value,
// refreshes the button states, tells the handlers and finally reports the chooser to its screen.
// Layout works from the right edge leftwards and gives the label what remains. The two button
// classes below stand apart from this: one draws itself as a panel tab, the other swaps images and
// tip with its choice.
MultibuttonWidget::MultibuttonWidget(int value) : currentValue_(value) {}

void MultibuttonWidget::display(int xOffset, int yOffset)
{
	const VxRect &r = geometry();
	pie_DrawBorderedBox(xOffset + r.x0, yOffset + r.y0, xOffset + r.x1 - 1, yOffset + r.y1 - 1, 0, pal_Colours[11],
	                    pal_Colours[11], pal_Colours[10]);
}

void MultibuttonWidget::geometryChanged()
{
	const int W = width(), H = height();
	int right = W - (outerPaddingRight + gap);
	if (buttonAlignment == ButtonAlignmentCenter)
	{
		int total = 0;
		for (const auto &[button, value] : buttons)
		{
			total += button->width();
		}
		total += buttons.empty() ? 0 : gap * int(buttons.size() - 1);
		// When the buttons are as wide as the widget or wider, centring is dropped and they are
		// placed from the right edge.
		if (total < W)
		{
			right = (W - gap) - (W - total) / 2;
		}
	}
	if (buttonAlignment == ButtonAlignmentRight || buttonAlignment == ButtonAlignmentCenter)
	{
		// Runs backwards so that the first button added ends up leftmost. With W 200, gap 4, no
		// padding and two buttons of 30, the last takes 166 to 196, the first 132 to 162, and the
		// label ends at 128.
		for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
		{
			W_BUTTON &button = *it->first;
			const int bw = button.width(), bh = button.height();
			button.setGeometry(right - bw, (H - bh) / 2, bw, bh);
			right -= bw + gap;
		}
	}
	if (label != nullptr)
	{
		label->setGeometry(VxRect{gap + outerPaddingLeft, 0, right, H});
	}
}

// Two buttons of 30 with gap 4 and a label of 50 need 60 + 4 + 8 + 54 = 126, the 8 being a gap at
// either end.
int32_t MultibuttonWidget::idealWidth()
{
	int32_t total = 0;
	for (const auto &[button, value] : buttons)
	{
		total += button->width();
	}
	total += buttons.empty() ? 0 : gap * int32_t(buttons.size() - 1);
	total += 2 * gap;
	if (label != nullptr)
	{
		total += gap + label->idealWidth();
	}
	return total;
}

int32_t MultibuttonWidget::idealHeight()
{
	int32_t result = 0;
	for (const auto &[button, value] : buttons)
	{
		result = std::max(result, button->idealHeight());
	}
	if (label != nullptr)
	{
		result = std::max(result, label->idealHeight());
	}
	return result;
}

void MultibuttonWidget::stateChanged()
{
	for (const auto &[button, value] : buttons)
	{
		// Lock wins over disabled, so the current choice still shows while the whole chooser is
		// disabled.
		const bool locked = value == currentValue_ && lockCurrent;
		button->setState(locked ? unsigned(WBUT_LOCK) : disabled ? unsigned(WBUT_DISABLED) : 0u);
	}
}

// Null text gives an empty label. It may be cut short, because the buttons take their room first.
void MultibuttonWidget::setLabel(const char *text)
{
	auto newLabel = std::make_shared<W_LABEL>();
	newLabel->setString(text != nullptr ? text : "");
	newLabel->setCanTruncate(true);
	newLabel->setCacheNeverExpires(true);
	setLabel(std::static_pointer_cast<WIDGET>(newLabel));
}

// Passing null just removes the present label.
void MultibuttonWidget::setLabel(const std::shared_ptr<WIDGET> &newLabel)
{
	if (label != nullptr)
	{
		detach(label);
	}
	if (newLabel != nullptr)
	{
		attach(newLabel);
	}
	label = newLabel;
	geometryChanged();
}

// Give the button its size before adding it: the layout reads the button's own width and height
// and never picks them itself.
void MultibuttonWidget::addButton(int value, const std::shared_ptr<W_BUTTON> &button)
{
	attach(button);
	button->setState(value == currentValue_ && lockCurrent ? unsigned(WBUT_LOCK) : disabled ? unsigned(WBUT_DISABLED) : 0u);
	buttons.emplace_back(button, value);
	button->addOnClickHandler(
		[value](W_BUTTON &clicked)
		{
			auto chooser = std::dynamic_pointer_cast<MultibuttonWidget>(clicked.parent());
			if (chooser == nullptr || (value == chooser->currentValue_ && chooser->lockCurrent))
			{
				return;
			}
			// The veto applies to clicks only; code that calls choose() directly bypasses it.
			if (chooser->canChooseHandler && !chooser->canChooseHandler(*chooser, value))
			{
				return;
			}
			chooser->choose(value);
		});
	geometryChanged();
}

void MultibuttonWidget::clearButtons()
{
	for (const auto &[button, value] : buttons)
	{
		detach(button);
	}
	buttons.clear();
	geometryChanged();
}

// Returns the first match if several buttons share a value, and null if there is none.
std::shared_ptr<W_BUTTON> MultibuttonWidget::getButtonByValue(int value) const
{
	const auto found = std::find_if(buttons.begin(), buttons.end(), [&](const auto &entry) { return entry.second == value; });
	return found != buttons.end() ? found->first : nullptr;
}

void MultibuttonWidget::setButtonAlignment(ButtonAlignment alignment)
{
	if (buttonAlignment != alignment)
	{
		buttonAlignment = alignment;
		geometryChanged();
	}
}

void MultibuttonWidget::setOuterPaddingX(int left, int right)
{
	if (outerPaddingLeft != left || outerPaddingRight != right)
	{
		outerPaddingLeft = left;
		outerPaddingRight = right;
		geometryChanged();
	}
}

void MultibuttonWidget::enable(bool enabled)
{
	if (disabled != !enabled)
	{
		disabled = !enabled;
		stateChanged();
	}
}

// With lockCurrent off, choosing the current value again is a real choice and runs the handlers
// once more.
void MultibuttonWidget::choose(int value)
{
	if (value == currentValue_ && lockCurrent)
	{
		return;
	}
	currentValue_ = value;
	stateChanged();
	const auto keep = shared_from_this(); // a handler may detach the chooser
	// Looping over a copy lets handlers register others. The value is read afresh for each call,
	// so if one handler chooses again, those after it receive the newer value.
	for (const auto &handler : std::vector<ChooseHandler>(onChooseHandlers))
	{
		auto copy = handler;
		copy(*this, currentValue_);
	}
	if (auto screen = screenPointer())
	{
		screen->setReturn(keep);
	}
}

std::shared_ptr<VxPanelTabButton> VxPanelTabButton::make(const VxString &text)
{
	auto button = std::make_shared<VxPanelTabButton>();
	button->setString(text);
	button->fontId = iV_fonts(0);
	// Adds 10 pixels on either side of the text, which display() centres: a text of 55 gives a
	// button of 75.
	button->setGeometry(0, 0, widgTextWidth(text.toUtf8(), iV_fonts(0)) + 20, 20);
	return button;
}

void VxPanelTabButton::display(int xOffset, int yOffset)
{
	const unsigned buttonState = getState();
	const bool down = (buttonState & WBUT_DOWN_MASK) != 0;
	const bool highlighted = (state & WBUT_HOVER) != 0;
	const bool isDisabled = (buttonState & WBUT_DISABLED) != 0;
	const PIELIGHT fill = isDisabled || down ? pal_RGBA(10, 0, 70, 250) : pal_RGBA(25, 0, 110, 220);
	// Hover brightens the outline only while the button is enabled, but a pressed or locked look
	// keeps it bright regardless.
	const PIELIGHT outline = down || (highlighted && !isDisabled) ? pal_RGBA(255, 255, 255, 150) : pal_Colours[62];
	const int x0 = xOffset + x(), y0 = yOffset + y();
	pie_DrawBorderedBox(x0, y0, xOffset + geometry().x1, yOffset + geometry().y1, 0, outline, outline, fill);
	// Without text or a loaded font only the box is drawn.
	if (text.isEmpty() || widgFontLineHeight(fontId) == 0)
	{
		return;
	}
	VxText &render = textCache();
	PIELIGHT colour = down ? pal_Colours[16] : pal_Colours[60];
	if (isDisabled)
	{
		// Halves the opacity, for instance 255 to 127, to dim the text of a disabled button.
		colour.a = uint8_t(colour.a >> 1);
	}
	const int fx = x0 + (width() - render.width()) / 2;
	const int fy = y0 + (height() - render.lineSize()) / 2 - render.aboveBase();
	render.render(float(fx), float(fy), colour);
}

// A choice with no images or tip of its own keeps those of the choice before it.
void MultipleChoiceButton::setChoice(unsigned newChoice)
{
	if (newChoice == choice)
	{
		return;
	}
	dirty = true;
	choice = newChoice;
	if (const auto found = choiceImagesByChoice.find(choice); found != choiceImagesByChoice.end())
	{
		W_BUTTON::setImages(found->second);
	}
	if (const auto found = tips.find(choice); found != tips.end())
	{
		W_BUTTON::setTip(found->second);
	}
}

void MultipleChoiceButton::setTip(unsigned forChoice, const std::string &text)
{
	tips[forChoice] = text;
	// setChoice() ignores the choice already in force, so a tip for that one must be applied here
	// or it would not appear.
	if (forChoice == choice)
	{
		W_BUTTON::setTip(text);
	}
}

void MultipleChoiceButton::setImages(unsigned forChoice, const W_BUTTON::Images &choiceImages)
{
	choiceImagesByChoice[forChoice] = choiceImages;
	dirty = true;
	// Images for another choice are only stored, and setChoice() applies them when that choice
	// comes up.
	if (forChoice == choice)
	{
		W_BUTTON::setImages(choiceImages);
	}
}

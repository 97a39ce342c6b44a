// Title form wrappers: the frame, the upward caption and the centred composite.
#include "src/titleui/widgets/titleformwrapper.h"

#include "lib/widget/screen.h"

#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textfonts.h"

#include <algorithm>

// Builds a full-screen form from three nested widgets. The outer wrapper asks its caption and its
// framed form for their ideal sizes, centres the form and puts the caption to its left. The
// caption's text is laid out in setString, since the ideal sizes are read from that layout, and
// again in display, which may pick a smaller font. The title comes from a callback that is called
// at creation and again in screenSizeDidChange.
std::shared_ptr<IntFormAnimatedWrapper> IntFormAnimatedWrapper::make(const std::shared_ptr<WIDGET> &widget)
{
	auto form = std::make_shared<IntFormAnimatedWrapper>();
	form->wrapped = widget;
	form->attach(widget);
	return form;
}

// The rectangle holds corners, not a size: a frame 102 wide gives the form x from 1 to 101, the
// 100 it asked for before idealWidth added 2. The floor of 2 keeps the form at least one unit wide
// and high.
void IntFormAnimatedWrapper::geometryChanged()
{
	wrapped->setGeometry(VxRect{1, 1, std::max(width() - 1, 2), std::max(height() - 1, 2)});
}

std::shared_ptr<TitleFormSideText> TitleFormSideText::make(iV_fonts font, const std::string &text)
{
	auto widget = std::make_shared<TitleFormSideText>();
	widget->requestedFont = font;
	widget->setString(VxString::fromUtf8(text));
	return widget;
}

// Laying out at the requested font drops any smaller font display had settled on, so the ideal
// sizes are measured at full size again.
void TitleFormSideText::setString(VxString newText)
{
	text = newText.toStdString();
	layout.setText(VxString::fromUtf8(text), requestedFont);
	layoutFont = requestedFont;
	layoutText = text;
}

int32_t TitleFormSideText::idealWidth()
{
	return layout.lineSize() + 2 * horizontalMargin;
}

// The text is drawn turned by 270 degrees, so its length becomes the widget's height and its line
// size the width.
int32_t TitleFormSideText::idealHeight()
{
	return layout.width() + 2 * verticalMargin;
}

void TitleFormSideText::display(int xOffset, int yOffset)
{
	// The font found at the last layout stays while neither the width nor the text changed.
	iV_fonts font = requestedFont;
	if (lastLayoutWidth == width() && layoutText == text)
		font = layoutFont;
	layout.setText(VxString::fromUtf8(text), font);
	const int available = height() - 2 * verticalMargin;
	// Steps down one font at a time until the text fits the height, and gives up at the small
	// fonts; what is still too long is then cut.
	while (layout.width() > available)
	{
		const auto smaller = iV_NextSmallerFont(font);
		if (!smaller || font == font_small || font == font_small_bold)
			break;
		font = *smaller;
		layout.setText(VxString::fromUtf8(text), font);
	}
	lastLayoutWidth = width();
	layoutFont = font;
	layoutText = text;
	truncated = layout.width() > available;
	const int limit = truncated ? available - iV_EllipsisPixelWidth(font) - 2 : available;
	const int xPos = xOffset + x() + (width() - layout.lineSize()) / 2 - layout.aboveBase();
	// The text runs upwards from this point, so it starts its own length below the top: 150 long
	// in a height of 200, it starts at 150 and ends at the top.
	const int yPos = yOffset + y() + std::min(available, layout.width());
	// The shadow, two pixels off, has to be drawn before the text that covers it.
	layout.render(float(xPos + 2), float(yPos + 2), pal_Colours[39], 270.f, std::max(limit, 1));
	layout.render(float(xPos), float(yPos), pal_Colours[16], 270.f, std::max(limit, 1));
	if (truncated)
		iV_PaintEllipsis(font, pal_Colours[16], float(xPos), float(yPos + 2 + limit), 270.f);
}

std::shared_ptr<TitleFormWrapper> TitleFormWrapper::make(const std::function<std::string()> &titleProvider,
                                                         const std::shared_ptr<WIDGET> &form)
{
	auto wrapper = std::make_shared<TitleFormWrapper>();
	wrapper->titleProvider = titleProvider;
	wrapper->sideText = TitleFormSideText::make(font_large, titleProvider());
	wrapper->attach(wrapper->sideText);
	wrapper->wrappedForm = IntFormAnimatedWrapper::make(form);
	wrapper->attach(wrapper->wrappedForm);
	return wrapper;
}

// The caption is counted twice though it stands only on the left, so that the centred form has
// equal room on both sides. A framed form 602 wide and a caption 30 wide give 602 + 60 + 20 + 20 =
// 702; geometryChanged then reserves 50 on each side and the form gets its full 602.
int32_t TitleFormWrapper::idealWidth()
{
	return wrappedForm->idealWidth() + 2 * sideText->idealWidth() + 2 * outerPaddingX + 2 * sideTextGap;
}

int32_t TitleFormWrapper::idealHeight()
{
	return std::max(sideText->idealHeight(), wrappedForm->idealHeight()) + 2 * outerPaddingY;
}

void TitleFormWrapper::geometryChanged()
{
	const int w = width(), h = height();
	if (w == 0 || h == 0)
		return;
	const int formHeight = std::max(std::min(wrappedForm->idealHeight(), h - 2 * outerPaddingY), 1);
	const int top = (h - formHeight) / 2;
	const int reserved = outerPaddingX + sideText->idealWidth() + sideTextGap;
	const int formWidth = std::max(std::min(wrappedForm->idealWidth(), w - 2 * reserved), 1);
	const int left = (w - formWidth) / 2;
	wrappedForm->setGeometry(VxRect{left, top, left + formWidth, top + formHeight});
	const int sw = std::max(sideText->idealWidth(), 1), sh = std::max(sideText->idealHeight(), 1);
	sideText->setGeometry(VxRect{left - sideTextGap - sw, top, left - sideTextGap, top + sh});
}

// The caption is renewed before the base class reacts, so that a layout run from there measures
// the new text. With an unchanged screen size the parts are placed here directly, because the
// caption's size may still differ.
void TitleFormWrapper::screenSizeDidChange(int oldWidth, int oldHeight, int newWidth, int newHeight)
{
	sideText->setString(VxString::fromUtf8(titleProvider()));
	WIDGET::screenSizeDidChange(oldWidth, oldHeight, newWidth, newHeight);
	if (oldWidth == newWidth && oldHeight == newHeight)
		geometryChanged();
}

std::shared_ptr<TitleFormWrapper> attachFullScreenTitleForm(const std::shared_ptr<W_SCREEN> &screen,
                                                            const std::function<std::string()> &titleProvider,
                                                            const std::shared_ptr<WIDGET> &form)
{
	auto wrapper = TitleFormWrapper::make(titleProvider, form);
	screen->psForm->attach(wrapper);
	// The callback works on the widget it is handed and captures nothing, so the wrapper holds no
	// reference to itself.
	wrapper->setCalcLayout([](WIDGET *widget) { widget->setGeometry(0, 0, widgScreenWidth(), widgScreenHeight()); });
	return wrapper;
}

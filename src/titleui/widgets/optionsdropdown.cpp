// The options dropdown's look and the slider and button value widgets.
#include "src/titleui/widgets/optionsdropdown.h"

#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textshape.h"
#include "src/data/init.h"
#include "src/hci/interfacescreen.h"
#include "src/titleui/frontendwidgets.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint16_t kCaretImage = 243; // of the front-end sprite sheet

void drawFittedText(VxText &text, iV_fonts font, int x, int y, int available, PIELIGHT colour)
{
	const bool truncated = text.width() > available;
	const int clip = truncated ? available - iV_EllipsisPixelWidth(font) - 2 : available;
	text.render(float(x), float(y), colour, 0.f, std::max(clip, 1));
	if (truncated)
		iV_PaintEllipsis(font, colour, float(x + clip + 2), float(y), 0.f);
}
}

void fitOptionText(VxText &text, const std::string &string, iV_fonts &font, int available)
{
	text.setText(VxString::fromUtf8(string), font);
	while (text.width() > available)
	{
		const auto smaller = iV_NextSmallerFont(font);
		if (!smaller)
			break;
		font = *smaller;
		text.setText(VxString::fromUtf8(string), font);
	}
}

// ---- dropdown

// The open list lies below the row over the rows that follow; an opaque backdrop keeps their values from showing
// through its entries. The caret is the front end's own picture, so a mod's sheet restyles it; without the sheet
// there is none and no room is kept for it.
VxOptionsDropdownWidget::VxOptionsDropdownWidget()
{
	if (frontEndImages != nullptr)
		setDropdownCaretImage(AtlasImage{static_cast<const IMAGEFILE *>(frontEndImages), kCaretImage}, VxSize{12, 12},
		                      Padding{0, 8, 0, 0});
	setStyle(DropdownWidget::Below);
	setListBackgroundColor(pal_RGBA(20, 20, 20, 255));
}

void VxOptionsDropdownWidget::setHighlighted(bool highlighted)
{
	isHighlighted = highlighted;
	if (selectedItemDisplay)
		selectedItemDisplay->setOwnerHighlighted(highlighted);
}

void VxOptionsDropdownWidget::onSelectedItemChanged()
{
	const auto index = getSelectedIndex();
	if (!index)
		return;
	if (!selectedItemDisplay)
	{
		selectedItemDisplay = VxOptionsChoiceWidget::make(font_regular_bold);
		selectedItemDisplay->horizontalPadding = 10;
		selectedItemDisplay->verticalPadding = 8;
		selectedItemDisplay->setTransparentToMouse(true);
		selectedItemDisplay->highlightBackgroundColor = pal_RGBA(0, 0, 0, 0);
		attach(selectedItemDisplay);
	}
	selectedItemDisplay->setString(getItem(*index)->getString());
	geometryChanged();
	DropdownWidget::onSelectedItemChanged();
}

void VxOptionsDropdownWidget::geometryChanged()
{
	if (selectedItemDisplay)
	{
		const int d = getItemDisplayWidth();
		const int w = std::min(selectedItemDisplay->idealWidth(), d);
		const int h = selectedItemDisplay->idealHeight();
		const int x0 = (WIDGET::style & 3u) == WLAB_ALIGNRIGHT ? d - w : 0;
		const int y0 = (height() - h) / 2;
		selectedItemDisplay->setGeometry(VxRect{x0, y0, x0 + std::max(w, 1), y0 + std::max(h, 1)});
	}
	DropdownWidget::geometryChanged();
}

int32_t VxOptionsDropdownWidget::idealWidth()
{
	return getCaretImageUsedWidth() + (selectedItemDisplay ? selectedItemDisplay->idealWidth() : 0) +
	       selectedItemMargin;
}

// The open list is at least as wide as the shown choice with its caret, so no choice is cut shorter than the row
// shows it.
int VxOptionsDropdownWidget::calculateDropdownListDisplayWidth() const
{
	const int shown = selectedItemDisplay ? selectedItemDisplay->idealWidth() : 0;
	return std::max(getCaretImageUsedWidth() + shown, DropdownWidget::calculateDropdownListDisplayWidth());
}

// The open list starts under the shown text and moves left only as far as it must to stay on the screen.
int VxOptionsDropdownWidget::calculateDropdownListScreenPosX() const
{
	const int x = selectedItemDisplay ? selectedItemDisplay->absolutePosX() : absolutePosX();
	const int w = calculateDropdownListDisplayWidth();
	return x + w <= widgScreenWidth() ? x : std::max(widgScreenWidth() - w, 0);
}

int32_t VxOptionsDropdownWidget::idealHeight()
{
	int32_t h = selectedItemDisplay ? selectedItemDisplay->idealHeight() : 0;
	for (size_t i = 0; i < numItems(); ++i)
		h = std::max(h, getItem(i)->idealHeight());
	return h;
}

// The band starts a little left of the shown text and runs to the right edge, over the caret.
void VxOptionsDropdownWidget::drawOpenedHighlight(int xOffset, int yOffset)
{
	if (!selectedItemDisplay)
		return;
	PIELIGHT colour = pal_Colours[31];
	if (!isHighlighted)
	{
		colour = pal_Colours[62];
		colour.a = std::min<uint8_t>(colour.a, 60);
	}
	int left = xOffset + x();
	if ((WIDGET::style & 3u) == WLAB_ALIGNRIGHT)
		left += getItemDisplayWidth() - (selectedItemDisplay->width() + selectedItemMargin);
	pie_FillRectColour(float(left), float(yOffset + y()), float(xOffset + x() + width()),
	                   float(yOffset + y() + height()), colour);
}

void VxOptionsDropdownWidget::display(int xOffset, int yOffset)
{
	if (isOpen() || isHighlighted)
		drawOpenedHighlight(xOffset, yOffset);
	if (!getIsDisabled())
		drawDropdownCaretImage(xOffset, yOffset, pal_Colours[17]);
}

// ---- slider

std::shared_ptr<OptionsSlider> OptionsSlider::make(int minValue, int maxValue, int stepValue,
                                                   std::function<int()> currentValFunc,
                                                   std::function<void(int)> setValueFunc, bool alwaysRefresh)
{
	if (minValue >= maxValue)
	{
		ASSERT(false, "minValue is not < maxValue");
		return nullptr;
	}
	if (!currentValFunc)
	{
		ASSERT(false, "Invalid currentVal func");
		return nullptr;
	}
	if (IntImages == nullptr)
	{
		ASSERT(false, "IntImages not loaded?");
		return nullptr;
	}
	if (stepValue <= 0)
	{
		ASSERT(false, "stepValue must be positive");
		return nullptr;
	}
	auto widget = std::make_shared<OptionsSlider>();
	widget->minValue = minValue;
	widget->maxValue = maxValue;
	widget->stepValue = stepValue;
	widget->currentValFunc = std::move(currentValFunc);
	widget->setValueFunc = std::move(setValueFunc);
	widget->alwaysRefresh = alwaysRefresh;
	const int stops = (maxValue - minValue) / stepValue;
	W_SLDINIT init;
	init.width = uint16_t(intImageWidth(IMAGE_FRONTEND_SLIDER));
	init.height = uint16_t(intImageHeight(IMAGE_FRONTEND_SLIDER));
	init.orientation = WSLD_FROM_LEFT;
	init.numStops = uint16_t(stops);
	init.barSize = uint16_t(intImageHeight(IMAGE_FRONTEND_SLIDER));
	init.pos = widget->positionFor(widget->currentValFunc());
	init.displayFunction = displayFrontEndSlider;
	widget->slider = std::make_shared<W_SLIDER>(&init);
	std::weak_ptr<OptionsSlider> weakSelf = widget;
	widget->slider->addOnChange([weakSelf](W_SLIDER &) {
		auto self = weakSelf.lock();
		if (self == nullptr)
		{
			ASSERT(false, "Null parent");
			return;
		}
		self->handleSliderPosChanged();
	});
	widget->attach(widget->slider);
	widget->sliderWidth = init.width;
	widget->shownValue = std::to_string(minValue + init.pos * stepValue);
	widget->cacheIdealTextSize();
	return widget;
}

// Values outside the range are shown at the nearest end.
uint16_t OptionsSlider::positionFor(int value) const
{
	const int stops = (maxValue - minValue) / stepValue;
	return uint16_t(std::clamp((value - minValue) / stepValue, 0, stops));
}

void OptionsSlider::handleSliderPosChanged()
{
	const int value = minValue + slider->pos * stepValue;
	if (setValueFunc)
		setValueFunc(value);
	shownValue = std::to_string(value);
	cacheIdealTextSize();
}

void OptionsSlider::cacheIdealTextSize()
{
	const size_t n = std::max(std::to_string(minValue).size(), std::to_string(maxValue).size());
	const std::string sample = std::string("444444").substr(0, std::min<size_t>(n, 6));
	idealTextWidth = iV_MeasureTextWidth(VxString::fromUtf8(sample), textFont) + 2;
	idealTextHeight = iV_FontLineHeight(textFont);
}

void OptionsSlider::update(bool force)
{
	if (force || alwaysRefresh)
		slider->pos = positionFor(currentValFunc());
}

void OptionsSlider::addOnChangeHandler(std::function<void(WIDGET &)> handler)
{
	slider->addOnChange([handler](W_SLIDER &s) { handler(s); });
}

int32_t OptionsSlider::idealWidth()
{
	return 3 * horizontalPadding + sliderWidth + idealTextWidth;
}

int32_t OptionsSlider::idealHeight()
{
	return 2 * verticalPadding + iV_FontLineHeight(font_regular);
}

void OptionsSlider::geometryChanged()
{
	if (width() == 0 || height() == 0)
		return;
	const int sh = slider->height();
	const int w = std::max(std::min(width() - 2 * horizontalPadding, sliderWidth), 1);
	const int y0 = (height() - sh) / 2;
	slider->setGeometry(VxRect{horizontalPadding, y0, horizontalPadding + w, y0 + sh});
}

void OptionsSlider::display(int xOffset, int yOffset)
{
	const int w = width();
	const int u = w - sliderWidth - 3 * horizontalPadding;
	// Fitted again only when the width or the value changed: a shrunk font is kept while both stay.
	if (w != lastLayoutWidth || drawnValue != shownValue || renderedFont == font_count)
	{
		renderedFont = textFont;
		fitOptionText(renderedValue, shownValue, renderedFont, u);
		drawnValue = shownValue;
	}
	lastLayoutWidth = w;
	const iV_fonts font = renderedFont;
	const int tw = std::min(renderedValue.width(), u);
	const int tx = xOffset + x() + width() - horizontalPadding - tw;
	const int ty = yOffset + y() + (height() - renderedValue.lineSize()) / 2 - renderedValue.aboveBase();
	drawFittedText(renderedValue, font, tx, ty, u, pal_Colours[17]);
}

OptionChoices<bool> offOnChoices(bool current)
{
	OptionChoices<bool> result;
	result.choices.push_back({_("Off"), "", false});
	result.choices.push_back({_("On"), "", true});
	result.currentIdx = current ? 1 : 0;
	return result;
}

std::shared_ptr<WIDGET> offOnDropdown(std::function<bool()> get, std::function<void(bool)> set, bool refresh)
{
	return OptionsDropdown<bool>::make([get] { return offOnChoices(get()); },
	                                   [set](const bool &value) {
		                                   set(value);
		                                   return true;
	                                   },
	                                   refresh, 5);
}

void addOptionsSection(OptionsForm &form, const std::string &sectionId)
{
	form.addSection(OptionsSection(sectionId, ""), true);
}

void addOption(OptionsForm &form, const OptionInfo &info, const std::shared_ptr<WIDGET> &widget, int16_t indent)
{
	form.addOptionInternal(info, widget, true, indent);
}

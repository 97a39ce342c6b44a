// The options dropdown's look and the slider and button value widgets.
#include "src/titleui/widgets/optionsdropdown.h"

#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/sdl/vxwindow.h"
#include "src/data/init.h"
#include "src/hci/interfacescreen.h"
#include "src/titleui/frontendwidgets.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint16_t kCaretImage = 243; // of the front-end sprite sheet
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

// The toolkit slider's drawing: the track and the knob, nothing else. Keys do not move an options slider.
void displayOptionsSlider(WIDGET *widget, int xOffset, int yOffset)
{
	if (IntImages == nullptr)
		return; // the interface sheet failed to load (logged at start-up): there is nothing to draw
	auto *slider = static_cast<W_SLIDER *>(widget);
	const int x0 = slider->x() + xOffset, y0 = slider->y() + yOffset;
	const int travel = slider->width() - int(slider->barSize) - 3;
	const int knobX = x0 + 3 + int(slider->pos) * travel / std::max<int>(slider->numStops, 1);
	const glm::mat4 matrix = pie_ScreenOrthoMatrix();
	iV_DrawAtlasImage(IntImages, IMAGE_FRONTEND_SLIDER, x0, y0, matrix);
	iV_DrawAtlasImage(IntImages, IMAGE_FRONTEND_SLIDER_KNOB, knobX, y0 + 3, matrix);
}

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
	// A step of 0 would divide by zero in every position look-up below.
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
	init.displayFunction = displayOptionsSlider;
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
	widget->valueText = VxString::fromUtf8(std::to_string(minValue + init.pos * stepValue));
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
	valueText = VxString::fromUtf8(std::to_string(value));
	cacheIdealTextSize();
}

size_t OptionsSlider::maxNumValueCharacters() const
{
	return std::max(std::to_string(minValue).size(), std::to_string(maxValue).size());
}

void OptionsSlider::cacheIdealTextSize()
{
	const std::string sample = std::string("444444").substr(0, std::min<size_t>(maxNumValueCharacters(), 6));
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
	const int w = std::min(width() - 2 * horizontalPadding, sliderWidth);
	const int y0 = (height() - sh) / 2;
	slider->setGeometry(VxRect{horizontalPadding, y0, horizontalPadding + w, y0 + sh});
}

void OptionsSlider::display(int xOffset, int yOffset)
{
	const int w = width(), h = height();
	const int u = w - sliderWidth - 3 * horizontalPadding;
	const uint32_t now = uint32_t(vxGetTicks());
	// Fitted again only when the width or the value changed: a shrunk font is kept while both stay.
	if (w != lastLayoutWidth || cachedValueText.text() != valueText)
		cachedValueText = VxCachedText(valueText, textFont, 100);
	while (cachedValueText.use(now).width() > u)
	{
		const auto smaller = iV_NextSmallerFont(cachedValueText.getFont());
		if (!smaller)
			break;
		cachedValueText = VxCachedText(valueText, *smaller, 100);
	}
	lastLayoutWidth = w;
	VxText &text = cachedValueText.use(now);
	const iV_fonts font = cachedValueText.getFont();
	const PIELIGHT colour = pal_Colours[17];
	const int tw = std::min(text.width(), u);
	const int tx = xOffset + x() + w - horizontalPadding - tw;
	const int ty = yOffset + y() + (h - text.lineSize()) / 2 - text.aboveBase();
	isTruncated = text.width() > u;
	const int clip = isTruncated ? u - iV_EllipsisPixelWidth(font) - 2 : u;
	// The text draw takes a width of 0 or less as "no limit"; a row too narrow for any text must not draw it uncut.
	text.render(float(tx), float(ty), colour, 0.f, std::max(clip, 1));
	if (isTruncated)
		iV_PaintEllipsis(font, colour, float(tx + clip + 2), float(ty), 0.f);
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

// Option descriptors, rows and the options form: sections and rows in a scrollable list that keep every value
// current after each change, highlight the row under the mouse and show its help below it.
#include "src/titleui/widgets/optionsform.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/sdl/vxwindow.h"
#include "lib/widget/paragraph.h"
#include "lib/widget/popover.h"
#include "lib/widget/scrollablelist.h"
#include "src/main/mainloop.h"

#include <algorithm>
#include <climits>

namespace
{
// The tick count is cut to 32 bits. flashAlpha subtracts two such values as unsigned numbers, so
// the elapsed time stays right even when the counter wraps between them.
uint32_t realTimeMs()
{
	return static_cast<uint32_t>(vxGetTicks());
}

// The fading flash after a jump; false (and the start forgotten) once it is over.
bool flashAlpha(std::optional<uint32_t> &start, uint8_t &alpha)
{
	if (!start)
		return false;
	const uint32_t elapsed = realTimeMs() - *start;
	// Ending at 500 ms keeps the formula below within 1 to 180, so the narrowing to uint8_t cannot
	// wrap.
	if (elapsed > 499)
	{
		start.reset();
		return false;
	}
	// Linear fade from 180 towards 0: at 0 ms the alpha is 180, at 250 ms it is 90, at 499 ms it
	// is 1.
	alpha = uint8_t(180 - int(float(elapsed) / 500.f * 180.f));
	return true;
}
}

// ---- descriptors

OptionInfo::OptionInfo(std::string optionId, std::string displayName, std::string helpDescription)
    : optionId(std::move(optionId)), displayName(std::move(displayName)), helpDescription(std::move(helpDescription))
{
}

// Returns the object itself so that calls can be chained. Conditions keep the order in which they
// were added, and the help popover lists its reasons in that order.
OptionInfo &OptionInfo::addAvailabilityCondition(const AvailabilityCondition &condition)
{
	availabilityConditions.push_back(condition);
	return *this;
}

OptionInfo &OptionInfo::setRequiresRestart(bool restart)
{
	requiresRestart = restart;
	return *this;
}

std::string OptionInfo::getTranslatedHelpDescription() const
{
	return translated(helpDescription);
}

// Runs every condition, even after one has failed, because the help popover shows all the reasons
// together. isAvailable is the cheaper check when only the answer matters.
std::vector<OptionInfo::AvailabilityResult> OptionInfo::getAvailabilityResults() const
{
	std::vector<AvailabilityResult> results;
	for (const auto &condition : availabilityConditions)
		results.push_back(condition(*this));
	return results;
}

// An option without conditions is available.
bool OptionInfo::isAvailable() const
{
	for (const auto &condition : availabilityConditions)
		if (!condition(*this).available)
			return false;
	return true;
}

OptionInfo::AvailabilityResult availableWhenNotInGame(const OptionInfo &)
{
	// The reason is filled in whether or not the option is available, so a caller has to look at
	// the flag before using the text.
	return {getMainGameStatus() != 1, _("Not editable while in a game.")};
}

// ---- the choice display

VxOptionsChoiceWidget::VxOptionsChoiceWidget(iV_fonts font)
    : WIDGET(WIDG_UNSPECIFIED), highlightBackgroundColor(pal_Colours[31]), drawn(font), baseFont(font)
{
}

std::shared_ptr<VxOptionsChoiceWidget> VxOptionsChoiceWidget::make(iV_fonts font)
{
	return std::make_shared<VxOptionsChoiceWidget>(font);
}

// Changes what is drawn without touching fullText or baseFont. The early return keeps the cached
// width and the rendered text when nothing has changed; otherwise the width is forgotten and an
// existing rendered text is updated in place.
void VxOptionsChoiceWidget::setDrawn(const std::string &text, iV_fonts font)
{
	if (drawnText == text && drawn == font)
		return;
	drawnText = text;
	drawn = font;
	measured.reset();
	if (rendered)
		rendered->setText(VxString::fromUtf8(drawnText), drawn);
}

// Each call moves the expiry on by 100 ms, so a widget displayed every frame keeps its rendered
// text and run() drops it soon after display stops. The returned reference is good only until that
// reset, so do not store it.
VxText &VxOptionsChoiceWidget::renderedText()
{
	if (!rendered)
		rendered = std::make_unique<VxText>(VxString::fromUtf8(drawnText), drawn);
	renderedExpiry = realTimeMs() + 100;
	return *rendered;
}

// A widget that is not drawn holds no texture.
void VxOptionsChoiceWidget::run(W_CONTEXT *)
{
	if (rendered && renderedExpiry < realTimeMs())
		rendered.reset();
}

// Measures without creating the rendered text, so asking for the layout of rows that are not on
// screen costs no texture. The result is kept until setDrawn or a screen size change clears it.
int VxOptionsChoiceWidget::measuredWidth()
{
	if (!measured)
		measured = iV_MeasureTextWidth(VxString::fromUtf8(drawnText), drawn);
	return *measured;
}

// Starts again from baseFont: a new text may fit at full size even if the old one had been stepped
// down. display shrinks it again where needed.
void VxOptionsChoiceWidget::setString(VxString text)
{
	fullText = text.toStdString();
	setDrawn(fullText, baseFont);
}

void VxOptionsChoiceWidget::screenSizeDidChange(int oldWidth, int oldHeight, int newWidth, int newHeight)
{
	if (drawn != baseFont)
		setDrawn(fullText, baseFont);
	// setDrawn returns early when the text and font are unchanged, so the cached width is cleared
	// here separately.
	measured.reset();
	WIDGET::screenSizeDidChange(oldWidth, oldHeight, newWidth, newHeight);
}

void VxOptionsChoiceWidget::geometryChanged()
{
	iconDisplaySize = {0, 0};
	if (icon == nullptr)
		return;
	const int aw = width() - 2 * horizontalPadding, ah = height() - 2 * verticalPadding;
	const int iw = icon->ImageWidth, ih = icon->ImageHeight;
	if (iw <= aw && ih <= ah)
	{
		iconDisplaySize = {iw, ih};
		return;
	}
	const float sw = iw > aw && iw > 0 ? float(aw) / float(iw) : 1.f;
	const float sh = ih > ah && ih > 0 ? float(ah) / float(ih) : 1.f;
	// A widget narrower than its padding gives a negative available size. The lower bound turns
	// that into a scale of 0, and display then reserves no room for the icon.
	const float s = std::max(0.f, std::min(sw, sh));
	iconDisplaySize = {int(float(iw) * s), int(float(ih) * s)};
}

int32_t VxOptionsChoiceWidget::idealHeight()
{
	return 2 * verticalPadding + (rendered ? renderedText().lineSize() : iV_FontLineHeight(drawn));
}

// Uses the font currently drawn, so a text that display has stepped down reports a narrower ideal
// width. An icon taller than the text line is counted at its scaled width: 40 by 20 beside a 10
// pixel line adds 20 plus iconSpacing.
int32_t VxOptionsChoiceWidget::idealWidth()
{
	int32_t w = 2 * horizontalPadding + (rendered ? renderedText().width() : measuredWidth());
	if (icon != nullptr && icon->ImageHeight > 0)
	{
		const int ah = idealHeight() - 2 * verticalPadding;
		const int iw = icon->ImageHeight > ah ? int(float(icon->ImageWidth) * float(ah) / float(icon->ImageHeight))
		                                      : icon->ImageWidth;
		w += iw + iconSpacing;
	}
	return w;
}

void VxOptionsChoiceWidget::display(int xOffset, int yOffset)
{
	const int w = width(), h = height();
	const bool drawHighlight = !isDisabled && (isHighlighted || isOwnerHighlighted);
	// Only a new width or text goes back to the base font. Otherwise the smaller font found in an
	// earlier frame is kept, which spares the search below on every draw, while a widened widget
	// can still regain its larger font.
	if (w != lastLayoutWidth || drawnText != fullText)
		setDrawn(fullText, baseFont);
	// The room left for the text: a width of 120 with padding 10 and a 20 pixel wide icon leaves
	// 120 - 20 - 20 - 5 = 75.
	int u = w - 2 * horizontalPadding;
	if (iconDisplaySize.first > 0)
		u -= iconDisplaySize.first + iconSpacing;
	// setDrawn updates the rendered text, so each pass compares the width in the new font. The
	// loop ends when the text fits or no smaller font exists; in the second case the text is cut
	// further down.
	while (renderedText().width() > u)
	{
		const auto smaller = iV_NextSmallerFont(drawn);
		if (!smaller)
			break;
		setDrawn(fullText, *smaller);
	}
	lastLayoutWidth = w;
	const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + w, y1 = y0 + h;
	// An alpha of 0 switches this background off. addOptionInternal relies on that for the name
	// widget, because OptionRow paints the highlight across the whole row.
	if (drawHighlight && highlightBackgroundColor.a != 0)
		pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), highlightBackgroundColor);
	PIELIGHT colour = pal_Colours[16];
	if (isDisabled)
		colour = halfAlpha(colour);
	VxText &text = renderedText();
	// Capped at the room available, so that right-aligned text that is too long starts at the left
	// end of its space and not outside it.
	const int tw = std::min(text.width(), u);
	int tx = (style & 3u) == WLAB_ALIGNRIGHT ? x1 - horizontalPadding - tw : x0 + horizontalPadding;
	if (iconDisplaySize.first > 0 && (style & 3u) != WLAB_ALIGNRIGHT)
		tx += iconDisplaySize.first + iconSpacing;
	isTruncated = text.width() > u;
	// Keeps space for the ellipsis and a 2 pixel gap. With 75 pixels of room and an ellipsis of 9,
	// the text is cut at 64 and the ellipsis covers 66 to 75.
	const int clip = isTruncated ? u - iV_EllipsisPixelWidth(drawn) - 2 : u;
	const int ty = y0 + (h - text.lineSize()) / 2 - text.aboveBase();
	// In a very narrow widget the clip width can fall to zero or below; render is still given at
	// least 1.
	text.render(float(tx), float(ty), colour, 0.f, std::max(clip, 1));
	if (isTruncated)
		iV_PaintEllipsis(drawn, colour, float(tx + clip + 2), float(ty), 0.f);
	if (icon != nullptr)
	{
		const auto [iw, ih] = iconDisplaySize;
		// With right alignment the icon stands directly left of the text, iconSpacing away from
		// it, so its place depends on the text width. With other alignments it starts at the left
		// padding and tx has already been moved past it.
		const int ix = (style & 3u) == WLAB_ALIGNRIGHT ? x1 - (horizontalPadding + iw + tw + iconSpacing)
		                                                : x0 + horizontalPadding;
		iV_DrawImage2(icon, float(ix), float(y0 + (h - ih) / 2), float(iw), float(ih));
	}
}

std::shared_ptr<VxClickableOptionsChoiceWidget> VxClickableOptionsChoiceWidget::make(iV_fonts font)
{
	return std::make_shared<VxClickableOptionsChoiceWidget>(font);
}

std::shared_ptr<VxClickableOptionsChoiceWidget>
VxClickableOptionsChoiceWidget::makeMenuItem(const std::string &text, const std::function<void(WIDGET_KEY)> &onClick,
                                             bool disabled, iV_fonts font, VxTextAlignment alignment)
{
	auto item = make(font);
	item->setString(VxString::fromUtf8(text));
	item->setTextAlignment(alignment);
	// The handler captures its own copy of onClick, so the caller's function object need not
	// outlive this call.
	if (onClick)
		item->addOnClickHandler([onClick](VxClickableOptionsChoiceWidget &, WIDGET_KEY key) { onClick(key); });
	item->setDisabled(disabled);
	// Done last because the ideal size depends on the text set above.
	item->setGeometry(0, 0, item->idealWidth(), item->idealHeight());
	return item;
}

// A press only arms the widget; the handlers run on release. A release whose press began elsewhere
// therefore does nothing.
void VxClickableOptionsChoiceWidget::clicked(W_CONTEXT *, WIDGET_KEY key)
{
	if ((key == WKEY_PRIMARY || key == WKEY_SECONDARY) && !isDisabled)
		clickArmed = true;
}

void VxClickableOptionsChoiceWidget::released(W_CONTEXT *, WIDGET_KEY key)
{
	// The widget may have been disabled between press and release. Disarming here stops that press
	// from firing after it is enabled again.
	if (isDisabled)
	{
		clickArmed = false;
		return;
	}
	if ((key == WKEY_PRIMARY || key == WKEY_SECONDARY) && clickArmed)
	{
		// Walks by index and calls a copy of each handler, because a handler may add another one
		// and make the vector reallocate. The size is read again on each pass, so a handler added
		// this way also runs for this click.
		for (size_t i = 0; i < onClickHandlers.size(); ++i)
		{
			OnClick handler = onClickHandlers[i];
			if (handler)
				handler(*this, key);
		}
		clickArmed = false;
	}
}

// Moving off the widget with the button held cancels the click. This replaces the base class
// version without calling it, so it clears isHighlighted itself.
void VxClickableOptionsChoiceWidget::highlightLost()
{
	clickArmed = false;
	isHighlighted = false;
}

// ---- rows

std::shared_ptr<OptionsPaddingRow> OptionsPaddingRow::make(int32_t height)
{
	auto row = std::make_shared<OptionsPaddingRow>();
	row->rowHeight = height;
	row->setGeometry(0, 0, 100, height);
	return row;
}

std::shared_ptr<OptionsSectionRow> OptionsSectionRow::make(const std::string &title)
{
	auto row = std::make_shared<OptionsSectionRow>();
	// The label has to exist before the row is measured or laid out, since both ideal sizes and
	// geometryChanged read it directly.
	row->titleLabel = std::make_shared<W_LABEL>();
	row->titleLabel->fontID = font_regular_bold;
	row->titleLabel->fontColour = pal_Colours[17];
	row->titleLabel->setString(VxString::fromUtf8(title));
	row->titleLabel->setTextAlignment(WLAB_ALIGNLEFT);
	row->titleLabel->setGeometry(0, 0, std::max(row->titleLabel->idealWidth(), 1),
	                             std::max(row->titleLabel->idealHeight(), 1));
	row->attach(row->titleLabel);
	row->setGeometry(0, 0, row->idealWidth(), row->idealHeight());
	return row;
}

void OptionsSectionRow::setTitle(const std::string &title)
{
	titleLabel->setString(VxString::fromUtf8(title));
}

int32_t OptionsSectionRow::idealWidth()
{
	return titleLabel->idealWidth() + 2 * (outerPaddingX + innerPaddingX);
}

int32_t OptionsSectionRow::idealHeight()
{
	return titleLabel->idealHeight() + 2 * outerPaddingY;
}

void OptionsSectionRow::geometryChanged()
{
	const int inset = outerPaddingX + innerPaddingX;
	// The rectangle takes edges, not a width and height. A 200 by 40 row places the label from 5
	// to 195 across and from 8 to 32 down; the max calls keep at least one pixel each way in a
	// tiny row.
	titleLabel->setGeometry(
	    VxRect{inset, outerPaddingY, std::max(width() - inset, inset + 1), std::max(height() - outerPaddingY, outerPaddingY + 1)});
}

void OptionsSectionRow::display(int xOffset, int yOffset)
{
	const int left = xOffset + x(), top = yOffset + y(), right = left + width(), bottom = top + height();
	const int border = showBottomBorder ? 1 : 0;
	uint8_t alpha = 0;
	// flashAlpha also clears the start time once the flash is over, so no other code has to end
	// it. The fill stops above the bottom border when there is one.
	if (flashAlpha(jumpHighlightStartTime, alpha))
	{
		PIELIGHT c = pal_Colours[31];
		c.a = alpha;
		pie_FillRectColour(float(left), float(top), float(right - 1), float(bottom - border), c);
	}
	if (showBottomBorder)
		pie_FillRectColour(float(left + outerPaddingX), float(bottom - 1), float(right - outerPaddingX), float(bottom),
		                   halfAlpha(pal_Colours[17]));
}

// The widget keeps its right edge at the wrapper's right edge. For a wrapper 150 wide, an ideal
// width of 100 gives 50 to 150, while an ideal width of 200 is cut to 0 to 150.
void OptionsValueChangerWidgetWrapper::geometryChanged()
{
	if (!wrappedWidget)
		return;
	const int w = width(), iw = wrappedWidget->idealWidth();
	const int x0 = std::max(w - iw, 0);
	wrappedWidget->setGeometry(VxRect{x0, 0, x0 + std::min(w, iw), height()});
}

void OptionsValueChangerWidgetWrapper::displayRecursive(const WidgetGraphicsContext &context)
{
	W_FORM::displayRecursive(context);
	if (!unavailable())
		return;
	WidgetGraphicsContext childContext = context.translatedBy(x(), y());
	childContext.allowChildDisplayRecursiveIfSelfClipped = false;
	// The base call above left the children out because they are suppressed, so they are drawn
	// here by hand. This must come before the fill below, which has to lie on top of them.
	for (const auto &child : children())
		if (child->visible())
			child->displayRecursive(childContext);
	if (!wrappedWidget)
		return;
	const VxRect own{context.translateX + x(), context.translateY + y(), context.translateX + x() + width(),
	                 context.translateY + y() + height()};
	// The fill below is given no clip of its own, so under clipping it is drawn only when
	// clipContains accepts the wrapper's rectangle.
	if (context.clipped && !context.clipContains(own))
		return;
	const VxRect &r = wrappedWidget->geometry();
	// The widget's geometry is relative to the wrapper, so the wrapper's screen position is added.
	// Only the widget is covered, not the empty space to its left.
	pie_FillRectColour(float(own.x0 + r.x0), float(own.y0 + r.y0), float(own.x0 + r.x1), float(own.y0 + r.y1),
	                   pal_Colours[95]);
}

std::shared_ptr<OptionRow> OptionRow::make(const std::string &optionId,
                                           const std::shared_ptr<VxOptionsChoiceWidget> &optionNameWidget,
                                           const std::shared_ptr<OptionsValueChangerWidgetWrapper> &wrapper,
                                           int16_t indentLevel)
{
	auto row = std::make_shared<OptionRow>();
	row->optionId = optionId;
	row->optionNameWidget = optionNameWidget;
	row->valueChangerWrapper = wrapper;
	row->indentLevel = indentLevel;
	row->attach(optionNameWidget);
	row->attach(wrapper);
	return row;
}

// The name column counts for at least minColumnWidth. With indent level 1, a name of 80 and a
// value of 120 the sum is 10 + 2 + 100 + 6 + 120 = 238.
int32_t OptionRow::idealWidth()
{
	return indentLevel * indentWidth + 2 * outerPaddingX + std::max(optionNameWidget->idealWidth(), minColumnWidth) +
	       columnSpacing + valueChangerWrapper->idealWidth();
}

int32_t OptionRow::idealHeight()
{
	return std::max(optionNameWidget->idealHeight(), valueChangerWrapper->idealHeight()) + 2 * outerPaddingY +
	       (showBottomBorder ? 1 : 0);
}

void OptionRow::geometryChanged()
{
	const int w = width(), h = height();
	// A row without a size yet has nothing to share out, and going on would only log the message
	// about small dimensions.
	if (w == 0 || h == 0)
		return;
	const int available = w - (indentLevel * indentWidth + 2 * outerPaddingX + columnSpacing);
	const int innerHeight = h - (2 * outerPaddingY + (showBottomBorder ? 1 : 0));
	int nameWidth = optionNameWidget->idealWidth();
	int valueWidth = valueChangerWrapper->idealWidth();
	int overflow = nameWidth + valueWidth - available;
	if (overflow > 0)
	{
		// The name gives way first, down to minColumnWidth, and the value takes what remains. In a
		// row 300 wide without indent 292 pixels are available: name 180 and value 150 become 142
		// and 150, while name 180 and value 250 become 100 and 192.
		const int shrinkName = std::min(std::max(nameWidth - minColumnWidth, 0), overflow);
		nameWidth -= shrinkName;
		overflow -= shrinkName;
		if (overflow > 0)
		{
			valueWidth -= overflow;
			if (valueWidth < minColumnWidth)
			{
				debug(LOG_VX, "Dimensions too small");
				valueWidth = minColumnWidth;
			}
		}
	}
	const int nx = indentLevel * indentWidth + outerPaddingX;
	const int nh = std::min(innerHeight, optionNameWidget->idealHeight());
	const int ny = (innerHeight - nh) / 2 + outerPaddingY;
	optionNameWidget->setGeometry(VxRect{nx, ny, nx + nameWidth, ny + nh});
	// The value column is placed from the right edge, so values line up whatever the indent, and
	// spare width falls between the two columns.
	const int vx = w - (outerPaddingX + valueWidth);
	const int vh = std::min(innerHeight, valueChangerWrapper->idealHeight());
	const int vy = (innerHeight - vh) / 2 + outerPaddingY;
	valueChangerWrapper->setGeometry(VxRect{vx, vy, vx + valueWidth, vy + vh});
}

// The name widget is told as well. In rows built by addOptionInternal its own background is
// transparent, so the visible highlight is the one the row paints.
void OptionRow::setIsHighlighted(bool highlighted)
{
	isHighlighted = highlighted;
	optionNameWidget->setOwnerHighlighted(highlighted);
}

void OptionRow::display(int xOffset, int yOffset)
{
	const int left = xOffset + x(), top = yOffset + y(), right = left + width(), bottom = top + height();
	const int border = showBottomBorder ? 1 : 0;
	if (isHighlighted)
		pie_FillRectColour(float(left), float(top), float(right - 1), float(bottom - border),
		                   halfAlpha(pal_Colours[31]));
	uint8_t alpha = 0;
	// Painted after the hover highlight, so a jump still shows on a row that is under the mouse.
	if (flashAlpha(jumpHighlightStartTime, alpha))
		pie_FillRectColour(float(left), float(top), float(right - 1), float(bottom - border),
		                   pal_RGBA(16, 150, 2, alpha));
	if (showBottomBorder)
		pie_FillRectColour(float(left + outerPaddingX), float(bottom - 1), float(right - outerPaddingX), float(bottom),
		                   halfAlpha(pal_Colours[17]));
}

// ---- help popover

std::shared_ptr<VxHelpPopoverWidget> VxHelpPopoverWidget::make(const OptionInfo &optionInfo,
                                                               const std::vector<OptionChoiceHelpDescription> &choiceHelp,
                                                               int32_t maxWidth, iV_fonts font)
{
	auto widget = std::make_shared<VxHelpPopoverWidget>();
	if (!widget->initialize(optionInfo, choiceHelp, maxWidth, font))
		return nullptr;
	// The ideal size comes from the paragraph, which initialize has just laid out, so this cannot
	// be moved before it.
	widget->setGeometry(0, 0, widget->idealWidth(), widget->idealHeight());
	return widget;
}

// Builds the text in a fixed order: the general help, then either the reasons for being
// unavailable or the choices' help and the restart note, but not both. Returns false when no text
// was added, and the caller then shows no popover.
bool VxHelpPopoverWidget::initialize(const OptionInfo &optionInfo,
                                     const std::vector<OptionChoiceHelpDescription> &choiceHelp, int32_t maxWidth,
                                     iV_fonts font)
{
	const iV_fonts regularFont = iV_FontWithWeight(font, false).value_or(font);
	const iV_fonts boldFont = iV_FontWithWeight(font, true).value_or(font);
	const auto results = optionInfo.getAvailabilityResults();
	const bool available = std::all_of(results.begin(), results.end(), [](const auto &r) { return r.available; });
	paragraph = std::make_shared<Paragraph>();
	paragraph->setLineSpacing(1);
	paragraph->setFont(regularFont);
	paragraph->setFontColor(pal_Colours[16]);
	helpText.clear();
	// Keeps helpText equal to what the paragraph holds, so text() can return it. Text added
	// directly to the paragraph would be missing there. setFont has to be called before the text
	// it applies to.
	auto add = [this](const std::string &text) {
		paragraph->addText(text);
		helpText += text;
	};
	bool hasContent = false;
	// Puts a gap between parts only, so the first part gets none, whichever part that happens to
	// be.
	auto separate = [&] {
		if (hasContent)
			add("\n \n");
	};
	const std::string help = optionInfo.getTranslatedHelpDescription();
	if (!help.empty())
	{
		add(help);
		hasContent = true;
	}
	if (!available)
	{
		for (const auto &result : results)
		{
			if (result.available)
				continue;
			separate();
			if (!result.unavailabilityReason.empty())
			{
				paragraph->setFont(boldFont);
				add(result.unavailabilityReason);
				hasContent = true;
			}
		}
	}
	else
	{
		for (const auto &choice : choiceHelp)
		{
			// A choice without help is left out completely, including its name.
			if (choice.helpDescription.empty())
				continue;
			separate();
			if (!choice.displayName.empty())
			{
				paragraph->setFont(boldFont);
				add(choice.displayName + ": ");
			}
			paragraph->setFont(regularFont);
			add(choice.helpDescription);
			hasContent = true;
		}
		if (optionInfo.requiresRestart)
		{
			separate();
			paragraph->setFont(boldFont);
			// The star matches the one optionDisplayText appends to the option's name.
			add(std::string("* ") + _("Takes effect on game restart"));
			paragraph->setFont(regularFont);
			hasContent = true;
		}
	}
	if (!hasContent)
	{
		paragraph.reset();
		return false;
	}
	attach(paragraph);
	// The paragraph lays its text out at this width and takes the height the text needs.
	paragraph->setGeometry(0, 0, maxWidth, 100);
	return true;
}

int32_t VxHelpPopoverWidget::idealWidth()
{
	return (paragraph ? paragraph->width() : 0) + 2 * outerPadding;
}

int32_t VxHelpPopoverWidget::idealHeight()
{
	return (paragraph ? paragraph->height() : 0) + 2 * outerPadding;
}

// Moves the paragraph in by the padding. A paragraph laid out 240 wide makes an ideal width of
// 260, which places it from 10 to 250: the same width, so the height measured in initialize still
// holds.
void VxHelpPopoverWidget::geometryChanged()
{
	if (paragraph)
		paragraph->setGeometry(VxRect{outerPadding, outerPadding, std::max(width() - outerPadding, outerPadding + 1),
		                              std::max(height() - outerPadding, outerPadding + 1)});
}

void VxHelpPopoverWidget::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y();
	pie_FillRectColour(float(x0), float(y0), float(x0 + width()), float(y0 + height()), pal_RGBA(20, 20, 20, 200));
}

// ---- the form

std::shared_ptr<OptionsForm> OptionsForm::make()
{
	// optionsList is null until initialize has run and the other methods use it directly, so forms
	// are to be created through make.
	auto form = std::make_shared<OptionsForm>();
	form->initialize();
	return form;
}

void OptionsForm::initialize()
{
	optionsList = ScrollableListWidget::make();
	optionsList->setPadding(Padding{1, 0, 1, 0});
	attach(optionsList);
}

// The popover has to be told to close; releasing the form's pointer alone would not call close().
OptionsForm::~OptionsForm()
{
	closeHelpPopover();
}

void OptionsForm::closeHelpPopover()
{
	if (currentHelpPopover)
	{
		currentHelpPopover->close();
		currentHelpPopover.reset();
	}
}

bool OptionsForm::helpPopoverOpen() const
{
	return currentHelpPopover != nullptr;
}

void OptionsForm::addSection(const OptionsSection &section, bool showBottomBorder)
{
	// The gap separates a section from what stands above it, so the first item in the list gets
	// none. It is a list item of its own and takes up an index.
	if (optionsList->numItems() > 0)
		optionsList->addItem(OptionsPaddingRow::make(20));
	auto row = OptionsSectionRow::make(translated(section.sectionId()));
	row->showBottomBorder = showBottomBorder;
	auto inserted = sectionDetailsMap.emplace(section.sectionId(), SectionDetails{section, row, 0});
	if (!inserted.second)
	{
		ASSERT(false, "Option section already added to OptionsForm: %s", section.sectionId().c_str());
		return;
	}
	sectionOrder.push_back(section.sectionId());
	// Read before addItem, when the count equals the index the row is about to get. A section with
	// one option followed by a second section gives indices 0, 1 and, after the padding row at 2,
	// 3.
	inserted.first->second.rowIndex = optionsList->numItems();
	optionsList->addItem(row);
}

namespace
{
std::string optionDisplayText(const OptionInfo &info)
{
	std::string text = translated(info.displayName);
	if (info.requiresRestart)
		text += "*";
	return text;
}
}

void OptionsForm::addOptionInternal(const OptionInfo &optionInfo, const std::shared_ptr<WIDGET> &valueWidget,
                                    bool showBottomBorder, int16_t indentLevel)
{
	// The handlers below end up in the value widget, which the form owns through its wrapper. A
	// strong pointer in them would form a cycle and keep the form alive for good.
	std::weak_ptr<OptionsForm> weakSelf = std::static_pointer_cast<OptionsForm>(shared_from_this());
	auto nameWidget = VxOptionsChoiceWidget::make(font_regular);
	nameWidget->setString(VxString::fromUtf8(optionDisplayText(optionInfo)));
	nameWidget->horizontalPadding = 4;
	nameWidget->verticalPadding = 8;
	nameWidget->setTextAlignment(WLAB_ALIGNLEFT);
	nameWidget->highlightBackgroundColor = pal_RGBA(0, 0, 0, 0);
	nameWidget->setGeometry(0, 0, std::max(nameWidget->idealWidth(), 1), std::max(nameWidget->idealHeight(), 1));
	// The widget arrives as a plain WIDGET, so the interface is looked up at run time. One that
	// lacks it is turned away before it is stored or gets a row.
	auto *changer = dynamic_cast<OptionValueChangerInterface *>(valueWidget.get());
	if (changer == nullptr)
	{
		ASSERT(false, "optionValueChangerWidget does not implement appropriate interface");
		return;
	}
	const std::string id = optionInfo.optionId;
	// Makes a handler that calls the given form method with this option's id. The id is captured
	// by value because optionInfo need not outlive this call, and the row is looked up again when
	// the handler runs.
	auto handlerFor = [weakSelf, id](void (OptionsForm::*method)(const std::string &)) {
		return [weakSelf, id, method](WIDGET &) {
			auto strongOptionsForm = weakSelf.lock();
			if (strongOptionsForm == nullptr)
			{
				ASSERT(false, "Invalid pointer");
				return;
			}
			((*strongOptionsForm).*method)(id);
		};
	};
	changer->addOnChangeHandler(handlerFor(&OptionsForm::handleOptionValueChanged));
	changer->addStartingCapturedEditingHandler(handlerFor(&OptionsForm::handleStartedRowEditing));
	changer->addEndingCapturedEditingHandler(handlerFor(&OptionsForm::handleEndedRowEditing));
	auto wrapper = std::make_shared<OptionsValueChangerWidgetWrapper>();
	wrapper->wrappedWidget = valueWidget;
	wrapper->attach(valueWidget);
	const bool available = optionInfo.isAvailable();
	wrapper->setUnavailable(!available);
	changer->informAvailable(available);
	// emplace leaves an existing entry alone, so with a repeated id the first option stays
	// registered and no second row is added.
	auto inserted = optionDetailsMap.emplace(id, OptionDetails{optionInfo, nameWidget, wrapper, 0});
	if (!inserted.second)
	{
		ASSERT(false, "Option id already added to OptionsForm: %s", id.c_str());
		return;
	}
	auto row = OptionRow::make(id, nameWidget, wrapper, indentLevel);
	row->showBottomBorder = showBottomBorder;
	row->setGeometry(0, 0, std::max(row->idealWidth(), 1), std::max(row->idealHeight(), 1));
	// The index is stored and later used for layout and jumps. It stays valid because the form
	// only appends to the list; code that inserts or removes items would have to renumber both
	// detail maps.
	inserted.first->second.rowIndex = optionsList->numItems();
	optionsList->addItem(row);
}

// Null for an index past the end, and also for section and padding rows, which the cast filters
// out.
std::shared_ptr<OptionRow> OptionsForm::rowAt(size_t index) const
{
	if (index >= optionsList->numItems())
		return nullptr;
	return std::dynamic_pointer_cast<OptionRow>(optionsList->item(index));
}

void OptionsForm::refreshOptionsInternal(const std::unordered_set<std::string> &skip)
{
	// Updating a value widget may fire its change handler, which leads back here through
	// handleOptionValueChanged. The flag ends that nested call, so one refresh cannot start
	// another.
	if (isRefreshingOptions)
		return;
	isRefreshingOptions = true;
	const char *code = getLanguageCode();
	const std::string language = code != nullptr ? code : "";
	const bool languageChanged = language != lastLanguageCode;
	if (languageChanged)
	{
		lastLanguageCode = language;
		for (auto &entry : sectionDetailsMap)
			if (entry.second.sectionRow)
				entry.second.sectionRow->setTitle(translated(entry.first));
	}
	for (auto &entry : optionDetailsMap)
	{
		OptionDetails &details = entry.second;
		if (languageChanged)
			details.optionNameWidget->setString(VxString::fromUtf8(optionDisplayText(details.optionInfo)));
		// A skipped option still gets its translated name above, but its value widget is neither
		// updated nor told its availability. This spares the widget that is reporting a change at
		// this moment.
		if (skip.count(entry.first))
			continue;
		const bool available = details.optionInfo.isAvailable();
		if (auto *changer = dynamic_cast<OptionValueChangerInterface *>(details.valueChangerWrapper->wrappedWidget.get()))
		{
			changer->update(languageChanged);
			changer->informAvailable(available);
		}
		details.valueChangerWrapper->setUnavailable(!available);
		// New texts have new ideal widths, so the row has to divide its space between name and
		// value again.
		if (languageChanged)
			if (auto row = rowAt(details.rowIndex))
				row->geometryChanged();
	}
	isRefreshingOptions = false;
}

// With forceRowLayoutUpdates every option row is laid out once more, after all values are current,
// even if the language did not change.
void OptionsForm::refreshOptions(bool forceRowLayoutUpdates)
{
	refreshOptionsInternal({});
	if (forceRowLayoutUpdates)
		for (auto &entry : optionDetailsMap)
			if (auto row = rowAt(entry.second.rowIndex))
				row->geometryChanged();
}

// One value can decide the content or availability of other options, so all the others are
// refreshed. The changed option's own row is then laid out again, because its value widget may now
// want a different width.
void OptionsForm::handleOptionValueChanged(const std::string &optionId)
{
	refreshOptionsInternal({optionId});
	auto it = optionDetailsMap.find(optionId);
	if (it != optionDetailsMap.end())
		if (auto row = rowAt(it->second.rowIndex))
			row->geometryChanged();
}

std::shared_ptr<OptionRow> OptionsForm::editingRow(const std::string &optionId) const
{
	auto it = optionDetailsMap.find(optionId);
	if (it == optionDetailsMap.end())
	{
		ASSERT(false, "Could not find OptionRow for: %s", optionId.c_str());
		return nullptr;
	}
	auto row = rowAt(it->second.rowIndex);
	if (row == nullptr)
		ASSERT(false, "Could not find OptionRow for: %s", optionId.c_str());
	return row;
}

void OptionsForm::handleStartedRowEditing(const std::string &optionId)
{
	// The help must not stay open over an edit. Until the edit ends, run() treats this row as the
	// one under the mouse and no new popover is opened.
	closeHelpPopover();
	if (auto row = editingRow(optionId))
		currentCapturedEditingRow = row;
}

void OptionsForm::handleEndedRowEditing(const std::string &optionId)
{
	auto row = editingRow(optionId);
	if (row == nullptr)
		return;
	// If editing starts in row B before row A reports its end, A's late report must not release B,
	// so only the current row is cleared.
	if (row == currentCapturedEditingRow)
		currentCapturedEditingRow.reset();
	else
		debug(LOG_INFO, "Ignorning call for non-current captured editing row widget: %s", optionId.c_str());
}

std::shared_ptr<WIDGET> OptionsForm::findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed)
{
	// Records hovering only, as a position relative to the form. run() uses it up, so when the
	// search no longer reaches the form there is no new position and the highlight goes away.
	if (key == WKEY_NONE)
		lastMouseOverPosition = std::make_pair(psContext->mx - x(), psContext->my - y());
	return W_FORM::findMouseTargetRecursive(psContext, key, wasPressed);
}

void OptionsForm::run(W_CONTEXT *)
{
	std::shared_ptr<OptionsRowWidgetBase> row;
	// While an edit holds a row, that row stays current wherever the mouse is.
	if (currentCapturedEditingRow)
	{
		row = currentCapturedEditingRow;
	}
	else if (lastMouseOverPosition)
	{
		const auto [mx, my] = *lastMouseOverPosition;
		lastMouseOverPosition.reset();
		// Only over the rows: the side margins a narrower list leaves count as outside, as does anything left of
		// the list (a negative x compares as a large unsigned one).
		const Padding &padding = optionsList->getPadding();
		if (uint32_t(mx) >= padding.left && int64_t(uint32_t(mx)) <= int64_t(optionsList->width()) - padding.right)
		{
			// The rows are children of the list's scrolled view: compare screen positions.
			const int sy = absolutePosY() + my;
			for (size_t i = 0; i < optionsList->numItems(); ++i)
			{
				const auto &item = optionsList->item(i);
				const int top = item->absolutePosY();
				// The lower edge is excluded, so a point where two rows touch belongs to the
				// second one only.
				if (sy >= top && sy < top + item->height())
				{
					row = std::dynamic_pointer_cast<OptionsRowWidgetBase>(item);
					break;
				}
			}
		}
	}
	// Also called with no row when one was current before, so that it loses its highlight and its
	// help closes.
	if (row || currentMouseOverRow)
		handleMouseIsOverRow(row);
}

void OptionsForm::handleMouseIsOverRow(const std::shared_ptr<OptionsRowWidgetBase> &row)
{
	if (!row)
	{
		if (currentMouseOverRow)
			currentMouseOverRow->setIsHighlighted(false);
		currentMouseOverRow.reset();
		closeHelpPopover();
		return;
	}
	// Resting on one row does not rebuild the popover every frame. It also means that help closed
	// by an edit comes back only after the mouse has left the row and returned.
	if (row == currentMouseOverRow)
		return;
	if (currentMouseOverRow)
		currentMouseOverRow->setIsHighlighted(false);
	row->setIsHighlighted(true);
	auto optionRow = std::dynamic_pointer_cast<OptionRow>(row);
	auto it = optionRow ? optionDetailsMap.find(optionRow->optionId) : optionDetailsMap.end();
	// Section and padding rows are not OptionRows, so moving onto them closes the help of the
	// previous option.
	if (optionRow && !currentCapturedEditingRow && it != optionDetailsMap.end())
	{
		std::vector<OptionChoiceHelpDescription> choiceHelp;
		if (auto *changer =
		        dynamic_cast<OptionValueChangerInterface *>(it->second.valueChangerWrapper->wrappedWidget.get()))
			if (auto helps = changer->getChoiceHelpDescriptions())
				choiceHelp = *helps;
		openHelpPopover(it->second.optionInfo, choiceHelp, optionRow->wrapper());
	}
	else
	{
		closeHelpPopover();
	}
	currentMouseOverRow = row;
}

void OptionsForm::openHelpPopover(const OptionInfo &info, const std::vector<OptionChoiceHelpDescription> &choiceHelp,
                                  const std::shared_ptr<WIDGET> &anchor)
{
	// Closing first keeps at most one popover open, and leaves none when the new option has
	// nothing to show.
	closeHelpPopover();
	auto help = VxHelpPopoverWidget::make(info, choiceHelp, 240, font_small);
	if (!help)
		return;
	currentHelpPopover = PopoverWidget::makePopover(anchor, help, PopoverWidget::Style::NonInteractive,
	                                                PopoverWidget::Alignment::RightAligned, 0, 10);
}

// Returns false for an unknown id and then neither scrolls nor flashes. The flash is only a start
// time here; the row's display fades it out.
bool OptionsForm::jumpToSectionId(const std::string &sectionId)
{
	auto it = sectionDetailsMap.find(sectionId);
	if (it == sectionDetailsMap.end())
		return false;
	optionsList->scrollToItem(it->second.rowIndex);
	it->second.sectionRow->jumpHighlightStartTime = realTimeMs();
	return true;
}

bool OptionsForm::jumpToOptionId(const std::string &optionId)
{
	auto it = optionDetailsMap.find(optionId);
	if (it == optionDetailsMap.end())
		return false;
	return jumpToItemIdx(it->second.rowIndex, true);
}

bool OptionsForm::jumpToItemIdx(size_t itemIdx, bool flashRow)
{
	optionsList->scrollEnsureItemVisible(itemIdx);
	// rowAt gives null for section and padding rows, so those are scrolled to but do not flash.
	if (flashRow)
		if (auto row = rowAt(itemIdx))
			row->jumpHighlightStartTime = realTimeMs();
	return true;
}

// A width of 0 or less means no limit. The layout is redone at once, so the change shows without a
// resize.
void OptionsForm::setMaxListWidth(int32_t width)
{
	maxListWidth = width;
	geometryChanged();
}

std::vector<OptionsSection> OptionsForm::getSectionInfos() const
{
	std::vector<OptionsSection> sections;
	// The map has no order of its own, so sectionOrder supplies the order of adding. at() finds
	// every id, since an id is recorded only after its entry was inserted.
	for (const auto &id : sectionOrder)
		sections.push_back(sectionDetailsMap.at(id).section);
	return sections;
}

std::shared_ptr<WIDGET> OptionsForm::valueWidget(const std::string &optionId) const
{
	auto it = optionDetailsMap.find(optionId);
	return it == optionDetailsMap.end() ? nullptr : it->second.valueChangerWrapper->wrappedWidget;
}

std::shared_ptr<OptionRow> OptionsForm::optionRow(const std::string &optionId) const
{
	auto it = optionDetailsMap.find(optionId);
	return it == optionDetailsMap.end() ? nullptr : rowAt(it->second.rowIndex);
}

void OptionsForm::geometryChanged()
{
	const int w = width(), h = height();
	// Centres a narrower list by padding both sides: a form 600 wide with a limit of 400 gets 100
	// on each side. run() reads the same padding to decide whether the mouse is over the rows.
	const uint32_t side = maxListWidth > 0 && w > maxListWidth ? uint32_t((w - maxListWidth) / 2) : 0;
	optionsList->setPadding(Padding{0, side, 0, side});
	// The list is no taller than its content or the form, and at least 1 pixel high.
	optionsList->setGeometry(VxRect{0, 0, w, std::max(std::min(h, optionsList->idealHeight()), 1)});
}

void OptionsForm::screenSizeDidChange(int oldWidth, int oldHeight, int newWidth, int newHeight)
{
	// Values are refreshed only if the owner asked for it through
	// setRefreshOptionsOnScreenSizeChange, and before the base class handles the new size.
	if (refreshOptionsOnScreenSizeChange)
		refreshOptions(true);
	W_FORM::screenSizeDidChange(oldWidth, oldHeight, newWidth, newHeight);
}

int32_t OptionsForm::idealWidth()
{
	return optionsList->idealWidth();
}

int32_t OptionsForm::idealHeight()
{
	return optionsList->idealHeight();
}

// Widgets of the campaign start options form: dropdown items with a description line, the start button, row
// labels, text buttons, the information-button wrapper and the help panel.
#include "src/titleui/campaignwidgets.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/widget/paragraph.h"
#include "lib/widget/screen.h"
#include "lib/widget/scrollablelist.h"
#include "src/titleui/frontendwidgets.h"
#include "src/titleui/widgets/frontendimagebutton.h"
#include "src/titleui/widgets/gamebrowserform.h"
#include "src/titleui/widgets/optionsform.h"

#include <algorithm>

// ---- two-line dropdown item

std::shared_ptr<VxCampaignOptionButton> VxCampaignOptionButton::make()
{
	// Unlike the other widgets here, it needs no initialize step, as its texts come later through
	// setString and setDescription.
	return std::make_shared<VxCampaignOptionButton>();
}

void VxCampaignOptionButton::setDescription(const VxString &text)
{
	descriptionText.setText(text, descriptionFont);
	recalcIdealWidth();
}

void VxCampaignOptionButton::setString(VxString text)
{
	// The base class must store the text first, because recalcIdealWidth measures the stored text.
	W_BUTTON::setString(std::move(text));
	recalcIdealWidth();
}

void VxCampaignOptionButton::recalcIdealWidth()
{
	// The wider of the two lines decides: a title of 80 over a description of 120 gives 120 plus
	// the padding on both sides.
	idealWidthCache = 2 * paddingX + std::max(iV_MeasureTextWidth(text, fontId), descriptionText.width());
}

int32_t VxCampaignOptionButton::idealHeight()
{
	// Counts the description line even when it is empty, so items with and without one are equally
	// high.
	return iV_FontLineHeight(fontId) + 2 * paddingY + lineSpacing + iV_FontLineHeight(descriptionFont);
}

void VxCampaignOptionButton::display(int xOffset, int yOffset)
{
	const int left = xOffset + x(), top = yOffset + y(), w = width();
	const bool disabled = (state & WBUT_DISABLED) != 0;
	const bool highlighted = !disabled && isMouseOverWidget();
	const VxString title = text;
	const int room = w - 2 * paddingX;
	// Fitting the title means measuring it, so the result is kept and worked out again only when
	// the width or the title changes. A font of font_count, which is no real font, means that
	// nothing has been fitted yet.
	if (titleTextFont == font_count || lastLayoutWidth != w || titleTextString != title)
	{
		titleTextFont = fitTextToWidth(titleText, title, fontId, room);
		titleTextString = title;
		lastLayoutWidth = w;
	}
	PIELIGHT colour = highlighted ? pal_Colours[16] : pal_Colours[17];
	if (disabled)
		colour = halfAlpha(colour);
	const int textX = left + paddingX;
	drawTextCutToWidth(titleText, titleTextFont, textX, top + paddingY - titleText.aboveBase(), room, colour);
	// Placed by the line size of the fitted title, so the description moves up when the title had
	// to take a smaller font.
	drawTextCutToWidth(descriptionText, descriptionFont, textX,
	                   top + paddingY + titleText.lineSize() + lineSpacing - descriptionText.aboveBase(), room,
	                   colour);
}

// ---- start button

std::shared_ptr<CampaignStartButton> CampaignStartButton::make()
{
	auto button = std::make_shared<CampaignStartButton>();
	button->initialize();
	return button;
}

void CampaignStartButton::initialize()
{
	setString(_("Start Game"));
	fontId = font_large;
	// Measured after the text and font are set, since it depends on both. The extra 10 leaves 5 on
	// each side of the text.
	setGeometry(0, 0, iV_MeasureTextWidth(text, fontId) + 10, iV_FontLineHeight(fontId) + 10);
}

void CampaignStartButton::display(int xOffset, int yOffset)
{
	const int left = xOffset + x(), top = yOffset + y(), w = width(), h = height();
	PIELIGHT background, border, textColour;
	// Tested first, so a disabled button shows neither hover nor pressed colours.
	if (state & WBUT_DISABLED)
	{
		background = halfAlpha(pal_Colours[95]);
		border = pal_Colours[18];
		textColour = halfAlpha(pal_Colours[18]);
	}
	else
	{
		border = (state & WBUT_HOVER) ? pal_Colours[16] : pal_Colours[17];
		background = (state & WBUT_DOWN_MASK) ? pal_RGBA(0, 0, 0, 150) : pal_Colours[95];
		textColour = pal_Colours[16];
	}
	pie_FillRectColour(float(left), float(top), float(left + w), float(top + h), background);
	pie_DrawBoxOutline(left, top, left + w, top + h, border, border);
	if (text.isEmpty())
		return;
	labelText.setText(text, fontId);
	// Centres the text both ways: in a button 40 high, a line of 20 gets 10 above and 10 below.
	// Subtracting aboveBase turns the top of the line into the position the text is drawn from.
	labelText.render(float(left + (w - labelText.width()) / 2),
	                 float(top + (h - labelText.lineSize()) / 2 - labelText.aboveBase()), textColour);
}

// ---- row label

void VXOptionTitleLabel::setString(VxString newText)
{
	text = newText.toStdString();
	labelText.setText(VxString::fromUtf8(text), font_regular);
}

std::string VXOptionTitleLabel::getTip()
{
	// Offers the full text as a tip only when the label was cut off. The flag comes from the last
	// display call, so it reflects the width at that time.
	return isTruncated ? text : std::string();
}

int32_t VXOptionTitleLabel::idealWidth()
{
	return labelText.width();
}

void VXOptionTitleLabel::display(int xOffset, int yOffset)
{
	const int left = xOffset + x(), top = yOffset + y();
	isTruncated = width() < labelText.width();
	drawTextCutToWidth(labelText, font_regular, left, top + textOffsetY - labelText.aboveBase(), width(),
	                   pal_Colours[17]);
}

std::shared_ptr<VXOptionTitleLabel> makeOptionTitleLabel(const std::string &text)
{
	auto label = std::make_shared<VXOptionTitleLabel>();
	label->setString(VxString::fromUtf8(text));
	label->setGeometry(0, 0, label->idealWidth(), iV_FontLineHeight(font_regular_bold));
	return label;
}

std::shared_ptr<W_BUTTON> makeCampaignUITextButton(uint32_t id, const std::string &text, uint32_t style,
                                                   std::optional<unsigned> minimumWidth)
{
	// A missing minimum width becomes 0, which leaves the width to the text.
	auto button = makeTextButton(id, text, style, font_regular_bold, 28, minimumWidth.value_or(0));
	button->setGeometry(0, 0, button->width(), 28);
	return button;
}

// ---- information-button wrapper

std::shared_ptr<WidgetInfoButtonWrapper> WidgetInfoButtonWrapper::make(const std::shared_ptr<WIDGET> &widget)
{
	auto wrapper = std::make_shared<WidgetInfoButtonWrapper>();
	wrapper->initialize(widget);
	return wrapper;
}

void WidgetInfoButtonWrapper::initialize(const std::shared_ptr<WIDGET> &widget)
{
	wrapped = widget;
	info = VxInfoButton::make();
	info->setImageDimensions(infoButtonSize);
	attach(info);
	// Shown once setInfoClickHandler receives a handler that isn't empty.
	info->show(false);
	// The wrapper holds the button and the button holds this handler, so a strong pointer here
	// would keep all of them alive.
	std::weak_ptr<WidgetInfoButtonWrapper> weakSelf =
	    std::static_pointer_cast<WidgetInfoButtonWrapper>(shared_from_this());
	info->addOnClickHandler([weakSelf](W_BUTTON &) {
		auto strongSelf = weakSelf.lock();
		ASSERT_OR_RETURN(, strongSelf != nullptr, "No parent?");
		if (strongSelf->onInfoClick)
			strongSelf->onInfoClick();
	});
	attach(wrapped);
}

void WidgetInfoButtonWrapper::setInfoClickHandler(std::function<void()> handler)
{
	onInfoClick = std::move(handler);
	info->show(static_cast<bool>(onInfoClick));
}

void WidgetInfoButtonWrapper::geometryChanged()
{
	const int w = width(), h = height();
	// Must be set before the wrapped widget, whose width is worked out from this button's. With a
	// size of 16, a spacing of 10 and w = 300, the button covers 274 to 300, which makes it 26
	// wide, and the wrapped widget gets 300 - 26 - 10 = 264. The max in the next call stops a
	// narrow wrapper from giving a negative width.
	info->setGeometry(VxRect{w - infoButtonSize - spacing, 0, w, h});
	wrapped->setGeometry(VxRect{0, 0, std::max(0, w - info->width() - spacing), h});
}

int32_t WidgetInfoButtonWrapper::idealWidth()
{
	return wrapped->idealWidth() + spacing + info->idealWidth();
}

int32_t WidgetInfoButtonWrapper::idealHeight()
{
	return wrapped->idealHeight();
}

// ---- help panel

void displayCampaignPanelBackground(int x0, int y0, int x1, int y1)
{
	PIELIGHT fill = pal_Colours[95];
	// Raises the alpha to at least 220 of 255, so that what lies behind hardly shows through the
	// text. A palette alpha of 100 becomes 220, while 240 stays.
	fill.a = std::max<uint8_t>(fill.a, 220);
	pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), fill);
	const PIELIGHT frame = pal_RGBA(255, 255, 255, 175);
	pie_DrawBoxOutline(x0, y0, x1, y1, frame, frame);
}

std::shared_ptr<W_LABEL> makeCampaignPanelTitle(const std::string &text, int padding)
{
	auto title = std::make_shared<W_LABEL>();
	title->fontID = font_regular_bold;
	title->fontColour = pal_Colours[17];
	title->setString(VxString::fromUtf8(text));
	title->setTransparentToMouse(true);
	// Comes last because the width is measured from the text and font set above.
	title->setGeometry(padding, padding, title->getMaxLineWidth(), iV_FontLineHeight(font_regular_bold));
	return title;
}

std::shared_ptr<VxFrontendImageButton> makeCampaignPanelCloseButton(const std::function<void()> &onClose)
{
	auto close = VxFrontendImageButton::make(std::nullopt);
	close->setString(_("Close"));
	// Closing may destroy the panel along with this button, so the callback is queued and not run
	// inside the click. The callback is copied into the handler and called untested; both panels
	// create this button only when they were given one.
	close->addOnClickHandler([onClose](W_BUTTON &) { widgDeferTask([onClose] { onClose(); }); });
	return close;
}

// Fits the list to its content without letting it pass the bottom padding, and leaves its y alone.
// With a panel 400 high, the list at 56 and a padding of 20, there is room for 324: content of 150
// gets 150, content of 500 gets 324 and scrolls. A panel too small to hold anything leaves the
// list as it was.
void layOutCampaignPanel(WIDGET &panel, ScrollableListWidget &list, int padding)
{
	const int w = panel.width(), h = panel.height();
	const int room = h - list.y() - padding;
	if (w - 2 * padding > 1 && room > 1)
	{
		const int listHeight = std::min(room, list.idealHeight());
		list.setGeometry(padding, list.y(), w - 2 * padding, listHeight);
	}
}

std::shared_ptr<VxCampaignHelpPanel> VxCampaignHelpPanel::make(const OptionInfo &option,
                                                               const std::vector<OptionChoiceHelpDescription> &choices,
                                                               int width, const std::function<void()> &onClose)
{
	auto panel = std::make_shared<VxCampaignHelpPanel>();
	panel->initialize(option, choices, width, onClose);
	return panel;
}

void VxCampaignHelpPanel::initialize(const OptionInfo &option, const std::vector<OptionChoiceHelpDescription> &choices,
                                     int width, const std::function<void()> &onClose)
{
	const int p = padding;
	title = makeCampaignPanelTitle(_("About Balance Options"), p);
	attach(title);
	if (onClose)
	{
		close = makeCampaignPanelCloseButton(onClose);
		attach(close);
	}
	list = ScrollableListWidget::make();
	list->setItemSpacing(10);
	list->setExpandWhenScrollbarInvisible(false);
	const int listTop = title->y() + title->height() + p;
	// Only the position is final; the height of 100 lasts until geometryChanged runs.
	list->setGeometry(VxRect{p, listTop, std::max(p, width - p), listTop + 100});
	attach(list);
	// A null paragraph means there was no help text at all, and the list then stays empty.
	if (auto paragraph = buildParagraph(option, choices, width - 2 * p))
	{
		paragraph->setGeometry(0, 0, list->width(), 20);
		list->addItem(paragraph);
	}
}

// Joins the option's help and the help of its choices into one text. With help "A" and the choices
// X with "b" and Y with none, the result is "A", a blank line and "X: b"; Y is left out together
// with its name.
std::shared_ptr<Paragraph> VxCampaignHelpPanel::buildParagraph(const OptionInfo &option,
                                                               const std::vector<OptionChoiceHelpDescription> &choices,
                                                               int width)
{
	auto paragraph = std::make_shared<Paragraph>();
	paragraph->setGeometry(0, 0, width, 20);
	paragraph->setFontColor(pal_Colours[16]);
	const iV_fonts regular = font_regular, emphasis = font_regular_bold;
	paragraph->setFont(regular);
	bool added = false;
	const std::string help = option.getTranslatedHelpDescription();
	if (!help.empty())
	{
		paragraph->addText(help);
		added = true;
	}
	for (const auto &choice : choices)
	{
		if (choice.helpDescription.empty())
			continue;
		// Puts the gap between two parts only, so the text doesn't begin with blank lines when the
		// option has no help of its own.
		if (added)
			paragraph->addText("\n \n");
		if (!choice.displayName.empty())
		{
			paragraph->setFont(emphasis);
			paragraph->addText(choice.displayName + ": ");
			// The font applies to text added from here on, so it is switched back before the
			// description; only the name and its colon are bold.
			paragraph->setFont(regular);
		}
		paragraph->addText(choice.helpDescription);
		added = true;
	}
	return added ? paragraph : nullptr;
}

void VxCampaignHelpPanel::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y();
	displayCampaignPanelBackground(x0, y0, x0 + width(), y0 + height());
}

void VxCampaignHelpPanel::geometryChanged()
{
	// Skips sizes too small to lay out, such as those before the panel has been given its real
	// one.
	if (width() <= 1 || height() <= 1)
		return;
	layOutCampaignPanel(*this, *list, padding);
	if (close)
	{
		const int w = close->idealWidth();
		close->setGeometry(width() - padding - w, padding, w, close->idealHeight());
	}
}

int32_t VxCampaignHelpPanel::idealHeight()
{
	// Follows the list's present height, so it shrinks or grows with the last layout.
	return list->y() + list->height() + padding;
}

// The options browser and its tab strips.
#include "src/titleui/options/optionsforms.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/notbuilt.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/widget/screen.h"

#include <physfs.h>

#include <algorithm>

namespace
{
std::string translated(const std::string &text)
{
	return text.empty() ? std::string() : std::string(gettext(text.c_str()));
}
}

// ---- tabs

void VxClippableButton::setString(std::string text)
{
	W_BUTTON::setString(std::move(text));
	cachedTextWidth.reset();
}

int32_t VxClippableButton::idealWidth()
{
	if (!cachedTextWidth)
		cachedTextWidth = iV_MeasureTextWidth(VxString::fromUtf8(pText), font);
	return *cachedTextWidth + 2 * paddingX;
}

int32_t VxClippableButton::idealHeight()
{
	return iV_FontLineHeight(font) + 2 * paddingY;
}

void VxClippableButton::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + width(), y1 = y0 + height();
	const unsigned s = getState();
	const bool down = (s & (WBUT_LOCK | WBUT_CLICKLOCK | WBUT_PRESSED)) != 0;
	const bool highlighted = (s & WBUT_HOVER) != 0;
	if (down || highlighted)
	{
		PIELIGHT fill = down ? pal_Colours[31] : pal_Colours[62];
		if (!down)
			fill.a = uint8_t(fill.a / 2);
		pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), fill);
	}
	textCache.setText(VxString::fromUtf8(pText), font);
	const int tx = x0 + (width() - textCache.width()) / 2;
	const int ty = y0 + (height() - textCache.lineSize()) / 2 - textCache.aboveBase();
	textCache.render(float(tx), float(ty), (s & WBUT_DISABLED) ? pal_Colours[17] : pal_Colours[16]);
}

std::shared_ptr<HorizontalButtonsWidget> HorizontalButtonsWidget::make(
    std::function<void(const std::string &)> onSelectForm, iV_fonts font, bool lockSelectedButton, int buttonPaddingX,
    int buttonPaddingY)
{
	auto strip = std::make_shared<HorizontalButtonsWidget>();
	strip->onSelectForm = std::move(onSelectForm);
	strip->font = font;
	strip->lockSelectedButton = lockSelectedButton;
	strip->buttonPaddingX = buttonPaddingX;
	strip->buttonPaddingY = buttonPaddingY;
	return strip;
}

void HorizontalButtonsWidget::addButton(const std::string &untranslatedTitle)
{
	auto button = std::make_shared<VxClippableButton>();
	button->font = font;
	button->FontID = font;
	button->paddingX = buttonPaddingX;
	button->paddingY = buttonPaddingY;
	button->setString(translated(untranslatedTitle));
	const size_t index = tabButtons.size();
	std::weak_ptr<HorizontalButtonsWidget> weakSelf = std::static_pointer_cast<HorizontalButtonsWidget>(shared_from_this());
	button->addOnClickHandler([weakSelf, index](W_BUTTON &) {
		auto self = weakSelf.lock();
		if (self == nullptr)
		{
			ASSERT(false, "No self?");
			return;
		}
		self->selectItem(index);
	});
	optionsFormUntranslatedTitles.push_back(untranslatedTitle);
	tabButtons.push_back(button);
	attach(button);
	layout();
}

void HorizontalButtonsWidget::clear()
{
	for (const auto &button : tabButtons)
		detach(button);
	tabButtons.clear();
	optionsFormUntranslatedTitles.clear();
	selectedButton.reset();
}

bool HorizontalButtonsWidget::selectItem(size_t index)
{
	if (index >= tabButtons.size())
		return false;
	if (lockSelectedButton)
	{
		if (selectedButton && *selectedButton < tabButtons.size())
			tabButtons[*selectedButton]->setState(0);
		tabButtons[index]->setState(WBUT_LOCK);
	}
	selectedButton = index;
	if (onSelectForm)
		onSelectForm(optionsFormUntranslatedTitles[index]);
	return true;
}

void HorizontalButtonsWidget::informLanguageDidChange()
{
	for (size_t i = 0; i < tabButtons.size(); ++i)
		tabButtons[i]->setString(translated(optionsFormUntranslatedTitles[i]));
	layout();
}

int32_t HorizontalButtonsWidget::idealWidth()
{
	int32_t w = 2 * scrollButtonWidth;
	for (size_t i = 0; i < tabButtons.size(); ++i)
		w += tabButtons[i]->idealWidth() + (i > 0 ? buttonSpacing : 0);
	return w;
}

int32_t HorizontalButtonsWidget::idealHeight()
{
	int32_t h = 0;
	for (const auto &button : tabButtons)
		h = std::max(h, button->idealHeight());
	return h + 2 * outerVerticalPadding;
}

void HorizontalButtonsWidget::geometryChanged()
{
	layout();
}

void HorizontalButtonsWidget::layout()
{
	const int content = idealWidth();
	if (content > width() && width() > 1)
		VX_NOT_BUILT_YET("tab strip scrolling (arrows, dragging, wheel)");
	int x0 = std::max((width() - content) / 2, 0) + scrollButtonWidth;
	const int h = idealHeight() - 2 * outerVerticalPadding;
	for (const auto &button : tabButtons)
	{
		const int w = button->idealWidth();
		button->setGeometry(VxRect{x0, outerVerticalPadding, x0 + w, outerVerticalPadding + std::max(h, 1)});
		x0 += w + buttonSpacing;
	}
}

void HorizontalButtonsWidget::display(int xOffset, int yOffset)
{
	if (backgroundColour)
		pie_FillRectColour(float(xOffset + x()), float(yOffset + y()), float(xOffset + x() + width()),
		                   float(yOffset + y() + height()), *backgroundColour);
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
	modeSwitcher = HorizontalButtonsWidget::make(
	    [weakSelf](const std::string &title) {
		    auto self = weakSelf.lock();
		    if (self == nullptr)
		    {
			    ASSERT(false, "No self?");
			    return;
		    }
		    self->displayOptionsForm(title);
	    },
	    font_medium_bold, true, 12, 7);
	modeSwitcher->setButtonSpacing(3);
	modeSwitcher->setOuterVerticalPadding(7);
	attach(modeSwitcher);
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
	button->FontID = font_small;
	button->paddingX = 6;
	button->paddingY = 6;
	button->setString(_("Open Configuration Directory"));
	openConfigDirButton = button;
	attach(openConfigDirButton);
	openConfigDirButton->setGeometry(0, 0, std::max(button->idealWidth(), 1), iV_FontLineHeight(font_small) + 8);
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
			(void)PHYSFS_getWriteDir();
			VX_NOT_BUILT_YET("openFolderInDefaultFileManager");
		});
	});
}

std::shared_ptr<OptionsForm> OptionsBrowserForm::currentForm() const
{
	if (!currentOptionsForm || *currentOptionsForm >= optionsForms.size())
		return nullptr;
	return optionsForms[*currentOptionsForm].form;
}

std::optional<OptionsBrowserForm::Modes> OptionsBrowserForm::currentMode() const
{
	if (!currentOptionsForm)
		return std::nullopt;
	return optionsForms[*currentOptionsForm].mode;
}

void OptionsBrowserForm::addOptionsForm(Modes mode, const std::function<std::shared_ptr<OptionsForm>()> &factory,
                                        const std::string &untranslatedTitle)
{
	modeSwitcher->addButton(untranslatedTitle);
	optionsForms.push_back(OptionsFormEntry{mode, untranslatedTitle, factory, nullptr});
	if (!currentOptionsForm)
		modeSwitcher->selectItem(0);
	geometryChanged();
}

bool OptionsBrowserForm::switchToOptionsForm(Modes mode)
{
	for (size_t i = 0; i < optionsForms.size(); ++i)
		if (optionsForms[i].mode == mode)
			return modeSwitcher->selectItem(i);
	return false;
}

bool OptionsBrowserForm::displayOptionsForm(const std::string &untranslatedTitle)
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
	if (auto shown = currentForm())
		detach(shown);
	currentOptionsForm = index;
	OptionsFormEntry &entry = optionsForms[index];
	if (!entry.form)
	{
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
		entry.form->screenSizeDidChange(sw, sh, sw, sh);
		entry.form->refreshOptions(true);
	}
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
	sectionSwitcher->show(!sections.empty());
}

void OptionsBrowserForm::informLanguageDidChange()
{
	modeSwitcher->informLanguageDidChange();
	sectionSwitcher->informLanguageDidChange();
	openConfigDirButton->setString(_("Open Configuration Directory"));
	geometryChanged();
}

void OptionsBrowserForm::geometryChanged()
{
	const int w = width(), h = height();
	int left = 0, available = w;
	if (topLeftWidget)
	{
		topLeftWidget->setGeometry(0, 0, std::max(topLeftWidget->idealWidth(), 1),
		                           std::max(topLeftWidget->idealHeight(), 1));
		left = topLeftWidget->geometry().x1;
		available = w - left;
	}
	const int sw = std::min(available, modeSwitcher->idealWidth());
	const int sx = std::max(left, (available - sw) / 2);
	modeSwitcher->setGeometry(
	    VxRect{sx, modeSwitcherTop, sx + std::max(sw, 1), modeSwitcherTop + std::max(modeSwitcher->idealHeight(), 1)});
	if (openConfigDirButton)
		openConfigDirButton->setGeometry(VxRect{bottomButtonLeft, h - openConfigDirButton->idealHeight() - 1,
		                                        bottomButtonLeft + openConfigDirButton->idealWidth(), h - 1});
	positionCurrentOptionsForm();
}

void OptionsBrowserForm::positionCurrentOptionsForm()
{
	int y = modeSwitcher->geometry().y1;
	const int w = width();
	if (sectionSwitcher->visible())
	{
		sectionSwitcher->setGeometry(VxRect{0, y, std::max(w, 1), y + std::max(sectionSwitcher->idealHeight(), 1)});
		y = sectionSwitcher->geometry().y1;
	}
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
	form->setGeometry(VxRect{5, y + formTopGap, std::max(w - 5, 6), std::max(bottom - formBottomGap, y + formTopGap + 1)});
}

int32_t OptionsBrowserForm::idealWidth()
{
	return std::max(640, maxListWidth);
}

int32_t OptionsBrowserForm::idealHeight()
{
	return std::max(340, formBottomGap + modeSwitcherTop + modeSwitcher->idealHeight() + formTopGap) + 300;
}

void OptionsBrowserForm::display(int xOffset, int yOffset)
{
	const float x0 = float(xOffset + x()), y0 = float(yOffset + y());
	const float x1 = x0 + float(width()), y1 = y0 + float(height());
	pie_FillRectColour(x0, y0, x1, y1, pal_RGBA(150, 150, 150, 50));
	pie_FillRectColour(x0, y0, x1, y1, pal_RGBA(0, 0, 0, 70));
	pie_FillRectColour(x0, y0, x1, y1, pal_Colours[95]);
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
	browser->configDirButton()->show(!inGame);
	std::weak_ptr<OptionsBrowserForm> weakBrowser = browser;
	browser->addOptionsForm(
	    OptionsBrowserForm::Interface,
	    [inGame, weakBrowser] {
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
	if (!inGame)
		browser->addOptionsForm(OptionsBrowserForm::Defaults, makeDefaultsOptionsForm, "Defaults");
	browser->addOptionsForm(OptionsBrowserForm::Graphics, makeGraphicsOptionsForm, "Graphics");
	browser->addOptionsForm(OptionsBrowserForm::Audio, makeAudioOptionsForm, "Audio");
	browser->addOptionsForm(OptionsBrowserForm::Controls, makeControlsOptionsForm, "Controls");
	browser->addOptionsForm(OptionsBrowserForm::Window, makeWindowOptionsForm, "Window");
	return browser;
}

// The options browser: page tabs, the section tabs of the page on show, the page's options form and the
// configuration-folder button; and the tab strip it is made of.
#pragma once

#include "src/titleui/widgets/optionsform.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ClipRectWidget;

// A tab: a button that draws its own background and text, also partly, cut by the strip's clip rectangle. Its
// rendered text is made when drawn and released 100 ms after it was last used.
class VxClippableButton : public W_BUTTON
{
public:
	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;
	void displayRecursive(const WidgetGraphicsContext &context) override;
	void setString(VxString text) override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	bool holdsRenderedText() const { return textCache != nullptr; }

	iV_fonts font = font_regular;
	int paddingX = 15, paddingY = 10;

private:
	void displayImpl(int xOffset, int yOffset, std::optional<VxRect> clip);
	VxText &renderedText();

	VxString text;
	iV_fonts textFont = font_regular;
	std::optional<int> cachedTextWidth;
	std::unique_ptr<VxText> textCache;
	uint32_t textCacheExpiry = 0;
	// Milliseconds the rendered text is kept after its last use.
	uint32_t textCacheDuration = 100;
};

// An arrow at one end of a tab strip.
class HorizontalScrollButton : public W_BUTTON
{
public:
	static std::shared_ptr<HorizontalScrollButton> make(const std::string &text, iV_fonts font);
	void display(int xOffset, int yOffset) override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

private:
	VxText arrowText;
	int paddingX = 5, paddingY = 5;
};

// A strip of text tabs that reports a chosen tab by its untranslated title. When the tabs do not fit it scrolls
// sideways with its arrows, by dragging and with the horizontal wheel; the strip takes the mouse itself and hands
// highlights, presses and releases to the tab under it, so a drag never selects a tab.
class HorizontalButtonsWidget : public WIDGET
{
public:
	HorizontalButtonsWidget() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<HorizontalButtonsWidget> make(std::function<void(const std::string &)> onSelectForm,
	                                                     iV_fonts font, bool lockSelectedButton, int buttonPaddingX,
	                                                     int buttonPaddingY);
	void addButton(const std::string &untranslatedTitle);
	void clear();
	bool selectItem(size_t index);
	std::optional<size_t> selectedIndex() const { return selectedButton; }
	const std::vector<std::shared_ptr<VxClippableButton>> &tabs() const { return tabButtons; }
	const std::shared_ptr<HorizontalScrollButton> &leftArrow() const { return scrollLeftButton; }
	const std::shared_ptr<HorizontalScrollButton> &rightArrow() const { return scrollRightButton; }
	int currentScrollOffset() const { return scrollOffset; }
	void informLanguageDidChange();
	void scrollEnsureButtonVisible(size_t index);
	void setButtonSpacing(int spacing)
	{
		buttonSpacing = spacing;
		layoutDirty = true;
	}
	void setOuterVerticalPadding(int padding)
	{
		outerVerticalPadding = padding;
		layoutDirty = true;
	}
	void setBackgroundColour(PIELIGHT colour) { backgroundColour = colour; }

	bool capturesMouseDrag(WIDGET_KEY) override { return true; }
	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void highlightLost() override;
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override { layoutDirty = true; }
	void mouseDragged(WIDGET_KEY key, W_CONTEXT *pressContext, W_CONTEXT *currentContext) override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	std::shared_ptr<WIDGET> findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed) override;
	void displayRecursive(const WidgetGraphicsContext &context) override;

private:
	void initialize();
	// Places the tabs side by side in the clip widget and measures the content.
	void resizeChildren();
	void updateLayout();
	void setScrollOffset(int offset);
	void updateScrollButtonsState();
	std::shared_ptr<WIDGET> processInternalButtonOver(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed);

	std::function<void(const std::string &)> onSelectForm;
	iV_fonts font = font_regular;
	bool lockSelectedButton = false;
	int buttonPaddingX = 0, buttonPaddingY = 0, outerVerticalPadding = 0, buttonSpacing = 0;
	std::optional<PIELIGHT> backgroundColour;
	std::vector<std::string> optionsFormUntranslatedTitles;
	std::shared_ptr<ClipRectWidget> clipWidget;
	std::vector<std::shared_ptr<VxClippableButton>> tabButtons;
	std::optional<size_t> selectedButton;
	std::shared_ptr<WIDGET> mouseOverButton;
	std::shared_ptr<HorizontalScrollButton> scrollLeftButton, scrollRightButton;
	int contentWidth = 0;
	int maxButtonHeight = 0;
	int scrollButtonWidth = 28;
	int scrollOffset = 0;
	std::optional<int> dragStartScrollOffset;
	bool isDragging = false;
	bool layoutDirty = true;
};

class OptionsBrowserForm : public WIDGET
{
public:
	enum Modes
	{
		Interface = 0,
		Defaults = 1,
		Graphics = 2,
		Audio = 3,
		Controls = 4,
		Window = 5,
	};
	OptionsBrowserForm() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<OptionsBrowserForm> make(const std::shared_ptr<WIDGET> &topLeftWidget);
	void addOptionsForm(Modes mode, const std::function<std::shared_ptr<OptionsForm>()> &factory,
	                    const VxString &untranslatedTitle);
	bool switchToOptionsForm(Modes mode);
	void displayOptionsForm(size_t index);
	bool displayOptionsForm(const VxString &untranslatedTitle);
	void informLanguageDidChange();
	// The page on show; null when none is.
	std::shared_ptr<OptionsForm> currentForm() const;
	std::optional<Modes> currentMode() const;
	size_t numPages() const { return optionsForms.size(); }
	const std::shared_ptr<HorizontalButtonsWidget> &pageTabs() const { return modeSwitcher; }
	const std::shared_ptr<W_BUTTON> &configDirButton() const { return openConfigDirButton; }

	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

private:
	struct OptionsFormEntry
	{
		Modes mode;
		VxString untranslatedTitle;
		std::function<std::shared_ptr<OptionsForm>()> factory;
		std::shared_ptr<OptionsForm> form;
	};
	void initialize(const std::shared_ptr<WIDGET> &topLeftWidget);
	void updateSectionSwitcher();
	void positionCurrentOptionsForm();

	std::vector<OptionsFormEntry> optionsForms;
	std::optional<size_t> currentOptionsForm;
	std::shared_ptr<WIDGET> topLeftWidget;
	std::shared_ptr<HorizontalButtonsWidget> modeSwitcher;
	std::shared_ptr<HorizontalButtonsWidget> sectionSwitcher;
	std::shared_ptr<W_BUTTON> openConfigDirButton;
	int maxListWidth = 450;
	int formTopGap = 10, modeSwitcherTop = 0, bottomButtonLeft = 10, formBottomGap = 20;
};

std::shared_ptr<OptionsBrowserForm> createOptionsBrowser(bool inGame, const std::shared_ptr<WIDGET> &topLeftWidget);

// The pages.
std::shared_ptr<OptionsForm> makeInterfaceOptionsForm(bool inGame, const std::function<void()> &onLanguageChanged);
std::shared_ptr<OptionsForm> makeDefaultsOptionsForm();
std::shared_ptr<OptionsForm> makeGraphicsOptionsForm();
std::shared_ptr<OptionsForm> makeAudioOptionsForm();
std::shared_ptr<OptionsForm> makeControlsOptionsForm();
std::shared_ptr<OptionsForm> makeWindowOptionsForm();

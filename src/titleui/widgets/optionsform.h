// The option-form framework: option descriptors, the value-changer interface the value widgets implement, the
// one-line choice display, the rows, the help popover and the scrollable form of sections and option rows.
#pragma once

#include "lib/ivis_opengl/textdraw.h"
#include "lib/widget/widget.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class ScrollableListWidget;
class PopoverWidget;
struct AtlasImageDef;

class OptionInfo
{
public:
	struct AvailabilityResult
	{
		bool available = true;
		std::string unavailabilityReason; // translated
	};
	using AvailabilityCondition = std::function<AvailabilityResult(const OptionInfo &)>;

	OptionInfo(std::string optionId, std::string displayName, std::string helpDescription);
	OptionInfo &addAvailabilityCondition(const AvailabilityCondition &condition);
	OptionInfo &setRequiresRestart(bool requiresRestart);
	std::string getTranslatedHelpDescription() const;
	// Every condition's result, in order.
	std::vector<AvailabilityResult> getAvailabilityResults() const;
	// Whether every condition allows a change; stops at the first that does not.
	bool isAvailable() const;

	std::string optionId;
	std::string displayName;     // untranslated
	std::string helpDescription; // untranslated
	std::vector<AvailabilityCondition> availabilityConditions;
	bool requiresRestart = false;
};

class OptionsSection
{
public:
	OptionsSection(std::string sectionId, std::string auxiliaryText)
	    : id(std::move(sectionId)), auxiliaryText(std::move(auxiliaryText))
	{
	}
	const std::string &sectionId() const { return id; }

private:
	std::string id; // the untranslated title
public:
	std::string auxiliaryText;
};

struct OptionChoiceHelpDescription
{
	std::string displayName;
	std::string helpDescription;
};

// What the form needs of a value widget, which derives from its widget class first and from this second.
class OptionValueChangerInterface
{
public:
	virtual ~OptionValueChangerInterface() = default;
	virtual void update(bool force) = 0;
	virtual void informAvailable(bool isAvailable) = 0;
	virtual void addOnChangeHandler(std::function<void(WIDGET &)> handler) = 0;
	virtual void addStartingCapturedEditingHandler(std::function<void(WIDGET &)>) {}
	virtual void addEndingCapturedEditingHandler(std::function<void(WIDGET &)>) {}
	virtual std::optional<OptionChoiceHelpDescription> getHelpDescriptionForCurrentValue() { return std::nullopt; }
	virtual std::optional<std::vector<OptionChoiceHelpDescription>> getChoiceHelpDescriptions()
	{
		return std::nullopt;
	}
};

// Unavailable while a game runs.
OptionInfo::AvailabilityResult availableWhenNotInGame(const OptionInfo &);

// One line of text with an optional icon, stepped down to smaller fonts and then cut to fit.
class VxOptionsChoiceWidget : public WIDGET
{
public:
	explicit VxOptionsChoiceWidget(iV_fonts font);
	static std::shared_ptr<VxOptionsChoiceWidget> make(iV_fonts font);
	void setIcon(const AtlasImageDef *newIcon) { icon = newIcon; }
	void setDisabled(bool disabled) { isDisabled = disabled; }
	bool getDisabled() const { return isDisabled; }
	void setTextAlignment(VxTextAlignment align) { style = (style & ~3u) | (uint32_t(align) & 3u); }
	void setOwnerHighlighted(bool highlighted) { isOwnerHighlighted = highlighted; }
	bool getIsTruncated() const { return isTruncated; }
	iV_fonts drawnFont() const { return drawn; }

	std::string getTip() override { return isTruncated ? fullText : std::string(); }
	void highlight(W_CONTEXT *) override { isHighlighted = true; }
	void highlightLost() override { isHighlighted = false; }
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	VxString getString() const override { return VxString::fromUtf8(fullText); }
	void setString(VxString text) override;
	void screenSizeDidChange(int oldWidth, int oldHeight, int newWidth, int newHeight) override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	void run(W_CONTEXT *psContext) override;
	bool holdsRenderedText() const { return rendered != nullptr; }

	PIELIGHT highlightBackgroundColor;
	int horizontalPadding = 10;
	int iconSpacing = 5;
	int verticalPadding = 5;

protected:
	bool isHighlighted = false;
	bool isDisabled = false;

private:
	void setDrawn(const std::string &text, iV_fonts font);
	int measuredWidth();
	// The rendered text, made when missing; it stays 100 ms after its last use.
	VxText &renderedText();

	std::string fullText;
	std::string drawnText;
	iV_fonts drawn;
	std::unique_ptr<VxText> rendered;
	uint32_t renderedExpiry = 0;
	std::optional<int> measured;
	iV_fonts baseFont;
	const AtlasImageDef *icon = nullptr;
	// Width and height at which the icon is drawn, fitted into the padded box at each geometry change.
	std::pair<int, int> iconDisplaySize{0, 0};
	int lastLayoutWidth = 0;
	bool isOwnerHighlighted = false;
	bool isTruncated = false;
};

class VxClickableOptionsChoiceWidget : public VxOptionsChoiceWidget
{
public:
	using OnClick = std::function<void(VxClickableOptionsChoiceWidget &, WIDGET_KEY)>;
	using VxOptionsChoiceWidget::VxOptionsChoiceWidget;
	static std::shared_ptr<VxClickableOptionsChoiceWidget> make(iV_fonts font);
	// An entry of a pop-up menu, sized to its text: a click calls onClick (none: a heading that does nothing).
	static std::shared_ptr<VxClickableOptionsChoiceWidget> makeMenuItem(const std::string &text,
	                                                                    const std::function<void(WIDGET_KEY)> &onClick,
	                                                                    bool disabled, iV_fonts font, VxTextAlignment alignment);
	void addOnClickHandler(const OnClick &handler) { onClickHandlers.push_back(handler); }
	void clicked(W_CONTEXT *, WIDGET_KEY key) override;
	void released(W_CONTEXT *, WIDGET_KEY key) override;
	void highlightLost() override;

private:
	bool clickArmed = false;
	std::vector<OnClick> onClickHandlers;
};

class OptionsRowWidgetBase : public WIDGET
{
public:
	OptionsRowWidgetBase() : WIDGET(WIDG_UNSPECIFIED) {}
	virtual void setIsHighlighted(bool) {}
};

class OptionsPaddingRow : public OptionsRowWidgetBase
{
public:
	static std::shared_ptr<OptionsPaddingRow> make(int32_t height);
	int32_t idealWidth() override { return 100; }
	int32_t idealHeight() override { return rowHeight; }

private:
	int32_t rowHeight = 0;
};

class OptionsSectionRow : public OptionsRowWidgetBase
{
public:
	static std::shared_ptr<OptionsSectionRow> make(const std::string &title);
	void setTitle(const std::string &title);
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

	bool showBottomBorder = false;
	std::optional<uint32_t> jumpHighlightStartTime;

private:
	std::shared_ptr<W_LABEL> titleLabel;
	int outerPaddingX = 1, outerPaddingY = 8, innerPaddingX = 4;
};

// Right-aligns the value widget at its ideal width; while the option is unavailable it covers it and takes the mouse.
class OptionsValueChangerWidgetWrapper : public W_FORM
{
public:
	void display(int, int) override {}
	void geometryChanged() override;
	int32_t idealWidth() override { return wrappedWidget ? wrappedWidget->idealWidth() : 0; }
	int32_t idealHeight() override { return wrappedWidget ? wrappedWidget->idealHeight() : 0; }
	void displayRecursive(const WidgetGraphicsContext &context) override;
	// Unavailable is the form's hidden-children state: the form's own drawing and mouse search skip the value
	// widget, so the mouse stops at the wrapper; the wrapper then draws the widget itself, covered.
	void setUnavailable(bool unavailable) { childrenSuppressed = unavailable; }
	bool unavailable() const { return childrenSuppressed; }

	std::shared_ptr<WIDGET> wrappedWidget;
};

class OptionRow : public OptionsRowWidgetBase
{
public:
	static std::shared_ptr<OptionRow> make(const std::string &optionId,
	                                       const std::shared_ptr<VxOptionsChoiceWidget> &optionNameWidget,
	                                       const std::shared_ptr<OptionsValueChangerWidgetWrapper> &wrapper,
	                                       int16_t indentLevel);
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	void setIsHighlighted(bool highlighted) override;
	bool highlighted() const { return isHighlighted; }
	const std::shared_ptr<OptionsValueChangerWidgetWrapper> &wrapper() const { return valueChangerWrapper; }

	std::string optionId;
	bool showBottomBorder = false;
	std::optional<uint32_t> jumpHighlightStartTime;

private:
	std::shared_ptr<VxOptionsChoiceWidget> optionNameWidget;
	std::shared_ptr<OptionsValueChangerWidgetWrapper> valueChangerWrapper;
	int16_t indentLevel = 0;
	bool isHighlighted = false;
	int outerPaddingX = 1, outerPaddingY = 0, columnSpacing = 6, indentWidth = 10, minColumnWidth = 100;
};

// The help text of one option: its help, the reasons it cannot be changed or its choices' help, the restart note.
class Paragraph;

class VxHelpPopoverWidget : public WIDGET
{
public:
	VxHelpPopoverWidget() : WIDGET(WIDG_UNSPECIFIED) {}
	// Empty when there is nothing to say.
	static std::shared_ptr<VxHelpPopoverWidget> make(const OptionInfo &optionInfo,
	                                                 const std::vector<OptionChoiceHelpDescription> &choiceHelp,
	                                                 int32_t maxWidth, iV_fonts font);
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	bool initialize(const OptionInfo &optionInfo, const std::vector<OptionChoiceHelpDescription> &choiceHelp,
	                int32_t maxWidth, iV_fonts font);
	std::string text() const { return helpText; }
	const std::shared_ptr<Paragraph> &helpParagraph() const { return paragraph; }

private:
	std::shared_ptr<Paragraph> paragraph;
	std::string helpText;
	int32_t outerPadding = 10;
};

class OptionsForm : public W_FORM
{
public:
	static std::shared_ptr<OptionsForm> make();
	~OptionsForm() override;

	void addSection(const OptionsSection &section, bool showBottomBorder = false);
	void addOptionInternal(const OptionInfo &optionInfo, const std::shared_ptr<WIDGET> &valueWidget,
	                       bool showBottomBorder = false, int16_t indentLevel = 0);
	void refreshOptions(bool forceRowLayoutUpdates);
	bool jumpToSectionId(const std::string &sectionId);
	bool jumpToOptionId(const std::string &optionId);
	// Scrolls the list until the item shows; with flashRow an option row flashes as a jump target.
	bool jumpToItemIdx(size_t itemIdx, bool flashRow);
	void setMaxListWidth(int32_t width);
	void setRefreshOptionsOnScreenSizeChange(bool refresh) { refreshOptionsOnScreenSizeChange = refresh; }
	std::vector<OptionsSection> getSectionInfos() const;
	// The value widget of an option; null when the id is unknown.
	std::shared_ptr<WIDGET> valueWidget(const std::string &optionId) const;
	std::shared_ptr<OptionRow> optionRow(const std::string &optionId) const;
	bool helpPopoverOpen() const;

	void run(W_CONTEXT *psContext) override;
	void display(int, int) override {}
	void geometryChanged() override;
	void screenSizeDidChange(int oldWidth, int oldHeight, int newWidth, int newHeight) override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	std::shared_ptr<WIDGET> findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed) override;

protected:
	void initialize();
	void handleOptionValueChanged(const std::string &optionId);
	void handleStartedRowEditing(const std::string &optionId);
	void handleEndedRowEditing(const std::string &optionId);
	bool isCapturingEdit() const { return currentCapturedEditingRow != nullptr; }

private:
	struct OptionDetails
	{
		OptionInfo optionInfo;
		std::shared_ptr<VxOptionsChoiceWidget> optionNameWidget;
		std::shared_ptr<OptionsValueChangerWidgetWrapper> valueChangerWrapper;
		size_t rowIndex = 0;
	};
	struct SectionDetails
	{
		OptionsSection section;
		std::shared_ptr<OptionsSectionRow> sectionRow;
		size_t rowIndex = 0;
	};
	void refreshOptionsInternal(const std::unordered_set<std::string> &skip);
	void handleMouseIsOverRow(const std::shared_ptr<OptionsRowWidgetBase> &row);
	void openHelpPopover(const OptionInfo &info, const std::vector<OptionChoiceHelpDescription> &choiceHelp,
	                     const std::shared_ptr<WIDGET> &anchor);
	void closeHelpPopover();
	std::shared_ptr<OptionRow> rowAt(size_t index) const;
	// The row of an option that starts or ends an edit; null (and an assertion) when there is none.
	std::shared_ptr<OptionRow> editingRow(const std::string &optionId) const;

	std::unordered_map<std::string, OptionDetails> optionDetailsMap;
	std::unordered_map<std::string, SectionDetails> sectionDetailsMap;
	std::vector<std::string> sectionOrder;
	std::string lastLanguageCode;
	std::shared_ptr<ScrollableListWidget> optionsList;
	std::optional<std::pair<int32_t, int32_t>> lastMouseOverPosition;
	std::shared_ptr<OptionsRowWidgetBase> currentMouseOverRow;
	std::shared_ptr<OptionRow> currentCapturedEditingRow;
	std::shared_ptr<PopoverWidget> currentHelpPopover;
	int32_t maxListWidth = 0;
	bool refreshOptionsOnScreenSizeChange = false;
	bool isRefreshingOptions = false;
};

// The pieces of the campaign start options form: two-line dropdown items, the start button, row labels and text
// buttons; the wrapper that puts an information button beside a widget, and the help panel it opens.
#pragma once

#include "lib/ivis_opengl/textdraw.h"
#include "lib/widget/widget.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class OptionInfo;
class Paragraph;
class ScrollableListWidget;
class VxFrontendImageButton;
class VxInfoButton;
struct OptionChoiceHelpDescription;

// A dropdown item: a title that shrinks to fit and a smaller description line below it.
class VxCampaignOptionButton : public W_BUTTON
{
public:
	static std::shared_ptr<VxCampaignOptionButton> make();
	void setDescription(const VxString &text);
	void setString(VxString text) override;
	void display(int xOffset, int yOffset) override;
	int32_t idealWidth() override { return idealWidthCache; }
	int32_t idealHeight() override;
	iV_fonts titleFont() const { return titleTextFont; }

private:
	void recalcIdealWidth();

	VxText titleText;
	iV_fonts titleTextFont = font_count;
	VxString titleTextString;
	VxText descriptionText;
	iV_fonts descriptionFont = font_small;
	int idealWidthCache = 0;
	int lastLayoutWidth = 0;
	int paddingX = 10;
	int paddingY = 5;
	int lineSpacing = 3;
};

// The full-width "Start Game" button.
class CampaignStartButton : public W_BUTTON
{
public:
	static std::shared_ptr<CampaignStartButton> make();
	void initialize();
	void display(int xOffset, int yOffset) override;

private:
	VxText labelText;
};

// A row label; cut with an ellipsis when narrower than its text, which then becomes its tooltip.
class VXOptionTitleLabel : public WIDGET
{
public:
	VXOptionTitleLabel() : WIDGET(WIDG_UNSPECIFIED) {}
	std::string getTip() override;
	void display(int xOffset, int yOffset) override;
	VxString getString() const override { return VxString::fromUtf8(text); }
	void setString(VxString newText) override;
	int32_t idealWidth() override;
	bool truncated() const { return isTruncated; }

private:
	std::string text;
	VxText labelText;
	int textOffsetY = 5;
	bool isTruncated = false;
};

std::shared_ptr<VXOptionTitleLabel> makeOptionTitleLabel(const std::string &text);
std::shared_ptr<W_BUTTON> makeCampaignUITextButton(uint32_t id, const std::string &text, uint32_t style,
                                                   std::optional<unsigned> minimumWidth = std::nullopt);

// A widget with an information button to its right, shown only while a handler is set.
class WidgetInfoButtonWrapper : public WIDGET
{
public:
	WidgetInfoButtonWrapper() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<WidgetInfoButtonWrapper> make(const std::shared_ptr<WIDGET> &widget);
	void setInfoClickHandler(std::function<void()> handler);
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	const std::shared_ptr<VxInfoButton> &infoButton() const { return info; }

private:
	void initialize(const std::shared_ptr<WIDGET> &widget);

	std::shared_ptr<WIDGET> wrapped;
	std::shared_ptr<VxInfoButton> info;
	std::function<void()> onInfoClick;
	int spacing = 10;
	int infoButtonSize = 16;
};

// The panel that explains an option and each of its choices.
class VxCampaignHelpPanel : public WIDGET
{
public:
	VxCampaignHelpPanel() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<VxCampaignHelpPanel> make(const OptionInfo &option,
	                                                 const std::vector<OptionChoiceHelpDescription> &choices, int width,
	                                                 const std::function<void()> &onClose);
	// The explanation as one paragraph; null when there is no text at all.
	static std::shared_ptr<Paragraph> buildParagraph(const OptionInfo &option,
	                                                 const std::vector<OptionChoiceHelpDescription> &choices,
	                                                 int width);
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealHeight() override;
	const std::shared_ptr<ScrollableListWidget> &textList() const { return list; }
	const std::shared_ptr<VxFrontendImageButton> &closeButton() const { return close; }

private:
	void initialize(const OptionInfo &option, const std::vector<OptionChoiceHelpDescription> &choices, int width,
	                const std::function<void()> &onClose);

	std::shared_ptr<W_LABEL> title;
	std::shared_ptr<VxFrontendImageButton> close;
	std::shared_ptr<ScrollableListWidget> list;
	int padding = 20;
};

// The panel look shared by the help panel and the tweak editor: palette 95 with at least alpha 220, a white frame.
void displayCampaignPanelBackground(int x0, int y0, int x1, int y1);
// A panel's title (bold, palette 17, transparent to the mouse) at (padding, padding), and its "Close" button, whose
// click calls onClose after the widget pass.
std::shared_ptr<W_LABEL> makeCampaignPanelTitle(const std::string &text, int padding);
std::shared_ptr<VxFrontendImageButton> makeCampaignPanelCloseButton(const std::function<void()> &onClose);
// Lays out a panel's scrolling list below its top edge and its close button at the top right.
void layOutCampaignPanel(WIDGET &panel, ScrollableListWidget &list, int padding);

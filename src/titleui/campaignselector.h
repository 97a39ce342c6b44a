// The campaign selector title screen: the original campaign and the alternate campaign mods in a column on the
// left, the start options of the selected one beside it.
#pragma once

#include "lib/ivis_opengl/textdraw.h"
#include "lib/widget/widget.h"
#include "src/data/modinfo.h"
#include "src/titleui/frontend.h"

#include <memory>
#include <optional>
#include <vector>

class ScrollableListWidget;
class VxCampaignSelectorForm;

class VxCampaignSelectorTitleUI : public VxTitleUI
{
public:
	explicit VxCampaignSelectorTitleUI(std::shared_ptr<VxTitleUI> parent);
	~VxCampaignSelectorTitleUI() override;
	void start() override;
	TITLECODE run() override;
	void screenSizeDidChange(unsigned, unsigned, unsigned, unsigned) override {}
	// Replaces the start options by those of the mod (none: the original campaign).
	void displayStartOptionsForm(std::optional<VxCampaignModInfo> mod);
	// The main-thread half of a finished mod scan.
	void receiveCampaignMods(std::vector<VxCampaignModInfo> mods);

	const std::shared_ptr<VxCampaignSelectorForm> &selector() const { return campaignSelector; }
	const std::shared_ptr<WIDGET> &startOptionsForm() const { return currentStartOptionsForm; }

private:
	std::shared_ptr<VxTitleUI> parentTitleUI;
	std::shared_ptr<VxCampaignSelectorForm> campaignSelector;
	std::shared_ptr<WIDGET> currentStartOptionsForm;
};

// One entry of the campaign column.
class VxCampaignModButton : public W_BUTTON
{
public:
	static std::shared_ptr<VxCampaignModButton> make(const VxString &label);
	void display(int xOffset, int yOffset) override;
	bool selected = false;

private:
	VxText labelText;
};

class VxCampaignListSection : public WIDGET
{
public:
	VxCampaignListSection() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<VxCampaignListSection> make();
	void updateList(const std::vector<std::shared_ptr<VxCampaignModButton>> &buttons);
	void geometryChanged() override;
	int32_t idealHeight() override;
	const std::vector<std::shared_ptr<VxCampaignModButton>> &buttons() const { return modButtons; }
	const std::shared_ptr<W_LABEL> &heading() const { return headingLabel; }

private:
	void initialize();

	std::shared_ptr<W_LABEL> headingLabel;
	std::vector<std::shared_ptr<VxCampaignModButton>> modButtons;
	std::shared_ptr<ScrollableListWidget> listWidget;
};

class VxCampaignSelectorForm : public WIDGET
{
public:
	VxCampaignSelectorForm() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<VxCampaignSelectorForm> make(const std::shared_ptr<VxCampaignSelectorTitleUI> &titleUI);
	std::shared_ptr<VxCampaignModButton> makeCampaignModButton(const VxString &label,
	                                                           std::optional<VxCampaignModInfo> mod);
	void updateList(const std::vector<VxCampaignModInfo> &mods);
	void changeSelectedItem(std::optional<VxCampaignModInfo> mod);
	void display(int, int) override {}
	void geometryChanged() override;
	const std::shared_ptr<VxCampaignModButton> &originalCampaign() const { return originalCampaignButton; }
	const std::shared_ptr<VxCampaignListSection> &section() const { return listSection; }

private:
	void initialize(const std::shared_ptr<VxCampaignSelectorTitleUI> &titleUI);

	std::weak_ptr<VxCampaignSelectorTitleUI> weakTitleUI;
	std::shared_ptr<VxCampaignModButton> originalCampaignButton;
	std::shared_ptr<VxCampaignListSection> listSection;
};

// The base form (20002) of the campaign selector on the backdrop.
void addCampaignBaseForm();

// The campaign start options form beside the campaign list: banner and strip, difficulty, balance (original
// campaign only), the campaign to start at, the tweak summary, and the start button; with the overlays it opens.
#pragma once

#include "lib/framework/vxstring.h"
#include "lib/widget/widget.h"
#include "src/data/modinfo.h"
#include "src/droid/difficultylevel.h"
#include "src/mission/campaignfile.h"
#include "src/titleui/campaigntweaks.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Gathers what a player chooses before a campaign starts, in one form that owns both the widgets
// and the lists of campaigns and balance choices kept beside them. The tweak settings sit behind a
// shared pointer, so an editor given that pointer writes straight into the form's own list. The
// tweak summary only copies texts out of such a list and needs another update call after a change.
// An overlay is opened with its content and a callback for its closing, and the form has room for
// one overlay screen and one callback.
class DropdownWidget;
class W_SCREEN;
class VxCampaignSelectorTitleUI;
class VxCampaignTitleWidget;
class VxCampaignSubInfoBox;
class CampaignStartButton;

// Translated name and description of a difficulty level; "Unsupported" above 4.
std::string difficultyLevelDisplayName(DIFFICULTY_LEVEL level);
std::string difficultyLevelDescription(DIFFICULTY_LEVEL level);

struct DifficultyChoice
{
	VxString displayName;
	DIFFICULTY_LEVEL level;
	VxString description;
};

struct CampaignBalanceChoice
{
	VxString displayName;
	VxString description;
	// Empty for a choice that brings no mod with it, so test it before reading.
	std::optional<VxCampaignModInfo> balanceMod;
};

class CampaignStartOptionsForm : public WIDGET
{
public:
	// Leaves the widget pointers null; only tweakOptions is allocated, by its member initializer.
	CampaignStartOptionsForm() : WIDGET(WIDG_UNSPECIFIED) {}
	~CampaignStartOptionsForm() override;
	static std::shared_ptr<CampaignStartOptionsForm> make(const std::shared_ptr<VxCampaignSelectorTitleUI> &titleUI,
	                                                      std::optional<VxCampaignModInfo> campaignMod);

	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;

	void updateCampaignBalanceDropdown(const std::vector<VxCampaignModInfo> &mods);
	void openCampaignBalanceInfoOverlay();
	void handleStartGame();
	void updateTweakOptions();
	void openTweakOptionsEditFormOverlay();
	void openOverlay(const std::shared_ptr<WIDGET> &content, std::function<void()> onClosed);
	void closeOverlay();

	// What the form shows, for its owner and tests.
	const std::shared_ptr<DropdownWidget> &difficultyDropdown() const { return difficultySelectorDropdown; }
	const std::shared_ptr<DropdownWidget> &balanceDropdown() const { return campaignBalanceDropdown; }
	const std::shared_ptr<DropdownWidget> &startAtDropdown() const { return campaignSelectorDropdown; }
	const std::shared_ptr<VxCampaignTweakOptionsSummaryWidget> &tweakSummary() const { return tweakOptionsSummary; }
	const std::shared_ptr<CampaignStartButton> &startButton() const { return start; }
	const std::vector<CampaignBalanceChoice> &balance() const { return balanceChoices; }
	const std::vector<CAMPAIGN_FILE> &campaigns() const { return campaignList; }
	// Hands out the live list, not a copy: a caller that changes an entry changes the form's
	// settings.
	const std::shared_ptr<VxCampaignTweakOptionSettings> &tweaks() const { return tweakOptions; }
	// Null as long as no overlay screen has been set.
	const std::shared_ptr<W_SCREEN> &overlay() const { return overlayScreen; }
	// The row labels in order.
	std::vector<std::string> rowTitles() const;

private:
	void initialize(const std::shared_ptr<VxCampaignSelectorTitleUI> &titleUI);
	std::shared_ptr<WIDGET> makeDifficultySelectorDropdown(const std::vector<DIFFICULTY_LEVEL> &levels);
	std::shared_ptr<WIDGET> makeCampaignSelectorDropdown();
	std::shared_ptr<WIDGET> makeCampaignBalanceDropdown();
	void fillBalanceDropdown(bool checkCompatibility);
	// Returns the mod by value, so the result stays valid when balanceChoices is filled again.
	std::optional<VxCampaignModInfo> selectedBalanceMod() const;

	std::shared_ptr<W_SCREEN> overlayScreen;
	std::function<void()> onOverlayClosed;
	std::shared_ptr<VxCampaignTitleWidget> titleWidget;
	std::shared_ptr<VxCampaignSubInfoBox> subInfoBox;
	std::optional<VxCampaignModInfo> campaignMod;
	std::shared_ptr<DropdownWidget> difficultySelectorDropdown;
	std::shared_ptr<DropdownWidget> campaignBalanceDropdown;
	std::shared_ptr<DropdownWidget> campaignSelectorDropdown;
	std::shared_ptr<VxCampaignTweakOptionsSummaryWidget> tweakOptionsSummary;
	std::shared_ptr<CampaignStartButton> start;
	std::vector<CAMPAIGN_FILE> campaignList;
	std::vector<CampaignBalanceChoice> balanceChoices;
	// Allocated together with the form, so it starts as an empty list and not as a null pointer.
	std::shared_ptr<VxCampaignTweakOptionSettings> tweakOptions = std::make_shared<VxCampaignTweakOptionSettings>();
	std::vector<std::string> rowLabels;
};

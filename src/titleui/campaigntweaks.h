// Campaign tweak options: the built-in on/off switches and a mod's changes to them, the editor that ticks them and
// the compact summary the start form shows.
#pragma once

#include "lib/framework/vxstring.h"
#include "lib/widget/widget.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Carries tweak options from their definition to the screen through one plain list of settings.
// The list is built first, from the built-in options and an optional mod, and is then put behind a
// shared pointer for the editor. The editor changes current values in place, so whoever else holds
// the pointer sees each tick. The summary takes the list by reference only while it updates and
// shows the state of that moment, so update has to follow an edit.
struct VxCampaignModInfo;
class ClickableScrollableList;
class ScrollableListWidget;
class VxAdvCheckbox;
class VxFrontendImageButton;
class VxInfoButton;

struct VxCampaignTweakOptionSetting
{
	std::string id;
	VxString displayName;
	VxString description;
	// The value a reset returns to; for an option named by a mod it is the mod's.
	bool defaultValue = false;
	bool currentValue = false;
	// When false, the option keeps its value in the list but gets no check box and no place in the
	// summary.
	bool editable = true;
};

using VxCampaignTweakOptionSettings = std::vector<VxCampaignTweakOptionSetting>;

// The built-in options, changed by the mod's description when one is given.
VxCampaignTweakOptionSettings buildCampaignTweakOptionSettings(const std::optional<VxCampaignModInfo> &mod);

class VxCampaignTweakOptionsEditForm : public WIDGET
{
public:
	VxCampaignTweakOptionsEditForm() : WIDGET(WIDG_UNSPECIFIED) {}
	// With an empty onClose the form has no close button, and closeButton returns null. The
	// settings pointer must not be null, as it is dereferenced without a test.
	static std::shared_ptr<VxCampaignTweakOptionsEditForm>
	make(const std::shared_ptr<VxCampaignTweakOptionSettings> &settings, const std::function<void()> &onClose);
	void resetToDefaults();
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealHeight() override;

	const std::vector<std::shared_ptr<VxAdvCheckbox>> &toggles() const { return toggleWidgets; }
	const std::shared_ptr<VxFrontendImageButton> &resetButton() const { return reset; }
	const std::shared_ptr<VxFrontendImageButton> &closeButton() const { return close; }

private:
	void initialize(const std::shared_ptr<VxCampaignTweakOptionSettings> &settings, const std::function<void()> &onClose);
	void updateResetButton();

	std::shared_ptr<W_LABEL> title;
	std::shared_ptr<VxFrontendImageButton> close, reset;
	std::shared_ptr<ScrollableListWidget> optionList;
	std::vector<std::shared_ptr<VxAdvCheckbox>> toggleWidgets;
	// Maps an index in settings to one in toggleWidgets; locked options have no entry.
	std::map<size_t, size_t> toggleIndex;
	std::shared_ptr<VxCampaignTweakOptionSettings> settings;
	int padding = 20;
	int buttonSpacing = 15;
};

class VxCampaignTweakOptionsSummaryWidget : public WIDGET
{
public:
	VxCampaignTweakOptionsSummaryWidget() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<VxCampaignTweakOptionsSummaryWidget> make();
	void update(const VxCampaignTweakOptionSettings &settings);
	void setOnClickHandler(std::function<void()> handler);
	void geometryChanged() override;
	int32_t idealHeight() override;
	// The texts shown, mark and name in turn, row by row.
	std::vector<std::string> shownTexts() const;
	const std::shared_ptr<ClickableScrollableList> &list() const { return summaryList; }

private:
	void initialize();

	std::shared_ptr<ClickableScrollableList> summaryList;
	std::vector<std::shared_ptr<W_LABEL>> rowLabels;
	std::shared_ptr<VxInfoButton> info;
	std::function<void()> onClick;
	int topPadding = 8, bottomPadding = 5, sideSpacing = 10, extraHeight = 0;
};

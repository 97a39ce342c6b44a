// The campaign start options form: its rows (difficulty applied at once, balance, start level, tweaks), the start
// of the chosen campaign, the balance choices with their information panel, and the one overlay above the form.
#include "src/titleui/campaignstart.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/sequence/sequence.h"
#include "lib/widget/dropdown.h"
#include "lib/widget/gridlayout.h"
#include "lib/widget/screen.h"
#include "lib/widget/scrollablelist.h"
#include "lib/widget/wrappers.h"
#include "src/data/levels.h"
#include "src/data/maplist.h"
#include "src/data/modding.h"
#include "src/data/searchpath.h"
#include "src/droid/difficulty.h"
#include "src/main/clparse.h"
#include "src/titleui/campaignbanner.h"
#include "src/mission/campaigninfo.h"
#include "src/titleui/campaignmods.h"
#include "src/titleui/campaignwidgets.h"
#include "src/titleui/frontend.h"
#include "src/titleui/widgets/optionsform.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace
{
const Margin rowMargin{0, 10, 0, 10};

// Indexed directly by the difficulty level, so the rows must stay in the order of the enum, and
// their number must match the bound of 5 in the two lookup functions. N_ only marks the texts for
// translation; gettext() translates them when they are read.
const struct
{
	const char *name;
	const char *description;
} difficultyTexts[] = {
    {N_("Super Easy"), N_("A more relaxed playthrough - easier than easy")},
    {N_("Easy"), N_("A slightly easier challenge than Normal")},
    {N_("Normal"), N_("A fun & challenging experience")},
    {N_("Hard"), N_("A challenge for players who have beaten the game")},
    {N_("Insane"), N_("An unforgiving challenge for experienced players only")},
};

// Compared exactly with a mod's file name to decide which archive stands behind the second and
// third built-in choices. A mod under any other name becomes an additional choice.
constexpr const char *kClassicBalanceMod = "vexmoor_camclassic.vx";
constexpr const char *kThornwickBalanceMod = "vexmoor_camthornwick.vx";

std::vector<CampaignBalanceChoice> builtInBalanceChoices()
{
	// The order is fixed, since other methods address these entries as 0, 1 and 2. None has a mod
	// yet: the first never gets one, while the other two receive theirs from the scan. The texts
	// are translated at each call, so the list is not kept as a constant.
	return {{VxString::fromUtf8(_("Remastered")), VxString::fromUtf8(_("The remastered campaign experience")), {}},
	        {VxString::fromUtf8(_("Classic")), VxString::fromUtf8(_("\"Classic\" campaign balance")), {}},
	        {VxString::fromUtf8(_("Thornwick")), VxString::fromUtf8(_("\"Thornwick\" campaign balance")), {}}};
}

std::shared_ptr<VxCampaignOptionButton> makeOptionItem(const VxString &title, const VxString &description)
{
	auto item = VxCampaignOptionButton::make();
	item->fontId = font_regular_bold;
	item->style |= WBUT_ACCEPT_SECONDARY;
	item->setString(title);
	item->setDescription(description);
	// The ideal size depends on the title and the description, so it is taken after both are set.
	// setListRows() later reads this height.
	item->setGeometry(0, 0, item->idealWidth(), item->idealHeight());
	return item;
}

// The open list shows up to `rows` items of the tallest item's height.
void setListRows(DropdownWidget &dropdown, size_t rows)
{
	int tallest = 0;
	for (size_t i = 0; i < dropdown.numItems(); ++i)
		tallest = std::max(tallest, dropdown.getItem(i)->height());
	// With a limit of 4 and a tallest item of 40, three items give a list 120 high and six give
	// 160. An empty dropdown gets height 0.
	dropdown.setListHeight(tallest * int(std::min(dropdown.numItems(), rows)));
}

// A layout rule that runs only while the child's parent is the form.
template <typename Rule> WIDGET_CALCLAYOUT_FUNC formLayout(Rule rule)
{
	// The rule receives the form as an argument instead of capturing it, so a child never keeps
	// its own parent alive.
	return [rule](WIDGET *w) {
		auto *form = dynamic_cast<CampaignStartOptionsForm *>(w->parent().get());
		ASSERT_OR_RETURN(, form != nullptr, "No parent?");
		rule(*form, *w);
	};
}
} // namespace

std::string difficultyLevelDisplayName(DIFFICULTY_LEVEL level)
{
	// The cast turns a negative value into a very large one, so a single comparison rejects values
	// on both sides of the table: -1 fails the test just as 5 does.
	return unsigned(level) < 5 ? gettext(difficultyTexts[level].name) : _("Unsupported");
}

std::string difficultyLevelDescription(DIFFICULTY_LEVEL level)
{
	return unsigned(level) < 5 ? gettext(difficultyTexts[level].description) : _("Unsupported");
}

CampaignStartOptionsForm::~CampaignStartOptionsForm()
{
	// The overlay is registered with the widget system separately from this form and would stay on
	// screen without it. The close callback is not run here, as the widgets it would refresh are
	// going away too.
	if (overlayScreen)
		widgUnregisterOverlayScreen(overlayScreen);
}

std::shared_ptr<CampaignStartOptionsForm>
CampaignStartOptionsForm::make(const std::shared_ptr<VxCampaignSelectorTitleUI> &titleUI,
                               std::optional<VxCampaignModInfo> campaignMod)
{
	auto form = std::make_shared<CampaignStartOptionsForm>();
	// The mod must be in place before initialize(), which decides by it which rows exist and where
	// their contents come from. initialize() in turn needs the shared_ptr made above for
	// shared_from_this().
	form->campaignMod = std::move(campaignMod);
	form->initialize(titleUI);
	return form;
}

void CampaignStartOptionsForm::initialize(const std::shared_ptr<VxCampaignSelectorTitleUI> &)
{
	std::weak_ptr<CampaignStartOptionsForm> weakForm =
	    std::static_pointer_cast<CampaignStartOptionsForm>(shared_from_this());
	titleWidget = VxCampaignTitleWidget::make(campaignMod);
	attach(titleWidget);
	titleWidget->setCalcLayout(formLayout([](CampaignStartOptionsForm &form, WIDGET &w) {
		w.setGeometry(0, 0, form.width(), 155);
	}));
	subInfoBox = VxCampaignSubInfoBox::make(campaignMod);
	attach(subInfoBox);
	subInfoBox->setCalcLayout(formLayout([](CampaignStartOptionsForm &form, WIDGET &w) {
		w.setGeometry(0, form.titleWidget->y() + form.titleWidget->height(), form.width(), 30);
	}));

	auto grid = std::make_shared<GridLayout>();
	unsigned row = 0;
	// Adds one label and value pair to the grid and remembers the label for rowTitles(). The order
	// of the calls below is the order on screen.
	auto addRow = [&](const char *label, const std::shared_ptr<WIDGET> &value) {
		rowLabels.emplace_back(label);
		grid->place({0, 1, false}, {row, 1, true}, rowMargin.wrap(makeOptionTitleLabel(label)));
		grid->place({1, 1, true}, {row, 1, true}, value);
		++row;
	};

	std::vector<DIFFICULTY_LEVEL> levels;
	for (int value = DL_SUPER_EASY; value <= DL_INSANE; ++value)
	{
		const DIFFICULTY_LEVEL level = DIFFICULTY_LEVEL(value);
		// The original campaign offers every level, and so does a mod that lists none. A mod that
		// lists only Normal and Hard gets just those two.
		if (!campaignMod || campaignMod->difficultyLevels.empty() || campaignMod->difficultyLevels.count(level))
			levels.push_back(level);
	}
	addRow(_("Difficulty:"), makeDifficultySelectorDropdown(levels));
	if (!campaignMod)
	{
		addRow(_("Balance:"), makeCampaignBalanceDropdown());
		// The scan delivers its result only once, but this form is rebuilt whenever the player
		// returns to the original campaign. Reading the cache here restores the balance mods;
		// before the scan is done it is empty, and receiveCampaignMods() fills them in later.
		updateCampaignBalanceDropdown(loadedCampaignMods);
	}
	// The list must be complete before the dropdown is made, because handleStartGame() uses the
	// dropdown's index as an index into it.
	campaignList = campaignMod ? campaignMod->campaigns : readCampaignFiles();
	addRow(_("Start at:"), makeCampaignSelectorDropdown());

	*tweakOptions = buildCampaignTweakOptionSettings(campaignMod);
	// The row appears only if at least one tweak can be edited. Otherwise tweakOptionsSummary
	// stays null, and code that refreshes it has to check for that.
	if (std::any_of(tweakOptions->begin(), tweakOptions->end(), [](const auto &s) { return s.editable; }))
	{
		tweakOptionsSummary = VxCampaignTweakOptionsSummaryWidget::make();
		tweakOptionsSummary->update(*tweakOptions);
		tweakOptionsSummary->setOnClickHandler([weakForm] {
			auto form = weakForm.lock();
			ASSERT_OR_RETURN(, form != nullptr, "No parent?");
			form->openTweakOptionsEditFormOverlay();
		});
		addRow(_("Tweaks:"), rowMargin.wrap(tweakOptionsSummary));
	}

	// The grid's height depends on its rows, so this comes after the last addRow().
	grid->setGeometry(0, 0, 500, grid->idealHeight());
	auto rows = ScrollableListWidget::make();
	rows->setPadding(Padding{4, 4, 4, 4});
	rows->addItem(grid);
	attach(rows);
	rows->setCalcLayout(formLayout([](CampaignStartOptionsForm &form, WIDGET &w) {
		// With the title 155 high, the info box covers 155 to 185 and the rows lie between 195 and
		// 355. Rows beyond those 160 pixels are reached by scrolling.
		const int titleBottom = form.titleWidget->y() + form.titleWidget->height();
		w.setGeometry(VxRect{5, titleBottom + 40, form.width() - 5, titleBottom + 200});
	}));

	start = CampaignStartButton::make();
	start->addOnClickHandler([weakForm](W_BUTTON &) {
		// Starting a game changes the title mode and may reload data, so it waits until the
		// button's click has been handled.
		widgDeferTask([weakForm] {
			auto form = weakForm.lock();
			ASSERT_OR_RETURN(, form != nullptr, "No parent?");
			form->handleStartGame();
		});
	});
	attach(start);
	start->setCalcLayout(formLayout([](CampaignStartOptionsForm &form, WIDGET &w) {
		const int bottom = form.height() - 20;
		// The button keeps its own height and sits 20 pixels above the form's bottom. The lower
		// limit of 110 leaves it at least 50 wide, from 30 to 80, however narrow the form is.
		w.setGeometry(VxRect{30, bottom - w.height(), std::max(form.width(), 110) - 30, bottom});
	}));
	// An unsupported mod can still be selected and read about; only its start is blocked.
	if (campaignMod && campaignMod->getModCompatibility() == ModCompatibility::NotSupported)
		start->setState(WBUT_DISABLED);
}

std::shared_ptr<WIDGET> CampaignStartOptionsForm::makeDifficultySelectorDropdown(const std::vector<DIFFICULTY_LEVEL> &levels)
{
	std::vector<DifficultyChoice> choices;
	for (DIFFICULTY_LEVEL level : levels)
		choices.push_back({VxString::fromUtf8(difficultyLevelDisplayName(level)), level,
		                   VxString::fromUtf8(difficultyLevelDescription(level))});
	size_t initial = 0;
	for (size_t i = 0; i < choices.size(); ++i)
		if (choices[i].level == getDifficultyLevel())
		{
			initial = i;
			break;
		}
	auto dropdown = std::make_shared<DropdownWidget>();
	for (const auto &choice : choices)
		dropdown->addItem(makeOptionItem(choice.displayName, choice.description));
	setListRows(*dropdown, 4);
	dropdown->setSelectedIndex(initial);
	// The hook that may refuse a change is used here to apply it: picking an entry sets the game's
	// difficulty at once, so handleStartGame() has nothing left to do for it. It is installed
	// after the initial selection, so building the form leaves the difficulty alone. The choices
	// are captured by value because the handler outlives this method.
	dropdown->setCanChange([choices](DropdownWidget &, size_t newIndex, const std::shared_ptr<WIDGET> &) {
		ASSERT_OR_RETURN(false, newIndex < choices.size(), "Invalid index");
		setDifficultyLevel(choices[newIndex].level);
		return true;
	});
	difficultySelectorDropdown = dropdown;
	return rowMargin.wrap(dropdown);
}

std::shared_ptr<WIDGET> CampaignStartOptionsForm::makeCampaignSelectorDropdown()
{
	campaignSelectorDropdown = std::make_shared<DropdownWidget>();
	// Each row counts as 28 pixels and at most five are shown: three campaigns give 84, eight give
	// 140.
	campaignSelectorDropdown->setListHeight(28 * int(std::min<size_t>(campaignList.size(), 5)));
	for (const auto &campaign : campaignList)
		campaignSelectorDropdown->addItem(rowMargin.wrap(makeCampaignUITextButton(0, campaign.name, 0)));
	// An empty list has no index to select; handleStartGame() deals with that case itself.
	if (!campaignList.empty())
		campaignSelectorDropdown->setSelectedIndex(0);
	return rowMargin.wrap(campaignSelectorDropdown);
}

// ---- balance

std::shared_ptr<WIDGET> CampaignStartOptionsForm::makeCampaignBalanceDropdown()
{
	std::weak_ptr<CampaignStartOptionsForm> weakForm =
	    std::static_pointer_cast<CampaignStartOptionsForm>(shared_from_this());
	balanceChoices = builtInBalanceChoices();
	campaignBalanceDropdown = std::make_shared<DropdownWidget>();
	// No choice has a mod attached at this point, so there is no compatibility to check, and
	// Classic and Thornwick start out disabled.
	fillBalanceDropdown(false);
	// Refuses disabled entries, so a built-in choice without its archive or an incompatible mod
	// cannot become the selected one.
	campaignBalanceDropdown->setCanChange([](DropdownWidget &, size_t, const std::shared_ptr<WIDGET> &newSelectedWidget) {
		ASSERT_OR_RETURN(false, newSelectedWidget != nullptr, "Nothing selected?");
		return (newSelectedWidget->getState() & WBUT_DISABLED) == 0;
	});
	campaignBalanceDropdown->setOnChange([weakForm](DropdownWidget &) {
		// The tweaks depend on the chosen balance mod. The rebuild is deferred until the dropdown
		// has finished its change, so that selectedBalanceMod() reads the new index.
		widgDeferTask([weakForm] {
			auto form = weakForm.lock();
			ASSERT_OR_RETURN(, form != nullptr, "No parent?");
			form->updateTweakOptions();
		});
	});
	auto wrapper = WidgetInfoButtonWrapper::make(campaignBalanceDropdown);
	wrapper->setInfoClickHandler([weakForm] {
		debug(LOG_INFO, "Info button clicked");
		auto form = weakForm.lock();
		ASSERT_OR_RETURN(, form != nullptr, "No parent?");
		form->openCampaignBalanceInfoOverlay();
	});
	return rowMargin.wrap(wrapper);
}

void CampaignStartOptionsForm::fillBalanceDropdown(bool checkCompatibility)
{
	// Rebuilds all items so that item i again stands for balanceChoices[i]; selectedBalanceMod()
	// relies on that match. Anything that alters the choices has to call this afterwards.
	campaignBalanceDropdown->clear();
	for (size_t i = 0; i < balanceChoices.size(); ++i)
	{
		const auto &choice = balanceChoices[i];
		auto item = makeOptionItem(choice.displayName, choice.description);
		// Classic and Thornwick are listed even when their archives were not found, but disabled.
		// Later entries come from a mod and cannot be missing one.
		const bool missingBuiltIn = (i == 1 || i == 2) && !choice.balanceMod;
		const bool incompatible = checkCompatibility && choice.balanceMod &&
		                          choice.balanceMod->getModCompatibility() == ModCompatibility::NotSupported;
		if (i != 0 && (missingBuiltIn || incompatible))
			item->setState(WBUT_DISABLED);
		campaignBalanceDropdown->addItem(item);
	}
	setListRows(*campaignBalanceDropdown, 4);
	// Rebuilding returns the selection to the first entry. That entry is never disabled, so it can
	// always be selected.
	campaignBalanceDropdown->setSelectedIndex(0);
}

void CampaignStartOptionsForm::updateCampaignBalanceDropdown(const std::vector<VxCampaignModInfo> &mods)
{
	ASSERT_OR_RETURN(, campaignBalanceDropdown != nullptr, "No campaign balance dropdown?");
	// Cuts the choices back to Remastered, then adds fresh copies of the other two. A repeated
	// call therefore neither duplicates entries nor keeps mods of an earlier list: five choices
	// shrink to one, grow to three, and the loop adds the rest.
	if (balanceChoices.size() >= 2)
		balanceChoices.resize(1);
	const auto builtIn = builtInBalanceChoices();
	balanceChoices.push_back(builtIn[1]);
	balanceChoices.push_back(builtIn[2]);
	for (const auto &mod : mods)
	{
		if (mod.type != VxModType::CampaignBalanceMod)
			continue;
		// The two known archives fill the existing entries 1 and 2, which keep their translated
		// names and descriptions. Any other balance mod is appended under its own name, in scan
		// order.
		if (mod.modFileName == kClassicBalanceMod)
			balanceChoices[1].balanceMod = mod;
		else if (mod.modFileName == kThornwickBalanceMod)
			balanceChoices[2].balanceMod = mod;
		else
			balanceChoices.push_back({VxString::fromUtf8(mod.name),
			                          VxString::fromUtf8(mod.description.getLocalizedString()), mod});
	}
	fillBalanceDropdown(true);
}

std::optional<VxCampaignModInfo> CampaignStartOptionsForm::selectedBalanceMod() const
{
	// A mod's own campaign has no balance dropdown, so it never combines with a balance mod. An
	// empty result also stands for Remastered and for a built-in choice whose archive is absent.
	if (!campaignBalanceDropdown || balanceChoices.empty())
		return std::nullopt;
	const size_t index = campaignBalanceDropdown->getSelectedIndex().value_or(0);
	return index < balanceChoices.size() ? balanceChoices[index].balanceMod : std::nullopt;
}

void CampaignStartOptionsForm::openCampaignBalanceInfoOverlay()
{
	const OptionInfo option("campaign.balancemod", "Balance",
	                        "Vexmoor offers multiple balance options for the Original Campaign.");
	std::vector<OptionChoiceHelpDescription> help;
	for (size_t i = 0; i < balanceChoices.size(); ++i)
	{
		std::string text;
		// The first three texts belong to the fixed order of builtInBalanceChoices(); a change
		// there needs the same change here. Entries from 3 on use the description of their mod.
		switch (i)
		{
		case 0:
			text = std::string(_("The remastered campaign experience")) + ".\n" +
			       _("Increases the viability of weaponry and designs on a per mission basis.");
			break;
		case 1:
			text = std::string(_("Stats of game versions ~2.x - 3.x.")) + "\n" +
			       _("Unintentionally affected by game patches over the years.");
			break;
		case 2:
			text = _("Matching game version 1.10, this is the closest representation of the stats the Thornwick "
			         "designers intended.");
			break;
		default:
			if (balanceChoices[i].balanceMod)
				text = balanceChoices[i].balanceMod->description.getLocalizedString();
			break;
		}
		help.push_back({balanceChoices[i].displayName.toUtf8(), text});
	}
	std::weak_ptr<CampaignStartOptionsForm> weakForm =
	    std::static_pointer_cast<CampaignStartOptionsForm>(shared_from_this());
	// The panel keeps 20 pixels free and grows no wider than 450: a form 438 wide gives 418, one
	// 600 wide gives 450.
	const int panelWidth = std::min(width(), 470) - 20;
	auto panel = VxCampaignHelpPanel::make(option, help, panelWidth, [weakForm] {
		if (auto form = weakForm.lock(); form && form->overlayScreen)
			form->closeOverlay();
	});
	// The first call sets the width, on which the ideal height may depend through line wrapping.
	// The second shrinks the panel to that height, with 370 as the limit.
	panel->setGeometry(0, 0, panelWidth, 370);
	panel->setGeometry(0, 0, panelWidth, std::min(panel->idealHeight(), 370));
	openOverlay(panel, [] {});
}

// ---- tweaks

void CampaignStartOptionsForm::updateTweakOptions()
{
	// Without the tweaks row there is no summary to refresh.
	if (!tweakOptionsSummary)
		return;
	*tweakOptions = buildCampaignTweakOptionSettings(campaignMod ? campaignMod : selectedBalanceMod());
	tweakOptionsSummary->update(*tweakOptions);
}

void CampaignStartOptionsForm::openTweakOptionsEditFormOverlay()
{
	// Checked before the edit form is built; openOverlay() would refuse a second overlay anyway.
	ASSERT_OR_RETURN(, overlayScreen == nullptr, "Overlay already open?");
	std::weak_ptr<CampaignStartOptionsForm> weakForm =
	    std::static_pointer_cast<CampaignStartOptionsForm>(shared_from_this());
	// The edit form receives the pointer to the settings, not a copy, so it works on the same
	// values that the summary shows and handleStartGame() reads.
	auto editForm = VxCampaignTweakOptionsEditForm::make(tweakOptions, [weakForm] {
		if (auto form = weakForm.lock())
			form->closeOverlay();
	});
	const int w = width() - 20, h = height() - 50;
	editForm->setGeometry(0, 0, w, h);
	// As with the balance panel, the width is set first and the height then reduced to what the
	// content needs, here at most the form's height less 50.
	editForm->setGeometry(0, 0, w, std::min(editForm->idealHeight(), h));
	openOverlay(editForm, [weakForm] {
		if (auto form = weakForm.lock(); form && form->tweakOptionsSummary)
			form->tweakOptionsSummary->update(*form->tweakOptions);
	});
}

// ---- overlay

void CampaignStartOptionsForm::openOverlay(const std::shared_ptr<WIDGET> &content, std::function<void()> onClosed)
{
	ASSERT_OR_RETURN(, overlayScreen == nullptr, "Overlay already open?");
	// The overlay is placed above the screen this form belongs to, so the form must be attached to
	// one before an overlay can open.
	auto lockedScreen = screenPointer();
	ASSERT_OR_RETURN(, lockedScreen != nullptr,
	                 "The CampaignStartOptionsForm does not have an associated screen pointer?");
	overlayScreen = W_SCREEN::make();
	onOverlayClosed = std::move(onClosed);
	std::weak_ptr<CampaignStartOptionsForm> weakForm =
	    std::static_pointer_cast<CampaignStartOptionsForm>(shared_from_this());
	std::weak_ptr<W_SCREEN> weakOverlay = overlayScreen;
	// Used for a click outside the content and for cancel. Both references are weak: the overlay
	// owns the click form that stores this action, and a strong one would keep the overlay alive.
	// If the form is gone, the action still removes the overlay directly.
	auto closeAction = [weakForm, weakOverlay] {
		if (auto form = weakForm.lock())
			form->closeOverlay();
		else if (auto screen = weakOverlay.lock())
			widgUnregisterOverlayScreen(screen);
	};
	auto clickForm = W_FULLSCREENOVERLAY_CLICKFORM::make(0);
	clickForm->onClick = closeAction;
	clickForm->onCancel = closeAction;
	overlayScreen->psForm->attach(clickForm);
	clickForm->attach(content);
	content->setCalcLayout([weakForm](WIDGET *w) {
		auto strongSelf = weakForm.lock();
		ASSERT_OR_RETURN(, strongSelf != nullptr, "parent is null");
		// Centres the content over the form, then pushes it back inside the screen. A form at 200
		// and 400 wide with content 380 wide gives x = 210; on a screen 560 wide the content would
		// end at 590, so x becomes 180.
		int x = strongSelf->absolutePosX() + (strongSelf->width() - w->width()) / 2;
		int y = std::max(0, strongSelf->absolutePosY() + (strongSelf->height() - w->height()) / 2);
		if (x + w->width() > widgScreenWidth())
			x = widgScreenWidth() - w->width();
		if (y + w->height() > widgScreenHeight())
			y = widgScreenHeight() - w->height();
		w->setGeometry(x, y, w->width(), w->height());
	});
	// Registered last, when the click form and the content are already in place.
	widgRegisterOverlayScreenAbove(overlayScreen, lockedScreen);
}

void CampaignStartOptionsForm::closeOverlay()
{
	// Several paths may ask for closing, so a call without an open overlay does nothing.
	if (!overlayScreen)
		return;
	widgUnregisterOverlayScreen(overlayScreen);
	// The member is cleared before the callback runs, so the callback sees no overlay and a nested
	// call to this method ends at the check above.
	overlayScreen.reset();
	if (onOverlayClosed)
		onOverlayClosed();
}

// ---- start

void CampaignStartOptionsForm::handleStartGame()
{
	ASSERT_OR_RETURN(, campaignSelectorDropdown != nullptr, "No campaign selector dropdown?");
	if (campaignList.empty())
	{
		// Every campaign list brings at least one entry; without one there is nothing to start and nothing changes.
		debug(LOG_ERROR, "No campaign to start");
		return;
	}
	// The list is shared with the rest of the game and may still name the mods of an earlier
	// start. After this method it holds at most one: the campaign mod or the balance mod.
	campaignMods.clear();
	if (campaignMod)
	{
		campaignMods.push_back(campaignMod->modFileName);
		// The level data comes from the search path, so the old sets are dropped before the path
		// is rebuilt with the mod, and the map list is read again afterwards. If that fails, the
		// method ends before any game state is set up.
		levFreeAllDataSets();
		levResetDataSetList();
		rebuildSearchPath(SEARCH_PATH_CAMPAIGN, true);
		pal_Init();
		if (!buildMapList(false))
		{
			debug(LOG_FATAL, "Failed to build map list");
			return;
		}
	}
	if (auto balanceMod = selectedBalanceMod())
		campaignMods.push_back(balanceMod->modFileName);
	initSinglePlayerGameState(CAMPAIGN);
	const size_t index = campaignSelectorDropdown->getSelectedIndex().value_or(0);
	// The index is clamped to the last campaign. Subtracting 1 from the size cannot wrap around,
	// because an empty list has already returned above.
	const CAMPAIGN_FILE &campaign = campaignList[std::min(index, campaignList.size() - 1)];
	// A level name longer than the buffer is cut off and still terminated.
	snprintf(aLevelName, sizeof(aLevelName), "%s", campaign.level.c_str());
	setCampaignName(campaign.name);
	// Without an intro video the sequence list is left untouched.
	if (!campaign.video.empty())
	{
		seq_ResetSeqList();
		seq_AddSeqToList(VxString::fromUtf8(campaign.video), VxString(), campaign.captions.c_str(), false);
		seq_PlayNextSeqInList();
	}
	// Created explicitly as an object, so that without any settings the result is an empty object
	// and not JSON null. Settings that cannot be edited are passed on as well.
	nlohmann::json tweaks = nlohmann::json::object();
	for (const auto &setting : *tweakOptions)
		tweaks[setting.id] = setting.currentValue;
	setCampaignTweakOptions(tweaks);
	debug(LOG_VX, "Loading campaign level -- %s", aLevelName);
	// Comes last, because the start of the game relies on the mods, level name, campaign name and
	// tweaks set above.
	switchToTitleMode(STARTGAME);
}

void CampaignStartOptionsForm::display(int xOffset, int yOffset)
{
	const int left = xOffset + x(), top = yOffset + y();
	pie_FillRectColour(float(left), float(top), float(left + width()), float(top + height()), pal_Colours[95]);
	// Draws a black line one pixel wide along the left edge, separating the form from the campaign
	// column.
	pie_FillBoxOpaque(left, top, left + 1, top + height(), pal_RGBA(0, 0, 0, 255));
}

void CampaignStartOptionsForm::geometryChanged()
{
	// Every child's position derives from this form's size, so all rules run again whenever it
	// changes.
	for (const auto &child : children())
		child->callCalcLayout();
}

std::vector<std::string> CampaignStartOptionsForm::rowTitles() const
{
	// Returns the translated labels in display order. "Balance:" is absent for a campaign mod, and
	// "Tweaks:" when nothing can be edited.
	return rowLabels;
}

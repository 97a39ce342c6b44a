// Campaign tweak options: the built-in switches with a mod's changes, the overlay editor with a check box per
// editable option and a reset button, and the two-column summary of marks and names.
#include "src/titleui/campaigntweaks.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/widget/gridlayout.h"
#include "lib/widget/screen.h"
#include "lib/widget/scrollablelist.h"
#include "lib/widget/wrappers.h"
#include "src/data/modinfo.h"
#include "src/titleui/campaignwidgets.h"
#include "src/titleui/widgets/frontendimagebutton.h"
#include "src/titleui/widgets/gamebrowserform.h"

#include <algorithm>

namespace
{
// One row of the table below. The texts are untranslated literals;
// buildCampaignTweakOptionSettings translates them when it copies a row into a setting.
struct BuiltInTweak
{
	const char *id;
	const char *displayName;
	const char *description;
	bool defaultValue;
};

// The row order is the order in which the editor and the summary show the options. The ids are
// compared with those in a mod's camTweakOptions, so renaming one here cuts its link to the mods
// that name it. N_ only marks a text for translation and leaves the literal as it is, which a
// static table needs.
const BuiltInTweak builtInTweaks[] = {
    {"timerPowerBonus", N_("Timer Power Bonus"),
     N_("Grant power based on the remaining level timer, so there's no need to wait out the clock."), true},
    {"classicTimers", N_("Classic Timers"),
     N_("Alter / disable timers on specific levels. (Allows power-cheating.)"), false},
    {"playerUnitCap40", N_("40 Unit Limit"), N_("Lower the player's unit limit to 40."),
     false},
    {"autosavesOnly", N_("Autosaves-Only"),
     N_("Disable the ability to manually save / quick-save, limit autosaves to the beginning of each level."), false},
    {"ps1Modifiers", N_("Reduced Enemy Damage"),
     N_("Reduces the damage the enemy deals to a third of the current difficulty modifier."), false},
    {"infiniteTime", N_("Infinite Time"),
     N_("Missions have no timer where possible (Timer Power Bonus replaced with a small power reward if enabled)."),
     false},
    {"victoryHints", N_("Victory Hints"),
     N_("Displays a console message every few minutes showing victory related information."), true},
    {"gammaEndBonus", N_("Finale Fun"), N_("Activate Final Gamma mission bonus content."), true},
    {"gammaBonusLevel", N_("Gamma Bonus"),
     N_("Extra Gamma mission on a bonus map (updated by the Vexmoor map team)."),
     false},
    {"insanePlus", N_("Additional Spawns (Insane difficulty)"),
     N_("Enables additional enemy spawns and behavior for Insane difficulty (or higher)."), true},
    {"insanePlusLowDiff", N_("Additional Spawns (Lower difficulties than Insane)"),
     N_("Enables additional enemy spawns and behavior for Hard difficulty or lower."), false},
    {"fastExp", N_("Fast EXP gain"), N_("Increases unit experience point gain by 2x."), false},
    {"towerWars", N_("Tower Wars"), N_("Player gets significantly stronger structures."), false},
};

// Compares locked options as well as editable ones. An empty list counts as being at its defaults,
// which leaves the reset button disabled.
bool allAtDefaults(const VxCampaignTweakOptionSettings &settings)
{
	return std::all_of(settings.begin(), settings.end(),
	                   [](const VxCampaignTweakOptionSetting &s) { return s.currentValue == s.defaultValue; });
}

// A label whose ideal width is fixed when 0 or more.
class FixedIdealWidthLabel : public W_LABEL
{
public:
	explicit FixedIdealWidthLabel(int fixedWidth) : fixedIdealWidth(fixedWidth) {}
	// A negative fixed width falls back to the measured width of the text. The summary passes one
	// shared width for its marks, so that ticks and crosses take the same room and the names
	// beside them line up.
	int32_t idealWidth() override { return fixedIdealWidth >= 0 ? fixedIdealWidth : getMaxLineWidth(); }

private:
	int fixedIdealWidth;
};

// Returns the label with the type it came in with, so one helper serves both the fixed-width marks
// and the plain names. The label is sized to its text, in the same font it is drawn with.
template <typename Label> std::shared_ptr<Label> makeSummaryLabel(std::shared_ptr<Label> label, const std::string &text)
{
	label->fontID = font_small;
	label->fontColour = pal_Colours[17];
	label->setString(VxString::fromUtf8(text));
	label->setGeometry(0, 0, iV_MeasureTextWidth(VxString::fromUtf8(text), font_small), iV_FontLineHeight(font_small));
	// Lets the mouse through to the list underneath, whose click and highlight handlers serve the
	// whole summary.
	label->setTransparentToMouse(true);
	return label;
}
} // namespace

// Without a mod the result is the full built-in table, all of it editable. With a mod it holds
// only the built-ins the mod lists, in table order, followed by the mod's usable custom options; a
// mod that lists neither gives an empty result. Example: a mod that lists just fastExp with
// default true and userEditable false yields one entry that is on, has true as its default, and
// appears in neither the editor nor the summary.
VxCampaignTweakOptionSettings buildCampaignTweakOptionSettings(const std::optional<VxCampaignModInfo> &mod)
{
	VxCampaignTweakOptionSettings settings;
	// gettext runs on each call, so the texts follow the language in force when the list is built.
	for (const auto &t : builtInTweaks)
		settings.push_back({t.id, VxString::fromUtf8(gettext(t.displayName)), VxString::fromUtf8(gettext(t.description)),
		                    t.defaultValue, t.defaultValue, true});
	if (!mod)
		return settings;
	VxCampaignTweakOptionSettings kept;
	for (auto &setting : settings)
	{
		// Takes the first entry with this id; a later one with the same id has no effect.
		const auto it = std::find_if(mod->camTweakOptions.begin(), mod->camTweakOptions.end(),
		                             [&](const VxCampaignTweakOption &o) { return o.id == setting.id; });
		// A built-in that the mod doesn't mention is dropped, not kept at its table default.
		if (it == mod->camTweakOptions.end())
			continue;
		// Both values are set, so the option starts out unchanged and a reset goes back to the
		// mod's default instead of the table's.
		setting.defaultValue = setting.currentValue = it->defaultValue;
		setting.editable = it->userEditable;
		kept.push_back(setting);
	}
	for (const auto &custom : mod->customTweakOptions)
	{
		const VxString name = VxString::fromUtf8(custom.displayName.getLocalizedString());
		// Only on/off options fit a check box, and one without a name would leave a blank row, so
		// both kinds are left out.
		if (custom.type != VxCampaignTweakOption::Type::Bool || name.isEmpty())
			continue;
		kept.push_back({custom.id, name, VxString::fromUtf8(custom.description.getLocalizedString()),
		                custom.defaultValue, custom.defaultValue, custom.userEditable});
	}
	return kept;
}

// ---- editor

std::shared_ptr<VxCampaignTweakOptionsEditForm>
VxCampaignTweakOptionsEditForm::make(const std::shared_ptr<VxCampaignTweakOptionSettings> &settings,
                                     const std::function<void()> &onClose)
{
	auto form = std::make_shared<VxCampaignTweakOptionsEditForm>();
	// Kept apart from the constructor because initialize calls shared_from_this, which needs a
	// shared_ptr that already owns the form.
	form->initialize(settings, onClose);
	return form;
}

void VxCampaignTweakOptionsEditForm::initialize(const std::shared_ptr<VxCampaignTweakOptionSettings> &newSettings,
                                                const std::function<void()> &onClose)
{
	// Shares the caller's list instead of copying it: each tick is written there at once, and
	// closing the form neither commits nor undoes anything.
	settings = newSettings;
	const int p = padding;
	title = makeCampaignPanelTitle(_("Tweak Options:"), p);
	attach(title);
	if (onClose)
	{
		close = makeCampaignPanelCloseButton(onClose);
		attach(close);
	}
	// The handlers belong to widgets that the form itself holds. A strong pointer in them would
	// make a cycle and keep the form alive for good.
	std::weak_ptr<VxCampaignTweakOptionsEditForm> weakForm =
	    std::static_pointer_cast<VxCampaignTweakOptionsEditForm>(shared_from_this());
	reset = VxFrontendImageButton::make(uint16_t(236));
	reset->setImageDimensions(12);
	reset->setPadding(6, 4);
	reset->setTip(_("Reset to Defaults"));
	reset->addOnClickHandler([weakForm](W_BUTTON &) {
		// The reset ends by disabling this very button, so it is queued and not run inside the
		// button's own click. The weak pointer is locked when the task runs, as the form may be
		// gone by then.
		widgDeferTask([weakForm] {
			auto strongEditForm = weakForm.lock();
			ASSERT_OR_RETURN(, strongEditForm != nullptr, "No parent?");
			strongEditForm->resetToDefaults();
		});
	});
	attach(reset);
	updateResetButton();

	optionList = ScrollableListWidget::make();
	optionList->setItemSpacing(10);
	optionList->setExpandWhenScrollbarInvisible(false);
	// The index i is captured by the toggle's handler and stored in toggleIndex, so the settings
	// must keep their size and order while the form is in use.
	for (size_t i = 0; i < settings->size(); ++i)
	{
		const auto &setting = (*settings)[i];
		if (!setting.editable)
			continue;
		auto toggle = VxAdvCheckbox::make(setting.displayName, setting.description);
		toggle->setIsChecked(setting.currentValue);
		toggle->addOnClickHandler([weakForm, i](W_BUTTON &button) {
			auto strongEditForm = weakForm.lock();
			ASSERT_OR_RETURN(, strongEditForm != nullptr, "No parent?");
			auto *pTweakOptionsToggle = dynamic_cast<VxAdvCheckbox *>(&button);
			ASSERT_OR_RETURN(, pTweakOptionsToggle != nullptr, "Invalid button type");
			(*strongEditForm->settings)[i].currentValue = pTweakOptionsToggle->isChecked();
			strongEditForm->updateResetButton();
		});
		// Must come before the push_back, while the size still equals the position the new toggle
		// will get. Locked options are skipped, so the two indexes drift apart: with options 0, 1
		// and 2 and option 1 locked, the map holds 0 to 0 and 2 to 1.
		toggleIndex[i] = toggleWidgets.size();
		toggleWidgets.push_back(toggle);
		optionList->addItem(toggle);
	}
	const int top = title->y() + title->height() + p;
	// The height of 100 is a starting value that geometryChanged replaces. The top edge is final,
	// since layOutCampaignPanel keeps the list's y.
	optionList->setGeometry(p, top, optionList->idealWidth(), 100);
	attach(optionList);
}

void VxCampaignTweakOptionsEditForm::updateResetButton()
{
	reset->setState(allAtDefaults(*settings) ? unsigned(WBUT_DISABLED) : 0u);
}

// Resets locked options too, though only those with a toggle have a check box to bring in line.
// The values change in the shared list, so its other holders see them at once.
void VxCampaignTweakOptionsEditForm::resetToDefaults()
{
	for (size_t i = 0; i < settings->size(); ++i)
	{
		auto &setting = (*settings)[i];
		setting.currentValue = setting.defaultValue;
		const auto it = toggleIndex.find(i);
		if (it == toggleIndex.end())
			continue;
		if (it->second >= toggleWidgets.size())
		{
			ASSERT(it->second < toggleWidgets.size(), "Invalid index: %zu", it->second);
			continue;
		}
		toggleWidgets[it->second]->setIsChecked(setting.currentValue);
	}
	updateResetButton();
}

void VxCampaignTweakOptionsEditForm::geometryChanged()
{
	const int w = width(), h = height(), p = padding;
	if (w <= 1 || h <= 1)
		return;
	// Leaves room for the scrollbar and a padding on both sides: a form 500 wide with a 15 wide
	// scrollbar gives rows of 500 - 15 - 40 = 445.
	const int rowWidth = w - optionList->getScrollbarWidth() - 2 * p;
	for (const auto &toggle : toggleWidgets)
	{
		// Sets the final width first, so that idealHeight in the next call is asked of a toggle
		// that already has it.
		toggle->setGeometry(toggle->x(), toggle->y(), rowWidth, toggle->height());
		toggle->setGeometry(toggle->x(), toggle->y(), rowWidth, toggle->idealHeight());
	}
	// Comes after the rows are sized, because it takes the list's height from the list's ideal
	// height.
	layOutCampaignPanel(*this, *optionList, p);
	const int buttonHeight = std::max(reset->idealHeight(), close ? close->idealHeight() : 0);
	// Buttons are placed from the right edge inwards. With w = 400 and a close button 60 wide,
	// close starts at 380 - 60 = 320, right drops to 380 - 75 = 305, and a reset button 20 wide
	// starts at 285. Without a close button, reset takes the corner.
	int right = w - p;
	if (close)
	{
		close->setGeometry(right - close->idealWidth(), p, close->idealWidth(), buttonHeight);
		right -= close->idealWidth() + buttonSpacing;
	}
	reset->setGeometry(right - reset->idealWidth(), p, reset->idealWidth(), buttonHeight);
}

int32_t VxCampaignTweakOptionsEditForm::idealHeight()
{
	// Uses the list's present height, so the answer depends on the last layout. Before the first
	// one, with a title 16 high, it is 56 + 100 + 20 = 176.
	return optionList->y() + optionList->height() + padding;
}

void VxCampaignTweakOptionsEditForm::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y();
	displayCampaignPanelBackground(x0, y0, x0 + width(), y0 + height());
}

// ---- summary

std::shared_ptr<VxCampaignTweakOptionsSummaryWidget> VxCampaignTweakOptionsSummaryWidget::make()
{
	auto summary = std::make_shared<VxCampaignTweakOptionsSummaryWidget>();
	summary->initialize();
	return summary;
}

void VxCampaignTweakOptionsSummaryWidget::initialize()
{
	std::weak_ptr<VxCampaignTweakOptionsSummaryWidget> weakSelf =
	    std::static_pointer_cast<VxCampaignTweakOptionsSummaryWidget>(shared_from_this());
	info = VxInfoButton::make();
	info->setImageDimensions(16);
	attach(info);
	info->setCalcLayout([weakSelf](WIDGET *w) {
		auto self = weakSelf.lock();
		if (!self)
			return;
		// The rectangle is given by its corners and reaches the right edge, so the button's area
		// includes the side spacing: in a summary 300 wide it runs from 274 to 300. The max keeps
		// the bottom from rising above the top when the summary is very low.
		w->setGeometry(VxRect{self->width() - self->sideSpacing - 16, self->topPadding, self->width(),
		                      std::max(self->topPadding, self->height() - self->bottomPadding)});
	});
	// Stays hidden until setOnClickHandler supplies something to open.
	info->show(false);
	info->addOnClickHandler([weakSelf](W_BUTTON &) {
		auto strongSelf = weakSelf.lock();
		ASSERT_OR_RETURN(, strongSelf != nullptr, "No parent?");
		if (strongSelf->onClick)
			strongSelf->onClick();
	});
	summaryList = ClickableScrollableList::make();
	attach(summaryList);
	summaryList->setCalcLayout([weakSelf](WIDGET *w) {
		auto self = weakSelf.lock();
		if (!self)
			return;
		// Reads the width of info, which must therefore be laid out before the list. With info 26
		// wide in a summary 300 wide, the list ends at 300 - 26 - 10 = 264.
		w->setGeometry(VxRect{self->sideSpacing, self->topPadding,
		                      std::max(self->sideSpacing, self->width() - self->info->width() - self->sideSpacing),
		                      std::max(self->topPadding, self->height() - self->bottomPadding)});
	});
	summaryList->setOnClickHandler([weakSelf](ClickableScrollableList &) {
		if (auto self = weakSelf.lock(); self && self->onClick)
			self->onClick();
	});
	// Goes through rowLabels at the time of the event, so it recolours the labels of the latest
	// update.
	summaryList->setOnHighlightHandler([weakSelf](ClickableScrollableList &, bool over) {
		if (auto self = weakSelf.lock())
			for (const auto &label : self->rowLabels)
				label->fontColour = pal_Colours[over ? 16 : 17];
	});
}

void VxCampaignTweakOptionsSummaryWidget::setOnClickHandler(std::function<void()> handler)
{
	onClick = std::move(handler);
	// Tests the member and not the parameter, which has been moved from by now. An empty handler
	// hides the button and makes clicks on the list do nothing.
	info->show(static_cast<bool>(onClick));
}

// Builds the rows anew from a snapshot of the settings and keeps no link to them, so it has to be
// called again after an edit.
void VxCampaignTweakOptionsSummaryWidget::update(const VxCampaignTweakOptionSettings &settings)
{
	rowLabels.clear();
	const int markWidth = std::max(iV_MeasureTextWidth(VxString::fromUtf8("\u2713"), font_small),
	                               iV_MeasureTextWidth(VxString::fromUtf8("x"), font_small));
	auto grid = std::make_shared<GridLayout>();
	unsigned shown = 0;
	for (const auto &setting : settings)
	{
		if (!setting.editable)
			continue;
		// Two options share a row, and each takes two grid columns, one for the mark and one for
		// the name. The fourth editable option has shown = 3, which gives row 1 and column 2, with
		// its name in column 3. Counting only the shown options leaves no gaps for locked ones.
		const unsigned row = shown / 2, column = (shown % 2) * 2;
		auto mark = makeSummaryLabel(std::make_shared<FixedIdealWidthLabel>(markWidth),
		                             setting.currentValue ? "\u2713" : "x");
		auto name = makeSummaryLabel(std::make_shared<W_LABEL>(), setting.displayName.toUtf8());
		grid->place({column, 1, false}, {row, 1, true}, Margin{0, 3, 0, 0}.wrap(mark));
		grid->place({column + 1, 1, true}, {row, 1, true}, name);
		// Mark first, then name: shownTexts returns the labels in this order.
		rowLabels.push_back(mark);
		rowLabels.push_back(name);
		++shown;
	}
	grid->setGeometry(0, 0, 500, grid->idealHeight());
	grid->setTransparentToMouse(true);
	// The whole grid is a single list item, so the old one must go before the new one is added.
	summaryList->clear();
	summaryList->addItem(grid);
}

std::vector<std::string> VxCampaignTweakOptionsSummaryWidget::shownTexts() const
{
	std::vector<std::string> texts;
	for (const auto &label : rowLabels)
		texts.push_back(label->getString().toStdString());
	return texts;
}

void VxCampaignTweakOptionsSummaryWidget::geometryChanged()
{
	// Reruns the layout functions set in initialize, which work from the summary's new size.
	for (const auto &child : children())
		child->callCalcLayout();
}

int32_t VxCampaignTweakOptionsSummaryWidget::idealHeight()
{
	// Asks for two lines of text however many rows there are. With a line height of 12 that is 24
	// + 8 + 5 + 0 = 37.
	return 2 * iV_FontLineHeight(font_small) + topPadding + bottomPadding + extraHeight;
}

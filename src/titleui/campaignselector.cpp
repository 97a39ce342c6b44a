// The campaign selector title screen: base form, Return button, the campaign column filled as the mod scan
// delivers, and the start options form of the selected entry.
#include "src/titleui/campaignselector.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/vxthreads.h"
#include "lib/sequence/sequence.h"
#include "lib/widget/screen.h"
#include "lib/widget/scrollablelist.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/intforms.h"
#include "src/hci/multibutton.h"
#include "src/objects/baseobject.h"
#include "src/titleui/campaignmods.h"
#include "src/titleui/campaignstart.h"
#include "src/titleui/frontendwidgets.h"

#include <algorithm>

namespace
{
// Looks up the widget's direct parent and casts it to the expected type. The layout rules use it
// instead of capturing their owner, so a child holds no reference back to its parent. The result
// is null when the parent has another type, and every caller tests it before use.
template <typename Parent> Parent *parentAs(WIDGET *w)
{
	auto *parent = dynamic_cast<Parent *>(w->parent().get());
	ASSERT(parent != nullptr, "No parent?");
	return parent;
}

// Finds the base form anew by its ID on each call, so nothing here keeps it alive. Without a
// screen or without the form the result is null, and callers must stop there.
std::shared_ptr<WIDGET> baseForm()
{
	auto form = psWScreen ? widgFormGetFromID(psWScreen->psForm, FRONTEND_BOTFORM) : nullptr;
	ASSERT(form != nullptr, "Unable to find FRONTEND_BOTFORM?");
	return form;
}
} // namespace

// ---- title screen

VxCampaignSelectorTitleUI::VxCampaignSelectorTitleUI(std::shared_ptr<VxTitleUI> parent)
    : parentTitleUI(std::move(parent))
{
}

VxCampaignSelectorTitleUI::~VxCampaignSelectorTitleUI()
{
	// The start options form fills its balance list from this cache when it is built, so the
	// entries must not outlast the screen whose scan delivered them.
	loadedCampaignMods.clear();
}

void addCampaignBaseForm()
{
	// The form hangs on the backdrop, so addBackdrop() has to run first. If the backdrop is
	// missing nothing is attached, and start() notices because baseForm() then returns null.
	auto backdrop = widgFormGetFromID(frontendScreen()->psForm, FRONTEND_BACKDROP);
	ASSERT_OR_RETURN(, backdrop != nullptr, "Unable to find FRONTEND_BACKDROP?");
	auto form = std::make_shared<IntFormAnimated>(true);
	form->id = FRONTEND_BOTFORM;
	backdrop->attach(form);
	// The rectangle holds left, top, right and bottom, not a size: the form is 590 wide and 460
	// high.
	form->setCalcLayout([](WIDGET *w) { w->setGeometry(VxRect{30, 10, 620, 470}); });
}

void VxCampaignSelectorTitleUI::start()
{
	addBackdrop();
	addCampaignBaseForm();
	auto base = baseForm();
	if (!base)
		return;
	addSideText(FRONTEND_SIDETEXT, 24, 10, _("CAMPAIGNS"));
	// The callbacks below may run after the player has left the screen, so they hold it weakly and
	// lock it only while they work.
	std::weak_ptr<VxCampaignSelectorTitleUI> weakSelf =
	    std::static_pointer_cast<VxCampaignSelectorTitleUI>(shared_from_this());
	auto back = addMultiBut(frontendScreen(), FRONTEND_BOTFORM, FRONTEND_QUIT, 10, 10, 30, 29, P_("menu", "Return"),
	                        63, 86, 86, MAX_PLAYERS, 255);
	if (back)
		back->addOnClickHandler([weakSelf](W_BUTTON &) {
			// Switching the title screen replaces the widgets, including the button being clicked,
			// so the switch waits until the click has been handled.
			widgDeferTask([weakSelf] {
				auto self = weakSelf.lock();
				ASSERT_OR_RETURN(, self != nullptr, "No parent");
				switchTitleUI(self->parentTitleUI);
			});
		});
	// The column starts 10 pixels below the Return button: 10 + 29 + 10 = 49. The fallback of 39
	// gives the same 49 when the button could not be made.
	const int columnTop = (back ? back->y() + back->height() : 39) + 10;
	campaignSelector =
	    VxCampaignSelectorForm::make(std::static_pointer_cast<VxCampaignSelectorTitleUI>(shared_from_this()));
	base->attach(campaignSelector);
	campaignSelector->setCalcLayout([columnTop](WIDGET *w) {
		if (auto parent = w->parent())
			w->setGeometry(VxRect{1, columnTop, 181, parent->height()});
	});
	// The original campaign's options appear at once, without waiting for the scan. The column
	// must already exist, because the form's layout rule reads its right edge.
	displayStartOptionsForm(std::nullopt);
	// The completion runs on the scan thread, where neither widgets nor the cached list may be
	// touched. It only moves the mods into a task for the main thread, and that task drops them if
	// the screen has gone. The inner lambda is mutable so that the captured list can be moved out
	// again.
	loadCampaignModsAsync([weakSelf](std::vector<VxCampaignModInfo> mods) {
		vxPostToMainThread(new VX_MAINTHREADEXECFUNC([weakSelf, mods = std::move(mods)]() mutable {
			debug(LOG_INFO, "Found %zu campaign mods", mods.size());
			if (auto self = weakSelf.lock())
				self->receiveCampaignMods(std::move(mods));
		}));
	});
	if (!seq_videosAvailable())
		notifyAboutMissingVideos();
}

void VxCampaignSelectorTitleUI::receiveCampaignMods(std::vector<VxCampaignModInfo> mods)
{
	// The cache is replaced before anything else, even by an empty result, because forms built
	// later read their balance mods from it. With no mods found, the column and the balance
	// choices stay as start() left them.
	loadedCampaignMods = std::move(mods);
	if (loadedCampaignMods.empty())
		return;
	campaignSelector->updateList(loadedCampaignMods);
	// Only the original campaign's form has a balance dropdown, and the update asserts that it
	// exists. That form is still the one shown here, since the entries that could replace it were
	// only just added to the column.
	if (auto form = std::dynamic_pointer_cast<CampaignStartOptionsForm>(currentStartOptionsForm))
		form->updateCampaignBalanceDropdown(loadedCampaignMods);
}

TITLECODE VxCampaignSelectorTitleUI::run()
{
	// The screen may be switched away inside the pass; it stays alive until this frame ends.
	auto self = shared_from_this();
	widgRunScreen(frontendScreen());
	widgDisplayScreen(frontendScreen());
	if (escapeKeyPressed())
		switchTitleUI(parentTitleUI);
	return TITLECODE_RUNNING;
}

void VxCampaignSelectorTitleUI::displayStartOptionsForm(std::optional<VxCampaignModInfo> mod)
{
	auto base = baseForm();
	if (!base)
		return;
	// The old form leaves the base form before its successor is attached, so the two never lie on
	// top of each other. Once the member is reassigned and the last reference goes, its destructor
	// also removes an overlay that is still open.
	if (currentStartOptionsForm)
		base->detach(currentStartOptionsForm);
	currentStartOptionsForm = CampaignStartOptionsForm::make(
	    std::static_pointer_cast<VxCampaignSelectorTitleUI>(shared_from_this()), std::move(mod));
	base->attach(currentStartOptionsForm);
	std::weak_ptr<VxCampaignSelectorTitleUI> weakSelf =
	    std::static_pointer_cast<VxCampaignSelectorTitleUI>(shared_from_this());
	currentStartOptionsForm->setCalcLayout([weakSelf](WIDGET *w) {
		auto self = weakSelf.lock();
		auto parent = w->parent();
		if (!self || !parent || !self->campaignSelector)
			return;
		// The form begins one pixel right of the column: with the column at 1 and 180 wide, that
		// is 182.
		const int left = self->campaignSelector->x() + self->campaignSelector->width() + 1;
		w->setGeometry(VxRect{left, 1, parent->width() - 1, parent->height() - 1});
	});
}

// ---- column

std::shared_ptr<VxCampaignSelectorForm>
VxCampaignSelectorForm::make(const std::shared_ptr<VxCampaignSelectorTitleUI> &titleUI)
{
	// Setup is separate from the constructor because makeCampaignModButton() calls
	// shared_from_this(), which works only once a shared_ptr owns the form.
	auto form = std::make_shared<VxCampaignSelectorForm>();
	form->initialize(titleUI);
	return form;
}

void VxCampaignSelectorForm::initialize(const std::shared_ptr<VxCampaignSelectorTitleUI> &titleUI)
{
	weakTitleUI = titleUI;
	originalCampaignButton = makeCampaignModButton(VxString::fromUtf8(_("Original Campaign")), std::nullopt);
	attach(originalCampaignButton);
	originalCampaignButton->setCalcLayout([](WIDGET *w) {
		if (auto *column = parentAs<VxCampaignSelectorForm>(w))
			w->setGeometry(0, 0, column->width(), w->height());
	});
	// Matches the options form that start() shows first, the one without a mod.
	originalCampaignButton->selected = true;
	listSection = VxCampaignListSection::make();
	attach(listSection);
	listSection->setCalcLayout([](WIDGET *w) {
		if (auto *column = parentAs<VxCampaignSelectorForm>(w))
		{
			// The section begins 20 pixels below the original campaign's button: a button 30 high
			// puts it at 50. It reaches down to the column's bottom edge.
			const auto &original = column->originalCampaignButton;
			w->setGeometry(VxRect{0, original->y() + original->height() + 20, column->width(), column->height()});
		}
	});
}

void VxCampaignSelectorForm::geometryChanged()
{
	// The button is laid out first because the section's top is computed from the button's
	// position and height. The null checks cover a geometry change that arrives before
	// initialize() has made the children.
	if (originalCampaignButton)
		originalCampaignButton->callCalcLayout();
	if (listSection)
		listSection->callCalcLayout();
}

std::shared_ptr<VxCampaignModButton> VxCampaignSelectorForm::makeCampaignModButton(const VxString &label,
                                                                                   std::optional<VxCampaignModInfo> mod)
{
	auto button = VxCampaignModButton::make(label);
	std::weak_ptr<VxCampaignSelectorForm> weakColumn =
	    std::static_pointer_cast<VxCampaignSelectorForm>(shared_from_this());
	// The handler keeps its own copy of the mod, so it does not depend on the list the button was
	// made from. The column is held weakly because it owns the button, and a strong reference
	// would keep both alive forever.
	button->addOnClickHandler([weakColumn, mod](W_BUTTON &clicked) {
		auto entry = std::dynamic_pointer_cast<VxCampaignModButton>(clicked.shared_from_this());
		// A click on the entry that is already selected is ignored; otherwise the options form
		// would be rebuilt and the choices made in it lost.
		if (!entry || entry->selected)
			return;
		if (auto column = weakColumn.lock())
			column->changeSelectedItem(mod);
		// This has to follow changeSelectedItem(), which clears the mark on every entry of the
		// list, the clicked one included.
		entry->selected = true;
	});
	return button;
}

void VxCampaignSelectorForm::changeSelectedItem(std::optional<VxCampaignModInfo> mod)
{
	auto titleUI = weakTitleUI.lock();
	// Clears the whole list and marks only the original campaign here, when no mod is given. The
	// click handler marks the chosen list entry afterwards.
	for (const auto &button : listSection->buttons())
		button->selected = false;
	originalCampaignButton->selected = !mod.has_value();
	if (titleUI)
		titleUI->displayStartOptionsForm(std::move(mod));
}

void VxCampaignSelectorForm::updateList(const std::vector<VxCampaignModInfo> &mods)
{
	std::vector<VxCampaignModInfo> alternates;
	// Balance mods are left out: they change the original campaign and appear in its balance
	// dropdown instead.
	std::copy_if(mods.begin(), mods.end(), std::back_inserter(alternates),
	             [](const VxCampaignModInfo &mod) { return mod.type == VxModType::AlternateCampaign; });
	// Mods with equal names keep the order in which the scan delivered them.
	std::stable_sort(alternates.begin(), alternates.end(),
	                 [](const VxCampaignModInfo &a, const VxCampaignModInfo &b) { return a.name < b.name; });
	std::vector<std::shared_ptr<VxCampaignModButton>> buttons;
	for (const auto &mod : alternates)
		buttons.push_back(makeCampaignModButton(VxString::fromUtf8(mod.name), mod));
	listSection->updateList(buttons);
}

// ---- section

std::shared_ptr<VxCampaignListSection> VxCampaignListSection::make()
{
	auto section = std::make_shared<VxCampaignListSection>();
	section->initialize();
	return section;
}

void VxCampaignListSection::initialize()
{
	headingLabel = std::make_shared<W_LABEL>();
	headingLabel->fontID = font_regular_bold;
	headingLabel->fontColour = pal_Colours[18];
	headingLabel->setString(_("Additional Campaigns"));
	headingLabel->setCanTruncate(true);
	attach(headingLabel);
	headingLabel->setCalcLayout([](WIDGET *w) {
		if (auto *section = parentAs<VxCampaignListSection>(w))
		{
			// The heading is as wide as its text but stops at the section's right edge. In a
			// section 180 wide it gets at most 165 pixels, and longer text is truncated.
			const int textWidth = section->headingLabel->getMaxLineWidth();
			w->setGeometry(VxRect{15, 0, 15 + std::min(section->width() - 15, textWidth),
			                      iV_FontLineHeight(font_regular_bold)});
		}
	});
	listWidget = ScrollableListWidget::make();
	attach(listWidget);
	listWidget->setCalcLayout([](WIDGET *w) {
		// The list starts 10 pixels below the heading. The maximum keeps its bottom edge from
		// rising above its top when the section is lower than the heading plus that gap.
		if (auto *section = parentAs<VxCampaignListSection>(w))
			w->setGeometry(VxRect{0, section->headingLabel->y() + section->headingLabel->height() + 10,
			                      section->width(), std::max(section->height(), section->headingLabel->height() + 10)});
	});
}

void VxCampaignListSection::updateList(const std::vector<std::shared_ptr<VxCampaignModButton>> &buttons)
{
	// The buttons are kept beside the list widget because changeSelectedItem() walks them through
	// buttons() to clear their marks.
	modButtons = buttons;
	listWidget->clear();
	for (const auto &button : modButtons)
		listWidget->addItem(button);
	geometryChanged();
}

void VxCampaignListSection::geometryChanged()
{
	if (headingLabel)
		headingLabel->callCalcLayout();
	if (listWidget)
		listWidget->callCalcLayout();
}

int32_t VxCampaignListSection::idealHeight()
{
	// The 10 is the gap that the list's layout rule leaves below the heading.
	return headingLabel->idealHeight() + listWidget->idealHeight() + 10;
}

// ---- entry

std::shared_ptr<VxCampaignModButton> VxCampaignModButton::make(const VxString &label)
{
	auto button = std::make_shared<VxCampaignModButton>();
	button->fontId = font_regular_bold;
	button->setString(label);
	// The size must be set here because the column's layout rule for the original entry replaces
	// only the width and keeps this height.
	button->setGeometry(0, 0, iV_MeasureTextWidth(label, font_regular_bold) + 20,
	                    iV_FontLineHeight(font_regular_bold) + 16);
	return button;
}

void VxCampaignModButton::display(int xOffset, int yOffset)
{
	const int left = xOffset + x(), top = yOffset + y(), w = width(), h = height();
	const bool down = (state & WBUT_DOWN_MASK) != 0;
	if (selected || down)
		pie_FillRectColour(float(left), float(top), float(left + w), float(top + h), pal_Colours[31]);
	if (text.isEmpty())
		return;
	labelText.setText(text, fontId);
	PIELIGHT colour = down ? pal_Colours[16] : pal_Colours[60];
	if (state & WBUT_DISABLED)
		colour = halfAlpha(colour);
	const int tx = left + 25;
	const int ty = top + (h - labelText.lineSize()) / 2 - labelText.aboveBase();
	// The text starts 25 pixels in and ends 10 before the right edge, so an entry 180 wide has
	// room for 145 pixels of text.
	const int room = w - 35;
	if (labelText.width() <= room)
	{
		labelText.render(float(tx), float(ty), colour);
		return;
	}
	// The entry keeps 2 more pixels than the other cut texts between the clipped name and the ellipsis.
	const int clipped = w - iV_EllipsisPixelWidth(fontId) - 37;
	labelText.render(float(tx), float(ty), colour, 0.f, std::max(clipped, 1));
	iV_PaintEllipsis(fontId, colour, float(left + clipped + 27), float(ty), 0.f);
}

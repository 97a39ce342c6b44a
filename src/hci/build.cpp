// The build panel: construction units, what they build, and the structures offered to the highlighted one.
#include "src/hci/build.h"
#include "src/hci/obsoletetoggle.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/notbuilt.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/multibutton.h"
#include "lib/widget/screen.h"
#include "src/droid/orderdef.h"
#include "src/hci/bargraphs.h"
#include "src/hci/hci.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/worldmouse.h"
#include "src/objects/droid.h"
#include "src/objects/objmem.h"
#include "src/script/scriptevents.h"
#include "src/stats/power.h"
#include "src/stats/templaterules.h"
#include "src/structure/construction.h"
#include "src/structure/placement.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurequeries.h"

#include <algorithm>
#include <cstdlib>

// Ties the list of builders, the structures on offer and the clicks on both to one highlighted
// builder. showInterface refreshes the data and opens the forms; the buttons then look up their
// unit or structure by index and pass clicks to the controller. Picking a structure ends in
// startBuildPosition, which hands the highlighted builder to the placement step. The pointer is
// static, so it is shared by all controllers and can be null, which users must check.
DROID *BuildController::highlightedBuilder = nullptr;
// Static, so the choice outlasts a single panel. updateBuildOptionsList reads it to fill the
// offer.
bool BuildController::showFavorites = false;

namespace
{
// Ctrl or Shift adds the builder to the selection, or takes it out.
void toggleBuilderSelection(BuildController &controller, DROID *droid)
{
	if (droid->selected)
	{
		droid->selected = false;
	}
	else
	{
		// The highlighted builder joins the selection first, so that adding a second unit extends
		// the group rather than leaving the first one out.
		if (BuildController::highlightedBuilder)
		{
			BuildController::highlightedBuilder->selected = true;
		}
		controller.selectObject(droid, false);
	}
	// Sent for both outcomes, once the selection has its final state.
	triggerEventSelected();
}

// Shows the unit itself. A plain click makes it the sole selection and jumps to it, while Ctrl or
// Shift only changes the selection.
class BuildObjectButton : public ObjectButton
{
public:
	BuildObjectButton(std::shared_ptr<BuildController> controller_, size_t index)
	    : ObjectButton(index), build(std::move(controller_))
	{
	}
	BuildController &getController() const override { return *build; }
	static std::shared_ptr<BuildObjectButton> make(const std::shared_ptr<BuildController> &controller, size_t index)
	{
		return std::make_shared<BuildObjectButton>(controller, index);
	}
	std::string getTip() override
	{
		DROID *droid = unit();
		ASSERT_OR_RETURN({}, droid != nullptr, "%s should not be nullptr", "droid");
		return droidGetName(droid);
	}
	void display(int xOffset, int yOffset) override
	{
		updateLayout();
		DROID *droid = unit();
		ASSERT_OR_RETURN(, droid != nullptr, "%s should not be nullptr", "droid");
		if (droid->died > 1)
		{
			ASSERT(false, "Droid is dead");
			// Nothing is drawn for a dead unit; a refresh is requested so that the lists can be
			// rebuilt without it.
			intRefreshRequest();
			return;
		}
		displayIMD(AtlasImage(), ImdObject{IMDTYPE_DROID, droid}, xOffset, yOffset);
		displayIfHighlight(xOffset, yOffset);
	}
	void clickPrimary() override
	{
		DROID *droid = unit();
		ASSERT_OR_RETURN(, droid != nullptr, "%s should not be nullptr", "droid");
		if (isCtrlOrShiftDown())
		{
			toggleBuilderSelection(*build, droid);
			return;
		}
		// Cleared first, or the unit picked next would be dropped along with the rest.
		build->clearSelection();
		build->selectObject(droid, false);
		jump();
		BaseStatsController::scheduleDisplayStatsForm(build);
	}

private:
	// Looked up by index on each use rather than stored, so the button follows the controller's
	// current list. Callers must handle null.
	DROID *unit() const { return static_cast<DROID *>(build->getObjectAt(objectIndex)); }
	std::shared_ptr<BuildController> build;
};

// Shows what the builder is working on, with a progress or power bar and a count of equal
// structures in its queue.
class BuildStatsButton : public PanelStatsButton<BuildController, DROID>
{
public:
	using PanelStatsButton::PanelStatsButton;
	static std::shared_ptr<BuildStatsButton> make(const std::shared_ptr<BuildController> &controller, size_t index)
	{
		return std::make_shared<BuildStatsButton>(controller, index);
	}
	// The count of the same structure in a row, hidden until a count is set.
	void addBuildCountLabel()
	{
		W_LABINIT init;
		init.style = WIDG_HIDDEN;
		init.x = 2;
		init.y = 2;
		init.width = 16;
		init.height = 16;
		// Placeholder that stays hidden: updateBuildCountLabel sets the real number before it
		// shows the label.
		init.text = VxString::fromUtf8("BUG! (a)");
		buildCountLabel = std::make_shared<W_LABEL>(&init);
		buildCountLabel->fontColour = pal_Colours[71];
		attach(buildCountLabel);
	}
	// Brings the bar and the count up to date with the unit on each layout pass, after the base
	// class has done its part.
	void updateLayout() override
	{
		StatsButton::updateLayout();
		DROID *droid = object();
		updateProgressBar(droid);
		updateBuildCountLabel(droid);
	}
	void clickPrimary() override
	{
		DROID *droid = object();
		ASSERT_OR_RETURN(, droid != nullptr, "%s should not be nullptr", "droid");
		if (isCtrlOrShiftDown())
		{
			toggleBuilderSelection(*controller, droid);
		}
		else
		{
			controller->clearSelection();
			controller->selectObject(droid, true);
		}
		BaseStatsController::scheduleDisplayStatsForm(controller);
	}
	void clickSecondary(bool) override
	{
		DROID *droid = object();
		ASSERT_OR_RETURN(, droid != nullptr, "%s should not be nullptr", "droid");
		DROID *highlighted = BuildController::highlightedBuilder;
		// A right click moves the highlight without touching the selection. It is ignored when
		// nothing is highlighted, or when another highlighted builder is also selected.
		if (highlighted == nullptr || (highlighted != droid && highlighted->selected))
		{
			return;
		}
		controller->setHighlightedObject(droid, true);
		BaseStatsController::scheduleDisplayStatsForm(controller);
	}

	std::shared_ptr<W_LABEL> buildCountLabel;

private:
	// Shown from a count of 2 upwards. A missing unit counts as 0, which hides the label.
	void updateBuildCountLabel(DROID *droid)
	{
		if (!buildCountLabel)
		{
			return;
		}
		const int count = droid ? buildCountInARow(droid) : 0;
		if (count < 2)
		{
			buildCountLabel->hide();
			return;
		}
		buildCountLabel->setString(VxString::fromUtf8(std::to_string(count)));
		buildCountLabel->show();
	}
	// A site not started yet waits for its power; one under way shows its progress and the time left.
	void updateProgressBar(DROID *droid)
	{
		if (!progressBar)
		{
			return;
		}
		// Hidden up front, so that each early return below leaves no stale bar on screen.
		progressBar->hide();
		ASSERT_OR_RETURN(, droid != nullptr, "%s should not be nullptr", "droid");
		ASSERT(droid->asBits[COMP_CONSTRUCT] != 0, "Invalid droid type");
		STRUCTURE *target = droidBuildTarget(droid);
		if (target == nullptr)
		{
			return;
		}
		// Points already built mean that work has begun; at 0 the bar shows how much of the price
		// is covered instead.
		if (target->currentBuildPts != 0)
		{
			setBarGraphValue(progressBar.get(), target->currentBuildPts,
			                 int32_t(structureBuildPointsToCompletion(*target)), target->buildRate,
			                 _("Build Progress"));
		}
		else
		{
			formatPower(progressBar.get(), checkPrecisePowerRequest(target),
			            int32_t(target->pStructureType->buildPower));
		}
		progressBar->show();
	}
};

// One structure on offer. Both clicks defer their work, because it closes or refills the form that
// holds this button.
class BuildOptionButton : public PanelOptionButton<BuildController, STRUCTURE_STATS>
{
public:
	using PanelOptionButton::PanelOptionButton;
	static std::shared_ptr<BuildOptionButton> make(const std::shared_ptr<BuildController> &controller, size_t index)
	{
		return std::make_shared<BuildOptionButton>(controller, index);
	}
	uint32_t getCost() const override { return stats() ? stats()->buildPower : 0; }
	// A favourite carries a star while every structure is offered (the favourites view needs none).
	void display(int xOffset, int yOffset) override
	{
		updateLayout();
		const STRUCTURE_STATS *shown = stats();
		ASSERT_OR_RETURN(, shown != nullptr, "%s should not be nullptr", "stat");
		drawFace(xOffset + x(), yOffset + y(), false);
		if (shown->isFavorite && !BuildController::showFavorites)
		{
			drawInterfaceImage(407, xOffset + x() + 44, yOffset + y() + 3);
		}
	}
	void clickPrimary() override
	{
		STRUCTURE_STATS *clicked = stats();
		ASSERT_OR_RETURN(, clicked != nullptr, "%s should not be nullptr", "clickedStats");
		// The task holds its own shared reference, so the controller is still alive when it runs,
		// even if the button is gone by then.
		auto controllerRef = controller;
		widgDeferTask([controllerRef, clicked] { controllerRef->startBuildPosition(clicked); });
	}
	void clickSecondary(bool) override
	{
		STRUCTURE_STATS *clicked = stats();
		ASSERT_OR_RETURN(, clicked != nullptr, "%s should not be nullptr", "clickedStats");
		auto controllerRef = controller;
		widgDeferTask(
		    [controllerRef, clicked]
		    {
			    // In the favourites view a right click can only remove the mark; in the full view
			    // it flips it. The refill afterwards drops a removed entry from the favourites
			    // view.
			    clicked->isFavorite = BuildController::showFavorites ? false : !clicked->isFavorite;
			    controllerRef->updateBuildOptionsList();
		    });
	}
};

// A line of tiles counts its tiles.
int orderCount(const DroidOrderInfo &order)
{
	if (order.type == DORDER_LINEBUILD)
	{
		// Adds the distances on both axes, in steps of 128 units, and counts both ends. From x =
		// 64 to x = 448 on one row, 384 / 128 + 1 gives 4.
		return (std::abs(order.pos.x - order.pos2.x) + std::abs(order.pos.y - order.pos2.y)) / 128 + 1;
	}
	return 1;
}
} // namespace

// Finds the site the unit is working on, first through its order and then through its current
// action. Null means that there is no site yet or that the unit is not building.
STRUCTURE *droidBuildTarget(const DROID *droid)
{
	if (orderStateTarget(droid, DORDER_BUILD) != nullptr)
	{
		// The target comes back as a general object, so its type is checked before the cast.
		BASE_OBJECT *target = orderStateTarget(droid, DORDER_HELPBUILD);
		return target && target->type == OBJ_STRUCTURE ? static_cast<STRUCTURE *>(target) : nullptr;
	}
	if (droid->action == DACTION_BUILD && droid->psActionTarget[0] && droid->psActionTarget[0]->type == OBJ_STRUCTURE)
	{
		return static_cast<STRUCTURE *>(droid->psActionTarget[0].get());
	}
	return nullptr;
}

// Counts the structures of one type from the current order onwards, without a break. A current
// order that builds nothing gives 0, whatever is queued behind it.
int buildCountInARow(const DROID *droid)
{
	const BASE_STATS *target = nullptr;
	int count = 0;
	const DroidOrderInfo &order = droid->order;
	if (order.type == DORDER_BUILD || order.type == DORDER_LINEBUILD)
	{
		target = order.psStats;
		count = orderCount(order);
	}
	else if (order.type == DORDER_HELPBUILD && order.psObj && order.psObj->type == OBJ_STRUCTURE)
	{
		target = static_cast<STRUCTURE *>(order.psObj.get())->pStructureType;
		count = 1;
	}
	if (target == nullptr)
	{
		return 0;
	}
	// The run ends at the first queued order that differs. With A in hand and a line of 4 A, then
	// B, then A queued, the result is 1 + 4 = 5, and the last A is not counted.
	for (const DroidOrderInfo &queued : droid->asOrderList)
	{
		if ((queued.type == DORDER_BUILD || queued.type == DORDER_LINEBUILD) && queued.psStats == target)
		{
			count += orderCount(queued);
		}
		else if (queued.type == DORDER_HELPBUILD && queued.psObj && queued.psObj->type == OBJ_STRUCTURE &&
		         static_cast<STRUCTURE *>(queued.psObj.get())->pStructureType == target)
		{
			count += 1;
		}
		else
		{
			break;
		}
	}
	return count;
}

void BuildController::updateBuildersList()
{
	// Emptied before the player check, so an invalid player leaves an empty list instead of an old
	// one.
	builders.clear();
	ASSERT_OR_RETURN(, selectedPlayer < MAX_PLAYERS, "selectedPlayer = %u", selectedPlayer);
	for (DROID *droid : apsDroidLists[selectedPlayer])
	{
		// Units that have died but are still in the list are left out.
		if (droid->isConstructionDroid() && droid->died == 0)
		{
			builders.push_back(droid);
		}
	}
	// The panel lists the units in the opposite order to apsDroidLists.
	std::reverse(builders.begin(), builders.end());
}

void BuildController::updateBuildOptionsList()
{
	stats = fillStructureList(selectedPlayer, 65534, showFavorites);
}

// What the unit's button should show, in order of precedence: a build order still pending, the
// site being worked on, then demolition. Null stands for an idle unit or an index without a
// builder.
BASE_STATS *BuildController::getObjectStatsAt(size_t index) const
{
	auto *droid = static_cast<DROID *>(getObjectAt(index));
	if (droid == nullptr || (droid->droidType != DROID_CONSTRUCT && droid->droidType != DROID_CYB_CONSTRUCT))
	{
		return nullptr;
	}
	const BASE_STATS *pending = nullptr;
	if (orderPendingBuildStats(droid, DORDER_BUILD, &pending))
	{
		// The query hands out a const pointer while this interface returns a plain one; the cast
		// only bridges the two.
		return const_cast<BASE_STATS *>(pending);
	}
	if (STRUCTURE *target = droidBuildTarget(droid))
	{
		return target->pStructureType;
	}
	if (orderStateMatches(droid, DORDER_DEMOLISH))
	{
		return structGetDemolishStat();
	}
	return nullptr;
}

// The builders are refreshed before the highlight, so that updateHighlighted works from the
// current list.
void BuildController::updateData()
{
	updateBuildersList();
	updateHighlighted();
	updateBuildOptionsList();
}

// Opens the panel and reports whether it did. With no builders or no screen, nothing is attached
// and no script event is sent.
bool BuildController::showInterface()
{
	updateData();
	if (builders.empty() || !psWScreen)
	{
		return false;
	}
	// shared_from_this needs the controller to be owned by a shared_ptr already, which
	// makeBuildController ensures.
	auto form = BuildObjectsForm::make(shared_from_this());
	form->initialize();
	psWScreen->psForm->attach(form);
	displayStatsForm();
	triggerEvent(TRIGGER_MENU_BUILD);
	return true;
}

BASE_OBJECT *BuildController::getHighlightedObject() const
{
	return highlightedBuilder;
}

// Null clears the highlight. Anything other than a construction droid is refused and the previous
// highlight stays.
void BuildController::setHighlightedObject(BASE_OBJECT *object, bool jumpToHighlighted)
{
	if (object == nullptr)
	{
		highlightedBuilder = nullptr;
		return;
	}
	ASSERT_OR_RETURN(, object->type == OBJ_DROID, "%s should not be nullptr", "builder");
	auto *droid = static_cast<DROID *>(object);
	ASSERT_OR_RETURN(, droid->isConstructionDroid(), "Droid is not a construction droid");
	// Once requested, the jump stays pending; a later call with false does not cancel it.
	pendingStatsJump = pendingStatsJump || jumpToHighlighted;
	highlightedBuilder = droid;
}

std::shared_ptr<StatsForm> BuildController::makeStatsForm()
{
	auto form = BuildStatsForm::make(shared_from_this());
	form->initialize();
	return form;
}

BuildObjectsForm::BuildObjectsForm(std::shared_ptr<BuildController> controller_)
    : controller(std::move(controller_))
{
}

std::shared_ptr<BuildObjectsForm> BuildObjectsForm::make(std::shared_ptr<BuildController> controller)
{
	return std::make_shared<BuildObjectsForm>(std::move(controller));
}

// The bar and the label are optional parts, added after construction. The button's update
// functions skip whichever is absent.
std::shared_ptr<StatsButton> BuildObjectsForm::makeStatsButton(size_t index)
{
	auto button = BuildStatsButton::make(controller, index);
	button->addProgressBar();
	button->addBuildCountLabel();
	return button;
}

std::shared_ptr<ObjectButton> BuildObjectsForm::makeObjectButton(size_t index)
{
	return BuildObjectButton::make(controller, index);
}

BuildController &BuildObjectsForm::getController()
{
	return *controller;
}

BuildStatsForm::BuildStatsForm(std::shared_ptr<BuildController> controller_)
    : controller(std::move(controller_))
{
}

std::shared_ptr<BuildStatsForm> BuildStatsForm::make(std::shared_ptr<BuildController> controller)
{
	return std::make_shared<BuildStatsForm>(std::move(controller));
}

// The base form is set up first, then the two toggles are added to it.
void BuildStatsForm::initialize()
{
	StatsForm::initialize();
	addObsoleteButton();
	addFavoriteButton();
}

namespace
{
// A toggle's click flips its choice, refills the offer and shows the new choice; a panel whose controller has
// gone leaves the toggle and the flag alone.
void onPanelToggle(const std::shared_ptr<MultipleChoiceButton> &toggle, std::weak_ptr<BuildController> weak, bool &flag)
{
	// The controller is held weakly, so the handler does not keep it alive. The flag is held by
	// reference and must outlive the toggle, as the static showFavorites does.
	toggle->addOnClickHandler(
	    [weak, &flag](W_BUTTON &button)
	    {
		    auto controller = weak.lock();
		    if (!controller)
		    {
			    return;
		    }
		    auto &self = static_cast<MultipleChoiceButton &>(button);
		    // Choice 0 stands for off, so a click on it turns the flag on and ends at choice 1;
		    // any other choice goes back to 0.
		    const bool value = self.getChoice() == 0;
		    // Must precede the refill, which reads showFavorites to decide what is offered.
		    flag = value;
		    controller->updateBuildOptionsList();
		    self.setChoice(value ? 1 : 0);
	    });
}
} // namespace

void BuildStatsForm::addObsoleteButton()
{
	obsoleteButton = makePanelObsoleteToggle(*this);
	onPanelToggle(obsoleteButton, controller, includeRedundantDesigns);
}

void BuildStatsForm::addFavoriteButton()
{
	// The first index is the toggle's choice: row 0 for all structures, row 1 for favourites only.
	// The tips below follow the same order.
	static constexpr uint16_t favoriteImages[2][3] = {{406, 406, 406}, {407, 407, 407}};
	// N_ only marks the texts for translation; it does not translate them here.
	static const char *const favoriteTips[2] = {N_("Showing All Tech\nRight-click to add to Favorites"),
	                                            N_("Showing Only Favorite Tech\nRight-click to remove from Favorites")};
	favoriteButton = makePanelToggle(*this, 2 * int(intImageWidth(261)) + 16, BuildController::showFavorites,
	                                 favoriteImages, favoriteTips);
	onPanelToggle(favoriteButton, controller, BuildController::showFavorites);
}

std::shared_ptr<StatsFormButton> BuildStatsForm::makeOptionButton(size_t index)
{
	auto button = BuildOptionButton::make(controller, index);
	button->addCostBar();
	return button;
}

BuildController &BuildStatsForm::getController()
{
	return *controller;
}

// Leaves the stats form and starts the chosen job. It runs from a deferred task, so the
// highlighted builder is checked now and not at the time of the click.
void BuildController::startBuildPosition(STRUCTURE_STATS *stats)
{
	DROID *builder = highlightedBuilder;
	ASSERT_OR_RETURN(, builder != nullptr, "%s should not be nullptr", "builder");
	triggerEvent(TRIGGER_MENU_BUILD_SELECTED);
	// Demolition is offered among the structures but has no site to place, so only the mode
	// changes.
	if (stats == structGetDemolishStat())
	{
		objMode = IOBJ_DEMOLISH;
	}
	else
	{
		objMode = IOBJ_BUILD_SITE;
		intStartStructurePosition(builder, stats);
	}
	intRemoveStats();
	// Set after intRemoveStats, so this mode stands whatever that call leaves behind.
	intMode = INT_OBJECT;
}

std::shared_ptr<BaseObjectsController> makeBuildController()
{
	return std::make_shared<BuildController>();
}

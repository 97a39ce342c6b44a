// The build panel: construction units, what they build, and the structures offered to the highlighted one.
#include "src/hci/build.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/notbuilt.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/screen.h"
#include "src/droid/orderdef.h"
#include "src/hci/hci.h"
#include "src/hci/worldmouse.h"
#include "src/objects/droid.h"
#include "src/objects/objmem.h"
#include "src/script/scriptevents.h"
#include "src/structure/construction.h"
#include "src/structure/placement.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurequeries.h"

#include <algorithm>
#include <cstdlib>

DROID *BuildController::highlightedBuilder = nullptr;
bool BuildController::showFavorites = false;

namespace
{
class BuildObjectButton : public ObjectButton
{
public:
	BuildObjectButton(std::shared_ptr<BuildController> controller_, size_t index)
	    : ObjectButton(controller_, index), build(std::move(controller_))
	{
	}
	void clickPrimary() override
	{
		auto *droid = static_cast<DROID *>(build->getObjectAt(objectIndex));
		ASSERT_OR_RETURN(, droid != nullptr, "%s should not be nullptr", "droid");
		if (isCtrlOrShiftDown())
		{
			if (droid->selected)
			{
				droid->selected = false;
			}
			else
			{
				if (BuildController::highlightedBuilder)
				{
					BuildController::highlightedBuilder->selected = true;
				}
				build->selectObject(droid, false);
			}
			triggerEventSelected();
			return;
		}
		build->clearSelection();
		build->selectObject(build->getObjectAt(objectIndex), false);
		jump();
		BaseStatsController::scheduleDisplayStatsForm(build);
	}

private:
	std::shared_ptr<BuildController> build;
};

class BuildStatsButton : public StatsButton
{
public:
	BuildStatsButton(std::shared_ptr<BuildController> controller_, size_t index)
	    : controller(std::move(controller_)), objectIndex(index)
	{
	}
	BASE_STATS *getStats() const override
	{
		return objectIndex < controller->objectsSize() ? controller->getObjectStatsAt(objectIndex) : nullptr;
	}
	bool isSelected() const override
	{
		DROID *droid = this->droid();
		return droid && (droid->selected || droid == BuildController::highlightedBuilder);
	}
	void updateLayout() override
	{
		StatsButton::updateLayout();
		DROID *droid = this->droid();
		if (progressBar)
		{
			progressBar->hide();
			if (STRUCTURE *target = droid ? droidBuildTarget(droid) : nullptr)
			{
				const uint32_t total = std::max<uint32_t>(1, structureBuildPointsToCompletion(*target));
				progressBar->majorSize =
				    static_cast<uint16_t>(std::min<uint64_t>(1000, uint64_t(target->currentBuildPts) * 1000 / total));
				progressBar->show();
			}
		}
		if (countLabel)
		{
			const int count = droid ? buildCountInARow(droid) : 0;
			countLabel->show(count >= 2);
			countLabel->setString(std::to_string(count));
		}
	}
	void clickPrimary() override
	{
		DROID *droid = this->droid();
		ASSERT_OR_RETURN(, droid != nullptr, "%s should not be nullptr", "droid");
		if (isCtrlOrShiftDown())
		{
			if (droid->selected)
			{
				droid->selected = false;
			}
			else
			{
				if (BuildController::highlightedBuilder)
				{
					BuildController::highlightedBuilder->selected = true;
				}
				controller->selectObject(droid, false);
			}
			triggerEventSelected();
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
		DROID *droid = this->droid();
		ASSERT_OR_RETURN(, droid != nullptr, "%s should not be nullptr", "droid");
		DROID *highlighted = BuildController::highlightedBuilder;
		if (highlighted == nullptr || (highlighted != droid && highlighted->selected))
		{
			return;
		}
		controller->setHighlightedObject(droid, true);
		BaseStatsController::scheduleDisplayStatsForm(controller);
	}

	std::shared_ptr<W_LABEL> countLabel;

private:
	DROID *droid() const
	{
		return objectIndex < controller->objectsSize() ? static_cast<DROID *>(controller->getObjectAt(objectIndex))
		                                               : nullptr;
	}
	std::shared_ptr<BuildController> controller;
	size_t objectIndex;
};

class BuildOptionButton : public StatsFormButton
{
public:
	BuildOptionButton(std::shared_ptr<BuildController> controller_, size_t index)
	    : controller(std::move(controller_)), statsIndex(index)
	{
	}
	BASE_STATS *getStats() const override
	{
		return statsIndex < controller->statsSize() ? controller->getStatsAt(statsIndex) : nullptr;
	}
	uint32_t getCost() const override
	{
		const BASE_STATS *stats = getStats();
		return stats ? static_cast<const STRUCTURE_STATS *>(stats)->powerToBuild : 0;
	}
	bool isSelected() const override
	{
		return getStats() != nullptr && getStats() == controller->highlightedObjectStats;
	}
	void updateLayout() override
	{
		StatsFormButton::updateLayout();
		updateCostBar();
	}
	void clickPrimary() override
	{
		auto *stats = static_cast<STRUCTURE_STATS *>(getStats());
		ASSERT_OR_RETURN(, stats != nullptr, "%s should not be nullptr", "clickedStats");
		auto controllerRef = controller;
		widgDeferTask([controllerRef, stats] { controllerRef->startBuildPosition(stats); });
	}
	void clickSecondary(bool) override
	{
		auto *stats = static_cast<STRUCTURE_STATS *>(getStats());
		ASSERT_OR_RETURN(, stats != nullptr, "%s should not be nullptr", "clickedStats");
		auto controllerRef = controller;
		widgDeferTask(
		    [controllerRef, stats]
		    {
			    stats->isFavorite = BuildController::showFavorites ? false : !stats->isFavorite;
			    controllerRef->updateBuildOptionsList();
		    });
	}

private:
	std::shared_ptr<BuildController> controller;
	size_t statsIndex;
};

// A line of tiles counts its tiles.
int orderCount(const DroidOrderInfo &order)
{
	if (order.type == DORDER_LINEBUILD)
	{
		return (std::abs(order.pos.x - order.pos2.x) + std::abs(order.pos.y - order.pos2.y)) / 128 + 1;
	}
	return 1;
}
} // namespace

STRUCTURE *droidBuildTarget(const DROID *droid)
{
	if (orderStateTarget(droid, DORDER_BUILD) != nullptr)
	{
		BASE_OBJECT *target = orderStateTarget(droid, DORDER_HELPBUILD);
		return target && target->type == OBJ_STRUCTURE ? static_cast<STRUCTURE *>(target) : nullptr;
	}
	if (droid->action == DACTION_BUILD && droid->psActionTarget[0] && droid->psActionTarget[0]->type == OBJ_STRUCTURE)
	{
		return static_cast<STRUCTURE *>(droid->psActionTarget[0].get());
	}
	return nullptr;
}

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
	objects.clear();
	ASSERT_OR_RETURN(, selectedPlayer < MAX_PLAYERS, "selectedPlayer = %u", selectedPlayer);
	for (DROID *droid : apsDroidLists[selectedPlayer])
	{
		if (droid->isConstructionDroid() && droid->died == 0)
		{
			objects.push_back(droid);
		}
	}
	std::reverse(objects.begin(), objects.end());
}

void BuildController::updateBuildOptionsList()
{
	stats = fillStructureList(selectedPlayer, 65534, showFavorites);
}

BASE_STATS *BuildController::getObjectStatsAt(size_t index) const
{
	auto *droid = static_cast<DROID *>(getObjectAt(index));
	if (droid == nullptr || (droid->droidType != DROID_CONSTRUCT && droid->droidType != DROID_CYB_CONSTRUCT))
	{
		return nullptr;
	}
	const BASE_STATS *pending = nullptr;
	if (orderPendingBuildStats(droid, DORDER_BUILD, &pending) && pending)
	{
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

bool BuildController::showInterface()
{
	updateBuildersList();
	updateHighlighted();
	updateBuildOptionsList();
	if (objects.empty() || !psWScreen)
	{
		return false;
	}
	auto self = shared_from_this();
	auto form = std::make_shared<ObjectsForm>(
	    self,
	    [self](size_t index)
	    {
		    auto button = std::make_shared<BuildStatsButton>(self, index);
		    button->addProgressBar();
		    W_LABINIT init;
		    init.style = WIDG_HIDDEN;
		    init.x = 2;
		    init.y = 2;
		    init.width = 16;
		    init.height = 16;
		    init.pText = "BUG! (a)";
		    button->countLabel = std::make_shared<W_LABEL>(&init);
		    button->attach(button->countLabel);
		    return std::static_pointer_cast<WIDGET>(button);
	    },
	    [self](size_t index)
	    { return std::static_pointer_cast<WIDGET>(std::make_shared<BuildObjectButton>(self, index)); });
	form->initialize();
	psWScreen->psForm->attach(form);
	displayStatsForm();
	triggerEvent(TRIGGER_MENU_BUILD);
	return true;
}

void BuildController::refresh()
{
	updateBuildersList();
	updateHighlighted();
	updateBuildOptionsList();
	if (objects.empty())
	{
		closeInterface();
	}
}

BASE_OBJECT *BuildController::getHighlightedObject() const
{
	return highlightedBuilder;
}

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
	pendingStatsJump = pendingStatsJump || jumpToHighlighted;
	highlightedBuilder = droid;
}

std::shared_ptr<StatsForm> BuildController::makeStatsForm()
{
	auto self = shared_from_this();
	auto form = std::make_shared<StatsForm>(self,
	                                        [self](size_t index)
	                                        {
		                                        auto button = std::make_shared<BuildOptionButton>(self, index);
		                                        button->addCostBar();
		                                        return std::static_pointer_cast<WIDGET>(button);
	                                        });
	form->initialize();
	// The obsolete and favourites toggles need the multiple-choice button of the toolkit.
	VX_NOT_BUILT_YET("build panel's obsolete and favourites toggles");
	return form;
}

void BuildController::startBuildPosition(STRUCTURE_STATS *stats)
{
	DROID *builder = highlightedBuilder;
	ASSERT_OR_RETURN(, builder != nullptr, "%s should not be nullptr", "builder");
	triggerEvent(TRIGGER_MENU_BUILD_SELECTED);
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
	intMode = INT_OBJECT;
}

std::shared_ptr<BaseObjectsController> makeBuildController()
{
	return std::make_shared<BuildController>();
}

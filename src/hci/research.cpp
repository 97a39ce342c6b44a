// The research panel: facilities, the topics they work on, and starting, cancelling, holding and resuming
// research through the queued requests every peer applies.
#include "src/hci/research.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/notbuilt.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "lib/sound/audio.h"
#include "lib/widget/screen.h"
#include "src/hci/hci.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/reticule.h"
#include "src/hci/statsqueries.h"
#include "src/objects/missionlists.h"
#include "src/multiplay/multiplay.h"
#include "src/script/scriptevents.h"
#include "src/stats/research.h"
#include "src/stats/researchcontrol.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurequeries.h"

#include <algorithm>

STRUCTURE *ResearchController::highlightedFacility = nullptr;

namespace
{
// Whether the pointer is over the list of topics on show.
bool pointerOverTopicList()
{
	WIDGET *form = psWScreen ? widgGetFromID(psWScreen, IDINT_STATS_FORM) : nullptr;
	if (form == nullptr || !form->visible())
	{
		return false;
	}
	const int x = getMouseX() - form->absolutePosX(), y = getMouseY() - form->absolutePosY();
	return x >= 0 && y >= 0 && x < form->width() && y < form->height();
}

class ResearchStatsButton : public PanelStatsButton<ResearchController, STRUCTURE>
{
public:
	using PanelStatsButton::PanelStatsButton;
	void updateLayout() override
	{
		StatsButton::updateLayout();
		if (!progressBar)
		{
			return;
		}
		progressBar->hide();
		STRUCTURE *facility = object();
		if (facility == nullptr || !facility->pFunctionality || selectedPlayer >= MAX_PLAYERS)
		{
			return;
		}
		const RESEARCH *topic = facility->pFunctionality->researchFacility.psSubject;
		if (topic == nullptr || topic->index >= playerResearchLists[selectedPlayer].size())
		{
			return;
		}
		const uint32_t done = playerResearchLists[selectedPlayer][topic->index].currentPoints;
		if (done != 0)
		{
			showProgress(done, topic->researchPoints);
		}
	}
	void display(int xOffset, int yOffset) override
	{
		updateLayout();
		buttonType = 0;
		STRUCTURE *facility = object();
		const bool pending = facility != nullptr && structureIsResearchingPending(facility);
		const BASE_STATS *topic = getStats();
		displayIMD(AtlasImage(), pending && topic != nullptr ? researchPictureObject(topic) : ImdObject{}, xOffset,
		           yOffset);
		displayOnHoldOrHighlight(pending && StructureIsOnHoldPending(facility), xOffset, yOffset);
	}
	void clickPrimary() override
	{
		STRUCTURE *facility = object();
		ASSERT_OR_RETURN(, facility != nullptr, "%s should not be nullptr", "facility");
		releaseResearch(facility, ModeQueue);
		controller->clearStructureSelection();
		controller->selectObject(facility, true);
		BaseStatsController::scheduleDisplayStatsForm(controller);
		controller->refresh();
	}
	void clickSecondary(bool) override
	{
		STRUCTURE *facility = object();
		ASSERT_OR_RETURN(, facility != nullptr, "%s should not be nullptr", "facility");
		controller->clearStructureSelection();
		if (structureIsResearchingPending(facility))
		{
			if (StructureIsOnHoldPending(facility))
			{
				cancelResearch(facility, ModeQueue);
				audio_PlayTrack(0);
			}
			else
			{
				holdResearch(facility, ModeQueue);
			}
		}
		controller->setHighlightedObject(facility, true);
		BaseStatsController::scheduleDisplayStatsForm(controller);
		controller->refresh();
	}
};

class ResearchOptionButton : public PanelOptionButton<ResearchController, RESEARCH>
{
public:
	using PanelOptionButton::PanelOptionButton;
	uint32_t getCost() const override { return stats() ? stats()->researchPower : 0; }
	// The name, the place in its category, the cost and, while a facility is highlighted, the time it needs.
	std::string getTip() override
	{
		const RESEARCH *topic = stats();
		if (topic == nullptr)
		{
			return StatsFormButton::getTip();
		}
		std::string tip = topic->name.empty() ? std::string() : gettext(topic->name.c_str());
		if (!topic->category.empty())
		{
			char place[300];
			snprintf(place, sizeof(place), "\n(%s %u/%u)", topic->category.c_str(),
			         static_cast<unsigned>(topic->categoryPosition), static_cast<unsigned>(topic->categorySize));
			tip += place;
		}
		char cost[64];
		snprintf(cost, sizeof(cost), _("Cost: %u"), getCost());
		tip += "\n";
		tip += cost;
		const STRUCTURE *facility = ResearchController::highlightedFacility;
		if (selectedPlayer < MAX_PLAYERS && facility != nullptr &&
		    topic->index < playerResearchLists[selectedPlayer].size())
		{
			const unsigned rate = researchFacilityRate(facility);
			if (rate > 0)
			{
				const uint32_t done = playerResearchLists[selectedPlayer][topic->index].currentPoints;
				// Points beyond the topic's (a changed research file) mean no time left, not a wrapped count.
				const unsigned seconds = (done < topic->researchPoints ? topic->researchPoints - done : 0) / rate;
				char time[32];
				snprintf(time, sizeof(time), "%u:%02u", seconds / 60, seconds % 60);
				tip += std::string(" (") + time + ")";
			}
		}
		return tip;
	}
	void updateLayout() override
	{
		PanelOptionButton::updateLayout();
		controller->releaseHeldTopics();
	}
	void clickPrimary() override
	{
		RESEARCH *clicked = stats();
		ASSERT_OR_RETURN(, clicked != nullptr, "%s should not be nullptr", "clickedStats");
		if (controller->topicsHeld())
		{
			// The list on show was kept while research went on elsewhere: a topic finished or taken in the
			// meantime is not started; the list is brought up to date instead.
			const std::vector<RESEARCH *> shown = controller->stats;
			controller->updateResearchOptionsList(controller->getHighlightedObject());
			const bool stillOffered =
			    std::find(controller->stats.begin(), controller->stats.end(), clicked) != controller->stats.end();
			if (!stillOffered)
			{
				return;
			}
			controller->stats = shown;
		}
		if (clicked == controller->highlightedObjectStats)
		{
			cancelResearch(ResearchController::highlightedFacility, ModeQueue);
		}
		else
		{
			controller->startResearch(*clicked);
		}
		widgDeferTask([] { intRemoveStats(); });
	}
};
} // namespace

int mapPlayerIndexForBlindGame(int player)
{
	if (game.alliance == 2 || game.alliance == 3)
	{
		return NetPlay.players[player].team;
	}
	return player;
}

void ResearchController::updateFacilitiesList()
{
	objects.clear();
	if (StructureList *list = currentPlayerStructureList())
	{
		for (STRUCTURE *structure : *list)
		{
			if (structure->pStructureType && structure->pStructureType->type == REF_RESEARCH &&
			    structure->status == STATUS_BUILT && structure->died == 0)
			{
				objects.push_back(structure);
			}
		}
	}
	std::reverse(objects.begin(), objects.end());
}

void ResearchController::updateResearchOptionsList(BASE_OBJECT *highlighted)
{
	stats.clear();
	if (selectedPlayer >= MAX_PLAYERS)
	{
		return;
	}
	std::optional<uint16_t> keep;
	for (size_t i = 0; i < objects.size(); ++i)
	{
		if (objects[i] == highlighted)
		{
			if (const BASE_STATS *topic = getObjectStatsAt(i))
			{
				keep = static_cast<uint16_t>(static_cast<const RESEARCH *>(topic)->index);
			}
			break;
		}
	}
	for (uint16_t index : collectAvailableResearch(selectedPlayer, keep, 65535))
	{
		if (index < asResearch.size())
		{
			stats.push_back(&asResearch[index]);
		}
	}
	std::stable_sort(stats.begin(), stats.end(),
	                 [](const RESEARCH *a, const RESEARCH *b)
	                 {
		                 const int32_t ia = researchIconIndexFromImage(a->iconID);
		                 const int32_t ib = researchIconIndexFromImage(b->iconID);
		                 return ia != ib ? ia < ib : a->id < b->id;
	                 });
}

BASE_STATS *ResearchController::getObjectStatsAt(size_t index) const
{
	auto *facility = static_cast<STRUCTURE *>(getObjectAt(index));
	if (facility == nullptr || facility->pFunctionality == nullptr)
	{
		return nullptr;
	}
	const auto &record = facility->pFunctionality->researchFacility;
	if (record.pendingSubject && facility->player < MAX_PLAYERS &&
	    record.pendingSubject->index < playerResearchLists[facility->player].size() &&
	    (playerResearchLists[facility->player][record.pendingSubject->index].ResearchStatus & RESEARCHED) == 0)
	{
		return record.pendingSubject;
	}
	return record.psSubject;
}

void ResearchController::updateData()
{
	updateFacilitiesList();
	updateHighlighted();
	// Research finished or started elsewhere changes which topics are offered. While the pointer is over the list
	// of the facility it was made for, the list stays as it is, so that a click lands on the topic the player
	// aimed at and not on the one moved under the pointer; it is brought up to date once the pointer leaves.
	const STRUCTURE *facility = highlightedFacility;
	if (facility != nullptr && !stats.empty() && pointerOverTopicList() &&
	    (topicsHeldFor == facility || topicsHeldFor == nullptr) && listedFor == facility)
	{
		topicsHeldFor = facility;
		return;
	}
	topicsHeldFor = nullptr;
	updateResearchOptionsList(getHighlightedObject());
	listedFor = highlightedFacility;
}

void ResearchController::releaseHeldTopics()
{
	if (topicsHeldFor != nullptr && !pointerOverTopicList())
	{
		topicsHeldFor = nullptr;
		intRefreshRequest();
	}
}

bool ResearchController::showInterface()
{
	updateData();
	const bool opened = openPanelWith<ResearchStatsButton, StructureObjectButton>(shared_from_this(),
	                                                                               [](ResearchStatsButton &) {});
	if (opened)
	{
		triggerEvent(TRIGGER_MENU_RESEARCH);
	}
	return opened;
}

BASE_OBJECT *ResearchController::getHighlightedObject() const
{
	return highlightedFacility;
}

void ResearchController::setHighlightedObject(BASE_OBJECT *object, bool jumpToHighlighted)
{
	if (object == nullptr)
	{
		highlightedFacility = nullptr;
		return;
	}
	ASSERT_OR_RETURN(, object->type == OBJ_STRUCTURE, "%s should not be nullptr", "facility");
	auto *facility = static_cast<STRUCTURE *>(object);
	ASSERT_OR_RETURN(, facility->pStructureType && facility->pStructureType->type == REF_RESEARCH,
	                 "Invalid facility pointer");
	highlightedFacility = facility;
	pendingStatsJump = pendingStatsJump || jumpToHighlighted;
}

std::shared_ptr<StatsForm> ResearchController::makeStatsForm()
{
	return makeOptionsForm<ResearchOptionButton>(shared_from_this(), [](ResearchOptionButton &) {});
}

void ResearchController::startResearch(RESEARCH &topic)
{
	triggerEvent(TRIGGER_MENU_RESEARCH_SELECTED);
	ASSERT_OR_RETURN(, selectedPlayer < MAX_PLAYERS, "invalid player: %u", selectedPlayer);
	STRUCTURE *facility = highlightedFacility;
	ASSERT_OR_RETURN(, facility != nullptr && facility->pFunctionality, "%s should not be nullptr", "facility");
	auto &record = facility->pFunctionality->researchFacility;
	if (record.psSubject)
	{
		cancelResearch(facility, ModeQueue);
	}
	if (StructureList *list = currentPlayerStructureList())
	{
		for (STRUCTURE *other : *list)
		{
			if (other != facility && other->pFunctionality && other->pStructureType &&
			    other->pStructureType->type == REF_RESEARCH &&
			    other->pFunctionality->researchFacility.psSubject == &topic)
			{
				cancelResearch(other, ModeQueue);
				break;
			}
		}
	}
	sendResearchStatusChange(facility, topic.index, static_cast<uint8_t>(selectedPlayer), true);
	record.pendingSubject = &topic;
	record.pendingState = 1;
	++record.pendingMessages;
	stopReticuleButtonFlash(IDINT_RET_RESEARCH);
}

std::shared_ptr<BaseObjectsController> makeResearchController()
{
	return std::make_shared<ResearchController>();
}


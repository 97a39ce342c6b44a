// The research panel: facilities, the topics they work on, and starting, cancelling, holding and resuming
// research through the queued requests every peer applies.
#include "src/hci/research.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/notbuilt.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "lib/sound/audio.h"
#include "lib/widget/screen.h"
#include "src/hci/bargraphs.h"
#include "src/hci/hci.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/reticule.h"
#include "src/hci/statsqueries.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/playercolour.h"
#include "src/objects/missionlists.h"
#include "src/objects/multiplaystate.h"
#include "src/script/scriptevents.h"
#include "src/stats/power.h"
#include "src/stats/research.h"
#include "src/stats/researchcontrol.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurequeries.h"

#include <algorithm>

// Runs the research panel through a controller that keeps a list of facilities and a list of
// topics, two forms that show them, and the buttons in those forms. The buttons read the game
// state afresh when they are laid out and pass clicks to the controller or to the queued research
// functions. Orders go through a queue, so a facility has an applied topic and a pending one, and
// the controller reports the pending one first. This pointer is the highlighted facility, shared
// by every controller object; the topic buttons use it for time estimates and for cancelling.
STRUCTURE *ResearchController::highlightedFacility = nullptr;

namespace
{
// Four small player-coloured marks in a row, one for each ally researching the same topic, named in their tips.
class AllyResearchsIcons
{
public:
	// Runs right to left from x = 58 with 2 pixels between the icons, their bottom edge at y = 39.
	explicit AllyResearchsIcons(WIDGET &parent)
	{
		const int w = int(intImageWidth(IMAGE_ALLY_RESEARCH)), h = int(intImageHeight(IMAGE_ALLY_RESEARCH));
		for (size_t i = 0; i < icons.size(); ++i)
		{
			icons[i] = std::make_shared<W_LABEL>();
			// With an image 10 pixels wide the icons stand at x = 48, 36, 24 and 12, so the first
			// ally's mark is the rightmost.
			icons[i]->setGeometry(58 - w - int(i) * (w + 2), 39 - h, w, h);
			icons[i]->displayFunction = displayAllyIcon;
			parent.attach(icons[i]);
		}
	}
	static void displayAllyIcon(WIDGET *widget, int xOffset, int yOffset)
	{
		if (IntImages == nullptr)
		{
			return;
		}
		iV_DrawAtlasImageWithMask(IntImages, IMAGE_ALLY_RESEARCH, IntImages, IMAGE_ALLY_RESEARCH_MASK,
		                          xOffset + widget->x(), yOffset + widget->y(), pal_GetTeamColour(widget->userData2),
		                          pie_ScreenOrthoMatrix());
	}
	// Keeps each icon's x and height, with its top edge at y.
	void moveTo(int y)
	{
		for (auto &icon : icons)
		{
			icon->setGeometry(icon->x(), y, icon->width(), icon->height());
		}
	}
	void hide()
	{
		for (auto &icon : icons)
		{
			icon->hide();
		}
	}
	// One shown icon for each of the first four allies, in the colour of the ally's player.
	void setFrom(const std::vector<AllyResearch> &entries)
	{
		// Icons past the last entry are left as they are, so callers hide them all first;
		// otherwise a mark from an earlier topic would remain. A fifth ally gets no mark.
		for (size_t k = 0; k < icons.size() && k < entries.size(); ++k)
		{
			icons[k]->userData2 = playerColourIndex(entries[k].player);
			icons[k]->setTip(getPlayerName(entries[k].player));
			icons[k]->show();
		}
	}

private:
	static constexpr uint16_t IMAGE_ALLY_RESEARCH = 406, IMAGE_ALLY_RESEARCH_MASK = 407;
	std::array<std::shared_ptr<W_LABEL>, 4> icons;
};

// A facility's picture; in multiplayer games with the marks of the allies researching its topic along its top.
class ResearchObjectButton : public StructureObjectButton
{
public:
	ResearchObjectButton(std::shared_ptr<ResearchController> controller_, size_t index)
	    : StructureObjectButton(controller_, index), research(std::move(controller_))
	{
	}
	ResearchController &getController() const override { return *research; }
	void addAllyResearchIcons()
	{
		// Called for multiplayer games only; elsewhere the pointer stays null and updateLayout()
		// ends after the base layout.
		allyResearchIcons = std::make_unique<AllyResearchsIcons>(*this);
		allyResearchIcons->moveTo(10);
	}
	std::string getTip() override
	{
		const STRUCTURE *facility = object();
		ASSERT_OR_RETURN(std::string(), facility != nullptr, "%s should not be nullptr", "facility");
		return facility->pStructureType ? gettext(facility->pStructureType->name.c_str()) : std::string();
	}
	void updateLayout() override
	{
		DynamicIntFancyButton::updateLayout();
		if (!allyResearchIcons)
		{
			return;
		}
		// Hidden first, so a facility without a topic, or with one that no ally researches, shows
		// no marks.
		allyResearchIcons->hide();
		// The cast holds because the controller's getObjectStatsAt() returns either a research
		// topic or null.
		if (const auto *topic = static_cast<const RESEARCH *>(research->getObjectStatsAt(objectIndex)))
		{
			const std::vector<AllyResearch> &entries = listAllyResearch(topic->ref);
			if (!entries.empty())
			{
				allyResearchIcons->setFrom(entries);
			}
		}
	}
	void display(int xOffset, int yOffset) override
	{
		displayStructure(xOffset, yOffset, "facility", "Facility is dead");
	}

private:
	// Null when the index lies beyond the list, which can happen when a rebuilt list is shorter
	// than the one the button was made for.
	STRUCTURE *object() const
	{
		return objectIndex < research->objectsSize() ? static_cast<STRUCTURE *>(research->getObjectAt(objectIndex))
		                                             : nullptr;
	}
	std::shared_ptr<ResearchController> research;
	std::unique_ptr<AllyResearchsIcons> allyResearchIcons;
};

// A facility's current work: its topic's picture, a bar for power or progress, and clicks that
// resume, hold or cancel it.
class ResearchStatsButton : public PanelStatsButton<ResearchController, STRUCTURE>
{
public:
	using PanelStatsButton::PanelStatsButton;
	void updateLayout() override
	{
		StatsButton::updateLayout();
		updateProgressBar();
	}
	void updateProgressBar()
	{
		if (!progressBar)
		{
			return;
		}
		// Each early return below leaves the bar hidden. The test reads the applied topic, not the
		// pending one, so an idle facility that was just given an order has no bar until the order
		// takes effect.
		progressBar->hide();
		STRUCTURE *facility = object();
		ASSERT_OR_RETURN(, facility != nullptr, "%s should not be nullptr", "facility");
		if (!facility->pFunctionality || facility->pFunctionality->researchFacility.psSubject == nullptr)
		{
			return;
		}
		const auto &record = facility->pFunctionality->researchFacility;
		ASSERT_OR_RETURN(, selectedPlayer < MAX_PLAYERS, "invalid player: %u", selectedPlayer);
		const RESEARCH *topic = record.psSubject;
		ASSERT_OR_RETURN(, topic->index < playerResearchLists[selectedPlayer].size(), "Invalid index");
		const uint32_t done = playerResearchLists[selectedPlayer][topic->index].currentPoints;
		// Points already earned mean the research is under way, so the bar shows progress; at zero
		// it shows the power the topic asks for. A facility on hold counts with a rate of 0.
		if (done != 0)
		{
			const unsigned rate = record.timeStartHold != 0 ? 0 : researchFacilityRate(facility);
			setBarGraphValue(progressBar.get(), int32_t(done), topic->researchPoints, int32_t(rate),
			                 _("Research Progress"));
		}
		else
		{
			formatPower(progressBar.get(), checkPrecisePowerRequest(facility), int32_t(topic->researchPower));
		}
		progressBar->show();
	}
	void display(int xOffset, int yOffset) override
	{
		// Laid out again at each drawing, so the bar follows the points as they grow.
		updateLayout();
		buttonType = 0;
		STRUCTURE *facility = object();
		const bool pending = facility != nullptr && structureIsResearchingPending(facility);
		const BASE_STATS *topic = getStats();
		displayIMD(AtlasImage(), pending && topic != nullptr ? getResearchObjectImage(topic) : ImdObject{}, xOffset,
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
		// A right click on running research holds it and one on held research cancels it; an idle
		// facility gets neither order and is just highlighted.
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

// One topic on offer. The allies' bar and marks are created together by addAllyProgress(), so a
// null allyResearchIcons tells updateLayout() that there is no ally bar to place.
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
		// Without a highlighted facility there is no rate to divide by, so the tip ends with the
		// cost.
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
				// A topic of 3000 points with 500 done at a rate of 20 leaves 125 seconds, shown
				// as 2:05; the division rounds down.
				char time[32];
				snprintf(time, sizeof(time), "%u:%02u", seconds / 60, seconds % 60);
				tip += std::string(" (") + time + ")";
			}
		}
		return tip;
	}
	// In multiplayer games: the bar of the allies' progress on the topic and the marks of who researches it.
	void addAllyProgress()
	{
		addProgressBar();
		progressBar->setGeometry(3, 39, progressBar->width(), progressBar->height());
		progressBar->setTip(_("Ally progress"));
		allyResearchIcons = std::make_unique<AllyResearchsIcons>(*this);
	}
	void updateLayout() override
	{
		PanelOptionButton::updateLayout();
		if (allyResearchIcons)
		{
			updateAllyProgress();
		}
	}
	void display(int xOffset, int yOffset) override
	{
		updateLayout();
		const RESEARCH *topic = stats();
		ASSERT_OR_RETURN(, topic != nullptr, "%s should not be nullptr", "research");
		buttonType = 0;
		// An icon number of 0 means the topic has none, here and for the sub-group icon below.
		const AtlasImage icon = topic->iconID != 0 ? AtlasImage{IntImages, topic->iconID} : AtlasImage();
		displayIMD(icon, getResearchObjectImage(topic), xOffset, yOffset);
		if (topic->subGroupIconID != 0 && IntImages != nullptr)
		{
			iV_DrawAtlasImage(IntImages, topic->subGroupIconID, xOffset + x() + 44, yOffset + y() + 3,
			                  pie_ScreenOrthoMatrix());
		}
		displayIfHighlight(xOffset, yOffset);
	}
	void clickPrimary() override
	{
		RESEARCH *clicked = stats();
		ASSERT_OR_RETURN(, clicked != nullptr, "%s should not be nullptr", "clickedStats");
		// A click on the highlighted facility's own topic cancels it; a click on another topic
		// starts that one.
		if (clicked == controller->highlightedObjectStats)
		{
			cancelResearch(ResearchController::highlightedFacility, ModeQueue);
		}
		else
		{
			controller->startResearch(*clicked);
		}
		// Deferred, because taking the form down at once would remove this button while its click
		// is still being handled.
		widgDeferTask([] { intRemoveStats(); });
	}

private:
	void updateAllyProgress()
	{
		// Starts from the layout without allies: cost bar at y = 39, progress bar and marks
		// hidden. When allies are found the cost bar moves up to 33 and their progress takes 39.
		// Resetting it each time brings the cost bar back down once the last ally stops.
		costBar->setGeometry(3, 39, costBar->width(), costBar->height());
		progressBar->hide();
		allyResearchIcons->hide();
		const RESEARCH *topic = stats();
		if (topic == nullptr)
		{
			return;
		}
		const std::vector<AllyResearch> &entries = listAllyResearch(topic->ref);
		if (entries.empty())
		{
			return;
		}
		setBarGraphValue(progressBar.get(), *topic, entries);
		allyResearchIcons->setFrom(entries);
		costBar->setGeometry(3, 33, costBar->width(), costBar->height());
		progressBar->setGeometry(3, 39, progressBar->width(), progressBar->height());
		progressBar->show();
	}
	std::unique_ptr<AllyResearchsIcons> allyResearchIcons;
};
} // namespace


void ResearchController::updateFacilitiesList()
{
	// Rebuilt from nothing, so a missing structure list leaves it empty.
	objects.clear();
	if (StructureList *list = currentPlayerStructureList())
	{
		for (STRUCTURE *structure : *list)
		{
			// Facilities still being built or already dead are left out. The buttons hold
			// positions in this list, not pointers to the facilities.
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
	// getObjectStatsAt() works by position, so the highlighted facility has to be found in objects
	// first. If it is not there or has no topic, keep stays empty.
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
		// stats holds pointers into asResearch, so an index past its end is dropped rather than
		// turned into a bad pointer.
		if (index < asResearch.size())
		{
			stats.push_back(&asResearch[index]);
		}
	}
	std::stable_sort(stats.begin(), stats.end(),
	                 [](const RESEARCH *a, const RESEARCH *b)
	                 {
		                 // Topics are grouped by icon index and ordered by id within a group;
		                 // topics equal in both keep the order they were collected in.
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
	// A pending topic goes first, so the panel shows the player's order before the queue has
	// applied it. Once the player has researched that topic, the applied one is returned instead,
	// which may be null.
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
	// The topic list depends on the facility list and on the highlight, so it is rebuilt last.
	updateFacilitiesList();
	updateHighlighted();
	updateResearchOptionsList(getHighlightedObject());
}

bool ResearchController::showInterface()
{
	updateData();
	if (facilities.empty() || !psWScreen)
	{
		return false;
	}
	auto form = ResearchObjectsForm::make(shared_from_this());
	form->initialize();
	psWScreen->psForm->attach(form);
	displayStatsForm();
	// Sent only after the form is attached, so a call that returns early sends no event.
	triggerEvent(TRIGGER_MENU_RESEARCH);
	return true;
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
	// An object of another kind is reported and the old highlight stays.
	ASSERT_OR_RETURN(, object->type == OBJ_STRUCTURE, "%s should not be nullptr", "facility");
	auto *facility = static_cast<STRUCTURE *>(object);
	ASSERT_OR_RETURN(, facility->pStructureType && facility->pStructureType->type == REF_RESEARCH,
	                 "Invalid facility pointer");
	highlightedFacility = facility;
	// Once asked for, the jump stays asked for: a later call with false does not withdraw it.
	pendingStatsJump = pendingStatsJump || jumpToHighlighted;
}

std::shared_ptr<StatsForm> ResearchController::makeStatsForm()
{
	auto form = ResearchStatsForm::make(shared_from_this());
	form->initialize();
	return form;
}

ResearchObjectsForm::ResearchObjectsForm(std::shared_ptr<ResearchController> controller_)
    : controller(std::move(controller_))
{
}

// This only constructs the form; the caller still has to call initialize(), as showInterface()
// does before attaching it.
std::shared_ptr<ResearchObjectsForm> ResearchObjectsForm::make(std::shared_ptr<ResearchController> controller)
{
	return std::make_shared<ResearchObjectsForm>(std::move(controller));
}

std::shared_ptr<StatsButton> ResearchObjectsForm::makeStatsButton(size_t index)
{
	auto button = std::make_shared<ResearchStatsButton>(controller, index);
	button->addProgressBar();
	return button;
}

std::shared_ptr<ObjectButton> ResearchObjectsForm::makeObjectButton(size_t index)
{
	auto button = std::make_shared<ResearchObjectButton>(controller, index);
	if (bMultiPlayer)
	{
		button->addAllyResearchIcons();
	}
	return button;
}

ResearchController &ResearchObjectsForm::getController()
{
	return *controller;
}

ResearchStatsForm::ResearchStatsForm(std::shared_ptr<ResearchController> controller_)
    : controller(std::move(controller_))
{
}

std::shared_ptr<ResearchStatsForm> ResearchStatsForm::make(std::shared_ptr<ResearchController> controller)
{
	return std::make_shared<ResearchStatsForm>(std::move(controller));
}

std::shared_ptr<StatsFormButton> ResearchStatsForm::makeOptionButton(size_t index)
{
	auto button = std::make_shared<ResearchOptionButton>(controller, index);
	// updateAllyProgress() moves the cost bar too, so this bar must exist whenever the ally marks
	// do.
	button->addCostBar();
	if (bMultiPlayer)
	{
		button->addAllyProgress();
	}
	return button;
}

ResearchController &ResearchStatsForm::getController()
{
	return *controller;
}

void ResearchController::startResearch(RESEARCH &topic)
{
	triggerEvent(TRIGGER_MENU_RESEARCH_SELECTED);
	ASSERT_OR_RETURN(, selectedPlayer < MAX_PLAYERS, "invalid player: %u", selectedPlayer);
	STRUCTURE *facility = highlightedFacility;
	ASSERT_OR_RETURN(, facility != nullptr && facility->pFunctionality, "%s should not be nullptr", "facility");
	auto &record = facility->pFunctionality->researchFacility;
	// The cancel is issued before the new order below, so the facility gives up its old topic
	// first.
	if (record.psSubject)
	{
		cancelResearch(facility, ModeQueue);
	}
	if (StructureList *list = currentPlayerStructureList())
	{
		for (STRUCTURE *other : *list)
		{
			// If another of the player's facilities already works on this topic, it is cancelled
			// there and so moves to this one. The search stops at the first match.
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
	// Recorded here without waiting for the queue, so getObjectStatsAt() can return this topic
	// right away; pendingMessages goes up by one for the order just sent.
	record.pendingSubject = &topic;
	record.pendingState = 1;
	++record.pendingMessages;
	stopReticuleButtonFlash(IDINT_RET_RESEARCH);
}

std::shared_ptr<BaseObjectsController> makeResearchController()
{
	return std::make_shared<ResearchController>();
}

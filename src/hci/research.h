// The research panel: the player's research facilities and the topics the highlighted one may start.
#pragma once

#include "src/hci/objects_stats.h"
#include "src/multiplay/playerteam.h"

struct RESEARCH;
struct STRUCTURE;

class ResearchController : public ListedObjectsStatsController<STRUCTURE, RESEARCH>,
                           public std::enable_shared_from_this<ResearchController>
{
public:
	BASE_STATS *getObjectStatsAt(size_t index) const override;
	void updateData() override;
	bool showInterface() override;
	BASE_OBJECT *getHighlightedObject() const override;
	void setHighlightedObject(BASE_OBJECT *object, bool jumpToHighlighted) override;
	std::shared_ptr<StatsForm> makeStatsForm() override;
	INTERFACE_OBJECT_MODE objectMode() const override { return IOBJ_RESEARCH; }

	void updateFacilitiesList();
	void updateResearchOptionsList(BASE_OBJECT *highlighted);
	// Starts the topic in the highlighted facility through the queued research request.
	void startResearch(RESEARCH &topic);

	// The listed research facilities, in display order.
	std::vector<STRUCTURE *> &facilities = objects;
	static STRUCTURE *highlightedFacility;
};

// The research facilities with, above each, the topic it works on.
class ResearchObjectsForm : public ObjectsForm
{
public:
	explicit ResearchObjectsForm(std::shared_ptr<ResearchController> controller);
	static std::shared_ptr<ResearchObjectsForm> make(std::shared_ptr<ResearchController> controller);
	std::shared_ptr<StatsButton> makeStatsButton(size_t index) override;
	std::shared_ptr<ObjectButton> makeObjectButton(size_t index) override;
	ResearchController &getController() override;

private:
	std::shared_ptr<ResearchController> controller;
};

// The topics the highlighted facility may start.
class ResearchStatsForm : public ObjectStatsForm
{
public:
	explicit ResearchStatsForm(std::shared_ptr<ResearchController> controller);
	static std::shared_ptr<ResearchStatsForm> make(std::shared_ptr<ResearchController> controller);
	std::shared_ptr<StatsFormButton> makeOptionButton(size_t index) override;
	ResearchController &getController() override;

private:
	std::shared_ptr<ResearchController> controller;
};

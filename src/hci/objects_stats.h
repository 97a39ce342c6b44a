// The shared design of the build, manufacture, research and commander panels: a controller lists objects and
// the stats they may take; an objects form shows a pair of buttons per object (what it does, what it is) and a
// stats form one option per stats record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/framework/debug.h"
#include "lib/widget/listwidget.h"
#include "lib/widget/widget.h"
#include "src/hci/fancybutton.h"
#include "src/hci/interfacemode.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/intforms.h"
#include "src/objects/baseobject.h"

struct BASE_OBJECT;
struct BASE_STATS;
struct STRUCTURE;
class StatsForm;

class BaseStatsController
{
public:
	virtual ~BaseStatsController() = default;
	virtual size_t statsSize() const = 0;
	virtual std::shared_ptr<StatsForm> makeStatsForm() = 0;
	virtual BASE_STATS *getStatsAt(size_t index) const = 0;

	// Opens the stats form unless it is up already.
	void displayStatsForm();
	// Opens it after the current widget pass, if the controller still exists then.
	static void scheduleDisplayStatsForm(const std::shared_ptr<BaseStatsController> &controller);
};

class BaseObjectsController
{
public:
	virtual ~BaseObjectsController() = default;
	virtual size_t objectsSize() const = 0;
	virtual BASE_OBJECT *getObjectAt(size_t index) const = 0;
	// What the object at index works on (structure, design, topic); null when nothing.
	virtual BASE_STATS *getObjectStatsAt(size_t index) const = 0;
	virtual bool findObject(const std::function<bool(BASE_OBJECT *)> &predicate) const = 0;
	virtual void refresh() = 0;
	// Builds the panel; false, with nothing created, when there is nothing to list.
	virtual bool showInterface() = 0;
	virtual void prepareToClose() { clearData(); }
	virtual void clearData() = 0;
	virtual BASE_OBJECT *getHighlightedObject() const = 0;
	virtual void setHighlightedObject(BASE_OBJECT *object, bool jumpToHighlighted) = 0;
	virtual bool hasPendingStatsJump() const = 0;
	virtual void clearPendingStatsJump() = 0;
	// The interface and object modes of the open panel.
	virtual INTMODE interfaceMode() const { return INT_STATS; }
	virtual INTERFACE_OBJECT_MODE objectMode() const = 0;

	void updateHighlighted();
	void selectObject(BASE_OBJECT *object, bool jumpToHighlighted);
	void clearSelection();
	void clearStructureSelection();
	// Resets the interface after the current widget pass.
	void closeInterface();
};

class BaseObjectsStatsController : public BaseStatsController, public BaseObjectsController
{
public:
	BASE_STATS *highlightedObjectStats = nullptr;
};

// The lists and the standard operations every concrete controller shares.
template <typename Object, typename Stats> class ListedObjectsStatsController : public BaseObjectsStatsController
{
public:
	size_t statsSize() const override { return stats.size(); }
	BASE_STATS *getStatsAt(size_t index) const override;
	size_t objectsSize() const override { return objects.size(); }
	BASE_OBJECT *getObjectAt(size_t index) const override;
	bool findObject(const std::function<bool(BASE_OBJECT *)> &predicate) const override
	{
		const std::vector<Object *> copy = objects;
		for (Object *object : copy)
		{
			if (predicate(object))
			{
				return true;
			}
		}
		return false;
	}
	void clearData() override
	{
		objects.clear();
		setHighlightedObject(nullptr, false);
		stats.clear();
	}
	bool hasPendingStatsJump() const override { return pendingStatsJump; }
	void clearPendingStatsJump() override { pendingStatsJump = false; }
	// Rebuilds the object and stats lists and the highlight.
	virtual void updateData() = 0;
	void refresh() override
	{
		updateData();
		if (objects.empty())
		{
			closeInterface();
		}
	}

	std::vector<Object *> objects;
	std::vector<Stats *> stats;
	bool pendingStatsJump = false;
};

// A picture button whose look is worked out anew every frame; a left press held for the hold time acts as a
// right click.
class DynamicIntFancyButton : public IntFancyButton
{
public:
	DynamicIntFancyButton();
	void released(W_CONTEXT *context, WIDGET_KEY key) override;
	bool clickHeld(W_CONTEXT *context, WIDGET_KEY key) override;
	void display(int xOffset, int yOffset) override;
	virtual bool isSelected() const = 0;
	virtual void updateLayout();
	virtual void clickPrimary() {}
	virtual void clickSecondary(bool /*fromHeldPrimary*/) {}
	// What the face shows: its model (and an image over it); empty for a blank face.
	virtual ImdObject faceObject(AtlasImage * /*image*/) const { return {}; }
	// The face's name, written on a face that has no picture of its own.
	virtual std::string faceText() const { return {}; }

protected:
	// The face at the screen position (x, y): frame, picture, highlight.
	void drawFace(int x, int y, bool arrowButton);
};

class ObjectButton : public DynamicIntFancyButton
{
public:
	explicit ObjectButton(size_t objectIndex);
	bool isSelected() const override { return false; }
	void clickSecondary(bool) override { jump(); }
	void display(int xOffset, int yOffset) override;
	std::string getTip() override;
	std::string faceText() const override;
	ImdObject faceObject(AtlasImage *image) const override;
	virtual BaseObjectsController &getController() const = 0;
	virtual void jump();

	size_t objectIndex;
	Vector2i jumpPosition{0, 0};
};

class StatsButton : public DynamicIntFancyButton
{
public:
	std::string getTip() override;
	std::string faceText() const override;
	ImdObject faceObject(AtlasImage *image) const override;
	virtual BASE_STATS *getStats() const = 0;
	void addProgressBar();
	// Shows the progress bar at done of total (hidden while total is zero).
	void showProgress(uint64_t done, uint64_t total);

	std::shared_ptr<W_BARGRAPH> progressBar;
};

class StatsFormButton : public StatsButton
{
public:
	std::string getTip() override;
	virtual uint32_t getCost() const = 0;
	void addCostBar();
	// The cost bar shows the cost as a share of 500.
	void updateCostBar();

	std::shared_ptr<W_BARGRAPH> costBar;
};

// The status button of a panel's object: the stats the object at index works on; lit while the object is
// selected or highlighted.
template <typename Controller, typename Object> class PanelStatsButton : public StatsButton
{
public:
	PanelStatsButton(std::shared_ptr<Controller> controller_, size_t index)
	    : controller(std::move(controller_)), objectIndex(index)
	{
	}
	BASE_STATS *getStats() const override
	{
		return objectIndex < controller->objectsSize() ? controller->getObjectStatsAt(objectIndex) : nullptr;
	}
	bool isSelected() const override
	{
		const Object *shown = object();
		return shown && (shown->selected || shown == controller->getHighlightedObject());
	}

protected:
	Object *object() const
	{
		return objectIndex < controller->objectsSize() ? static_cast<Object *>(controller->getObjectAt(objectIndex))
		                                               : nullptr;
	}
	std::shared_ptr<Controller> controller;
	size_t objectIndex;
};

// An option of a panel's stats form: the stats record at index, lit while the highlighted object works on it.
template <typename Controller, typename Stats> class PanelOptionButton : public StatsFormButton
{
public:
	PanelOptionButton(std::shared_ptr<Controller> controller_, size_t index)
	    : controller(std::move(controller_)), statsIndex(index)
	{
	}
	BASE_STATS *getStats() const override
	{
		return statsIndex < controller->statsSize() ? controller->getStatsAt(statsIndex) : nullptr;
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

protected:
	Stats *stats() const { return static_cast<Stats *>(getStats()); }
	std::shared_ptr<Controller> controller;
	size_t statsIndex;
};

// The object button of a structure panel (factories, research facilities): a click selects only that
// structure, moves the camera to it and opens its stats form.
class StructureObjectButton : public ObjectButton
{
public:
	StructureObjectButton(std::shared_ptr<BaseObjectsStatsController> controller_, size_t index);
	BaseObjectsStatsController &getController() const override { return *panel; }
	void clickPrimary() override;
	// No camera jump while the lists of another world are kept.
	void jump() override;

protected:
	// The building at this button's place in the list, null past its end.
	STRUCTURE *structure() const;
	// Draws the building; one that has died asks for the panel to be rebuilt and logs deadMessage.
	void displayStructure(int xOffset, int yOffset, const char *what, const char *deadMessage);

private:
	std::shared_ptr<BaseObjectsStatsController> panel;
};

class ObjectsForm : public IntFormAnimated
{
public:
	ObjectsForm();
	void initialize();
	void display(int xOffset, int yOffset) override;
	// The upper (what the object does) and lower (the object) buttons of the pair at index.
	virtual std::shared_ptr<StatsButton> makeStatsButton(size_t index) = 0;
	virtual std::shared_ptr<ObjectButton> makeObjectButton(size_t index) = 0;
	virtual BaseObjectsController &getController() = 0;
	void addCloseButton();
	void addTabList();
	void updateButtons();
	void goToHighlightedTab();

	std::shared_ptr<ListTabWidget> objectTabList;
	size_t buttonCount = 0;
	BASE_OBJECT *previousHighlighted = nullptr;

	void addNewButton();
};

class StatsForm : public IntFormAnimated
{
public:
	StatsForm();
	virtual void initialize();
	void display(int xOffset, int yOffset) override;
	// Follows the stats count.
	virtual void updateLayout();
	virtual std::shared_ptr<StatsFormButton> makeOptionButton(size_t index) = 0;
	virtual BaseStatsController &getController() = 0;
	void addCloseButton();
	void addTabList();
	void addNewButton();
	void updateButtons();

	std::shared_ptr<ListTabWidget> optionList;
	size_t buttonCount = 0;
};

// The stats form of a panel that also lists objects: it lights the highlighted object's stats and shows their page
// when asked.
class ObjectStatsForm : public StatsForm
{
public:
	// Follows the stats count, works out the highlighted object's stats and performs a pending page jump.
	void updateLayout() override;
	BaseObjectsStatsController &getController() override = 0;
	void goToHighlightedTab();
};

// The page of a list that holds the child at index.
size_t pageOfIndex(ListTabWidget &list, size_t index);
// A plain container widget (a cell of a panel list).
std::shared_ptr<WIDGET> makeEmptyWidget();
// Draws an interface image at a screen position; nothing without the sheet.
void drawInterfaceImage(uint16_t id, int x, int y);
// Forgets the texts drawn on faces without a picture, whose textures must go before the renderer does.
void clearFaceTexts();

// The panels the reticule opens.
std::shared_ptr<BaseObjectsController> makeBuildController();
std::shared_ptr<BaseObjectsController> makeManufactureController();
std::shared_ptr<BaseObjectsController> makeResearchController();
std::shared_ptr<BaseObjectsController> makeCommanderController();

template <typename Object, typename Stats>
BASE_STATS *ListedObjectsStatsController<Object, Stats>::getStatsAt(size_t index) const
{
	ASSERT_OR_RETURN(nullptr, index < stats.size(), "Invalid stats index (%zu); max: (%zu)", index, stats.size());
	return stats[index];
}

template <typename Object, typename Stats>
BASE_OBJECT *ListedObjectsStatsController<Object, Stats>::getObjectAt(size_t index) const
{
	ASSERT_OR_RETURN(nullptr, index < objects.size(), "Invalid object index (%zu); max: (%zu)", index,
	                 objects.size());
	return objects[index];
}

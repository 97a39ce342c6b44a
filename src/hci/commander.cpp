// The commander panel: the player's commanders with their group sizes and ranks (lower buttons) and the factories
// they take their units from (upper buttons); the unit order form beside it shows the highlighted commander's
// orders, its factory assignments among them. It has no stats form.
#include "src/hci/commander.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/screen.h"
#include "src/droid/cmddroid.h"
#include "src/hci/hci.h"
#include "src/hci/intorder.h"
#include "src/objects/droid.h"
#include "src/objects/experience.h"
#include "src/objects/group.h"
#include "src/objects/objmem.h"
#include "src/structure/structuredef.h"

#include <algorithm>

// Lists the selected player's living commanders in id order and shows each as a pair of buttons
// that find their unit by its index in that list. Clicks go through the controller, which changes
// the selection or the highlight and then queues the order form for the highlighted commander.
// Factory assignments are read from bits of the unit's secondaryOrder, both for the digits on the
// upper button and for the building drawn there. The highlight is a static member, so it is shared
// by all controllers and outlasts any one of them.
DROID *CommanderController::highlightedCommander = nullptr;

namespace
{
// The labels lie over a good part of their button: a label that took the mouse would leave those parts of the
// button dead to clicks and without its tooltip.
std::shared_ptr<W_LABEL> addLabel(WIDGET &button, int x0, int y0, int x1, int y1)
{
	W_LABINIT init;
	auto label = std::make_shared<W_LABEL>(&init);
	label->setGeometry({x0, y0, x1, y1});
	label->setTransparentToMouse(true);
	button.attach(label);
	return label;
}

// Keeps an index instead of a unit pointer, so once the list is rebuilt the button shows whichever
// commander now stands at that index. The index may also lie past the end of a shorter list, which
// is why each method tests the unit for null.
class CommanderObjectButton : public ObjectButton
{
public:
	CommanderObjectButton(std::shared_ptr<CommanderController> controller_, size_t index)
	    : ObjectButton(index), commanders(std::move(controller_))
	{
	}
	CommanderController &getController() const override { return *commanders; }
	static std::shared_ptr<CommanderObjectButton> make(const std::shared_ptr<CommanderController> &controller,
	                                                   size_t index)
	{
		// The labels exist only on buttons created here; updateLayout uses them without a null
		// test.
		auto button = std::make_shared<CommanderObjectButton>(controller, index);
		button->groupSizeLabel = addLabel(*button, 2, 8, 18, 24);
		button->experienceStarsLabel = addLabel(*button, 3, 36, 19, 52);
		return button;
	}
	std::string getTip() override
	{
		DROID *droid = commander();
		ASSERT_OR_RETURN({}, droid != nullptr, "%s should not be nullptr", "droid");
		return droidGetName(droid);
	}
	void updateLayout() override
	{
		ObjectButton::updateLayout();
		DROID *droid = commander();
		ASSERT_OR_RETURN(, droid != nullptr, "%s should not be nullptr", "droid");
		updateGroupSizeLabel(droid);
		updateExperienceStarsLabel(droid);
	}
	void updateGroupSizeLabel(DROID *droid)
	{
		ASSERT_OR_RETURN(, droid != nullptr, "%s should not be nullptr", "droid");
		// A commander without a group counts as having 0 members. Five members with a limit of 8
		// read "5/8".
		const unsigned members = droid->psGroup ? droid->psGroup->getNumMembers() : 0;
		groupSizeLabel->setString(
		    VxString::fromUtf8(std::to_string(members) + "/" + std::to_string(cmdDroidGroupLimit(droid))));
		groupSizeLabel->show();
	}
	void updateExperienceStarsLabel(DROID *droid)
	{
		ASSERT_OR_RETURN(, droid != nullptr, "%s should not be nullptr", "droid");
		const unsigned rank = droidRankOf(droid);
		// One star per rank above the first: rank 4 gives three. Raising rank 0 to 1 keeps the
		// unsigned subtraction from wrapping to a huge string length.
		experienceStarsLabel->setString(VxString::fromUtf8(std::string(std::max(rank, 1u) - 1, '*')));
		experienceStarsLabel->show();
	}
	void display(int xOffset, int yOffset) override
	{
		updateLayout();
		DROID *droid = commander();
		ASSERT_OR_RETURN(, droid != nullptr, "%s should not be nullptr", "droid");
		// The list takes in only units whose died is 0, so this one died after the list was built.
		// A refresh is requested and nothing is drawn.
		if (droid->died > 1)
		{
			ASSERT(false, "Droid is dead");
			intRefreshRequest();
			return;
		}
		displayIMD(AtlasImage(), ImdObject{IMDTYPE_DROID, droid}, xOffset, yOffset);
		displayIfHighlight(xOffset, yOffset);
	}
	void clickPrimary() override
	{
		// Clearing has to come before selecting, or the new selection would be lost as well.
		commanders->clearSelection();
		commanders->selectObject(commanders->getObjectAt(objectIndex), false);
		jump();
		commanders->displayOrderForm();
	}

private:
	DROID *commander() const
	{
		// Tests the index first because getObjectAt raises an assertion for one out of range; here
		// that case quietly gives null.
		return objectIndex < commanders->objectsSize() ? static_cast<DROID *>(commanders->getObjectAt(objectIndex))
		                                               : nullptr;
	}
	std::shared_ptr<CommanderController> commanders;
	std::shared_ptr<W_LABEL> groupSizeLabel, experienceStarsLabel;
};

// The upper button of a pair, with one label for each kind of factory. It follows the unit by
// index, as the lower button does.
class CommanderStatsButton : public StatsButton
{
public:
	CommanderStatsButton(std::shared_ptr<CommanderController> controller_, size_t index)
	    : controller(std::move(controller_)), objectIndex(index)
	{
	}
	static std::shared_ptr<CommanderStatsButton> make(const std::shared_ptr<CommanderController> &controller,
	                                                  size_t index)
	{
		auto button = std::make_shared<CommanderStatsButton>(controller, index);
		button->factoriesLabel = addLabel(*button, 2, 2, 18, 18);
		button->cyborgFactoriesLabel = addLabel(*button, 2, 14, 18, 30);
		button->vtolFactoriesLabel = addLabel(*button, 2, 26, 18, 42);
		return button;
	}
	// Null when the commander has no assigned factory that can be found.
	BASE_STATS *getStats() const override { return controller->getObjectStatsAt(objectIndex); }
	bool isSelected() const override
	{
		DROID *droid = commander();
		// Without the null test, a button whose index has run out would match an empty highlight
		// and look selected.
		return droid != nullptr && droid == CommanderController::highlightedCommander;
	}
	void updateLayout() override
	{
		StatsButton::updateLayout();
		DROID *droid = commander();
		ASSERT_OR_RETURN(, droid != nullptr, "%s should not be nullptr", "droid");
		// Each kind uses five bits from the one given: 9 to 13, 14 to 18 and 24 to 28.
		// commanderAssignedFactory uses the same starting bits, so the two must change together.
		updateAssignedFactoriesLabel(*factoriesLabel, droid, 9);
		updateAssignedFactoriesLabel(*cyborgFactoriesLabel, droid, 14);
		updateAssignedFactoriesLabel(*vtolFactoriesLabel, droid, 24);
	}
	// The building of the assigned factory itself; the frame with the question mark when there is none.
	void display(int xOffset, int yOffset) override
	{
		updateLayout();
		// Accepts a null commander, so an index out of range draws the empty frame.
		STRUCTURE *factory = commanderAssignedFactory(commander());
		displayIMD(AtlasImage(), factory ? ImdObject{IMDTYPE_STRUCTURE, factory} : ImdObject{}, xOffset, yOffset);
		displayIfHighlight(xOffset, yOffset);
	}
	void clickPrimary() override
	{
		DROID *droid = commander();
		ASSERT_OR_RETURN(, droid != nullptr, "%s should not be nullptr", "droid");
		controller->clearSelection();
		controller->selectObject(droid, true);
		controller->displayOrderForm();
	}
	void clickSecondary(bool) override
	{
		DROID *droid = commander();
		ASSERT_OR_RETURN(, droid != nullptr, "%s should not be nullptr", "droid");
		DROID *highlighted = CommanderController::highlightedCommander;
		// Moves the highlight without touching the selection. The click is ignored when nothing is
		// highlighted, or when another commander is highlighted and still selected.
		if (highlighted == droid || (highlighted != nullptr && !highlighted->selected))
		{
			controller->setHighlightedObject(droid, true);
			controller->displayOrderForm();
		}
	}

private:
	static void updateAssignedFactoriesLabel(W_LABEL &label, const DROID *droid, unsigned firstBit)
	{
		std::string digits;
		for (unsigned i = 0; i < 5; ++i)
		{
			// Factories are numbered from 0 in the bits and from 1 on the label: with a firstBit
			// of 9, set bits 9 and 11 read "13".
			if (droid->secondaryOrder & (1u << (firstBit + i)))
				digits += char('1' + i);
		}
		if (digits.empty())
		{
			// Hidden instead of set to an empty text; the show() below brings it back once a
			// factory is assigned.
			label.hide();
			return;
		}
		label.setString(VxString::fromUtf8(digits));
		label.show();
	}
	DROID *commander() const
	{
		return objectIndex < controller->objectsSize() ? static_cast<DROID *>(controller->getObjectAt(objectIndex))
		                                               : nullptr;
	}
	std::shared_ptr<CommanderController> controller;
	size_t objectIndex;
	std::shared_ptr<W_LABEL> factoriesLabel, cyborgFactoriesLabel, vtolFactoriesLabel;
};
} // namespace

STRUCTURE *commanderAssignedFactory(const DROID *commander)
{
	// The player number indexes apsStructLists below, so it is checked here.
	if (commander == nullptr || commander->player >= MAX_PLAYERS)
		return nullptr;
	const struct
	{
		unsigned firstBit;
		STRUCTURE_TYPE kind;
	} kinds[3] = {{9, REF_FACTORY}, {14, REF_CYBORG_FACTORY}, {24, REF_VTOL_FACTORY}};
	// The factory number is the outer loop, so the lowest number wins across all kinds, and the
	// order in kinds only settles ties: VTOL factory 0 is returned before ordinary factory 1.
	for (unsigned i = 0; i < 5; ++i)
	{
		for (const auto &k : kinds)
		{
			if (!(commander->secondaryOrder & (1u << (k.firstBit + i))))
				continue;
			// A set bit may have no matching building. The search then goes on with the next kind
			// or number instead of giving up.
			for (STRUCTURE *structure : apsStructLists[commander->player])
			{
				// The pointers are tested in the order they are followed; a factory without an
				// assembly point has no number to compare and is passed over.
				if (structure->pStructureType && structure->pStructureType->type == k.kind &&
				    structure->pFunctionality && structure->pFunctionality->factory.psAssemblyPoint &&
				    structure->pFunctionality->factory.psAssemblyPoint->factoryInc == i)
					return structure;
			}
		}
	}
	return nullptr;
}

BASE_OBJECT *CommanderController::getObjectAt(size_t index) const
{
	ASSERT_OR_RETURN(nullptr, index < commanders.size(), "Invalid object index (%zu); max: (%zu)", index,
	                 commanders.size());
	return commanders[index];
}

BASE_STATS *CommanderController::getObjectStatsAt(size_t index) const
{
	// An index out of range gives null without an assertion, unlike in getObjectAt.
	const STRUCTURE *factory = index < commanders.size() ? commanderAssignedFactory(commanders[index]) : nullptr;
	return factory ? factory->pStructureType : nullptr;
}

bool CommanderController::findObject(const std::function<bool(BASE_OBJECT *)> &predicate) const
{
	// Works on a copy, because a predicate that causes the list to be rebuilt would invalidate the
	// iterators. The search stops at the first match.
	const std::vector<DROID *> copy = commanders;
	return std::any_of(copy.begin(), copy.end(), [&predicate](DROID *d) { return predicate(d); });
}

void CommanderController::updateCommandersList()
{
	// Cleared before the check, so an invalid selectedPlayer leaves an empty list and not an
	// outdated one.
	commanders.clear();
	ASSERT_OR_RETURN(, selectedPlayer < MAX_PLAYERS, "selectedPlayer = %u", selectedPlayer);
	for (DROID *droid : apsDroidLists[selectedPlayer])
	{
		if (droid->droidType == DROID_COMMAND && droid->died == 0)
			commanders.push_back(droid);
	}
	// Sorting by id keeps each commander's button in a steady place, whatever the order of the
	// droid list.
	std::sort(commanders.begin(), commanders.end(), [](const DROID *a, const DROID *b) { return a->id < b->id; });
}

void CommanderController::refresh()
{
	// The list has to be rebuilt before the highlight is updated, so that the highlight is judged
	// against the current units.
	updateCommandersList();
	updateHighlighted();
	if (objectsSize() == 0)
	{
		closeInterface();
		return;
	}
	// Updates an order form that is already open, but does not open one the player has closed.
	if (psWScreen && widgGetFromID(psWScreen, IDINT_ORDER_FORM))
		displayOrderForm();
}

bool CommanderController::showInterface()
{
	updateCommandersList();
	updateHighlighted();
	// With no commanders or no screen nothing is attached, and false tells the caller that the
	// panel did not open.
	if (commanders.empty() || !psWScreen)
		return false;
	auto form = CommanderObjectsForm::make(shared_from_this());
	form->initialize();
	psWScreen->psForm->attach(form);
	displayOrderForm();
	return true;
}

CommanderObjectsForm::CommanderObjectsForm(std::shared_ptr<CommanderController> controller_)
    : controller(std::move(controller_))
{
}

std::shared_ptr<CommanderObjectsForm> CommanderObjectsForm::make(std::shared_ptr<CommanderController> controller)
{
	return std::make_shared<CommanderObjectsForm>(std::move(controller));
}

std::shared_ptr<StatsButton> CommanderObjectsForm::makeStatsButton(size_t index)
{
	return CommanderStatsButton::make(controller, index);
}

std::shared_ptr<ObjectButton> CommanderObjectsForm::makeObjectButton(size_t index)
{
	return CommanderObjectButton::make(controller, index);
}

CommanderController &CommanderObjectsForm::getController()
{
	return *controller;
}

void CommanderController::clearData()
{
	commanders.clear();
	// The static highlight would otherwise keep pointing at a unit after the list is gone.
	setHighlightedObject(nullptr, false);
}

void CommanderController::setHighlightedObject(BASE_OBJECT *object, bool jumpToHighlighted)
{
	if (object == nullptr)
	{
		highlightedCommander = nullptr;
		return;
	}
	// An object of the wrong kind is refused and leaves the previous highlight in place.
	ASSERT_OR_RETURN(, object->type == OBJ_DROID, "%s should not be nullptr", "commander");
	auto *droid = static_cast<DROID *>(object);
	ASSERT_OR_RETURN(, droid->droidType == DROID_COMMAND, "Droid is not a commander");
	// A requested jump stays pending: a later call with false does not cancel it.
	pendingStatsJump = pendingStatsJump || jumpToHighlighted;
	highlightedCommander = droid;
}

void CommanderController::displayOrderForm()
{
	// The task runs later, when the controller may already be gone. A weak pointer neither keeps
	// it alive nor dangles, and in that case the form is given null. The highlighted commander is
	// read when the task runs, so a change made after queuing still counts.
	std::weak_ptr<CommanderController> weak = shared_from_this();
	widgDeferTask(
	    [weak]
	    {
		    auto controller = weak.lock();
		    intAddOrder(controller ? controller->getHighlightedObject() : nullptr);
		    // Set after intAddOrder, so this mode stands whatever that call does to intMode.
		    intMode = INT_COMMANDERS;
	    });
}

std::shared_ptr<BaseObjectsController> makeCommanderController()
{
	// Shared ownership is required: showInterface and displayOrderForm call shared_from_this.
	return std::make_shared<CommanderController>();
}

BASE_OBJECT *CommanderController::getHighlightedObject() const
{
	return highlightedCommander;
}

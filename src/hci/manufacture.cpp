// The manufacture panel: factories ordered by kind and number, what they produce, and the run changes a click
// on a design makes, given through the factory's queued production requests.
#include "src/hci/manufacture.h"
#include "src/hci/obsoletetoggle.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/netplay/netplayer.h"
#include "lib/sound/audio.h"
#include "lib/widget/multibutton.h"
#include "lib/widget/screen.h"
#include "src/hci/bargraphs.h"
#include "src/hci/deliverymove.h"
#include "src/hci/hci.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/statsqueries.h"
#include "src/objects/droidlife.h"
#include "src/objects/experience.h"
#include "src/objects/missionlists.h"
#include "src/objects/unitstats.h"
#include "src/scene/display3d.h"
#include "src/script/scriptevents.h"
#include "src/stats/power.h"
#include "src/stats/templaterules.h"
#include "src/structure/deliverypoint.h"
#include "src/structure/factory.h"
#include "src/structure/structuredef.h"

#include <algorithm>
#include <optional>

// Builds the manufacture panel from two widget layers over one shared controller: a strip of
// factory buttons, and a form offering designs for one factory. The controller refills its factory
// and design lists, and the buttons look their entries up by index when they lay themselves out or
// draw, so they follow the lists rather than keep copies. A click in the strip picks the factory,
// and the form's buttons then act on that one. This static pointer joins the two layers; it
// doesn't own the structure, and null means that no factory is picked.
STRUCTURE *ManufactureController::highlightedFactory = nullptr;

namespace
{
// The rank the factory's next unit starts with: the experience it inherits from the player's recycled units.
void displayRankBadge(const STRUCTURE *factory, const DROID_TEMPLATE *templ, int x, int y)
{
	if (factory == nullptr || templ == nullptr || IntImages == nullptr)
	{
		return;
	}
	// Level 0 is also the result for the droid types listed below, which take no inherited
	// experience but still go through the graphic lookup.
	unsigned level = 0;
	switch (templ->droidType)
	{
	case DROID_CONSTRUCT:
	case DROID_TRANSPORTER:
	case DROID_REPAIR:
	case DROID_CYB_CONSTRUCT:
	case DROID_CYB_SUPER:
	case DROID_SUPERTRANSPORTER:
		break;
	default:
	{
		const bool sensorOrCommand = templ->droidType == DROID_SENSOR || templ->droidType == DROID_COMMAND;
		// Clamping comes before the cast to unsigned: a result of -1 would otherwise become
		// 4294967295 and count as huge experience, whereas here it counts as 0.
		level = getDroidLevel(uint32_t(std::max(0, storedExperienceTop(factory->player))), factory->player,
		                      sensorOrCommand);
		break;
	}
	}
	const int rank = getDroidRankGraphicFromLevel(level);
	// A result of -1 means that the level has no graphic, so nothing is drawn. Cast to uint16_t it
	// would be image 65535.
	if (rank != -1)
	{
		iV_DrawAtlasImage(IntImages, uint16_t(rank), x + 45, y + 4, pie_ScreenOrthoMatrix());
	}
}

// Makes a 16 by 16 label owned by its parent. It starts hidden, so the caller has to show it once
// there is a number to give, and it lets the mouse through so that clicks on the number still
// reach the button. Without a colour the label keeps its default one.
std::shared_ptr<W_LABEL> makeCountLabel(WIDGET &parent, int x, int y, std::optional<PIELIGHT> colour = std::nullopt)
{
	W_LABINIT init;
	init.style = WIDG_HIDDEN;
	init.x = x;
	init.y = y;
	init.width = 16;
	init.height = 16;
	auto label = std::make_shared<W_LABEL>(&init);
	label->setTransparentToMouse(true);
	if (colour)
	{
		label->fontColour = *colour;
	}
	parent.attach(label);
	return label;
}

// A factory's picture with its number and the unit group its products join.
class ManufactureObjectButton : public StructureObjectButton
{
protected:
	// The base gets its own copy of controller_ before manufacture moves from it. Bases are
	// initialised before members, so the pointer is still full when it is copied.
	ManufactureObjectButton(std::shared_ptr<ManufactureController> controller_, size_t index)
	    : StructureObjectButton(controller_, index), manufacture(std::move(controller_))
	{
	}
	ManufactureController &getController() const override { return *manufacture; }

public:
	static std::shared_ptr<ManufactureObjectButton> make(std::shared_ptr<ManufactureController> controller,
	                                                     size_t index)
	{
		// make_shared needs a public constructor while the button's own is protected. This local
		// subclass provides one, which leaves make as the way for other code to get a button, with
		// its labels already added.
		struct Enabler : ManufactureObjectButton
		{
			Enabler(std::shared_ptr<ManufactureController> c, size_t i) : ManufactureObjectButton(std::move(c), i) {}
		};
		auto button = std::make_shared<Enabler>(std::move(controller), index);
		button->addLabels();
		return button;
	}
	void addLabels()
	{
		factoryNumberLabel = makeCountLabel(*this, 2, 8);
		productToGroupLabel = makeCountLabel(*this, 50, 8, pal_RGBA(255, 220, 115, 255));
		factoryNumberLabel->show();
		productToGroupLabel->show();
	}
	std::string getTip() override
	{
		const STRUCTURE *factory = object();
		ASSERT_OR_RETURN(std::string(), factory != nullptr, "%s should not be nullptr", "factory");
		// The empty name is caught before the lookup because gettext on an empty string returns
		// the catalogue's header text, which would then appear as the tip.
		return factory->pStructureType && !factory->pStructureType->name.empty()
		           ? gettext(factory->pStructureType->name.c_str())
		           : std::string();
	}
	void updateLayout() override
	{
		DynamicIntFancyButton::updateLayout();
		// Until addLabels has run there is nothing to fill in, so only the base layout is done.
		if (!factoryNumberLabel)
		{
			return;
		}
		STRUCTURE *factory = object();
		// A structure that isn't a factory is logged and then treated as null, so the check below
		// stops before its factory record is read.
		if (factory != nullptr && !factory->isFactory())
		{
			debug(LOG_ERROR, "Invalid factory pointer");
			factory = nullptr;
		}
		ASSERT_OR_RETURN(, factory != nullptr && factory->pFunctionality, "%s should not be nullptr", "factory");
		const FLAG_POSITION *point = factory->pFunctionality->factory.psAssemblyPoint;
		// factoryInc counts from zero and is shown from one: the factory with factoryInc 0 is
		// labelled "1". Without an assembly point the label stays visible but has no text.
		factoryNumberLabel->setString(
		    VxString::fromUtf8(point ? std::to_string(unsigned(point->factoryInc) + 1) : std::string()));
		// 255 stands for no group and gives an empty text; another value, such as 3, is shown as
		// it is.
		productToGroupLabel->setString(VxString::fromUtf8(
		    factory->productToGroup != 255 ? std::to_string(factory->productToGroup) : std::string()));
	}
	void display(int xOffset, int yOffset) override
	{
		displayStructure(xOffset, yOffset, "factory", "Factory is dead");
	}

private:
	// The controller's list can shrink while this button still exists, so the index is tested on
	// each call and null returned when it is past the end. Callers have to handle that null.
	STRUCTURE *object() const
	{
		return objectIndex < manufacture->objectsSize()
		           ? static_cast<STRUCTURE *>(manufacture->getObjectAt(objectIndex))
		           : nullptr;
	}
	std::shared_ptr<ManufactureController> manufacture;
	std::shared_ptr<W_LABEL> factoryNumberLabel, productToGroupLabel;
};

// Shows what one factory is producing and lets the player steer it. display runs updateLayout
// first, so the bar and the count match the factory's state at the time of drawing.
class ManufactureStatsButton : public PanelStatsButton<ManufactureController, STRUCTURE>
{
protected:
	using PanelStatsButton::PanelStatsButton;

public:
	static std::shared_ptr<ManufactureStatsButton> make(std::shared_ptr<ManufactureController> controller,
	                                                    size_t index)
	{
		struct Enabler : ManufactureStatsButton
		{
			Enabler(std::shared_ptr<ManufactureController> c, size_t i) : ManufactureStatsButton(std::move(c), i) {}
		};
		auto button = std::make_shared<Enabler>(std::move(controller), index);
		button->addProgressBar();
		button->productionRunSizeLabel = makeCountLabel(*button, 2, 2, pal_Colours[71]);
		return button;
	}
	void updateLayout() override
	{
		StatsButton::updateLayout();
		STRUCTURE *factory = object();
		updateProgressBar(factory);
		updateRunSizeLabel(factory);
	}
	// How many of the run in production are still to come.
	void updateRunSizeLabel(STRUCTURE *factory)
	{
		if (!productionRunSizeLabel)
		{
			return;
		}
		// Hidden first and shown again only at the end, so the early returns can't leave an old
		// number on the button.
		productionRunSizeLabel->hide();
		if (factory == nullptr || !StructureIsManufacturingPending(factory))
		{
			return;
		}
		// The entry belongs to the template the factory is working on. With a quantity of 5 and 2
		// built the label reads "3"; with 5 built it stays hidden.
		const ProductionItem entry = factoryProductionEntry(factory, FactoryGetTemplate(StructureGetFactory(factory)));
		if (entry.built < entry.quantity)
		{
			productionRunSizeLabel->setString(VxString::fromUtf8(std::to_string(entry.quantity - entry.built)));
			productionRunSizeLabel->show();
		}
	}
	std::shared_ptr<W_LABEL> productionRunSizeLabel;
	// The production's progress with the time left, or the power it still waits for.
	void updateProgressBar(STRUCTURE *factory)
	{
		if (!progressBar)
		{
			return;
		}
		progressBar->hide();
		ASSERT_OR_RETURN(, factory != nullptr, "%s should not be nullptr", "factory");
		ASSERT_OR_RETURN(, factory->died < 2, "Factory is dead");
		// With no production pending the bar stays hidden, as it was hidden above before the
		// checks.
		if (!StructureIsManufacturingPending(factory))
		{
			return;
		}
		ASSERT_OR_RETURN(, factory->pFunctionality != nullptr, "%s should not be nullptr", "manufacture");
		const auto &record = factory->pFunctionality->factory;
		const DROID_TEMPLATE *templ = record.psSubject;
		// Fewer points remaining than the template's total means that building has begun. While
		// the two are equal nothing has been built yet, and the other branch shows the power
		// request instead.
		if (templ != nullptr && record.buildPointsRemaining < static_cast<int32_t>(templateBuildPoints(templ)))
		{
			const int32_t total = static_cast<int32_t>(templateBuildPoints(templ));
			const STRUCTURE_UPGRADE &upgrade = factory->pStructureType->upgrade[factory->player];
			// A production on hold gets rate 0. Otherwise the modules add to the base rate:
			// capacity 2, moduleProduction 10 and production 10 give 2 * 10 + 10 = 30.
			const int32_t rate = record.timeStartHold != 0
			                         ? 0
			                         : int32_t(factory->capacity * upgrade.moduleProduction + upgrade.production);
			// The bar counts points done, not points left: with a total of 100 and 40 remaining it
			// stands at 60 of 100.
			setBarGraphValue(progressBar.get(), total - record.buildPointsRemaining, total, rate,
			                 _("Construction Progress"));
		}
		else
		{
			// Without a template the power needed is given as 0, so calcPower never gets a null.
			formatPower(progressBar.get(), checkPrecisePowerRequest(factory),
			            templ != nullptr ? int32_t(calcPower(templ)) : 0);
		}
		progressBar->show();
	}
	void display(int xOffset, int yOffset) override
	{
		updateLayout();
		buttonType = 0;
		STRUCTURE *factory = object();
		const bool pending = factory != nullptr && StructureIsManufacturingPending(factory);
		const DROID_TEMPLATE *templ = static_cast<const DROID_TEMPLATE *>(getStats());
		// The template is drawn only while a production is pending; otherwise an empty ImdObject
		// leaves the button without a model.
		displayIMD(AtlasImage(), pending ? ImdObject{IMDTYPE_DROIDTEMPLATE, templ} : ImdObject{}, xOffset, yOffset);
		displayOnHoldOrHighlight(pending && StructureIsOnHoldPending(factory), xOffset, yOffset);
		displayRankBadge(factory, templ, xOffset + x(), yOffset + y());
	}
	void clickPrimary() override
	{
		STRUCTURE *factory = object();
		ASSERT_OR_RETURN(, factory != nullptr, "%s should not be nullptr", "factory");
		// Sent without testing for a hold first, so a left click both resumes a held production
		// and picks the factory.
		releaseProduction(factory, ModeQueue);
		controller->clearStructureSelection();
		controller->selectObject(factory, true);
		BaseStatsController::scheduleDisplayStatsForm(controller);
	}
	// Works in two steps: the first right click puts a pending production on hold, and a further
	// one, once StructureIsOnHoldPending reports the hold, cancels it. With nothing pending the
	// click only highlights the factory and refreshes the panel.
	void clickSecondary(bool) override
	{
		STRUCTURE *factory = object();
		ASSERT_OR_RETURN(, factory != nullptr, "%s should not be nullptr", "factory");
		controller->clearStructureSelection();
		if (StructureIsManufacturingPending(factory))
		{
			if (StructureIsOnHoldPending(factory))
			{
				cancelProduction(factory, ModeQueue, true);
				audio_PlayTrack(0);
			}
			else
			{
				holdProduction(factory, ModeQueue);
			}
		}
		controller->setHighlightedObject(factory, true);
		controller->refresh();
		BaseStatsController::scheduleDisplayStatsForm(controller);
	}
};

// One design on offer. Its count is read for highlightedFactory at each layout, so picking another
// factory changes the number without the button being made anew.
class ManufactureOptionButton : public PanelOptionButton<ManufactureController, DROID_TEMPLATE>
{
protected:
	using PanelOptionButton::PanelOptionButton;

public:
	static std::shared_ptr<ManufactureOptionButton> make(std::shared_ptr<ManufactureController> controller,
	                                                     size_t index)
	{
		struct Enabler : ManufactureOptionButton
		{
			Enabler(std::shared_ptr<ManufactureController> c, size_t i) : ManufactureOptionButton(std::move(c), i) {}
		};
		auto button = std::make_shared<Enabler>(std::move(controller), index);
		button->addCostBar();
		button->productionRunSizeLabel = makeCountLabel(*button, 2, 2);
		return button;
	}
	uint32_t getCost() const override { return stats() ? calcPower(stats()) : 0; }
	void updateLayout() override
	{
		PanelOptionButton::updateLayout();
		if (!productionRunSizeLabel)
		{
			return;
		}
		productionRunSizeLabel->hide();
		STRUCTURE *factory = ManufactureController::highlightedFactory;
		const DROID_TEMPLATE *templ = stats();
		if (factory == nullptr || templ == nullptr)
		{
			return;
		}
		const ProductionItem entry = factoryProductionEntry(factory, templ);
		// Unlike the label in the factory strip, this one also shows a finished run: 5 of 5 built
		// reads "0". Requiring quantity to be at least built keeps the number from going negative.
		if (entry.quantity > 0 && entry.quantity >= entry.built)
		{
			const int left = entry.quantity - entry.built;
			// With loops set the run's size is added: 2 of 5 built reads "3/5", and without loops
			// just "3".
			productionRunSizeLabel->setString(VxString::fromUtf8(getProductionLoops(factory) != 0
			                                           ? std::to_string(left) + "/" + std::to_string(entry.quantity)
			                                           : std::to_string(left)));
			productionRunSizeLabel->show();
		}
	}
	void display(int xOffset, int yOffset) override
	{
		updateLayout();
		const DROID_TEMPLATE *templ = stats();
		ASSERT_OR_RETURN(, templ != nullptr, "%s should not be nullptr", "stat");
		buttonType = 0;
		displayIMD(AtlasImage(), ImdObject{IMDTYPE_DROIDTEMPLATE, templ}, xOffset, yOffset);
		displayIfHighlight(xOffset, yOffset);
	}
	void clickPrimary() override { adjustFactoryProduction(true); }
	void clickSecondary(bool) override { adjustFactoryProduction(false); }

	std::shared_ptr<W_LABEL> productionRunSizeLabel;

private:
	// Changes the run of this design for the highlighted factory after the widget pass.
	void adjustFactoryProduction(bool add)
	{
		DROID_TEMPLATE *templ = stats();
		ASSERT_OR_RETURN(, templ != nullptr, "%s should not be nullptr", "clickedStats");
		// The task holds the controller by shared pointer, so it stays alive until the task has
		// run. The highlighted factory is looked up when the task runs, not at the click, and may
		// be null by then; the template is kept as a plain pointer.
		widgDeferTask([controller = controller, templ, add]
		              { factoryProdAdjust(static_cast<STRUCTURE *>(controller->getHighlightedObject()), templ, add); });
	}
};

W_BUTTON::Images interfaceImages(uint16_t normal, uint16_t down, uint16_t highlighted)
{
	return {AtlasImage{IntImages, normal}, AtlasImage{IntImages, down}, AtlasImage{IntImages, highlighted}, {}};
}

} // namespace

// Strict ordering for the sort in updateFactoriesList: null comes after a real factory, and two
// nulls count as equal. The kind is compared before the number, so kind 0 with number 2 comes
// before kind 1 with number 0.
bool compareFactories(const STRUCTURE *x, const STRUCTURE *y)
{
	if (y == nullptr)
	{
		return x != nullptr;
	}
	if (x == nullptr)
	{
		return false;
	}
	ASSERT_OR_RETURN(false, x->isFactory() && y->isFactory() && x->pFunctionality && y->pFunctionality,
	                 "Invalid factory pointer");
	const FLAG_POSITION *a = x->pFunctionality->factory.psAssemblyPoint;
	const FLAG_POSITION *b = y->pFunctionality->factory.psAssemblyPoint;
	ASSERT_OR_RETURN(false, a != nullptr, "%s should not be nullptr", "x->psAssemblyPoint");
	ASSERT_OR_RETURN(false, b != nullptr, "%s should not be nullptr", "y->psAssemblyPoint");
	if (a->factoryType != b->factoryType)
	{
		return a->factoryType < b->factoryType;
	}
	return a->factoryInc < b->factoryInc;
}

// Null quietly gives 0, because the loop button and label call this on every draw, even when no
// factory is highlighted. A structure that isn't a factory also gives 0, but raises the assertion.
uint8_t getProductionLoops(const STRUCTURE *factory)
{
	if (factory == nullptr)
	{
		return 0;
	}
	// The const_cast is needed only because getFactoryOrNullptr takes a non-const pointer; the
	// record is just read here.
	const FUNCTIONALITY::FACTORY *record = ManufactureController::getFactoryOrNullptr(const_cast<STRUCTURE *>(factory));
	ASSERT_OR_RETURN(0, record != nullptr, "%s should not be nullptr", "psFactory");
	return record->productionLoops;
}

// The result points into the structure's own functionality data, so it mustn't be freed or used
// after the structure has gone. Callers have to test for null, which covers a null structure, one
// of another type and one without functionality.
FUNCTIONALITY::FACTORY *ManufactureController::getFactoryOrNullptr(STRUCTURE *factory)
{
	ASSERT_OR_RETURN(nullptr, factory && factory->isFactory() && factory->pFunctionality, "Invalid factory pointer");
	return &factory->pFunctionality->factory;
}

void ManufactureController::updateFactoriesList()
{
	objects.clear();
	if (StructureList *list = currentPlayerStructureList())
	{
		for (STRUCTURE *structure : *list)
		{
			// Unfinished and dying structures are left out, so the panel's indices count
			// completed, living factories only.
			if (structure->status == STATUS_BUILT && structure->died == 0 && structure->isFactory())
			{
				objects.push_back(structure);
			}
		}
	}
	// Buttons refer to factories by index, so this order decides which factory each button stands
	// for. Factories that compare equal keep their order from the structure list.
	std::stable_sort(objects.begin(), objects.end(), compareFactories);
}

void ManufactureController::updateTemplateList()
{
	// Cleared before the test, so that without a highlighted factory the offer is empty instead of
	// showing an earlier factory's designs.
	stats.clear();
	if (highlightedFactory != nullptr)
	{
		stats = factoryTemplateList(highlightedFactory);
	}
}

BASE_STATS *ManufactureController::getObjectStatsAt(size_t index) const
{
	const FUNCTIONALITY::FACTORY *record = getFactoryOrNullptr(static_cast<STRUCTURE *>(getObjectAt(index)));
	return record != nullptr ? record->psSubject : nullptr;
}

// The order matters: the factory list is refilled before the highlight is updated, and the
// template list comes last because it is built for whichever factory is highlighted by then.
void ManufactureController::updateData()
{
	updateFactoriesList();
	updateHighlighted();
	updateTemplateList();
}

bool ManufactureController::showInterface()
{
	updateData();
	if (factories.empty() || !psWScreen)
	{
		return false;
	}
	// shared_from_this works only while a shared_ptr owns the controller, as the one from
	// makeManufactureController does. The form's set-up is a separate call after make and is done
	// before it is attached to the screen.
	auto form = ManufactureObjectsForm::make(shared_from_this());
	form->initialize();
	psWScreen->psForm->attach(form);
	displayStatsForm();
	// Sent only once the forms have been set up; the early return above sends nothing.
	triggerEvent(TRIGGER_MENU_MANUFACTURE);
	return true;
}

BASE_OBJECT *ManufactureController::getHighlightedObject() const
{
	return highlightedFactory;
}

// Null clears the highlight and leaves a pending jump as it is. An object that isn't a factory is
// refused, and the earlier highlight stays.
void ManufactureController::setHighlightedObject(BASE_OBJECT *object, bool jumpToHighlighted)
{
	if (object == nullptr)
	{
		highlightedFactory = nullptr;
		return;
	}
	ASSERT_OR_RETURN(, object->type == OBJ_STRUCTURE && static_cast<STRUCTURE *>(object)->isFactory(),
	                 "Invalid factory pointer");
	highlightedFactory = static_cast<STRUCTURE *>(object);
	// A jump once asked for is kept: a later call with false, made before the jump has been dealt
	// with, doesn't cancel it.
	pendingStatsJump = pendingStatsJump || jumpToHighlighted;
}

std::shared_ptr<StatsForm> ManufactureController::makeStatsForm()
{
	auto form = ManufactureStatsForm::make(shared_from_this());
	form->initialize();
	return form;
}

ManufactureObjectsForm::ManufactureObjectsForm(std::shared_ptr<ManufactureController> controller_)
    : controller(std::move(controller_))
{
}

std::shared_ptr<ManufactureObjectsForm> ManufactureObjectsForm::make(std::shared_ptr<ManufactureController> controller)
{
	return std::make_shared<ManufactureObjectsForm>(std::move(controller));
}

std::shared_ptr<StatsButton> ManufactureObjectsForm::makeStatsButton(size_t index)
{
	return ManufactureStatsButton::make(controller, index);
}

std::shared_ptr<ObjectButton> ManufactureObjectsForm::makeObjectButton(size_t index)
{
	return ManufactureObjectButton::make(controller, index);
}

ManufactureController &ManufactureObjectsForm::getController()
{
	return *controller;
}

// Production loops: a left release adds a loop, a right release takes one away.
class ManufactureStatsForm::LoopProductionButton : public W_BUTTON
{
protected:
	LoopProductionButton(W_BUTINIT *init, std::shared_ptr<ManufactureController> controller_)
	    : W_BUTTON(init), controller(std::move(controller_))
	{
	}

public:
	static std::shared_ptr<LoopProductionButton> make(W_BUTINIT *init, std::shared_ptr<ManufactureController> controller)
	{
		struct Enabler : LoopProductionButton
		{
			Enabler(W_BUTINIT *i, std::shared_ptr<ManufactureController> c) : LoopProductionButton(i, std::move(c)) {}
		};
		return std::make_shared<Enabler>(init, std::move(controller));
	}
	void released(W_CONTEXT *context, WIDGET_KEY key) override
	{
		W_BUTTON::released(context, key);
		// The base class handles the release first. Any key other than the primary one passes
		// false, which takes a loop away.
		factoryLoopAdjust(static_cast<STRUCTURE *>(controller->getHighlightedObject()), key == WKEY_PRIMARY);
	}
	void display(int xOffset, int yOffset) override
	{
		const auto *factory = static_cast<const STRUCTURE *>(controller->getHighlightedObject());
		// The state is set anew from the factory on each draw, so the button looks locked down
		// while loops are set and follows a change of highlighted factory by itself.
		setState(getProductionLoops(factory) != 0 ? unsigned(WBUT_CLICKLOCK) : 0u);
		W_BUTTON::display(xOffset, yOffset);
	}

private:
	std::shared_ptr<ManufactureController> controller;
};

// Starts moving the highlighted factory's delivery point; its pictures follow the factory's kind.
class ManufactureStatsForm::DeliveryPointButton : public W_BUTTON
{
protected:
	DeliveryPointButton(W_BUTINIT *init, std::shared_ptr<ManufactureController> controller_)
	    : W_BUTTON(init), controller(std::move(controller_))
	{
	}

public:
	static std::shared_ptr<DeliveryPointButton> make(W_BUTINIT *init, std::shared_ptr<ManufactureController> controller)
	{
		struct Enabler : DeliveryPointButton
		{
			Enabler(W_BUTINIT *i, std::shared_ptr<ManufactureController> c) : DeliveryPointButton(i, std::move(c)) {}
		};
		return std::make_shared<Enabler>(init, std::move(controller));
	}
	void display(int xOffset, int yOffset) override
	{
		const auto *factory = static_cast<const STRUCTURE *>(controller->getHighlightedObject());
		// Without a usable factory the error is logged and the button is still drawn, with the
		// images it had before.
		if (factory == nullptr || factory->pStructureType == nullptr)
		{
			debug(LOG_ERROR, "%s should not be nullptr", "factory");
		}
		else if (factory->pStructureType->type == REF_CYBORG_FACTORY)
		{
			setImages(interfaceImages(258, 257, 259));
		}
		else if (factory->pStructureType->type == REF_VTOL_FACTORY)
		{
			setImages(interfaceImages(264, 263, 265));
		}
		else
		{
			// This set serves the remaining structure types, and its first image also gives the
			// button its size in addDeliveryPointButton.
			setImages(interfaceImages(261, 260, 262));
		}
		W_BUTTON::display(xOffset, yOffset);
	}

private:
	std::shared_ptr<ManufactureController> controller;
};

// The passes through the run list: empty without loops, the infinity sign for ever.
class ManufactureStatsForm::LoopProductionLabel : public W_LABEL
{
protected:
	LoopProductionLabel(W_LABINIT *init, std::shared_ptr<ManufactureController> controller_)
	    : W_LABEL(init), controller(std::move(controller_))
	{
	}

public:
	static std::shared_ptr<LoopProductionLabel> make(W_LABINIT *init, std::shared_ptr<ManufactureController> controller)
	{
		struct Enabler : LoopProductionLabel
		{
			Enabler(W_LABINIT *i, std::shared_ptr<ManufactureController> c) : LoopProductionLabel(i, std::move(c)) {}
		};
		return std::make_shared<Enabler>(init, std::move(controller));
	}
	void display(int xOffset, int yOffset) override
	{
		const uint8_t loops = getProductionLoops(static_cast<const STRUCTURE *>(controller->getHighlightedObject()));
		// The text is rebuilt only when the number has changed, not on every draw.
		if (loops != shown)
		{
			shown = loops;
			// The stored number counts repeats after the first pass, so the label shows one more:
			// 1 reads "2" and 8 reads "9". The value 9 stands for endless production and gets the
			// sign instead of "10".
			setString(VxString::fromUtf8(loops == 0   ? std::string()
			                             : loops == 9 ? std::string("\u221e")
			                                          : std::to_string(loops + 1)));
		}
		W_LABEL::display(xOffset, yOffset);
	}

private:
	std::shared_ptr<ManufactureController> controller;
	// Starts at 0 to match a label that has no text yet, so the first draw without loops changes
	// nothing.
	uint8_t shown = 0;
};

ManufactureStatsForm::ManufactureStatsForm(std::shared_ptr<ManufactureController> controller_)
    : controller(std::move(controller_))
{
}

std::shared_ptr<ManufactureStatsForm> ManufactureStatsForm::make(std::shared_ptr<ManufactureController> controller)
{
	return std::make_shared<ManufactureStatsForm>(std::move(controller));
}

// makeStatsForm calls this after construction. The base set-up runs first, and the panel's own
// controls are then added to the finished form.
void ManufactureStatsForm::initialize()
{
	StatsForm::initialize();
	addObsoleteButton();
	addDeliveryPointButton();
	addLoopProductionButton();
}

// A click flips the flag and refills the offer; a panel whose controller has gone leaves both alone.
void ManufactureStatsForm::addObsoleteButton()
{
	obsoleteButton = makePanelObsoleteToggle(*this);
	// The handler takes a weak pointer so that it doesn't itself keep the controller alive, and
	// has to lock it at each click.
	std::weak_ptr<ManufactureController> weak = controller;
	obsoleteButton->addOnClickHandler(
	    [weak](W_BUTTON &button)
	    {
		    auto controller = weak.lock();
		    if (!controller)
		    {
			    return;
		    }
		    // The cast relies on this handler being added to obsoleteButton and to no other
		    // button.
		    auto &self = static_cast<MultipleChoiceButton &>(button);
		    // Choice 0 means that the flag is off, so a click there gives true and moves the
		    // button to choice 1; the next click goes back. The flag is set before the list is
		    // refilled, so that the refill runs under the new setting.
		    const bool value = self.getChoice() == 0;
		    intSetShowObsolete(value);
		    controller->updateTemplateList();
		    self.setChoice(value ? 1 : 0);
	    });
}

void ManufactureStatsForm::addDeliveryPointButton()
{
	W_BUTINIT init;
	init.x = 4;
	init.y = 4;
	// The size comes from the default picture, since display picks the images for the factory's
	// kind only later and doesn't resize the button.
	init.width = int(intImageWidth(261));
	init.height = int(intImageHeight(261));
	init.style = WBUT_ACCEPT_SECONDARY;
	init.pTip = _("Factory Delivery Point");
	auto button = DeliveryPointButton::make(&init, controller);
	std::weak_ptr<ManufactureController> weak = controller;
	button->addOnClickHandler(
	    [weak](W_BUTTON &)
	    {
		    auto controller = weak.lock();
		    ASSERT_OR_RETURN(, controller != nullptr, "%s should not be nullptr", "controller");
		    controller->startDeliveryPointPosition();
	    });
	attach(button);
}

void ManufactureStatsForm::addLoopProductionButton()
{
	W_BUTINIT init;
	init.x = 80;
	init.y = 4;
	init.width = int(intImageWidth(254));
	init.height = int(intImageHeight(254));
	init.style = WBUT_ACCEPT_SECONDARY;
	init.pTip = _("Loop Production");
	auto button = LoopProductionButton::make(&init, controller);
	button->setImages(interfaceImages(254, 255, 256));
	attach(button);
	W_LABINIT labelInit;
	// The label sits left of the button: it starts at 80 - 15 = 65 and is 12 wide, so it ends at
	// 77 and leaves a gap of 3.
	labelInit.x = init.x - 15;
	labelInit.y = init.y;
	labelInit.width = 12;
	labelInit.height = 15;
	attach(LoopProductionLabel::make(&labelInit, controller));
}

std::shared_ptr<StatsFormButton> ManufactureStatsForm::makeOptionButton(size_t index)
{
	return ManufactureOptionButton::make(controller, index);
}

ManufactureController &ManufactureStatsForm::getController()
{
	return *controller;
}

void ManufactureController::startDeliveryPointPosition()
{
	STRUCTURE *factory = highlightedFactory;
	ASSERT_OR_RETURN(, factory != nullptr, "%s should not be nullptr", "factory");
	// The factory's command droid is cleared before the delivery point is fetched, so the flag
	// used below is the one valid after that change. If there is no flag, no move starts, but the
	// droid stays cleared.
	assignFactoryCommandDroid(factory, nullptr);
	if (FLAG_POSITION *flag = factoryDeliveryPoint(factory))
	{
		startDeliveryPosition(flag);
	}
}

// The controller has to be created inside a shared_ptr, because showInterface and makeStatsForm
// call shared_from_this, which throws on an object no shared_ptr owns.
std::shared_ptr<BaseObjectsController> makeManufactureController()
{
	return std::make_shared<ManufactureController>();
}

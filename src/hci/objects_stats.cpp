// The panel framework: controllers' shared operations, the objects and stats forms that follow their
// controller every frame, and the picture buttons with their bars.
#include "src/hci/objects_stats.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/displayscale.h"
#include "lib/widget/screen.h"
#include "src/objects/viewnotify.h"
#include "src/hci/hci.h"
#include "src/hci/hcisettings.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/intforms.h"
#include "src/hci/powerbar.h"
#include "src/hci/worldmouse.h"
#include "src/map/mapgrid.h"
#include "src/objects/droid.h"
#include "src/objects/missionlists.h"
#include "src/objects/objgeometry.h"
#include "src/scene/camera.h"
#include "src/scene/vexcam.h"
#include "src/script/scriptevents.h"
#include "src/stats/statsdef.h"
#include "src/structure/structuredef.h"

#include <algorithm>
#include <unordered_map>

namespace
{
// The DynamicIntFancyButton constructor sets this style bit, and the forms set it again on buttons
// they attach; setting a bit twice changes nothing.
constexpr uint32_t kAcceptsSecondaryClicks = 0x20;

// Text faces cached per string so a frame does not re-render every label; emptied when the interface shuts down.
std::unordered_map<std::string, VxText> faceTextCache;

// The returned reference points into the cache and dies when the cache is cleared, which a later
// call may do. Use it at once and don't hold it across another call.
VxText &cachedText(const std::string &text)
{
	auto &cache = faceTextCache;
	auto it = cache.find(text);
	if (it == cache.end())
	{
		// The size is tested only on a miss and before the insert, so the cache peaks at 513
		// texts; the next new text then empties it and starts again with one entry.
		if (cache.size() > 512)
		{
			cache.clear();
		}
		it = cache.emplace(text, VxText(VxString::fromUtf8(text), font_small)).first;
	}
	return it->second;
}

// The bar's fill is left to the callers, which set majorSize between 0 and 100. A null tip leaves
// the tip of the init structure untouched.
std::shared_ptr<W_BARGRAPH> makeBar(int x, int y, uint32_t style, const char *tip, PIELIGHT background)
{
	W_BARINIT init;
	init.x = x;
	init.y = y;
	init.width = 52;
	init.height = 4;
	init.style = style;
	init.sCol = pal_Colours[69];
	init.sMinorCol = pal_Colours[70];
	init.iRange = 1000;
	if (tip != nullptr)
	{
		init.pTip = tip;
	}
	auto bar = std::make_shared<W_BARGRAPH>(&init);
	bar->backgroundColour = background;
	return bar;
}

std::shared_ptr<W_BUTTON> makePanelCloseButton()
{
	const W_BUTINIT close = intPanelCloseButtonInit(0, 0);
	return std::make_shared<W_BUTTON>(&close);
}
} // namespace

void drawInterfaceImage(uint16_t id, int x, int y)
{
	if (IntImages == nullptr)
		return;
	// The id must be below the image count: with 10 images, 0 to 9 pass and 10 is reported and not
	// drawn.
	ASSERT_OR_RETURN(, id < IntImages->imageDefs.size(), "Invalid image ID: %u", unsigned(id));
	iV_DrawAtlasImage(IntImages, id, x, y, pie_ScreenOrthoMatrix());
}

void clearFaceTexts()
{
	faceTextCache.clear();
}

std::shared_ptr<WIDGET> makeEmptyWidget()
{
	return std::make_shared<WIDGET>();
}

size_t pageOfIndex(ListTabWidget &list, size_t index)
{
	return list.list().pageOf(index);
}

void BaseStatsController::displayStatsForm()
{
	// A stats form still closing is not up: the new one opens beside it. Counting the closing one would leave a
	// panel opened from another one (whose forms are still shrinking away) without its stats form.
	if (!psWScreen || intPanelFormUp(IDINT_STATS_FORM))
	{
		return;
	}
	// A controller may return no form; the interface mode then stays as it was, because the mode
	// and the secondary window flag change only once a form is attached.
	std::shared_ptr<StatsForm> form = makeStatsForm();
	if (!form)
	{
		return;
	}
	psWScreen->psForm->attach(form);
	intMode = INT_STATS;
	setSecondaryWindowUp(true);
}

void BaseStatsController::scheduleDisplayStatsForm(const std::shared_ptr<BaseStatsController> &controller)
{
	// The task holds only a weak pointer, so a queued opening does not keep a closed panel's
	// controller alive, and it does nothing if the controller has gone by then.
	std::weak_ptr<BaseStatsController> weak = controller;
	widgDeferTask(
	    [weak]
	    {
		    if (auto strong = weak.lock())
		    {
			    strong->displayStatsForm();
		    }
	    });
}

// Picks the highlight in a fixed order: the first living selected object, else the previous
// highlight if it is still listed and alive, else the first object. The predicates set the
// highlight themselves and return true to end the search.
void BaseObjectsController::updateHighlighted()
{
	if (objectsSize() == 0)
	{
		setHighlightedObject(nullptr, false);
		return;
	}
	if (findObject(
	        [this](BASE_OBJECT *object)
	        {
		        if (object->died == 0 && object->selected)
		        {
			        setHighlightedObject(object, false);
			        return true;
		        }
		        return false;
	        }))
	{
		return;
	}
	// The old pointer is only compared here; died is read through the list's own entry, since an
	// object that has left the list may no longer exist.
	if (BASE_OBJECT *previous = getHighlightedObject())
	{
		if (findObject(
		        [this, previous](BASE_OBJECT *object)
		        {
			        if (object == previous && object->died == 0)
			        {
				        setHighlightedObject(object, false);
				        return true;
			        }
			        return false;
		        }))
		{
			return;
		}
	}
	// The list cannot be empty at this point, because the empty case returned at the top, so index
	// 0 exists.
	setHighlightedObject(getObjectAt(0), false);
}

// Adds to the selection without clearing it; a caller that wants a single selected object clears
// first, as StructureObjectButton::clickPrimary does. The flag is set before the event and the
// notification so that both see the new selection, and refresh comes last because it rebuilds the
// lists and may schedule the panel's closing.
void BaseObjectsController::selectObject(BASE_OBJECT *object, bool jumpToHighlighted)
{
	ASSERT_OR_RETURN(, object != nullptr, "%s should not be nullptr", "object");
	object->selected = true;
	triggerEventSelected();
	notifyObjectSelected(object);
	setHighlightedObject(object, jumpToHighlighted);
	refresh();
}

void BaseObjectsController::clearSelection()
{
	clearPlayerSelection();
}

// Clears the flags directly and raises no event; droids keep theirs. In clickPrimary the
// selectObject call that follows raises the event for the new selection.
void BaseObjectsController::clearStructureSelection()
{
	if (StructureList *list = currentPlayerStructureList())
	{
		for (STRUCTURE *structure : *list)
		{
			structure->selected = false;
		}
	}
}

void BaseObjectsController::closeInterface()
{
	// A refresh can run inside a button's own click, so the reset has to wait until that widget
	// code has returned.
	widgDeferTask([] { intResetInterface(false, false); });
}

DynamicIntFancyButton::DynamicIntFancyButton()
{
	style |= kAcceptsSecondaryClicks;
}

void DynamicIntFancyButton::released(W_CONTEXT *context, WIDGET_KEY key)
{
	// The pressed state is read before the base class handles the release, which may change it. A
	// release whose press did not begin on this button therefore triggers no click.
	const bool wasPressed = (state & WBUT_PRESSED) != 0;
	W_CLICKFORM::released(context, key);
	if (!wasPressed)
	{
		return;
	}
	if (key == WKEY_PRIMARY)
	{
		clickPrimary();
	}
	else if (key == WKEY_SECONDARY)
	{
		clickSecondary(false);
	}
}

bool DynamicIntFancyButton::clickHeld(W_CONTEXT *, WIDGET_KEY key)
{
	if (key == WKEY_PRIMARY)
	{
		// The argument is true here and false for a real right click, so an override can tell a
		// held left press from the other button.
		clickSecondary(true);
		return true;
	}
	return false;
}

// The click lock is worked out from isSelected on each call, so a value set elsewhere lasts only
// until the next frame. Overrides should call this version, or both the lock and the display setup
// are lost.
void DynamicIntFancyButton::updateLayout()
{
	if (isSelected())
	{
		state |= WBUT_CLICKLOCK;
	}
	else
	{
		state &= ~WBUT_CLICKLOCK;
	}
	initDisplay();
}

void DynamicIntFancyButton::drawFace(int x, int y, bool arrowButton)
{
	buttonType = arrowButton ? 1 : 0;
	// The drawing helpers add the widget's own position, so it is taken off the screen position
	// again: a button at x 10 drawn at 110 passes on an offset of 100.
	const int xOffset = x - this->x(), yOffset = y - this->y();
	AtlasImage image;
	const ImdObject object = faceObject(&image);
	// The name is fetched only when the face has neither model nor image. faceObject must have run
	// first, since it may fill in the image tested here.
	const std::string text = object.empty() && image.isNull() ? faceText() : std::string();
	if (!text.empty())
	{
		displayBlank(xOffset, yOffset, false);
		// The text starts 3 pixels in and is limited to the width less 6, so a 60 pixel button
		// gives it 54.
		cachedText(text).render(x + 3, y + 14, pal_RGBA(235, 228, 200, 255), 0.f, width() - 6);
	}
	else
	{
		displayIMD(image, object, xOffset, yOffset);
	}
	displayIfHighlight(xOffset, yOffset);
}

void DynamicIntFancyButton::display(int xOffset, int yOffset)
{
	updateLayout();
	drawFace(xOffset + x(), yOffset + y(), false);
}

ObjectButton::ObjectButton(size_t objectIndex_) : objectIndex(objectIndex_)
{
	buttonType = 1;
}

ImdObject ObjectButton::faceObject(AtlasImage *) const
{
	BaseObjectsController &controller = getController();
	// The list can shrink before the form has removed the surplus buttons, so the index is tested
	// first; getObjectAt would report an index past the end.
	BASE_OBJECT *object = controller.objectsSize() > objectIndex ? controller.getObjectAt(objectIndex) : nullptr;
	if (object == nullptr)
	{
		return {};
	}
	if (object->type == OBJ_DROID)
	{
		return {IMDTYPE_DROID, static_cast<DROID *>(object)};
	}
	if (object->type == OBJ_STRUCTURE)
	{
		return {IMDTYPE_STRUCTURE, static_cast<STRUCTURE *>(object)};
	}
	ASSERT(false, "Invalid structure type");
	return {};
}

void ObjectButton::display(int xOffset, int yOffset)
{
	updateLayout();
	BASE_OBJECT *object = getController().getObjectAt(objectIndex);
	ASSERT_OR_RETURN(, object != nullptr, "%s should not be nullptr", "object");
	// An object with died at 1 is still drawn. Above 1 the face is skipped and a rebuild of the
	// interface is requested, which should drop the button.
	if (object->died > 1)
	{
		intRefreshRequest();
		return;
	}
	drawFace(xOffset + x(), yOffset + y(), true);
}

// A droid shows its own name untranslated, a structure the translated name of its type. The same
// text serves as the tip.
std::string ObjectButton::faceText() const
{
	BaseObjectsController &controller = getController();
	BASE_OBJECT *object = controller.objectsSize() > objectIndex ? controller.getObjectAt(objectIndex) : nullptr;
	if (object == nullptr)
	{
		return {};
	}
	if (object->type == OBJ_DROID)
	{
		return static_cast<DROID *>(object)->name;
	}
	if (object->type == OBJ_STRUCTURE && static_cast<STRUCTURE *>(object)->pStructureType)
	{
		return gettext(static_cast<STRUCTURE *>(object)->pStructureType->name.c_str());
	}
	return {};
}

std::string ObjectButton::getTip()
{
	return faceText();
}

// Works as a toggle. The first call stores the camera position and moves to the object; the next
// one, if the object is still on screen, returns to the stored place and forgets it. If the player
// has scrolled away meanwhile, the call goes to the object again and stores the new position. A
// jumpPosition of (0, 0) means nothing is stored.
void ObjectButton::jump()
{
	BASE_OBJECT *object = getController().getObjectAt(objectIndex);
	ASSERT_OR_RETURN(, object != nullptr, "%s should not be nullptr", "object");
	if (jumpPosition == Vector2i{0, 0} || !objVisibleOnScreen(object, 0))
	{
		jumpPosition = getPlayerPos();
		setPlayerPos(object->pos.x, object->pos.y);
		setVexCamActive(false);
	}
	else
	{
		setPlayerPos(jumpPosition.x, jumpPosition.y);
		setVexCamActive(false);
		jumpPosition = {0, 0};
	}
}

std::string StatsButton::getTip()
{
	BASE_STATS *stats = getStats();
	return stats && !stats->name.empty() ? gettext(stats->name.c_str()) : std::string();
}

ImdObject StatsButton::faceObject(AtlasImage *image) const
{
	return statsPictureObject(getStats(), image);
}

std::string StatsButton::faceText() const
{
	BASE_STATS *stats = getStats();
	return stats && !stats->name.empty() ? gettext(stats->name.c_str()) : std::string();
}

void StatsButton::addProgressBar()
{
	// The bar starts hidden and appears with the first showProgress call that has a total.
	progressBar = makeBar(3, 36, WBAR_WITH_TROUGH | WIDG_HIDDEN, _("Progress Bar"), pal_Colours[72]);
	attach(progressBar);
}

void StatsButton::showProgress(uint64_t done, uint64_t total)
{
	// Buttons without a bar may call this too. A zero total would divide by zero, so the bar is
	// left as it stands.
	if (!progressBar || total == 0)
	{
		return;
	}
	// The share is capped before it is narrowed to 16 bits: 30 of 120 gives 25, and 150 of 100
	// gives 100.
	progressBar->majorSize = static_cast<uint16_t>(std::min<uint64_t>(100, done * 100 / total));
	progressBar->show();
}

StructureObjectButton::StructureObjectButton(std::shared_ptr<BaseObjectsStatsController> controller_, size_t index)
    : ObjectButton(index), panel(std::move(controller_))
{
}

// The old selection is cleared first so that only this structure ends up selected. The stats form
// opens in a deferred task, after the selection and the lists have been updated; if it is already
// up, it stays.
void StructureObjectButton::clickPrimary()
{
	panel->clearStructureSelection();
	panel->selectObject(panel->getObjectAt(objectIndex), false);
	jump();
	BaseStatsController::scheduleDisplayStatsForm(panel);
}

// The cast holds only while the panel lists nothing but structures, which a controller using this
// button must ensure.
STRUCTURE *StructureObjectButton::structure() const
{
	return objectIndex < panel->objectsSize() ? static_cast<STRUCTURE *>(panel->getObjectAt(objectIndex)) : nullptr;
}

void StructureObjectButton::displayStructure(int xOffset, int yOffset, const char *what, const char *deadMessage)
{
	updateLayout();
	STRUCTURE *building = structure();
	ASSERT_OR_RETURN(, building != nullptr, "%s should not be nullptr", what);
	if (building->died > 1)
	{
		debug(LOG_ERROR, "%s", deadMessage);
		intRefreshRequest();
		return;
	}
	buttonType = 1;
	// Draws the model directly instead of through drawFace, so a building never falls back to its
	// name as text.
	displayIMD(AtlasImage(), ImdObject{IMDTYPE_STRUCTURE, building}, xOffset, yOffset);
	displayIfHighlight(xOffset, yOffset);
}

void StructureObjectButton::jump()
{
	if (!offWorldKeepLists)
	{
		ObjectButton::jump();
	}
}

// Gives two lines, such as a name and then "Cost: 120". A translated cost line longer than 63
// bytes is cut off to fit the buffer.
std::string StatsFormButton::getTip()
{
	char cost[64];
	snprintf(cost, sizeof(cost), _("Cost: %u"), getCost());
	return StatsButton::getTip() + "\n" + cost;
}

void StatsFormButton::addCostBar()
{
	costBar = makeBar(3, 39, 0, nullptr, pal_Colours[0]);
	// The bar lies on the button's face; letting the pointer through leaves hovering and clicks to
	// the button.
	costBar->setTransparentToMouse(true);
	attach(costBar);
}

void StatsFormButton::updateCostBar()
{
	if (costBar)
	{
		// One step stands for 5 power: a cost of 250 gives 50, a cost below 5 gives 0, and
		// anything from 500 up fills the bar at 100.
		costBar->majorSize = static_cast<uint16_t>(std::min<uint32_t>(getCost() / 5, 100));
	}
	// The power bar shows what the entry under the pointer would take from the player's power.
	if (isMouseOverWidget())
	{
		setPowerBarPreviewCost(getCost());
	}
}

ObjectsForm::ObjectsForm() : IntFormAnimated(false) {}

void ObjectsForm::initialize()
{
	id = IDINT_OBJECT_FORM;
	setCalcLayout(
	    [](WIDGET *form)
	    {
		    const int w = widgScreenWidth(), h = widgScreenHeight();
		    // The rectangle holds two corners, making a form of 320 by 115. On a 1280 by 720
		    // screen d is 320, so it spans x 464 to 784 and y 584 to 699, or 80 higher with the
		    // groups menu on.
		    const int d = (w - 640) / 2;
		    const int b = getGroupsMenuEnabled() ? h - 80 : h;
		    form->setGeometry({d + 144, b - 136, d + 464, b - 21});
	    });
	// The list's empty corner lies over the middle of the close button's "x" and would take the clicks a player aims
	// at it: attached after the list, the button stays on top.
	addTabList();
	addCloseButton();
}

void ObjectsForm::addCloseButton()
{
	auto closeButton = makePanelCloseButton();
	closeButton->setCalcLayout([](WIDGET *button) { button->setGeometry({305, 0, 320, 15}); });
	closeButton->addOnClickHandler(
	    [](W_BUTTON &)
	    {
		    // The reset is deferred because it takes down the form whose button is still handling
		    // this click. The mode is set after it, so INT_NORMAL is what remains.
		    widgDeferTask(
		        []
		        {
			        intResetInterface(false, false);
			        intMode = INT_NORMAL;
		        });
	    });
	attach(closeButton);
}

void ObjectsForm::addTabList()
{
	objectTabList = IntListTabWidget::make(TAB_ALIGN_LEFT);
	attach(objectTabList);
	objectTabList->id = IDINT_OBJECT_LIST;
	objectTabList->setChildSize(60, 92);
	objectTabList->setChildSpacing(2, 2);
	// The list is 308 wide, just enough for five cells of 60 with gaps of 2 (300 + 8).
	objectTabList->setCalcLayout([](WIDGET *list) { list->setGeometry({6, 6, 314, 115}); });
}

void ObjectsForm::display(int xOffset, int yOffset)
{
	BaseObjectsController &c = getController();
	// A closing form keeps the buttons it shows; its objects may be gone.
	if (!isClosing())
	{
		// Buttons are matched to the objects first, then the highlight is chosen, and only then is
		// the page turned, which needs the cells in place. Comparing with the previous highlight
		// leaves a page the player turned to alone until the highlight changes.
		updateButtons();
		c.updateHighlighted();
		if (c.getHighlightedObject() != previousHighlighted)
		{
			goToHighlightedTab();
		}
		previousHighlighted = c.getHighlightedObject();
	}
	IntFormAnimated::display(xOffset, yOffset);
}

// Buttons know their object only by index, so cells are added and removed at the end alone: going
// from five objects to three drops the last two cells, and the others show whatever now stands at
// their index.
void ObjectsForm::updateButtons()
{
	const size_t count = getController().objectsSize();
	while (buttonCount < count)
	{
		addNewButton();
	}
	while (buttonCount > count)
	{
		--buttonCount;
		auto &cells = objectTabList->list().children();
		if (cells.empty())
		{
			// With no cells left to remove, the counter is set to the target so that the loop
			// ends.
			buttonCount = count;
			break;
		}
		objectTabList->list().detach(cells.back());
	}
}

void ObjectsForm::addNewButton()
{
	const size_t index = buttonCount++;
	std::shared_ptr<WIDGET> cell = makeEmptyWidget();
	objectTabList->addWidgetToLayout(cell);
	std::shared_ptr<WIDGET> upper = makeStatsButton(index);
	cell->attach(upper);
	upper->setGeometry({0, 0, 60, 46});
	upper->style |= kAcceptsSecondaryClicks;
	std::shared_ptr<WIDGET> lower = makeObjectButton(index);
	cell->attach(lower);
	// Each button is 46 high in a cell of 92; the lower one starts at 42 and overlaps the upper by
	// 4 rows, lying on top because it is attached later.
	lower->setGeometry({0, 42, 60, 88});
}

// Leaves the page as it is when the highlighted object is not in the list.
void ObjectsForm::goToHighlightedTab()
{
	BaseObjectsController &c = getController();
	BASE_OBJECT *highlighted = c.getHighlightedObject();
	for (size_t i = 0; i < c.objectsSize(); ++i)
	{
		if (c.getObjectAt(i) == highlighted)
		{
			objectTabList->setCurrentPage(pageOfIndex(*objectTabList, i));
			return;
		}
	}
}

StatsForm::StatsForm() : IntFormAnimated(false) {}

void StatsForm::initialize()
{
	id = IDINT_STATS_FORM;
	setCalcLayout(
	    [](WIDGET *form)
	    {
		    const int h = widgScreenHeight();
		    // The form is 132 by 322 and ends 138 above the screen's bottom edge; at a height of
		    // 720 it spans y 260 to 582.
		    form->setGeometry({6, h - 460, 138, h - 138});
	    });
	// The list starts below the close button, so neither takes the other's clicks.
	addCloseButton();
	addTabList();
}

void StatsForm::addCloseButton()
{
	auto closeButton = makePanelCloseButton();
	closeButton->addOnClickHandler(
	    [](W_BUTTON &)
	    {
		    widgDeferTask(
		        []
		        {
			        // Only the stats form goes; the objects form stays, so the mode returns to
			        // INT_OBJECT. The removal is deferred because this button belongs to the form
			        // being removed.
			        intRemoveStats();
			        intMode = INT_OBJECT;
		        });
	    });
	attach(closeButton);
}

void StatsForm::addTabList()
{
	optionList = IntListTabWidget::make(TAB_ALIGN_LEFT);
	attach(optionList);
	optionList->id = IDINT_STATS_LIST;
	optionList->setChildSize(60, 46);
	optionList->setChildSpacing(2, 2);
	// The width of 122 fits two columns of 60 with a gap of 2, and the height of 304 fits six rows
	// (276 + 10).
	optionList->setGeometry({5, 18, 127, 322});
}

void StatsForm::addNewButton()
{
	const size_t index = buttonCount++;
	std::shared_ptr<WIDGET> button = makeOptionButton(index);
	optionList->addWidgetToLayout(button);
	button->style |= kAcceptsSecondaryClicks;
}

void StatsForm::display(int xOffset, int yOffset)
{
	updateLayout();
	IntFormAnimated::display(xOffset, yOffset);
}

// display calls this before drawing, so the buttons match the stats count in the same frame;
// ObjectStatsForm extends it with the highlight.
void StatsForm::updateLayout()
{
	updateButtons();
}

void StatsForm::updateButtons()
{
	const size_t count = getController().statsSize();
	while (buttonCount < count)
	{
		addNewButton();
	}
	while (buttonCount > count)
	{
		--buttonCount;
		auto &cells = optionList->list().children();
		if (cells.empty())
		{
			buttonCount = count;
			break;
		}
		optionList->list().detach(cells.back());
	}
}

void ObjectStatsForm::updateLayout()
{
	updateButtons();
	BaseObjectsStatsController &c = getController();
	BASE_OBJECT *highlighted = c.getHighlightedObject();
	// Reset on each call, so nothing is lit when the highlighted object is idle or no longer
	// listed. PanelOptionButton::isSelected compares against this pointer, so it must be set
	// before the options are drawn.
	c.highlightedObjectStats = nullptr;
	for (size_t i = 0; i < c.objectsSize(); ++i)
	{
		if (c.getObjectAt(i) == highlighted)
		{
			c.highlightedObjectStats = c.getObjectStatsAt(i);
			break;
		}
	}
	// A requested jump stays pending until the highlighted object has stats to show, then runs
	// once. It comes after updateButtons so that the option's cell exists when its page is looked
	// up.
	if (c.highlightedObjectStats != nullptr && c.hasPendingStatsJump())
	{
		goToHighlightedTab();
		c.clearPendingStatsJump();
	}
}

// Matches records by pointer, so getObjectStatsAt must return the same record that the stats list
// holds; without a match the page does not change.
void ObjectStatsForm::goToHighlightedTab()
{
	BaseObjectsStatsController &c = getController();
	for (size_t i = 0; i < c.statsSize(); ++i)
	{
		if (c.getStatsAt(i) == c.highlightedObjectStats)
		{
			optionList->setCurrentPage(pageOfIndex(*optionList, i));
			return;
		}
	}
}

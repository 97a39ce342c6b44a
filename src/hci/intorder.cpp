// The unit order panel, built entirely from one constant table of order entries. Changes go through the
// secondary-order calls in queued mode, so every peer applies them.
#include "src/hci/intorder.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/screen.h"
#include "src/droid/orderapplymode.h"
#include "src/droid/secondary.h"
#include "src/hci/hci.h"
#include "src/hci/intforms.h"
#include "src/hci/interfacescreen.h"
#include "src/objects/droid.h"
#include "src/objects/objmem.h"
#include "src/structure/factory.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurestats.h"

#include <algorithm>
#include <array>

namespace
{
// Shows standing orders as rows of buttons and turns clicks on them into state changes for the
// targeted units or factory. intAddOrder settles the target, works out which table rows it is
// offered and lays out their buttons; intOrderButtonClicked finds the row again from the widget id
// and hands the new state to applyState. The target is held in orderSelectedDroids and
// orderSelectedFactory, plain pointers this code does not own, so intOrderObjectRemoved has to be
// called before an object is freed.
enum ORDER_CLASS : int32_t
{
	ORDER_CLASS_NORMAL = 0,
	ORDER_CLASS_FACTORY = 1,
	ORDER_CLASS_CYBORG_FACTORY = 2,
	ORDER_CLASS_VTOL_FACTORY = 3,
};

// RADIO locks one button of its row at a time; BOOLEAN is a single on/off button; in
// BOOLEAN_DEPEND the second button works only while the first is locked; in BOOLEAN_COMBINE the
// buttons toggle independently and their bits are ORed into one state.
enum ORDER_BUTTON_TYPE : int32_t
{
	ORDER_BUTTON_RADIO = 0,
	ORDER_BUTTON_BOOLEAN = 1,
	ORDER_BUTTON_BOOLEAN_DEPEND = 2,
	ORDER_BUTTON_BOOLEAN_COMBINE = 3,
};

// Compared with the low four bits of buttonJustify, so the table's 18 (0x12) means centred and its
// 3 means combined.
enum : int32_t
{
	ORD_JUSTIFY_LEFT = 0,
	ORD_JUSTIFY_RIGHT = 1,
	ORD_JUSTIFY_CENTER = 2,
	ORD_JUSTIFY_COMBINE = 3,
};

constexpr size_t MAX_ORDER_BUTTONS = 5;
// The table has 13 rows, so a selection that supports them all gets buttons for the first 11.
// Building and refreshing must share this limit, or the refresh would address widgets that were
// not created.
constexpr size_t MAX_DISPLAYABLE_ORDERS = 11;
constexpr uint16_t IMAGE_DES_HILIGHT = 58;
constexpr uint16_t IMAGE_ASSIGN_HILIGHT = 238;

struct ORDERBUTTONS
{
	ORDER_CLASS orderClass;
	SECONDARY_ORDER order;
	uint32_t stateMask;
	ORDER_BUTTON_TYPE buttonType;
	int32_t buttonJustify;
	// Id of the row's first button; the others follow consecutively. The ranges must not overlap,
	// since a click goes to the first row whose range holds its id.
	uint32_t buttonId;
	// Only this many leading slots of the arrays below count. The rest are zero, and zero is a
	// real tip (TIP_SHORT_RANGE), so loops must stop here rather than look for an empty slot.
	uint16_t numButtons;
	uint16_t numButtonsUsed; // the number in use; set equal to numButtons when the panel is built
	uint16_t buttonImageId[MAX_ORDER_BUTTONS];
	uint16_t buttonDisabledImageId[MAX_ORDER_BUTTONS];
	uint16_t buttonHilightId[MAX_ORDER_BUTTONS];
	uint16_t buttonTips[MAX_ORDER_BUTTONS];
	uint32_t states[MAX_ORDER_BUTTONS];
};

// Tooltip indices into tooltipText().
enum : uint16_t
{
	TIP_SHORT_RANGE,
	TIP_LONG_RANGE,
	TIP_OPTIMUM_RANGE,
	TIP_RETREAT_MEDIUM,
	TIP_RETREAT_HEAVY,
	TIP_DO_OR_DIE,
	TIP_FIRE_AT_WILL,
	TIP_RETURN_FIRE,
	TIP_HOLD_FIRE,
	TIP_PATROL,
	TIP_PURSUE,
	TIP_GUARD,
	TIP_HOLD_POSITION,
	TIP_RETURN_REPAIR,
	TIP_RETURN_HQ,
	TIP_TRANSPORT,
	TIP_RETURN_RECYCLE,
	TIP_RECYCLE,
	TIP_ASSIGN_FACTORY,
	TIP_ASSIGN_CYBORG_FACTORY,
	TIP_FIRE_SUPPORT,
	TIP_ASSIGN_VTOL_FACTORY,
	TIP_CIRCLE,
	TIP_ACCEPT_RETREAT,
};

// The enum above indexes this array, so both must keep the same order. N_ merely marks the
// strings; gettext translates them at the time of the call.
std::string tooltipText(uint16_t index)
{
	static const char *const texts[] = {
	    N_("Short Range"),
	    N_("Long Range"),
	    N_("Optimum Range"),
	    N_("Retreat at Medium Damage"),
	    N_("Retreat at Heavy Damage"),
	    N_("Do or Die!"),
	    N_("Fire-At-Will"),
	    N_("Return Fire"),
	    N_("Hold Fire"),
	    N_("Patrol"),
	    N_("Pursue"),
	    N_("Guard Position"),
	    N_("Hold Position"),
	    N_("Return For Repair"),
	    N_("Return To HQ"),
	    N_("Go to Transport"),
	    N_("Return for Recycling"),
	    N_("Recycle"),
	    N_("Assign Factory Production"),
	    N_("Assign Cyborg Factory Production"),
	    N_("Assign Fire Support"),
	    N_("Assign VTOL Factory Production"),
	    N_("Circle"),
	    N_("Accept Retreating Units"),
	};
	return index < std::size(texts) ? gettext(texts[index]) : std::string();
}

// A row of five factory buttons with one state bit each, starting at s0: with s0 = 0x200 they are
// 0x200, 0x400, 0x800, 0x1000 and 0x2000. The mask spans the bits of all three factory kinds (bits
// 9-13, 14-18 and 24-28), not just those of the row.
#define FACTORY_ENTRY(cls, order, firstId, tip, s0)                                                                  \
	{                                                                                                                  \
		cls, order, 0x1F07FE00, ORDER_BUTTON_BOOLEAN_COMBINE, 18, firstId, 5, 5, {228, 230, 232, 234, 236},           \
		    {228, 230, 232, 234, 236},                                                                                 \
		    {IMAGE_ASSIGN_HILIGHT, IMAGE_ASSIGN_HILIGHT, IMAGE_ASSIGN_HILIGHT, IMAGE_ASSIGN_HILIGHT,                   \
		     IMAGE_ASSIGN_HILIGHT},                                                                                    \
		    {tip, tip, tip, tip, tip}, {s0, s0 << 1, s0 << 2, s0 << 3, s0 << 4}                                        \
	}

// Positions matter: availableOrders and factoryOrders hold indices into this table, and rows are
// shown in this order. The rows justified as combined must stay next to each other, because
// addOrderButtons leaves y where it is until their shared row is full.
const std::array<ORDERBUTTONS, 13> orderButtonTable = {{
    {ORDER_CLASS_NORMAL, SECORDER_ATTACK_RANGE, 0x3, ORDER_BUTTON_RADIO, 18, 8010, 3, 3, {164, 158, 161}, {164, 158, 161},
     {IMAGE_DES_HILIGHT, IMAGE_DES_HILIGHT, IMAGE_DES_HILIGHT}, {TIP_OPTIMUM_RANGE, TIP_SHORT_RANGE, TIP_LONG_RANGE},
     {0x3, 0x1, 0x2}},
    {ORDER_CLASS_NORMAL, SECORDER_REPAIR_LEVEL, 0xC, ORDER_BUTTON_RADIO, 18, 8020, 3, 3, {173, 167, 170}, {173, 167, 170},
     {IMAGE_DES_HILIGHT, IMAGE_DES_HILIGHT, IMAGE_DES_HILIGHT}, {TIP_DO_OR_DIE, TIP_RETREAT_HEAVY, TIP_RETREAT_MEDIUM},
     {0xC, 0x8, 0x4}},
    {ORDER_CLASS_NORMAL, SECORDER_ATTACK_LEVEL, 0x30, ORDER_BUTTON_RADIO, 18, 8030, 3, 3, {176, 179, 182},
     {176, 179, 182}, {IMAGE_DES_HILIGHT, IMAGE_DES_HILIGHT, IMAGE_DES_HILIGHT},
     {TIP_FIRE_AT_WILL, TIP_RETURN_FIRE, TIP_HOLD_FIRE}, {0x10, 0x20, 0x30}},
    {ORDER_CLASS_NORMAL, SECORDER_FIRE_DESIGNATOR, 0x800000, ORDER_BUTTON_BOOLEAN, 3, 8100, 1, 1, {339}, {339},
     {IMAGE_DES_HILIGHT}, {TIP_FIRE_SUPPORT}, {0x800000}},
    {ORDER_CLASS_NORMAL, SECORDER_ACCEPT_RETREAT, 0x400, ORDER_BUTTON_BOOLEAN, 3, 8130, 1, 1, {341}, {341},
     {IMAGE_DES_HILIGHT}, {TIP_ACCEPT_RETREAT}, {0x400}},
    {ORDER_CLASS_NORMAL, SECORDER_PATROL, 0x400000, ORDER_BUTTON_BOOLEAN, 3, 8040, 1, 1, {350}, {350},
     {IMAGE_DES_HILIGHT}, {TIP_PATROL}, {0x400000}},
    {ORDER_CLASS_NORMAL, SECORDER_CIRCLE, 0x400100, ORDER_BUTTON_BOOLEAN, 3, 8120, 1, 1, {287}, {287},
     {IMAGE_DES_HILIGHT}, {TIP_CIRCLE}, {0x400100}},
    {ORDER_CLASS_NORMAL, SECORDER_HALT, 0xC0, ORDER_BUTTON_RADIO, 18, 8050, 3, 3, {290, 293, 185}, {290, 293, 185},
     {IMAGE_DES_HILIGHT, IMAGE_DES_HILIGHT, IMAGE_DES_HILIGHT}, {TIP_PURSUE, TIP_GUARD, TIP_HOLD_POSITION},
     {0xC0, 0x80, 0x40}},
    {ORDER_CLASS_NORMAL, SECORDER_RETURN_TO_LOC, 0x380000, ORDER_BUTTON_RADIO, 18, 8060, 3, 3, {296, 188, 299},
     {296, 188, 299}, {IMAGE_DES_HILIGHT, IMAGE_DES_HILIGHT, IMAGE_DES_HILIGHT},
     {TIP_RETURN_REPAIR, TIP_RETURN_HQ, TIP_TRANSPORT}, {0x80000, 0x100000, 0x200000}},
    {ORDER_CLASS_NORMAL, SECORDER_RECYCLE, 0x100, ORDER_BUTTON_BOOLEAN_DEPEND, 18, 8070, 2, 2, {155, 191}, {155, 193},
     {IMAGE_DES_HILIGHT, IMAGE_DES_HILIGHT}, {TIP_RETURN_RECYCLE, TIP_RECYCLE}, {0x100, 0x100}},
    FACTORY_ENTRY(ORDER_CLASS_FACTORY, SECORDER_ASSIGN_PRODUCTION, 8080, TIP_ASSIGN_FACTORY, 0x200u),
    FACTORY_ENTRY(ORDER_CLASS_CYBORG_FACTORY, SECORDER_ASSIGN_CYBORG_PRODUCTION, 8090, TIP_ASSIGN_CYBORG_FACTORY,
                  0x4000u),
    FACTORY_ENTRY(ORDER_CLASS_VTOL_FACTORY, SECORDER_ASSIGN_VTOL_PRODUCTION, 8110, TIP_ASSIGN_VTOL_FACTORY,
                  0x1000000u),
}};
#undef FACTORY_ENTRY

// The factory kind of a factory-assignment entry.
uint32_t factoryKindOf(const ORDERBUTTONS &entry)
{
	switch (entry.orderClass)
	{
	case ORDER_CLASS_FACTORY:
		return REF_FACTORY;
	case ORDER_CLASS_CYBORG_FACTORY:
		return REF_CYBORG_FACTORY;
	case ORDER_CLASS_VTOL_FACTORY:
		return REF_VTOL_FACTORY;
	default:
		return 0;
	}
}

// Entries can be null between the removal of an object and the next intCheckOrderPanel, so loops
// over the list test each pointer.
std::vector<DROID *> orderSelectedDroids;
std::vector<uint32_t> availableOrders;
STRUCTURE *orderSelectedFactory = nullptr;
bool orderUp = false;

bool validPlayer()
{
	ASSERT_OR_RETURN(false, selectedPlayer < MAX_PLAYERS, "selectedPlayer is too high: %u", selectedPlayer);
	return true;
}

// Appends to orderSelectedDroids without clearing it, so callers must clear first or units would
// be listed twice.
bool collectSelectedDroids()
{
	if (!validPlayer())
		return false;
	for (DROID *droid : apsDroidLists[selectedPlayer])
	{
		if (droid->selected)
			orderSelectedDroids.push_back(droid);
	}
	return !orderSelectedDroids.empty();
}

// A row is offered as soon as one unit supports it, even if the others do not. The indices come
// out ascending and without duplicates, which lets intRefreshOrderPanel compare two lists
// directly.
std::vector<uint32_t> buildDroidOrderList()
{
	std::vector<uint32_t> list;
	for (uint32_t i = 0; i < orderButtonTable.size(); ++i)
	{
		const bool supported = std::any_of(orderSelectedDroids.begin(), orderSelectedDroids.end(),
		                                   [i](const DROID *d)
		                                   { return d && secondaryOrderAvailable(d, orderButtonTable[i].order); });
		if (supported)
			list.push_back(i);
	}
	return list;
}

const std::vector<uint32_t> factoryOrders = {0, 1, 2, 6};

// The state the buttons should show. A factory is asked alone. For units, the first one's state
// stands for the group only if the rest agree: one unit at 0x1 and another at 0x2 give 0, so the
// row shows no button locked.
SECONDARY_STATE currentState(SECONDARY_ORDER order)
{
	SECONDARY_STATE state = 0;
	if (orderSelectedFactory)
	{
		if (!getFactoryState(orderSelectedFactory, order, &state))
			state = 0;
		return state;
	}
	if (orderSelectedDroids.empty() || orderSelectedDroids.front() == nullptr)
		return 0;
	state = secondaryQueryState(orderSelectedDroids.front(), order, ModeQueue);
	for (const DROID *other : orderSelectedDroids)
	{
		if (other && secondaryQueryState(other, order, ModeQueue) != state)
			return 0;
	}
	return state;
}

// State 0x1 in the attack range row, masked with 0x3, equals states[1], so button 1 is locked and
// the others are not. The combined type tests single bits instead: state 0x600 locks both the
// 0x200 and the 0x400 button.
unsigned initialButtonState(const ORDERBUTTONS &entry, size_t j, SECONDARY_STATE state)
{
	const bool matches = (state & entry.stateMask) == entry.states[j];
	switch (entry.buttonType)
	{
	case ORDER_BUTTON_RADIO:
	case ORDER_BUTTON_BOOLEAN:
		return matches ? unsigned(WBUT_CLICKLOCK) : 0u;
	case ORDER_BUTTON_BOOLEAN_DEPEND:
		if (matches)
			return WBUT_CLICKLOCK;
		return j == 1 ? unsigned(WBUT_DISABLED) : 0u;
	case ORDER_BUTTON_BOOLEAN_COMBINE:
		return (state & entry.states[j]) != 0 ? unsigned(WBUT_CLICKLOCK) : 0u;
	}
	return 0;
}

void setShownButtonStates()
{
	for (size_t k = 0; k < availableOrders.size() && k < MAX_DISPLAYABLE_ORDERS; ++k)
	{
		const ORDERBUTTONS &entry = orderButtonTable[availableOrders[k]];
		const SECONDARY_STATE state = currentState(entry.order);
		for (size_t j = 0; j < entry.numButtons; ++j)
		{
			widgSetButtonState(psWScreen, entry.buttonId + uint32_t(j), initialButtonState(entry, j, state));
		}
	}
}

void clearPanelState()
{
	orderUp = false;
	orderSelectedDroids.clear();
	orderSelectedFactory = nullptr;
}

// Factory buttons without a factory are hidden and take no room, so just the assignable ones are
// counted; counting all five would push the row off centre.
unsigned buttonCountForCentring(const ORDERBUTTONS &entry)
{
	const uint32_t kind = factoryKindOf(entry);
	return kind != 0 ? countAssignableFactories(selectedPlayer, kind) : entry.numButtons;
}

// Lays the shown entries out in the form; false when a widget could not be added.
bool addOrderButtons(int formWidth, int &panelHeight)
{
	int y = 16;
	panelHeight = 16;
	// Combined entries (one button each) share rows: up to two centred, otherwise rows of three from the left.
	size_t combinedLeft = 0;
	for (size_t k = 0; k < availableOrders.size() && k < MAX_DISPLAYABLE_ORDERS; ++k)
	{
		combinedLeft += (orderButtonTable[availableOrders[k]].buttonJustify & 0xF) == ORD_JUSTIFY_COMBINE;
	}
	size_t combinedInRow = 0, rowSize = 0;
	int combinedX = 0;
	for (size_t k = 0; k < availableOrders.size() && k < MAX_DISPLAYABLE_ORDERS; ++k)
	{
		ORDERBUTTONS entry = orderButtonTable[availableOrders[k]];
		entry.numButtonsUsed = entry.numButtons;
		const SECONDARY_STATE state = currentState(entry.order);
		const int w = int(intImageWidth(entry.buttonImageId[0]));
		const int n = int(buttonCountForCentring(entry));
		const int justify = entry.buttonJustify & 0xF;
		// The 4 is the gap between buttons, and the last button has none. Centring three pictures
		// of, say, 30 in a form 132 wide gives (132 + 4 - 3 * 34) / 2 = 17; the last button ends
		// at 115, leaving 17 on the right too.
		int x = 8;
		if (justify == ORD_JUSTIFY_RIGHT)
			x = formWidth - 4 - n * (w + 4);
		else if (justify == ORD_JUSTIFY_CENTER)
			x = (formWidth + 4 - n * (w + 4)) / 2;
		else if (justify == ORD_JUSTIFY_COMBINE)
		{
			if (combinedInRow == 0)
			{
				// The size is taken from what is left when a row starts, so four combined entries
				// give a row of three and then a centred row of one.
				rowSize = std::min<size_t>(combinedLeft, 3);
				combinedX = rowSize < 3 ? formWidth / 2 - (int(rowSize) * (w + 4) - 4) / 2 : 8;
			}
			x = combinedX;
			combinedX += w + 4;
		}
		int lastHeight = 0;
		for (size_t j = 0; j < entry.numButtons; ++j)
		{
			W_BUTINIT init;
			init.formID = IDINT_ORDER_FORM;
			init.id = entry.buttonId + uint32_t(j);
			init.x = int16_t(x);
			init.y = int16_t(y);
			init.width = uint16_t(intImageWidth(entry.buttonImageId[j]));
			init.height = uint16_t(intImageHeight(entry.buttonImageId[j]));
			init.pTip = tooltipText(entry.buttonTips[j]);
			init.displayFunction = intDisplayStateButton;
			// Disabled, highlight, normal: the order in which intDisplayStateButton reads them.
			// Each id has ten bits, so an image id above 1023 would be cut.
			init.userData2 = packImageIds(entry.buttonDisabledImageId[j], entry.buttonHilightId[j], entry.buttonImageId[j]);
			W_BUTTON *button = widgAddButton(psWScreen, &init);
			if (button == nullptr)
				return false;
			button->setState(initialButtonState(entry, j, state));
			lastHeight = init.height;
			const uint32_t kind = factoryKindOf(entry);
			// A hidden button still exists and keeps its lock, so its bit is kept when a click
			// combines the row. Because x does not move on, the next button closes the gap.
			if (kind != 0 && !checkFactoryExists(selectedPlayer, kind, unsigned(j)))
				widgHide(psWScreen, init.id);
			else
				x += init.width + 4;
		}
		if (justify == ORD_JUSTIFY_COMBINE)
		{
			--combinedLeft;
			if (++combinedInRow < rowSize)
				continue; // the row goes on with the next combined entry
			combinedInRow = 0;
		}
		y += lastHeight + 4;
		panelHeight += lastHeight + 4;
	}
	return true;
}

std::shared_ptr<WIDGET> orderForm()
{
	return psWScreen ? widgFormGetFromID(psWScreen->psForm, IDINT_ORDER_FORM) : nullptr;
}

bool applyState(const ORDERBUTTONS &entry, SECONDARY_STATE state)
{
	for (DROID *droid : orderSelectedDroids)
	{
		if (droid == nullptr || droid->isTransporter())
			continue;
		if (!secondarySetState(droid, entry.order, state, ModeQueue))
			return false;
	}
	if (orderSelectedFactory)
		return setFactoryState(orderSelectedFactory, entry.order, state);
	return true;
}

unsigned buttonState(uint32_t id)
{
	return widgGetButtonState(psWScreen, id);
}

bool locked(uint32_t id)
{
	return (buttonState(id) & WBUT_CLICKLOCK) != 0;
}

void setLocked(uint32_t id, bool lock)
{
	widgSetButtonState(psWScreen, id, lock ? unsigned(WBUT_CLICKLOCK) : 0u);
}
} // namespace

bool intOrderPanelUp()
{
	return orderUp;
}

const std::vector<uint32_t> &intOrderPanelEntries()
{
	return availableOrders;
}

std::vector<uint16_t> orderButtonImagesForSecondary(SECONDARY_ORDER secondaryOrder)
{
	for (const ORDERBUTTONS &entry : orderButtonTable)
	{
		if (entry.order == secondaryOrder)
			return std::vector<uint16_t>(entry.buttonImageId, entry.buttonImageId + entry.numButtons);
	}
	return {};
}

void intRemoveOrderImmediately()
{
	if (psWScreen)
	{
		widgDelete(psWScreen, IDINT_ORDER_CLOSE);
		widgDelete(psWScreen, IDINT_ORDER_FORM);
	}
	setSecondaryWindowUp(false);
	clearPanelState();
}

// The close button goes at once, while the form animates out and deletes itself. The target is
// forgotten right away, so the panel does not hold on to it during the animation.
void intCloseOrderPanel()
{
	if (psWScreen)
	{
		widgDelete(psWScreen, IDINT_ORDER_CLOSE);
	}
	setSecondaryWindowUp(false);
	if (auto form = std::dynamic_pointer_cast<IntFormAnimated>(orderForm()))
	{
		form->closeAnimateDelete();
	}
	clearPanelState();
}

bool intAddOrder(BASE_OBJECT *psObj)
{
	if (!psWScreen || !validPlayer())
		return false;
	bool animate = true;
	// Removing the old panel also clears the target, so this has to come before
	// orderSelectedFactory is set below. A panel that replaces another appears without the opening
	// animation.
	if (orderForm())
	{
		intRemoveOrderImmediately();
		animate = false;
	}
	if (widgGetFromID(psWScreen, IDINT_STATS_FORM))
	{
		intRemoveStatsNoAnim();
		animate = false;
	}
	DROID *droid = nullptr;
	STRUCTURE *factory = nullptr;
	if (psObj != nullptr)
	{
		if (psObj->type == OBJ_STRUCTURE)
		{
			factory = static_cast<STRUCTURE *>(psObj);
			if (!factory->isFactory())
			{
				debug(LOG_ERROR, "Trying to select a %s as a factory!",
				      factory->pStructureType ? factory->pStructureType->id.c_str() : "structure");
				return false;
			}
		}
		else if (psObj->type == OBJ_DROID)
		{
			droid = static_cast<DROID *>(psObj);
		}
		else
		{
			debug(LOG_ERROR, "Invalid object type");
		}
	}
	orderSelectedFactory = factory;
	widgSetInputEnabled(true);
	availableOrders.clear();
	orderSelectedDroids.clear();
	// A commander is addressed alone, whatever else is selected. Any other unit passed in is just
	// a fallback for when nothing is selected.
	if (droid && droid->droidType == DROID_COMMAND)
	{
		orderSelectedDroids.push_back(droid);
		availableOrders = buildDroidOrderList();
	}
	else if (factory)
	{
		availableOrders = factoryOrders;
	}
	else
	{
		if (!collectSelectedDroids() && droid)
			orderSelectedDroids.push_back(droid);
		availableOrders = buildDroidOrderList();
	}
	if (availableOrders.empty())
	{
		clearPanelState();
		return false;
	}

	auto form = std::make_shared<IntFormAnimated>(animate);
	form->id = IDINT_ORDER_FORM;
	psWScreen->psForm->attach(form);
	form->setGeometry({6, 45, 138, 318});
	const W_BUTINIT close = intPanelCloseButtonInit(IDINT_ORDER_FORM, IDINT_ORDER_CLOSE);
	if (!widgAddButton(psWScreen, &close))
	{
		clearPanelState();
		return false;
	}
	int panelHeight = 0;
	if (!addOrderButtons(form->width(), panelHeight))
	{
		clearPanelState();
		return false;
	}
	// panelHeight is captured by value because the callback outlives this function. The bottom
	// edge stays 142 above the screen's lower edge and the form grows upwards: a panelHeight of
	// 100 puts the top 119 above the bottom.
	form->setCalcLayout(
	    [panelHeight](WIDGET *psWidget)
	    {
		    const int bottom = widgScreenHeight() - 142;
		    psWidget->setGeometry({psWidget->x(), bottom - (panelHeight + 19), psWidget->x() + psWidget->width(),
		                           bottom});
	    });
	orderUp = true;
	setSecondaryWindowUp(true);
	return true;
}

void intOrderButtonClicked(uint32_t id)
{
	if (id == IDINT_ORDER_CLOSE)
	{
		intCloseOrderPanel();
		intMode = intMode == INT_ORDER ? INT_NORMAL : INT_OBJECT;
		return;
	}
	for (const ORDERBUTTONS &entry : orderButtonTable)
	{
		if (id < entry.buttonId || id >= entry.buttonId + entry.numButtons)
			continue;
		const size_t j = id - entry.buttonId;
		switch (entry.buttonType)
		{
		case ORDER_BUTTON_RADIO:
			// The row is cleared first and the clicked button locked only after the state was
			// accepted, so a refused order leaves no button locked.
			for (size_t k = 0; k < entry.numButtons; ++k)
				setLocked(entry.buttonId + uint32_t(k), false);
			if (applyState(entry, entry.stateMask & entry.states[j]))
				setLocked(id, true);
			break;
		case ORDER_BUTTON_BOOLEAN:
			if (locked(id))
			{
				setLocked(id, false);
				applyState(entry, 0);
			}
			else
			{
				setLocked(id, true);
				applyState(entry, entry.stateMask & entry.states[j]);
			}
			break;
		case ORDER_BUTTON_BOOLEAN_DEPEND:
			if (j == 0)
			{
				// The first button sends no order; it only enables or disables the second, which
				// does the switching between 0x100 and 0.
				const bool wasLocked = locked(id);
				setLocked(id, !wasLocked);
				widgSetButtonState(psWScreen, entry.buttonId + 1, wasLocked ? unsigned(WBUT_DISABLED) : 0u);
			}
			else if (locked(entry.buttonId))
			{
				if (locked(id))
				{
					setLocked(id, false);
					applyState(entry, 0);
				}
				else
				{
					setLocked(id, true);
					applyState(entry, entry.stateMask & entry.states[j]);
				}
			}
			break;
		case ORDER_BUTTON_BOOLEAN_COMBINE:
		{
			// The toggle precedes the scan so that the clicked button counts with its new state.
			// With the first and third factory buttons locked the result is 0x200 | 0x800 = 0xA00;
			// with none locked it is 0.
			setLocked(id, !locked(id));
			SECONDARY_STATE combined = 0;
			for (size_t k = 0; k < entry.numButtons; ++k)
			{
				if (locked(entry.buttonId + uint32_t(k)))
					combined |= entry.states[k];
			}
			applyState(entry, combined & entry.stateMask);
			break;
		}
		}
		return;
	}
}

bool intRefreshOrderPanel()
{
	if (intMode != INT_ORDER || !orderForm())
		return true;
	orderSelectedDroids.clear();
	if (!orderSelectedFactory && !collectSelectedDroids())
	{
		intCloseOrderPanel();
		return true;
	}
	const std::vector<uint32_t> offered = orderSelectedFactory ? factoryOrders : buildDroidOrderList();
	if (offered == availableOrders)
	{
		setShownButtonStates();
		return true;
	}
	// Only a selection gets here: a factory's panel was built from factoryOrders, so the
	// comparison above holds for it.
	if (!intAddOrder(nullptr))
	{
		intMode = INT_NORMAL;
		return false;
	}
	return true;
}

void intCheckOrderPanel()
{
	std::erase_if(orderSelectedDroids, [](const DROID *d) { return d == nullptr || d->died != 0; });
	if (orderSelectedFactory && validPlayer())
	{
		// The factory may be gone from the lists already; only a listed one is looked at.
		const StructureList &list = apsStructLists[selectedPlayer];
		if (std::find(list.begin(), list.end(), orderSelectedFactory) == list.end() || orderSelectedFactory->died != 0)
			orderSelectedFactory = nullptr;
	}
	if (orderSelectedDroids.empty() && orderSelectedFactory == nullptr)
		intCloseOrderPanel();
}

void intOpenFactoryOrders(STRUCTURE *psFactory)
{
	if (orderUp)
	{
		intAddOrder(psFactory);
		return;
	}
	intResetInterface(false, false);
	if (intAddOrder(psFactory))
		intMode = INT_ORDER;
}

void intOrderObjectRemoved(const BASE_OBJECT *psObj)
{
	if (psObj == nullptr)
		return;
	// The pointer is only compared, not followed, so objects of other kinds can be passed. Entries
	// are nulled rather than erased, which keeps a loop running over the list valid.
	std::replace(orderSelectedDroids.begin(), orderSelectedDroids.end(), static_cast<DROID *>(const_cast<BASE_OBJECT *>(psObj)),
	             static_cast<DROID *>(nullptr));
	if (psObj == orderSelectedFactory)
		orderSelectedFactory = nullptr;
}

// The design screen's lifecycle, its forms and views, what each of its widgets does when clicked, and the
// template list with the storing of a design.
#include "src/hci/design.h"

#include "lib/ivis_opengl/screen.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/editbox.h"
#include "lib/widget/listwidget.h"
#include "lib/widget/multibutton.h"
#include "lib/widget/screen.h"
#include "src/display/modelbuttons.h"
#include "src/hci/designwidgets.h"
#include "src/hci/fancybutton.h"
#include "src/hci/hci.h"
#include "src/hci/intforms.h"
#include "src/hci/interfaceflags.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/objects_stats.h"
#include "src/hci/obsoletetoggle.h"
#include "src/stats/templatename.h"
#include "src/stats/templatevalidation.h"
#include "src/main/loop.h"
#include "src/hci/missiontimer.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/objmem.h"
#include "src/objects/unitstats.h"
#include "src/script/scriptevents.h"
#include "src/stats/stats.h"
#include "src/stats/templaterules.h"
#include "src/stats/userdesigns.h"

#include <algorithm>

// The design under edit is a copy: clicks change it here, and saveTemplate writes it back to the
// template behind the selected button, or to a new one. While it is incomplete, the stored
// templates stay as they were.
DROID_TEMPLATE currentDesign;
// Stands at index 0 of designTemplateList, behind the button IDDES_TEMPLSTART. Picking that entry
// copies this into currentDesign, and saving then makes a new template instead of changing this
// one.
DROID_TEMPLATE blankDesignTemplate;
// The text in the name box, cut to NAME_BYTES; currentDesign.name may be longer. This is the name
// handed to intValidTemplate.
std::string currentDesignName;
// Says which list the player picks from. setTemplateStat also reads it to choose the weapon slot,
// so it must be right before a weapon is applied.
int designComponentMode = IDES_NOCOMPONENT;
int designSystemFormMode = IDES_NOSYSTEM;
int designPropulsionMode = IDES_NOPROPULSION;
// Id of the locked button in the template list, or 0 for none. Minus IDDES_TEMPLSTART it is the
// index in designTemplateList, and it decides whether saveTemplate adds a template or overwrites
// one. intAddTemplateForm resets it.
uint32_t selectedTemplateButtonId = 0;
// Id of the locked part button, or 0 for none. It can outlast its button when the part list is
// rebuilt, which setState tolerates.
uint32_t lockedComponentButtonId = 0;

namespace
{
constexpr size_t NAME_BYTES = 255; // the name buffer's 256 bytes with the terminator

// Images of the design screen in the interface sheet.
enum : uint16_t
{
	IMAGE_DES_TURRET = 52,
	IMAGE_DES_TURRETH = 53,
	IMAGE_DES_BODY = 54,
	IMAGE_DES_BODYH = 55,
	IMAGE_DES_PROPULSION = 56,
	IMAGE_DES_PROPULSIONH = 57,
	IMAGE_DES_BIN = 243,
	IMAGE_DES_BINH = 244,
	IMAGE_DES_POWER = 99,
	IMAGE_DES_BODYPOINTS = 102,
	IMAGE_DES_STATSBACK = 76,
	IMAGE_DES_SAVE = 410,
	IMAGE_DES_SAVEH = 411,
	IMAGE_DES_STORE = 412,
	IMAGE_DES_STOREH = 413,
	IMAGE_DES_ARMOUR_KINETIC = 94,
	IMAGE_DES_ARMOUR_EXPLOSIVE = 330,
	IMAGE_DES_POWERSTAT = 99 + 0,
	IMAGE_DES_WEIGHT = 97,
};

uint32_t designViewAngle = 45;
uint32_t componentFormAngle = 45;

// Tells whether the open screen stops the game. Opening and closing both ask it, so the pause is
// lifted under the same condition that set it.
bool singlePlayerOutsideTutorial()
{
	return !bMultiPlayer && !bInTutorial;
}

std::string truncatedName(const std::string &name)
{
	return name.size() > NAME_BYTES ? name.substr(0, NAME_BYTES) : name;
}

void setNameBox(const std::string &text)
{
	widgSetString(psWScreen, IDDES_NAMEBOX, text.c_str());
}

// The name box's text for a design: the default name of a generic design, else its own name.
void setDesignNameFrom(const DROID_TEMPLATE &design)
{
	currentDesignName =
	    truncatedName(design.droidType == DROID_GENERIC ? GetDefaultTemplateName(&design) : design.name);
	setNameBox(currentDesignName);
}

W_BUTTON *addImageButton(uint32_t form, uint32_t id, int x, int y, uint16_t normal, uint16_t highlight,
                         uint16_t disabled, const char *tip, WIDGET_DISPLAY display)
{
	// The button takes its size from the normal image alone; the highlighted and disabled images
	// have no say in it.
	W_BUTINIT init;
	init.formID = form;
	init.id = id;
	init.x = int16_t(x);
	init.y = int16_t(y);
	init.width = uint16_t(intImageWidth(normal));
	init.height = uint16_t(intImageHeight(normal));
	init.pTip = tip;
	init.displayFunction = display;
	init.userData2 = packImageIds(disabled, highlight, normal);
	return widgAddButton(psWScreen, &init);
}

W_FORM *addPlainForm(uint32_t parent, uint32_t id, int x, int y, int width, int height, WIDGET_DISPLAY display,
                     uint32_t style = WFORM_PLAIN)
{
	W_FORMINIT init;
	init.formID = parent;
	init.id = id;
	init.style = style;
	init.x = int16_t(x);
	init.y = int16_t(y);
	init.width = uint16_t(width);
	init.height = uint16_t(height);
	init.displayFunction = display;
	return widgAddForm(psWScreen, &init);
}

// A top-level form of the design screen placed in the 640 x 460 area centred on the render size.
void addAreaForm(uint32_t id, int x0, int y0, int x1, int y1)
{
	auto form = std::make_shared<IntFormAnimated>(false);
	form->id = id;
	psWScreen->psForm->attach(form);
	// The position is worked out in the layout callback, not once here, so the form can be centred
	// again when the screen size changes. At 1024 x 768 the area starts at (192, 154), which puts
	// the main form's corner (147, 59) at (339, 213).
	form->setCalcLayout(
	    [x0, y0, x1, y1](WIDGET *widget)
	    {
		    const int left = (widgScreenWidth() - 640) / 2, top = (widgScreenHeight() - 460) / 2;
		    widget->setGeometry({left + x0, top + y0, left + x1, top + y1});
	    });
}

void deleteDesignWidget(uint32_t id)
{
	widgDelete(psWScreen, id);
}

void reveal(uint32_t id)
{
	widgReveal(psWScreen, id);
}

void hide(uint32_t id)
{
	widgHide(psWScreen, id);
}

void setState(uint32_t id, unsigned state)
{
	// A remembered id may belong to a list that has been deleted since, so the widget is looked up
	// before its state is set.
	if (widgGetFromID(psWScreen, id) != nullptr)
		widgSetButtonState(psWScreen, id, state);
}

// A commander counts as a system design although its brain also fills the first weapon slot. For
// these designs categoryButtonClicked opens the system list from the first turret button and
// ignores the second and third.
bool isSystemDesign(const DROID_TEMPLATE &design)
{
	switch (templateDroidType(&design))
	{
	case DROID_SENSOR:
	case DROID_ECM:
	case DROID_CONSTRUCT:
	case DROID_COMMAND:
	case DROID_REPAIR:
		return true;
	default:
		return false;
	}
}

bool travelsByAir(const PROPULSION_STATS *propulsion)
{
	return propulsion != nullptr && propulsionTravelsByAir(*propulsion);
}

// Empties the turret side of a design and leaves body and propulsion alone. Index 0 stands for no
// part in asParts and asWeaps.
void clearTurrets(DROID_TEMPLATE &design)
{
	design.asParts[COMP_BRAIN] = 0;
	std::fill(std::begin(design.asWeaps), std::end(design.asWeaps), 0u);
	design.numWeaps = 0;
	design.asParts[COMP_REPAIRUNIT] = 0;
	design.asParts[COMP_ECM] = 0;
	design.asParts[COMP_SENSOR] = 0;
	design.asParts[COMP_CONSTRUCT] = 0;
}

// Unlike clearTurrets this keeps the weapons, so that adding a second or third weapon does not
// lose the ones already mounted.
void clearSystemsAndBrain(DROID_TEMPLATE &design)
{
	design.asParts[COMP_BRAIN] = 0;
	design.asParts[COMP_REPAIRUNIT] = 0;
	design.asParts[COMP_ECM] = 0;
	design.asParts[COMP_SENSOR] = 0;
	design.asParts[COMP_CONSTRUCT] = 0;
}

int bodyWeaponSlots(const DROID_TEMPLATE &design)
{
	const BODY_STATS *body = design.getBodyStats();
	return body != nullptr ? body->weaponSlots : 0;
}

// The design's name is the player's own unless it is the default name of its parts; a name the player cleared is
// their own too and stays empty. A new design has no parts, so its empty name is its default name.
bool nameWasTyped()
{
	// The answer holds only for the parts the design has now, so it must be asked before a part is
	// changed.
	return currentDesign.droidType != DROID_GENERIC && currentDesign.name != GetDefaultTemplateName(&currentDesign);
}

void showStatsFormForMode()
{
	switch (designComponentMode)
	{
	case IDES_SYSTEM:
	case IDES_TURRET:
	case IDES_TURRET_A:
	case IDES_TURRET_B:
		hide(IDDES_BODYFORM);
		hide(IDDES_PROPFORM);
		reveal(IDDES_SYSTEMFORM);
		break;
	case IDES_BODY:
		reveal(IDDES_BODYFORM);
		hide(IDDES_PROPFORM);
		hide(IDDES_SYSTEMFORM);
		break;
	case IDES_PROPULSION:
		hide(IDDES_BODYFORM);
		reveal(IDDES_PROPFORM);
		hide(IDDES_SYSTEMFORM);
		break;
	// With no part list open, the three part forms stay as they are and just the surrounding form
	// is shown.
	default:
		break;
	}
	reveal(IDDES_STATSFORM);
}

// The shared end of a part change: it locks the new button, refreshes the figures and settles the
// name. It must run after setTemplateStat, because the power, the body points and the default name
// are worked out from the new parts.
void finishComponentChange(uint32_t id, bool typed)
{
	setState(id, WBUT_LOCK);
	lockedComponentButtonId = id;
	// The propulsion figures are refreshed after a change to body or turret too, not just after a
	// new propulsion. Index 0 means none is chosen yet, and then there is nothing to show.
	if (PROPULSION_STATS *propulsion = currentDesign.getPropulsionStats(); propulsion != nullptr &&
	                                                                        currentDesign.asParts[COMP_PROPULSION] != 0)
		intSetPropulsionStats(propulsion);
	intUpdateDesignPowerBar();
	intUpdateDesignPointsBar();
	// An untyped name follows the parts, while a typed one is kept. This has to come before
	// setDesignNameFrom, which copies the name into the box.
	if (!typed)
		currentDesign.name = GetDefaultTemplateName(&currentDesign);
	setDesignNameFrom(currentDesign);
}

// Saves the design if it is complete, otherwise leads the player on to the next part. A new design
// goes from body to propulsion to turret, and each step opens the next list and reveals its
// button. Once the design is valid the current list stays open.
void afterChange()
{
	reveal(IDDES_BODYBUTTON);
	if (saveTemplate())
		triggerEventDesignCreated(&currentDesign);
	showStatsFormForMode();
	// Validity is asked separately because saveTemplate also returns false for a valid design when
	// the selected button has no template.
	if (intValidTemplate(&currentDesign, currentDesignName.c_str(), false, int(selectedPlayer)))
		return;
	const int slots = bodyWeaponSlots(currentDesign);
	switch (designComponentMode)
	{
	case IDES_SYSTEM:
	case IDES_TURRET:
		// A brain sets numWeaps to 1 for its own turret. Without the brain test, a commander on a
		// body with two slots would be led on to a second weapon.
		if (slots >= 2 && currentDesign.numWeaps == 1 && currentDesign.asParts[COMP_BRAIN] == 0)
		{
			debug(LOG_GUI, "intProcessDesign: First weapon selected, doing next.");
			intSwitchDesignMode(IDES_TURRET_A, false);
			reveal(IDDES_WPBBUTTON);
		}
		else
		{
			debug(LOG_GUI, "intProcessDesign: First weapon selected, is final.");
		}
		break;
	case IDES_BODY:
		intSwitchDesignMode(IDES_PROPULSION, false);
		reveal(IDDES_PROPBUTTON);
		break;
	case IDES_PROPULSION:
		intSwitchDesignMode(IDES_TURRET, false);
		reveal(IDDES_WPABUTTON);
		break;
	case IDES_TURRET_A:
		if (slots >= 3)
		{
			debug(LOG_GUI, "intProcessDesign: Second weapon selected, doing next.");
			intSwitchDesignMode(IDES_TURRET_B, false);
			reveal(IDDES_WPCBUTTON);
		}
		else
		{
			debug(LOG_GUI, "intProcessDesign: Second weapon selected, is final.");
		}
		break;
	case IDES_TURRET_B:
		debug(LOG_GUI, "intProcessDesign: Third weapon selected, is final.");
		break;
	default:
		break;
	}
}

void componentButtonClicked(uint32_t id)
{
	// Part buttons are numbered from IDDES_COMPSTART in list order. The subtraction is unsigned,
	// so an id below the start would become a huge index and fail the range check as well.
	const size_t index = id - IDDES_COMPSTART;
	ASSERT_OR_RETURN(, index < designComponentList.size(), "Invalid range referenced for numComponent, %d > %d",
	                 int(index), int(designComponentList.size()));
	COMPONENT_STATS *component = designComponentList[index];
	// Taken before the part changes. Afterwards the default name would come from the new parts,
	// and the old default would pass for a name the player typed.
	const bool typed = nameWasTyped();
	if (lockedComponentButtonId != 0)
		setState(lockedComponentButtonId, 0);
	std::optional<SCRIPT_TRIGGER> event;
	switch (designComponentMode)
	{
	case IDES_SYSTEM:
		currentDesign.numWeaps = 0;
		break;
	case IDES_TURRET:
		setTemplateStat(&currentDesign, component);
		if (bodyWeaponSlots(currentDesign) >= 2)
			reveal(IDDES_WPBBUTTON);
		intSetSystemForm(component);
		intSetButtonFlash(IDDES_WPABUTTON, false);
		event = TRIGGER_DESIGN_WEAPON;
		break;
	case IDES_BODY:
	{
		reveal(IDDES_PROPBUTTON);
		setTemplateStat(&currentDesign, component);
		intSetBodyStats(static_cast<BODY_STATS *>(component));
		// Counted after setTemplateStat, which may have dropped weapons that the new body cannot
		// carry. A brain's turret does not count. With three slots and one weapon the second
		// button shows and flashes while the third is hidden; with two weapons both show and the
		// third flashes.
		const int weapons = currentDesign.asParts[COMP_BRAIN] != 0 ? 0 : currentDesign.numWeaps;
		const int slots = bodyWeaponSlots(currentDesign);
		(slots < 2 || weapons < 1) ? hide(IDDES_WPBBUTTON) : reveal(IDDES_WPBBUTTON);
		(slots < 3 || weapons < 2) ? hide(IDDES_WPCBUTTON) : reveal(IDDES_WPCBUTTON);
		setState(IDDES_WPBBUTTON, 0);
		setState(IDDES_WPCBUTTON, 0);
		intSetButtonFlash(IDDES_WPBBUTTON, weapons == 1 && slots >= 2);
		intSetButtonFlash(IDDES_WPCBUTTON, weapons == 2 && slots >= 3);
		intSetButtonFlash(IDDES_BODYBUTTON, false);
		event = TRIGGER_DESIGN_BODY;
		break;
	}
	case IDES_PROPULSION:
	{
		setTemplateStat(&currentDesign, component);
		auto *propulsion = static_cast<PROPULSION_STATS *>(component);
		intSetPropulsionForm(propulsion);
		// A system turret on a ground propulsion skips the weapon check below. The check is made
		// for designs that fly, carry weapons or have no turret yet; when it fails, the first
		// turret button flashes to ask for another choice.
		const bool hasSystem = currentDesign.asParts[COMP_REPAIRUNIT] != 0 || currentDesign.asParts[COMP_ECM] != 0 ||
		                       currentDesign.asParts[COMP_SENSOR] != 0 ||
		                       currentDesign.asParts[COMP_CONSTRUCT] != 0;
		if ((travelsByAir(propulsion) || currentDesign.numWeaps > 0 || !hasSystem) &&
		    !checkValidWeaponForProp(&currentDesign))
		{
			hide(IDDES_WPBBUTTON);
			hide(IDDES_WPCBUTTON);
			intSetButtonFlash(IDDES_WPABUTTON, true);
		}
		intSetButtonFlash(IDDES_PROPBUTTON, false);
		event = TRIGGER_DESIGN_PROPULSION;
		break;
	}
	case IDES_TURRET_A:
		setTemplateStat(&currentDesign, component);
		if (bodyWeaponSlots(currentDesign) >= 3)
			reveal(IDDES_WPCBUTTON);
		intSetSystemForm(component);
		intSetButtonFlash(IDDES_WPBBUTTON, false);
		event = TRIGGER_DESIGN_WEAPON;
		break;
	case IDES_TURRET_B:
		setTemplateStat(&currentDesign, component);
		intSetSystemForm(component);
		intSetButtonFlash(IDDES_WPCBUTTON, false);
		event = TRIGGER_DESIGN_WEAPON;
		break;
	default:
		break;
	}
	// Scripts hear of the picked part here, before afterChange can report the finished design.
	if (event)
		triggerEvent(*event);
	finishComponentChange(id, typed);
	afterChange();
}

void extraSystemButtonClicked(uint32_t id)
{
	const size_t index = id - IDDES_EXTRASYSSTART;
	ASSERT_OR_RETURN(, index < designExtraSystemList.size(), "Invalid range referenced for numExtraSys, %d > %d",
	                 int(index), int(designExtraSystemList.size()));
	COMPONENT_STATS *system = designExtraSystemList[index];
	const bool typed = nameWasTyped();
	if (lockedComponentButtonId != 0)
		setState(lockedComponentButtonId, 0);
	// Setting a system or a brain empties the second and third weapon slots, which is why their
	// buttons are hidden next.
	setTemplateStat(&currentDesign, system);
	hide(IDDES_WPBBUTTON);
	hide(IDDES_WPCBUTTON);
	intSetSystemForm(system);
	intSetButtonFlash(IDDES_WPABUTTON, false);
	finishComponentChange(id, typed);
	triggerEvent(system->compType == COMP_BRAIN ? TRIGGER_DESIGN_COMMAND : TRIGGER_DESIGN_SYSTEM);
	afterChange();
}

// Shows a picked design (or the blank one) in every form, with the body list offered first.
void showPickedDesign(uint32_t id)
{
	reveal(IDDES_FORM);
	if (selectedTemplateButtonId != 0)
		setState(selectedTemplateButtonId, 0);
	intRefreshDesignForms();
	reveal(IDDES_STATSFORM);
	reveal(IDDES_BODYFORM);
	hide(IDDES_PROPFORM);
	hide(IDDES_SYSTEMFORM);
	intUpdateDesignPowerBar();
	intUpdateDesignPointsBar();
	setState(id, WBUT_LOCK);
	selectedTemplateButtonId = id;
	deleteDesignWidget(IDDES_COMPFORM);
	// The ids from IDDES_WPABUTTON to IDDES_WPCBUTTON form one run that also holds the body and
	// propulsion buttons; categoryButtonClicked handles them by the same range.
	for (uint32_t button = IDDES_WPABUTTON; button <= IDDES_WPCBUTTON; ++button)
		setState(button, 0);
	// The part list has just been deleted, so the mode is set to none first. The switch to the
	// body list then starts from no open list, even if bodies were shown before.
	designComponentMode = IDES_NOCOMPONENT;
	intSwitchDesignMode(IDES_BODY, false);
}

void templateButtonClicked(uint32_t id)
{
	if (id == IDDES_TEMPLSTART)
	{
		currentDesign = blankDesignTemplate;
		currentDesign.stored = false;
		intRefreshDesignForms();
		// The blank design has no turret, and the refresh leaves a form without a part unchanged.
		// Deleting the form keeps the last design's turret from staying in view, and the mode
		// reset records that no such form exists.
		deleteDesignWidget(IDDES_SYSTEMFORM);
		designSystemFormMode = IDES_NOSYSTEM;
		currentDesignName.clear();
		// Cleared before showPickedDesign, which fills the name box from this name again.
		currentDesign.name.clear();
		reveal(IDDES_BODYBUTTON);
		hide(IDDES_WPABUTTON);
		hide(IDDES_PROPBUTTON);
		hide(IDDES_WPBBUTTON);
		hide(IDDES_WPCBUTTON);
		for (uint32_t button = IDDES_WPABUTTON; button <= IDDES_WPCBUTTON; ++button)
			intSetButtonFlash(button, true);
		// There is no saved template to store yet. saveTemplate brings the button back once the
		// design is valid.
		if (bMultiPlayer)
			hide(IDDES_STOREBUTTON);
	}
	else
	{
		const size_t index = id - IDDES_TEMPLSTART;
		ASSERT_OR_RETURN(, index < designTemplateList.size() && designTemplateList[index] != nullptr,
		                 "template not found!");
		const DROID_TEMPLATE *picked = designTemplateList[index];
		// A copy, so that later clicks leave the listed template alone until saveTemplate writes
		// the result back.
		currentDesign = *picked;
		currentDesignName = truncatedName(picked->name);
		reveal(IDDES_BODYBUTTON);
		reveal(IDDES_PROPBUTTON);
		reveal(IDDES_WPABUTTON);
		hide(IDDES_WPBBUTTON);
		hide(IDDES_WPCBUTTON);
		for (uint32_t button = IDDES_WPABUTTON; button <= IDDES_WPCBUTTON; ++button)
			intSetButtonFlash(button, false);
		// A missing weapon's button stays hidden but is already set to flash, so it draws
		// attention if a later choice reveals it. A design with one weapon hides both; one with
		// two shows the second and prepares the third.
		picked->numWeaps >= 2 ? reveal(IDDES_WPBBUTTON) : intSetButtonFlash(IDDES_WPBBUTTON, true);
		picked->numWeaps >= 3 ? reveal(IDDES_WPCBUTTON) : intSetButtonFlash(IDDES_WPCBUTTON, true);
		if (bMultiPlayer)
		{
			reveal(IDDES_STOREBUTTON);
			intSetStoreButton(currentDesign.stored);
		}
	}
	showPickedDesign(id);
}

void categoryButtonClicked(uint32_t id)
{
	const bool system = isSystemDesign(currentDesign);
	switch (id)
	{
	case IDDES_WPABUTTON:
		intSwitchDesignMode(system ? IDES_SYSTEM : IDES_TURRET, false);
		break;
	case IDDES_BODYBUTTON:
		intSwitchDesignMode(IDES_BODY, false);
		break;
	case IDDES_PROPBUTTON:
		intSwitchDesignMode(IDES_PROPULSION, false);
		break;
	case IDDES_WPBBUTTON:
		if (!system)
			intSwitchDesignMode(IDES_TURRET_A, false);
		break;
	case IDDES_WPCBUTTON:
		if (!system)
			intSwitchDesignMode(IDES_TURRET_B, false);
		break;
	default:
		// An id without a category leaves the forms below untouched.
		return;
	}
	const uint32_t shownForm =
	    id == IDDES_BODYBUTTON ? IDDES_BODYFORM : id == IDDES_PROPBUTTON ? IDDES_PROPFORM : IDDES_SYSTEMFORM;
	for (uint32_t form : {IDDES_SYSTEMFORM, IDDES_BODYFORM, IDDES_PROPFORM})
		form == shownForm ? reveal(form) : hide(form);
	reveal(IDDES_STATSFORM);
	reveal(IDDES_COMPFORM);
}

void obsoleteToggleClicked()
{
	includeRedundantDesigns = !includeRedundantDesigns;
	if (auto *toggle = dynamic_cast<MultipleChoiceButton *>(widgGetFromID(psWScreen, IDINT_OBSOLETE_BUTTON)))
		toggle->setChoice(includeRedundantDesigns ? 1 : 0);
	// While a new design is being made, just the template list is rebuilt, so the parts chosen so
	// far survive. With another selection the whole screen is closed and opened again, starting
	// from a blank design.
	if (selectedTemplateButtonId == IDDES_TEMPLSTART)
	{
		fillDesignTemplateList();
		deleteDesignWidget(IDDES_TEMPLFORM);
		intAddTemplateForm(nullptr);
		intSwitchDesignMode(designComponentMode, true);
		// intAddTemplateForm(nullptr) has just set the selection to 0. Without this line, the next
		// save would find no template for the button instead of adding a new one.
		selectedTemplateButtonId = IDDES_TEMPLSTART;
		setState(IDDES_TEMPLSTART, WBUT_LOCK);
	}
	else
	{
		intCloseDesignScreen();
		intAddDesign(false);
	}
}

void deleteButtonClicked()
{
	// Covers both no selection (0) and the new-design entry, which has no template to delete. Past
	// this check the index is at least 1, so the entry before it exists.
	if (selectedTemplateButtonId <= IDDES_TEMPLSTART)
		return;
	const size_t index = selectedTemplateButtonId - IDDES_TEMPLSTART;
	if (index >= designTemplateList.size())
		return;
	DROID_TEMPLATE *doomed = designTemplateList[index];
	for (auto it = localTemplates.begin(); it != localTemplates.end(); ++it)
	{
		if (&*it == doomed)
		{
			// Production is told first, while the pointer still leads to a template; the erase
			// ends its life.
			deleteTemplateFromProduction(doomed, selectedPlayer, ModeQueue);
			localTemplates.erase(it);
			break;
		}
	}
	const size_t previousIndex = index - 1;
	ASSERT_OR_RETURN(, previousIndex < designTemplateList.size() && designTemplateList[previousIndex] != nullptr,
	                 "template not found! - unexpected!");
	// Points at the template itself, not at the list's entry, so it stays good when the list is
	// refilled. After deleting the first real template this is the blank design, and the next save
	// adds a new one.
	const DROID_TEMPLATE *previous = designTemplateList[previousIndex];
	// The old list still holds the erased template's pointer, so it is refilled before the form is
	// built from it.
	fillDesignTemplateList();
	deleteDesignWidget(IDDES_TEMPLFORM);
	intAddTemplateForm(previous);
	currentDesign = *previous;
	setDesignNameFrom(currentDesign);
	intRefreshDesignForms();
	reveal(IDDES_STATSFORM);
	reveal(IDDES_BODYFORM);
	hide(IDDES_PROPFORM);
	hide(IDDES_SYSTEMFORM);
	intUpdateDesignPowerBar();
	intUpdateDesignPointsBar();
	deleteDesignWidget(IDDES_COMPFORM);
	for (uint32_t button = IDDES_WPABUTTON; button <= IDDES_WPCBUTTON; ++button)
		setState(button, 0);
	designComponentMode = IDES_NOCOMPONENT;
	intSwitchDesignMode(IDES_BODY, false);
}

} // namespace

bool intAddDesign(bool showCentreForm)
{
	// The slot is read only when it exists: a player number past the slots is refused by the next check.
	ASSERT_OR_RETURN(false,
	                 !(bMultiPlayer && selectedPlayer < NetPlay.players.size() &&
	                   NetPlay.players[selectedPlayer].isSpectator),
	                 "Spectators can't open design mode");
	ASSERT_OR_RETURN(false, selectedPlayer < MAX_PLAYERS, "selectedPlayer: %u", selectedPlayer);
	ASSERT_OR_RETURN(false, psWScreen != nullptr, "no interface screen");
	// Must come before intAddTemplateForm, which makes its buttons from this list.
	fillDesignTemplateList();
	// A single-player game stands still while the screen is open. intCloseDesignScreen undoes
	// these steps.
	if (singlePlayerOutsideTutorial())
	{
		intRemoveMissionTimers();
		intHideGroupsBar();
		stopGameTime();
		setGameUpdatePaused(true);
		setScrollPaused(true);
		screenWantsDumpRequest();
	}
	addAreaForm(IDDES_FORM, 147, 59, 462, 321);

	W_EDBINIT name;
	name.formID = IDDES_FORM;
	name.id = IDDES_NAMEBOX;
	name.x = 8;
	name.y = 6;
	name.width = 299;
	name.height = 14;
	name.pText = _("New Vehicle");
	name.pBoxDisplay = intDisplayEditBoxFrame;
	if (!widgAddEditBox(psWScreen, &name))
		return false;
	blankDesignTemplate.droidType = DROID_ANY;
	currentDesign = blankDesignTemplate;
	currentDesign.stored = false;
	currentDesignName = truncatedName(_("New Vehicle"));
	currentDesign.name = currentDesignName;

	if (!intAddTemplateForm(nullptr))
		return false;
	if (!addPlainForm(IDDES_FORM, IDDES_3DVIEW, 8, 25, 236, 192, intDisplayDesignView))
		return false;
	if (!addPlainForm(IDDES_FORM, IDDES_PARTFORM, 246, 25, int(intImageWidth(IMAGE_DES_TURRET)) + 12, 192,
	                  intDisplayPlainFrameForm))
		return false;
	// The part buttons are stacked with gaps of 6. If both images were 30 high, the tops would be
	// at 6, 42, 78, 114 and 150. The bin is placed from below instead, its lower edge at 186 in a
	// form 192 high.
	const int h54 = int(intImageHeight(IMAGE_DES_BODY)), h56 = int(intImageHeight(IMAGE_DES_PROPULSION));
	if (!addImageButton(IDDES_PARTFORM, IDDES_BODYBUTTON, 6, 6, IMAGE_DES_BODY, IMAGE_DES_BODYH, 1,
	                    _("Vehicle Body"), intDisplayButtonFlash) ||
	    !addImageButton(IDDES_PARTFORM, IDDES_PROPBUTTON, 6, h56 + 12, IMAGE_DES_PROPULSION, IMAGE_DES_PROPULSIONH, 1,
	                    _("Vehicle Propulsion"), intDisplayButtonFlash) ||
	    !addImageButton(IDDES_PARTFORM, IDDES_WPABUTTON, 6, h56 + h54 + 18, IMAGE_DES_TURRET, IMAGE_DES_TURRETH, 1,
	                    _("Vehicle Turret"), intDisplayButtonFlash) ||
	    !addImageButton(IDDES_PARTFORM, IDDES_WPBBUTTON, 6, h56 + 2 * h54 + 24, IMAGE_DES_TURRET, IMAGE_DES_TURRETH,
	                    1, _("Vehicle Turret"), intDisplayButtonFlash) ||
	    !addImageButton(IDDES_PARTFORM, IDDES_WPCBUTTON, 6, h56 + 3 * h54 + 30, IMAGE_DES_TURRET, IMAGE_DES_TURRETH,
	                    1, _("Vehicle Turret"), intDisplayButtonFlash) ||
	    !addImageButton(IDDES_PARTFORM, IDDES_DEL, 6, 186 - int(intImageHeight(IMAGE_DES_BIN)), IMAGE_DES_BIN,
	                    IMAGE_DES_BINH, 0, _("Delete Design"), intDisplayImageHighlight))
		return false;
	// This button exists only in multiplayer, so intSetStoreButton has to cope with its absence.
	if (bMultiPlayer && !addImageButton(IDDES_PARTFORM, IDDES_STOREBUTTON, 6,
	                                    180 - 2 * int(intImageHeight(IMAGE_DES_SAVE)), IMAGE_DES_SAVE,
	                                    IMAGE_DES_SAVEH, 0, _("Store Template"), intDisplayImageHighlight))
		return false;

	addAreaForm(IDDES_STATSFORM, 147, 324, 462, 424);
	// The form is clickable because intDisplayComponentForm turns the model only for a highlighted
	// W_CLICKFORM.
	if (!addPlainForm(IDDES_STATSFORM, IDDES_BODYFORM, 6, 6, 300, 85, intDisplayComponentForm,
	                  WFORM_CLICKABLE | WFORM_NOCLICKMOVE))
		return false;
	struct BodyBar
	{
		uint32_t id, labelId;
		int y;
		uint16_t image;
		const char *tip;
		bool lessIsBetter;
	};
	const BodyBar bodyBars[] = {
	    {IDDES_BODYARMOUR_K, 5200, 7, IMAGE_DES_ARMOUR_KINETIC, N_("Kinetic Armour"), false},
	    {IDDES_BODYARMOUR_H, 5228, 27, IMAGE_DES_ARMOUR_EXPLOSIVE, N_("Thermal Armour"), false},
	    {IDDES_BODYPOWER, 5201, 47, IMAGE_DES_POWERSTAT, N_("Engine Output"), false},
	    {IDDES_BODYWEIGHT, 5202, 67, IMAGE_DES_WEIGHT, N_("Weight"), true},
	};
	// Matched to bodyBars by index, so the order of the two arrays must stay the same.
	const uint32_t bodyRanges[] = {getDesignMaxBodyArmour(WC_KINETIC), getDesignMaxBodyArmour(WC_HEAT),
	                               getDesignMaxEngineOutput(), findMaxWeight(bodyIterator())};
	for (size_t i = 0; i < 4; ++i)
	{
		WIDGET *bar = addDesignStatsBar(IDDES_BODYFORM, bodyBars[i].id, 154, bodyBars[i].y, 140, 11, bodyRanges[i],
		                                bodyBars[i].tip, 1, 0, bodyBars[i].lessIsBetter, false);
		if (auto *graph = dynamic_cast<W_BARGRAPH *>(bar))
			graph->majorValue = uint16_t(graph->range / 2);
	}
	for (const BodyBar &bar : bodyBars)
		addDesignImageLabel(IDDES_BODYFORM, bar.labelId, 126, bar.y - 3, 11, bar.image, bar.tip);

	addPlainForm(IDDES_FORM, IDDES_POWERFORM, 8, 219, 299, 40, intDisplayPlainFrameForm);
	const int w102 = int(intImageWidth(IMAGE_DES_BODYPOINTS)), h102 = int(intImageHeight(IMAGE_DES_BODYPOINTS));
	const int h76 = int(intImageHeight(IMAGE_DES_STATSBACK));
	addDesignImageLabel(IDDES_POWERFORM, 5229, 1, 6, 11, IMAGE_DES_POWER, N_("Total Power Required"));
	// Position and width both depend on the icon's width w102 and cancel out: the bar ends at x =
	// 289 whatever the icon measures.
	addDesignStatsBar(IDDES_POWERFORM, IDDES_POWERBAR, w102 + 5, 6, 284 - w102, h76, 1000, N_("Total Power Required"),
	                  1, 0, true, true);
	addDesignImageLabel(IDDES_POWERFORM, 5230, 1, h102 + 8, 11, IMAGE_DES_BODYPOINTS, N_("Total Body Points"));
	addDesignStatsBar(IDDES_POWERFORM, IDDES_BODYPOINTS, w102 + 5, h102 + 12, 284 - w102, h76, 8400,
	                  N_("Total Body Points"), 1, 0, false, true);

	// Set to none before the first refresh and switch, so that nothing left from an earlier visit
	// is taken for an open form.
	designComponentMode = IDES_NOCOMPONENT;
	designSystemFormMode = IDES_NOSYSTEM;
	designPropulsionMode = IDES_NOPROPULSION;
	intRefreshDesignForms();
	intUpdateDesignPointsBar();
	intUpdateDesignPowerBar();
	intSwitchDesignMode(IDES_BODY, false);
	if (!showCentreForm)
		hide(IDDES_FORM);
	// Hidden last, since the refresh and the switch to the body list work on these forms.
	// showPickedDesign reveals them when the player picks a design.
	hide(IDDES_STATSFORM);
	hide(IDDES_COMPFORM);
	return true;
}

void intCloseDesignScreen()
{
	if (psWScreen)
	{
		// The inner forms and the name box are named before IDDES_FORM and IDDES_STATSFORM, which
		// contain several of them.
		for (uint32_t id : {IDDES_POWERFORM, IDDES_NAMEBOX, IDDES_TEMPLFORM, IDDES_COMPFORM, IDDES_BODYFORM,
		                    IDDES_PROPFORM, IDDES_SYSTEMFORM, IDDES_FORM, IDDES_STATSFORM})
			deleteDesignWidget(id);
	}
	if (singlePlayerOutsideTutorial())
	{
		intRebuildMissionTimers();
		intShowGroupSelectionMenu();
		setGameUpdatePaused(false);
		setScrollPaused(false);
		resumeGameTime();
		screenClearDumpRequest();
	}
	designComponentMode = IDES_NOCOMPONENT;
	designSystemFormMode = IDES_NOSYSTEM;
	designPropulsionMode = IDES_NOPROPULSION;
	// Zero means no selection, so a button id from this visit cannot be used after the screen
	// opens again.
	selectedTemplateButtonId = 0;
	lockedComponentButtonId = 0;
	designComponentList.clear();
	designExtraSystemList.clear();
}

void fillDesignTemplateList()
{
	designTemplateList.clear();
	// The blank design goes first, which makes a button's id minus IDDES_TEMPLSTART the index in
	// this list. The other entries point into localTemplates, so the list must be refilled when
	// one of those is erased.
	designTemplateList.push_back(&blankDesignTemplate);
	for (DROID_TEMPLATE &psTempl : localTemplates)
	{
		switch (psTempl.droidType)
		{
		// People, cyborgs and transporters are left out of the list, whether researched or not.
		case DROID_PERSON:
		case DROID_CYBORG:
		case DROID_TRANSPORTER:
		case DROID_CYB_CONSTRUCT:
		case DROID_CYB_REPAIR:
		case DROID_CYB_SUPER:
		case DROID_SUPERTRANSPORTER:
			continue;
		default:
			break;
		}
		if (researchedTemplate(&psTempl, selectedPlayer, includeRedundantDesigns, false))
			designTemplateList.push_back(&psTempl);
	}
}

void intRefreshDesignForms()
{
	// A design without a part (the new-design entry) leaves its form as it is; each setter says so.
	intSetSystemForm(intChooseSystemStats(&currentDesign));
	intSetBodyStats(currentDesign.getBodyStats());
	intSetPropulsionForm(currentDesign.getPropulsionStats());
	setDesignNameFrom(currentDesign);
}

void intUpdateDesignPowerBar()
{
	widgSetBarGraphValue(psWScreen, IDDES_POWERBAR, uint16_t(calcPower(&currentDesign)));
}

void intUpdateDesignPointsBar()
{
	widgSetBarGraphValue(psWScreen, IDDES_BODYPOINTS, uint16_t(calcTemplateBody(&currentDesign, uint8_t(selectedPlayer))));
}

void intDisplayDesignView(WIDGET *widget, int xOffset, int yOffset)
{
	drawWindowFrame(FRAME_NORMAL, xOffset + widget->x(), yOffset + widget->y(), widget->width(), widget->height(),
	                pie_ScreenOrthoMatrix());
	// The centre repeats the form positions in numbers: 147 + 8 + 118 = 273 is the middle of the
	// view, and 59 + 25 + 80 = 164 lies 16 above its middle. Moving the main form or the view
	// means changing these too.
	pie_SetProjectionCentre((widgScreenWidth() - 640) / 2 + 273, (widgScreenHeight() - 460) / 2 + 164);
	// Turns 90 degrees per second of real time.
	const uint32_t before = realTime - deltaRealTime;
	// Subtracting two rounded totals keeps the fractions that rounding one frame's share would
	// lose. At 5 ms a frame, 5 * 90 / 1000 is 0 and the model would stand still; from 1010 to 1015
	// ms the totals go from 90 to 91.
	designViewAngle = (designViewAngle + realTime * 90 / 1000 - before * 90 / 1000) % 360;
	// The scale falls as the radius grows, so large and small designs fill the view alike: radius
	// 64 gives 400, radius 128 gives 200.
	displayDesignButton(&currentDesign, glm::ivec3(-30, int(designViewAngle), 0), glm::ivec3(0, -100, 2000),
	                    25600 / getDesignButtonRadius(&currentDesign));
}

void intDisplayPlainFrameForm(WIDGET *widget, int xOffset, int yOffset)
{
	drawWindowFrame(FRAME_NORMAL, xOffset + widget->x(), yOffset + widget->y(), widget->width(), widget->height(),
	                pie_ScreenOrthoMatrix());
}

void intDisplayComponentForm(WIDGET *widget, int xOffset, int yOffset)
{
	const int x = xOffset + widget->x(), y = yOffset + widget->y();
	const int leftWidth = int(intImageWidth(139)), rightWidth = int(intImageWidth(140));
	drawInterfaceImage(139, x, y);
	// At least 1, because a step of 0 would keep the loop below from ending.
	const int middleWidth = std::max(1, int(intImageWidth(141)));
	for (int at = x + leftWidth; at < x + widget->width() - rightWidth; at += middleWidth)
		drawInterfaceImage(141, at, y);
	// Drawn after the middle pieces, as the last of them can run into its place. In a form 300
	// wide with ends of 10 and pieces of 9, the last piece starts at 289 and reaches past 290,
	// where this end begins.
	drawInterfaceImage(140, x + widget->width() - rightWidth, y);
	pie_SetProjectionCentre(xOffset + widget->width() / 4, yOffset + widget->height() / 2);
	// The three component forms share one turn, which moves only under the pointer.
	auto *form = dynamic_cast<W_CLICKFORM *>(widget);
	if (form != nullptr && form->isHighlighted())
	{
		const uint32_t before = realTime - deltaRealTime;
		componentFormAngle = (componentFormAngle + realTime * 90 / 1000 - before * 90 / 1000) % 360;
	}
	const auto *component = static_cast<const COMPONENT_STATS *>(widget->userData);
	// Without a part the frame alone is drawn.
	if (component == nullptr)
		return;
	// At least 1, since the scale divides by it. Radius 20 gives 480 / 2 + 75 = 315 and radius 64
	// gives 150 / 2 + 75 = 150; the added 75 keeps large parts from shrinking away.
	const int radius = std::max(1, getComponentRadius(component));
	displayComponentButton(component, glm::ivec3(-30, int(componentFormAngle), 0), glm::ivec3(0, -radius / 4, 2000),
	                       int(uint16_t(9600) / uint16_t(radius)) / 2 + 75);
}

void intProcessDesign(uint32_t id)
{
	if (id >= IDDES_TEMPLSTART && id <= IDDES_TEMPLEND + 1)
		templateButtonClicked(id);
	else if (id >= IDDES_COMPSTART && id <= IDDES_COMPEND)
		componentButtonClicked(id);
	else if (id >= IDDES_EXTRASYSSTART && id <= IDDES_EXTRASYSEND)
		extraSystemButtonClicked(id);
	else if (id >= IDDES_WPABUTTON && id <= IDDES_WPCBUTTON)
		categoryButtonClicked(id);
	else
	{
		switch (id)
		{
		case IDINT_OBSOLETE_BUTTON:
			obsoleteToggleClicked();
			break;
		case IDDES_DEL:
			deleteButtonClicked();
			break;
		case IDDES_NAMEBOX:
			// A new name is saved straight away if the design is valid. Otherwise it stays with
			// the design under edit until a later part completes it.
			currentDesign.name = widgGetString(psWScreen, IDDES_NAMEBOX);
			currentDesignName = truncatedName(currentDesign.name);
			saveTemplate();
			break;
		case IDDES_WEAPONS:
		case IDDES_SYSTEMS:
			// The part list is about to be replaced, so the locked button is forgotten.
			lockedComponentButtonId = 0;
			intSwitchDesignMode(id == IDDES_WEAPONS ? IDES_TURRET : IDES_SYSTEM, false);
			break;
		case IDDES_STOREBUTTON:
			// Flipped before saveTemplate, which copies the design into its template;
			// storeTemplates comes after that, so it works on the new setting.
			currentDesign.stored = !currentDesign.stored;
			saveTemplate();
			storeTemplates();
			intSetStoreButton(currentDesign.stored);
			break;
		default:
			break;
		}
	}
}

// Puts one part into a design and removes whatever no longer fits with it. Weapons go into the
// slot given by designComponentMode, so the result depends on the screen's mode as well as on the
// arguments.
void setTemplateStat(DROID_TEMPLATE *psTempl, const COMPONENT_STATS *psStats)
{
	ASSERT_OR_RETURN(, psStats != nullptr, "psStats not null");
	const uint8_t index = uint8_t(psStats->index);
	switch (psStats->compType)
	{
	case COMP_BODY:
	{
		const PROPULSION_STATS *propulsion = psTempl->getPropulsionStats();
		// True for an unarmed design with a system turret and no flying propulsion. Such a design
		// keeps its turret under the new body without the weapon check.
		const bool systemOnGround = !travelsByAir(psTempl->asParts[COMP_PROPULSION] ? propulsion : nullptr) &&
		                            psTempl->numWeaps == 0 &&
		                            (psTempl->asParts[COMP_SENSOR] || psTempl->asParts[COMP_REPAIRUNIT] ||
		                             psTempl->asParts[COMP_CONSTRUCT] || psTempl->asParts[COMP_ECM]);
		psTempl->asParts[COMP_BODY] = index;
		if (systemOnGround || checkValidWeaponForProp(psTempl))
		{
			const int slots = static_cast<const BODY_STATS *>(psStats)->weaponSlots;
			if (slots <= 2)
			{
				// Slots beyond the new body's are emptied and the count is lowered to match. Three
				// weapons moved to a body with one slot leave asWeaps[0] and numWeaps = 1.
				for (int slot = std::max(slots, 0); slot < MAX_TEMPLATE_WEAPONS; ++slot)
					psTempl->asWeaps[slot] = 0;
				psTempl->numWeaps = int8_t(std::min<int>(psTempl->numWeaps, std::max(slots, 0)));
			}
		}
		else
		{
			// The turret does not suit the new combination, so it goes and the player has to
			// choose again.
			clearTurrets(*psTempl);
		}
		break;
	}
	case COMP_BRAIN:
	{
		const auto *brain = static_cast<const BRAIN_STATS *>(psStats);
		psTempl->asWeaps[1] = psTempl->asWeaps[2] = 0;
		psTempl->asParts[COMP_REPAIRUNIT] = psTempl->asParts[COMP_ECM] = 0;
		psTempl->asParts[COMP_SENSOR] = psTempl->asParts[COMP_CONSTRUCT] = 0;
		psTempl->asParts[COMP_BRAIN] = index;
		// The brain brings its own weapon, which takes the first slot and counts as one weapon;
		// the slots and systems cleared above cannot be combined with it.
		psTempl->asWeaps[0] = brain->turretWeapon != nullptr ? uint32_t(brain->turretWeapon->index) : 0;
		psTempl->numWeaps = 1;
		break;
	}
	case COMP_PROPULSION:
	{
		// Read before the new index is stored. A change between lift and other propulsion drops
		// the turrets. Having none yet counts as not lift, so picking lift first clears them too.
		const bool wasLift = psTempl->asParts[COMP_PROPULSION] != 0 && psTempl->getPropulsionStats() != nullptr &&
		                     psTempl->getPropulsionStats()->propulsionType == PROPULSION_TYPE_LIFT;
		const bool isLift = static_cast<const PROPULSION_STATS *>(psStats)->propulsionType == PROPULSION_TYPE_LIFT;
		if (wasLift != isLift)
			clearTurrets(*psTempl);
		psTempl->asParts[COMP_PROPULSION] = index;
		break;
	}
	case COMP_REPAIRUNIT:
	case COMP_CONSTRUCT:
		clearTurrets(*psTempl);
		psTempl->asParts[psStats->compType] = index;
		break;
	case COMP_ECM:
	case COMP_SENSOR:
		clearTurrets(*psTempl);
		psTempl->asParts[psStats->compType] = index;
		break;
	case COMP_WEAPON:
	{
		clearSystemsAndBrain(*psTempl);
		const int slot =
		    designComponentMode == IDES_TURRET_A ? 2 : designComponentMode == IDES_TURRET_B ? 3 : 1;
		psTempl->asWeaps[slot - 1] = uint32_t(psStats->index);
		// The count rises to the filled slot but does not fall: a second weapon after the first
		// gives 2, and replacing the first of three leaves 3.
		psTempl->numWeaps = int8_t(std::max<int>(psTempl->numWeaps, slot));
		break;
	}
	default:
		ASSERT(false, "COMP_NUMCOMPONENTS isn't a component type");
		break;
	}
}

COMPONENT_STATS *intChooseSystemStats(const DROID_TEMPLATE *psTempl)
{
	return templateTurretStats(psTempl);
}

void intSetButtonFlash(uint32_t id, bool flash)
{
	// The button may not exist at the moment, and then there is nothing to change. Flashing is
	// purely a matter of which display function the widget has.
	WIDGET *widget = widgGetFromID(psWScreen, id);
	if (widget == nullptr)
		return;
	ASSERT_OR_RETURN(, widget->type == WIDG_BUTTON, "Not a button");
	widget->displayFunction = flash ? intDisplayButtonFlash : intDisplayImageHighlight;
}

void intSetStoreButton(bool stored)
{
	WIDGET *widget = widgGetFromID(psWScreen, IDDES_STOREBUTTON);
	if (widget == nullptr)
		return;
	widget->setTip(stored ? _("Do Not Store Design") : _("Store Design"));
	widget->userData2 =
	    stored ? packImageIds(0, IMAGE_DES_STOREH, IMAGE_DES_STORE) : packImageIds(0, IMAGE_DES_SAVEH, IMAGE_DES_SAVE);
}

// Builds the list form from designTemplateList as it stands. The callers delete an old form first
// and keep the list current. With selected null, no button is locked and the selection stays 0.
bool intAddTemplateForm(const DROID_TEMPLATE *selected)
{
	auto form = std::make_shared<IntFormAnimated>(false);
	form->id = IDDES_TEMPLFORM;
	psWScreen->psForm->attach(form);
	form->setCalcLayout(
	    [](WIDGET *widget)
	    {
		    const int top = (widgScreenHeight() - 460) / 2;
		    widget->setGeometry({6, top + 59, 138, top + 332});
	    });
	makeObsoleteButton(*form);

	auto list = IntListTabWidget::make(TAB_ALIGN_LEFT);
	form->attach(list);
	list->setChildSize(60, 46);
	list->setChildSpacing(2, 2);
	list->setCalcLayout([](WIDGET *widget)
	                    { widget->setGeometry({5, 18, 127, widget->parent() ? widget->parent()->height() : 273}); });
	selectedTemplateButtonId = 0;
	// Stops at the last id reserved for template buttons; further templates get no button.
	for (size_t i = 0; i < designTemplateList.size() && IDDES_TEMPLSTART + i <= IDDES_TEMPLEND; ++i)
	{
		DROID_TEMPLATE *entry = designTemplateList[i];
		const uint32_t id = uint32_t(IDDES_TEMPLSTART + i);
		auto button = std::make_shared<IntStatsButton>();
		button->psStats = entry;
		button->id = id;
		button->setTip(entry->name.empty() ? std::string() : std::string(_(entry->name.c_str())));
		// Attached before its bar is made, because the bar names this button's id as its parent.
		list->attach(button);
		list->addWidgetToLayout(button);

		W_BARINIT bar;
		bar.formID = id;
		bar.id = uint32_t(IDDES_BARGRAPH_POWER_FIRST + i);
		bar.x = 3;
		bar.y = 39;
		bar.width = 52;
		bar.height = 4;
		const uint32_t power = calcPower(entry);
		// The bar shows a fifth of the power and is full from 500 on: 250 gives 50. The tip
		// carries the exact number.
		bar.size = uint16_t(std::min<uint32_t>(power / 5, 100));
		bar.iRange = 5;
		bar.sCol = pal_Colours[69];
		bar.sMinorCol = pal_Colours[70];
		char tip[160];
		snprintf(tip, sizeof(tip), "%s - %d", _("Power Usage"), int(power));
		bar.pTip = tip;
		if (!widgAddBarGraph(psWScreen, &bar))
			return false;
		if (entry == selected)
		{
			selectedTemplateButtonId = id;
			button->setState(WBUT_LOCK);
			// Buttons are added in order, so the one just added is on the last page so far. Later
			// ones may add pages without moving the view from this one.
			list->setCurrentPage(list->pages() > 0 ? list->pages() - 1 : 0);
		}
	}
	return true;
}

// Writes the design under edit into its template, if it is valid, and rebuilds the list with that
// template selected. An invalid design leaves templates and list untouched; in multiplayer the
// store button is hidden as well.
bool saveTemplate()
{
	const bool valid = intValidTemplate(&currentDesign, currentDesignName.c_str(), false, int(selectedPlayer));
	if (bMultiPlayer)
	{
		if (valid)
		{
			reveal(IDDES_STOREBUTTON);
			intSetStoreButton(currentDesign.stored);
		}
		else
		{
			hide(IDDES_STOREBUTTON);
		}
	}
	if (!valid)
		return false;
	DROID_TEMPLATE *target = nullptr;
	if (selectedTemplateButtonId == IDDES_TEMPLSTART)
	{
		// designTemplateList keeps pointers to the templates already here, so localTemplates must
		// be a container whose elements stay in place when one is added.
		localTemplates.emplace_back();
		// Only a new template gets a new id. An edited one keeps its id, which came along when it
		// was copied into currentDesign.
		currentDesign.multiPlayerID = newLocalObjectId();
		target = &localTemplates.back();
		designTemplateList.push_back(target);
		for (uint32_t button : {IDDES_WPABUTTON, IDDES_BODYBUTTON, IDDES_PROPBUTTON})
			intSetButtonFlash(button, false);
	}
	else
	{
		const size_t index = selectedTemplateButtonId - IDDES_TEMPLSTART;
		if (selectedTemplateButtonId < IDDES_TEMPLSTART || index >= designTemplateList.size() ||
		    designTemplateList[index] == nullptr)
		{
			debug(LOG_ERROR, "Template not found for button");
			return false;
		}
		target = designTemplateList[index];
		// The template's parts are about to change, so it is taken out of production before it is
		// overwritten.
		deleteTemplateFromProduction(target, selectedPlayer, ModeQueue);
	}
	*target = currentDesign;
	target->ref = STAT_TEMPLATE;
	deleteDesignWidget(IDDES_TEMPLFORM);
	// Finds the target by its pointer and makes its button the selected one. After a new design's
	// first save, later changes therefore update that same template instead of adding more.
	intAddTemplateForm(target);
	// Comes after the assignment above, so the player's copy gets the new parts.
	copyTemplateForPlayer(int(selectedPlayer), *target);
	return true;
}

void intShowTemplateName(const DROID_TEMPLATE *psTempl)
{
	setDesignNameFrom(*psTempl);
}

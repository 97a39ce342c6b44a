// The transporter panels of the in-game screen: pick a transporter, see and unload its cargo, load units waiting off
// world, and the launch button.
#include "hci/transporterforms.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "droid/action.h"
#include "hci/fancybutton.h"
#include "hci/hci.h"
#include "hci/hcisettings.h"
#include "hci/intforms.h"
#include "hci/interfacescreen.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/displayscale.h"
#include "lib/widget/listwidget.h"
#include "lib/widget/screen.h"
#include "objects/missionlists.h"
#include "multiplay/multiplay.h"
#include "objects/droid.h"
#include "objects/group.h"
#include "objects/objmem.h"
#include "script/api/apiremoval.h"
#include "script/scriptevents.h"
#include "structure/transporter.h"

namespace
{
constexpr uint32_t FLASH_FLAG = 1u << 20;

// The button keeps its two images in its user-data word; the flash flag makes the interface alternate them.
void setButtonImages(uint32_t id, bool flashing)
{
	uint32_t steady = 0;
	if (id == IDTRANS_LAUNCH)
	{
		steady = 231761; // images 337, 226
	}
	else if (id == IDTRANS_MISSIONTIMER)
	{
		steady = 230720; // images 320, 225
	}
	else
	{
		ASSERT(false, flashing ? "flashMissionButton: Unknown button ID" : "stopMissionButtonFlash: Unknown button ID");
		return;
	}
	if (psWScreen != nullptr)
	{
		widgSetUserData2(psWScreen, id, flashing ? steady | FLASH_FLAG : steady);
	}
}

} // namespace

namespace
{
constexpr uint32_t CLOSE_BUTTON_IMAGES = 46123;   // normal 43, highlighted 45
constexpr uint32_t LAUNCH_BUTTON_IMAGES = 231761; // normal 337, pressed 226
constexpr uint16_t IMAGE_LAUNCH = 337;
constexpr uint32_t CLICKABLE_FORM_STYLE = 12;

// The page the available list showed when it was last closed.
size_t availFormPage = 0;

const DroidList &transInterfaceDroidList()
{
	static const DroidList none;
	ASSERT_OR_RETURN(none, selectedPlayer < MAX_PLAYERS, "Cannot be called for selectedPlayer: %u", selectedPlayer);
	return currentTransporterOffWorld() ? mission.apsDroidLists[selectedPlayer] : apsDroidLists[selectedPlayer];
}

bool inFlight(const DROID *psDroid)
{
	return psDroid->action == DACTION_TRANSPORTOUT || psDroid->action == DACTION_TRANSPORTIN;
}

int interfaceWidth()
{
	return int(vxGetGameWidth());
}

int interfaceHeight()
{
	return int(vxGetGameHeight());
}

std::shared_ptr<W_CLICKFORM> makeUnitButton(uint32_t id, DROID *psDroid)
{
	auto button = std::make_shared<IntTransportButton>(psDroid);
	button->id = id;
	button->setTip(droidGetName(psDroid));
	button->userData = psDroid;
	return button;
}

bool addCloseButton(uint32_t formId, uint32_t id, int16_t x, int16_t y)
{
	W_BUTINIT init;
	init.formID = formId;
	init.id = id;
	init.x = x;
	init.y = y;
	init.width = 15;
	init.height = 15;
	init.pTip = _("Close");
	init.displayFunction = intDisplayImageHighlight;
	init.userData2 = CLOSE_BUTTON_IMAGES;
	return widgAddButton(psWScreen, &init) != nullptr;
}

// Set while the transporter form rebuilds itself over one already shown: its two other panels then open at once too.
bool rebuildingPanels = false;

// A panel opens with its animation unless it replaces one already shown or the interface is being refreshed.
W_FORM *addPanel(uint32_t id, bool replacing, const std::function<VxRect()> &rect)
{
	replacing = replacing || rebuildingPanels;
	auto form = std::make_shared<IntFormAnimated>(!replacing && !intIsRefreshing());
	form->id = id;
	psWScreen->psForm->attach(form);
	form->setCalcLayout([rect](WIDGET *psWidget) { psWidget->setGeometry(rect()); });
	return form.get();
}

// Closes a panel with its animation, when it is there and not closing already.
void closePanel(uint32_t id)
{
	if (auto *form = dynamic_cast<IntFormAnimated *>(widgGetFromID(psWScreen, id)); form && !form->isClosing())
	{
		form->closeAnimateDelete();
	}
}

bool addCapacityLabel(uint32_t formId, int16_t x)
{
	W_LABINIT init;
	init.formID = formId;
	init.id = IDTRANS_CAPACITY;
	init.x = x;
	init.width = 16;
	init.height = 16;
	init.text = "00/10";
	init.callback = updateCapacityLabel;
	return widgAddLabel(psWScreen, &init) != nullptr;
}

bool addLaunchButton(uint32_t formId, int16_t x, int16_t y, uint16_t extraWidth)
{
	W_FORMINIT init;
	init.formID = formId;
	init.id = IDTRANS_LAUNCH;
	init.style = CLICKABLE_FORM_STYLE;
	init.x = x;
	init.y = y;
	init.width = uint16_t(intImageWidth(IMAGE_LAUNCH) + extraWidth);
	init.height = uint16_t(intImageHeight(IMAGE_LAUNCH));
	init.displayFunction = intDisplayImageHighlight;
	init.userData2 = LAUNCH_BUTTON_IMAGES;
	init.pTip = _("Launch Transport");
	W_FORM *psForm = widgAddForm(psWScreen, &init);
	if (psForm == nullptr)
	{
		return false;
	}
	psForm->setHelp(WidgetHelp().setTitle(_("Launch Transport")).setDescription(_("Launch the Transporter")));
	return true;
}

ListTabWidget *availList()
{
	return dynamic_cast<ListTabWidget *>(widgGetFromID(psWScreen, IDTRANS_DROIDTAB));
}

void saveAvailPage()
{
	if (ListTabWidget *psList = availList())
	{
		availFormPage = psList->currentPage();
	}
}

// The cargo that shows in the contents list: members before the transporter that are not on their way out.
template <typename Visit> void forEachShownCargo(DROID *psTransporter, Visit visit)
{
	for (DROID *psMember : psTransporter->psGroup->psList)
	{
		if (psMember == psTransporter)
		{
			break;
		}
		if (!psMember->selected)
		{
			visit(psMember);
		}
	}
}

void deleteForms()
{
	widgDelete(psWScreen, IDTRANS_FORM);
	widgDelete(psWScreen, IDTRANS_CONTENTFORM);
	if (widgGetFromID(psWScreen, IDTRANS_DROIDS) != nullptr)
	{
		saveAvailPage();
		widgDelete(psWScreen, IDTRANS_DROIDS);
	}
}

// The transporter list of the transporter form: a status button and a transporter button for every transporter that is
// not in flight; the current one (or the first, when none is current) is locked down and its page shown.
void intAddTransButtonForm(W_FORM *psForm, bool offWorld)
{
	auto psList = ListTabWidget::make();
	psForm->attach(psList);
	psList->setChildSize(60, 92);
	psList->setChildSpacing(2, 2);
	psList->setGeometry(VxRect{6, 6, 314, psForm->height()});

	uint32_t nextButton = IDTRANS_START, nextStatus = IDTRANS_STATSTART;
	for (DROID *psDroid : transInterfaceDroidList())
	{
		if (!psDroid->isTransporter() || inFlight(psDroid))
		{
			continue;
		}
		auto psHolder = std::make_shared<WIDGET>();
		psList->addWidgetToLayout(psHolder);
		ASSERT(nextStatus < IDTRANS_STATEND - 1, "Too many Transporter status buttons");
		auto psStatus = std::make_shared<IntStatusButton>();
		psStatus->id = nextStatus++;
		psStatus->setGeometry(VxRect{0, 0, 60, 46});
		psHolder->attach(psStatus);
		ASSERT(nextButton < IDTRANS_END - 1, "Too many Transporter buttons");
		auto psButton = std::make_shared<IntObjectButton>();
		psButton->psObj = psDroid;
		psButton->id = nextButton++;
		psButton->setTip(droidGetName(psDroid));
		psButton->userData = psDroid;
		psButton->setGeometry(VxRect{0, 42, 60, 88});
		psHolder->attach(psButton);
		if (currentTransporter() == nullptr || currentTransporter() == psDroid)
		{
			setCurrentTransporter(psDroid, offWorld);
			psButton->setState(WBUT_LOCK);
			psList->setCurrentPage(psList->pages() - 1);
		}
	}
}
} // namespace

bool intAddTransporter(DROID *psSelected, bool offWorld)
{
	ASSERT_OR_RETURN(false, psWScreen != nullptr, "Invalid screen pointer");
	setCurrentTransporter(psSelected, offWorld);
	if (bMultiPlayer && psSelected != nullptr && psSelected->died > 1)
	{
		deleteForms();
		intMode = INT_NORMAL;
		return true;
	}
	const bool replacing = widgGetFromID(psWScreen, IDTRANS_FORM) != nullptr;
	if (replacing)
	{
		deleteForms();
		intMode = INT_NORMAL;
	}
	W_FORM *psForm = addPanel(IDTRANS_FORM, replacing,
	                          []
	                          {
		                          const int left = (interfaceWidth() - 640) / 2;
		                          const int bottom =
		                              getGroupsMenuEnabled() ? interfaceHeight() - 80 : interfaceHeight();
		                          return VxRect{left + 144, bottom - 136, left + 464, bottom - 21};
	                          });
	if (psForm == nullptr || !addCloseButton(IDTRANS_FORM, IDTRANS_CLOSE, 305, 0))
	{
		return false;
	}
	intAddTransButtonForm(psForm, offWorld);
	rebuildingPanels = replacing;
	const bool added = intAddTransContentsForm() && (!offWorld || intAddDroidsAvailForm());
	rebuildingPanels = false;
	return added;
}

bool intAddTransContentsForm()
{
	ASSERT_OR_RETURN(false, psWScreen != nullptr, "Invalid screen pointer");
	const bool replacing = widgGetFromID(psWScreen, IDTRANS_CONTENTFORM) != nullptr;
	widgDelete(psWScreen, IDTRANS_CONTENTFORM);
	W_FORM *psForm = addPanel(IDTRANS_CONTENTFORM, replacing,
	                          [] {
		                          return VxRect{6, interfaceHeight() - 460, 138, interfaceHeight() - 138};
	                          });
	if (psForm == nullptr || !addCloseButton(IDTRANS_CONTENTFORM, IDTRANS_CONTCLOSE, 117, 0))
	{
		return false;
	}
	if (bMultiPlayer && !addCapacityLabel(IDTRANS_CONTENTFORM, 77))
	{
		return false;
	}
	if (currentTransporterOffWorld() && !addLaunchButton(IDTRANS_CONTENTFORM, 2, 3, 0))
	{
		return false;
	}
	auto psList = ListTabWidget::make();
	psForm->attach(psList);
	psList->setChildSize(60, 46);
	psList->setChildSpacing(2, 2);
	const int left = (psForm->width() - 122) / 2;
	psList->setGeometry(VxRect{left, 18, left + 122, psForm->height()});

	DROID *psTransporter = currentTransporter();
	if (psTransporter == nullptr)
	{
		return true;
	}
	ASSERT_OR_RETURN(false, psTransporter->psGroup != nullptr, "Null transporter group");
	uint32_t nextId = IDTRANS_CONTSTART;
	forEachShownCargo(psTransporter,
	                  [&](DROID *psDroid)
	                  {
		                  ASSERT(nextId < IDTRANS_CONTEND - 1, "Too many Transporter Droid buttons");
		                  psList->addWidgetToLayout(makeUnitButton(nextId++, psDroid));
	                  });
	return true;
}

bool intAddDroidsAvailForm()
{
	ASSERT_OR_RETURN(false, psWScreen != nullptr, "Invalid screen pointer");
	const bool replacing = widgGetFromID(psWScreen, IDTRANS_DROIDS) != nullptr;
	if (replacing)
	{
		saveAvailPage();
		widgDelete(psWScreen, IDTRANS_DROIDS);
	}
	ASSERT_OR_RETURN(false, selectedPlayer < MAX_PLAYERS, "Cannot be called for selectedPlayer: %u", selectedPlayer);
	W_FORM *psForm =
	    addPanel(IDTRANS_DROIDS, replacing,
	             []
	             {
		             const int left = (interfaceWidth() - 640) / 2 * 2;
		             return VxRect{left + 471, interfaceHeight() - 460, left + 603, interfaceHeight() - 138};
	             });
	if (psForm == nullptr || !addCloseButton(IDTRANS_DROIDS, IDTRANS_DROIDCLOSE, 117, 0))
	{
		return false;
	}
	auto psList = ListTabWidget::make();
	psList->id = IDTRANS_DROIDTAB;
	psForm->attach(psList);
	psList->setChildSize(60, 46);
	psList->setChildSpacing(2, 2);
	psList->setGeometry(VxRect{5, 15, 127, 322});

	uint32_t nextId = IDTRANS_DROIDSTART, nextBar = IDTRANS_REPAIRBARSTART;
	for (DROID *psDroid : mission.apsDroidLists[selectedPlayer])
	{
		if (nextId >= IDTRANS_DROIDEND)
		{
			break;
		}
		if (psDroid->isTransporter())
		{
			continue;
		}
		ASSERT(nextId < IDTRANS_DROIDEND - 1, "Too many Droids Built buttons");
		const uint32_t buttonId = nextId++;
		psList->addWidgetToLayout(makeUnitButton(buttonId, psDroid));
		W_BARINIT bar;
		bar.formID = buttonId;
		bar.id = nextBar++;
		bar.x = 3;
		bar.y = 39;
		bar.width = 52;
		bar.height = 4;
		bar.sCol = pal_Colours[69];
		bar.sMinorCol = pal_Colours[70];
		bar.size = uint16_t(psDroid->originalBody == 0
		                        ? 0
		                        : std::min<uint64_t>(uint64_t(psDroid->body) * 100 / psDroid->originalBody, 100));
		if (widgAddBarGraph(psWScreen, &bar) == nullptr)
		{
			return false;
		}
	}
	psList->setCurrentPage(availFormPage);
	return true;
}

bool intAddTransporterLaunchButton(DROID *psTransporter)
{
	if (bMultiPlayer)
	{
		return true;
	}
	ASSERT_OR_RETURN(false, psWScreen != nullptr, "Invalid screen pointer");
	setCurrentTransporter(psTransporter, currentTransporterOffWorld());
	if (widgGetFromID(psWScreen, IDTRANS_LAUNCH) != nullptr || widgGetFromID(psWScreen, IDTRANS_TIMERFORM) != nullptr)
	{
		return true;
	}
	if (!addLaunchButton(0, 6, 22, 10) || !addCapacityLabel(IDTRANS_LAUNCH, 46))
	{
		return false;
	}
	if (psTransporter != nullptr && psTransporter->psGroup != nullptr &&
	    psTransporter->psGroup->getNumMembers() == TRANSPORTER_CAPACITY + 1)
	{
		flashMissionButton(IDTRANS_LAUNCH);
	}
	return true;
}

void intDeleteTransporterLaunchButton()
{
	if (psWScreen != nullptr)
	{
		widgDelete(psWScreen, IDTRANS_LAUNCH);
	}
}

void intResetTransporterLaunchButton()
{
	if (psWScreen != nullptr && widgGetFromID(psWScreen, IDTRANS_LAUNCH) != nullptr)
	{
		widgSetButtonState(psWScreen, IDTRANS_LAUNCH, 0);
	}
}

void intHandleTransporterClick(uint32_t id)
{
	if (id >= IDTRANS_START && id <= IDTRANS_END)
	{
		setCurrentTransporter(nullptr, currentTransporterOffWorld());
		uint32_t number = IDTRANS_START;
		for (DROID *psDroid : transInterfaceDroidList())
		{
			if (!psDroid->isTransporter() || inFlight(psDroid))
			{
				continue;
			}
			if (number++ == id)
			{
				setCurrentTransporter(psDroid, currentTransporterOffWorld());
				widgSetUserData(psWScreen, IDTRANS_TIMERLABEL, psDroid);
				break;
			}
		}
		intAddTransContentsForm();
	}
	else if (id >= IDTRANS_CONTSTART && id <= IDTRANS_CONTEND)
	{
		DROID *psTransporter = currentTransporter();
		if (psTransporter == nullptr || transporterFlying(psTransporter) || psTransporter->psGroup == nullptr)
		{
			return;
		}
		uint32_t number = IDTRANS_CONTSTART;
		DROID *psChosen = nullptr;
		forEachShownCargo(psTransporter,
		                  [&](DROID *psDroid)
		                  {
			                  if (number++ == id)
			                  {
				                  psChosen = psDroid;
			                  }
		                  });
		if (psChosen != nullptr)
		{
			transporterRemoveDroid(psTransporter, psChosen, ModeQueue);
		}
		intAddTransContentsForm();
		if (currentTransporterOffWorld())
		{
			intAddDroidsAvailForm();
		}
	}
	else if (id >= IDTRANS_DROIDSTART && id <= IDTRANS_DROIDEND)
	{
		if (currentTransporter() != nullptr && !transporterFlying(currentTransporter()))
		{
			intTransporterAddDroid(id);
		}
	}
	else if (id == IDTRANS_DROIDCLOSE)
	{
		if (widgGetFromID(psWScreen, IDTRANS_DROIDS) != nullptr)
		{
			saveAvailPage();
			closePanel(IDTRANS_DROIDS);
		}
	}
	else if (id == IDTRANS_CONTCLOSE)
	{
		closePanel(IDTRANS_CONTENTFORM);
	}
	else if (id == IDTRANS_CLOSE)
	{
		closePanel(IDTRANS_CONTENTFORM);
		intCloseTransporterForms(false);
		setCurrentTransporter(nullptr, currentTransporterOffWorld());
	}
}

void intTransporterAddDroid(uint32_t id)
{
	DROID *psTransporter = currentTransporter();
	ASSERT(psTransporter != nullptr, "intTransporterAddUnit:can't remove units");
	uint32_t number = IDTRANS_DROIDSTART;
	for (DROID *psDroid : transInterfaceDroidList())
	{
		if (psDroid->isTransporter())
		{
			continue;
		}
		if (number++ == id)
		{
			transporterAddDroid(psTransporter, psDroid); // asks the interface to refresh when it loads
			break;
		}
	}
}

void intRefreshTransporter()
{
	if (intMode == INT_TRANSPORTER && psWScreen != nullptr && widgGetFromID(psWScreen, IDTRANS_FORM) != nullptr)
	{
		intAddTransporter(currentTransporter(), currentTransporterOffWorld());
		intMode = INT_TRANSPORTER;
	}
}

void intRemoveTransporterForms(bool keepMode)
{
	if (psWScreen != nullptr)
	{
		deleteForms();
	}
	if (!keepMode)
	{
		intMode = INT_NORMAL;
	}
}

void intCloseTransporterForms(bool keepMode)
{
	if (psWScreen != nullptr)
	{
		closePanel(IDTRANS_FORM);
		closePanel(IDTRANS_CONTENTFORM);
		if (widgGetFromID(psWScreen, IDTRANS_DROIDS) != nullptr)
		{
			saveAvailPage();
			closePanel(IDTRANS_DROIDS);
		}
	}
	if (!keepMode)
	{
		intMode = INT_NORMAL;
	}
}

void updateCapacityLabel(WIDGET *psWidget, W_CONTEXT *)
{
	const DROID *psTransporter = currentTransporter();
	if (psTransporter == nullptr)
	{
		return;
	}
	char text[40];
	std::snprintf(text, sizeof(text), "%02d/10", TRANSPORTER_CAPACITY - calcRemainingCapacity(psTransporter));
	psWidget->setString(text);
}

void intHandleTransporterLaunch()
{
	DROID *psTransporter = currentTransporter();
	if (psTransporter == nullptr || calcRemainingCapacity(psTransporter) == TRANSPORTER_CAPACITY)
	{
		return;
	}
	stopMissionButtonFlash(IDTRANS_LAUNCH);
	if (psWScreen != nullptr)
	{
		for (uint32_t id : {uint32_t(IDTRANS_LAUNCH), uint32_t(IDTRANS_TIMERFORM)})
		{
			if (widgGetFromID(psWScreen, id) != nullptr)
			{
				widgSetButtonState(psWScreen, id, WBUT_LOCK);
			}
		}
	}
	launchTransporter(psTransporter);
	if (psWScreen != nullptr)
	{
		widgSetUserData(psWScreen, IDTRANS_TIMERLABEL, psTransporter);
	}
	executeFnAndProcessScriptQueuedRemovals([&] { triggerEvent(TRIGGER_TRANSPORTER_LAUNCH, psTransporter); });
}

void flashMissionButton(uint32_t id)
{
	setButtonImages(id, true);
}

void stopMissionButtonFlash(uint32_t id)
{
	setButtonImages(id, false);
}

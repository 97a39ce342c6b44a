// The transporter timer of the mission interface: the countdown to the next reinforcements.
#include "src/hci/transportertimer.h"

#include <algorithm>
#include <cstdio>

#include "droid/orderdef.h"
#include "hci/interfacescreen.h"
#include "hci/intforms.h"
#include "hci/transporterforms.h"
#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/screen.h"
#include "mission/missionlabel.h"
#include "mission/transporter.h"
#include "objects/droid.h"
#include "objects/missionlists.h"
#include "objects/offworld.h"
#include "structure/transporter.h"

namespace
{
constexpr uint16_t IMAGE_TRANSPORTER_TIMER = 227;
constexpr uint32_t TIMER_FORM_IMAGES = 338 * 1024 + IMAGE_TRANSPORTER_TIMER;

// The timer's picture, lit while the pointer is over it; the first drawing shows the hidden time label before the
// toolkit draws the children (it never draws a hidden widget), so the time is there from the first frame.
void displayTransporterTimerForm(WIDGET *psForm, int xOffset, int yOffset)
{
	intDisplayImageHighlight(psForm, xOffset, yOffset);
	revealTimerLabel(psForm, IDTRANS_TIMERLABEL);
}
} // namespace

void drawTimerLabelText(WIDGET *psLabel, int xOffset, int yOffset)
{
	// The display function replaces the label's own drawing; the time it has just set is drawn as the label draws it.
	if (auto *label = dynamic_cast<W_LABEL *>(psLabel))
	{
		label->display(xOffset, yOffset);
	}
}

void revealTimerLabel(WIDGET *psForm, uint32_t labelId)
{
	for (const auto &psChild : psForm->children())
	{
		if (psChild->id == labelId && !psChild->visible())
		{
			psChild->show();
		}
	}
}

void setTimerLabelText(WIDGET *psLabel, uint32_t ms, bool withHours)
{
	if (ms == uint32_t(LZ_COMPROMISED_TIME))
	{
		psLabel->setString("--:--");
		return;
	}
	const uint32_t seconds = ms / 1000;
	char text[16];
	if (withHours)
	{
		std::snprintf(text, sizeof(text), "%02u:%02u:%02u", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
	}
	else
	{
		std::snprintf(text, sizeof(text), "%02u:%02u", seconds / 60 % 60, seconds % 60);
	}
	psLabel->setString(text);
}

void displayTransporterTimerLabel(WIDGET *psLabel, int xOffset, int yOffset)
{
	int64_t shown = std::max(mission.ETA, 0);
	DROID *psTransporter = static_cast<DROID *>(psLabel->userData);
	if (psTransporter != nullptr)
	{
		const DROID_ACTION action = psTransporter->action;
		if (action == DACTION_TRANSPORTWAITTOFLYIN || action == DACTION_TRANSPORTIN)
		{
			shown = LZ_COMPROMISED_TIME;
			if (mission.ETA != LZ_COMPROMISED_TIME)
			{
				// The game's tick sends the transporter ten seconds before the end; the label only counts down.
				const int64_t left = int64_t(mission.ETA) + getReinforceStartTime() - int64_t(gameTime);
				shown = std::max<int64_t>(left, 0);
			}
		}
	}
	else if (mission.ETA < 0 || !missionForReInforcements())
	{
		shown = 0;
	}
	setTimerLabelText(psLabel, uint32_t(shown), false);
	psLabel->show();
	drawTimerLabelText(psLabel, xOffset, yOffset);
}

void intAddTransporterTimer()
{
	if (psWScreen == nullptr || selectedPlayer >= MAX_PLAYERS)
	{
		return;
	}
	const ObjectList<DROID> &waiting = mission.apsDroidLists[selectedPlayer];
	const auto found =
	    std::find_if(waiting.begin(), waiting.end(), [](const DROID *psDroid) { return psDroid->isTransporter(); });
	if (found == waiting.end() || mission.ETA < 0)
	{
		intRemoveTransporterTimer();
		return;
	}
	DROID *psTransporter = *found;
	if (widgGetFromID(psWScreen, IDTRANS_TIMERFORM) == nullptr && widgGetFromID(psWScreen, IDTRANS_LAUNCH) == nullptr)
	{
		W_FORMINIT form;
		form.id = IDTRANS_TIMERFORM;
		form.style = 12; // clickable: opens the transporter panels
		form.x = 6;
		form.y = 22;
		form.width = uint16_t(intImageWidth(IMAGE_TRANSPORTER_TIMER));
		form.height = uint16_t(intImageHeight(IMAGE_TRANSPORTER_TIMER));
		form.userData2 = TIMER_FORM_IMAGES;
		form.displayFunction = displayTransporterTimerForm;
		form.pTip = _("Load Transport");
		W_FORM *psForm = widgAddForm(psWScreen, &form);
		if (psForm == nullptr)
		{
			return;
		}
		psForm->setHelp(
		    WidgetHelp()
		        .setTitle(_("Load Transport"))
		        .setDescription(_("Shows the number of units currently loaded into the mission "
		                          "transporter, and the total capacity."))
		        .addInteraction({WidgetHelp::InteractionTriggers::ClickTap}, _("Open the Transporter Load Menu")));
		W_LABINIT timer = missionLabelInit(IDTRANS_TIMERFORM, IDTRANS_TIMERLABEL, WIDG_HIDDEN, 4, 0, 25, form.height);
		timer.displayFunction = displayTransporterTimerLabel;
		W_LABINIT capacity = missionLabelInit(IDTRANS_TIMERFORM, IDTRANS_CAPACITY, 0, 70, 1, 16, 16, "00/10");
		capacity.callback = updateCapacityLabel;
		W_LABEL *load = nullptr;
		if (widgAddLabel(psWScreen, &timer) == nullptr || (load = widgAddLabel(psWScreen, &capacity)) == nullptr)
		{
			return;
		}
		// The count lets the pointer through to the form: a click on it opens the loading screen, and the form's
		// tooltip shows over it.
		load->setTransparentToMouse(true);
	}
	widgSetUserData(psWScreen, IDTRANS_TIMERLABEL, psTransporter);
	if (transporterFlying(psTransporter) && widgGetFromID(psWScreen, IDTRANS_TIMERFORM) != nullptr)
	{
		widgSetButtonState(psWScreen, IDTRANS_TIMERFORM, WBUT_LOCK);
	}
}

void intRemoveTransporterTimer()
{
	if (psWScreen != nullptr)
	{
		widgDelete(psWScreen, IDTRANS_TIMERFORM);
	}
}

// The mission countdown display and its warnings, and the mission displays as the mission state asks for them.
#include "src/hci/missiontimer.h"

#include "hci/interfacescreen.h"
#include "hci/intforms.h"
#include "hci/transporterforms.h"
#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "lib/sound/audio.h"
#include "lib/widget/screen.h"
#include "mission/missionlabel.h"
#include "src/hci/transportertimer.h"
#include "objects/droid.h"
#include "objects/missionlists.h"
#include "objects/objmem.h"
#include "structure/transporter.h"
#include "src/control/launchstate.h"
#include "src/data/init.h"
#include "src/data/levels.h"
#include "src/mission/mission.h"
#include "src/objects/gamesettings.h"
#include "src/mission/challengestate.h"

#include <algorithm>

namespace
{
constexpr uint32_t IDTRANS_MISSIONTIMERLABEL = IDTRANS_MISSIONTIMER + 1;
constexpr uint16_t IMAGE_MISSION_TIMER = 225;
constexpr uint32_t MISSION_TIMER_IMAGES = IMAGE_MISSION_TIMER * 1024 + 320;

// Warning bits, spoken once each: the start, then 10, 5, 3, 2 and 1 minutes left.
constexpr uint8_t WARN_START = 0x20, WARN_10 = 0x10, WARN_5 = 0x08, WARN_3 = 0x04, WARN_2 = 0x02, WARN_1 = 0x01;
uint8_t pendingWarnings = 0x3F;

// Sound tracks of the built-in table.
constexpr int TRACK_TIMER_START = 140;
constexpr int TRACK_TEN_MINUTES = 141, TRACK_FIVE_MINUTES = 142, TRACK_THREE_MINUTES = 143, TRACK_TWO_MINUTES = 144,
              TRACK_ONE_MINUTE = 145;

// The timer's picture; its label waits hidden until this first drawing, which shows it before the toolkit draws the
// form's children, so the time is there from the first frame (a hidden widget itself is never drawn).
void displayMissionTimerForm(WIDGET *psForm, int xOffset, int yOffset)
{
	intDisplayImageWithFlash(psForm, xOffset, yOffset);
	revealTimerLabel(psForm, IDTRANS_MISSIONTIMERLABEL);
}

DROID *firstTransporter(const ObjectList<DROID> &list)
{
	const auto found =
	    std::find_if(list.begin(), list.end(), [](const DROID *psDroid) { return psDroid->isTransporter(); });
	return found == list.end() ? nullptr : *found;
}

// Speaks the warning when its bit is still set; true when it did.
bool speak(uint8_t bit, int track)
{
	if ((pendingWarnings & bit) == 0)
	{
		return false;
	}
	audio_EnqueueTrack(track);
	pendingWarnings = uint8_t(pendingWarnings & ~bit);
	return true;
}

// At most one warning a drawing; one whose moment has passed is spoken late.
void speakWarnings(int64_t shown)
{
	if (speak(WARN_10, TRACK_TEN_MINUTES) || shown > 299999)
	{
		return;
	}
	if (speak(WARN_5, TRACK_FIVE_MINUTES) || shown > 179999)
	{
		return;
	}
	if (speak(WARN_3, TRACK_THREE_MINUTES) || shown > 119999)
	{
		return;
	}
	if (speak(WARN_2, TRACK_TWO_MINUTES))
	{
		return;
	}
	if (shown < 60000)
	{
		speak(WARN_1, TRACK_ONE_MINUTE);
	}
}
} // namespace

void intAddMissionTimer()
{
	if (psWScreen == nullptr || widgGetFromID(psWScreen, IDTRANS_MISSIONTIMER) != nullptr)
	{
		return;
	}
	W_FORMINIT form;
	form.id = IDTRANS_MISSIONTIMER;
	form.width = uint16_t(intImageWidth(IMAGE_MISSION_TIMER));
	form.height = uint16_t(intImageHeight(IMAGE_MISSION_TIMER));
	form.userData2 = MISSION_TIMER_IMAGES;
	form.displayFunction = displayMissionTimerForm;
	// Near the top right corner, on any screen width.
	// The layout first runs while the form is being made, before it belongs to a screen: the game's width is taken.
	form.calcLayout = [](WIDGET *psWidget)
	{
		const int k = ((widgScreenWidth() - 640) / 2) * 2;
		psWidget->setGeometry(k + 581 - psWidget->width(), 22, psWidget->width(), psWidget->height());
	};
	if (widgAddForm(psWScreen, &form) == nullptr)
	{
		return;
	}
	// Hidden: the first drawing shows it.
	W_LABINIT label = missionLabelInit(IDTRANS_MISSIONTIMER, IDTRANS_MISSIONTIMERLABEL, WIDG_HIDDEN, 15, 0, form.width,
	                                   form.height, "00:00:00");
	label.displayFunction = displayMissionTimerLabel;
	widgAddLabel(psWScreen, &label);
}

void intAddMissionTimerIfNeeded()
{
	if (mission.time >= 0 || challengeActive())
	{
		intAddMissionTimer();
	}
}

void intRemoveMissionTimer()
{
	if (psWScreen != nullptr)
	{
		widgDelete(psWScreen, IDTRANS_MISSIONTIMER);
	}
}

void intRemoveMissionTimers()
{
	if (mission.time > 0)
	{
		intRemoveMissionTimer();
	}
	if (mission.ETA >= 0)
	{
		intRemoveTransporterTimer();
	}
	intDeleteTransporterLaunchButton();
}

void intRebuildMissionTimers()
{
	if (mission.type == LDS_NONE)
	{
		return;
	}
	if (mission.time > 0)
	{
		intAddMissionTimer();
		stopMissionButtonFlash(IDTRANS_MISSIONTIMER);
	}
	DROID *psTransporter = nullptr;
	if (selectedPlayer < unsigned(MAX_PLAYERS))
	{
		psTransporter = firstTransporter(apsDroidLists[selectedPlayer]);
		if (psTransporter == nullptr)
		{
			psTransporter = firstTransporter(mission.apsDroidLists[selectedPlayer]);
		}
	}
	// Outside reinforcement missions the player launches the transporter; so too at the home base of a campaign's
	// start while no reinforcement is on its way, where the transporter stands ready to take the strike team.
	const bool launchedByPlayer =
	    !missionForReInforcements() || (mission.type == LDS_CAMSTART && !missionCanReEnforce());
	if (psTransporter != nullptr && launchedByPlayer && !transporterFlying(psTransporter))
	{
		intAddTransporterLaunchButton(psTransporter);
		return;
	}
	if (mission.ETA >= 0)
	{
		intAddTransporterTimer();
	}
}

void missionUpdateTimerColour()
{
	const int64_t left = int64_t(mission.startTime) + mission.time - int64_t(gameTime);
	if (left >= 599999)
	{
		pendingWarnings = WARN_START | WARN_10 | WARN_5 | WARN_3 | WARN_2 | WARN_1;
	}
	else if (left >= 299999)
	{
		pendingWarnings = WARN_START | WARN_5 | WARN_3 | WARN_2 | WARN_1;
	}
	else if (left >= 179999)
	{
		pendingWarnings = WARN_START | WARN_3 | WARN_2 | WARN_1;
	}
	else if (left >= 119999)
	{
		pendingWarnings = WARN_START | WARN_2 | WARN_1;
	}
	else if (left >= 59999)
	{
		pendingWarnings = WARN_START | WARN_1;
	}
	else
	{
		pendingWarnings = WARN_START;
	}
}

void displayMissionTimerLabel(WIDGET *psLabel, int xOffset, int yOffset)
{
	const uint32_t now = mission.cheatTime != 0 ? mission.cheatTime : gameTime;
	const int64_t elapsed = int64_t(now) - mission.startTime;
	const bool challenge = challengeActive();
	const int64_t shown = challenge ? std::max<int64_t>(elapsed, 0) : std::max<int64_t>(mission.time - elapsed, 0);
	setTimerLabelText(psLabel, uint32_t(std::min<int64_t>(shown, UINT32_MAX)), true);
	psLabel->show();
	drawTimerLabelText(psLabel, xOffset, yOffset);
	if (challenge)
	{
		return;
	}
	// The display flashes from five minutes left down to four.
	if (shown <= 299999)
	{
		flashMissionButton(IDTRANS_MISSIONTIMER);
	}
	if (shown <= 239999)
	{
		stopMissionButtonFlash(IDTRANS_MISSIONTIMER);
	}
	if (shown != 0)
	{
		speak(WARN_START, TRACK_TIMER_START);
	}
	if (shown <= 599999 && getPlayCountDown())
	{
		speakWarnings(shown);
	}
}

void missionClearStartSound()
{
	pendingWarnings = uint8_t(pendingWarnings & ~WARN_START);
}

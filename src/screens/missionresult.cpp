// The mission result screen: built when a mission ends or the game is over, run each frame while it is up, and
// closed when the next level starts or the player goes on.
#include "src/screens/missionresult.h"
#include "src/screens/missionresult_local.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/notbuilt.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/radartexture.h"
#include "lib/ivis_opengl/screen.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/cursors.h"
#include "lib/sound/audio.h"
#include "lib/sound/cdaudio.h"
#include "lib/widget/screen.h"
#include "src/comms/console.h"
#include "src/hci/hci.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/intforms.h"
#include "src/hci/reticule.h"
#include "src/hci/worldmouse.h"
#include "src/main/frontendstate.h"
#include "src/main/loop.h"
#include "src/mission/mission.h"
#include "src/mission/missionlabel.h"
#include "src/hci/missiontimer.h"
#include "src/mission/scores.h"
#include "src/hci/transportertimer.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/consolekinds.h"
#include "src/save/savegame.h"
#include "src/save/saveload.h"
#include "src/screens/guidetopics.h"
#include "src/screens/loadsavedialog.h"
#include "src/services/activity.h"
#include "src/titleui/frontendwidgets.h"

#include <memory>

namespace
{
constexpr int TRACK_MISSION_SUCCESS = 138;
constexpr uint32_t RESULT_BUTTON_STYLE = 64; // text centred

// The form IDMISSIONRES_FORM must exist before this is called, as the button is placed in it. The
// y counts from the top of that form, which is 80 high: buttons at 15 and 35 end at 31 and 51.
void addResultButton(uint32_t id, int y, const char *text)
{
	W_BUTINIT button;
	button.formID = IDMISSIONRES_FORM;
	button.id = id;
	button.style = RESULT_BUTTON_STYLE;
	button.x = 5;
	button.y = int16_t(y);
	button.width = 590;
	button.height = 16;
	button.pText = text;
	button.displayFunction = displayTextOption;
	// Each button has its own cache, freed by onDelete when the widget goes; the type in that cast
	// has to match the one allocated here.
	button.userData = new DisplayTextOptionCache();
	button.onDelete = [](WIDGET *psWidget)
	{
		delete static_cast<DisplayTextOptionCache *>(psWidget->userData);
		psWidget->userData = nullptr;
	};
	widgAddButton(psWScreen, &button);
}

// An animated box inside the backdrop, laid out at the rectangle (in the 640 x 480 reference area).
bool addAnimatedBox(WIDGET *psBackForm, uint32_t id, int x0, int y0, int x1, int y1)
{
	auto box = std::make_shared<IntFormAnimated>(true);
	box->id = id;
	psBackForm->attach(box);
	// Corners become a position and a size: 20, 20, 620, 60 gives a box of 600 by 40 at (20, 20).
	// The numbers are captured by value because the layout can run again after this function has
	// returned.
	box->setCalcLayout([=](WIDGET *psWidget) { psWidget->setGeometry(x0, y0, x1 - x0, y1 - y0); });
	return true;
}

// Used both to clear the way for a new screen and to close the current one. The boxes go before
// the backdrop form that holds them.
void deleteResultWidgets()
{
	if (psWScreen == nullptr)
	{
		return;
	}
	widgDelete(psWScreen, IDMISSIONRES_TITLE);
	widgDelete(psWScreen, IDMISSIONRES_FORM);
	widgDelete(psWScreen, IDMISSIONRES_BACKFORM);
}
} // namespace

// A failure is announced whatever showSuccess says. A success with showSuccess off gives an empty
// string rather than null, so the title label can still be made from it.
const char *missionResultTitle(bool result, bool showSuccess, bool cheated)
{
	if (!result)
	{
		return cheated ? _("OBJECTIVE FAILED--and you cheated!") : _("OBJECTIVE FAILED");
	}
	if (!showSuccess)
	{
		return "";
	}
	return cheated ? _("OBJECTIVE ACHIEVED by cheating!") : _("OBJECTIVE ACHIEVED");
}

// Quiets the game and its interface first, then builds the backdrop, the two boxes, the title and
// the buttons in that order, since the later widgets name the boxes as their parents. Button
// clicks come back by id to intProcessMissionResult(), and intCloseMissionResult() undoes the
// pause.
bool _intAddMissionResult(bool result, bool showSuccess, bool showBackdrop)
{
	ActivityManager::instance().completedMission(result, scoreGatherEndStats(), bCheated);
	closeGameGuide();
	intResetInterface();
	// A multiplayer game keeps running behind the screen. intCloseMissionResult() makes the same
	// test before it resumes time, so the two conditions must stay alike.
	if (!bMultiPlayer)
	{
		stopGameTime();
		setAllSubPauses(true);
	}
	cancelMouseInteraction();
	intHidePowerBar(false);
	intRemoveReticule();
	intRemoveMissionTimer();
	intRemoveTransporterTimer();
	intHideInGameOptionsButton();
	intHideGroupsBar();
	scoreUpdateVar(WD_MISSION_ENDED);
	cdAudio_PlayTrack(SongContext::Frontend);
	if (result && showBackdrop && !bMultiPlayer)
	{
		// Asked before this screen makes its own request, so the answer concerns an earlier one
		// only.
		if (!screenHasDumpRequest())
			pie_ChooseBackdrop(1);
		screenWantsDumpRequest();
	}
	if (psWScreen == nullptr)
	{
		ASSERT(false, "Failed to create IDMISSIONRES_BACKFORM");
		return false;
	}
	// The widgets below reuse fixed ids, so those of an earlier result screen have to go first.
	deleteResultWidgets();

	W_FORMINIT back;
	back.id = IDMISSIONRES_BACKFORM;
	back.displayFunction = [](WIDGET *psWidget, int, int)
	{ scoreDrawStatsScreen(psWidget, *static_cast<MissionResultTexts *>(psWidget->userData)); };
	// The form owns these texts: the display function reads them through userData, and onDelete
	// frees them.
	back.userData = new MissionResultTexts();
	back.onDelete = [](WIDGET *psWidget)
	{
		delete static_cast<MissionResultTexts *>(psWidget->userData);
		psWidget->userData = nullptr;
	};
	back.calcLayout = [](WIDGET *psWidget)
	{ psWidget->setGeometry((pie_GetRenderWidth() - 640) / 2, (pie_GetRenderHeight() - 460) / 2, 640, 480); };
	W_FORM *missionResBackForm = widgAddForm(psWScreen, &back);
	if (!debugAssert(missionResBackForm != nullptr, "Failed to create IDMISSIONRES_BACKFORM"))
	{
		// No form was made, so its onDelete will not run and the texts are freed by hand.
		delete static_cast<MissionResultTexts *>(back.userData);
		return false;
	}
	addAnimatedBox(missionResBackForm, IDMISSIONRES_TITLE, 20, 20, 620, 60);
	addAnimatedBox(missionResBackForm, IDMISSIONRES_FORM, 20, 380, 620, 460);

	W_LABINIT title = missionLabelInit(IDMISSIONRES_TITLE, IDMISSIONRES_TXT, WLAB_ALIGNCENTRE, 0, 12, 600, 16,
	                                   missionResultTitle(result, showSuccess, bCheated));
	if (widgAddLabel(psWScreen, &title) == nullptr)
	{
		return false;
	}
	// A lost single player mission offers load and quit. Otherwise multiplayer offers continue and
	// quit whatever the result, a single player success offers continue alone, and once the player
	// has won the whole game it offers quit alone.
	if (!result && !bMultiPlayer)
	{
		addResultButton(IDMISSIONRES_LOAD, 15, _("Load Saved Game"));
		addResultButton(IDMISSIONRES_QUIT, 35, _("Quit To Main Menu"));
	}
	else
	{
		if (!hasPlayerWon() || bMultiPlayer)
		{
			addResultButton(IDMISSIONRES_CONTINUE, 15, _("Continue Game"));
		}
		if (bMultiPlayer || hasPlayerWon())
		{
			addResultButton(IDMISSIONRES_QUIT, 35, _("Quit To Main Menu"));
		}
	}
	intMode = INT_MISSION_RESULT;
	missionResultScreenUp = true;
	// The sound follows the title: a success that is not announced stays silent too.
	if (result && showSuccess)
	{
		audio_EnqueueTrack(TRACK_MISSION_SUCCESS);
	}
	return true;
}

// Does nothing more than set the cursor until the load/save dialog is up, has finished and has
// returned a file name; an empty name means nothing was chosen.
void intRunMissionResult()
{
	vxSetCursor(CURSOR_DEFAULT);
	// The interface's own dialog step runs first in the frame and starts what it reports; a save chosen in this
	// step is written here as a save of the mission's end, a load left to the interface.
	if (!bLoadSaveDialogUp || !processLoadSaveScreen(false) || sRequestResult.empty())
	{
		return;
	}
	debug(LOG_SAVE, "Returned %s", sRequestResult.c_str());
	// The name may be that of a file picked for loading. Without this return, the save below would
	// write over it.
	if (bLoadRequested || bReplayLoadRequested)
	{
		return;
	}
	if (saveGame(sRequestResult.c_str(), GTYPE_SAVE_START, false))
	{
		addConsoleMessage(std::string(_("GAME SAVED :")) + saveGameDisplayName(sRequestResult.c_str()),
		                  CONSOLE_JUSTIFY_LEFT, CONSOLE_NOTICE);
	}
	else
	{
		addConsoleMessage(_("Could not save game!"), CONSOLE_JUSTIFY_LEFT, CONSOLE_NOTICE);
		// Removes whatever the failed write left under that name, so that it is not offered later
		// as a save.
		deleteSaveGame_classic(sRequestResult.c_str());
	}
}

void intProcessMissionResult(uint32_t id)
{
	switch (id)
	{
	case IDMISSIONRES_CONTINUE:
		// The dialog may still be open over the result screen, so it is closed before the next
		// mission is launched.
		if (bLoadSaveDialogUp)
		{
			closeLoadSaveScreen(true);
		}
		// For other mission types nothing is launched from here, and the click only takes the
		// buttons away.
		if (nextMissionType == LDS_CAMSTART || nextMissionType == LDS_EXPAND || nextMissionType == LDS_BETWEEN ||
		    nextMissionType == LDS_EXPAND_LIMBO)
		{
			launchMission();
		}
		// With the button box gone, Continue cannot be clicked a second time. Single player leaves
		// the title and backdrop to intCloseMissionResult(), while multiplayer calls it at once.
		widgDelete(psWScreen, IDMISSIONRES_FORM);
		if (bMultiPlayer)
		{
			intCloseMissionResult();
		}
		break;
	case IDMISSIONRES_LOAD:
		addLoadSave(LOADSAVE_CAMPAIGN_LOAD_RESULT, _("Load Saved Game"));
		break;
	default:
		break;
	}
}

// May be called with no result screen up: leftover widgets, the dump request and the music are
// cleared in any case. The flag then stops a call, or a repeated one, from resuming time that this
// screen did not stop.
void intCloseMissionResult()
{
	deleteResultWidgets();
	screenClearDumpRequest();
	cdAudio_Stop();
	if (!missionResultScreenUp)
	{
		return;
	}
	missionResultScreenUp = false;
	intMode = INT_NORMAL;
	if (!bMultiPlayer)
	{
		// Undone in the reverse order of the build, which stopped the time first and then set the
		// pauses.
		setAllSubPauses(false);
		resumeGameTime();
	}
	intAddReticule();
	intShowPowerBar();
	intShowGroupsBar();
}

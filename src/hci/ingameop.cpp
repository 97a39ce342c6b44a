// The in-game options menu and the host-quit popup. The quit buttons (10504, 10515) are acted on by the game loop,
// which closes the game after the menu has closed.
#include "src/hci/ingameop.h"

#include <algorithm>

#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/replay.h"
#include "lib/sdl/cursors.h"
#include "lib/sound/audio.h"
#include "lib/widget/screen.h"
#include "src/hci/hci.h"
#include "src/hci/hcisettings.h"
#include "src/hci/interfaceflags.h"
#include "src/hci/intforms.h"
#include "src/hci/reticule.h"
#include "src/input/keybind.h"
#include "src/main/loop.h"
#include "src/hci/missiontimer.h"
#include "src/multiplay/multiplay.h"
#include "src/screens/guidetopics.h"
#include "src/screens/ingameoptions.h"
#include "src/screens/loadsavedialog.h"
#include "src/screens/netpregamescreen/netpregamescreen.h"
#include "src/titleui/frontend.h"
#include "src/titleui/frontendwidgets.h"
#include "src/titleui/options/optionsforms.h"

// Builds the in-game menu as a form of text buttons on psWScreen and swaps it for a quit question
// or the host's quit choice when needed. Clicks arrive in intProcessInGameOptions by button id,
// and nearly every path out goes through closeInGameOptions, which restores the interface mode,
// the pause state and the reticule buttons. The screens reuse the form id INTINGAMEOP, so the old
// form has to be deleted before the next is added. The popup for a departed host is a separate
// form with its own flag.
bool InGameOpUp = false;
bool isInGamePopupUp = false;

namespace
{
// While this is set, intProcessInGameOptions accepts just the two answers of the quit question.
// Each path that closes or reopens the menu clears it.
bool confirmQuitShown = false;

// bMultiPlayer alone isn't enough: it is also set in a skirmish without network communication,
// which may still load and save.
bool networkedGame()
{
	return bMultiPlayer && NetPlay.bComms;
}

bool thisPlayerIsHost()
{
	return NetPlay.isHost;
}

void deleteWidget(uint32_t id)
{
	if (psWScreen)
		widgDelete(psWScreen, id);
}

WIDGET *findWidget(uint32_t id)
{
	return psWScreen ? widgGetFromID(psWScreen, id) : nullptr;
}

// Needs psWScreen to exist. The layout is kept as a function because positions depend on the
// screen size.
std::shared_ptr<IntFormAnimated> addForm(uint32_t id, bool animate, std::function<void(WIDGET *)> layout)
{
	auto form = std::make_shared<IntFormAnimated>(animate);
	form->id = id;
	psWScreen->psForm->attach(form);
	form->setCalcLayout([layout](WIDGET *widget) { layout(widget); });
	return form;
}

// The menu of n rows, centred horizontally and 10 pixels below the centre.
void menuLayout(WIDGET *form, int rows, int left, int width)
{
	const int height = 17 * rows + 20;
	// The first two terms come to half the screen height plus 10. On a screen 480 high, 3 rows
	// give a height of 71 and a top of 10 + 240 - 35 = 215.
	const int top = (widgScreenHeight() - 460) / 2 + 240 - height / 2;
	form->setGeometry({left, top, left + width, top + height});
}

// Offsets count from the left edge of a 640-wide band centred on the screen. A menu 150 wide at
// offset 245 is thus centred, as 245 + 75 = 320.
int bandLeft(int offset)
{
	return (widgScreenWidth() - 640) / 2 + offset;
}

void addWarningLabel(uint32_t formId, int x0, int y0, int x1, int y1, const std::string &text)
{
	W_LABINIT label;
	label.formID = formId;
	label.x = int16_t(x0);
	label.y = int16_t(y0);
	label.width = uint16_t(x1 - x0);
	label.height = uint16_t(y1 - y0);
	label.style = WLAB_ALIGNCENTRE;
	label.fontID = font_medium;
	label.text = VxString::fromUtf8(text);
	// The label has no id of its own: it is attached to its form directly, since adding it through the screen by
	// id 0 meets the root form's id and is refused.
	WIDGET *form = findWidget(formId);
	if (form == nullptr)
		return;
	auto added = std::make_shared<W_LABEL>(&label);
	added->fontColour = pal_Colours[9];
	form->attach(added);
}

void addHostQuitOptions()
{
	deleteWidget(INTINGAMEPOPUP);
	deleteWidget(INTINGAMEOP);
	// The menu form goes in before the popup because the popup's layout looks up the menu's top
	// edge. The warning is 26 high and ends 20 above the menu.
	addForm(INTINGAMEOP, true,
	        [](WIDGET *form)
	        {
		        const int left = bandLeft(245), top = (widgScreenHeight() - 460) / 2 + 208;
		        form->setGeometry({left, top, left + 150, top + 65});
	        });
	addIGTextButton(INTINGAMEOP_RESUME, 5, 20, 140, _("Resume Game"));
	addIGTextButton(INTINGAMEOP_QUIT_CONFIRM, 5, 40, 140, _("Host Quit"));
	addForm(INTINGAMEPOPUP, true,
	        [](WIDGET *form)
	        {
		        const int left = (widgScreenWidth() - 600) / 2;
		        WIDGET *menu = findWidget(INTINGAMEOP);
		        const int menuTop = menu ? menu->y() : (widgScreenHeight() - 460) / 2 + 208;
		        form->setGeometry({left, menuTop - 46, left + 600, menuTop - 20});
	        });
	addWarningLabel(INTINGAMEPOPUP, 0, 0, 600, 26, _("WARNING: You're the host. If you quit, the game ends for everyone!"));
}

void startInGameConfirmQuit()
{
	// Both screens use the same id, so the menu must go before the question is added.
	deleteWidget(INTINGAMEOP);
	const bool shortWarning = networkedGame() || NETisReplayPlayback();
	const std::string question =
	    shortWarning ? _("Warning: Are you sure?") : _("Warning: Are you sure? Any unsaved progress will be lost.");
	// The box is 400 wide with rows of 385 unless its question needs more: the long question in the medium font is
	// wider than that, and a translation may be longer still, so a fixed box would draw the question past its frame.
	// A wider box keeps the same centre, and its rows (the question and both buttons) widen with it. Measured at each
	// layout, since the text's width follows the scale.
	addForm(INTINGAMEOP, true,
	        [question](WIDGET *form)
	        {
		        // A text 420 wide gives rows of 430 and a box of 445, which starts 222 left of the
		        // centre. The 15 extra pixels are the margins, 10 on the left and 5 on the right.
		        const int rowWidth = std::max(385, widgTextWidth(question, font_medium) + 10);
		        const int width = rowWidth + 15;
		        menuLayout(form, 3, bandLeft(120) + 200 - width / 2, width);
		        // Only x and width change here; the rows keep the y and height they were added
		        // with.
		        for (const auto &row : form->children())
			        row->setGeometry(10, row->y(), rowWidth, row->height());
	        });
	addWarningLabel(INTINGAMEOP, 10, 10, 395, 25, question);
	addIGTextButton(INTINGAMEOP_QUIT_CONFIRM, 10, 27, 385, _("Confirm"));
	addIGTextButton(INTINGAMEOP_GO_BACK, 10, 44, 385, _("Back"));
	// The layout ran when the form was attached, before its rows were there.
	if (WIDGET *form = findWidget(INTINGAMEOP))
		form->callCalcLayout();
	confirmQuitShown = true;
}

void reopenMenu()
{
	confirmQuitShown = false;
	if (thisPlayerIsHost())
		deleteWidget(INTINGAMEPOPUP);
	// _intAddInGameOptions works as a toggle: if it still found this form, it would close the menu
	// instead of opening it.
	deleteWidget(INTINGAMEOP);
	InGameOpUp = false;
	_intAddInGameOptions();
}

// The options browser over the running game; the unit-groups bar comes back when it closes.
void startIGOptionsMenu()
{
	closeInGameOptions(false, false);
	openInGameOptionsOverlay(psWScreen, createOptionsBrowser(true, nullptr), [] { intShowGroupSelectionMenu(); });
}

void openLoadSave(uint32_t id)
{
	// The menu is deleted at once, without its closing animation, before the dialog is added. The
	// mission timers stay removed.
	closeInGameOptions(true, false);
	switch (id)
	{
	case INTINGAMEOP_LOAD_MISSION:
		addLoadSave(LOADSAVE_CAMPAIGN_LOAD_GAME, _("Load Campaign Saved Game"));
		break;
	case INTINGAMEOP_LOAD_SKIRMISH:
		addLoadSave(LOADSAVE_SKIRMISH_LOAD_GAME, _("Load Skirmish Saved Game"));
		break;
	case INTINGAMEOP_SAVE_MISSION:
		addLoadSave(LOADSAVE_CAMPAIGN_SAVE_GAME, _("Save Campaign Game"));
		break;
	// Of the four ids that intProcessInGameOptions passes on, only INTINGAMEOP_SAVE_SKIRMISH gets
	// here.
	default:
		addLoadSave(LOADSAVE_SKIRMISH_SAVE_GAME, _("Save Skirmish Game"));
		break;
	}
}
} // namespace

// The button always goes into the form INTINGAMEOP, so that form must be attached first. Position
// and size are relative to it.
void addIGTextButton(uint32_t id, int x, int y, int width, const std::string &text)
{
	W_BUTINIT init;
	init.formID = INTINGAMEOP;
	init.id = id;
	init.x = int16_t(x);
	init.y = int16_t(y);
	init.width = uint16_t(width);
	init.height = 15;
	init.style = WBUT_CENTRE_TEXT;
	init.FontID = font_regular;
	init.pText = text;
	init.displayFunction = displayTextOption;
	// Each button owns its text cache, which deleteTextCache releases when the button is deleted.
	init.userData = newTextCache(DisplayTextOptionCache::OverflowBehavior::None);
	init.onDelete = deleteTextCache;
	widgAddButton(psWScreen, &init);
}

bool _intAddInGameOptions()
{
	audio_StopAllSamples();
	intRemoveMissionTimers();
	widgSetInputEnabled(true);
	if (!psWScreen)
		return true;
	// A menu form that is still there closes, even one already playing its closing animation: the call is a toggle.
	if (findWidget(INTINGAMEOP) != nullptr)
	{
		closeInGameOptions(false, true);
		return true;
	}
	intSetReticuleButtonsEnabled(false);
	// togglePauseMode flips the state, so the check is needed to keep an already paused game from
	// being resumed.
	if (!isGamePaused())
		togglePauseMode();

	auto form = std::make_shared<IntFormAnimated>(true);
	form->id = INTINGAMEOP;
	// The form is attached before its rows because each button finds it by id.
	psWScreen->psForm->attach(form);
	int row = 1;
	auto addRow = [&row](uint32_t id, const char *text)
	{
		// Rows are 17 apart and 15 high: row 1 is at y 10, row 2 at 27, row 5 at 78. With 5 rows
		// the form is 105 high, which leaves 12 pixels below the last one.
		addIGTextButton(id, 5, 17 * row - 7, 140, text);
		++row;
	};
	addRow(INTINGAMEOP_RESUME, _("Resume Game"));
	if (guideHasTopics())
		addRow(INTINGAMEOP_OPEN_GAMEGUIDE, _("View Guide"));
	addRow(INTINGAMEOP_OPTIONS, _("Options"));
	// Loading and saving are left out of networked games, the tutorial and replays. Since
	// networked games are excluded here, bMultiPlayer below means a skirmish.
	if (!networkedGame() && !bInTutorial && !NETisReplayPlayback())
	{
		if (bMultiPlayer)
		{
			addRow(INTINGAMEOP_LOAD_SKIRMISH, _("Load Game"));
			addRow(INTINGAMEOP_SAVE_SKIRMISH, _("Save Game"));
		}
		else
		{
			addRow(INTINGAMEOP_LOAD_MISSION, _("Load Game"));
			if (!campaignTweakAutosavesOnly())
				addRow(INTINGAMEOP_SAVE_MISSION, _("Save Game"));
		}
	}
	// The id decides what the click does: INTINGAMEOP_HOSTQUIT opens the host's quit choice first,
	// while INTINGAMEOP_QUIT_CONFIRM quits without asking.
	if (networkedGame() && thisPlayerIsHost())
		addRow(hostQuitConfirmation ? INTINGAMEOP_HOSTQUIT : INTINGAMEOP_QUIT_CONFIRM, _("Host Quit"));
	else
		addRow(INTINGAMEOP_QUIT, _("Quit"));
	// The layout copies the final count, because it can run again after this function and its row
	// counter are gone.
	const int rows = row - 1;
	form->setCalcLayout([rows](WIDGET *widget) { menuLayout(widget, rows, bandLeft(245), 150); });
	intMode = INT_OPTIONS;
	InGameOpUp = true;
	vxSetCursor(CURSOR_DEFAULT);
	return true;
}

void intProcessInGameOptions(uint32_t id)
{
	// The question comes first because INTINGAMEOP_QUIT_CONFIRM is also handled below, where it
	// closes the menu differently. Other ids are dropped while the question is up.
	if (confirmQuitShown)
	{
		if (id == INTINGAMEOP_QUIT_CONFIRM)
			closeInGameOptions(true, true);
		else if (id == INTINGAMEOP_GO_BACK)
			reopenMenu();
		return;
	}
	switch (id)
	{
	case INTINGAMEOP_HOSTQUIT:
		addHostQuitOptions();
		break;
	case INTINGAMEOP_QUIT:
		startInGameConfirmQuit();
		break;
	// Reached from the host's quit choice, from a host row without confirmation, or from the
	// popup. This only closes the forms; the quitting itself is left to the game loop.
	case INTINGAMEOP_QUIT_CONFIRM:
	case INTINGAMEOP_POPUP_QUIT:
		closeInGameOptions(false, false);
		break;
	case INTINGAMEOP_RESUME:
		closeInGameOptions(false, true);
		break;
	case INTINGAMEOP_GO_BACK:
		reopenMenu();
		break;
	case INTINGAMEOP_LOAD_MISSION:
	case INTINGAMEOP_LOAD_SKIRMISH:
	case INTINGAMEOP_SAVE_MISSION:
	case INTINGAMEOP_SAVE_SKIRMISH:
		openLoadSave(id);
		break;
	case INTINGAMEOP_OPTIONS:
		startIGOptionsMenu();
		break;
	case INTINGAMEOP_OPEN_GAMEGUIDE:
		closeInGameOptions(false, false);
		showGameGuide([] {}, true);
		break;
	default:
		break;
	}
}

// With deleteAtOnce the menu form is gone on return; otherwise it plays its closing animation and
// can still be found by id for a while. A caller that passes false for rebuildMissionTimers leaves
// the timers removed.
bool closeInGameOptions(bool deleteAtOnce, bool rebuildMissionTimers)
{
	confirmQuitShown = false;
	if (thisPlayerIsHost())
		deleteWidget(INTINGAMEPOPUP);
	if (deleteAtOnce)
	{
		deleteWidget(INTINGAMEOP);
		InGameOpUp = false;
	}
	else
	{
		for (uint32_t id : {uint32_t(INTINGAMEPOPUP), uint32_t(INTINGAMEOP_POPUP_QUIT), uint32_t(INTINGAMEOP),
		                    uint32_t(INTINGAMEOP_QUIT_CONFIRM)})
		{
			// The cast gives null for an id that isn't found or isn't an animated form, so those
			// are skipped.
			if (auto *form = dynamic_cast<IntFormAnimated *>(findWidget(id)))
			{
				// A form already closing isn't told to close again, but its flag is still cleared.
				if (!form->isClosing())
					form->closeAnimateDelete();
				if (id == INTINGAMEPOPUP)
					isInGamePopupUp = false;
				else if (id == INTINGAMEOP)
					InGameOpUp = false;
			}
		}
	}
	intMode = INT_NORMAL;
	if (isGamePaused())
		togglePauseMode();
	intSetReticuleButtonsEnabled(true);
	if (rebuildMissionTimers)
		intRebuildMissionTimers();
	intShowGroupSelectionMenu();
	return true;
}

// Unlike closeInGameOptions, this has no animation, always rebuilds the mission timers and doesn't
// bring up the unit-groups bar.
void removeInGameOptions()
{
	// As closing does: a quit confirmation left shown would take the next menu's clicks for its own.
	confirmQuitShown = false;
	if (thisPlayerIsHost())
		deleteWidget(INTINGAMEPOPUP);
	deleteWidget(INTINGAMEOP);
	InGameOpUp = false;
	intMode = INT_NORMAL;
	if (isGamePaused())
		togglePauseMode();
	intSetReticuleButtonsEnabled(true);
	intRebuildMissionTimers();
}

void reopenInGameOptions()
{
	reopenMenu();
}

void intAddInGamePopup()
{
	intRemoveMissionTimers();
	widgSetInputEnabled(true);
	intResetInterface(false, false);
	// A repeated call stops here, so a popup that is already up isn't added twice.
	if (isInGamePopupUp || !psWScreen)
		return;
	// Closing the menu also resumes a paused game and sets INT_NORMAL. The pause and INT_HOST_QUIT
	// therefore have to come after it, or they would be undone.
	closeInGameOptions(false, false);
	audio_StopAllSamples();
	if (!isGamePaused())
		togglePauseMode();
	auto form = std::make_shared<IntFormAnimated>(true);
	form->id = INTINGAMEPOPUP;
	psWScreen->psForm->attach(form);
	form->setCalcLayout(
	    [](WIDGET *widget)
	    {
		    const int left = bandLeft(20), top = (widgScreenHeight() - 460) / 2 + 160;
		    widget->setGeometry({left, top, left + 600, top + 160});
	    });
	// All three lines are buttons so that they share one look, but only INTINGAMEOP_POPUP_QUIT has
	// a case in intProcessInGameOptions; clicks on the two messages do nothing there.
	auto addLine = [](uint32_t id, int y, const char *text)
	{
		W_BUTINIT init;
		init.formID = INTINGAMEPOPUP;
		init.id = id;
		init.x = 0;
		init.y = int16_t(y);
		init.width = 600;
		init.height = 10;
		init.style = WBUT_CENTRE_TEXT;
		init.FontID = font_large;
		init.pText = text;
		init.displayFunction = displayTextOption;
		init.userData = newTextCache(DisplayTextOptionCache::OverflowBehavior::None);
		init.onDelete = deleteTextCache;
		widgAddButton(psWScreen, &init);
	};
	addLine(INTINGAMEOP_POPUP_MSG3, 20, _("Host has quit the game!"));
	addLine(INTINGAMEOP_POPUP_MSG2, 60, _("The game can't continue without the host."));
	addLine(INTINGAMEOP_POPUP_QUIT, 124, _("-->  QUIT  <--"));
	intMode = INT_HOST_QUIT;
	isInGamePopupUp = true;
	closeGameStartOverlayScreen();
}

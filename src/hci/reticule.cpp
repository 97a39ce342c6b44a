// The reticule buttons, their records set by the rules script, their drawing and flashing; the power bar.
#include "reticule.h"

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
#include "src/script/scriptevents.h"
#include "src/hci/hci.h"
#include "src/hci/intelscreen.h"
#include "src/hci/intforms.h"
#include "src/hci/objects_stats.h"
#include "src/hci/optionsbutton.h"
#include "src/hci/powerbar.h"
#include "src/main/loop.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/multiplaydefs.h"
#include "src/stats/power.h"
#include "src/stats/research.h"
#include "src/stats/researchcontrol.h"
#include "src/structure/structuredef.h"

#include <cmath>

// Keeps one fixed record per button, whose tip, images and callback outlive the widgets:
// setReticuleStats may fill a record before or after intAddReticule builds the form, and
// intRemoveReticule drops just the widget pointers. Drawing reads the record by the index stored
// in the widget, while calls that arrive with a widget id first translate it through
// ReticuleEnabled. A press leads to intShowReticuleWidget, which opens the panel and then runs the
// record's callback. The research count feeds the flashing of its button, and the power bar is a
// separate widget attached to the same screen form.
RETBUTSTATS reticuleButtonStates[NUMRETBUTS];
// The position in this table is the button index used for reticuleButtonStates, reticulePositions
// and the switch in intShowReticuleWidget, so the rows must keep this order.
RETICULE_ENABLED ReticuleEnabled[NUMRETBUTS] = {
    {IDINT_RET_CLOSE, false},     {IDINT_RET_MANUFACTURE, false},  {IDINT_RET_RESEARCH, false},
    {IDINT_RET_BUILD, false},     {IDINT_RET_DESIGN, false},       {IDINT_RET_INTELLIGENCE, false},
    {IDINT_RET_COMMANDERS, false}};
bool reticuleUp = false;
bool missionResultScreenUp = false;

namespace
{
// Left and top offset of each button inside the reticule form, by button index; button 0 sits in
// the middle and the other six surround it.
constexpr int reticulePositions[NUMRETBUTS][2] = {{43, 47}, {47, 15}, {81, 33}, {81, 69}, {47, 87}, {13, 69}, {13, 33}};

// Translates a widget id to a button index, or -1 when no button has that id; callers must test
// for -1 before indexing.
int indexOfWidget(uint32_t widgetId)
{
	for (int i = 0; i < NUMRETBUTS; ++i)
	{
		if (ReticuleEnabled[i].id == widgetId)
		{
			return i;
		}
	}
	return -1;
}

// An empty or unknown image name draws nothing, so names coming from the rules script need no
// check by the callers.
void drawNamed(const std::string &name, int x, int y, int w, int h)
{
	if (!name.empty() && iV_GetImage(name) != nullptr)
	{
		iV_DrawImage2(name, float(x), float(y), float(w), float(h));
	}
}

} // namespace

void setReticuleButtonDimensions(W_BUTTON &button, const std::string &filename)
{
	const AtlasImageDef *image = nullptr;
	if (filename.empty())
	{
		// The grey picture is addressed by number, so the atlas must be loaded and longer than
		// that index before it is read.
		ASSERT_OR_RETURN(, IntImages && IntImages->imageDefs.size() > IMAGE_RETICULE_GREY,
		                 "IMAGE_RETICULE_GREY isn't in IntImages?");
		image = &IntImages->imageDefs[IMAGE_RETICULE_GREY];
	}
	else
	{
		image = iV_GetImage(filename);
	}
	// An unknown picture name leaves the button with its earlier size and hit test.
	if (image == nullptr)
	{
		return;
	}
	button.setGeometry(button.x(), button.y(), image->ImageWidth / 2, image->ImageHeight / 2);
	// The point is scaled so that the ellipse becomes a unit circle. For a 50 by 56 picture the
	// button is 25 by 28 and the radii are 12.5 and 14: a corner gives 1 + 1 = 2 and is refused,
	// the middle of an edge gives 1 and is accepted.
	button.setCustomHitTest(
	    [](const WIDGET *widget, int px, int py)
	    {
		    const float rx = widget->width() / 2.f, ry = widget->height() / 2.f;
		    // A widget without area has no inside, and the test also prevents a division by zero
		    // below.
		    if (rx <= 0 || ry <= 0)
		    {
			    return false;
		    }
		    const float cx = widget->x() + rx, cy = widget->y() + ry;
		    const float dx = (px - cx) / rx, dy = (py - cy) / ry;
		    return dx * dx + dy * dy <= 1.f;
	    });
}

// Replaces the whole record and resets its press and flash state. Without a live button the
// enabled flag stays false, and the stored values are used when intAddReticule creates the widget.
void setReticuleStats(int buttonId, const std::string &tip, const std::string &filename,
                      const std::string &filenameDown, const std::function<void(int)> &callback)
{
	ASSERT_OR_RETURN(, buttonId >= 0 && buttonId < NUMRETBUTS, "Invalid ButId: %d", buttonId);
	RETBUTSTATS &record = reticuleButtonStates[buttonId];
	record.tip = tip;
	record.filename = filename;
	record.filenameDown = filenameDown;
	record.callback = callback;
	record.downTime = 0;
	record.flashing = false;
	ReticuleEnabled[buttonId].enabled = false;
	if (record.button)
	{
		setReticuleButtonDimensions(*record.button, filename);
		if (!tip.empty())
		{
			record.button->setTip(tip);
		}
		if (!filename.empty())
		{
			ReticuleEnabled[buttonId].enabled = true;
			// Clears the disabled state that drawing sets on a button without an image; otherwise
			// the button would stay grey after receiving one.
			record.button->setState(0);
		}
	}
}

std::optional<std::string> getReticuleButtonDisplayFilename(int buttonId)
{
	ASSERT_OR_RETURN(std::nullopt, buttonId >= 0 && buttonId < NUMRETBUTS, "Invalid ButId: %d", buttonId);
	return reticuleButtonStates[buttonId].filename;
}

bool intAddReticule()
{
	// Runs before the early return, so the options button is requested even when the reticule is
	// already up.
	intAddInGameOptionsButton();
	if (reticuleUp || !psWScreen)
	{
		return true;
	}
	auto form = std::make_shared<IntFormAnimated>(false);
	form->id = IDINT_RETICULE_FORM;
	psWScreen->psForm->attach(form);
	form->setCalcLayout(
	    [](WIDGET *widget)
	    {
		    const int h = widgScreenHeight();
		    widget->setGeometry({6, h - 136, 138, h - 4});
	    });
	// Builds the widgets from the stored records. The 25 by 28 size holds only if
	// setReticuleButtonDimensions finds no picture to measure.
	for (int i = 0; i < NUMRETBUTS; ++i)
	{
		RETBUTSTATS &record = reticuleButtonStates[i];
		record.downTime = 0;
		record.flashing = false;
		W_BUTINIT init;
		init.id = ReticuleEnabled[i].id;
		init.style = WBUT_ACCEPT_SECONDARY;
		init.x = static_cast<int16_t>(reticulePositions[i][0]);
		init.y = static_cast<int16_t>(reticulePositions[i][1]);
		init.width = 25;
		init.height = 28;
		init.pTip = record.tip;
		auto button = std::make_shared<W_BUTTON>(&init);
		button->displayFunction = intDisplayReticuleButton;
		// The button index travels in the pointer itself, not as an address;
		// intDisplayReticuleButton casts it back and checks its range.
		button->userData = reinterpret_cast<void *>(static_cast<intptr_t>(i));
		form->attach(button);
		record.button = button;
		setReticuleButtonDimensions(*button, record.filename);
	}
	reticuleUp = true;
	return true;
}

void intRemoveReticule()
{
	if (!reticuleUp)
	{
		return;
	}
	if (psWScreen && widgGetFromID(psWScreen, IDINT_RETICULE_FORM))
	{
		widgDelete(psWScreen, IDINT_RETICULE_FORM);
	}
	// The records share ownership of the buttons, so these pointers must be released too or the
	// widgets would outlive the deleted form.
	for (RETBUTSTATS &record : reticuleButtonStates)
	{
		record.button.reset();
	}
	reticuleUp = false;
}

void intDisplayReticuleButton(WIDGET *widget, int xOffset, int yOffset)
{
	ASSERT_OR_RETURN(, widget->type == WIDG_BUTTON, "Not a button");
	auto *button = static_cast<W_BUTTON *>(widget);
	const int x = xOffset + widget->x(), y = yOffset + widget->y(), w = widget->width(), h = widget->height();
	const int index = static_cast<int>(reinterpret_cast<intptr_t>(widget->userData));
	if (index < 0 || index >= NUMRETBUTS)
	{
		return;
	}
	RETBUTSTATS &record = reticuleButtonStates[index];
	const int enabledIndex = indexOfWidget(widget->id);
	const bool enabled = enabledIndex >= 0 && ReticuleEnabled[enabledIndex].enabled;
	unsigned state = button->getState();
	// A missing image turns into the widget's disabled state at draw time, and the state is read
	// again so this same frame already shows it.
	if ((state & WBUT_DISABLED) == 0 && record.filename.empty())
	{
		button->setState(WBUT_DISABLED);
		state = button->getState();
	}
	if (state & WBUT_DISABLED)
	{
		drawNamed(index == 0 ? record.filenameDown : "image_reticule_grey.png", x, y, w, h);
		return;
	}
	const bool paused = isGamePaused();
	if ((state & (WBUT_CLICKLOCK | WBUT_PRESSED)) && enabled && !paused)
	{
		// The first pressed frame shows the general pressed picture, later frames the button's
		// own, because downTime rises after drawing. Button 0 uses its own picture from the first
		// frame.
		drawNamed(record.downTime > 0 || index == 0 ? record.filenameDown : "image_reticule_butdown.png", x, y, w, h);
		++record.downTime;
		// Pressing the button ends its flashing.
		record.flashing = false;
	}
	else if (!record.flashing || paused)
	{
		// While the game is paused a flashing button shows its normal image but keeps the flag, so
		// it resumes flashing afterwards.
		drawNamed(record.filename, x, y, w, h);
		record.downTime = 0;
	}
	else
	{
		// The image changes every 250 ms of real time: at 600 ms the quotient is 2 and the normal
		// image shows, at 800 ms it is 3 and the pressed one does.
		drawNamed((realTime / 250) % 2 ? record.filenameDown : record.filename, x, y, w, h);
	}
	if ((state & WBUT_HOVER) && enabled && !paused)
	{
		drawNamed(index == 0 ? "image_cancel_hilight.png" : "image_reticule_hilight.png", x - 1, y - 1, w + 2, h + 2);
	}
}

void intSetReticuleButtonsEnabled(bool enable)
{
	for (int i = 0; i < NUMRETBUTS; ++i)
	{
		RETBUTSTATS &record = reticuleButtonStates[i];
		// Buttons without an image are skipped, so enabling all of them cannot make an unusable
		// one pressable.
		if (record.filename.empty())
		{
			continue;
		}
		ReticuleEnabled[i].enabled = enable;
		if (record.button)
		{
			if (enable)
			{
				record.button->unlock();
			}
			else
			{
				// The lock bit is added to the current state, which keeps a click lock or other
				// bits already set.
				record.button->setState(record.button->getState() | WBUT_LOCK);
			}
		}
	}
}

bool intIsReticuleButtonEnabled(uint32_t widgetId)
{
	const int index = indexOfWidget(widgetId);
	return index >= 0 && ReticuleEnabled[index].enabled;
}

void flashReticuleButton(uint32_t widgetId)
{
	const int index = indexOfWidget(widgetId);
	if (index >= 0 && psWScreen && widgGetFromID(psWScreen, widgetId))
	{
		reticuleButtonStates[index].flashing = true;
	}
}

void stopReticuleButtonFlash(uint32_t widgetId)
{
	const int index = indexOfWidget(widgetId);
	if (index >= 0)
	{
		reticuleButtonStates[index].flashing = false;
		reticuleButtonStates[index].flashCounter = 0;
	}
}

void intShowReticuleWidget(int buttonId)
{
	ASSERT_OR_RETURN(, buttonId >= 0 && buttonId < NUMRETBUTS, "Invalid ButId: %d", buttonId);
	const uint32_t id = ReticuleEnabled[buttonId].id;
	switch (buttonId)
	{
	case 1:
	case 2:
	case 3:
	case 6:
		if (psWScreen && widgGetFromID(psWScreen, id))
		{
			// The button is locked down before its controller is installed, and just for the
			// panels that use a controller.
			widgSetButtonState(psWScreen, id, WBUT_CLICKLOCK);
		}
		setController(buttonId == 1   ? makeManufactureController()
		              : buttonId == 2 ? makeResearchController()
		              : buttonId == 3 ? makeBuildController()
		                              : makeCommanderController());
		break;
	case 4:
		intOpenDesign();
		break;
	case 5:
		intOpenIntelligence();
		break;
	// Button 0 closes whatever is open and forgets the current message.
	default:
		intResetInterface(false, false);
		psCurrentMsg = nullptr;
		break;
	}
	const RETBUTSTATS &record = reticuleButtonStates[buttonId];
	if (record.callback)
	{
		record.callback(static_cast<int>(selectedPlayer));
	}
	if (buttonId == 4)
	{
		triggerEvent(TRIGGER_MENU_DESIGN);
	}
}

// Returns 0 unless at least one built facility is idle, so available topics alone do not count.
unsigned intGetResearchState()
{
	if (selectedPlayer >= MAX_PLAYERS)
	{
		return 0;
	}
	bool idle = false;
	if (StructureList *list = currentPlayerStructureList())
	{
		for (STRUCTURE *structure : *list)
		{
			if (!structure->pStructureType || structure->pStructureType->type != REF_RESEARCH ||
			    structure->status != STATUS_BUILT || !structure->pFunctionality)
			{
				continue;
			}
			const auto &record = structure->pFunctionality->researchFacility;
			const RESEARCH *topic = record.psSubject;
			// A facility still pointing at a finished topic counts as idle, as does one without a
			// topic; one on hold does not.
			const bool done = topic == nullptr ||
			                  (topic->index < playerResearchLists[selectedPlayer].size() &&
			                   (playerResearchLists[selectedPlayer][topic->index].ResearchStatus & RESEARCHED) != 0);
			if (done && record.timeStartHold == 0)
			{
				idle = true;
				break;
			}
		}
	}
	if (!idle)
	{
		return 0;
	}
	unsigned count = 0;
	// With five available topics, two of them started by an ally, the result is 3.
	for (uint16_t index : collectAvailableResearch(selectedPlayer, std::nullopt, 65535))
	{
		bool started = false;
		for (unsigned player = 0; player < MAX_PLAYERS && !started; ++player)
		{
			const bool allied = player == selectedPlayer || alliances[player][selectedPlayer] == ALLIANCE_FORMED;
			started = allied && index < playerResearchLists[player].size() &&
			          (playerResearchLists[player][index].ResearchStatus & STARTED_RESEARCH) != 0;
		}
		count += started ? 0 : 1;
	}
	return count;
}

// The caller passes the count taken before the change. A rise from 2 to 4 starts the flashing, a
// fall from 4 to 0 stops it, and a fall from 4 to 2 leaves it as it was.
void intUpdateResearchButtonFlash(unsigned previousCount)
{
	if (!psWScreen || !widgGetFromID(psWScreen, IDINT_RET_RESEARCH))
	{
		return;
	}
	const unsigned count = intGetResearchState();
	if (count > previousCount)
	{
		flashReticuleButton(IDINT_RET_RESEARCH);
	}
	else if (count == 0 && previousCount > 0)
	{
		stopReticuleButtonFlash(IDINT_RET_RESEARCH);
	}
}

bool intAddPower()
{
	ASSERT_OR_RETURN(false, psWScreen != nullptr, "%s should not be nullptr", "psWScreen");
	ASSERT_OR_RETURN(false, psWScreen->psForm != nullptr, "%s should not be nullptr", "psWScreen->psForm");
	W_BARINIT init;
	init.id = IDINT_POWER_BAR;
	init.style = 1;
	init.iRange = 9;
	init.sCol = pal_Colours[68];
	auto bar = makePowerBar(&init);
	bar->id = IDINT_POWER_BAR;
	psWScreen->psForm->attach(bar);
	bar->setCalcLayout(
	    [](WIDGET *widget)
	    {
		    const int w = widgScreenWidth(), h = widgScreenHeight();
		    // Places the bar relative to a 640 wide area centred on the screen. At width 1024, x
		    // is 192 + 144 = 336 and the bar runs from 339 to 647.
		    const int16_t x = static_cast<int16_t>((w - 640) / 2 + 144);
		    const int16_t y = static_cast<int16_t>(h - 15);
		    const bool hasImage = IntImages && !IntImages->imageDefs.empty();
		    ASSERT(hasImage, "Invalid image ID: %u", 0u);
		    const int imageHeight = hasImage ? IntImages->imageDefs[0].ImageHeight : 0;
		    widget->setGeometry({x + 3, y, x + 311, y + imageHeight});
	    });
	powerBarUp = true;
	return true;
}

void intShowPowerBar()
{
	if (!intSelectedPlayerIsSpectatorBounded() && psWScreen && widgGetFromID(psWScreen, IDINT_POWER_BAR))
	{
		widgReveal(psWScreen, IDINT_POWER_BAR);
	}
}

// With clear set, the powerBarUp flag is dropped even if the widget does not exist; without it the
// bar is merely hidden and the flag stays.
void intHidePowerBar(bool clear)
{
	if (clear)
	{
		powerBarUp = false;
	}
	if (psWScreen && widgGetFromID(psWScreen, IDINT_POWER_BAR))
	{
		widgHide(psWScreen, IDINT_POWER_BAR);
	}
}

void setReticuleButtonFlash(int button, bool flash)
{
	ASSERT_OR_RETURN(, button >= 0 && button < NUMRETBUTS, "Invalid reticule button %d", button);
	// Requests to stop are ignored here as well as requests to start.
	if (missionResultScreenUp)
	{
		return;
	}
	RETBUTSTATS &state = reticuleButtonStates[button];
	if (state.flashing != flash)
	{
		state.flashing = flash;
		state.flashCounter = 0;
	}
}

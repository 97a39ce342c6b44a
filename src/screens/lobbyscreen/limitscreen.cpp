// The structure limits screen of the lobby.
#include "src/screens/lobbyscreen/limitscreen.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/widget/listwidget.h"
#include "lib/widget/screen.h"
#include "lib/widget/slider.h"
#include "src/data/init.h"
#include "src/display/modelbuttons.h"
#include "src/hci/intforms.h"
#include "src/hci/multibutton.h"
#include "src/main/frontendstate.h"
#include "src/multiplay/limits.h"
#include "src/screens/lobbyscreen/lobbytitleui.h"
#include "src/multiplay/multioptions.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/roommessages.h"
#include "src/save/saveload.h"
#include "src/screens/screensize.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurestats.h"
#include "src/titleui/challenge.h"
#include "src/titleui/frontendwidgets.h"

#include <glm/vec3.hpp>

#include <algorithm>
#include <string>

namespace
{
constexpr uint32_t IDLIMITS_SIDETEXT = 20006;
constexpr uint32_t FRONTEND_BACKDROP_FORM = 20000;

// The two texts of a row: the kind's name and the limit shown.
struct LimitRowTexts
{
	VxText name;
	VxText value;
};

// The form with the id IDLIMITS has to be on the screen before this is called, because the button
// names its parent by that id alone.
void addLimitButton(uint32_t id, int x, uint16_t image, const char *tip)
{
	const auto *sheet = static_cast<const IMAGEFILE *>(frontEndImages);
	// An image number past the end of the sheet, or a sheet that is null, gives a 30 x 30 button
	// instead of an out-of-range lookup. With 184 images the last usable number is 183, so 184
	// takes the fallback.
	const bool known = sheet != nullptr && image < sheet->imageDefs.size();
	const int w = known ? int(iV_GetImageWidth(sheet, image)) : 30;
	const int h = known ? int(iV_GetImageHeight(sheet, image)) : 30;
	addMultiBut(frontendScreen(), IDLIMITS, id, x, 388, w, h, tip, image, image, image, 11);
}

// The cast gives null for a widget of another kind as well as for a missing one, so callers test
// one pointer for both cases.
W_SLIDER *limitSlider(uint32_t id)
{
	return dynamic_cast<W_SLIDER *>(widgGetFromID(frontendScreen(), id));
}
} // namespace

VxMultiLimitTitleUI::VxMultiLimitTitleUI(std::shared_ptr<VxMultiplayerOptionsTitleUI> parentLobby)
    : parent(std::move(parentLobby))
{
}

void VxMultiLimitTitleUI::returnToLobby()
{
	switchTitleUI(parent);
}

void VxMultiLimitTitleUI::start()
{
	addBackdrop();
	if (!limiterDataLoaded())
	{
		showLoadingScreen(true);
		const bool loaded = loadLimiterData();
		// The loading screen is taken down before the result is tested, so a failed load does not
		// leave it up over the lobby.
		hideLoadingScreen();
		if (!loaded)
		{
			debug(LOG_INFO, "Unable to load limiter_data during VxMultiLimitTitleUI start; returning...");
			returnToLobby();
			return;
		}
	}
	// In a challenge the limits are reset first and every control below except Accept is disabled:
	// the screen then only shows the limits, and Accept is the button that leads back.
	const bool challenge = challengeActive();
	if (challenge)
		resetLimits();

	const auto &screen = frontendScreen();
	auto backdrop = widgFormGetFromID(screen->psForm, FRONTEND_BACKDROP_FORM);
	if (!backdrop)
		return;
	addSideText(backdrop, IDLIMITS_SIDETEXT, 23, 30, _("LIMITS"));
	auto form = std::make_shared<IntFormAnimated>(false);
	form->id = IDLIMITS;
	backdrop->attach(form);
	form->setCalcLayout([](WIDGET *psWidget) { psWidget->setGeometry(25, 30, 605 - 25, 460 - 30); });

	addLimitButton(IDLIMITS_RETURN, 450, 34, _("Apply Defaults and Return To Previous Screen"));
	addLimitButton(IDLIMITS_OK, 490, 35, _("Accept Settings"));
	addLimitButton(IDLIMITS_FORCE, 90, 184, _("Force Limits at Start"));
	addLimitButton(IDLIMITS_FORCEOFF, 50, 185, _("Map Can Exceed Limits"));
	// Of the FORCE and FORCEOFF pair, the disabled button is the current choice: with bit 0x20 set
	// FORCE is disabled and FORCEOFF can be clicked, without it the reverse. run() reads the
	// choice back from that state.
	const bool forced = (ingame.flags & 0x20u) != 0;
	widgSetButtonState(screen, IDLIMITS_FORCE, challenge || forced ? unsigned(WBUT_DISABLED) : 0u);
	widgSetButtonState(screen, IDLIMITS_FORCEOFF, challenge || !forced ? unsigned(WBUT_DISABLED) : 0u);
	if (challenge)
		widgSetButtonState(screen, IDLIMITS_RETURN, WBUT_DISABLED);

	auto list = ListTabWidget::make();
	form->attach(list);
	list->setChildSize(480, 40);
	list->setChildSpacing(5, 5);
	list->setCalcLayout([](WIDGET *psWidget) { psWidget->setGeometry(50, 10, 530 - 50, 380 - 10); });
	// Each shown row takes two ids, its own and the next one for its slider: 22005 and 22006, then
	// 22007 and 22008. A skipped kind uses up no ids, so an id does not give the index into the
	// stats; userData2 carries it.
	uint32_t rowId = IDLIMITS_ENTRIES_START;
	for (size_t i = 0; i < asStructureStats.size(); ++i)
	{
		const STRUCTURE_STATS &kind = asStructureStats[i];
		if (kind.base.limit == uint32_t(-1))
			continue;
		auto row = std::make_shared<W_FORM>();
		row->id = rowId;
		row->displayFunction = displayStructureLimitRow;
		row->userData2 = uint32_t(i);
		row->userData = new LimitRowTexts();
		// The row holds its texts through an untyped pointer, so their deletion has to be hooked
		// up here or they would leak each time the screen is closed.
		row->setOnDelete(
		    [](WIDGET *owner)
		    {
			    delete static_cast<LimitRowTexts *>(owner->userData);
			    owner->userData = nullptr;
		    });
		list->addWidgetToLayout(row);
		W_SLIDER *slider =
		    addFrontEndSlider(rowId + 1, rowId, 290, 11, uint8_t(kind.maxLimit), uint8_t(kind.upgrade[0].limit));
		if (challenge && slider)
			slider->disable();
		rowId += 2;
	}
}

TITLECODE VxMultiLimitTitleUI::run()
{
	// The lobby's message handling is driven from here in each frame, since its own run() is not
	// the one being called while this screen is up.
	if (parent)
		parent->frontendMultiMessages(false);
	const auto &screen = frontendScreen();
	const auto &clicked = widgRunScreen(screen);
	const uint32_t id = clicked.empty() ? 0 : clicked.front()->id;
	const bool challenge = challengeActive();
	// A disabled button has a non-zero state, so this is true while FORCE is the chosen one. In a
	// challenge both buttons are disabled and the answer means nothing, which is why it is asked
	// only outside one.
	const auto forceChosen = [&screen]
	{
		auto *force = widgGetFromID(screen, IDLIMITS_FORCE);
		return force != nullptr && force->getState() != 0;
	};
	if (id == IDLIMITS_RETURN)
	{
		if (!challenge)
		{
			resetLimits();
			ingame.structureLimits.clear();
			if (forceChosen())
				ingame.flags &= ~0x20u;
			if (NetPlay.isHost)
				sendOptions();
		}
		returnToLobby();
		if (!challenge)
		{
			if (ingame.localOptionsReceived)
				sendRoomSystemMessage(_("Limits Reset To Default Values"));
			else
				postRoomSystemMessageLocally(_("Limits reset to default values"));
			clearAllReadyStatus(false, false);
		}
		return TITLECODE_RUNNING;
	}
	if (id == IDLIMITS_OK)
	{
		if (!challenge)
		{
			if (forceChosen())
				ingame.flags |= 0x20u;
			else
				ingame.flags &= ~0x20u;
			clearAllReadyStatus(false, false);
			createLimitSet();
		}
		returnToLobby();
		return TITLECODE_RUNNING;
	}
	if (id == IDLIMITS_FORCE)
	{
		widgSetButtonState(screen, IDLIMITS_FORCE, WBUT_DISABLED);
		widgSetButtonState(screen, IDLIMITS_FORCEOFF, 0);
	}
	else if (id == IDLIMITS_FORCEOFF)
	{
		widgSetButtonState(screen, IDLIMITS_FORCE, 0);
		widgSetButtonState(screen, IDLIMITS_FORCEOFF, WBUT_DISABLED);
	}
	else if (id > IDLIMITS_ENTRIES_START && id < IDLIMITS_ENTRIES_END && !challenge)
	{
		// A slider's id is its row's id plus one: slider 22008 belongs to row 22007, whose
		// userData2 is the index into the stats. A click on the row itself ends here too, but
		// limitSlider() gives null for it and nothing is changed.
		const WIDGET *row = widgGetFromID(screen, id - 1);
		const W_SLIDER *slider = limitSlider(id);
		if (row != nullptr && slider != nullptr && row->userData2 != 0 && row->userData2 < asStructureStats.size())
			asStructureStats[row->userData2].upgrade[0].limit = uint8_t(slider->pos);
	}
	widgDisplayScreen(screen);
	return TITLECODE_RUNNING;
}

void displayStructureLimitRow(WIDGET *widget, int xOffset, int yOffset)
{
	const int x = xOffset + widget->x(), y = yOffset + widget->y(), h = widget->height();
	drawFramedBox(x, y, widget->width(), h);
	const uint32_t index = widget->userData2;
	if (index >= asStructureStats.size())
		return;
	const STRUCTURE_STATS &kind = asStructureStats[index];
	// A base whose longer side is up to 128 is drawn at scale 55, and a larger one at 25, which
	// keeps big models small enough for the row.
	const int scale = std::max(kind.baseWidth, kind.baseBreadth) < 129 ? 55 : 25;
	pie_SetProjectionCentre(x + 35, y + h / 2 + 9);
	displayStructureStatButton(&kind, glm::ivec3(-15, int(graphicsTime / 45 % 360), 0), glm::ivec3(0, 0, 4000),
	                           scale);
	auto *texts = static_cast<LimitRowTexts *>(widget->userData);
	// The number is read from the slider at each draw, so it follows the knob without any message
	// from run().
	const W_SLIDER *slider = limitSlider(widget->id + 1);
	if (texts == nullptr || slider == nullptr)
		return;
	// gettext answers an empty message id with the header of the catalogue, so a kind without a
	// name must not be passed to it.
	texts->name.setText(VxString::fromUtf8(kind.name.empty() ? std::string() : std::string(_(kind.name.c_str()))),
	                    font_regular);
	texts->name.render(x + 80, y + h / 2 + 3, pal_Colours[16]);
	texts->value.setText(VxString::fromUtf8(std::to_string(unsigned(slider->pos))), font_regular);
	texts->value.render(x + 270, y + h / 2 + 3, pal_Colours[16]);
}

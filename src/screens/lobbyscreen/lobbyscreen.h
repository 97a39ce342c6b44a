// The lobby screen's widgets: slot tests, widget ids and the actions rows and choosers share.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

class VxMultiplayerOptionsTitleUI;
class WIDGET;
class W_SCREEN;
class W_FORM;
class W_BUTTON;

enum : uint32_t
{
	MULTIOP_BACK = 10102,
	MULTIOP_PLAYERS = 10231,
	MULTIOP_PLAYERS_TABS = 10232,
	MULTIOP_BLIND_WAITING_ROOM = 10233,
	MULTIOP_PNAME = 10253,
	MULTIOP_MAP_LABEL = 10254,
	MULTIOP_OPTIONS = 10250,
	MULTIOP_STARTHOSTING = 10255,
	CHOOSER_OVERLAY_CLICKFORM = 10286,
	MULTIOP_AI_FORM = 10344,
	MULTIOP_COLCHOOSER_FORM = 10280,
	MULTIOP_TEAMCHOOSER_FORM = 102800,
	MULTIOP_TEAMCHOOSER = 102810,
	MULTIOP_AI_CLOSED = 10350,
	MULTIOP_AI_OPEN = 10351,
	MULTIOP_AI_START = 10352,
	MULTIOP_DIFFICULTY_CHOOSE_START = 10330,
	MULTIOP_COLCHOOSER = 102711,
	MULTIOP_FACTIONCHOOSER = 213835,
	MULTIOP_POSCHOOSER = 10360,
	MULTIOP_ADD_SPECTATOR = 113823,
	MULTIOP_ALLIANCE_START = 10240,
	FRONTEND_SIDETEXT_CHOOSER = 20007,
	FRONTEND_SIDETEXT_CHAT = 20009,
};

// A slot that can hold only a spectator: above slot 10, or placed at or beyond the map's player count.
bool isSpectatorOnlySlot(unsigned playerIdx);
// Player slots the given slot may swap positions with.
std::set<unsigned> playerIndexSwapCandidates(unsigned playerIdx);
// Player slots and open spectator slots.
unsigned numSlotsToBeDisplayed();
// The ready box of a row was clicked: the own row toggles readiness (and the host starts when all are ready); the
// host kicks the row's player while holding the right button.
void readyButtonClicked(unsigned playerIdx, const std::weak_ptr<WIDGET> &button);
// Host: copies a slot's computer player to every other computer-player slot.
void distributeComputerPlayerChoice(unsigned playerIdx, const std::weak_ptr<VxMultiplayerOptionsTitleUI> &lobby);
// Gives the widget laid-out text of its own (its user pointer), freed with the widget.
void attachTextCache(WIDGET &widget, const std::string &text);

// The framed form inline choosers open in, kept beside its anchor form.
std::shared_ptr<W_FORM> addInlineChooserBlueForm(const std::shared_ptr<W_SCREEN> &screen, WIDGET *anchor, unsigned id,
                                                 unsigned x, unsigned y, unsigned height);
// A lobby image button on a chooser's form (reused when the form has one of that id) that runs onClick when pressed;
// empty, with an assertion, when there is no form.
std::shared_ptr<W_BUTTON> addMultiButWithClickHandler(const std::shared_ptr<W_FORM> &parent, unsigned id, unsigned x,
                                                      unsigned y, unsigned width, unsigned height, const char *tip,
                                                      unsigned normalImage, unsigned downImage,
                                                      unsigned highlightImage,
                                                      std::function<void(W_BUTTON &)> onClick, unsigned teamColour);

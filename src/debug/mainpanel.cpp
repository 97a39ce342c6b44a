// The debugger's Main tab: quick actions and cheats, the selected player, a player's power, attaching a computer
// player's script to a slot, and the game details table that refreshes itself.
#include "src/debug/debuggerpanels.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/dropdown.h"
#include "lib/widget/editbox.h"
#include "lib/widget/jsontable.h"
#include "lib/widget/screen.h"
#include "src/hci/debugmenus.h"
#include "src/hci/hcisettings.h"
#include "src/input/cheats.h"
#include "src/input/keybind.h"
#include "src/multiplay/aidata.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/baseobject.h"
#include "src/stats/power.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace
{
// One quick-action button. The action is a plain function pointer, which takes both the
// key-binding functions and lambdas that capture nothing.
struct ActionButton
{
	int row;
	const char *text;
	bool disableInReadOnly;
	void (*action)();
};

// Entries of one row must stand together, because make starts a new row chain whenever the row
// number changes. The last entry must also be in the lowest row, since the player section is
// placed beneath it.
const ActionButton mainActions[] = {
    {0, "Add droids", true, [] { intOpenDebugMenu(0); }},
    {0, "Add structures", true, [] { intOpenDebugMenu(1); }},
    {0, "Add features", true, [] { intOpenDebugMenu(2); }},
    {1, "Research all", true, kf_ResearchAll},
    {1, "Show sensors", false, kf_ToggleSensorDisplay},
    {1, "Shadows", false, [] { setDrawShadows(!getDrawShadows()); }},
    {1, "Fog", false, kf_ToggleFog},
    {2, "Show gateways", false, kf_ToggleShowGateways},
    {2, "Reveal all", true, kf_ToggleGodMode},
    {2, "Weather", false, kf_ToggleWeather},
    {2, "Reveal mode", true, kf_ToggleVisibility},
};

// DEFAULT and MEDIUM carry the same value, so choosing either attaches a script with the same
// difficulty.
const std::pair<const char *, AIDifficulty> difficultyChoices[] = {
    {"DEFAULT", AIDifficulty::MEDIUM}, {"EASY", AIDifficulty::EASY},     {"MEDIUM", AIDifficulty::MEDIUM},
    {"HARD", AIDifficulty::HARD},      {"INSANE", AIDifficulty::INSANE},
};

VxMainPanel *mainPanelOf(WIDGET *psWidget)
{
	return debugPanelOf<VxMainPanel>(psWidget);
}

// The label is at least 24 high, to match the controls beside it, and taller if the font's line
// needs it. Its right edge is where the callers start the next control.
std::shared_ptr<W_LABEL> makeRowLabel(VxMainPanel &panel, const char *text, int y)
{
	auto label = std::make_shared<W_LABEL>();
	label->fontID = font_regular;
	label->fontColour = pal_Colours[60];
	label->setString(text);
	panel.attach(label);
	label->setGeometry(VxRect{0, y, label->getMaxLineWidth(), y + std::max(24, widgFontLineHeight(font_regular))});
	return label;
}

// A dropdown item: a debugger button carrying its number in the user-data word; returns its width.
int addNumberedItem(DropdownWidget &dropdown, const std::string &text, uint32_t value)
{
	auto item = makeDebugButton(text.c_str());
	item->userData2 = value;
	dropdown.addItem(item);
	return item->width();
}

// Right-aligned in the panel at the given row.
void placeRightAligned(WIDGET *psWidget, int top)
{
	if (auto *psParent = mainPanelOf(psWidget))
	{
		const int w = psWidget->width(), h = psWidget->height();
		psWidget->setGeometry(VxRect{psParent->width() - w, top, psParent->width(), top + h});
	}
}
} // namespace

// The leading base-10 integer of a text, as the standard string-to-integer rules read it; nothing when there is no
// leading number or it does not fit in 32 bits.
std::optional<int32_t> parseLeadingInt32(const std::string &text)
{
	// strtoll sets errno on a range error but doesn't clear it on success, so an old ERANGE would
	// make a good number look bad.
	errno = 0;
	char *end = nullptr;
	const long long value = std::strtoll(text.c_str(), &end, 10);
	// An unmoved end pointer means no digits were read. So "250abc" gives 250 and " -5" gives -5,
	// while "abc" and an empty text give nothing, and so does "3000000000", which fits in long
	// long but not in 32 bits.
	if (end == text.c_str() || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
	{
		return std::nullopt;
	}
	return int32_t(value);
}

// Builds the tab from top to bottom, each section taking its top from the bottom of the one above.
// Those heights are captured by value in the layout functions, so later layout passes change the
// widths and horizontal places but keep the rows where they are.
std::shared_ptr<VxMainPanel> VxMainPanel::make(bool readOnly)
{
	auto panel = std::make_shared<VxMainPanel>();
	// Has to be set before the first createButton call, which reads it to decide whether to
	// disable a button.
	panel->readOnly = readOnly;

	std::shared_ptr<W_BUTTON> previous;
	int previousRow = -1;
	for (const auto &entry : mainActions)
	{
		// A new row number drops the previous button, so the first button of each row starts at
		// the left edge.
		if (entry.row != previousRow)
		{
			previous.reset();
			previousRow = entry.row;
		}
		auto action = entry.action;
		previous = panel->createButton(
		    entry.row, entry.text, [action] { action(); }, previous, entry.disableInReadOnly);
	}

	// Selected player.
	auto playerLabel = makeRowLabel(*panel, "Selected Player:", previous->geometry().y1 + 10);
	panel->playerDropdown = std::make_shared<DropdownWidget>();
	panel->attach(panel->playerDropdown);
	panel->playerDropdown->setListHeight(120);
	for (uint32_t i = 0; i < uint32_t(MAX_PLAYERS); ++i)
	{
		// Items are added in player order, so an item's position is also its player number; the
		// selection and playerButtonClicked both rely on that.
		addNumberedItem(*panel->playerDropdown, std::to_string(i), i);
	}
	// With selectedPlayer outside the range no item is selected here, instead of an index the list
	// doesn't have.
	if (selectedPlayer < uint32_t(MAX_PLAYERS))
	{
		panel->playerDropdown->setSelectedIndex(selectedPlayer);
	}
	panel->playerDropdown->setOnChange(
	    [](DropdownWidget &dropdown)
	    {
		    auto *psParent = mainPanelOf(&dropdown);
		    const auto index = dropdown.getSelectedIndex();
		    // The index is optional, so a change that leaves nothing selected is ignored.
		    if (psParent != nullptr && index)
		    {
			    psParent->playerButtonClicked(int(*index));
		    }
	    });
	const int labelRight = playerLabel->geometry().x1, labelTop = playerLabel->y();
	panel->playerDropdown->setCalcLayout(
	    [labelRight, labelTop](WIDGET *psWidget)
	    {
		    if (auto *psParent = mainPanelOf(psWidget))
		    {
			    psWidget->setGeometry(VxRect{labelRight + 10, labelTop, psParent->width() - 10, labelTop + 24});
		    }
	    });

	// Power.
	const int powerTop = panel->playerDropdown->geometry().y1 + 10;
	panel->powerLabel = makeRowLabel(*panel, "Power:", powerTop);
	panel->setPowerButton = makeDebugButton("Set Power");
	panel->setPowerButton->setTip("Set Selected Player Power");
	panel->attach(panel->setPowerButton);
	panel->setPowerButton->setCalcLayout([powerTop](WIDGET *psWidget) { placeRightAligned(psWidget, powerTop); });
	panel->setPowerButton->addOnClickHandler(
	    [](W_BUTTON &button)
	    {
		    if (auto *psParent = mainPanelOf(&button))
		    {
			    psParent->setPowerClicked();
		    }
	    });
	panel->powerEditBox = std::make_shared<W_EDITBOX>();
	panel->attach(panel->powerEditBox);
	panel->powerEditBox->setGeometry(VxRect{0, 0, 1, 24});
	panel->powerEditBox->setString(
	    VxString::fromUtf8(selectedPlayer <= 10 ? std::to_string(getPower(selectedPlayer)) : "0"));
	// Nine digits reach 999999999 at most, which stays below the 32-bit limit that
	// parseLeadingInt32 checks.
	panel->powerEditBox->setMaxStringSize(9);
	panel->powerEditBox->setBoxColours(debugFillColourDark, debugBorderColour, debugFillColour);
	const int powerLabelRight = panel->powerLabel->geometry().x1;
	const int powerBottom = panel->playerDropdown->geometry().y1 + 34;
	// Fills the space between the label and the Set Power button, so the button has to be laid out
	// first. The box is aligned by its bottom edge and keeps its own height.
	panel->powerEditBox->setCalcLayout(
	    [powerLabelRight, powerBottom](WIDGET *psWidget)
	    {
		    if (auto *psParent = mainPanelOf(psWidget))
		    {
			    psWidget->setGeometry(VxRect{powerLabelRight + 10, powerBottom - psWidget->height(),
			                                 psParent->setPowerButton->x() - 10, powerBottom});
		    }
	    });

	// Attach a computer player.
	const int attachTop = panel->powerEditBox->geometry().y1 + 10;
	panel->attachAILabel = makeRowLabel(*panel, "Attach AI to player:", attachTop);
	panel->attachButton = makeDebugButton("Attach");
	panel->attach(panel->attachButton);
	panel->attachButton->setCalcLayout([attachTop](WIDGET *psWidget) { placeRightAligned(psWidget, attachTop); });
	panel->attachButton->addOnClickHandler(
	    [](W_BUTTON &button)
	    {
		    if (auto *psParent = mainPanelOf(&button))
		    {
			    psParent->attachClicked();
		    }
	    });

	panel->aiPlayerDropdown = std::make_shared<DropdownWidget>();
	panel->attach(panel->aiPlayerDropdown);
	// Shows up to five players at once: a game for 3 gives 72, one for 8 gives 120.
	panel->aiPlayerDropdown->setListHeight(std::min<int>(game.maxPlayers, 5) * 24);
	int widest = 0;
	for (uint32_t i = 0; i < game.maxPlayers; ++i)
	{
		widest = std::max(widest, addNumberedItem(*panel->aiPlayerDropdown, std::to_string(i), i));
	}
	panel->aiPlayerDropdown->setSelectedIndex(0);
	// The scrollbar's width is added to the widest item, so the bar doesn't cover the text.
	const int playerItemsWidth = widest + panel->aiPlayerDropdown->getScrollbarWidth();
	// This row is laid out from right to left. The Attach button sits at the panel's edge, the
	// player and difficulty dropdowns each end 10 before their right neighbour, and the script
	// dropdown takes what is left beside the label. With the button at x 400 and items 60 wide,
	// the player dropdown spans 330 to 390.
	panel->aiPlayerDropdown->setCalcLayout(
	    [attachTop, playerItemsWidth](WIDGET *psWidget)
	    {
		    if (auto *psParent = mainPanelOf(psWidget))
		    {
			    const int right = psParent->attachButton->x() - 10;
			    psWidget->setGeometry(VxRect{right - playerItemsWidth, attachTop, right, attachTop + 24});
		    }
	    });

	panel->aiDifficultyDropdown = std::make_shared<DropdownWidget>();
	panel->attach(panel->aiDifficultyDropdown);
	panel->aiDifficultyDropdown->setListHeight(5 * 24);
	widest = 0;
	for (const auto &[text, value] : difficultyChoices)
	{
		// The enum value travels in the item's user data rather than in its position, because two
		// items share a value. attachClicked turns it back into an AIDifficulty.
		widest = std::max(widest, addNumberedItem(*panel->aiDifficultyDropdown, text, uint32_t(int(value))));
	}
	panel->aiDifficultyDropdown->setSelectedIndex(0);
	const int difficultyItemsWidth = widest + panel->aiDifficultyDropdown->getScrollbarWidth();
	panel->aiDifficultyDropdown->setCalcLayout(
	    [attachTop, difficultyItemsWidth](WIDGET *psWidget)
	    {
		    if (auto *psParent = mainPanelOf(psWidget))
		    {
			    const int right = psParent->aiPlayerDropdown->x() - 10;
			    psWidget->setGeometry(VxRect{right - difficultyItemsWidth, attachTop, right, attachTop + 24});
		    }
	    });

	panel->aiScriptDropdown = std::make_shared<DropdownWidget>();
	panel->attach(panel->aiScriptDropdown);
	panel->aiScriptDropdown->setListHeight(120);
	for (const VxString &script : getAIScriptNames())
	{
		panel->aiScriptDropdown->addItem(makeDebugButton(script.toUtf8().c_str()));
	}
	panel->aiScriptDropdown->setSelectedIndex(0);
	const int attachLabelRight = panel->attachAILabel->geometry().x1;
	panel->aiScriptDropdown->setCalcLayout(
	    [attachTop, attachLabelRight](WIDGET *psWidget)
	    {
		    if (auto *psParent = mainPanelOf(psWidget))
		    {
			    psWidget->setGeometry(
			        VxRect{attachLabelRight + 10, attachTop, psParent->aiDifficultyDropdown->x() - 10, attachTop + 24});
		    }
	    });

	// The player dropdown isn't disabled here; playerButtonClicked refuses the change instead.
	if (readOnly)
	{
		panel->setPowerButton->setState(WBUT_DISABLED);
		panel->attachButton->setState(WBUT_DISABLED);
		panel->powerEditBox->setState(WEDB_DISABLED);
	}

	// Game details.
	panel->gameDetailsTable = JSONTableWidget::make("Game Details:");
	panel->attach(panel->gameDetailsTable);
	panel->gameDetailsTable->setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    if (auto *psParent = mainPanelOf(psWidget))
		    {
			    psWidget->setGeometry(
			        VxRect{0, psParent->aiScriptDropdown->geometry().y1 + 10, psParent->width(), psParent->height()});
		    }
	    });
	panel->gameDetailsTable->updateData(fillMainModel(), false);
	panel->gameDetailsTable->setUpdateButtonFunc(
	    [](JSONTableWidget &table)
	    {
		    // The function gets only the table, so it checks that the table still sits directly in
		    // a main panel, and skips the update otherwise.
		    if (dynamic_cast<VxMainPanel *>(table.parent().get()) == nullptr)
		    {
			    return;
		    }
		    table.updateData(fillMainModel(), true);
	    },
	    3000);
	return panel;
}

void VxMainPanel::geometryChanged()
{
	// In the order the layouts read each other's places.
	for (WIDGET *widget : std::initializer_list<WIDGET *>{
	         playerDropdown.get(), setPowerButton.get(), powerEditBox.get(), attachButton.get(), aiPlayerDropdown.get(),
	         aiDifficultyDropdown.get(), aiScriptDropdown.get(), gameDetailsTable.get()})
	{
		// A resize can come before make has created all the controls, so those still missing are
		// passed over.
		if (widget != nullptr)
		{
			widget->callCalcLayout();
		}
	}
}

// Places a quick-action button to the right of previousButton. It is disabled only when the action
// asks for that and the panel is read-only, so display switches such as fog still work in a
// read-only window.
std::shared_ptr<W_BUTTON> VxMainPanel::createButton(int row, const std::string &text,
                                                    const std::function<void()> &onClick,
                                                    const std::shared_ptr<W_BUTTON> &previousButton,
                                                    bool disableInReadOnly)
{
	auto button = makeDebugButton(text.c_str());
	button->setGeometry(VxRect{0, 0, button->width() + 10, button->height()});
	attach(button);
	button->addOnClickHandler([onClick](W_BUTTON &) { widgDeferTask(onClick); });
	if (disableInReadOnly && readOnly)
	{
		button->setState(WBUT_DISABLED);
	}
	const int previousRight = previousButton ? previousButton->geometry().x1 : 0;
	const int x = previousRight > 0 ? previousRight + 10 : 0;
	// With a height of 24 the rows start at 0, 34 and 68.
	const int y = row * (button->height() + 10);
	button->setGeometry(VxRect{x, y, x + button->width(), y + button->height()});
	return button;
}

// Runs after the dropdown has already taken the new choice, so the read-only case has to put the
// old player back as well as refuse.
void VxMainPanel::playerButtonClicked(int playerIndex)
{
	if (readOnly)
	{
		debug(LOG_ERROR, "Unable to change selectedPlayer - readOnly mode");
		if (selectedPlayer < uint32_t(MAX_PLAYERS))
		{
			playerDropdown->setSelectedIndex(selectedPlayer);
		}
		return;
	}
	// While selectedPlayer is outside the player range the change is refused too, so this dropdown
	// can't move such a user into a player slot.
	ASSERT_OR_RETURN(, selectedPlayer < uint32_t(MAX_PLAYERS), "Invalid selectedPlayer: %u", selectedPlayer);
	selectedPlayer = uint32_t(playerIndex);
}

// Takes the number from the edit box and leaves the power unchanged when none can be read.
// Trailing text is ignored, as parseLeadingInt32 stops at the first character that isn't part of
// the number.
void VxMainPanel::setPowerClicked()
{
	const std::string text = powerEditBox->getString().toStdString();
	const auto value = parseLeadingInt32(text);
	if (!value)
	{
		debug(LOG_ERROR, "Invalid power value (not convertible to an integer - use numbers only): %s", text.c_str());
		return;
	}
	// Player and amount are copied at the click, so the deferred task sets the power of the player
	// selected then, even if the selection changes before it runs.
	const uint32_t player = selectedPlayer;
	const int32_t power = *value;
	widgDeferTask([player, power] { setPower(player, power); });
}

// Needs a selection in all three dropdowns; a missing one stops the attempt before anything is
// loaded.
void VxMainPanel::attachClicked()
{
	const auto script = aiScriptDropdown->getSelectedIndex();
	ASSERT_OR_RETURN(, script.has_value(), "No selected AI?");
	const auto difficulty = aiDifficultyDropdown->getSelectedIndex();
	ASSERT_OR_RETURN(, difficulty.has_value(), "No selected AI difficulty?");
	const auto player = aiPlayerDropdown->getSelectedIndex();
	ASSERT_OR_RETURN(, player.has_value(), "No selected AI player?");
	// The item's visible text doubles as the file name: an item reading "abc" loads
	// "multiplay/skirmish/abc". Changing how the items are labelled would therefore change the
	// path.
	const std::string scriptName = aiScriptDropdown->getItem(*script)->getString().toStdString();
	// Narrowing to int8_t undoes the widening done when the item was made; a negative value,
	// stored as a large unsigned number, comes back negative, as 4294967295 becomes -1.
	const auto difficultyValue = AIDifficulty(int8_t(aiDifficultyDropdown->getItem(*difficulty)->userData2));
	loadSelectedAI(VxString::fromUtf8("multiplay/skirmish/" + scriptName),
	               int(aiPlayerDropdown->getItem(*player)->userData2), difficultyValue);
	debug(LOG_INFO, "Script attached - close and reopen debug window to see its context");
}

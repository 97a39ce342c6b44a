// The debugger's Players tab: one player slot's statistics, slot record and power, read live every 3 seconds.
#include "src/debug/debuggerpanels.h"

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/dropdown.h"
#include "lib/widget/jsontable.h"
#include "src/multiplay/multiplay.h"
#include "src/multiplay/multistats.h"
#include "src/objects/baseobject.h"
#include "src/stats/power.h"

namespace
{
VxScriptPlayersPanel *playersPanelOf(WIDGET *psWidget)
{
	return debugPanelOf<VxScriptPlayersPanel>(psWidget);
}
} // namespace

// Entries are added in slot order, which is why a dropdown index can be used directly as a player
// number throughout this panel.
std::shared_ptr<VxScriptPlayersPanel> VxScriptPlayersPanel::make(const std::shared_ptr<VXScriptDebugger> &)
{
	auto panel = std::make_shared<VxScriptPlayersPanel>();

	auto title = makeDebugPanelTitle("Viewing:", font_regular);
	panel->attach(title);

	panel->playersDropdown = std::make_shared<DropdownWidget>();
	panel->attach(panel->playersDropdown);
	panel->playersDropdown->setListHeight(120);
	for (uint32_t i = 0; i < uint32_t(MAX_PLAYERS); ++i)
	{
		auto entry = makeDebugButton(("Player " + std::to_string(i)).c_str());
		entry->userData2 = i;
		panel->playersDropdown->addItem(entry);
	}
	// Selected before the change handler is installed, so this call does not reach
	// viewPlayerModel; the first fill is the explicit call at the end.
	panel->playersDropdown->setSelectedIndex(0);
	panel->playersDropdown->setOnChange(
	    [](DropdownWidget &dropdown)
	    {
		    const auto index = dropdown.getSelectedIndex();
		    // With nothing selected there is no index, and the table keeps showing the player it
		    // had.
		    if (!index)
		    {
			    return;
		    }
		    if (auto *psParent = playersPanelOf(&dropdown))
		    {
			    psParent->viewPlayerModel(unsigned(*index));
		    }
	    });
	// Copied by value into the layout callback, so the dropdown starts where the title ends
	// without the callback needing the title widget.
	const int titleRight = title->geometry().x1;
	panel->playersDropdown->setCalcLayout(
	    [titleRight](WIDGET *psWidget)
	    {
		    if (auto *psParent = playersPanelOf(psWidget))
		    {
			    psWidget->setGeometry(VxRect{titleRight, 0, psParent->width(), 24});
		    }
	    });

	panel->playerPropertiesTable = JSONTableWidget::make("Player Properties:");
	panel->attach(panel->playerPropertiesTable);
	panel->playerPropertiesTable->setCalcLayout(
	    [](WIDGET *psWidget)
	    {
		    if (auto *psParent = playersPanelOf(psWidget))
		    {
			    psWidget->setGeometry(
			        VxRect{0, psParent->playersDropdown->geometry().y1 + 10, psParent->width(), psParent->height()});
		    }
	    });
	// The selection is read again at each refresh instead of being captured, so the table follows
	// the dropdown. The last argument is the interval in milliseconds.
	panel->playerPropertiesTable->setUpdateButtonFunc(
	    [](JSONTableWidget &table)
	    {
		    auto *psParent = dynamic_cast<VxScriptPlayersPanel *>(table.parent().get());
		    if (psParent == nullptr)
		    {
			    return;
		    }
		    if (const auto index = psParent->playersDropdown->getSelectedIndex())
		    {
			    psParent->viewPlayerModel(unsigned(*index));
		    }
	    },
	    3000);

	// Matches the entry preselected above, so that the dropdown and the table agree from the
	// start.
	panel->viewPlayerModel(0);
	return panel;
}

// The dropdown goes first because the table hangs 10 pixels below its bottom edge: with a dropdown
// 24 high the table starts at y 34.
void VxScriptPlayersPanel::geometryChanged()
{
	playersDropdown->callCalcLayout();
	playerPropertiesTable->callCalcLayout();
}

// Indexes the player array without a check, so the caller must pass a number below MAX_PLAYERS, as
// viewPlayerModel does. The ordered JSON type keeps the keys in the order they are added here.
nlohmann::ordered_json VxScriptPlayersPanel::playerModel(unsigned player)
{
	const PLAYER &slot = NetPlay.players[player];
	nlohmann::ordered_json model = nlohmann::ordered_json::object();
	model["playerStats score"] = unsigned(playerRecentScore(player));
	model["playerStats kills"] = unsigned(playerRecentKills(player));
	model["NetPlay.players.name"] = getPlayerName(player, true);
	model["NetPlay.players.position"] = slot.position;
	model["NetPlay.players.colour"] = slot.colour;
	model["NetPlay.players.allocated"] = slot.allocated;
	model["NetPlay.players.team"] = slot.team;
	model["NetPlay.players.ai"] = int32_t(slot.ai);
	// Going through int8_t brings back the sign of a negative difficulty: a stored byte of 255
	// shows as -1.
	model["NetPlay.players.difficulty"] = int32_t(int8_t(slot.difficulty));
	model["NetPlay.players.autoGame"] = slot.autoGame;
	model["NetPlay.players.IPtextAddress"] = slot.IPtextAddress;
	model["NetPlay.players.isSpectator"] = slot.isSpectator;
	model["Current power"] = getPower(player);
	model["Extracted power"] = int64_t(getExtractedPower(player));
	model["Wasted power"] = int64_t(getWastedPower(player));
	return model;
}

// Both the dropdown and the periodic refresh come through here. A number out of range is reported
// and leaves the table untouched.
void VxScriptPlayersPanel::viewPlayerModel(unsigned playerIdx)
{
	ASSERT_OR_RETURN(, playerIdx < unsigned(MAX_PLAYERS), "Invalid player index: %d", int(playerIdx));
	playerPropertiesTable->updateData(playerModel(playerIdx), true);
}

// Drawing the console over the game: the active lines at the top left, the newest info notice in a bar across the
// top, the four-line history box near the bottom, each line in its sender's colour; and the mouse over them.
#include "src/comms/console.h"
#include "src/comms/console_local.h"

#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/netplay/netplayer.h"
#include "lib/sdl/inputstate.h"
#include "lib/sound/audio.h"
#include "src/hci/hci.h"
#include "src/hci/hcisettings.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/multiplaydefs.h"
#include "src/objects/baseobject.h"
#include "src/objects/gamemode.h"
#include "src/save/saveload.h"
#include "src/screens/screensize.h"

namespace
{
constexpr int HISTORY_LINES = 4;
// How far the history box moves right while the secondary window is up.
constexpr int ORDER_PANEL_SHIFT = 134;
constexpr int TRACK_HISTORY_CLOSED = 0; // "beep1.ogg"
constexpr int TRACK_HISTORY_OPENED = 1; // "beep2.ogg"

bool historyShown = false;
// 0 shows the history list; any other value shows the team list.
uint8_t historyMode = 0;
// Zero or negative once consoleHistoryWindow has corrected it. The mouse wheel may push it out of
// range between two draws.
int32_t historyOffset = 0;
bool historyBackground = false;

// With left 16, width 1248 and a text 200 wide, centred text starts at 540 and right-aligned text
// at 1064. Unknown justifications fall back to the left edge.
int justifiedX(int left, int width, int32_t justification, VxText &text)
{
	switch (justification)
	{
	case CONSOLE_JUSTIFY_CENTRE:
		return left + (width - text.width()) / 2;
	case CONSOLE_JUSTIFY_RIGHT:
		return left + width - text.width();
	default:
		return left;
	}
}
} // namespace

// Leaves the scroll offset and the list choice alone, so reopening the box continues from the same
// place.
void consoleHideHistory()
{
	historyShown = false;
}

int32_t consoleHistoryScrollOffset()
{
	return historyOffset;
}

// The special senders are settled first, then spectators, and only then alliances, so a spectator
// keeps the spectator colour whatever the alliance table says.
PIELIGHT consoleSenderColour(int sender)
{
	switch (sender)
	{
	case CONSOLE_INFO:
		return pal_Colours[96];
	case CONSOLE_NOTICE:
		return pal_Colours[9];
	case CONSOLE_SYSTEM:
		return pal_Colours[34];
	default:
		break;
	}
	// The sender must be checked against both ends of the player list before it is used as an
	// index, since senders are signed and need not be player numbers.
	if (sender >= 0 && size_t(sender) < NetPlay.players.size() && NetPlay.players[size_t(sender)].isSpectator)
	{
		return pal_Colours[17];
	}
	// The alliance table has a row per player slot; other senders take the plain player colour.
	if (selectedPlayer <= 10 && radarObjectMode && getMainGameStatus() == 1 && sender >= 0 &&
	    sender < int(MAX_PLAYER_SLOTS))
	{
		if (alliances[sender][selectedPlayer] == ALLIANCE_FORMED)
		{
			return uint32_t(sender) == selectedPlayer ? pal_Colours[16] : pal_Colours[36];
		}
		return pal_Colours[37];
	}
	return pal_Colours[16];
}

std::pair<int, int> consoleHistoryWindow(int n, int32_t &offset)
{
	// A list that fits is shown whole, and the offset is left as it is.
	if (n <= HISTORY_LINES)
	{
		return {0, n};
	}
	int first = n - HISTORY_LINES + offset;
	if (first < 0)
	{
		offset = HISTORY_LINES - n;
		return {0, HISTORY_LINES};
	}
	const int end = n + offset;
	if (end > n)
	{
		offset = 0;
		return {n - HISTORY_LINES, n};
	}
	return {first, end};
}

void drawConsoleHistoryBox(bool teamMode)
{
	ConsoleState &state = consoleState();
	std::deque<ConsoleLine> &list = teamMode ? state.teamMessages : state.historyMessages;
	const int n = int(list.size());
	if (n == 0)
	{
		return;
	}
	// Passes the stored offset by reference, so drawing is also what brings scrolling back into
	// range.
	const auto [first, end] = consoleHistoryWindow(n, historyOffset);
	const ConsoleArea &area = state.historyBoxArea;
	const int xBase = isSecondaryWindowUp() ? ORDER_PANEL_SHIFT : 0;
	if (historyBackground)
	{
		pie_FillRectColour(float(xBase + 2), float(area.top - 4), float(area.width + 6),
		                   float(area.top + HISTORY_LINES * state.linePitch + 4), pal_Colours[95]);
	}
	int y = area.top + state.linePitch - 2;
	for (int i = first; i < end; ++i)
	{
		ConsoleLine &line = list[size_t(i)];
		const int x = justifiedX(xBase + 6, area.width, line.justification, line.display);
		// In team mode one colour serves every line, and the sender's own colour is not looked up.
		line.display.render(float(x), float(y), teamMode ? pal_Colours[36] : consoleSenderColour(line.player));
		y += line.display.lineSize();
	}
}

void drawConsoleMessages()
{
	ConsoleState &state = consoleState();
	// An info notice keeps this function going even when the display is disabled. Without one, a
	// disabled display draws nothing, not even an open history box.
	if ((state.activeMessages.empty() && state.infoNotices.empty() && !historyShown) ||
	    (!state.displayEnabled && state.infoNotices.empty()))
	{
		return;
	}
	pie_SetFogActive(false);
	if (historyShown)
	{
		drawConsoleHistoryBox(historyMode != 0);
	}
	const int renderWidth = pie_GetRenderWidth();
	if (!state.infoNotices.empty())
	{
		drawFramedBox(0, 0, renderWidth, 18);
		// Only the latest notice is drawn. An older one shows again if it outlasts the newer ones.
		ConsoleLine &newest = state.infoNotices.back();
		newest.display.render(float(renderWidth - newest.display.width() - 6), float(state.linePitch - 2),
		                      consoleSenderColour(newest.player));
	}
	if (!state.activeMessages.empty())
	{
		const ConsoleArea &area = state.mainConsoleArea;
		if (state.mainBackground && getMainGameStatus() == 1)
		{
			const int n = int(state.activeMessages.size());
			// The backing grows with the number of lines: with top 54, three lines and a pitch of
			// 15, it runs from 42 to 88.
			pie_FillRectColour(float(area.left - 4), float(area.top - 12), float(area.left + area.width),
			                   float(area.top + (n - 1) * state.linePitch + 4), pal_Colours[95]);
		}
		int y = area.top;
		for (ConsoleLine &line : state.activeMessages)
		{
			const int x = justifiedX(area.left, area.width, line.justification, line.display);
			line.display.render(float(x), float(y), consoleSenderColour(line.player));
			// Steps by the height of the line just drawn, while the backing above and the mouse
			// test use the common line pitch.
			y += line.display.lineSize();
		}
	}
}

// The flag is flipped first, so the sound matches the new state.
void toggleConsoleHistory()
{
	historyShown = !historyShown;
	audio_PlayTrack(historyShown ? TRACK_HISTORY_OPENED : TRACK_HISTORY_CLOSED);
}

void setConsoleHistoryMode(uint8_t mode)
{
	historyMode = mode;
}

// The borders themselves do not count as inside. The height follows the number of active lines, so
// the area shrinks as they expire, and an empty list has none.
bool isMouseOverConsoleMessages()
{
	const ConsoleState &state = consoleState();
	const int n = int(state.activeMessages.size());
	if (n == 0)
	{
		return false;
	}
	const ConsoleArea &area = state.mainConsoleArea;
	const int mx = getMouseX(), my = getMouseY();
	return area.left < mx && mx < area.left + area.width && area.top < my && my < area.top + n * state.linePitch + 4;
}

// Returns true whenever the pointer is over the open box, whether or not the wheel moved, so the
// caller can tell that the console has the mouse.
bool handleConsoleHistoryMouse()
{
	if (!historyShown)
	{
		return false;
	}
	const ConsoleState &state = consoleState();
	const ConsoleArea &area = state.historyBoxArea;
	// The left edge follows the box when the secondary window moves it.
	const int leftEdge = isSecondaryWindowUp() ? ORDER_PANEL_SHIFT + 4 : 6;
	const int mx = getMouseX(), my = getMouseY();
	if (!(leftEdge < mx && mx < 6 + area.width && area.top < my && my < area.top + HISTORY_LINES * state.linePitch + 4))
	{
		return false;
	}
	if (mouseButtonPressed(MOUSE_WUP))
	{
		// Up goes towards older lines, which are negative offsets. No limit is applied here; the
		// next draw does that.
		--historyOffset;
	}
	else if (mouseButtonPressed(MOUSE_WDN))
	{
		++historyOffset;
	}
	// Updated only while the pointer is over the box, so the backing keeps its last setting after
	// the pointer leaves.
	historyBackground = keyDown(KEY_LCTRL);
	return true;
}

// Script API diagnostics.
#include "script/api/apidebug.h"

#include "lib/netplay/netplayer.h"
#include "lib/sound/cdaudio.h"
#include "script/api/scriptcheck.h"
#include "script/scriptmanager.h"
#include "src/control/viewhooks.h"
#include "src/map/mapgrid.h"
#include "src/map/mapqueries.h"
#include "src/mission/message.h"
#include "src/mission/viewdata.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/viewnotify.h"

#include <algorithm>

#include <cstdio>

namespace vxapi
{
namespace
{
// The texts with one space before each, none before the first while the text is still empty.
std::string joined(const va_list_treat_as_strings &texts)
{
	std::string result;
	for (const std::string &text : texts.strings)
	{
		// Tests the result so far, not the index, so leading empty texts add no space: "", "a"
		// gives "a", while "a", "", "b" keeps two spaces between the letters.
		if (!result.empty())
		{
			result += ' ';
		}
		result += text;
	}
	return result;
}
} // namespace

// Builds the whole line first and hands it to the script's own instance in one call. Spacing goes
// by index, unlike in joined, so an empty first text still leaves a space before the second.
void dump(const execution_context &context, va_list_treat_as_strings texts)
{
	std::string line;
	for (size_t i = 0; i < texts.strings.size(); ++i)
	{
		line += (i ? " " : "") + texts.strings[i];
	}
	line += "\n";
	context.ownerInstance()->dumpScriptLog(line);
}

// Writes straight to standard error with the same index-based spacing as dump. The context is
// unused, so the output does not tell which script wrote it.
void debugOutputStrings(const execution_context &, va_list_treat_as_strings texts)
{
	for (size_t i = 0; i < texts.strings.size(); ++i)
	{
		if (i)
		{
			std::fputc(' ', stderr);
		}
		std::fputs(texts.strings[i].c_str(), stderr);
	}
	std::fputc('\n', stderr);
}

bool console(const execution_context &context, va_list_treat_as_strings texts)
{
	// Scripts may run for several players; only the one belonging to the locally selected player
	// prints. The others still get true, so a script cannot tell from the result whether its text
	// was shown.
	if (context.player() == static_cast<int>(selectedPlayer))
	{
		notifyConsoleLine(joined(texts), 2, -1);
	}
	return true;
}

bool clearConsole(const execution_context &)
{
	// The console's own clearing: the active, team and history lists all empty.
	view::clearConsoleLines();
	return true;
}

void hackAssert(const execution_context &context, bool condition, va_list_treat_as_strings texts)
{
	if (condition)
	{
		return;
	}
	// The line number passed on is that of this C++ source line, not of the script's call. The
	// joined text is a temporary that lives until the call returns, so its c_str must not be kept
	// beyond that.
	context.reportScriptError(joined(texts).c_str(), __LINE__, "hackAssert");
}

const BASE_OBJECT *hackGetObj(const execution_context &context, int type, int player, int id)
{
	SCRIPT_CHECK_PLAYER(context, nullptr);
	// The lookup takes the id before the player, the reverse of this function's own parameter
	// order.
	return objectFromTypeAndId(type, id, player);
}
} // namespace vxapi

namespace vxapi
{
void hackNetOff(const execution_context &)
{
	bMultiPlayer = false;
	bMultiMessages = false;
}

// Sets both flags to true outright; the values they had before hackNetOff are not remembered.
void hackNetOn(const execution_context &)
{
	bMultiPlayer = true;
	bMultiMessages = true;
}

// Tries the forms in a fixed order: no argument, label, single tile, area. A label wins even if
// coordinates are present too. Marks are only ever added here, except that a call without an
// argument clears them.
void hackMarkTiles(const execution_context &context, std::optional<label_or_position_values> area)
{
	if (!area.has_value())
	{
		scriptClearTileMarks();
		return;
	}
	// Named as the check's text names it: scripts see that text in their error reports.
	const label_or_position_values &tilePosOrArea = *area;
	if (tilePosOrArea.label.has_value())
	{
		scripting_engine::instance().hackMarkTiles_ByLabel(context, *tilePosOrArea.label);
		return;
	}
	if (!tilePosOrArea.x2.has_value() && !tilePosOrArea.y2.has_value())
	{
		// Without a map there are no tiles to mark.
		if (psMapTiles && tilePosOrArea.x.has_value() && tilePosOrArea.y.has_value())
		{
			mapTile(*tilePosOrArea.x, *tilePosOrArea.y)->tileInfoBits |= TILE_HIGHLIGHT;
		}
		return;
	}
	// Reached when at least one far corner value is present, so this rejects an area with only one
	// of them.
	SCRIPT_CHECK(context, tilePosOrArea.x2.has_value() && tilePosOrArea.y2.has_value(), ,
	             "If x2 or y2 are provided, *both* must be provided");
	if (!psMapTiles || !tilePosOrArea.x.has_value() || !tilePosOrArea.y.has_value())
	{
		return;
	}
	// The far edges are exclusive: x = -2 with x2 = 3 marks columns 0, 1 and 2. An area whose x2
	// is not above x, or y2 not above y, marks nothing.
	const int x = *tilePosOrArea.x, y = *tilePosOrArea.y;
	// Clamped to the map: every tile outside would be the edge tile again.
	for (int ty = std::max(y, 0); ty < std::min(*tilePosOrArea.y2, mapHeight); ++ty)
	{
		for (int tx = std::max(x, 0); tx < std::min(*tilePosOrArea.x2, mapWidth); ++tx)
		{
			mapTile(tx, ty)->tileInfoBits |= TILE_HIGHLIGHT;
		}
	}
}
} // namespace vxapi

namespace vxapi
{
void hackAddMessage(const execution_context &context, const std::string &name, int messageType, int player,
                    bool immediate)
{
	SCRIPT_CHECK_PLAYER(context, );
	MESSAGE *psMessage = addMessage(static_cast<MESSAGE_TYPE>(messageType), false, static_cast<unsigned>(player));
	if (!psMessage)
	{
		return;
	}
	VIEW_DATA *psViewData = getViewData(name.c_str());
	SCRIPT_CHECK(context, psViewData, , "Viewdata not found");
	// Linked before the message is displayed below, because the view data is what the message
	// shows.
	psMessage->pViewData = psViewData;
	debug(LOG_MESSAGE, "Adding %s pViewData=%p", name.c_str(), static_cast<void *>(psViewData));
	if (messageType == MSG_PROXIMITY)
	{
		if (auto *proximity = dynamic_cast<VIEW_PROXIMITY *>(psViewData->pData.get()))
		{
			const int32_t ground = map_Height(static_cast<int32_t>(proximity->x), static_cast<int32_t>(proximity->y));
			// Lifts a marker that would lie under the terrain up to ground level. z is unsigned
			// and ground signed, so the comparison is made in 64 bits, where neither value changes
			// sign. The new height is written into the view data itself, not into the message.
			if (static_cast<int64_t>(proximity->z) < ground)
			{
				proximity->z = static_cast<uint32_t>(ground);
			}
		}
	}
	if (immediate)
	{
		view::displayNewIntelMessage(psMessage);
	}
}

void hackRemoveMessage(const execution_context &context, const std::string &name, int messageType, int player)
{
	SCRIPT_CHECK_PLAYER(context, );
	VIEW_DATA *psViewData = getViewData(name.c_str());
	SCRIPT_CHECK(context, psViewData, , "Viewdata not found");
	// The message is identified by view data, type and player together, so all three must match
	// those it was added with. Finding none is only logged and raises no script error.
	MESSAGE *psMessage = findMessage(psViewData, static_cast<MESSAGE_TYPE>(messageType), static_cast<unsigned>(player));
	if (psMessage)
	{
		debug(LOG_MESSAGE, "Removing %s", name.c_str());
		removeMessage(psMessage, static_cast<unsigned>(player));
	}
	else
	{
		debug(LOG_ERROR, "cannot find message - %s", name.c_str());
	}
}

void hackPlayIngameAudio(const execution_context &)
{
	debug(LOG_SOUND, "Script wanted music to start");
	cdAudio_PlayTrack(SongContext::InGame);
}

void hackStopIngameAudio(const execution_context &)
{
	debug(LOG_SOUND, "Script wanted music to stop");
	cdAudio_Stop();
}
} // namespace vxapi

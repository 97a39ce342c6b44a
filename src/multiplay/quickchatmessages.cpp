// The texts of the quick-chat catalogue, translated when they are produced so each receiver reads its own language.
#include "src/multiplay/quickchatmessages.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/strformat.h"
#include "lib/netplay/netplayer.h"
#include "lib/sound/audio.h"
#include "src/multiplay/colournames.h"
#include "src/multiplay/faction.h"
#include "src/multiplay/multiplay.h"

namespace
{
// "beep7.ogg", the notice that asks a player to check Ready.
constexpr int readyNoticeBeep = 6;

// The second column of the catalogue, so a label's index is its message number: labels[1] is
// "Welcome!". N_ only marks the texts for the translators. The array holds the untranslated
// originals, and to_display_string looks up the translation.
constexpr const char *labels[] = {
#define VX_QUICK_CHAT_LABEL(name, label) label,
    VX_QUICK_CHAT_MESSAGES(VX_QUICK_CHAT_LABEL)
#undef VX_QUICK_CHAT_LABEL
};
// The enum and this array expand the same list and must both end up with 61 entries. Any value
// below COUNT can then index labels without a further check.
static_assert(sizeof(labels) / sizeof(labels[0]) == static_cast<size_t>(VxQuickChatMessage::COUNT));

// The text shown on arrival where it says more than the button.
const char *longerOutputText(VxQuickChatMessage message)
{
	// The texts are only marked with N_ here, and the caller translates them. A text added here
	// changes what receivers read and leaves the button label as it is.
	switch (message)
	{
	case VxQuickChatMessage::REACTIONS_SORRY_DO_NOT_UNDERSTAND_PLEASE_USE_QUICK_CHAT:
		return N_("Sorry, I don't understand. (Please use Quick Chat?)");
	case VxQuickChatMessage::TEAM_REQUEST_TRANSFER_UNITS:
		return N_("Can someone please transfer me some units?");
	case VxQuickChatMessage::TEAM_REQUEST_TRANSFER_REBUILD:
		return N_("Can someone please transfer me trucks so I can rebuild?");
	case VxQuickChatMessage::TEAM_SUGGESTION_BUILD_MORE_UNITS:
		return N_("I suggest: Building more units");
	case VxQuickChatMessage::TEAM_SUGGESTION_BUILD_DIFFERENT_UNITS:
		return N_("I suggest: Building different units");
	case VxQuickChatMessage::TEAM_SUGGESTION_CHECK_TEAM_STRATEGY:
		return N_("I suggest: Checking the team strategy view");
	case VxQuickChatMessage::TEAM_SUGGESTION_RESEARCH_DIFFERENT_TECH:
		return N_("I suggest: Researching different tech");
	case VxQuickChatMessage::TEAM_SUGGESTION_KEEP_RESEARCH_BUSY:
		return N_("I suggest: Keeping research centers busy");
	case VxQuickChatMessage::TEAM_SUGGESTION_BUILD_ANTI_AIR:
		return N_("I suggest: Building anti-air");
	case VxQuickChatMessage::TEAM_SUGGESTION_REPAIR_UNITS:
		return N_("I suggest: Repairing your units");
	case VxQuickChatMessage::TEAM_SUGGESTION_BUILD_REPAIR_FACILITIES:
		return N_("I suggest: Building repair facilities");
	case VxQuickChatMessage::TEAM_SUGGESTION_BUILD_POWER_GEN:
		return N_("I suggest: Building power generators");
	case VxQuickChatMessage::TEAM_SUGGESTION_BUILD_CAPTURE_OILS:
		return N_("I suggest: Capturing oil resources");
	default:
		// Null is the normal result for most messages: it sends to_output_string on to the data
		// notices and the button label.
		return nullptr;
	}
}
} // namespace

const char *to_display_string(VxQuickChatMessage message)
{
	const auto value = static_cast<uint32_t>(message);
	// Only COUNT itself (61) raises the assertion. Larger numbers fall through to the next test
	// and give an empty text without one.
	if (value == static_cast<uint32_t>(VxQuickChatMessage::COUNT))
	{
		ASSERT(false, "Invalid message");
		return "";
	}
	// Catches number 60, whose text is built from its data and never from a fixed label, and
	// everything from 62 up, which would read past the end of labels. What remains is 0 to 59.
	if (value >= static_cast<uint32_t>(VxQuickChatMessage::INTERNAL_LOCALIZED_LOBBY_NOTICE))
	{
		return "";
	}
	// Translated on every call rather than once, because the array is a compile-time constant and
	// the language is only known at run time.
	return _(labels[value]);
}

// Three sources are tried in order: the longer arrival text, then the text built from the data of
// the two notices, then the button label. An empty result means there is nothing to show, so
// callers have to expect it.
std::string to_output_string(VxQuickChatMessage message, const std::optional<VxQuickChatMessageData> &messageData)
{
	if (const char *text = longerOutputText(message))
	{
		return _(text);
	}
	if (quickChatMessageExpectsExtraData(message))
	{
		if (!messageData)
		{
			// A data notice that arrives without its data has nothing to name, so it gives an
			// empty text instead of falling back to a label.
			return {};
		}
		// Two branches are enough because quickChatMessageExpectsExtraData lets just these two
		// messages in. A third message accepted there would need its own branch here, or its data
		// would be read as a lobby notice.
		return message == VxQuickChatMessage::INTERNAL_ADMIN_ACTION_NOTICE
		           ? VxQuickChatDataContexts::INTERNAL_ADMIN_ACTION_NOTICE::to_output_string(*messageData)
		           : VxQuickChatDataContexts::INTERNAL_LOCALIZED_LOBBY_NOTICE::to_output_string(*messageData);
	}
	return to_display_string(message);
}

namespace VxQuickChatDataContexts
{
// Field order is context, who acted, who was affected: Team, done by slot 0 to slot 4, becomes {1,
// 0, 4}. to_output_string below reads the fields by the same positions, so both must change
// together.
VxQuickChatMessageData INTERNAL_ADMIN_ACTION_NOTICE::constructMessageData(Context context, uint32_t responsiblePlayer,
                                                                          uint32_t targetPlayer)
{
	return {static_cast<uint32_t>(context), responsiblePlayer, targetPlayer};
}

std::string INTERNAL_ADMIN_ACTION_NOTICE::to_output_string(const VxQuickChatMessageData &messageData)
{
	const uint32_t responsible = messageData.dataB, target = messageData.dataC;
	// Both numbers index NetPlay.players below and may have come from another machine, so they are
	// checked before any use.
	if (responsible >= MAX_CONNECTED_PLAYERS || target >= MAX_CONNECTED_PLAYERS)
	{
		return {};
	}
	// The host test comes first, so a host who also has the admin flag is called Host.
	const char *role = responsible == NetPlay.hostPlayer         ? _("Host")
	                   : NetPlay.players[responsible].isAdmin ? _("Admin")
	                                                            : _("Player");
	const std::string responsibleName = getPlayerName(responsible);
	const std::string targetName = getPlayerName(target);
	const PLAYER &slot = NetPlay.players[target];
	// dataA may hold any number. None and unknown contexts end in the default branch with an empty
	// text.
	switch (static_cast<Context>(messageData.dataA))
	{
	case Context::Team:
		return vxFormatString(_("%s (%s) changed team of player (%s) to: %d"), role, responsibleName.c_str(),
		                targetName.c_str(), int(slot.team));
	case Context::Position:
		return vxFormatString(_("%s (%s) changed position of player (%s) to: %d"), role, responsibleName.c_str(),
		                targetName.c_str(), int(slot.position));
	case Context::Color:
		return vxFormatString(_("%s (%s) changed color of player (%s) to: %s"), role, responsibleName.c_str(),
		                targetName.c_str(), getPlayerColourName(target).c_str());
	case Context::Faction:
		return vxFormatString(_("%s (%s) changed faction of player (%s) to: %s"), role, responsibleName.c_str(),
		                targetName.c_str(), factionDisplayName(slot.faction).c_str());
	default:
		return {};
	}
}

// The parameters come in another order than the fields: NotReadyKickWarning for player 3 with
// value 5 becomes {1, 5, 3}.
VxQuickChatMessageData INTERNAL_LOCALIZED_LOBBY_NOTICE::constructMessageData(Context context, uint32_t player,
                                                                             uint32_t value)
{
	return {static_cast<uint32_t>(context), value, player};
}

// Making the text can also play a sound, so call this once for each notice shown, not again to
// measure or log it.
std::string INTERNAL_LOCALIZED_LOBBY_NOTICE::to_output_string(const VxQuickChatMessageData &messageData)
{
	const uint32_t player = messageData.dataC, value = messageData.dataB;
	// This holds for the reminder too: its text names no player, but it still needs a valid slot
	// in dataC to appear.
	if (player >= MAX_CONNECTED_PLAYERS)
	{
		return {};
	}
	// In these two modes the kick warning about someone else is held back and the reminder is
	// shortened.
	const bool simpleBlindLobby =
	    game.blindMode == BLIND_LOBBY_SIMPLE_LOBBY || game.blindMode == BLIND_GAME_SIMPLE_LOBBY;
	switch (static_cast<Context>(messageData.dataA))
	{
	case Context::NotReadyKickWarning:
		// The player concerned gets the warning and the beep for every value, while the others are
		// told by name at value 5 alone. With value 10, player 3 reads the notice and everybody
		// else gets an empty text.
		if (player == selectedPlayer)
		{
			audio_PlayTrack(readyNoticeBeep);
			return _("NOTICE: If you don't check Ready soon, you will be kicked from the room");
		}
		if (value == 5 && !simpleBlindLobby)
		{
			return vxFormatString(_("Player will be kicked if they don't check Ready soon: %s"),
			                std::string(getPlayerName(player)).c_str());
		}
		return {};
	case Context::NotReadyKicked:
		return vxFormatString(_("Auto-kicking player (%s) because they waited too long to check Ready"),
		                std::string(getPlayerName(player)).c_str());
	case Context::ReadyReminder:
	{
		// Unlike the kick warning, this beeps for whoever reads it, whichever player the data
		// names.
		audio_PlayTrack(readyNoticeBeep);
		std::string text = simpleBlindLobby ? _("NOTICE: Please check Ready")
		                                    : _("NOTICE: Please check Ready so the game can begin");
		// Here the value works as a switch: 0 leaves the single line, anything else adds the
		// sentence about kicking.
		if (value != 0)
		{
			text += "\n";
			text += _("Players who don't check Ready in time will be kicked.");
		}
		return text;
	}
	default:
		return {};
	}
}
} // namespace VxQuickChatDataContexts

bool quickChatMessageExpectsExtraData(VxQuickChatMessage message)
{
	return message == VxQuickChatMessage::INTERNAL_ADMIN_ACTION_NOTICE ||
	       message == VxQuickChatMessage::INTERNAL_LOCALIZED_LOBBY_NOTICE;
}

bool to_VxQuickChatMessage(uint32_t value, VxQuickChatMessage &message)
{
	// The numbers run from 0 without gaps, so one upper bound is enough: 60 passes, 61 does not.
	if (value >= static_cast<uint32_t>(VxQuickChatMessage::COUNT))
	{
		return false;
	}
	message = static_cast<VxQuickChatMessage>(value);
	return true;
}

bool quickChatMessageFromScriptValue(int32_t value, VxQuickChatMessage &message)
{
	// The sign is tested first, so a negative number never reaches the cast, which would turn -1
	// into 4294967295. The game's own notices, 57 to 60, pass as well; a caller that wants only
	// players' messages has to ask isPlayerQuickChatMessage too.
	return value >= 0 && to_VxQuickChatMessage(static_cast<uint32_t>(value), message);
}

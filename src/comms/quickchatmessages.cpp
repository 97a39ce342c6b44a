// The texts of the quick-chat catalogue, translated when they are produced so each receiver reads its own language.
#include "src/comms/quickchatmessages.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/notbuilt.h"

namespace
{
// Turns catalogue messages into text in the language of the running game, and raw numbers into
// messages. The label table is expanded from the catalogue macro, so a message's number is its
// index in the table. Text for an arriving message is first sought among the longer wordings and
// otherwise falls back to the button label.
constexpr const char *labels[] = {
#define VX_QUICK_CHAT_LABEL(name, label) label,
    VX_QUICK_CHAT_MESSAGES(VX_QUICK_CHAT_LABEL)
#undef VX_QUICK_CHAT_LABEL
};
// This compares the number of entries only; the match between index and message rests on both
// following the order of the macro list.
static_assert(sizeof(labels) / sizeof(labels[0]) == static_cast<size_t>(VxQuickChatMessage::COUNT));

// The text shown on arrival where it says more than the button.
const char *longerOutputText(VxQuickChatMessage message)
{
	// N_ only marks a text for the translators and returns it unchanged; the translation happens
	// in to_output_string, at the time of the call. A null result means that the button label
	// serves as the output too.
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
		return nullptr;
	}
}
} // namespace

const char *to_display_string(VxQuickChatMessage message)
{
	const auto value = static_cast<uint32_t>(message);
	if (value == static_cast<uint32_t>(VxQuickChatMessage::COUNT))
	{
		ASSERT(false, "Invalid message");
		return "";
	}
	// This goes by order, not by a single value: the lobby notice and every number above it give
	// an empty text, so the lookup below cannot run past the end of the table.
	if (value >= static_cast<uint32_t>(VxQuickChatMessage::INTERNAL_LOCALIZED_LOBBY_NOTICE))
	{
		return "";
	}
	return _(labels[value]);
}

std::string to_output_string(VxQuickChatMessage message, const std::optional<VxQuickChatMessageData> &)
{
	if (const char *text = longerOutputText(message))
	{
		return _(text);
	}
	if (quickChatMessageExpectsExtraData(message))
	{
		// Names, teams, colours and factions of the lobby slots go into these.
		VX_NOT_BUILT_YET("quick chat notice texts");
		return {};
	}
	return to_display_string(message);
}

bool quickChatMessageExpectsExtraData(VxQuickChatMessage message)
{
	return message == VxQuickChatMessage::INTERNAL_ADMIN_ACTION_NOTICE ||
	       message == VxQuickChatMessage::INTERNAL_LOCALIZED_LOBBY_NOTICE;
}

// With a catalogue of 61 messages, 60 is accepted and 61 refused. A negative number converted to
// uint32_t becomes huge and is refused as well. On false the output argument keeps its old value,
// so callers must check the result before using it.
bool to_VxQuickChatMessage(uint32_t value, VxQuickChatMessage &message)
{
	if (value >= static_cast<uint32_t>(VxQuickChatMessage::COUNT))
	{
		return false;
	}
	message = static_cast<VxQuickChatMessage>(value);
	return true;
}

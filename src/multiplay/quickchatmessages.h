// The quick-chat message catalogue: every message a player can send without typing, sent as its number and shown
// in each receiver's own language.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Every message with its button label, in number order (0 to 60). From 57 on they are notices of the game itself.
#define VX_QUICK_CHAT_MESSAGES(X)                                                                                      \
	X(LOBBY_GREETING_WAVE, N_("Hey everyone!"))                                                                        \
	X(LOBBY_GREETING_WELCOME, N_("Welcome!"))                                                                          \
	X(LOBBY_DESIRE_TO_SPECTATE, N_("I want to spectate"))                                                              \
	X(LOBBY_DESIRE_TO_PLAY, N_("I want to play"))                                                                      \
	X(LOBBY_DESIRE_TO_SWITCH_TEAMS, N_("I want to switch teams"))                                                      \
	X(LOBBY_REQUEST_CHECK_READY, N_("Please check Ready so we can start"))                                             \
	X(REQUEST_PLEASE_WAIT, N_("Please wait"))                                                                          \
	X(REQUEST_LETS_GO, N_("Let's go!"))                                                                                \
	X(NOTICE_ALMOST_READY, N_("Almost ready"))                                                                         \
	X(NOTICE_READY, N_("Ready"))                                                                                       \
	X(NOTICE_BRB, N_("Be right back"))                                                                                 \
	X(NOTICE_I_AM_BACK, N_("I'm back"))                                                                                \
	X(REACTIONS_YES, N_("Yes"))                                                                                        \
	X(REACTIONS_NO, N_("No"))                                                                                          \
	X(REACTIONS_MAYBE, N_("Maybe"))                                                                                    \
	X(REACTIONS_NOT_YET, N_("Not yet"))                                                                                \
	X(REACTIONS_SOON, N_("Soon"))                                                                                      \
	X(REACTIONS_THANK_YOU, N_("Thank you"))                                                                            \
	X(REACTIONS_NO_PROBLEM, N_("No problem"))                                                                          \
	X(REACTIONS_WELL_PLAYED, N_("Well-played"))                                                                        \
	X(REACTIONS_CENSORED, N_("@#%*!"))                                                                                 \
	X(REACTIONS_SORRY_DO_NOT_UNDERSTAND_PLEASE_USE_QUICK_CHAT, N_("Sorry, I don't understand. (Use Quick Chat?)"))     \
	X(REACTIONS_TAUNT_GET_READY, N_("Get ready..."))                                                                   \
	X(REACTIONS_TAUNT_YOURE_GOING_TO_REGRET_THAT, N_("You're going to regret that"))                                   \
	X(REACTIONS_TAUNT_BARELY_A_SCRATCH, N_("Barely a scratch!"))                                                       \
	X(TEAM_REQUEST_ATTACK_NOW, N_("Attack now?"))                                                                      \
	X(TEAM_REQUEST_GROUP_UP, N_("Group up"))                                                                           \
	X(TEAM_REQUEST_SPLIT_UP, N_("Split up"))                                                                           \
	X(TEAM_REQUEST_FOCUS_ATTACKS_WHERE_MARKED, N_("Focus attacks where marked"))                                       \
	X(TEAM_REQUEST_RETREAT, N_("Retreat!"))                                                                            \
	X(TEAM_REQUEST_NEED_HELP, N_("I need help!"))                                                                      \
	X(TEAM_REQUEST_LEFT_SIDE, N_("Left side"))                                                                         \
	X(TEAM_REQUEST_RIGHT_SIDE, N_("Right side"))                                                                       \
	X(TEAM_REQUEST_TRANSFER_UNITS, N_("Transfer Request: Units"))                                                      \
	X(TEAM_REQUEST_TRANSFER_REBUILD, N_("Transfer Request: Trucks"))                                                   \
	X(TEAM_NOTICE_ATTACKING_NOW, N_("Attacking now!"))                                                                 \
	X(TEAM_NOTICE_ON_MY_WAY, N_("On my way!"))                                                                         \
	X(TEAM_NOTICE_OPPONENTS_COMING, N_("They're coming!"))                                                             \
	X(TEAM_NOTICE_BEING_ATTACKED, N_("I'm being attacked!"))                                                           \
	X(TEAM_NOTICE_RUSHING_OILS, N_("I'm rushing oils"))                                                                \
	X(TEAM_NOTICE_OPPONENTS_RUSHING_OILS, N_("They're rushing oils!"))                                                 \
	X(TEAM_NOTICE_DONT_HAVE_POWER, N_("I don't have enough power"))                                                    \
	X(TEAM_SUGGESTION_BUILD_MORE_UNITS, N_("Build more units"))                                                        \
	X(TEAM_SUGGESTION_BUILD_DIFFERENT_UNITS, N_("Build different units"))                                              \
	X(TEAM_SUGGESTION_CHECK_TEAM_STRATEGY, N_("Check team strategy view"))                                             \
	X(TEAM_SUGGESTION_RESEARCH_DIFFERENT_TECH, N_("Research different tech"))                                          \
	X(TEAM_SUGGESTION_KEEP_RESEARCH_BUSY, N_("Keep research centers busy"))                                            \
	X(TEAM_SUGGESTION_BUILD_ANTI_AIR, N_("Build anti-air"))                                                            \
	X(TEAM_SUGGESTION_REPAIR_UNITS, N_("Repair your units"))                                                           \
	X(TEAM_SUGGESTION_BUILD_REPAIR_FACILITIES, N_("Build repair facilities"))                                          \
	X(TEAM_SUGGESTION_BUILD_POWER_GEN, N_("Build power generators"))                                                   \
	X(TEAM_SUGGESTION_BUILD_CAPTURE_OILS, N_("Capture oil resources"))                                                 \
	X(REACTIONS_TEAM_THAT_DIDNT_GO_WELL, N_("That didn't go well..."))                                                 \
	X(REACTIONS_TEAM_I_HAVE_ANOTHER_PLAN, N_("I have another plan"))                                                   \
	X(REACTIONS_ENDGAME_GOOD_GAME, N_("Good game"))                                                                    \
	X(REACTIONS_ENDGAME_I_GIVE_UP, N_("I give up"))                                                                    \
	X(REACTIONS_ENDGAME_SORRY_HAVE_TO_LEAVE, N_("Sorry, I have to leave"))                                             \
	X(INTERNAL_MSG_DELIVERY_FAILURE_TRY_AGAIN, N_("Message delivery failure - try again"))                             \
	X(INTERNAL_LOBBY_NOTICE_MAP_DOWNLOADED, N_("Map Downloaded"))                                                      \
	X(INTERNAL_ADMIN_ACTION_NOTICE, N_("Admin modified a setting"))                                                    \
	X(INTERNAL_LOCALIZED_LOBBY_NOTICE, N_(""))

enum class VxQuickChatMessage : uint32_t
{
#define VX_QUICK_CHAT_ENUMERATOR(name, label) name,
	VX_QUICK_CHAT_MESSAGES(VX_QUICK_CHAT_ENUMERATOR)
#undef VX_QUICK_CHAT_ENUMERATOR
	    COUNT
};

// Messages below this are the players' own; they count towards the chat flood limit.
constexpr uint32_t VX_QUICK_CHAT_FIRST_INTERNAL =
    static_cast<uint32_t>(VxQuickChatMessage::INTERNAL_MSG_DELIVERY_FAILURE_TRY_AGAIN);

inline bool isPlayerQuickChatMessage(VxQuickChatMessage message)
{
	return static_cast<uint32_t>(message) < VX_QUICK_CHAT_FIRST_INTERNAL;
}

// The three numbers the two data-carrying notices bring along.
struct VxQuickChatMessageData
{
	uint32_t dataA = 0;
	uint32_t dataB = 0;
	uint32_t dataC = 0;
};

// The translated button label; empty for the lobby notice and for values that name no message.
const char *to_display_string(VxQuickChatMessage message);
// The translated text shown when the message arrives.
std::string to_output_string(VxQuickChatMessage message, const std::optional<VxQuickChatMessageData> &messageData);
// True for the two notices that carry data.
bool quickChatMessageExpectsExtraData(VxQuickChatMessage message);
// The message of that number; false, leaving `message` alone, when the number names none.
bool to_VxQuickChatMessage(uint32_t value, VxQuickChatMessage &message);
// A script's message number: true and the message for 0 to 60; false, leaving `message` alone, for any other.
bool quickChatMessageFromScriptValue(int32_t value, VxQuickChatMessage &message);

// The data of the two notices: what the number in dataA means for each.
namespace VxQuickChatDataContexts
{
namespace INTERNAL_ADMIN_ACTION_NOTICE
{
enum class Context : uint32_t
{
	None = 0,
	Team = 1,
	Position = 2,
	Color = 3,
	Faction = 4,
};
VxQuickChatMessageData constructMessageData(Context context, uint32_t responsiblePlayer, uint32_t targetPlayer);
// Who changed what of whom; empty for a player out of range or an unknown context.
std::string to_output_string(const VxQuickChatMessageData &messageData);
} // namespace INTERNAL_ADMIN_ACTION_NOTICE

namespace INTERNAL_LOCALIZED_LOBBY_NOTICE
{
enum class Context : uint32_t
{
	None = 0,
	NotReadyKickWarning = 1,
	NotReadyKicked = 2,
	ReadyReminder = 3,
};
// The player goes to dataC, the value to dataB.
VxQuickChatMessageData constructMessageData(Context context, uint32_t player, uint32_t value);
// The notice in the reader's language; the ready notices for the local player also beep.
std::string to_output_string(const VxQuickChatMessageData &messageData);
} // namespace INTERNAL_LOCALIZED_LOBBY_NOTICE
} // namespace VxQuickChatDataContexts

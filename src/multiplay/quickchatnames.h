// The names of the quick-chat messages with their numbers, as scripts know them.
#pragma once

#include <string>
#include <unordered_map>

constexpr int VX_QUICK_CHAT_MESSAGE_COUNT = 61; // as many as the catalogue has

// The player messages' names with their numbers (0 to 56), as scripts see them: the game's own notices (the
// "INTERNAL_" names) are sent by the game alone and are left out.
const std::unordered_map<std::string, int> &quickChatMessageIdsByName();

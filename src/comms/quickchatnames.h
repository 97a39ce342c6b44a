// The names of the quick-chat messages with their numbers, as scripts know them.
#pragma once

#include <string>
#include <unordered_map>

constexpr int VX_QUICK_CHAT_MESSAGE_COUNT = 61; // as many as the catalogue has

// Each quick-chat message's name and its number (0 to 60).
const std::unordered_map<std::string, int> &quickChatMessageNumbers();

// The quick-chat message names, in message-number order.
#include "src/multiplay/quickchatnames.h"

#include "src/multiplay/quickchatmessages.h"

#include <array>

namespace
{
// Turns the catalogue into the scripts' name-to-number map, built once on the first call and
// shared afterwards; a name's index in this array is its message number.
const std::array<const char *, VX_QUICK_CHAT_MESSAGE_COUNT> names = {
#define VX_QUICK_CHAT_NAME(name, label) #name,
    VX_QUICK_CHAT_MESSAGES(VX_QUICK_CHAT_NAME)
#undef VX_QUICK_CHAT_NAME
};
} // namespace

const std::unordered_map<std::string, int> &quickChatMessageIdsByName()
{
	static const std::unordered_map<std::string, int> numbers = []
	{
		std::unordered_map<std::string, int> result;
		for (size_t i = 0; i < names.size(); ++i)
		{
			result.emplace(names[i], static_cast<int>(i));
		}
		// Removed only after numbering, so the remaining names keep their catalogue numbers.
		std::erase_if(result, [](const auto &entry) { return entry.first.rfind("INTERNAL_", 0) == 0; });
		return result;
	}();
	return numbers;
}

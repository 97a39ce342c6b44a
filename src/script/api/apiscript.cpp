// Script API operations about the calling script itself.
#include "script/api/apiscript.h"

#include "lib/framework/i18n.h"
#include "src/objects/gamerandom.h"

namespace vxapi
{
// Small calls that either change the script instance behind the context or pass a request on to
// the text catalogue and the game's random generator, keeping no state here.
void hackDoNotSave(const execution_context &context, const std::string &name)
{
	context.doNotSaveGlobal(name);
}

bool receiveAllEvents(const execution_context &context, std::optional<bool> enabled)
{
	// An absent value makes this a plain query.
	if (enabled.has_value())
	{
		context.ownerInstance()->setReceiveAllEvents(*enabled);
	}
	return context.ownerInstance()->isReceivingAllEvents();
}
} // namespace vxapi

namespace vxapi
{
std::string translate(const execution_context &, std::string text)
{
	// In gettext the empty message id is reserved for the catalogue header, which would otherwise
	// be returned as text.
	if (text.empty())
	{
		return text;
	}
	return gettext(text.c_str());
}

uint32_t syncRandom(const execution_context &, uint32_t limit)
{
	if (limit == 0)
	{
		return 0;
	}
	return gameRand(limit);
}
} // namespace vxapi

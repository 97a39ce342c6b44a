// Script API operations about the calling script itself.
#include "script/api/apiscript.h"

namespace vxapi
{
void hackDoNotSave(const execution_context &context, const std::string &name)
{
	context.doNotSaveGlobal(name);
}

bool receiveAllEvents(const execution_context &context, std::optional<bool> enabled)
{
	if (enabled.has_value())
	{
		context.ownerInstance()->setReceiveAllEvents(*enabled);
	}
	return context.ownerInstance()->isReceivingAllEvents();
}
} // namespace vxapi

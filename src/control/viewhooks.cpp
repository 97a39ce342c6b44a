// Game control's calls into the view: each goes to its hook, if start-up installed one.
#include "src/control/viewhooks.h"

#include <utility>

namespace
{
template <typename Hook, typename... Args> void tell(const Hook &hook, Args &&...args)
{
	if (hook)
	{
		hook(std::forward<Args>(args)...);
	}
}

template <typename Hook, typename Fallback, typename... Args>
auto ask(const Hook &hook, Fallback fallback, Args &&...args) -> decltype(hook(std::forward<Args>(args)...))
{
	if (hook)
	{
		return hook(std::forward<Args>(args)...);
	}
	return fallback;
}
} // namespace

ViewHooks &viewHooks()
{
	static ViewHooks hooks;
	return hooks;
}

namespace view
{
// The front end and start-up.
void switchToTitleMode(tMode mode)
{
	tell(viewHooks().switchToTitleMode, mode);
}

void showLoadingScreen(bool drawBackdrop)
{
	tell(viewHooks().showLoadingScreen, drawBackdrop);
}

bool displayGameOver(bool won, bool showBackdrop)
{
	return ask(viewHooks().displayGameOver, false, won, showBackdrop);
}

void reloadMPConfig()
{
	tell(viewHooks().reloadMPConfig);
}

bool commandInterfaceActive()
{
	return ask(viewHooks().commandInterfaceActive, false);
}

// The interface: panels, the reticule, the radar, the mouse's world actions.

// Messages, screens and the world view.
} // namespace view

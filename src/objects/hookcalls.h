// Calling a hook that start-up may have left empty: a notice to nobody does nothing, and a question nobody answers
// gets the fallback its caller names. Both seams between the rooms (the simulation's calls into game control, game
// control's into the view) go through these.
#pragma once

#include <utility>

namespace hookcall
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
} // namespace hookcall

// Input contexts and their manager: registration, the state stack, and the per-frame re-evaluation of conditions.
#include "src/input/context.h"

#include "lib/framework/debug.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/radarzoom.h"
#include "src/multiplay/debugmappings.h"

// Ranks groups of bindings by keeping a table of contexts and a stack of state sets, the top set
// being the one read and written. Registration gives a context an index, its position in every
// state set; resetStates must follow, since without a set reads yield INACTIVE and writes stop at
// an assertion. Each frame updatePriorityStatus moves contexts that are not inactive between
// ACTIVE and PRIORITIZED by their conditions. Changes to the states raise a dirty flag, which
// tells the input manager to sort the bindings again.
const char *const InputContext::ALWAYS_ACTIVE = "ALWAYS_ACTIVE";
const char *const InputContext::BACKGROUND = "BACKGROUND";
const char *const InputContext::GAMEPLAY = "GAMEPLAY";
const char *const InputContext::RADAR = "RADAR";
const char *const InputContext::DEBUG_MISC = "DEBUG_MISC";
const char *const InputContext::DEBUG_LEVEL_EDITOR = "DEBUG_LEVEL_EDITOR";
const char *const InputContext::DEBUG_HAS_SELECTION = "DEBUG_HAS_SELECTION";

namespace
{
const char *const NULL_CONTEXT_ID = "__NULL";

const InputContext &nullContext()
{
	// Static because get() hands out a reference to it, which must stay valid after the call
	// returns.
	static const InputContext context(NULL_CONTEXT_ID, false, {0, 0}, InputContext::State::INACTIVE, "null");
	return context;
}
} // namespace

InputContext::InputContext(const char *const &name, bool alwaysActive, ContextPriority priority, State defaultState,
                           std::string displayName, std::function<bool()> condition)
    : name(name), alwaysActive(alwaysActive), priority(priority), index(0),
      displayName(std::move(displayName)), defaultState(defaultState), condition(std::move(condition))
{
}

// Without a condition a context can be ACTIVE or INACTIVE, but updatePriorityStatus will not raise
// it to PRIORITIZED.
InputContext::InputContext(const char *const &name, bool alwaysActive, ContextPriority priority, State defaultState,
                           std::string displayName)
    : InputContext(name, alwaysActive, priority, defaultState, std::move(displayName), [] { return false; })
{
}

void ContextManager::registerContext(const InputContext &context)
{
	// Each manager numbers its own contexts, so every index stays below the number registered.
	auto [entry, added] = contexts.emplace(std::string(context.name), context);
	// A second registration under the same name leaves the first entry and its index as they were.
	if (added)
	{
		entry->second.index = uint32_t(contexts.size() - 1);
	}
}

const InputContext &ContextManager::get(const char *const &contextId) const
{
	const auto found = contexts.find(contextId);
	if (found == contexts.end())
	{
		debug(LOG_WARNING, "Tried to get missing input context \"%s\". Returning null context instead!", contextId);
		return nullContext();
	}
	return found->second;
}

InputContext::State ContextManager::getState(const char *const &contextId) const
{
	const InputContext &context = get(contextId);
	// A context registered after the last resetStates has an index past the end of the set and
	// reads as INACTIVE.
	if (states.empty() || context.index >= states.back().size())
	{
		return InputContext::State::INACTIVE;
	}
	return states.back()[context.index];
}

void ContextManager::set(const char *const &contextId, InputContext::State state)
{
	const InputContext &context = get(contextId);
	ASSERT_OR_RETURN(, !states.empty() && context.index < states.back().size(), "No InputContext::States available");
	// Writing the same state again leaves the flag alone, so the calls made every frame do not
	// force a new sort by themselves.
	if (states.back()[context.index] != state)
	{
		states.back()[context.index] = state;
		dirty = true;
	}
}

bool ContextManager::isActive(const char *const &contextId) const
{
	ASSERT_OR_RETURN(false, !states.empty(), "No InputContext::States available");
	return getState(contextId) != InputContext::State::INACTIVE;
}

uint32_t ContextManager::getPriority(const char *contextId) const
{
	const InputContext &context = get(contextId);
	switch (getState(contextId))
	{
	case InputContext::State::PRIORITIZED:
		return context.priority.prioritized;
	case InputContext::State::ACTIVE:
		return context.priority.active;
	default:
		return 0;
	}
}

void ContextManager::resetStates()
{
	// The set gets one slot per context registered so far, and any pushed sets are dropped, so all
	// registration has to come first.
	std::vector<InputContext::State> set(contexts.size(), InputContext::State::INACTIVE);
	for (const auto &[id, context] : contexts)
	{
		if (context.index < set.size())
		{
			set[context.index] = context.defaultState;
		}
	}
	states.clear();
	states.push_back(std::move(set));
	dirty = true;
}

void ContextManager::makeAllInactive()
{
	for (const auto &[id, context] : contexts)
	{
		// Changes the top set alone: a caller that pushes first gets the former states back from
		// popState.
		if (!context.alwaysActive)
		{
			set(context.name, InputContext::State::INACTIVE);
		}
	}
}

void ContextManager::updatePriorityStatus()
{
	for (const auto &[id, context] : contexts)
	{
		if (!debugAssert(!states.empty(), "No InputContext::States available"))
		{
			continue;
		}
		// An inactive context is left out, so a condition that holds can raise a context but
		// cannot switch it on.
		if (getState(context.name) == InputContext::State::INACTIVE)
		{
			continue;
		}
		set(context.name, context.condition() ? InputContext::State::PRIORITIZED : InputContext::State::ACTIVE);
	}
}

void ContextManager::pushState()
{
	ASSERT_OR_RETURN(, !states.empty(), "No InputContext::States available");
	states.push_back(states.back());
	dirty = true;
}

void ContextManager::popState()
{
	// The bottom set stays, since the other methods need one to work on.
	ASSERT_OR_RETURN(, states.size() > 1, "Unbalanced push / pop");
	states.pop_back();
	dirty = true;
}

void registerDefaultContexts(ContextManager &contextManager, DebugInputManager &debugManager)
{
	using State = InputContext::State;
	DebugInputManager *debug = &debugManager;
	// Reads the flag through the pointer at each evaluation, so a toggle takes effect at the next
	// updatePriorityStatus and the debug manager must outlive the contexts.
	const auto debugPrioritized = [debug] { return debug->prioritizeDebugMappings; };
	// Goes first to receive index 0, the index an unregistered context also carries. A set() on an
	// unknown name then lands in this slot and not in that of a real context.
	contextManager.registerContext(nullContext());
	contextManager.registerContext(
	    InputContext(InputContext::ALWAYS_ACTIVE, true, {UINT32_MAX, UINT32_MAX}, State::ACTIVE, "Global Keys"));
	contextManager.registerContext(InputContext(InputContext::BACKGROUND, false, {0, 0}, State::ACTIVE, "Other Keys"));
	contextManager.registerContext(InputContext(InputContext::GAMEPLAY, false, {1, 1}, State::ACTIVE, "Gameplay Keys"));
	// With the pointer over the radar it ranks 2 and beats the gameplay keys' 1; otherwise it
	// ranks 0 and they win the shared key.
	contextManager.registerContext(InputContext(InputContext::RADAR, false, {2, 0}, State::ACTIVE, "Radar Keys",
	                                            [] { return radarUnderPointer() && intMode != INT_DESIGN; }));
	contextManager.registerContext(InputContext(InputContext::DEBUG_MISC, false, {UINT32_MAX, 0}, State::INACTIVE,
	                                            "Debug Keys", debugPrioritized));
	contextManager.registerContext(InputContext(InputContext::DEBUG_LEVEL_EDITOR, false, {UINT32_MAX, 0},
	                                            State::INACTIVE, "Debug (level editor)", debugPrioritized));
	contextManager.registerContext(InputContext(InputContext::DEBUG_HAS_SELECTION, false, {UINT32_MAX, 0},
	                                            State::INACTIVE, "Debug (selection)", debugPrioritized));
}

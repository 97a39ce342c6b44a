// Input contexts: named groups of bindings with a priority and a state, and the manager that holds them with a
// stack of state sets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// Describes groups of bindings and tracks which of them count at the moment. An InputContext
// carries its two priorities and its condition, while its changing state lives in the
// ContextManager, in vectors addressed by the context's index. Register the contexts, reset the
// states, then set and query them; whoever acts on a change clears the dirty flag afterwards.
class DebugInputManager;

struct ContextPriority
{
	// Used while the context's condition holds; the other value applies while it is merely active.
	// An inactive context ranks 0.
	uint32_t prioritized;
	uint32_t active;
};

class InputContext
{
public:
	enum class State : uint32_t
	{
		PRIORITIZED = 0,
		ACTIVE = 1,
		INACTIVE = 2,
	};

	static const char *const ALWAYS_ACTIVE;
	static const char *const BACKGROUND;
	static const char *const GAMEPLAY;
	static const char *const RADAR;
	static const char *const DEBUG_MISC;
	static const char *const DEBUG_LEVEL_EDITOR;
	static const char *const DEBUG_HAS_SELECTION;

	InputContext(const char *const &name, bool alwaysActive, ContextPriority priority, State defaultState,
	             std::string displayName, std::function<bool()> condition);
	InputContext(const char *const &name, bool alwaysActive, ContextPriority priority, State defaultState,
	             std::string displayName);

	std::string getDisplayName() const { return displayName; }
	bool isAlwaysActive() const { return alwaysActive; }
	const char *getName() const { return name; }

private:
	friend class ContextManager;
	// Holds the caller's pointer, not a copy of the text, so the string must outlive the context.
	const char *name;
	bool alwaysActive;
	ContextPriority priority;
	// Stays 0 until registerContext numbers the manager's own copy.
	uint32_t index;
	std::string displayName;
	State defaultState;
	std::function<bool()> condition;
};

class ContextManager
{
public:
	void registerContext(const InputContext &context);
	const InputContext &get(const char *const &contextId) const;
	void set(const char *const &contextId, InputContext::State state);
	InputContext::State getState(const char *const &contextId) const;
	bool isActive(const char *const &contextId) const;
	uint32_t getPriority(const char *contextId) const;
	void resetStates();
	void makeAllInactive();
	void updatePriorityStatus();
	void pushState();
	void popState();
	bool isDirty() const { return dirty; }
	void clearDirty() { dirty = false; }

private:
	std::unordered_map<std::string, InputContext> contexts;
	// The last element is the set in force; pushState duplicates it and popState returns to the
	// one below.
	std::vector<std::vector<InputContext::State>> states;
	bool dirty = false;
};

void registerDefaultContexts(ContextManager &contextManager, DebugInputManager &debugManager);

// Key bindings: a combination of an optional meta key, a key or mouse button and the moment it fires, bound to a
// key function in one of two slots; and the ordered list of all bindings.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "lib/sdl/inputstate.h"

class ContextManager;
struct KeyFunctionInfo;
class KeyFunctionConfiguration;

// No meta key.
constexpr KEY_CODE KEY_IGNORE_META = KEY_CODE(5190);

enum class KeyMappingInputSource : uint32_t
{
	KEY_CODE = 1,
	MOUSE_KEY_CODE = 2,
};

struct KeyMappingInput
{
	KeyMappingInput() = default;
	KeyMappingInput(KEY_CODE key) : source(KeyMappingInputSource::KEY_CODE), value(key) {}
	KeyMappingInput(MOUSE_KEY_CODE button) : source(KeyMappingInputSource::MOUSE_KEY_CODE), value(button) {}

	bool isPressed() const;
	bool isDown() const;
	bool isReleased() const;
	bool isCleared() const { return is(KEY_MAXSCAN); }
	bool is(KEY_CODE key) const { return source == KeyMappingInputSource::KEY_CODE && value == int32_t(key); }
	bool is(MOUSE_KEY_CODE button) const
	{
		return source == KeyMappingInputSource::MOUSE_KEY_CODE && value == int32_t(button);
	}
	bool isValidSource() const
	{
		return source == KeyMappingInputSource::KEY_CODE || source == KeyMappingInputSource::MOUSE_KEY_CODE;
	}
	bool operator==(const KeyMappingInput &other) const
	{
		return isValidSource() && source == other.source && value == other.value;
	}

	KeyMappingInputSource source = KeyMappingInputSource(0);
	int32_t value = 0;
};

struct KeyMappingInputHash
{
	size_t operator()(const KeyMappingInput &input) const;
};

KeyMappingInputSource keyMappingSourceByName(const std::string &name);

enum class KeyMappingSlot : uint32_t
{
	PRIMARY = 0,
	SECONDARY = 1,
};
KeyMappingSlot keyMappingSlotByName(const std::string &name);

enum class KeyAction : uint32_t
{
	DOWN = 0,
	PRESSED = 1,
	RELEASED = 2,
};

struct KeyCombination
{
	// A wheel direction always fires when pressed.
	KeyCombination(KEY_CODE meta, KeyMappingInput input, KeyAction action);
	KeyCombination(KEY_CODE meta, KeyMappingInput input) : KeyCombination(meta, input, KeyAction::PRESSED) {}
	bool operator==(const KeyCombination &other) const
	{
		return input == other.input && meta == other.meta && action == other.action;
	}

	KEY_CODE meta;
	KeyMappingInput input;
	KeyAction action;
};

struct KeyMapping
{
	bool isInvalid() const { return keys.input.isCleared(); }
	// Whether the binding fires in this frame.
	bool isActivated() const;
	std::string toString() const;

	const KeyFunctionInfo &info;
	KeyCombination keys;
	KeyMappingSlot slot;
};

enum class KeyMappingType : uint32_t;

class KeyMappings
{
public:
	KeyMapping &add(KeyCombination keys, const KeyFunctionInfo &info, KeyMappingSlot slot);
	std::optional<std::reference_wrapper<KeyMapping>> get(const std::string &name, KeyMappingSlot slot);
	std::optional<std::reference_wrapper<KeyMapping>> get(const KeyFunctionInfo &info, KeyMappingSlot slot);
	std::vector<std::reference_wrapper<KeyMapping>> find(KEY_CODE meta, KeyMappingInput input);
	bool remove(const KeyMapping &mapping);
	std::vector<std::reference_wrapper<KeyMapping>>
	findConflicting(KEY_CODE meta, KeyMappingInput input, const char *contextId, const ContextManager &contexts);
	std::vector<KeyMapping> removeConflicting(KEY_CODE meta, KeyMappingInput input, const char *const &contextId,
	                                          const ContextManager &contexts);
	void clear(std::optional<KeyMappingType> type = std::nullopt);
	// Meta bindings first, then by the current priority of the function's context; stable.
	void sort(const ContextManager &contexts);
	bool isDirty() const { return dirty; }
	const std::list<KeyMapping> &all() const { return mappings; }
	std::list<KeyMapping> &all() { return mappings; }

	// The key map file: only bindings of assignable functions. False when the file is missing or is not a JSON object.
	bool load(const char *path, const KeyFunctionConfiguration &configuration);
	bool save(const char *path) const;
	// What the last load could not use: the file itself, or entries of it.
	struct LoadReport
	{
		bool unreadable = false;
		bool skippedEntries = false;
	};
	const LoadReport &lastLoadReport() const { return loadReport; }

private:
	std::list<KeyMapping> mappings;
	bool dirty = true;
	LoadReport loadReport;
};

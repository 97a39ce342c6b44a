// Key bindings: when one fires, its text, and the list with its look-ups, conflicts and priority order.
#include "src/input/keymapping.h"

#include <algorithm>

#include "lib/framework/debug.h"
#include "src/input/context.h"
#include "src/input/keyfunctions.h"

namespace
{
// Folds a right-hand modifier onto its left-hand twin, so bindings made with either hand are
// stored alike and compare equal. Any other code, KEY_IGNORE_META included, passes through
// unchanged.
KEY_CODE leftHandModifier(KEY_CODE code)
{
	switch (code)
	{
	case KEY_RSHIFT:
		return KEY_LSHIFT;
	case KEY_RCTRL:
		return KEY_LCTRL;
	case KEY_RALT:
		return KEY_LALT;
	case KEY_RMETA:
		return KEY_LMETA;
	default:
		return code;
	}
}

// The right-hand twin of a left-hand modifier, or the code itself.
KEY_CODE rightHandTwin(KEY_CODE code)
{
	switch (code)
	{
	case KEY_LSHIFT:
		return KEY_RSHIFT;
	case KEY_LCTRL:
		return KEY_RCTRL;
	case KEY_LALT:
		return KEY_RALT;
	case KEY_LMETA:
		return KEY_RMETA;
	default:
		return code;
	}
}

// Codes from a file are not trusted. A key code outside the key table is refused by the input state itself,
// which reports it at every test; a mouse code outside the buttons is never passed on.
bool validButton(int32_t code)
{
	return code >= MOUSE_LMB && code < MOUSE_END;
}

// The function is compared by address, so both bindings must refer to the same KeyFunctionInfo
// object; an equal name is not enough. An input without a valid source equals nothing, not even
// itself, so such a binding never matches here.
bool sameMapping(const KeyMapping &a, const KeyMapping &b)
{
	return a.keys == b.keys && a.slot == b.slot && &a.info == &b.info;
}
} // namespace

bool KeyMappingInput::isPressed() const
{
	switch (source)
	{
	case KeyMappingInputSource::KEY_CODE:
		return keyPressed(KEY_CODE(value));
	case KeyMappingInputSource::MOUSE_KEY_CODE:
		return validButton(value) && mouseButtonPressed(MOUSE_KEY_CODE(value));
	default:
		return false;
	}
}

bool KeyMappingInput::isDown() const
{
	switch (source)
	{
	case KeyMappingInputSource::KEY_CODE:
		return keyDown(KEY_CODE(value));
	case KeyMappingInputSource::MOUSE_KEY_CODE:
		return validButton(value) && mouseButtonDown(MOUSE_KEY_CODE(value));
	default:
		return false;
	}
}

bool KeyMappingInput::isReleased() const
{
	switch (source)
	{
	case KeyMappingInputSource::KEY_CODE:
		return keyReleased(KEY_CODE(value));
	case KeyMappingInputSource::MOUSE_KEY_CODE:
		return validButton(value) && mouseButtonReleased(MOUSE_KEY_CODE(value));
	default:
		return false;
	}
}

size_t KeyMappingInputHash::operator()(const KeyMappingInput &input) const
{
	uint64_t v = 0;
	if (input.source == KeyMappingInputSource::KEY_CODE)
	{
		v = uint64_t(input.value);
	}
	else if (input.source == KeyMappingInputSource::MOUSE_KEY_CODE)
	{
		v = uint64_t(input.value) + 10000;
	}
	// Doubling v leaves the lowest bit to the source: key codes (source 1) hash to odd numbers and
	// mouse codes (source 2) to even ones, so the two kinds never collide. Key code 5 gives 1 ^ 10
	// = 11; mouse code 5 gives 2 ^ 20010 = 20008.
	return size_t(uint64_t(input.source) ^ (2 * v));
}

KeyMappingInputSource keyMappingSourceByName(const std::string &name)
{
	if (name == "default")
	{
		return KeyMappingInputSource::KEY_CODE;
	}
	if (name == "mouse_key")
	{
		return KeyMappingInputSource::MOUSE_KEY_CODE;
	}
	// An unknown name does not reject the entry: its code is then read as a key code, even if it
	// was written for a mouse button.
	debug(LOG_VX, "Encountered invalid key mapping source name '%s', falling back to using 'default'", name.c_str());
	return KeyMappingInputSource::KEY_CODE;
}

KeyMappingSlot keyMappingSlotByName(const std::string &name)
{
	if (name == "primary")
	{
		return KeyMappingSlot::PRIMARY;
	}
	if (name == "secondary")
	{
		return KeyMappingSlot::SECONDARY;
	}
	debug(LOG_VX, "Encountered invalid key mapping slot name '%s', falling back to using 'primary'", name.c_str());
	return KeyMappingSlot::PRIMARY;
}

KeyCombination::KeyCombination(KEY_CODE meta, KeyMappingInput input, KeyAction action)
    : meta(meta), input(input), action(input.is(MOUSE_WUP) || input.is(MOUSE_WDN) ? KeyAction::PRESSED : action)
{
}

bool KeyMapping::isActivated() const
{
	// Without a meta key, modifiers are not looked at, so the binding also fires while one is
	// held.
	if (keys.meta == KEY_IGNORE_META)
	{
		switch (keys.action)
		{
		case KeyAction::DOWN:
			return keys.input.isDown();
		case KeyAction::PRESSED:
			return keys.input.isPressed();
		case KeyAction::RELEASED:
			return keys.input.isReleased();
		default:
			debug(LOG_WARNING, "Unknown key action (action code %u) while processing keymap.", unsigned(keys.action));
			return false;
		}
	}
	// With a meta key the action is not consulted: the binding fires on the press of its input
	// while the meta key is down. Since add() stores the left-hand code, the right-hand twin has
	// to be asked as well; a binding stored with KEY_LCTRL fires with either Ctrl.
	const KEY_CODE twin = rightHandTwin(keys.meta);
	const bool metaHeld = keyDown(keys.meta) || (twin != keys.meta && keyDown(twin));
	return keys.input.isPressed() && metaHeld;
}

std::string KeyMapping::toString() const
{
	char input[20] = {};
	switch (keys.input.source)
	{
	case KeyMappingInputSource::KEY_CODE:
		keyCodeName(KEY_CODE(keys.input.value), input, sizeof(input));
		break;
	case KeyMappingInputSource::MOUSE_KEY_CODE:
	{
		char name[32] = {}; // the mouse names fit in 17 bytes
		KeyMapping_mouseKeyName(MOUSE_KEY_CODE(keys.input.value), name);
		// Cuts the name to 19 characters and the terminator if it is longer than the buffer.
		snprintf(input, sizeof(input), "%s", name);
		break;
	}
	default:
		debug(LOG_VX, "Encountered invalid key mapping source %u while converting mapping to string!",
		      unsigned(keys.input.source));
		return "NOT VALID";
	}
	if (keys.meta == KEY_IGNORE_META)
	{
		return input;
	}
	char meta[20] = {};
	keyCodeName(keys.meta, meta, sizeof(meta));
	return std::string(meta) + " " + input;
}

// Appends without looking for duplicates. The list never moves its elements, so the returned
// reference stays valid through later additions and sorts, until this binding is removed.
KeyMapping &KeyMappings::add(KeyCombination keys, const KeyFunctionInfo &info, KeyMappingSlot slot)
{
	mappings.push_back(KeyMapping{info, KeyCombination(leftHandModifier(keys.meta), keys.input, keys.action), slot});
	dirty = true;
	return mappings.back();
}

// Returns the first match in list order, so with several bindings of one function in one slot, a
// sort can change which one is found.
std::optional<std::reference_wrapper<KeyMapping>> KeyMappings::get(const std::string &name, KeyMappingSlot slot)
{
	for (KeyMapping &mapping : mappings)
	{
		if (mapping.info.name == name && mapping.slot == slot)
		{
			return mapping;
		}
	}
	return std::nullopt;
}

std::optional<std::reference_wrapper<KeyMapping>> KeyMappings::get(const KeyFunctionInfo &info, KeyMappingSlot slot)
{
	return get(info.name, slot);
}

// The meta key is compared as given, while add() stores left-hand codes: a search with KEY_RSHIFT
// misses a binding that was added with it.
std::vector<std::reference_wrapper<KeyMapping>> KeyMappings::find(KEY_CODE meta, KeyMappingInput input)
{
	std::vector<std::reference_wrapper<KeyMapping>> found;
	for (KeyMapping &mapping : mappings)
	{
		if (mapping.keys.meta == meta && mapping.keys.input == input)
		{
			found.push_back(mapping);
		}
	}
	return found;
}

bool KeyMappings::remove(const KeyMapping &mapping)
{
	// Matches by value and erases only the first equal binding, so a copy serves as well as the
	// element itself. If the argument is the element, its reference dangles afterwards.
	const auto found =
	    std::find_if(mappings.begin(), mappings.end(), [&](const KeyMapping &m) { return sameMapping(m, mapping); });
	if (found == mappings.end())
	{
		return false;
	}
	mappings.erase(found);
	dirty = true;
	return true;
}

std::vector<std::reference_wrapper<KeyMapping>> KeyMappings::findConflicting(KEY_CODE meta, KeyMappingInput input,
                                                                             const char *contextId,
                                                                             const ContextManager &contexts)
{
	std::vector<std::reference_wrapper<KeyMapping>> conflicting;
	for (KeyMapping &mapping : find(meta, input))
	{
		// The same keys may serve two contexts without conflict unless the other binding's context
		// is always active. Context names are compared as text, not as pointers.
		if (contexts.get(mapping.info.context).isAlwaysActive() ||
		    std::string(mapping.info.context) == std::string(contextId))
		{
			conflicting.push_back(mapping);
		}
	}
	return conflicting;
}

std::vector<KeyMapping> KeyMappings::removeConflicting(KEY_CODE meta, KeyMappingInput input,
                                                       const char *const &contextId, const ContextManager &contexts)
{
	std::vector<KeyMapping> removed;
	for (KeyMapping &mapping : findConflicting(meta, input, contextId, contexts))
	{
		if (mapping.info.type == KeyMappingType::ASSIGNABLE)
		{
			// The copy is taken first because remove() destroys the element that mapping refers
			// to. The remaining references stay valid, as erasing from a list affects only the
			// erased element. Conflicting bindings of other types stay in place and are not
			// reported.
			removed.push_back(mapping);
			remove(removed.back());
		}
	}
	return removed;
}

// Without a type every binding goes; load() passes ASSIGNABLE, so fixed and hidden bindings
// survive it.
void KeyMappings::clear(std::optional<KeyMappingType> type)
{
	if (type)
	{
		mappings.remove_if([&](const KeyMapping &mapping) { return mapping.info.type == *type; });
	}
	else
	{
		mappings.clear();
	}
	dirty = true;
}

void KeyMappings::sort(const ContextManager &contexts)
{
	mappings.sort(
	    [&](const KeyMapping &a, const KeyMapping &b)
	    {
		    const bool aMeta = a.keys.meta != KEY_IGNORE_META, bMeta = b.keys.meta != KEY_IGNORE_META;
		    if (aMeta != bMeta)
		    {
			    return aMeta;
		    }
		    // Reached only when both or neither have a meta key, so a meta binding in a context of
		    // priority 1 still precedes a plain one of priority 9.
		    return contexts.getPriority(a.info.context) > contexts.getPriority(b.info.context);
	    });
	// The order reflects the priorities at this moment; a later change of priority does not set
	// the flag again, so the caller has to sort anew.
	dirty = false;
}

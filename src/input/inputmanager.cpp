// The input manager: rebuilding the bindings from the key map file and the defaults, and calling the key functions
// of the bindings that fire each frame, the highest-priority context first and at most one per key or button.
#include "src/input/inputmanager.h"

#include <algorithm>
#include <unordered_set>

#include "lib/framework/debug.h"
#include "lib/netplay/netplayer.h"
#include "lib/netplay/replay.h"
#include "lib/sdl/dialogs.h"
#include "lib/widget/screen.h"
#include "src/multiplay/debugmappings.h"
#include "src/input/keybind.h"
#include "src/objects/droid.h"
#include "src/objects/objmem.h"
#include "src/scene/camera.h"
#include "src/structure/structuredef.h"

// Builds the binding list and runs it once a frame. The contexts are registered on construction,
// but their states and the bindings come from resetMappings, which has to run before any key can
// fire. A frame sets the selection context, re-evaluates the conditions, stores a map marker if
// one was asked for, sorts the bindings if something changed, and then walks them in order. Map
// markers are bindings made at run time, whose functions are kept in a table of their own.
InputManager::InputManager()
{
	registerDefaultContexts(contextManager, debugManager());
}

void InputManager::resetMappings(bool forceDefaults, const KeyFunctionConfiguration &configuration)
{
	contextManager.resetStates();
	keyMappings.clear();
	markerFunctions.clear();
	sortRequired = true;
	for (unsigned slot = 0; slot < 11; ++slot)
	{
		debugManager().setPlayerWantsDebugMappings(slot, false);
	}
	bool loaded = false;
	if (!forceDefaults)
	{
		loaded = keyMappings.load(keyMapJsonPath.c_str(), configuration);
		if (loaded)
		{
			debug(LOG_VX, "Loaded key map successfully");
		}
		else
		{
			debug(LOG_WARNING, "Loading key map failed, forcing defaults");
		}
	}
	// Forced defaults take an empty report, so an earlier load's trouble cannot stop the save
	// below.
	const KeyMappings::LoadReport report = forceDefaults ? KeyMappings::LoadReport() : keyMappings.lastLoadReport();
	for (const KeyFunctionInfo &info : configuration.allKeyFunctionEntries())
	{
		// After a successful load the assignable bindings are the player's own, and one left
		// unbound must not come back. The defaults still fill in the other types, and everything
		// when the load failed.
		if (loaded && info.type == KeyMappingType::ASSIGNABLE)
		{
			continue;
		}
		for (const auto &[slot, keys] : info.defaultMappings)
		{
			// The slot is emptied first, then any binding that conflicts on the same keys is
			// removed, so the default takes the place of both.
			if (auto existing = keyMappings.get(info, slot))
			{
				keyMappings.remove(existing->get());
			}
			keyMappings.removeConflicting(keys.meta, keys.input, info.context, contextManager);
			keyMappings.add(keys, info, slot);
		}
	}
	// A file that could not be read, or whose entries could not all be used, is kept as the user wrote it until a
	// binding changes: writing it now would replace a broken file with bare defaults and drop the entries this game
	// does not know (another version's functions, a hand edit), and the player's own file must lose nothing.
	if (report.unreadable || report.skippedEntries)
	{
		debug(LOG_WARNING, "Key map %s is kept unchanged until a binding changes", keyMapJsonPath.c_str());
		return;
	}
	keyMappings.save(keyMapJsonPath.c_str());
}

bool InputManager::saveMappings()
{
	debug(LOG_VX, "Saving: %s", keyMapJsonPath.c_str());
	return keyMappings.save(keyMapJsonPath.c_str());
}

void InputManager::sortIfNeeded()
{
	if (sortRequired || contextManager.isDirty() || keyMappings.isDirty())
	{
		keyMappings.sort(contextManager);
		contextManager.clearDirty();
		sortRequired = false;
	}
}

bool InputManager::passesFilters(const KeyMapping &mapping, bool allowMouseWheelEvents) const
{
	if (mapping.isInvalid())
	{
		return false;
	}
	if (!allowMouseWheelEvents && (mapping.keys.input.is(MOUSE_WUP) || mapping.keys.input.is(MOUSE_WDN)))
	{
		return false;
	}
	if (!mapping.info.function)
	{
		return false;
	}
	// Debug bindings stay closed until debug mappings are allowed, except while a replay is played
	// back.
	if (mapping.info.isDebugMapping && !debugInputManager().debugMappingsAllowed() && !NETisReplayPlayback())
	{
		return false;
	}
	return true;
}

void InputManager::processMappings(bool allowMouseWheelEvents)
{
	updateMapMarkers();
	sortIfNeeded();
	// Holds the key or button without its modifier: once Ctrl+A has fired, a plain A binding later
	// in the order is skipped for this frame.
	std::unordered_set<KeyMappingInput, KeyMappingInputHash> consumed;
	for (const KeyMapping &mapping : keyMappings.all())
	{
		if (!contextManager.isActive(mapping.info.context) || !passesFilters(mapping, allowMouseWheelEvents) ||
		    consumed.count(mapping.keys.input) != 0)
		{
			continue;
		}
		if (mapping.isActivated())
		{
			mapping.info.function();
			consumed.insert(mapping.keys.input);
		}
	}
}

std::optional<std::reference_wrapper<KeyMapping>> InputManager::findCurrentMapping(bool allowMouseWheelEvents,
                                                                                   bool excludeHidden)
{
	sortIfNeeded();
	for (KeyMapping &mapping : keyMappings.all())
	{
		// Unlike processMappings this does not ask whether the context is active, so a binding of
		// an inactive context can be found too.
		if (!passesFilters(mapping, allowMouseWheelEvents) ||
		    (excludeHidden && mapping.info.type == KeyMappingType::HIDDEN))
		{
			continue;
		}
		if (mapping.isActivated())
		{
			return mapping;
		}
	}
	return std::nullopt;
}

void InputManager::updateMapMarkers()
{
	if (!keyDown(KEY_LALT))
	{
		return;
	}
	static const KEY_CODE letters[] = {KEY_Q, KEY_W, KEY_E, KEY_R, KEY_T, KEY_Y, KEY_U, KEY_I, KEY_O,
	                                   KEY_P, KEY_A, KEY_S, KEY_D, KEY_F, KEY_G, KEY_H, KEY_J, KEY_K,
	                                   KEY_L, KEY_Z, KEY_X, KEY_C, KEY_V, KEY_B, KEY_N, KEY_M};
	// Takes the first letter in table order if several go down in the same frame, so at most one
	// marker is set.
	const auto pressed = std::find_if(std::begin(letters), std::end(letters), [](KEY_CODE k) { return keyPressed(k); });
	if (pressed == std::end(letters))
	{
		return;
	}
	const KEY_CODE letter = *pressed;
	auto markers = keyMappings.find(KEY_LSHIFT, KeyMappingInput(letter));
	// A letter whose left Shift combination belongs to some other function is left alone, and no
	// marker is stored.
	for (const KeyMapping &mapping : markers)
	{
		if (mapping.info.name != "JumpToMapMarker")
		{
			return;
		}
	}
	for (const KeyMapping &mapping : markers)
	{
		keyMappings.remove(mapping);
	}
	// Emplace keeps an entry that exists, so without the erase the key would go on jumping to the
	// former spot. Example: left Alt with Q stores the view, left Shift with Q returns to it, and
	// a second Alt+Q moves the marker.
	markerFunctions.erase(letter);
	const auto stored = markerFunctions.emplace(
	    letter, KeyFunctionInfo(InputContext::GAMEPLAY, KeyMappingType::HIDDEN,
	                            kf_JumpToMapMarker(unsigned(playerCamera.p.x), unsigned(playerCamera.p.z), playerCamera.r.y),
	                            "JumpToMapMarker"));
	keyMappings.add(KeyCombination(KEY_LSHIFT, KeyMappingInput(letter), KeyAction::PRESSED), stored.first->second,
	                KeyMappingSlot::PRIMARY);
}

InputManager &gInputManager()
{
	static InputManager manager;
	return manager;
}

void inputProcessGameFrame(bool allowMouseWheelEvents)
{
	InputManager &manager = gInputManager();
	bool anySelected = false;
	// Keeps the slot number inside the object lists; beyond them nothing counts as selected.
	if (selectedPlayer < MAX_PLAYERS)
	{
		for (const DROID *psDroid : apsDroidLists[selectedPlayer])
		{
			anySelected = anySelected || psDroid->selected;
		}
		for (const STRUCTURE *psStruct : apsStructLists[selectedPlayer])
		{
			anySelected = anySelected || psStruct->selected;
		}
	}
	manager.contexts().set(InputContext::DEBUG_HAS_SELECTION,
	                       anySelected ? InputContext::State::ACTIVE : InputContext::State::INACTIVE);
	// Comes after the selection context is set to ACTIVE, as it may raise that context to
	// PRIORITIZED; in the other order the raise would be lost.
	manager.contexts().updatePriorityStatus();
	// The states above are kept up even while text is typed; only the bindings rest.
	if (!isInTextInputMode())
	{
		manager.processMappings(allowMouseWheelEvents);
	}
}

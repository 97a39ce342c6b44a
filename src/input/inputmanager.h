// The input manager: the contexts, the binding list, the map markers and the key map file; each frame of a running
// game it calls the key function of every binding that fires, at most one per key or button.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "src/input/context.h"
#include "src/multiplay/debugmappings.h"
#include "src/input/keyfunctions.h"
#include "src/input/keymapping.h"

class InputManager
{
public:
	InputManager();
	ContextManager &contexts() { return contextManager; }
	KeyMappings &mappings() { return keyMappings; }
	DebugInputManager &debugManager() { return debugInputManager(); }
	void setKeyMapJsonPath(const std::string &path) { keyMapJsonPath = path; }
	const std::string &getKeyMapJsonPath() const { return keyMapJsonPath; }
	// The key map file, then the defaults; the file is written back unless it held something that could not be read.
	void resetMappings(bool forceDefaults, const KeyFunctionConfiguration &configuration);
	bool saveMappings();
	void processMappings(bool allowMouseWheelEvents);
	std::optional<std::reference_wrapper<KeyMapping>> findCurrentMapping(bool allowMouseWheelEvents,
	                                                                     bool excludeHidden);
	void updateMapMarkers();
	void shutdown() { keyMappings.clear(); }

private:
	bool passesFilters(const KeyMapping &mapping, bool allowMouseWheelEvents) const;
	void sortIfNeeded();

	ContextManager contextManager;
	KeyMappings keyMappings;
	std::unordered_map<int32_t, KeyFunctionInfo> markerFunctions;
	bool sortRequired = true;
	std::string keyMapJsonPath;
};

// The program's one input manager.
InputManager &gInputManager();

// One frame of a running game: the selection context, the context conditions, then the bindings (unless text is
// being typed into a widget; the wheel's bindings only when the caller allows them).
void inputProcessGameFrame(bool allowMouseWheelEvents);

// The key functions: one bindable action each, with its context, kind and default bindings, and the one table of all
// 179 of them, found by internal name.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "src/input/keymapping.h"

enum class KeyMappingType : uint32_t
{
	ASSIGNABLE = 0,
	FIXED = 1,
	HIDDEN = 2,
};

using KeyMappingFunction = std::function<void()>;

struct KeyFunctionInfo
{
	KeyFunctionInfo(const char *const &context, KeyMappingType type, KeyMappingFunction function, std::string name,
	                std::string displayName, std::vector<std::pair<KeyMappingSlot, KeyCombination>> defaultMappings,
	                bool isDebugMapping = false);
	KeyFunctionInfo(const char *const &context, KeyMappingType type, KeyMappingFunction function, std::string name);

	const char *const &context;
	KeyMappingType type;
	KeyMappingFunction function;
	std::string name;
	std::string displayName;
	std::vector<std::pair<KeyMappingSlot, KeyCombination>> defaultMappings;
	bool isDebugMapping;
};

class KeyFunctionConfiguration
{
public:
	KeyFunctionConfiguration();
	std::optional<std::reference_wrapper<const KeyFunctionInfo>> keyFunctionInfoByName(const std::string &name) const;
	std::vector<std::reference_wrapper<const KeyFunctionInfo>> allKeyFunctionEntries() const;

private:
	std::vector<KeyFunctionInfo> entries;
	std::unordered_map<std::string, size_t> indexByName;
};

// The program's one table.
const KeyFunctionConfiguration &keyFunctionConfiguration();

// The property providers behind the update documents' rules and link placeholders: facts fixed when the
// program was built, facts about the machine and process worked out when asked, and a chain of both.
// Each knows a fixed set of names and answers false for any other.
#pragma once

#include "lib/online/propertymatcher.h"

#include <memory>
#include <string>
#include <vector>

class BuildPropertyProvider : public PropertyMatcher::PropertyProvider
{
public:
	bool getPropertyValue(const std::string &property, std::string &output) override;
};

class EnvironmentPropertyProvider : public PropertyMatcher::PropertyProvider
{
public:
	enum class EnvironmentProperty
	{
		FIRST_LAUNCH = 0,
		INSTALLED_PATH,
		WIN_INSTALLED_BINARIES,
		WIN_LOADEDMODULES,
		WIN_LOADEDMODULENAMES,
		ENV_VAR_NAMES,
		SYSTEM_RAM,
		CONTAINER_TYPE,
		EMSCRIPTEN_WINDOW_URL
	};

	bool getPropertyValue(const std::string &property, std::string &output) override;
	std::string GetCurrentEnvironmentPropertyValue(const EnvironmentProperty &property);

private:
	std::string firstLaunchDate; // read once from the statistics database, once it is open
	std::string winInstalledBinaries;
	std::string winLoadedModules;
	std::string winLoadedModuleNames;
};

class CombinedPropertyProvider : public PropertyMatcher::PropertyProvider
{
public:
	explicit CombinedPropertyProvider(const std::vector<std::shared_ptr<PropertyMatcher::PropertyProvider>> &providers);
	bool getPropertyValue(const std::string &property, std::string &output) override;

private:
	std::vector<std::shared_ptr<PropertyMatcher::PropertyProvider>> providers;
};

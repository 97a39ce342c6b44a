/*
 * Answers lookups of named properties with text, through two tables that are filled once and then
 * only read. The build table maps a name to a function that yields its value, while the
 * environment table maps a name to an enumerator that a switch turns into a value on request.
 * Lookups return false for an unknown name and leave the output alone; a known name returns true
 * even when its value is empty. The combined provider asks its members in the order given and
 * stops at the first that knows the name.
 */
#include "src/services/propertyproviders.h"

#include "lib/framework/launchinfo.h"
#include "lib/framework/version.h"
#include "lib/online/activitydb.h"
#include "lib/sdl/vxwindow.h"
#include "src/services/activity.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program that uses it.
extern char **environ;

namespace
{
using Source = std::function<std::string()>;

// The entries hold functions, not values, so building the table before main does not yet query the
// platform or the process list; that happens at each lookup.
const std::unordered_map<std::string, Source> &buildProperties()
{
	static const std::unordered_map<std::string, Source> table = {
	    {"GIT_BRANCH", [] { return std::string(VX_GIT_BRANCH); }},
	    {"GIT_TAG", [] { return std::string(VX_GIT_TAG); }},
	    {"GIT_EXTRA", [] { return std::string(VX_GIT_EXTRA); }},
	    {"GIT_FULL_HASH", [] { return std::string(VX_GIT_FULL_HASH); }},
	    {"GIT_SHORT_HASH", [] { return std::string(VX_GIT_SHORT_HASH); }},
	    {"GIT_WC_MODIFIED", [] { return std::string(VX_GIT_WC_MODIFIED); }},
	    {"GIT_MOST_RECENT_COMMIT_DATE", [] { return std::string(VX_GIT_DATE); }},
	    {"VX_PACKAGE_DISTRIBUTOR", [] { return std::string(VX_PACKAGE_DISTRIBUTOR); }},
	    {"COMPILE_DATE", [] { return std::string(getCompileDateString()); }},
	    {"VERSION_STRING", [] { return std::string(vexmoorVersionNumber()); }},
	    {"PLATFORM", [] { return vxGetPlatformName().toUtf8(); }},
	    {"PARENTPROCESS", [] { return LaunchInfo::getParentImageName(); }},
	    {"ANCESTORS",
	     []
	     {
		     // Each path is quoted so that a semicolon inside it cannot be taken for the
		     // separator, and quotes within a path get a backslash. The paths /bin/sh and /opt/a"b
		     // give "/bin/sh";"/opt/a\"b".
		     std::string text;
		     for (const ProcessDetails &ancestor : LaunchInfo::getAncestorProcesses())
		     {
			     if (!text.empty())
				     text += ";";
			     text += "\"";
			     for (char c : ancestor.imagePath)
			     {
				     if (c == '"')
					     text += "\\\"";
				     else
					     text += c;
			     }
			     text += "\"";
		     }
		     return text;
	     }},
	    {"WIN_PACKAGE_FULLNAME", [] { return std::string(); }},
	};
	return table;
}

using EnvProperty = EnvironmentPropertyProvider::EnvironmentProperty;

const std::unordered_map<std::string, EnvProperty> &environmentProperties()
{
	static const std::unordered_map<std::string, EnvProperty> table = {
	    {"FIRST_LAUNCH", EnvProperty::FIRST_LAUNCH},
	    {"INSTALLED_PATH", EnvProperty::INSTALLED_PATH},
	    {"WIN_INSTALLED_BINARIES", EnvProperty::WIN_INSTALLED_BINARIES},
	    {"WIN_LOADEDMODULES", EnvProperty::WIN_LOADEDMODULES},
	    {"WIN_LOADEDMODULENAMES", EnvProperty::WIN_LOADEDMODULENAMES},
	    {"ENV_VAR_NAMES", EnvProperty::ENV_VAR_NAMES},
	    {"SYSTEM_RAM", EnvProperty::SYSTEM_RAM},
	    {"CONTAINER_TYPE", EnvProperty::CONTAINER_TYPE},
	    {"EMSCRIPTEN_WINDOW_URL", EnvProperty::EMSCRIPTEN_WINDOW_URL},
	};
	return table;
}

// The tables are built before main runs, so lookups from any thread need no lock.
const bool tablesBuilt = (buildProperties(), environmentProperties(), true);

std::string environmentVariableNames()
{
	std::unordered_set<std::string> names;
	for (char **entry = environ; entry != nullptr && *entry != nullptr; ++entry)
	{
		const char *equals = std::strchr(*entry, '=');
		// Entries without an equals sign, or with one at the very start, have no name to report.
		if (equals == nullptr || equals == *entry)
			continue;
		names.emplace(*entry, static_cast<size_t>(equals - *entry));
	}
	std::string text;
	// Names were cut at their first equals sign and so cannot contain one, which makes it a clear
	// separator. HOME=/root and PATH=/bin give HOME=PATH or PATH=HOME, since the set has no fixed
	// order; a repeated name appears once.
	for (const std::string &name : names)
	{
		if (!text.empty())
			text += "=";
		text += name;
	}
	return text;
}

std::string containerType()
{
	// The first match wins, so the order decides when several signs are present. Snap needs all
	// three of its variables, not just one.
	if (access("/.flatpak-info", F_OK) == 0)
		return "flatpak";
	if (getenv("SNAP") != nullptr && getenv("SNAP_NAME") != nullptr && getenv("SNAP_REVISION") != nullptr)
		return "snap";
	if (getenv("APPIMAGE") != nullptr)
		return "appimage";
	return {};
}
} // namespace

bool BuildPropertyProvider::getPropertyValue(const std::string &property, std::string &output)
{
	(void)tablesBuilt;
	const auto &table = buildProperties();
	auto it = table.find(property);
	if (it == table.end())
		return false;
	output = it->second();
	return true;
}

bool EnvironmentPropertyProvider::getPropertyValue(const std::string &property, std::string &output)
{
	const auto &table = environmentProperties();
	auto it = table.find(property);
	if (it == table.end())
		return false;
	output = GetCurrentEnvironmentPropertyValue(it->second);
	return true;
}

std::string EnvironmentPropertyProvider::GetCurrentEnvironmentPropertyValue(const EnvironmentProperty &property)
{
	switch (property)
	{
	case EnvProperty::FIRST_LAUNCH:
		// An empty date means it has not been read yet, so the database is asked again at each
		// call until it yields one; after that the stored text is used.
		if (firstLaunchDate.empty())
		{
			if (auto database = ActivityManager::instance().getActivityDatabase())
				firstLaunchDate = database->getFirstLaunchDate();
		}
		return firstLaunchDate;
	case EnvProperty::INSTALLED_PATH:
	{
		const ProcessDetails &details = LaunchInfo::getCurrentProcessDetails();
		// A negative length gives an empty path; without this check the cast would turn it into a
		// huge count. With length 11, /opt/vx/bin/vx gives /opt/vx/bin.
		if (details.dirnameLength < 0)
			return {};
		return details.imagePath.substr(0, static_cast<size_t>(details.dirnameLength));
	}
	case EnvProperty::WIN_INSTALLED_BINARIES: return winInstalledBinaries;
	case EnvProperty::WIN_LOADEDMODULES: return winLoadedModules;
	case EnvProperty::WIN_LOADEDMODULENAMES: return winLoadedModuleNames;
	case EnvProperty::ENV_VAR_NAMES: return environmentVariableNames();
	case EnvProperty::SYSTEM_RAM: return std::to_string(static_cast<unsigned>(vxGetSystemRamMB()));
	case EnvProperty::CONTAINER_TYPE: return containerType();
	case EnvProperty::EMSCRIPTEN_WINDOW_URL: return {};
	}
	return {};
}

CombinedPropertyProvider::CombinedPropertyProvider(
    const std::vector<std::shared_ptr<PropertyMatcher::PropertyProvider>> &given)
{
	for (const auto &provider : given)
	{
		// Null entries are dropped here, so the lookup can call each provider without checking it.
		if (provider)
			providers.push_back(provider);
	}
}

bool CombinedPropertyProvider::getPropertyValue(const std::string &property, std::string &output)
{
	for (const auto &provider : providers)
	{
		// An empty value from an earlier provider still counts as an answer and hides a later
		// provider that knows the same name.
		if (provider->getPropertyValue(property, output))
			return true;
	}
	return false;
}

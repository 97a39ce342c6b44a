// The scripts' view of the rule data: the base values of every stats item ("Stats") and, per player,
// the upgradeable values of each item, read and written by property name.
#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

namespace vxapi
{
// Where an operation reports a failed argument check.
class execution_context_base
{
public:
	virtual ~execution_context_base() = default;
	virtual void reportScriptError(const char *condition, int line, const char *function) const = 0;
};

// The upgrade types of the building values; 0 to 7 are the component kinds.
enum BuildingUpgradeType : int
{
	UPGRADE_RESEARCH_POINTS = 8,
	UPGRADE_MODULE_RESEARCH_POINTS,
	UPGRADE_REPAIR_POINTS,
	UPGRADE_POWER_POINTS,
	UPGRADE_MODULE_POWER_POINTS,
	UPGRADE_PRODUCTION_POINTS,
	UPGRADE_MODULE_PRODUCTION_POINTS,
	UPGRADE_REARM_POINTS,
	UPGRADE_ARMOUR,
	UPGRADE_THERMAL,
	UPGRADE_RESISTANCE,
	UPGRADE_HITPOINTS,
	UPGRADE_LIMIT,
};

// One stats record's upgradeable values for one player: the property names and the upgrade type each maps to.
class GameEntityRules
{
public:
	GameEntityRules(int player, unsigned index, const std::vector<std::pair<std::string, int>> &propertyTypes)
	    : player(player), index(index), properties(propertyTypes.begin(), propertyTypes.end())
	{
	}
	int getPlayer() const { return player; }
	unsigned getIndex() const { return index; }
	const std::map<std::string, int> &getProperties() const { return properties; }
	// JSON null for a name the entry does not have.
	nlohmann::json getPropertyValue(const execution_context_base &context, const std::string &name) const;
	// JSON null for a name the entry does not have, otherwise whether the value was written.
	nlohmann::json setPropertyValue(const execution_context_base &context, const std::string &name,
	                                const nlohmann::json &newValue);

private:
	int player;
	unsigned index;
	std::map<std::string, int> properties;
};

// The entries of one kind, keyed by the stats record's display name, in table order.
using GameEntityRulesList = std::vector<std::pair<std::string, GameEntityRules>>;

struct PlayerUpgradeRules
{
	std::map<std::string, GameEntityRulesList> kinds;
	int player = 0;
};

// One record per player slot, record i for player i.
using PerPlayerUpgrades = std::vector<PlayerUpgradeRules>;

nlohmann::json constructStatsObject();
PerPlayerUpgrades getUpgradesObject();

// One upgraded value of a player's stats record; JSON null after a failed check or for an unknown type.
nlohmann::json getUpgradeStats(const execution_context_base &context, int player, const std::string &name, int type,
                               unsigned index);
// Writes one upgraded value and marks the objects that must follow it; false after a failed check.
bool setUpgradeStats(const execution_context_base &context, int player, const std::string &name, int type,
                     unsigned index, const nlohmann::json &newValue);
} // namespace vxapi

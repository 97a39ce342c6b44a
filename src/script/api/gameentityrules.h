// The scripts' view of the rule data: the base values of every stats item ("Stats") and, per player,
// the upgradeable values of each item, read and written by property name.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vxapi
{
class execution_context_base
{
public:
	virtual ~execution_context_base() = default;
};

class GameEntityRules
{
public:
	using Getter = std::function<nlohmann::json(const std::string &property)>;
	using Setter = std::function<void(const std::string &property, const nlohmann::json &value)>;

	GameEntityRules(std::string statsId, Getter getter, Setter setter)
	    : id(std::move(statsId)), get(std::move(getter)), set(std::move(setter))
	{
	}
	const std::string &getStatsId() const { return id; }
	// What the script value "Upgrades" addresses: the player, the stats index and each property's type.
	int getPlayer() const { return player; }
	unsigned getIndex() const { return index; }
	const std::map<std::string, int> &getPropertyTypes() const { return propertyTypes; }
	void setAddress(int p, unsigned i, std::map<std::string, int> types)
	{
		player = p;
		index = i;
		propertyTypes = std::move(types);
	}
	nlohmann::json getPropertyValue(const execution_context_base &, const std::string &property) const
	{
		return get(property);
	}
	void setPropertyValue(const execution_context_base &, const std::string &property, const nlohmann::json &value)
	{
		set(property, value);
	}

private:
	std::string id;
	Getter get;
	Setter set;
	int player = -1;
	unsigned index = 0;
	std::map<std::string, int> propertyTypes;
};

// Per player: entity class name → one rules object per stats item of that class.
using PerPlayerUpgrades = std::vector<std::map<std::string, std::vector<GameEntityRules>>>;

nlohmann::json constructStatsObject();
PerPlayerUpgrades getUpgradesObject();

// One upgraded value of a player's stats entry; JSON null after a failed check.
nlohmann::json getUpgradeStats(const execution_context_base &context, int player, const std::string &name, int type,
                               unsigned index);
bool setUpgradeStats(const execution_context_base &context, int player, const std::string &name, int type,
                     unsigned index, const nlohmann::json &newValue);
} // namespace vxapi

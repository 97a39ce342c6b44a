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
};

// Per player: entity class name → one rules object per stats item of that class.
using PerPlayerUpgrades = std::vector<std::map<std::string, std::vector<GameEntityRules>>>;

nlohmann::json constructStatsObject();
PerPlayerUpgrades getUpgradesObject();
} // namespace vxapi

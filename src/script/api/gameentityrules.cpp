// The scripts' view of the rule data, built from the stats tables by the script API.
#include "gameentityrules.h"

#include "lib/framework/notbuilt.h"

namespace vxapi
{
nlohmann::json constructStatsObject()
{
	VX_NOT_BUILT_YET("constructStatsObject");
	return nlohmann::json::object();
}

PerPlayerUpgrades getUpgradesObject()
{
	VX_NOT_BUILT_YET("getUpgradesObject");
	return PerPlayerUpgrades();
}
} // namespace vxapi

// Interim rule views until the script API builds them from the stats tables.
#include "gameentityrules.h"

namespace vxapi
{
__attribute__((weak)) nlohmann::json constructStatsObject()
{
	return nlohmann::json::object();
}

__attribute__((weak)) PerPlayerUpgrades getUpgradesObject()
{
	return PerPlayerUpgrades();
}
} // namespace vxapi

// Reading and writing one upgraded value for scripts; the value rules come with the script API.
#include "script/api/gameentityrules.h"

#include "lib/framework/notbuilt.h"

namespace vxapi
{
nlohmann::json getUpgradeStats(const execution_context_base &, int, const std::string &, int, unsigned)
{
	VX_NOT_BUILT_YET("vxapi::getUpgradeStats");
	return nlohmann::json();
}

bool setUpgradeStats(const execution_context_base &, int, const std::string &, int, unsigned, const nlohmann::json &)
{
	VX_NOT_BUILT_YET("vxapi::setUpgradeStats");
	return false;
}
} // namespace vxapi

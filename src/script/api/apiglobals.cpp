// The script API's global values; their contents come with the script API.
#include "script/api/apiglobals.h"

#include "lib/framework/notbuilt.h"

namespace vxapi
{
nlohmann::json getUsefulConstants()
{
	VX_NOT_BUILT_YET("vxapi::getUsefulConstants");
	return nlohmann::json::object();
}

nlohmann::json constructMapTilesArray()
{
	VX_NOT_BUILT_YET("vxapi::constructMapTilesArray");
	return nlohmann::json::array();
}

nlohmann::json constructStaticPlayerData()
{
	VX_NOT_BUILT_YET("vxapi::constructStaticPlayerData");
	return nlohmann::json::array();
}
} // namespace vxapi

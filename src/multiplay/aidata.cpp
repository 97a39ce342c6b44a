// The computer players a game can seat.
#include "src/multiplay/aidata.h"

#include "lib/framework/notbuilt.h"

namespace
{
std::string defaultSkirmishAI = "nexus.js";
}

void setDefaultSkirmishAI(const std::string &js)
{
	defaultSkirmishAI = js;
}

// The list of computer players is not read yet, so the stored default cannot be checked against it; handing it
// back unchecked keeps the user's setting when the settings are written.
std::string resolveDefaultSkirmishAI(bool)
{
	VX_NOT_BUILT_YET("resolveDefaultSkirmishAI");
	return defaultSkirmishAI.empty() ? "nexus.js" : defaultSkirmishAI;
}

std::vector<AIDATA> &aiList()
{
	static std::vector<AIDATA> list;
	return list;
}

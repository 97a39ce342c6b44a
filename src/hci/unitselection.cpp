// Selecting a player's units by a rule.
#include "src/hci/unitselection.h"

#include "lib/framework/notbuilt.h"

unsigned selDroidSelection(unsigned, int, int, bool)
{
	VX_NOT_BUILT_YET("selDroidSelection");
	return 0;
}

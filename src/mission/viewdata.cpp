// No view data is loaded until the message files are.
#include "mission/viewdata.h"

VIEWDATA *getViewData(const char *)
{
	return nullptr;
}

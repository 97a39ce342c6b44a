// The intelligence display of a new message.
#include "src/hci/intelmessage.h"

#include "lib/framework/notbuilt.h"

void displayNewIntelMessage(MESSAGE *)
{
	VX_NOT_BUILT_YET("intelligence screen");
}

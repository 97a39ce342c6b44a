// The network core's connections.
#include "lib/netplay/netplay.h"

#include "lib/framework/notbuilt.h"

void NETflush()
{
	VX_NOT_BUILT_YET("NETflush");
}

void NETraiseConnectionTimeouts()
{
	VX_NOT_BUILT_YET("NETraiseConnectionTimeouts");
}

// Weak interim definitions; the owning subsystems' strong definitions replace them at link time.
#include "objects/objexternal.h"

__attribute__((weak)) bool godMode = false;

__attribute__((weak)) int getMainGameStatus()
{
	return 0;
}

__attribute__((weak)) int getMaxDroids(unsigned)
{
	return 150;
}

__attribute__((weak)) int getMaxConstructors(unsigned)
{
	return 15;
}

__attribute__((weak)) int getMaxCommanders(unsigned)
{
	return 10;
}

__attribute__((weak)) bool campaignFastExp()
{
	return false;
}

__attribute__((weak)) int previousMissionType()
{
	return 0;
}

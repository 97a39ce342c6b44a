// Weak interim definitions; the owning subsystems' strong definitions replace them at link time.
#include "objects/objexternal.h"

__attribute__((weak)) uint32_t gameTime = 0;
__attribute__((weak)) uint32_t deltaGameTime = 0;
__attribute__((weak)) uint32_t graphicsTime = 0;
__attribute__((weak)) bool godMode = false;

__attribute__((weak)) int getMainGameStatus()
{
	return 0;
}

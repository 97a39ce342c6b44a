// The icon of a weapon subclass as a texture, for the team strategy view and the weapon grades.
#include "src/comms/weaponicon.h"

#include "src/comms/notifications.h"
#include "src/stats/stats.h"

gfx_api::texture *loadImageForWeapSubclass(WEAPON_SUBCLASS value)
{
	const char *path = weaponSubClassIconPath(value);
	return path ? VX_Notification_Image(path).loadImageToTexture() : nullptr;
}

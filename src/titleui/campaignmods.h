// Campaign mods: the ".vx" archives of "mods/campaign", each mounted in turn on a background thread, described by
// its "mod-info.json", checked, and delivered to the main thread as the cached campaign mod list.
#pragma once

#include "src/data/modinfo.h"

#include <functional>
#include <string>
#include <vector>

// The last list the campaign selector received; emptied when the selector goes away. Main thread only.
extern std::vector<VxCampaignModInfo> loadedCampaignMods;

using CampaignModsLoaded = std::function<void(std::vector<VxCampaignModInfo>)>;

// Scans "mods/campaign" on a detached thread; the completion runs on that thread with the accepted mods.
void loadCampaignModsAsync(CampaignModsLoaded completion);
// The scan itself, on the calling thread: every archive of the virtual folder, in listing order.
std::vector<VxCampaignModInfo> loadCampaignMods(const std::string &folder);
// Whether the mod is acceptable; a balance mod with other root folders than "stats" and "script" becomes an
// alternate campaign (which then needs campaigns of its own).
bool validateCampaignMod(VxCampaignModInfo &mod, const std::string &mountPoint, const std::string &realPath);

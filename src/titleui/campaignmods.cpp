// Campaign mods: finding the archives, mounting each one alone at a fixed mount point, reading and checking its
// description and banner, and handing the survivors over.
#include "src/titleui/campaignmods.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/sdl/vxthreads.h"
#include "src/data/modding.h"
#include "src/data/searchpath.h"

#include <physfs.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

std::vector<VxCampaignModInfo> loadedCampaignMods;

namespace
{
constexpr const char *kMountPoint = "VXTempProcessCamMod";
const char *const recommendedLicenses[] = {"CC-BY-4.0 OR GPL-2.0-or-later", "CC-BY-3.0 OR GPL-2.0-or-later",
                                           "GPL-2.0-or-later", "CC0-1.0"};

// Every scan mounts its archives at the one mount point: two at once (the selector left and opened again before
// the first ended) would read each other's descriptions and unmount each other's archives.
std::mutex scanMutex;

struct CampaignModLoadRequest
{
	std::string folder;
	std::string platformFolder;
	CampaignModsLoaded completion;
};

bool endsWith(const std::string &text, const char *suffix)
{
	const size_t n = strlen(suffix);
	return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

bool isFolder(const std::string &path)
{
	PHYSFS_Stat stat;
	return PHYSFS_stat(path.c_str(), &stat) != 0 && stat.filetype == PHYSFS_FILETYPE_DIRECTORY;
}

const char *physfsError()
{
	return PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
}

// Mounts one archive, reads what it says of itself and unmounts it again; appends it when acceptable.
void processCampaignModFile(const std::string &folder, const std::string &platformFolder, const char *entry,
                            std::vector<VxCampaignModInfo> &result)
{
	const std::string name = entry;
	if (name.empty())
		return;
	const std::string virtualPath = folder + "/" + name;
	const std::string separator = PHYSFS_getDirSeparator();
	if (isFolder(virtualPath) || name.front() == '.' || !endsWith(virtualPath, ".vx"))
		return;
	const char *realDir = PHYSFS_getRealDir(virtualPath.c_str());
	if (realDir == nullptr)
	{
		debug(LOG_ERROR, "Failed to find realdir for: %s", virtualPath.c_str());
		return;
	}
	// The search path element may lack its trailing separator.
	std::string modFolder = realDir;
	if (!endsWith(modFolder, separator.c_str()))
		modFolder += separator;
	modFolder += platformFolder;
	const std::string realPath = modFolder + separator + name;
	// An archive is mounted, never read whole: its kind is checked, not its size (a texture pack may pass 2 GiB).
	const VxMountReal mounted = vxMountRealFolderOrArchive(realPath, kMountPoint, true);
	if (mounted == VxMountReal::Refused)
	{
		return;
	}
	if (mounted == VxMountReal::Failed)
	{
		debug(LOG_ERROR, "Could not mount %s, because: %s.\nPlease delete or move the file specified.",
		      realPath.c_str(), physfsError());
		return;
	}
	auto info = loadCampaignModInfoFromFile(std::string(kMountPoint) + "/mod-info.json", kMountPoint);
	if (info)
	{
		info->modFileName = name;
		info->modRealPath = modFolder;
		const std::string banner = std::string(kMountPoint) + "/mod-banner.png";
		if (PHYSFS_exists(banner.c_str()))
		{
			std::vector<uint8_t> bytes;
			if (loadFileToBufferVectorT(banner.c_str(), bytes, false, false))
				info->bannerImage.assign(bytes.begin(), bytes.end());
		}
		if (!validateCampaignMod(*info, kMountPoint, realPath))
			info.reset();
	}
	const std::string mountedAs = mounted == VxMountReal::MountedFolder ? vxFolderMountName(realPath) : realPath;
	if (PHYSFS_unmount(mountedAs.c_str()) == 0)
		debug(LOG_ERROR, "Could not unmount %s, %s", realPath.c_str(), physfsError());
	if (info)
		result.push_back(std::move(*info));
}

int loadCampaignModsAsyncImpl(void *data)
{
	std::unique_ptr<CampaignModLoadRequest> request(static_cast<CampaignModLoadRequest *>(data));
	if (!request)
		return 1;
	std::vector<VxCampaignModInfo> mods = loadCampaignMods(request->folder);
	request->completion(std::move(mods));
	return 0;
}
} // namespace

std::vector<VxCampaignModInfo> loadCampaignMods(const std::string &folder)
{
	const std::lock_guard<std::mutex> oneScanAtATime(scanMutex);
	const std::string platformFolder = makePlatformPath(folder);
	std::vector<VxCampaignModInfo> result;
	if (!VX_PHYSFS_enumerateFiles(folder.c_str(), [&](const char *entry) {
		    processCampaignModFile(folder, platformFolder, entry, result);
		    return true;
	    }))
	{
		debug(LOG_INFO, "Failed to enumerate available campaign mods?");
	}
	return result;
}

void loadCampaignModsAsync(CampaignModsLoaded completion)
{
	// Unlike the other mod folders, the campaign one has no per-version sub-folder.
	const std::string &folder = getModsFolderForKind(MODS_CAMPAIGN);
	auto *request = new CampaignModLoadRequest{folder, makePlatformPath(folder), std::move(completion)};
	if (!vxStartFileThread(loadCampaignModsAsyncImpl, request, nullptr))
	{
		debug(LOG_ERROR, "Failed to create thread for loading campaign mods");
		delete request;
	}
}

bool validateCampaignMod(VxCampaignModInfo &mod, const std::string &mountPoint, const std::string &realPath)
{
	if (mod.name.empty())
	{
		debug(LOG_ERROR, "Campaign mod missing valid name field: %s", realPath.c_str());
		return false;
	}
	if (mod.author.empty())
	{
		debug(LOG_ERROR, "Campaign mod missing valid author field: %s", realPath.c_str());
		return false;
	}
	if (mod.license.empty())
	{
		debug(LOG_ERROR, "Campaign mod missing valid license field: %s", realPath.c_str());
		return false;
	}
	if (std::none_of(std::begin(recommendedLicenses), std::end(recommendedLicenses),
	                 [&](const char *license) { return mod.license == license; }))
	{
		debug(LOG_INFO,
		      "Campaign mod has license \"%s\", consider one of the recommended options (ex. \"GPL-2.0-or-later\"): %s",
		      mod.license.c_str(), realPath.c_str());
	}
	if (mod.type == VxModType::CampaignBalanceMod)
	{
		bool unsupported = false;
		VX_PHYSFS_enumerateFolders(mountPoint.c_str(), [&](const char *entry) {
			const std::string name = entry;
			if (name != "stats" && name != "script")
			{
				unsupported = true;
				return false;
			}
			return true;
		});
		if (unsupported)
		{
			debug(LOG_INFO, "Campaign balance mod contains unsupported contents - treating as alternate campaign: %s",
			      realPath.c_str());
			mod.type = VxModType::AlternateCampaign;
		}
	}
	if (mod.type == VxModType::AlternateCampaign && mod.campaigns.empty())
	{
		debug(LOG_ERROR, "Alternate campaign mod must list one or more valid campaign JSON files in \"campaigns\": %s",
		      realPath.c_str());
		return false;
	}
	return true;
}

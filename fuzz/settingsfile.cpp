// Any settings file must load (or be refused) and be written back without crashing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <physfs.h>

#include "lib/framework/debug.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/main/configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static const std::string folder = [] {
		debug_init();
		for (bool &on : debugPartEnabled)
			on = false;
		char pattern[] = "/tmp/vxsettingsfuzzXXXXXX";
		std::string dir = mkdtemp(pattern);
		PHYSFS_init(nullptr);
		PHYSFS_setWriteDir(dir.c_str());
		PHYSFS_mount(dir.c_str(), nullptr, 0);
		installSettingsHooks();
		return dir;
	}();
	FILE *f = fopen((folder + "/config").c_str(), "wb");
	if (!f)
		return 0;
	fwrite(data, 1, size, f);
	fclose(f);
	vex_resetToDefaults();
	loadConfig();
	saveConfig();
	return 0;
}

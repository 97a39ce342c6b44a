// Script tests: real scripts written by the test into a temporary virtual file system, loaded into the one
// script manager, with an empty world to put units in.
#pragma once

#include "tests/framework/log_capture.h"
#include "tests/src/objects/objects_fixture.h"

#include "lib/framework/vxstring.h"
#include "lib/gamelib/gtime.h"
#include "script/scriptevents.h"
#include "script/scriptmanager.h"
#include "script/startpositions.h"
#include "src/multiplay/multiplay.h"
#include "src/stats/research.h"

#include <physfs.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

// Records what an API operation reports, as the script backend would raise it.
class RecordingContext : public vxapi::execution_context
{
public:
	mutable std::vector<std::string> reports;
	void reportScriptError(const char *condition, int, const char *function) const override
	{
		reports.push_back(std::string(condition) + " failed in " + function);
	}
	vxapi::scripting_instance *ownerInstance() const override { throw std::out_of_range("no instance"); }
	std::function<void(int)> getNamedScriptCallback(const std::string &) const override { return {}; }
	void doNotSaveGlobal(const std::string &) const override {}
};

// Script tests on a given world (by default the empty object world).
template <class World> class ScriptTestOn : public World
{
protected:
	std::filesystem::path root;
	LogCapture log;
	bool ownsPhysfs = false; // started here, so stopped here

	void SetUp() override
	{
		World::SetUp();
		if (!PHYSFS_isInit())
		{
			ASSERT_NE(PHYSFS_init(nullptr), 0);
			ownsPhysfs = true;
		}
		std::string pattern = (std::filesystem::temp_directory_path() / "vxscriptXXXXXX").string();
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		root = pattern;
		ASSERT_NE(PHYSFS_setWriteDir(root.c_str()), 0);
		ASSERT_NE(PHYSFS_mount(root.c_str(), nullptr, 1), 0);
		debug_enable_switch("script");
		// A skirmish's scripts, whatever kind of game earlier tests of the process left (campaign scripts may
		// compile code at run time); a test that wants another kind sets it itself.
		game.type = LEVEL_TYPE::SKIRMISH;
	}

	void TearDown() override
	{
		if (::testing::Test::HasFailure())
		{
			for (const auto &line : log.lines)
			{
				std::cerr << line.text;
			}
		}
		shutdownScripts();
		PHYSFS_unmount(root.c_str());
		PHYSFS_setWriteDir(nullptr);
		std::filesystem::remove_all(root);
		if (ownsPhysfs)
		{
			PHYSFS_deinit();
		}
		World::TearDown();
	}

	void writeFile(const std::string &relative, const std::string &content)
	{
		const auto path = root / relative;
		std::filesystem::create_directories(path.parent_path());
		std::ofstream(path, std::ios::binary) << content;
	}

	vxapi::scripting_instance *load(const std::string &path, const std::string &source, int player = 0)
	{
		writeFile(path, source);
		return loadPlayerScript(VxString::fromUtf8(path), player, AIDifficulty::DISABLED);
	}

	static nlohmann::json globals(vxapi::scripting_instance *instance)
	{
		nlohmann::json result = nlohmann::json::object();
		instance->saveScriptGlobals(result);
		return result;
	}

	static void tickAt(uint32_t time)
	{
		gameTime = time;
		updateScripts();
	}
};

using ScriptTest = ScriptTestOn<ObjectWorld>;

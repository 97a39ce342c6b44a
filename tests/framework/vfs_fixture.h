// PhysicsFS on a fresh temporary folder: mounted for reads and set as the write directory.
#pragma once

#include <gtest/gtest.h>
#include <physfs.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class VfsTest : public testing::Test
{
protected:
	std::filesystem::path root;

	void SetUp() override
	{
		// PHYSFS_init() fails when the library is already initialized, so it is called only when
		// needed.
		if (!PHYSFS_isInit())
		{
			ASSERT_NE(PHYSFS_init(nullptr), 0) << PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
		}
		// mkdtemp() overwrites the six X characters in place, so the string must be writable and
		// afterwards holds the real folder name.
		std::string pattern = (std::filesystem::temp_directory_path() / "vxvfsXXXXXX").string();
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		root = pattern;
		ASSERT_NE(PHYSFS_setWriteDir(root.c_str()), 0);
		ASSERT_NE(PHYSFS_mount(root.c_str(), nullptr, 1), 0);
	}

	void TearDown() override
	{
		// The list is a copy owned by the caller, so unmounting while walking it is fine; it is
		// freed before PHYSFS_deinit().
		char **mounted = PHYSFS_getSearchPath();
		for (char **m = mounted; m && *m; ++m)
		{
			PHYSFS_unmount(*m);
		}
		PHYSFS_freeList(mounted);
		PHYSFS_setWriteDir(nullptr);
		PHYSFS_deinit();
		std::filesystem::remove_all(root);
	}

	void writeFile(const std::string &relative, const std::string &content)
	{
		const auto path = root / relative;
		std::filesystem::create_directories(path.parent_path());
		// The temporary stream closes at the end of this statement, so the content is on disk
		// before a test opens the file.
		std::ofstream(path, std::ios::binary) << content;
	}
};

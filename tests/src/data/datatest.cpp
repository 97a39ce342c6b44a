/*
 * Gives the data tests a log recorder and a throwaway file system. While a capture lives, the
 * debug callback appends lines to it through a file-level pointer, and the search methods scan
 * those lines. The fixture makes a folder per test and starts PhysicsFS with its write directory
 * there, and the two writers fill folders with plain files or zip archives.
 */
#include "datatest.h"

#include <fstream>
#include <physfs.h>
#include <string>
#include <system_error>
#include <unistd.h>
#include <zip.h>

namespace datatest
{
namespace
{
// Set to the newest capture, which then receives the lines; while null, captureWrite drops them.
LogCapture *activeCapture = nullptr;

void captureWrite(void **, const char *text, code_part part)
{
	if (activeCapture)
	{
		activeCapture->lines.push_back({part, text});
	}
}
bool savedParts[LOG_LAST];
} // namespace

LogCapture::LogCapture()
{
	activeCapture = this;
	// The flags are copied before they are forced on, since the destructor puts this copy back.
	std::copy(std::begin(debugPartEnabled), std::end(debugPartEnabled), savedParts);
	for (auto &on : debugPartEnabled)
	{
		on = true;
	}
	debug_register_callback(captureWrite, nullptr, nullptr, nullptr);
}

LogCapture::~LogCapture()
{
	debug_exit();
	std::copy(std::begin(savedParts), std::end(savedParts), debugPartEnabled);
	activeCapture = nullptr;
}

bool LogCapture::contains(const std::string &text) const
{
	return count(text) > 0;
}

bool LogCapture::contains(code_part part, const std::string &text) const
{
	for (const auto &line : lines)
	{
		if (line.part == part && line.text.find(text) != std::string::npos)
		{
			return true;
		}
	}
	return false;
}

size_t LogCapture::count(const std::string &text) const
{
	size_t n = 0;
	for (const auto &line : lines)
	{
		// The comparison adds 0 or 1, so a line holding the text twice still counts once.
		n += line.text.find(text) != std::string::npos;
	}
	return n;
}

void VfsTest::SetUp()
{
	const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
	// The process id keeps concurrent runs of the suite out of each other's folders.
	root = std::filesystem::temp_directory_path() / ("vx_data_tests-" + std::to_string(getpid())) /
	       (std::string(info->test_suite_name()) + "." + info->name());
	// A run that died with the same process id may have left this folder behind.
	std::filesystem::remove_all(root);
	writeDir = root / "config";
	std::filesystem::create_directories(writeDir);
	// The test's own file system, whatever search paths an earlier test in the process left mounted.
	if (PHYSFS_isInit())
		PHYSFS_deinit();
	ASSERT_NE(PHYSFS_init("vx_game_tests"), 0);
	ASSERT_NE(PHYSFS_setWriteDir(writeDir.c_str()), 0);
}

void VfsTest::TearDown()
{
	PHYSFS_deinit();
	std::filesystem::remove_all(root);
	std::error_code ignored; // the run's folder goes once its last test is done
	std::filesystem::remove(root.parent_path(), ignored);
}

void writeFile(const std::filesystem::path &path, const std::string &content)
{
	std::filesystem::create_directories(path.parent_path());
	std::ofstream(path, std::ios::binary) << content;
}

void writeZip(const std::filesystem::path &path, const std::vector<std::pair<std::string, std::string>> &files)
{
	std::filesystem::create_directories(path.parent_path());
	int error = 0;
	zip_t *archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
	ASSERT_NE(archive, nullptr);
	for (const auto &[name, content] : files)
	{
		// libzip does not copy the buffer and reads it in zip_close, so the strings in files must
		// stay alive until then.
		zip_source_t *source = zip_source_buffer(archive, content.data(), content.size(), 0);
		ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
	}
	ASSERT_EQ(zip_close(archive), 0);
}
} // namespace datatest

// Shared test set-up of the data subsystem: PhysicsFS over temporary folders and a log capture.
#pragma once

#include "lib/framework/debug.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace datatest
{
struct LogLine
{
	code_part part;
	std::string text;
};

// Collects every log line (with all parts on) while it lives.
class LogCapture
{
public:
	LogCapture();
	~LogCapture();
	bool contains(const std::string &text) const;
	bool contains(code_part part, const std::string &text) const;
	size_t count(const std::string &text) const;
	std::vector<LogLine> lines;
};

// PhysicsFS started for one test, with a fresh write directory and a scratch folder.
class VfsTest : public ::testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;
	std::filesystem::path root;     // scratch folder of the test
	std::filesystem::path writeDir; // PhysicsFS write directory
};

void writeFile(const std::filesystem::path &path, const std::string &content);
// A zip archive holding the given (name, content) pairs.
void writeZip(const std::filesystem::path &path, const std::vector<std::pair<std::string, std::string>> &files);
} // namespace datatest

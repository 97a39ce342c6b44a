// The parts of a '/'-separated path, whatever the platform.
#pragma once

#include <string>
#include <vector>

class VxPathInfo
{
public:
	static VxPathInfo fromPlatformIndependentPath(const std::string &path);

	std::string fileName() const;
	std::string baseName() const;
	std::string path() const;
	std::string filePath() const { return _path; }
	std::vector<std::string> pathComponents() const;

private:
	explicit VxPathInfo(std::string path) : _path(std::move(path)) {}
	std::string _path;
};

// Cuts `text` at every byte found in `delimiters`; no piece after a trailing delimiter.
std::vector<std::string> splitOnAnyDelimiter(const std::string &text, const std::string &delimiters);

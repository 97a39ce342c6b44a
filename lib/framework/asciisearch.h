// A byte pattern with its Boyer-Moore shift tables computed once, to search many texts quickly.
// Never modified after construction, so any number of threads may search with one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PreprocessedASCIISearchString
{
public:
	explicit PreprocessedASCIISearchString(const std::string &pattern);

private:
	friend bool containsSearchString(const char *text, size_t length, const PreprocessedASCIISearchString &pattern);

	std::string pattern;
	std::array<int32_t, 256> badCharacter{};
	std::vector<int32_t> border;     // m + 1 entries
	std::vector<int32_t> goodSuffix; // m + 1 entries
};

// Whether the pattern occurs anywhere in the text; an empty pattern always does.
bool containsSearchString(const char *text, size_t length, const PreprocessedASCIISearchString &pattern);

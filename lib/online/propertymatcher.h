// A small rule language over named property texts: terms `name =~ regex` combined with "!", "&&",
// "||" and parentheses. Note the precedences: "||" binds tighter than "&&" (published rules rely on it).
#pragma once

#include <string>

namespace PropertyMatcher
{
class PropertyProvider
{
public:
	virtual ~PropertyProvider() = default;
	// True when the name is known (then `output` is set, possibly to an empty text).
	virtual bool getPropertyValue(const std::string &property, std::string &output) = 0;
};

// Throws std::runtime_error on a malformed rule or a term whose expression does not compile.
bool evaluateConditionString(const std::string &condition, PropertyProvider &provider);
} // namespace PropertyMatcher

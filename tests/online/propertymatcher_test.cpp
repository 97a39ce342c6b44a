// The property-matching rule language: precedence, quoting, unknown properties and every error.
#include "lib/online/propertymatcher.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace
{
// Answers false for a name it lacks and leaves the output alone, which keeps an unknown property
// distinct from EMPTY, a known one whose value has no characters.
class MapProvider : public PropertyMatcher::PropertyProvider
{
public:
	bool getPropertyValue(const std::string &property, std::string &output) override
	{
		auto it = values.find(property);
		if (it == values.end())
			return false;
		output = it->second;
		return true;
	}
	std::map<std::string, std::string> values{
	    {"VERSION_STRING", "1.8.0"}, {"T", "yes"}, {"F", "no"}, {"EMPTY", ""}, {"PLATFORM", "Linux"}};
};
} // namespace

TEST(PropertyMatcher, RulesEvaluateWithTheirPrecedenceAndQuoting)
{
	MapProvider provider;
	// In these rules || binds tighter than &&, the reverse of C++: "F && T || T" is F && (T || T),
	// so false, where C++ would give true. Expressions search rather than match the whole value,
	// so "8" is found in "1.8.0".
	struct
	{
		const char *rule;
		bool result;
	} cases[] = {
	    {R"(VERSION_STRING =~ "^1\.8")", true},
	    {R"(VERSION_STRING =~ "^1\.9")", false},
	    {R"(VERSION_STRING =~ "7")", false},
	    {R"(VERSION_STRING =~ "8")", true},
	    {R"(PLATFORM =~ ^Lin)", true},
	    {R"(UNKNOWN =~ yes)", false},
	    {R"(!UNKNOWN =~ "(")", true}, // an unknown property's expression is never compiled
	    {R"(! ! T =~ yes)", true},
	    {R"(T =~ yes && ! F =~ yes)", true},
	    {R"(F =~ yes && T =~ yes || T =~ yes)", false}, // A && (B || C)
	    {R"(T =~ yes || T =~ yes && F =~ yes)", false}, // (A || B) && C
	    {R"((T =~ yes || T =~ yes) && (F =~ yes || T =~ yes))", true},
	    {R"(EMPTY =~ "^$")", true},
	    {"  T =~ yes  ", true},
	};
	for (const auto &c : cases)
		EXPECT_EQ(PropertyMatcher::evaluateConditionString(c.rule, provider), c.result) << c.rule;

	// The escaped quote must not end the quoted expression, and has to match the plain quote in
	// the value.
	provider.values["Q"] = "a\"b";
	EXPECT_TRUE(PropertyMatcher::evaluateConditionString(R"(Q =~ "^a\"b$")", provider));
	// Shows that the backslash before the dot reaches the expression: were it dropped, the bare
	// dot would match the x and the rule would hold.
	provider.values["V"] = "1x8";
	EXPECT_FALSE(PropertyMatcher::evaluateConditionString(R"(V =~ "^1\.8")", provider));
}

TEST(PropertyMatcher, MalformedRulesThrowTheirMessages)
{
	MapProvider provider;
	// The rule with a bad expression after "T =~ yes ||" shows that the right side is compiled
	// even though the left side is already true.
	struct
	{
		const char *rule;
		const char *message; // the start of the message
	} cases[] = {
	    {"", "Error parsing tokens"},
	    {"   ", "Error parsing tokens"},
	    {"p =~ x", "ERROR: Unknown, invalid, or unexpected token: \"p\""},
	    {"T =~ ab)", "ERROR: Stack error. No matching '('"},
	    {") T =~ ab", "ERROR: Illegal use of binary operator ())"},
	    {"T =~ ab && )", "ERROR: Illegal use of binary operator ())"},
	    {"&& T =~ ab", "ERROR: Illegal use of binary operator (&&)"},
	    {"T =~ yes T =~ yes", "ERROR: Result stack has 2 elements after evaluation. Should be 1."},
	    {"T =~ yes || T =~ \"(\"", "Failed to compile regular expression: \"(\"; with error: "},
	    {"T =~ yes &&", "ERROR: "},
	    {"! ", "ERROR: "},
	    {"( T =~ yes", "ERROR: "},
	};
	for (const auto &c : cases)
	{
		try
		{
			PropertyMatcher::evaluateConditionString(c.rule, provider);
			ADD_FAILURE() << "no error for: " << c.rule;
		}
		catch (const std::runtime_error &e)
		{
			// Searching backwards from position 0 can only match at the start, so this is a prefix
			// test, and the regular expression library's own wording after "with error: " is left
			// open.
			EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.rule << " -> " << e.what();
		}
	}
}

// Diagnostics from scripts: the script's own log, standard error, assertions and fetching objects.
#include "script_fixture.h"

#include "script/api/apidebug.h"
#include "src/comms/console.h"

#include <fstream>
#include <sstream>

// Runs short scripts through the fixture and checks what their diagnostics leave behind: a log
// file, captured standard error, the console's message count and the script's globals. Assertions
// are instead called straight from C++ with a recording context. The scripts do their work while
// they load, so everything they look up must exist before load() and standard error is captured
// around that one call.
TEST_F(ScriptTest, DumpDebugAssertAndObjectLookup)
{
	DROID *unit = makeDroid(2);
	std::filesystem::create_directories(root / "logs"); // start-up makes it; a script's log only appends
	testing::internal::CaptureStderr();
	auto *instance = load("d.js",
	                      "dump('a', 1, true); dump();\n"
	                      "debug('x', 2); debug();\n"
	                      "var found = hackGetObj(DROID, 2, " +
	                          std::to_string(unit->id) + "), none = hackGetObj(DROID, 1, " + std::to_string(unit->id) +
	                          "), bad = hackGetObj(DROID, 11, 1);\n",
	                      2);
	const std::string err = testing::internal::GetCapturedStderr();
	ASSERT_NE(instance, nullptr);
	EXPECT_NE(err.find("x 2\n\n"), std::string::npos);
	std::stringstream text;
	// The file is found by its ending, which carries the player the script was loaded for. Joining
	// every match makes the comparison below also fail on an unexpected second file with text in
	// it.
	for (const auto &entry : std::filesystem::directory_iterator(root / "logs"))
	{
		if (entry.path().filename().string().ends_with(".2.log"))
		{
			text << std::ifstream(entry.path()).rdbuf();
		}
	}
	EXPECT_EQ(text.str(), "a 1 true\n\n");
	const nlohmann::json g = globals(instance);
	// The lookup needs owner and id to agree: the same id asked for under player 1 gives null, and
	// so does slot 11, which is logged as well.
	EXPECT_EQ(g["found"]["id"], unit->id);
	EXPECT_EQ(g["none"], nullptr);
	EXPECT_EQ(g["bad"], nullptr);
	EXPECT_TRUE(log.contains("Invalid player index 11"));

	RecordingContext context;
	vxapi::hackAssert(context, true, {{"never"}});
	vxapi::hackAssert(context, false, {{"", "size", "3"}});
	EXPECT_EQ(context.reports, std::vector<std::string>{"size 3 failed in hackAssert"});
}

TEST_F(ScriptTest, ConsoleLinesOfTheSelectedPlayerAndClearing)
{
	initConsoleMessages();
	auto *instance = load("c.js", "console('for', 'me');\n");
	ASSERT_NE(instance, nullptr);
	auto *other = load("o.js", "console('not shown');\n", 1);
	ASSERT_NE(other, nullptr);
	EXPECT_EQ(activeConsoleMessageCount(), 1u); // only the selected player's script writes to the console
	auto *clearing = load("x.js", "var cleared = clearConsole();\n");
	ASSERT_NE(clearing, nullptr);
	EXPECT_EQ(globals(clearing)["cleared"], true);
	EXPECT_EQ(activeConsoleMessageCount(), 0u);
}

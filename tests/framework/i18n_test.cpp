/*
 * Switches the process between languages with a French catalogue from the build tree and checks
 * translations, reported names, locale categories, LANG and the log. Locale and environment belong
 * to the whole process, so a test that switches language ends on the system locale and removes
 * LANGUAGE. The catalogue has to be bound before the first switch.
 */
#include "lib/framework/i18n.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

namespace
{
std::string env(const char *name)
{
	const char *value = getenv(name);
	return value ? value : "";
}

// Locales and the French catalogue come from the build tree.
void useTestCatalogue()
{
	setenv("LOCPATH", VX_TEST_LOCPATH, 1);
	initI18n();
	// ASSERT needs a void function, and on failure it leaves only this helper, not the calling
	// test.
	ASSERT_EQ(vxBindTextDomain("vexmoor", VX_TEST_LOCALE_DIR), VX_TEST_LOCALE_DIR);
	bind_textdomain_codeset("vexmoor", "UTF-8");
}
} // namespace

TEST(I18n, LanguageSwitching)
{
	ASSERT_TRUE(std::filesystem::exists(VX_TEST_LOCPATH "/fr_FR.UTF-8/LC_CTYPE")) << "localedef output missing";
	LogCapture log;
	useTestCatalogue();

	ASSERT_TRUE(setLanguage("fr"));
	EXPECT_STREQ(getLanguageCode(), "fr");
	EXPECT_STREQ(getLanguageName(), "Français (test)");
	EXPECT_STREQ(_("Hello"), "Bonjour");
	EXPECT_STREQ(ngettext("%d unit", "%d units", 2), "%d unités");
	EXPECT_STREQ(ngettext("%d unit", "%d units", 1), "%d unité");
	EXPECT_EQ(env("LANG"), "fr_FR.UTF-8");
	// A null locale only queries. A French numeric locale would turn the decimal point into a
	// comma in C number parsing and printing.
	EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C");
	EXPECT_STREQ(setlocale(LC_MESSAGES, nullptr), "fr_FR.UTF-8");

	ASSERT_TRUE(setLanguage("en"));
	EXPECT_STREQ(getLanguageCode(), "en_US");
	EXPECT_STREQ(_("Hello"), "Hello");

	// Codes are compared exactly; a refusal changes nothing.
	log.lines.clear();
	EXPECT_FALSE(setLanguage("DE"));
	EXPECT_TRUE(log.contains("Requested language \"DE\" not supported."));
	EXPECT_STREQ(getLanguageCode(), "en_US");

	// A locale this system lacks: both tries are logged and the environment is put back.
	log.lines.clear();
	setLanguage("de");
	EXPECT_TRUE(log.contains("Failed to set locale to \"de_DE.UTF-8\""));
	EXPECT_TRUE(log.contains("Failed to set locale to \"de_DE\""));
	// Still the value set by the switch to "en" above.
	EXPECT_EQ(env("LANG"), "en_US.UTF-8");
	EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C");

	ASSERT_TRUE(setLanguage(""));
	EXPECT_STREQ(getLanguageCode(), "");
	EXPECT_STREQ(getLanguageName(), "System locale");
	EXPECT_EQ(env("LANG"), "");
	// gettext prefers LANGUAGE to the locale, so a leftover value would reach later tests.
	unsetenv("LANGUAGE");
}

TEST(I18n, NumericLocaleStaysCForEveryLanguage)
{
	LogCapture log;
	useTestCatalogue();
	debug_enable_switch("vx");
	for (const auto &[code, name] : getLanguageList())
	{
		// The result is ignored: a language whose locale is not installed must still log its
		// request and keep LC_NUMERIC.
		setLanguage(code);
		EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C") << code;
		EXPECT_TRUE(log.contains(std::string("Setting language to \"") + name + "\" (" + code + ")")) << code;
	}
	setLanguage("");
	unsetenv("LANGUAGE");
}

TEST(I18n, LanguageList)
{
	const auto list = getLanguageList();
	ASSERT_EQ(list.size(), 37u);
	EXPECT_STREQ(list[0].first, "");
	EXPECT_STREQ(list[0].second, "System locale");
	EXPECT_STREQ(list[13].first, "fr");
	EXPECT_STREQ(list[36].first, "zh_TW");
}

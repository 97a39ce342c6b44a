// gettext set-up and the language table; the process locale and environment follow the chosen language.
#include "lib/framework/i18n.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>

namespace
{
// Finds the translation catalogues, switches the process to a chosen language and reports which
// one is in force. initI18n binds the catalogues, probes whether LANGUAGE can steer gettext, then
// calls setLanguage(""). setLanguage looks up a row here and tries its two locale names through
// setLocaleUnix before the LANGUAGE-only route. State lives in the process-wide locale, the
// environment and the file's own variables, so the getters read back what the last switch left
// behind.
struct LanguageRow
{
	const char *language;
	const char *name;
	const char *languageEnv;
	const char *locale;
	const char *localeFallback;
};

// Row 0 must stay the system entry: getLanguageCode treats index 0 as "no code" and
// getLanguageName shows row 0 for an empty code. The first match wins in the look-ups, so a
// language code should appear once.
const LanguageRow languages[] = {
    {"", N_("System locale"), "", "", ""},
    {"ar_SA", "العربية", "ar_SA", "ar_SA.UTF-8", "ar"},
    {"bg", "български език", "bg_BG", "bg_BG.UTF-8", "bg"},
    {"ca_ES", "Català", "ca_ES", "ca_ES.UTF-8", "ca"},
    {"cs_CZ", "Česky", "cs", "cs_CZ.UTF-8", "cs"},
    {"da", "Dansk", "da", "da_DK.UTF-8", "da_DK"},
    {"de", "Deutsch", "de", "de_DE.UTF-8", "de_DE"},
    {"el_GR", "Ελληνικά", "el", "el_GR.UTF-8", "el"},
    {"en", "English", "en", "en_US.UTF-8", "en_US"},
    {"en_GB", "British English", "en_GB", "en_GB.UTF-8", "en_GB"},
    {"es", "Español", "es", "es_ES.UTF-8", "es_ES"},
    {"et_EE", "Eesti Keel", "et_EE", "et_EE.UTF-8", "et"},
    {"fi", "Suomi", "fi", "fi_FI.UTF-8", "fi_FI"},
    {"fr", "Français", "fr", "fr_FR.UTF-8", "fr_FR"},
    {"fy_NL", "Frysk", "fy", "fy_NL.UTF-8", "fy"},
    {"ga_IE", "Imruagadh", "ga", "ga_IE.UTF-8", "ga"},
    {"hr", "Hrvatski", "hr", "hr_HR.UTF-8", "hr_HR"},
    {"hu", "Magyar", "hu", "hu_HU.UTF-8", "hu_HU"},
    {"id", "Bahasa Indonesia", "id", "id_ID.UTF-8", "id"},
    {"it", "Italiano", "it", "it_IT.UTF-8", "it_IT"},
    {"ko_KR", "한국어", "ko", "ko_KR.UTF-8", "ko"},
    {"la", "Latine", "la", "la.UTF-8", "la"},
    {"lt", "Lietuvių kalba", "lt", "lt_LT.UTF-8", "lt_LT"},
    {"nb_NO", "Norsk", "nb", "nb_NO.UTF-8", "nb"},
    {"nl", "Nederlands", "nl", "nl_NL.UTF-8", "nl_NL"},
    {"pl", "Polski", "pl", "pl_PL.UTF-8", "pl_PL"},
    {"pt_BR", "Português Brasileiro", "pt_BR", "pt_BR.UTF-8", "pt_BR"},
    {"pt", "Português", "pt", "pt_PT.UTF-8", "pt_PT"},
    {"ro", "Română", "ro", "ro_RO.UTF-8", "ro_RO"},
    {"ru", "Русский", "ru", "ru_RU.UTF-8", "ru_RU"},
    {"sk", "Slovensky", "sk", "sk_SK.UTF-8", "sk_SK"},
    {"sl_SI", "Slovenski", "sl", "sl_SI.UTF-8", "sl"},
    {"sr_RS", "Srpski", "sr_RS", "sr_RS.UTF-8@latin", "sr_RS"},
    {"tr", "Türkçe", "tr", "tr_TR.UTF-8", "tr_TR"},
    {"uk_UA", "Українська", "uk_UA", "uk_UA.UTF-8", "uk"},
    {"zh_CN", "汉语", "zh_CN", "zh_CN.UTF-8", "zh_CN"},
    {"zh_TW", "漢語", "zh_TW", "zh_TW.UTF-8", "zh_TW"},
};
constexpr size_t languageCount = sizeof(languages) / sizeof(languages[0]);
// Adding or removing a row means changing this number too, or the build stops.
static_assert(languageCount == 37);

size_t currentLanguageIndex = 0;
bool supportsLanguageOverride = false;
// Five characters such as "pt_BR" plus the terminator. getLanguageCode hands out this buffer, so
// its next call overwrites the earlier result.
char languageCodeBuffer[6];

// Spares callers a null pointer, from which a std::string cannot be built. An unset variable and
// an empty one look the same afterwards.
const char *envOrEmpty(const char *name)
{
	const char *value = getenv(name);
	return value ? value : "";
}

// Keeps the decimal point a '.' for printf and strtod, where a German locale would use a comma.
// setlocale(LC_ALL, ...) changes LC_NUMERIC as well, so this has to run after it.
void forceNumericC()
{
	const char *numeric = setlocale(LC_NUMERIC, "C");
	debug(LOG_VX, "LC_NUMERIC: \"%s\"", numeric ? numeric : "<null>");
}

// Last resort when neither locale name of the row is installed: the locale comes from the
// environment and LANGUAGE alone picks the catalogue, "de" for German. It reports success without
// checking that a catalogue exists.
bool setLocaleUnix_LANGUAGEFallback(const LanguageRow &row)
{
	setlocale(LC_ALL, "");
	setenv("LANGUAGE", row.languageEnv, 1);
	forceNumericC();
	return true;
}

// GNU gettext ignores LANGUAGE while the message locale is "C", so the override counts as usable
// when the environment yields some other locale. The probe switches LC_MESSAGES for a moment and
// puts it back.
bool checkSupportsLANGUAGEenvVarOverride()
{
	debug(LOG_VX, "Checking for support of LANGUAGE env var override");
	const char *current = setlocale(LC_MESSAGES, nullptr);
	// Copied, because a later setlocale call may overwrite the string it returned earlier.
	const std::string previous = current ? current : "C";
	const char *obtained = setlocale(LC_MESSAGES, "");
	if (obtained == nullptr)
	{
		// A failed setlocale leaves the locale as it was, so there is nothing to restore.
		return false;
	}
	const bool supported = strcmp(obtained, "C") != 0;
	setlocale(LC_MESSAGES, previous.c_str());
	debug(LOG_VX, "Supports LANGUAGE env var override: %s", supported ? "YES" : "no");
	return supported;
}

// Binds both domains below `localeDir`; false when the main domain could not be bound.
bool vxBindAllVXTextDomains(const std::string &localeDir)
{
	if (vxBindTextDomain("vexmoor", localeDir.c_str()).empty())
	{
		return false;
	}
	// Makes gettext return UTF-8 whatever character set the locale itself uses.
	bind_textdomain_codeset("vexmoor", "UTF-8");
	// The guide's catalogue is optional: a failure here is logged and the function still returns
	// true.
	if (vxBindTextDomain("vexmoor_guide", localeDir.c_str()).empty())
	{
		debug_log(__LINE__, LOG_INFO, "vxBindAllVXTextDomains", "initI18n: Failed to bind guide message catalog");
	}
	else
	{
		bind_textdomain_codeset("vexmoor_guide", "UTF-8");
	}
	return true;
}

bool isFolder(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

std::string vxBindTextDomain(const char *domain, const char *folder)
{
	debug(LOG_VX, "bindTextDomain(%s, %s)", domain ? domain : "NULL", folder ? folder : "NULL");
	const char *bound = bindtextdomain(domain, folder);
	return bound ? bound : "";
}

// The environment is set before setlocale, and put back if the locale is refused, so that a failed
// attempt does not steer the next one. A variable that was unset before comes back as an empty
// one.
bool setLocaleUnix(const char *locale)
{
	const std::string previousLanguage = envOrEmpty("LANGUAGE");
	const std::string previousLang = envOrEmpty("LANG");
	setenv("LANGUAGE", locale, 1);
	setenv("LANG", locale, 1);
	const char *actual = setlocale(LC_ALL, locale);
	if (actual == nullptr)
	{
		debug(LOG_INFO, "Failed to set locale to \"%s\"", locale);
		setenv("LANGUAGE", previousLanguage.c_str(), 1);
		setenv("LANG", previousLang.c_str(), 1);
	}
	else if (strcmp(locale, actual) != 0)
	{
		// Only logged: setlocale may report a different name for a locale it did accept, as it
		// does when asked for "".
		debug(LOG_VX, "Requested locale \"%s\", got \"%s\" instead", locale, actual);
	}
	forceNumericC();
	return actual != nullptr;
}

// Null means the same as "", the system entry. An unknown code returns false before the locale or
// the current index is touched.
bool setLanguage(const char *language)
{
	const char *code = language ? language : "";
	size_t index = languageCount;
	for (size_t i = 0; i < languageCount; ++i)
	{
		if (strcmp(languages[i].language, code) == 0)
		{
			index = i;
			break;
		}
	}
	if (index == languageCount)
	{
		debug(LOG_ERROR, "Requested language \"%s\" not supported.", code);
		return false;
	}
	currentLanguageIndex = index;
	const LanguageRow &row = languages[index];
	debug(LOG_VX, "Setting language to \"%s\" (%s)", row.name, row.language);
	// The second name is tried only if the first is refused: "de_DE.UTF-8", then "de_DE" for
	// German.
	if (setLocaleUnix(row.locale) || setLocaleUnix(row.localeFallback))
	{
		return true;
	}
	if (!supportsLanguageOverride)
	{
		return false;
	}
	return setLocaleUnix_LANGUAGEFallback(row);
}

// Derived from the locale really in force, not from the table. "de_DE.UTF-8" is cut to "de_DE" and
// then to "de", since region and language agree; "en_GB.UTF-8" stays "en_GB".
const char *getLanguageCode()
{
	languageCodeBuffer[0] = '\0';
	const char *locale = setlocale(LC_MESSAGES, nullptr);
	if (locale == nullptr || currentLanguageIndex == 0)
	{
		return languageCodeBuffer;
	}
	snprintf(languageCodeBuffer, sizeof(languageCodeBuffer), "%.5s", locale);
	// Short names keep part of the character set after the cut: "la.UTF-8" becomes "la.UT", and
	// dropping the dot leaves "la".
	if (char *dot = strchr(languageCodeBuffer, '.'))
	{
		*dot = '\0';
	}
	if (char *underscore = strchr(languageCodeBuffer, '_'))
	{
		if (strlen(underscore + 1) >= 2 && strncasecmp(underscore + 1, languageCodeBuffer, 2) == 0)
		{
			*underscore = '\0';
		}
	}
	return languageCodeBuffer;
}

const char *getLanguageName()
{
	const char *code = getLanguageCode();
	if (code[0] == '\0')
	{
		return gettext(languages[0].name);
	}
	for (const LanguageRow &row : languages)
	{
		if (strcmp(row.language, code) == 0)
		{
			return gettext(row.name);
		}
	}
	// No row has this code, so the code itself serves as the name; it points into the shared
	// buffer.
	return code;
}

// The pointers refer to string literals in the table, so they stay valid for the whole run.
std::vector<std::pair<const char *, const char *>> getLanguageList()
{
	std::vector<std::pair<const char *, const char *>> list;
	for (const LanguageRow &row : languages)
	{
		list.emplace_back(row.language, row.name);
	}
	return list;
}

void initI18n()
{
#ifdef __GLIBC__
	debug(LOG_VX, "libintl version: %d.%d.%d", __GLIBC__, __GLIBC_MINOR__, 0);
#endif
	std::string resourcePath;
	bool bound = false;
	if (const auto resources = vxMacAppBundleGetResourceDirectoryPath())
	{
		resourcePath = resources->toUtf8();
		std::string localeDir = resourcePath + "/locale";
		if (!isFolder(localeDir))
		{
			// No catalogues beside the data: the system's own catalogue folder.
			localeDir = VX_SYSTEM_LOCALE_DIR;
		}
		bound = vxBindAllVXTextDomains(localeDir);
	}
	else
	{
		debug(LOG_ERROR, "Could not change to resources directory.");
	}
	debug(LOG_INFO, "resourcePath is %s", resourcePath.c_str());
	if (!bound)
	{
		debug(LOG_ERROR, "initI18n: bindtextdomain failed!");
	}
	// Makes "vexmoor" the domain that plain gettext calls search; guide texts need their domain
	// named.
	const char *domain = textdomain("vexmoor");
	debug(LOG_VX, "textdomain: %s", domain ? domain : "");
	// Must come before setLanguage, which reads this flag once both locale names have failed.
	supportsLanguageOverride = checkSupportsLANGUAGEenvVarOverride();
	if (!setLanguage(""))
	{
		debug(LOG_ERROR, "initI18n: No system language found");
	}
}

std::string translated(const std::string &text)
{
	return text.empty() ? std::string() : std::string(gettext(text.c_str()));
}

// Looks up context, the byte 4 and msgid as one key, the form gettext catalogues use for contexts.
// On a miss gettext gives the key back, so the caller gets msgid instead of a text with the
// context in front.
const char *contextGettext(const char *context, const char *msgid)
{
	static std::string key;
	key = std::string(context) + '\004' + msgid;
	const char *translated = gettext(key.c_str());
	return translated == key.c_str() || std::strcmp(translated, key.c_str()) == 0 ? msgid : translated;
}

// Translations: gettext set-up, the table of interface languages and switching between them.
#pragma once

#include <libintl.h>

#include <string>
#include <utility>
#include <vector>

#define _(text) gettext(text)
#define N_(text) text
// A text translated in a context (gettext's message context): the same words may read differently elsewhere.
#define P_(context, text) vxTranslateInContext(context "\004" text, text)

// The translation of a context-qualified message id, or the plain text when the catalogue has none.
inline const char *vxTranslateInContext(const char *contextAndText, const char *text)
{
	const char *result = gettext(contextAndText);
	return result == contextAndText ? text : result;
}

// P_ for a text known only at run time (rule data); the result lives until the next call or as long as msgid.
const char *contextGettext(const char *context, const char *msgid);

void initI18n();
// True when the language is in force (possibly only through the LANGUAGE variable).
bool setLanguage(const char *language);
// Short code of the message locale in force ("" for the system's own); valid until the next call.
const char *getLanguageCode();
const char *getLanguageName();
// (code, untranslated display name) of every language, the system's own first.
std::vector<std::pair<const char *, const char *>> getLanguageList();
bool setLocaleUnix(const char *locale);
// The folder gettext now uses for the domain, or "" when binding failed.
std::string vxBindTextDomain(const char *domain, const char *folder);
// The text in the language in force; an empty text stays empty (gettext would give the catalogue's header).
std::string translated(const std::string &text);

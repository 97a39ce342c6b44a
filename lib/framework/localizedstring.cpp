// Choosing the text of a localized string for the language in force.
#include "lib/framework/localizedstring.h"

#include "lib/framework/i18n.h"

#include <nlohmann/json.hpp>

// Reads and chooses: from_json fills the entries in the order the object yields them, a plain
// string counting as the "en" entry. getLocalizedString then looks for the current language, next
// for "en", and finally takes the first entry. Only a text found by that second search goes
// through the catalogue.
void from_json(const nlohmann::json &json, VxJsonLocalizedString &value)
{
	if (json.is_string())
	{
		value.entries.emplace_back("en", json.get<std::string>());
		return;
	}
	if (!json.is_object())
	{
		throw nlohmann::json::type_error::create(
		    302, std::string("type must be an object or string, but is ") + json.type_name(), &json);
	}
	if (json.empty())
	{
		throw nlohmann::json::type_error::create(302, "type is an empty object", &json);
	}
	for (const auto &[language, text] : json.items())
	{
		if (!text.is_string())
		{
			throw nlohmann::json::type_error::create(
			    302, std::string("type must be string, but is ") + text.type_name(), &text);
		}
		value.entries.emplace_back(language, text.get<std::string>());
	}
}

const char *VxJsonLocalizedString::getLocalizedString(const char *domain) const
{
	if (entries.empty())
	{
		return "";
	}
	const std::string code = getLanguageCode();
	if (!code.empty())
	{
		for (const auto &entry : entries)
		{
			if (entry.first == code)
			{
				return entry.second.c_str();
			}
		}
	}
	for (const auto &entry : entries)
	{
		if (entry.first == "en")
		{
			// gettext answers an empty message id with the catalogue's header, so an empty text is
			// returned without asking it.
			return entry.second.empty() ? "" : dgettext(domain, entry.second.c_str());
		}
	}
	return entries.front().second.c_str();
}

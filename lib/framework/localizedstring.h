// A data-file text given plainly (English, translated through the catalogue) or per language.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <utility>
#include <vector>

class VxJsonLocalizedString
{
public:
	// The text for the language in force; pointers stay valid while this object lives.
	const char *getLocalizedString(const char *domain) const;
	const char *getLocalizedString() const { return getLocalizedString("vexmoor"); }

private:
	std::vector<std::pair<std::string, std::string>> entries; // (language code, text)
	friend void from_json(const nlohmann::json &json, VxJsonLocalizedString &value);
};

// Throws the JSON library's type error for anything but a string or a non-empty object of strings.
void from_json(const nlohmann::json &json, VxJsonLocalizedString &value);

// "templates.json", "complist.json" and "strtype.json": the designs each player knows and what it may use.
#pragma once

#include <nlohmann/json_fwd.hpp>

struct DROID_TEMPLATE;

// The designs of every player with units or buildings, and the local design list; false when not written.
bool writeTemplateFile(const char *fileName);
// False when the document has no version; the templates of its player groups are added, the local list filled.
bool loadSaveTemplate(const char *fileName);
nlohmann::json templateToJson(const DROID_TEMPLATE &psTemplate);
bool writeCompListFile(const char *fileName);
bool writeStructTypeListFile(const char *fileName);
// False at the first entry with an unknown id or an invalid state; a missing file changes nothing.
bool loadSaveCompList(const char *fileName);
bool loadSaveStructTypeList(const char *fileName);

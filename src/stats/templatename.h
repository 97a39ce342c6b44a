// Display names of unit designs.
#pragma once

#include <string>

struct DROID_TEMPLATE;

// A name built from the design's turret, body and propulsion (cyborgs and transporters have fixed names).
std::string GetDefaultTemplateName(const DROID_TEMPLATE *psTemplate);

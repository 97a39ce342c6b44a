// Display names of unit designs.
#pragma once

#include <string>

struct COMPONENT_STATS;
struct DROID_TEMPLATE;

// The component that stands for the design's turret, chosen by the kind of unit it makes; null for a transporter
// or an unknown kind.
COMPONENT_STATS *templateTurretStats(const DROID_TEMPLATE *psTemplate);

// A name built from the design's turret, body and propulsion (cyborgs and transporters have fixed names).
std::string GetDefaultTemplateName(const DROID_TEMPLATE *psTemplate);

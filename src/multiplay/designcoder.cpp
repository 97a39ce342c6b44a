// Unit designs in game messages; a design from a message is used only when every index names a loaded component.
#include "src/multiplay/designcoder.h"

#include "lib/netplay/netcoder.h"
#include "stats/stats.h"
#include "stats/template.h"

#include <algorithm>
#include <string>

namespace
{
// Writes a unit design into a message and reads it back; both methods must keep the same field
// order. Decoding goes on to the last field after a bad value, so that whatever follows in the
// message stays aligned. It then returns false, and the design holds partly filler values.
constexpr uint16_t MAX_DESIGN_NAME = 255;
// The weapon component is left out, since weapons travel as a separate counted list.
constexpr int PART_COUNT = COMP_NUMCOMPONENTS - 1;

size_t partStatsCount(int part)
{
	switch (part)
	{
	case COMP_BODY:
		return asBodyStats.size();
	case COMP_BRAIN:
		return asBrainStats.size();
	case COMP_PROPULSION:
		return asPropulsionStats.size();
	case COMP_REPAIRUNIT:
		return asRepairStats.size();
	case COMP_ECM:
		return asECMStats.size();
	case COMP_SENSOR:
		return asSensorStats.size();
	case COMP_CONSTRUCT:
		return asConstructStats.size();
	// A size of 0 makes the decoder refuse every index for such a part.
	default:
		return 0;
	}
}
} // namespace

void encodeDesign(MessageWriter &w, const DROID_TEMPLATE &design)
{
	NETuint8_t(w, static_cast<uint8_t>(design.droidType));
	for (int part = 0; part < PART_COUNT; ++part)
	{
		NETuint32_t(w, design.asParts[part]);
	}
	// Clamped so that the count sent matches the entries read from asWeaps; a negative count
	// becomes 0.
	const uint8_t weapons = static_cast<uint8_t>(std::clamp<int>(design.numWeaps, 0, MAX_TEMPLATE_WEAPONS));
	NETuint8_t(w, weapons);
	for (int i = 0; i < weapons; ++i)
	{
		NETuint32_t(w, design.asWeaps[i]);
	}
	NETstring(w, design.name, MAX_DESIGN_NAME);
	NETuint32_t(w, design.multiPlayerID);
}

bool decodeDesign(MessageReader &r, DROID_TEMPLATE &design)
{
	bool known = true;
	uint8_t type = 0;
	NETuint8_t(r, type);
	known = type < DROID_ANY;
	design.droidType = known ? static_cast<DROID_TYPE>(type) : DROID_WEAPON;
	for (int part = 0; part < PART_COUNT; ++part)
	{
		uint32_t index = 0;
		NETuint32_t(r, index);
		// Once false, known stays false, and later parts are stored as 0. An index equal to the
		// list's size is already refused.
		known = known && index < partStatsCount(part);
		design.asParts[part] = known ? static_cast<uint8_t>(index) : 0;
	}
	uint8_t weapons = 0;
	NETuint8_t(r, weapons);
	known = known && weapons <= MAX_TEMPLATE_WEAPONS;
	design.numWeaps = 0;
	for (int i = 0; i < weapons; ++i)
	{
		uint32_t index = 0;
		NETuint32_t(r, index);
		known = known && index < asWeaponStats.size();
		// Surplus weapons are still read from the message but not stored, so asWeaps is not
		// overrun.
		if (known && i < MAX_TEMPLATE_WEAPONS)
		{
			design.asWeaps[i] = index;
			design.numWeaps = static_cast<int8_t>(i + 1);
		}
	}
	std::string name;
	NETstring(r, name, MAX_DESIGN_NAME);
	design.name = name;
	NETuint32_t(r, design.multiPlayerID);
	return known;
}

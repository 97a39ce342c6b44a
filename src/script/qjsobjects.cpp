// Game objects as script values: read-only snapshots that name the object by "id", "player" and "type".
#include "script/qjsinstance.h"

#include "lib/framework/debug.h"
#include "src/droid/combat.h"
#include "src/droid/projectile.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/droid.h"
#include "src/objects/experience.h"
#include "src/objects/feature.h"
#include "src/objects/group.h"
#include "src/objects/objmem.h"
#include "src/objects/unitstats.h"
#include "src/stats/research.h"
#include "src/stats/stats.h"
#include "src/stats/statsqueries.h"
#include "src/stats/template.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurequeries.h"
#include "src/structure/transporter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

// Every property name of the objects handed to scripts; each context makes them atoms once.
#define VX_OBJECT_PROPERTIES(X)                                                                                        \
	X(id)                                                                                                              \
	X(x) X(y) X(z) X(player) X(armour) X(thermal) X(type) X(selected) X(name) X(born) X(group) X(action) X(range)      \
	    X(order) X(cost) X(hasIndirect) X(bodySize) X(cargoCapacity) X(cargoLeft) X(cargoCount) X(isRadarDetector)     \
	        X(isCB) X(isSensor) X(canHitAir) X(canHitGround) X(isVTOL) X(isFlying) X(droidType) X(experience)          \
	            X(health) X(body) X(propulsion) X(armed) X(weapons) X(cargoSize) X(fullname) X(lastFired) X(status)    \
	                X(direction) X(stattype) X(modules) X(damageable) X(power) X(points) X(started) X(done) X(results) \
	                    X(brain) X(repair) X(ecm) X(sensor) X(construct)

namespace
{
enum class Prop : uint8_t
{
#define VX_PROPERTY_ENUM(n) n,
	VX_OBJECT_PROPERTIES(VX_PROPERTY_ENUM)
#undef VX_PROPERTY_ENUM
	    Count
};

constexpr const char *PROPERTY_NAMES[] = {
#define VX_PROPERTY_NAME(n) #n,
    VX_OBJECT_PROPERTIES(VX_PROPERTY_NAME)
#undef VX_PROPERTY_NAME
};
static_assert(std::size(PROPERTY_NAMES) == size_t(Prop::Count));

constexpr int READ_ONLY = JS_PROP_ENUMERABLE;
} // namespace

// One text of the game's stats (a name or an id) as an atom: converted objects hand scripts the atom's string,
// shared, instead of a new string for every object. Found by the address of the text it was made from and
// checked against a copy, so a text that has changed since is made again.
struct ObjectText
{
	const char *source = nullptr;
	std::string text;
	JSAtom atom = JS_ATOM_NULL;
};

struct ObjectNames
{
	std::vector<JSAtom> atoms; // by property
	// The properties by atom, open addressed: an atom and its property plus one; 0 marks a free slot.
	static constexpr size_t SLOTS = 256;
	std::pair<JSAtom, uint8_t> slots[SLOTS] = {};
	std::vector<ObjectText> texts;
	std::vector<ObjectText> unitTexts; // units' own names, apart so that they never push out the stats' texts
	// Objects no script sees, one for each run of leading properties of a weapon entry (see WEAPON_ENTRY).
	std::vector<JSValue> shapeKeepers;

	// The property this atom names, or Prop::Count.
	Prop find(JSAtom atom) const
	{
		for (size_t i = hash(atom);; i = (i + 1) % SLOTS)
		{
			if (slots[i].second == 0)
			{
				return Prop::Count;
			}
			if (slots[i].first == atom)
			{
				return Prop(slots[i].second - 1);
			}
		}
	}
	static size_t hash(JSAtom atom) { return (uint32_t(atom) * 2654435761u >> 24) % SLOTS; }
};

namespace
{
JSClassID snapshotClassId = 0;

// The text as an atom the caller owns, from the context's texts where it can be; JS_ATOM_NULL when the engine has
// no room for it (its error pending).
JSAtom textAtom(JSContext *ctx, std::vector<ObjectText> *texts, const char *data, size_t size)
{
	if (texts == nullptr || texts->empty())
	{
		return JS_NewAtomLen(ctx, data, size);
	}
	const uintptr_t mix = reinterpret_cast<uintptr_t>(data) * uintptr_t(0x9E3779B97F4A7C15ULL);
	ObjectText &entry = (*texts)[(mix >> 40) % texts->size()];
	if (entry.source != data || entry.text.size() != size || std::memcmp(entry.text.data(), data, size) != 0)
	{
		const JSAtom atom = JS_NewAtomLen(ctx, data, size);
		if (atom == JS_ATOM_NULL)
		{
			return JS_ATOM_NULL;
		}
		JS_FreeAtom(ctx, entry.atom);
		entry = ObjectText{data, std::string(data, size), atom};
	}
	return JS_DupAtom(ctx, entry.atom);
}

// Writes the properties of one plain conversion (research topics and designs) with the context's prepared atoms.
class ObjectWriter
{
public:
	explicit ObjectWriter(JSContext *ctx) : ctx(ctx)
	{
		auto it = contextToInstanceMap.find(ctx);
		instance = it != contextToInstanceMap.end() ? it->second : nullptr;
		names = instance ? instance->objectNames() : nullptr;
		if (!names)
		{
			ownNames = newObjectNames(ctx);
			names = ownNames;
		}
	}
	~ObjectWriter()
	{
		if (ownNames)
		{
			freeObjectNames(ctx, ownNames);
		}
	}
	ObjectWriter(const ObjectWriter &) = delete;
	ObjectWriter &operator=(const ObjectWriter &) = delete;

	// A value or definition that fails (the heap at its limit) marks the whole conversion failed.
	void define(JSValueConst obj, Prop prop, JSValue value, int flags = READ_ONLY) const
	{
		if (JS_IsException(value) || JS_IsException(obj) ||
		    JS_DefinePropertyValue(ctx, obj, atom(prop), value, flags) < 0)
		{
			if (!JS_IsException(value) && JS_IsException(obj))
			{
				JS_FreeValue(ctx, value);
			}
			failed = true;
		}
	}
	// The finished value, or the exception marker (with the engine's error pending) when any part failed.
	JSValue result(JSValue value) const
	{
		if (!failed && !JS_IsException(value))
		{
			return value;
		}
		JS_FreeValue(ctx, value);
		if (!JS_HasException(ctx))
		{
			JS_ThrowOutOfMemory(ctx);
		}
		return JS_EXCEPTION;
	}
	// A text of the game's stats, from the context's atoms where it can be.
	JSValue text(const std::string &value) const { return text(value.data(), value.size()); }
	JSValue text(const char *data, size_t size) const
	{
		const JSAtom atom = textAtom(ctx, names ? &names->texts : nullptr, data, size);
		if (atom == JS_ATOM_NULL)
		{
			return JS_EXCEPTION; // no room: the engine's error is pending, as for a string
		}
		JSValue value = JS_AtomToString(ctx, atom);
		JS_FreeAtom(ctx, atom);
		return value;
	}
	JSAtom atom(Prop prop) const { return names->atoms[size_t(prop)]; }

	JSContext *const ctx;
	quickjs_scripting_instance *instance = nullptr;
	ObjectNames *names = nullptr;
	mutable bool failed = false;

private:
	ObjectNames *ownNames = nullptr;
};

const std::string &componentId(COMPONENT_TYPE type, size_t index)
{
	static const std::string none;
	const COMPONENT_STATS *psStats = componentStats(type, index);
	return psStats ? psStats->id : none;
}

struct WeaponSummary
{
	int range = -1;
	bool canHitAir = false;
	bool canHitGround = false;
	bool hasIndirect = false;
};

WeaponSummary summariseWeapons(const BASE_OBJECT *psObj)
{
	WeaponSummary summary;
	for (uint32_t i = 0; i < psObj->numWeaps && i < MAX_WEAPONS; ++i)
	{
		const uint32_t nStat = psObj->asWeaps[i].nStat;
		if (nStat == 0)
		{
			continue;
		}
		if (!debugAssert(
		        nStat < asWeaponStats.size(),
		        "Invalid nStat (%d) referenced for asWeaps[%d]; numWeaponStats (%zu); droid: \"%s\" (numWeaps: %u)",
		        static_cast<int>(nStat), static_cast<int>(i), asWeaponStats.size(), objDescription(psObj),
		        psObj->numWeaps))
		{
			continue;
		}
		const WEAPON_STATS &stats = asWeaponStats[nStat];
		summary.canHitAir = summary.canHitAir || (stats.targetLayers & 2);
		summary.canHitGround = summary.canHitGround || (stats.targetLayers & 1);
		summary.hasIndirect =
		    summary.hasIndirect || stats.movementModel == MM_INDIRECT || stats.movementModel == MM_HOMINGINDIRECT;
		summary.range = std::max(summary.range, proj_GetLongRange(stats, psObj->player));
	}
	return summary;
}

int foldDroidType(DROID_TYPE type)
{
	switch (type)
	{
	case DROID_GENERIC:
		return DROID_WEAPON;
	case DROID_CYB_CONSTRUCT:
		return DROID_CONSTRUCT;
	case DROID_CYB_REPAIR:
		return DROID_REPAIR;
	case DROID_CYB_SUPER:
		return DROID_CYBORG;
	default:
		return type;
	}
}

// A unit, structure or feature as a script sees it: every property's value as it was at the conversion, kept as
// numbers and atoms until the script reads one. Lists of game objects hand scripts hundreds of these a second and
// most scripts read two or three properties of each, so a conversion only stores values: which properties an
// object has, in which order and of which kind, is prepared once for each kind of object (see SnapshotLayout), and
// the engine asks the object for a property it does not hold itself (see the class below); the "weapons" array is
// made once, when first read. A component's or weapon's id and name are kept as the number of its stats and made
// into text when read: the stats' texts are written only when the stats load, before any script runs, and scripts
// end before the stats go, so the text read is the one the conversion would have made.
enum class Kind : uint8_t
{
	Int,
	Unsigned,
	Number,
	Boolean,
	Text,      // an atom the snapshot owns
	Component, // a component's id, made from its type and index when read
	Weapons
};

struct Field
{
	Prop prop;
	Kind kind;
};

// The properties of one kind of converted object in the order the object shows them, the kind of each value
// and, by property, where it is kept.
struct SnapshotLayout
{
	static constexpr size_t MAX_PROPERTIES = 40;
	static constexpr size_t MAX_TEXTS = 8;
	uint8_t count = 0;
	uint8_t textCount = 0;
	Prop props[MAX_PROPERTIES] = {};
	Kind kinds[MAX_PROPERTIES] = {};
	int8_t slots[size_t(Prop::Count)] = {}; // -1 for a property the kind does not have
	uint8_t texts[MAX_TEXTS] = {};          // the slots that hold atoms

	constexpr SnapshotLayout(std::initializer_list<std::initializer_list<Field>> parts)
	{
		for (int8_t &slot : slots)
		{
			slot = -1;
		}
		for (const auto &part : parts)
		{
			for (const Field &field : part)
			{
				props[count] = field.prop;
				kinds[count] = field.kind;
				slots[size_t(field.prop)] = int8_t(count);
				if (field.kind == Kind::Text)
				{
					texts[textCount++] = count;
				}
				++count;
			}
		}
	}
};

// Every game object's properties; "group", "range" and "modules" may also be null.
constexpr std::initializer_list<Field> OBJECT_FIELDS = {
    {Prop::id, Kind::Unsigned},  {Prop::x, Kind::Int},      {Prop::y, Kind::Int},         {Prop::z, Kind::Int},
    {Prop::player, Kind::Int},   {Prop::armour, Kind::Int}, {Prop::thermal, Kind::Int},   {Prop::type, Kind::Int},
    {Prop::selected, Kind::Int}, {Prop::name, Kind::Text},  {Prop::born, Kind::Unsigned}, {Prop::group, Kind::Int}};
constexpr std::initializer_list<Field> DROID_FIELDS = {{Prop::action, Kind::Int},          {Prop::range, Kind::Int},
                                                       {Prop::order, Kind::Int},           {Prop::cost, Kind::Unsigned},
                                                       {Prop::hasIndirect, Kind::Boolean}, {Prop::bodySize, Kind::Int}};
constexpr std::initializer_list<Field> CARGO_FIELDS = {
    {Prop::cargoCapacity, Kind::Int}, {Prop::cargoLeft, Kind::Int}, {Prop::cargoCount, Kind::Int}};
constexpr std::initializer_list<Field> DROID_REST_FIELDS = {{Prop::isRadarDetector, Kind::Boolean},
                                                            {Prop::isCB, Kind::Boolean},
                                                            {Prop::isSensor, Kind::Boolean},
                                                            {Prop::canHitAir, Kind::Boolean},
                                                            {Prop::canHitGround, Kind::Boolean},
                                                            {Prop::isVTOL, Kind::Boolean},
                                                            {Prop::isFlying, Kind::Boolean},
                                                            {Prop::droidType, Kind::Int},
                                                            {Prop::experience, Kind::Number},
                                                            {Prop::health, Kind::Number},
                                                            {Prop::body, Kind::Component},
                                                            {Prop::propulsion, Kind::Component},
                                                            {Prop::armed, Kind::Int},
                                                            {Prop::weapons, Kind::Weapons},
                                                            {Prop::cargoSize, Kind::Int}};
constexpr std::initializer_list<Field> STRUCTURE_FIELDS = {
    {Prop::isCB, Kind::Boolean},        {Prop::isSensor, Kind::Boolean},
    {Prop::canHitAir, Kind::Boolean},   {Prop::canHitGround, Kind::Boolean},
    {Prop::hasIndirect, Kind::Boolean}, {Prop::isRadarDetector, Kind::Boolean},
    {Prop::range, Kind::Int},           {Prop::status, Kind::Int},
    {Prop::health, Kind::Unsigned},     {Prop::cost, Kind::Int},
    {Prop::direction, Kind::Int},       {Prop::stattype, Kind::Int},
    {Prop::modules, Kind::Int},         {Prop::weapons, Kind::Weapons}};
constexpr std::initializer_list<Field> FEATURE_FIELDS = {
    {Prop::health, Kind::Unsigned}, {Prop::damageable, Kind::Boolean}, {Prop::stattype, Kind::Int}};

constexpr SnapshotLayout OBJECT_LAYOUT{OBJECT_FIELDS};
constexpr SnapshotLayout DROID_LAYOUT{OBJECT_FIELDS, DROID_FIELDS, DROID_REST_FIELDS};
constexpr SnapshotLayout TRANSPORTER_LAYOUT{OBJECT_FIELDS, DROID_FIELDS, CARGO_FIELDS, DROID_REST_FIELDS};
constexpr SnapshotLayout STRUCTURE_LAYOUT{OBJECT_FIELDS, STRUCTURE_FIELDS};
constexpr SnapshotLayout FEATURE_LAYOUT{OBJECT_FIELDS, FEATURE_FIELDS};
static_assert(TRANSPORTER_LAYOUT.count <= SnapshotLayout::MAX_PROPERTIES && SnapshotLayout::MAX_PROPERTIES <= 64);

struct ObjectSnapshot
{
	union Value
	{
		int32_t i;
		uint32_t u;
		double d;
		bool b;
		JSAtom atom;
		struct
		{
			uint32_t type, index;
		} part;
	};
	struct WeaponSlot
	{
		uint32_t nStat;
		uint32_t lastFired;
		int32_t armed;
	};

	const SnapshotLayout *layout = nullptr;
	ObjectNames *names = nullptr;
	JSValue weapons = JS_UNDEFINED; // the "weapons" array, once read
	uint64_t nulls = 0;             // by slot: the value is null
	uint32_t id = 0;
	int32_t player = 0, type = 0;
	uint8_t written = 0; // slots filled so far (their atoms are owned)
	uint8_t weaponCount = 0;
	bool weaponsArmed = false;
	// Its properties became the object's own (a script added one, or the conversion had no context to share):
	// the engine holds them all from then on.
	bool materialised = false;
	WeaponSlot weaponSlots[MAX_WEAPONS];

	// The values follow the snapshot in its allocation, one for each property of its layout.
	static size_t sizeFor(const SnapshotLayout &layout)
	{
		return sizeof(ObjectSnapshot) + layout.count * sizeof(Value);
	}
	Value *values() { return reinterpret_cast<Value *>(this + 1); }

	int slotOf(JSAtom atom) const
	{
		if (materialised)
		{
			return -1;
		}
		const Prop prop = names->find(atom);
		return prop == Prop::Count ? -1 : layout->slots[size_t(prop)];
	}
	Prop propAt(int slot) const { return layout->props[slot]; }
	static int flagsOf(Prop prop) { return prop == Prop::id ? 0 : READ_ONLY; }

	// Releases what it owns; the engine's runtime, for a snapshot the engine is finalising.
	void release(JSRuntime *rt)
	{
		for (size_t i = 0; i < layout->textCount && layout->texts[i] < written; ++i)
		{
			JS_FreeAtomRT(rt, values()[layout->texts[i]].atom);
		}
		JS_FreeValueRT(rt, weapons);
		written = weaponCount = 0;
		weapons = JS_UNDEFINED;
	}

	// A text of the game's stats as a string, from the context's texts (the exception marker, the engine's error
	// pending, when the heap is full).
	JSValue statsText(JSContext *ctx, const std::string &text) const
	{
		const JSAtom atom = textAtom(ctx, names ? &names->texts : nullptr, text.data(), text.size());
		if (atom == JS_ATOM_NULL)
		{
			return JS_EXCEPTION;
		}
		JSValue value = JS_AtomToString(ctx, atom);
		JS_FreeAtom(ctx, atom);
		return value;
	}

	JSValue weaponArray(JSContext *ctx) const
	{
		JSValue array = JS_NewArray(ctx);
		bool failed = JS_IsException(array);
		for (uint32_t i = 0; i < weaponCount && !failed; ++i)
		{
			const WeaponSlot &slot = weaponSlots[i];
			JSValue entry = JS_NewObject(ctx);
			const auto define = [&](Prop prop, JSValue value)
			{
				if (JS_IsException(value) || JS_IsException(entry) ||
				    JS_DefinePropertyValue(ctx, entry, names->atoms[size_t(prop)], value, READ_ONLY) < 0)
				{
					failed = true;
				}
			};
			static const std::string none;
			const WEAPON_STATS *stats = slot.nStat < asWeaponStats.size() ? &asWeaponStats[slot.nStat] : nullptr;
			define(Prop::fullname, statsText(ctx, stats ? stats->name : none));
			const JSValue id = statsText(ctx, stats ? stats->id : none);
			define(Prop::name, JS_DupValue(ctx, id));
			define(Prop::id, id);
			define(Prop::lastFired, JS_NewUint32(ctx, slot.lastFired));
			if (weaponsArmed)
			{
				define(Prop::armed, JS_NewInt32(ctx, slot.armed));
			}
			if (JS_IsException(entry) || JS_DefinePropertyValueUint32(ctx, array, i, entry, READ_ONLY) < 0)
			{
				failed = true;
			}
		}
		if (failed)
		{
			JS_FreeValue(ctx, array);
			return JS_EXCEPTION;
		}
		return array;
	}

	// The script value of the property in that slot (the exception marker, the engine's error pending, when the
	// heap is full).
	JSValue valueAt(JSContext *ctx, int slot)
	{
		if (nulls & (uint64_t(1) << slot))
		{
			return JS_NULL;
		}
		const Value &v = values()[slot];
		switch (layout->kinds[slot])
		{
		case Kind::Int:
			return JS_NewInt32(ctx, v.i);
		case Kind::Unsigned:
			return JS_NewUint32(ctx, v.u);
		case Kind::Number:
			return JS_NewFloat64(ctx, v.d);
		case Kind::Boolean:
			return JS_NewBool(ctx, v.b);
		case Kind::Text:
			return JS_AtomToString(ctx, v.atom);
		case Kind::Component:
			return statsText(ctx, componentId(COMPONENT_TYPE(v.part.type), v.part.index));
		case Kind::Weapons:
			if (JS_IsUndefined(weapons))
			{
				weapons = weaponArray(ctx);
				if (JS_IsException(weapons))
				{
					weapons = JS_UNDEFINED;
					return JS_EXCEPTION;
				}
			}
			return JS_DupValue(ctx, weapons);
		}
		return JS_UNDEFINED;
	}

	// Defines every property on the object itself, in order, with its attributes; false when the heap is full.
	bool materialise(JSContext *ctx, JSValueConst obj)
	{
		for (int i = 0; i < layout->count; ++i)
		{
			JSValue value = valueAt(ctx, i);
			if (JS_IsException(value) || JS_DefinePropertyValue(ctx, obj, names->atoms[size_t(propAt(i))], value,
			                                                    flagsOf(propAt(i)) | JS_PROP_NO_EXOTIC) < 0)
			{
				return false;
			}
		}
		materialised = true;
		return true;
	}
};

// Fills a snapshot's values in the order of its layout; a text for which the engine has no room fails it, and so
// does a value the layout does not expect there (a writer and its layout that disagree).
class SnapshotWriter
{
public:
	SnapshotWriter(JSContext *ctx, ObjectSnapshot &snapshot, quickjs_scripting_instance *instance)
	    : ctx(ctx), s(snapshot), instance(instance)
	{
	}

	void integer(Prop prop, int32_t value) { add(prop, Kind::Int).i = value; }
	void count(Prop prop, uint32_t value) { add(prop, Kind::Unsigned).u = value; }
	void number(Prop prop, double value) { add(prop, Kind::Number).d = value; }
	void flag(Prop prop, bool value) { add(prop, Kind::Boolean).b = value; }
	void none(Prop prop)
	{
		const uint8_t slot = s.written;
		add(prop, s.layout->kinds[slot < s.layout->count ? slot : 0]);
		if (slot < s.written)
		{
			s.nulls |= uint64_t(1) << slot;
		}
	}
	void text(Prop prop, const std::string &value) { text(prop, value.data(), value.size()); }
	// A component's id: its text is made when a script reads it.
	void component(Prop prop, COMPONENT_TYPE type, size_t index)
	{
		add(prop, Kind::Component).part = {uint32_t(type), uint32_t(index)};
	}
	void text(Prop prop, const char *data, size_t size) { textAs(prop, textAtom(ctx, texts(), data, size)); }
	// A text that is no stats' own (a unit's name): kept among the texts of units, not of the stats.
	void ownText(Prop prop, const char *data) { textAs(prop, textAtom(ctx, unitTexts(), data, std::strlen(data))); }
	void weapons(const BASE_OBJECT *psObj, bool withArmed)
	{
		add(Prop::weapons, Kind::Weapons);
		s.weaponsArmed = withArmed;
		for (uint32_t i = 0; i < psObj->numWeaps && i < MAX_WEAPONS; ++i)
		{
			ObjectSnapshot::WeaponSlot &slot = s.weaponSlots[s.weaponCount];
			slot.nStat = psObj->asWeaps[i].nStat;
			slot.lastFired = psObj->asWeaps[i].lastFired;
			slot.armed = withArmed ? calcDroidReloadState(psObj, &psObj->asWeaps[i], static_cast<int>(i)) : 0;
			++s.weaponCount;
		}
	}
	// Every value of the layout was written, and none failed.
	bool complete() const { return !failed && s.written == s.layout->count; }

	JSContext *const ctx;
	ObjectSnapshot &s;
	quickjs_scripting_instance *const instance;
	bool failed = false;

private:
	std::vector<ObjectText> *texts() const { return s.names ? &s.names->texts : nullptr; }
	std::vector<ObjectText> *unitTexts() const { return s.names ? &s.names->unitTexts : nullptr; }
	// Inlined: a conversion writes thirty of these in a row.
	[[gnu::always_inline]] ObjectSnapshot::Value &add(Prop prop, Kind kind)
	{
		const uint8_t slot = s.written;
		if (slot >= s.layout->count || s.layout->props[slot] != prop || s.layout->kinds[slot] != kind) [[unlikely]]
		{
			return misplaced(prop, slot);
		}
		++s.written;
		ObjectSnapshot::Value &value = s.values()[slot];
		value.d = 0;
		return value;
	}
	[[gnu::noinline, gnu::cold]] ObjectSnapshot::Value &misplaced(Prop prop, uint8_t slot)
	{
		static ObjectSnapshot::Value spare;
		debug(LOG_ERROR, "Property %s does not belong at %u of its object's layout", PROPERTY_NAMES[size_t(prop)],
		      unsigned(slot));
		failed = true;
		return spare;
	}
	void textAs(Prop prop, JSAtom atom)
	{
		if (atom == JS_ATOM_NULL)
		{
			failed = true; // the engine's error is pending
		}
		// Stored even when null, which the engine never frees: the slot is written either way.
		add(prop, Kind::Text).atom = atom;
	}
};

void writeObj(SnapshotWriter &w, const BASE_OBJECT *psObj)
{
	ObjectSnapshot &s = w.s;
	s.id = psObj->id;
	s.player = psObj->player;
	s.type = psObj->type;
	w.count(Prop::id, psObj->id);
	w.integer(Prop::x, psObj->pos.x >> 7);
	w.integer(Prop::y, psObj->pos.y >> 7);
	w.integer(Prop::z, psObj->pos.z >> 7);
	w.integer(Prop::player, psObj->player);
	w.integer(Prop::armour, objArmour(psObj, WC_KINETIC));
	w.integer(Prop::thermal, objArmour(psObj, WC_HEAT));
	w.integer(Prop::type, psObj->type);
	w.integer(Prop::selected, psObj->selected ? 1 : 0);
	// The object's description as objDescription gives it: a structure's or feature's is its stats' name, cut at
	// a zero byte and to the 1,023 bytes of that function's buffer.
	const BASE_STATS *stats = nullptr;
	switch (psObj->type)
	{
	case OBJ_STRUCTURE:
		stats = static_cast<const STRUCTURE *>(psObj)->pStructureType;
		break;
	case OBJ_FEATURE:
		stats = static_cast<const FEATURE *>(psObj)->psStats;
		break;
	default:
		break;
	}
	if (psObj->type != OBJ_STRUCTURE && psObj->type != OBJ_FEATURE)
	{
		w.ownText(Prop::name, objDescription(psObj));
	}
	else if (stats == nullptr)
	{
		w.ownText(Prop::name, "");
	}
	else
	{
		const char *name = stats->name.c_str();
		w.text(Prop::name, name, strnlen(name, std::min<size_t>(stats->name.size(), 1023)));
	}
	w.count(Prop::born, psObj->born);
	if (w.instance)
	{
		if (scripting_engine::GROUPMAP *psMap = scripting_engine::instance().getGroupMap(w.instance))
		{
			if (auto member = psMap->objectToGroup.find(psObj); member != psMap->objectToGroup.end())
			{
				w.integer(Prop::group, member->second);
				return;
			}
		}
	}
	w.none(Prop::group);
}

void writeDroid(SnapshotWriter &w, const DROID *psDroid)
{
	writeObj(w, psDroid);
	const WeaponSummary weapons = summariseWeapons(psDroid);
	w.integer(Prop::action, psDroid->action);
	if (weapons.range >= 0)
	{
		w.integer(Prop::range, weapons.range);
	}
	else
	{
		w.none(Prop::range);
	}
	w.integer(Prop::order, psDroid->order.type);
	w.count(Prop::cost, calcPower(psDroid));
	w.flag(Prop::hasIndirect, weapons.hasIndirect);
	const BODY_STATS *psBody = psDroid->getBodyStats();
	w.integer(Prop::bodySize, psBody ? psBody->size : 0);
	if (w.s.layout == &TRANSPORTER_LAYOUT)
	{
		w.integer(Prop::cargoCapacity, 10);
		w.integer(Prop::cargoLeft, calcRemainingCapacity(psDroid));
		w.integer(Prop::cargoCount, psDroid->psGroup ? psDroid->psGroup->getNumMembers() : 0);
	}
	w.flag(Prop::isRadarDetector, objHasRadarDetector(psDroid));
	w.flag(Prop::isCB, droidIsCBSensor(psDroid));
	w.flag(Prop::isSensor, droidIsStandardSensor(psDroid));
	w.flag(Prop::canHitAir, weapons.canHitAir);
	w.flag(Prop::canHitGround, weapons.canHitGround);
	w.flag(Prop::isVTOL, psDroid->isVtol());
	w.flag(Prop::isFlying, psDroid->isFlying());
	w.integer(Prop::droidType, foldDroidType(psDroid->droidType));
	w.number(Prop::experience, psDroid->experience / 65536.0);
	w.number(Prop::health, psDroid->originalBody ? 100.0 / psDroid->originalBody * psDroid->body : 0.0);
	w.component(Prop::body, COMP_BODY, psDroid->asBits[COMP_BODY]);
	w.component(Prop::propulsion, COMP_PROPULSION, psDroid->asBits[COMP_PROPULSION]);
	w.integer(Prop::armed, 0);
	w.weapons(psDroid, true);
	w.integer(Prop::cargoSize, transporterSpaceRequired(psDroid));
}

void writeStructure(SnapshotWriter &w, const STRUCTURE *psStruct)
{
	writeObj(w, psStruct);
	const WeaponSummary weapons = summariseWeapons(psStruct);
	const STRUCTURE_STATS *psStats = psStruct->pStructureType;
	w.flag(Prop::isCB, structHasCBSensor(psStruct));
	w.flag(Prop::isSensor, structHasStandardSensor(psStruct));
	w.flag(Prop::canHitAir, weapons.canHitAir);
	w.flag(Prop::canHitGround, weapons.canHitGround);
	w.flag(Prop::hasIndirect, weapons.hasIndirect);
	w.flag(Prop::isRadarDetector, objHasRadarDetector(psStruct));
	w.integer(Prop::range, weapons.range);
	w.integer(Prop::status, psStruct->status);
	const uint32_t maxBody = std::max<uint32_t>(psStruct->structureBody(), 1);
	w.count(Prop::health, psStruct->body * 100u / maxBody);
	w.integer(Prop::cost, psStats ? static_cast<int32_t>(psStats->buildPower) : 0);
	const float radians = psStruct->rot.direction * 360.0f / 65536.0f * static_cast<float>(M_PI) / 180.0f;
	w.integer(Prop::direction, static_cast<int32_t>(radians));
	int stattype = psStats ? psStats->type : REF_GENERIC;
	if (stattype == REF_CORNER_WALL || stattype == REF_GATE)
	{
		stattype = REF_WALL;
	}
	else if (stattype == REF_FORTRESS)
	{
		stattype = REF_DEFENSE;
	}
	w.integer(Prop::stattype, stattype);
	const int type = psStats ? psStats->type : REF_GENERIC;
	if (type == REF_FACTORY || type == REF_POWER_GEN || type == REF_RESEARCH || type == REF_CYBORG_FACTORY ||
	    type == REF_VTOL_FACTORY)
	{
		w.integer(Prop::modules, psStruct->capacity);
	}
	else
	{
		w.none(Prop::modules);
	}
	w.weapons(psStruct, false);
}

void writeFeature(SnapshotWriter &w, const FEATURE *psFeature)
{
	writeObj(w, psFeature);
	const FEATURE_STATS *psStats = psFeature->psStats;
	const uint32_t hitpoints = psStats ? std::max<uint32_t>(psStats->hitpoints, 1) : 1;
	w.count(Prop::health, psFeature->body * 100u / hitpoints);
	w.flag(Prop::damageable, psStats && psStats->damageable);
	w.integer(Prop::stattype, psStats ? psStats->subType : 0);
}

ObjectSnapshot *snapshotOf(JSValueConst obj)
{
	return static_cast<ObjectSnapshot *>(JS_GetOpaque(obj, snapshotClassId));
}

void finaliseSnapshot(JSRuntime *rt, JSValue obj)
{
	if (ObjectSnapshot *s = snapshotOf(obj))
	{
		s->release(rt);
		s->~ObjectSnapshot();
		js_free_rt(rt, s);
	}
}

void markSnapshot(JSRuntime *rt, JSValueConst obj, JS_MarkFunc *mark)
{
	if (const ObjectSnapshot *s = snapshotOf(obj))
	{
		JS_MarkValue(rt, s->weapons, mark);
	}
}

int snapshotOwnProperty(JSContext *ctx, JSPropertyDescriptor *desc, JSValueConst obj, JSAtom atom)
{
	ObjectSnapshot *s = snapshotOf(obj);
	const int slot = s ? s->slotOf(atom) : -1;
	if (slot < 0)
	{
		return false;
	}
	if (desc)
	{
		desc->value = s->valueAt(ctx, slot);
		if (JS_IsException(desc->value))
		{
			return -1;
		}
		desc->flags = ObjectSnapshot::flagsOf(s->propAt(slot));
		desc->getter = JS_UNDEFINED;
		desc->setter = JS_UNDEFINED;
	}
	return true;
}

int snapshotOwnPropertyNames(JSContext *ctx, JSPropertyEnum **ptab, uint32_t *plen, JSValueConst obj)
{
	ObjectSnapshot *s = snapshotOf(obj);
	*ptab = nullptr;
	*plen = 0;
	if (!s || s->materialised || s->layout->count == 0)
	{
		return 0;
	}
	auto *tab = static_cast<JSPropertyEnum *>(js_malloc(ctx, sizeof(JSPropertyEnum) * s->layout->count));
	if (!tab)
	{
		return -1;
	}
	for (int i = 0; i < s->layout->count; ++i)
	{
		tab[i].atom = JS_DupAtom(ctx, s->names->atoms[size_t(s->propAt(i))]);
		tab[i].is_enumerable = ObjectSnapshot::flagsOf(s->propAt(i)) & JS_PROP_ENUMERABLE ? 1 : 0;
	}
	*ptab = tab;
	*plen = s->layout->count;
	return 0;
}

// The snapshot's properties cannot be deleted: they are not configurable.
int snapshotDeleteProperty(JSContext *, JSValueConst obj, JSAtom atom)
{
	const ObjectSnapshot *s = snapshotOf(obj);
	return s && s->slotOf(atom) >= 0 ? false : true;
}

// A definition of one of the snapshot's properties succeeds only where it changes nothing, as for any property
// that is neither writable nor configurable. A script's own new property makes every property the object's own
// first, so that they keep their order before it.
int snapshotDefineProperty(JSContext *ctx, JSValueConst obj, JSAtom atom, JSValueConst val, JSValueConst getter,
                           JSValueConst setter, int flags)
{
	ObjectSnapshot *s = snapshotOf(obj);
	const int slot = s ? s->slotOf(atom) : -1;
	if (slot >= 0)
	{
		const int have = ObjectSnapshot::flagsOf(s->propAt(slot));
		bool unchanged =
		    !(flags & (JS_PROP_HAS_GET | JS_PROP_HAS_SET)) &&
		    !((flags & JS_PROP_HAS_CONFIGURABLE) && (flags & JS_PROP_CONFIGURABLE)) &&
		    !((flags & JS_PROP_HAS_WRITABLE) && (flags & JS_PROP_WRITABLE)) &&
		    !((flags & JS_PROP_HAS_ENUMERABLE) && ((flags & JS_PROP_ENUMERABLE) != (have & JS_PROP_ENUMERABLE)));
		if (unchanged && (flags & JS_PROP_HAS_VALUE))
		{
			JSValue current = s->valueAt(ctx, slot);
			if (JS_IsException(current))
			{
				return -1;
			}
			unchanged = JS_SameValue(ctx, current, val);
			JS_FreeValue(ctx, current);
		}
		if (unchanged)
		{
			return true;
		}
		if (flags & JS_PROP_THROW)
		{
			JS_ThrowTypeError(ctx, "property is not configurable");
			return -1;
		}
		return false;
	}
	if (s && !s->materialised)
	{
		const int extensible = JS_IsExtensible(ctx, obj);
		if (extensible < 0 || (extensible && !s->materialise(ctx, obj)))
		{
			return -1;
		}
	}
	return JS_DefineProperty(ctx, obj, atom, val, getter, setter, flags | JS_PROP_NO_EXOTIC);
}

JSClassExoticMethods snapshotMethods = {snapshotOwnProperty,
                                        snapshotOwnPropertyNames,
                                        snapshotDeleteProperty,
                                        snapshotDefineProperty,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};

// A converted object of the layout's kind, its values filled by the writer, or the exception marker with the
// engine's error pending.
template <typename Object, typename Write>
JSValue convert(JSContext *ctx, const Object *psObj, const SnapshotLayout &layout, Write write)
{
	auto it = contextToInstanceMap.find(ctx);
	quickjs_scripting_instance *instance = it != contextToInstanceMap.end() ? it->second : nullptr;
	ObjectNames *names = instance ? instance->objectNames() : nullptr;
	if (!names)
	{
		// No context to share: a plain object with every property its own.
		ObjectNames *own = newObjectNames(ctx);
		alignas(ObjectSnapshot) unsigned char
		    storage[sizeof(ObjectSnapshot) + SnapshotLayout::MAX_PROPERTIES * sizeof(ObjectSnapshot::Value)];
		auto *snapshot = new (storage) ObjectSnapshot;
		snapshot->layout = &layout;
		snapshot->names = own;
		SnapshotWriter w(ctx, *snapshot, nullptr);
		write(w, psObj);
		JSValue value = w.complete() ? JS_NewObject(ctx) : JS_EXCEPTION;
		if (!JS_IsException(value) && !snapshot->materialise(ctx, value))
		{
			JS_FreeValue(ctx, value);
			value = JS_EXCEPTION;
		}
		snapshot->release(JS_GetRuntime(ctx));
		snapshot->~ObjectSnapshot();
		freeObjectNames(ctx, own);
		return value;
	}
	void *memory = js_malloc(ctx, ObjectSnapshot::sizeFor(layout));
	if (!memory)
	{
		return JS_EXCEPTION;
	}
	auto *snapshot = new (memory) ObjectSnapshot;
	snapshot->layout = &layout;
	snapshot->names = names;
	SnapshotWriter w(ctx, *snapshot, instance);
	write(w, psObj);
	JSValue value = w.complete() ? JS_NewObjectClass(ctx, int(snapshotClassId)) : JS_EXCEPTION;
	if (JS_IsException(value))
	{
		snapshot->release(JS_GetRuntime(ctx));
		snapshot->~ObjectSnapshot();
		js_free(ctx, snapshot);
		if (!JS_HasException(ctx))
		{
			JS_ThrowOutOfMemory(ctx);
		}
		return JS_EXCEPTION;
	}
	JS_SetOpaque(value, snapshot);
	return value;
}

// The layout of a unit: transporters also tell their cargo.
bool carriesCargo(const DROID *psDroid)
{
	return psDroid->droidType == DROID_TRANSPORTER || psDroid->droidType == DROID_SUPERTRANSPORTER;
}
const SnapshotLayout &droidLayout(const DROID *psDroid)
{
	return carriesCargo(psDroid) ? TRANSPORTER_LAYOUT : DROID_LAYOUT;
}
} // namespace

namespace
{
// The properties a weapon entry is made with, in order: while an object of each run of them lives, the engine
// finds the layouts those runs make instead of building them again for every entry.
constexpr std::pair<Prop, int> WEAPON_ENTRY[] = {{Prop::fullname, READ_ONLY},
                                                 {Prop::name, READ_ONLY},
                                                 {Prop::id, READ_ONLY},
                                                 {Prop::lastFired, READ_ONLY},
                                                 {Prop::armed, READ_ONLY}};
} // namespace

ObjectNames *newObjectNames(JSContext *ctx)
{
	auto *names = new ObjectNames;
	names->atoms.reserve(std::size(PROPERTY_NAMES));
	for (const char *name : PROPERTY_NAMES)
	{
		const JSAtom atom = JS_NewAtom(ctx, name);
		names->atoms.push_back(atom);
		size_t i = ObjectNames::hash(atom);
		while (names->slots[i].second != 0)
		{
			i = (i + 1) % ObjectNames::SLOTS;
		}
		names->slots[i] = {atom, uint8_t(names->atoms.size())};
	}
	names->texts.resize(256);
	names->unitTexts.resize(256);
	if (snapshotClassId == 0)
	{
		JS_NewClassID(&snapshotClassId);
	}
	JSRuntime *rt = JS_GetRuntime(ctx);
	if (!JS_IsRegisteredClass(rt, snapshotClassId))
	{
		const JSClassDef def = {"Object", finaliseSnapshot, markSnapshot, nullptr, &snapshotMethods};
		JS_NewClass(rt, snapshotClassId, &def);
	}
	// Converted objects are ordinary objects to the script: Object.prototype is theirs.
	JSValue plain = JS_NewObject(ctx);
	JS_SetClassProto(ctx, snapshotClassId, JS_GetPrototype(ctx, plain));
	JS_FreeValue(ctx, plain);
	for (size_t count = 1; count <= std::size(WEAPON_ENTRY); ++count)
	{
		JSValue keeper = JS_NewObject(ctx);
		if (JS_IsException(keeper))
		{
			break;
		}
		for (size_t i = 0; i < count; ++i)
		{
			JS_DefinePropertyValue(ctx, keeper, names->atoms[size_t(WEAPON_ENTRY[i].first)], JS_UNDEFINED,
			                       WEAPON_ENTRY[i].second);
		}
		names->shapeKeepers.push_back(keeper);
	}
	return names;
}

void freeObjectNames(JSContext *ctx, ObjectNames *names)
{
	if (!names)
	{
		return;
	}
	for (JSValue keeper : names->shapeKeepers)
	{
		JS_FreeValue(ctx, keeper);
	}
	for (const auto *texts : {&names->texts, &names->unitTexts})
	{
		for (const ObjectText &entry : *texts)
		{
			JS_FreeAtom(ctx, entry.atom);
		}
	}
	for (JSAtom atom : names->atoms)
	{
		JS_FreeAtom(ctx, atom);
	}
	delete names;
}

bool convertedObjectIdentity(JSValueConst value, int32_t &id, int32_t &player, int32_t &type)
{
	const ObjectSnapshot *s = snapshotClassId ? snapshotOf(value) : nullptr;
	if (!s)
	{
		return false;
	}
	id = int32_t(s->id);
	player = s->player;
	type = s->type;
	return true;
}

JSValue convObj(const BASE_OBJECT *psObj, JSContext *ctx)
{
	ASSERT_OR_RETURN(JS_NewObject(ctx), psObj, "No object for conversion");
	return convert(ctx, psObj, OBJECT_LAYOUT, writeObj);
}

JSValue convDroid(const DROID *psDroid, JSContext *ctx)
{
	ASSERT_OR_RETURN(JS_NewObject(ctx), psDroid, "No object for conversion");
	return convert(ctx, psDroid, droidLayout(psDroid), writeDroid);
}

JSValue convStructureObject(const STRUCTURE *psStruct, JSContext *ctx)
{
	ASSERT_OR_RETURN(JS_NewObject(ctx), psStruct, "No object for conversion");
	return convert(ctx, psStruct, STRUCTURE_LAYOUT, writeStructure);
}

JSValue convFeature(const FEATURE *psFeature, JSContext *ctx)
{
	if (!psFeature)
	{
		return JS_NULL;
	}
	return convert(ctx, psFeature, FEATURE_LAYOUT, writeFeature);
}

JSValue convMax(const BASE_OBJECT *psObj, JSContext *ctx)
{
	if (!psObj)
	{
		return JS_NULL;
	}
	switch (psObj->type)
	{
	case OBJ_DROID:
		return convert(ctx, static_cast<const DROID *>(psObj), droidLayout(static_cast<const DROID *>(psObj)),
		               writeDroid);
	case OBJ_STRUCTURE:
		return convert(ctx, static_cast<const STRUCTURE *>(psObj), STRUCTURE_LAYOUT, writeStructure);
	case OBJ_FEATURE:
		return convert(ctx, static_cast<const FEATURE *>(psObj), FEATURE_LAYOUT, writeFeature);
	default:
		ASSERT(false, "No such supported object type: %d", static_cast<int>(psObj->type));
		return convert(ctx, psObj, OBJECT_LAYOUT, writeObj);
	}
}

JSValue convResearchTopic(const RESEARCH *psResearch, JSContext *ctx, int player)
{
	if (!psResearch)
	{
		return JS_NULL;
	}
	const ObjectWriter w(ctx);
	JSValue value = JS_NewObject(ctx);
	const size_t index = psResearch->index;
	auto stateOf = [&](int p) -> const PlayerResearchState *
	{
		if (p < 0 || p >= MAX_PLAYERS || index >= playerResearchLists[p].size())
		{
			return nullptr;
		}
		return &playerResearchLists[p][index];
	};
	bool started = false;
	for (int i = 0; i < game.maxPlayers && i < MAX_PLAYERS; ++i)
	{
		const bool counts = i == player || (player >= 0 && player < static_cast<int>(MAX_PLAYER_SLOTS) &&
		                                    alliances[i][player] == ALLIANCE_FORMED);
		const PlayerResearchState *state = stateOf(i);
		if (counts && state &&
		    (state->ResearchStatus & (STARTED_RESEARCH | CANCELLED_RESEARCH_PENDING | STARTED_RESEARCH_PENDING)))
		{
			started = true;
		}
	}
	const PlayerResearchState *own = stateOf(player);
	w.define(value, Prop::power, JS_NewInt32(ctx, static_cast<int32_t>(psResearch->researchPower)));
	w.define(value, Prop::points, JS_NewInt32(ctx, psResearch->researchPoints));
	w.define(value, Prop::started, JS_NewBool(ctx, started));
	w.define(value, Prop::done, JS_NewBool(ctx, own && (own->ResearchStatus & RESEARCHED)));
	w.define(value, Prop::fullname, w.text(psResearch->name));
	w.define(value, Prop::name, w.text(psResearch->id));
	w.define(value, Prop::id, w.text(psResearch->id));
	w.define(value, Prop::type, JS_NewInt32(ctx, SCRIPT_RESEARCH));
	w.define(value, Prop::results, mapJsonToQuickJSValue(ctx, psResearch->results, READ_ONLY));
	return w.result(value);
}

JSValue convTemplate(const DROID_TEMPLATE *psTempl, JSContext *ctx)
{
	ASSERT_OR_RETURN(JS_NewObject(ctx), psTempl, "No object for conversion");
	const ObjectWriter w(ctx);
	JSValue value = JS_NewObject(ctx);
	w.define(value, Prop::fullname, w.text(psTempl->name));
	w.define(value, Prop::name, w.text(psTempl->id));
	w.define(value, Prop::id, w.text(psTempl->id));
	w.define(value, Prop::points, JS_NewUint32(ctx, templateBuildPoints(psTempl)));
	w.define(value, Prop::power, JS_NewUint32(ctx, calcPower(psTempl)));
	w.define(value, Prop::cost, JS_NewUint32(ctx, calcPower(psTempl)));
	w.define(value, Prop::droidType, JS_NewInt32(ctx, psTempl->droidType));
	static const std::pair<Prop, COMPONENT_TYPE> parts[] = {{Prop::body, COMP_BODY},
	                                                        {Prop::propulsion, COMP_PROPULSION},
	                                                        {Prop::brain, COMP_BRAIN},
	                                                        {Prop::repair, COMP_REPAIRUNIT},
	                                                        {Prop::ecm, COMP_ECM},
	                                                        {Prop::sensor, COMP_SENSOR},
	                                                        {Prop::construct, COMP_CONSTRUCT}};
	for (const auto &part : parts)
	{
		w.define(value, part.first, w.text(componentId(part.second, psTempl->asParts[part.second])));
	}
	JSValue weapons = JS_NewArray(ctx);
	for (int i = 0; i < psTempl->numWeaps; ++i)
	{
		JSValue weapon = w.text(componentId(COMP_WEAPON, psTempl->asWeaps[i]));
		if (JS_IsException(weapon) || JS_IsException(weapons) ||
		    JS_DefinePropertyValueUint32(ctx, weapons, static_cast<uint32_t>(i), weapon, READ_ONLY) < 0)
		{
			w.failed = true;
		}
	}
	w.define(value, Prop::weapons, weapons);
	return w.result(value);
}

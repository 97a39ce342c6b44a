// Movement models: how a unit turns, accelerates, skids and flies toward the speed and direction it aims for.
#include "droid/move.h"

#include "droid/action.h"
#include "droid/formationspeed.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "map/formation.h"
#include "map/mapgrid.h"
#include "map/mapqueries.h"
#include "map/objectgrid.h"
#include "objects/controlhooks.h"
#include "src/objects/scoreindex.h"
#include "objects/droid.h"
#include "objects/droidlife.h"
#include "objects/experience.h"
#include "objects/unitstats.h"
#include "src/objects/missionlists.h"
#include "src/objects/multiplaystate.h"
#include "stats/stats.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// The share of a per-second rate that falls into this tick, without accumulating rounding.
int32_t tickShare(int64_t rate)
{
	// Differences of running totals telescope, so the shares of a steady rate add up to the full
	// rate. At 50 a second and 30 ms ticks from time 0 the totals are 1, 3, 4, giving shares of 1,
	// 2, 1. The 64-bit time keeps the products from overflowing.
	const int64_t t = gameTime;
	return int32_t(rate * (t + deltaGameTime) / 1000 - rate * t / 1000);
}

int32_t degToAngle(int32_t degrees)
{
	// A full circle is 65536 units and 65536 / 360 reduces to 8192 / 45, so 90 degrees gives
	// 16384.
	return int32_t(uint32_t(degrees) * 8192 / 45);
}

struct TurnRates
{
	// Angle units per second: turn applies when the unit nearly faces its aim, spin once it is
	// spinAngle or more away.
	int64_t turn, spin;
};

TurnRates turnRates(const DROID *psDroid, const PROPULSION_STATS &prop)
{
	if (psDroid->isTransporter())
	{
		// Only flying units read the stats as degrees per second. Ground units multiply them by
		// baseSpeed without conversion, so the same stat is a factor there.
		return {degToAngle(prop.turnSpeed), degToAngle(prop.spinSpeed)};
	}
	if (psDroid->isVtol())
	{
		// A fast aircraft outgrows its stats: at baseSpeed 200 the turn rate is at least 200 * 182
		// / 8 = 4550 units, about 25 degrees a second.
		return {std::max<int64_t>(degToAngle(prop.turnSpeed), int64_t(psDroid->baseSpeed) * 182 / 8),
		        std::max<int64_t>(degToAngle(prop.spinSpeed), int64_t(psDroid->baseSpeed) * 182 / 2)};
	}
	return {int64_t(psDroid->baseSpeed) * prop.turnSpeed, int64_t(psDroid->baseSpeed) * prop.spinSpeed};
}

// Slows a unit as it nears the end of its path.
int32_t arrivalSpeed(const DROID *psDroid, int32_t aimSpeed)
{
	const MOVE_CONTROL &m = psDroid->sMove;
	// Only the last leg slows down. A shuffling unit and an attacking VTOL keep their speed even
	// there.
	if ((psDroid->isVtol() && psDroid->action == DACTION_VTOLATTACK) || m.Status == MOVESHUFFLE ||
	    m.pathIndex != int32_t(m.asPath.size()))
	{
		return aimSpeed;
	}
	const int64_t dx = int64_t(m.moveTarget.x) - psDroid->pos.x, dy = int64_t(m.moveTarget.y) - psDroid->pos.y;
	const int64_t d2 = dx * dx + dy * dy;
	if (d2 >= 147456)
	{
		return aimSpeed;
	}
	// Within 384 units (147456 is its square) the speed falls with the squared distance to a floor
	// of a third of the aim, at most 60. An aim of 150 has floor 50, so at distance 192 it becomes
	// 100 / 4 + 50 = 75. Rounding the third up keeps an aim of 1 from becoming 0 short of the
	// target.
	const int64_t s = std::min<int64_t>((aimSpeed + 2) / 3, 60);
	return int32_t(d2 * (aimSpeed - s) / 147456 + s);
}

// Turns the unit toward aimDir and works out its new speed along the facing; returns that forward speed.
int32_t turnAndAccelerate(DROID *psDroid, int32_t &aimSpeed, uint16_t aimDir, const TurnRates &rates)
{
	const PROPULSION_STATS &prop = *psDroid->getPropulsionStats();
	MOVE_CONTROL &m = psDroid->sMove;
	if (m.Status != MOVEPAUSE)
	{
		// At least 1, as it divides below.
		const int64_t A = std::max(degToAngle(prop.spinAngle), 1);
		// The 16-bit wrap makes this the shorter way round, negative for a turn toward smaller
		// angles.
		const int64_t a = int16_t(uint16_t(aimDir - psDroid->rot.direction));
		const int64_t absA = std::llabs(a);
		// The caller's aimSpeed is changed too. It shrinks with the angle still to turn and is 0
		// from spinAngle on, so a unit facing far off turns on the spot. With a spinAngle of 45
		// degrees, being 11.25 degrees off leaves three quarters.
		aimSpeed = int32_t(std::max<int64_t>(0, (A - absA) * aimSpeed / A));
		const int64_t rate = std::min<int64_t>(rates.turn + absA * (rates.spin - rates.turn) / A, rates.spin);
		const int64_t step = tickShare(rate);
		// Clamping to the remaining angle lets the turn end exactly on aimDir instead of swinging
		// past it.
		psDroid->rot.direction = uint16_t(psDroid->rot.direction + std::clamp<int64_t>(a, -step, step));
	}
	// Only the part of the old motion that lies along the new facing counts as forward speed. The
	// sideways rest is left to the caller, so moveSpeed and moveDirection must stay untouched
	// here.
	int32_t f = iCosineR(uint16_t(psDroid->rot.direction - m.moveDirection), m.moveSpeed);
	if (f < aimSpeed)
	{
		f = std::min(aimSpeed, f + tickShare(prop.acceleration));
	}
	else
	{
		f = std::max(aimSpeed, f - tickShare(prop.deceleration));
	}
	return f;
}

void skid(DROID *psDroid, int32_t f)
{
	const PROPULSION_STATS &prop = *psDroid->getPropulsionStats();
	MOVE_CONTROL &m = psDroid->sMove;
	const int16_t delta = int16_t(uint16_t(psDroid->rot.direction - m.moveDirection));
	// Sideways speed left over from the old motion, read before moveSpeed is overwritten below.
	const int32_t l = iSineR(uint16_t(std::abs(int32_t(delta))), m.moveSpeed);
	const int32_t k = tickShare(prop.skidDeceleration);
	if (l - k != 0 && k <= l)
	{
		// The reduced sideways speed is joined with f into a new motion. With f 40, sideways 35
		// and a loss of 5, the unit moves at 50, about 37 degrees off its facing, on the side it
		// was already drifting to.
		const uint16_t back = iArcTan2(l - k, f);
		m.moveSpeed = iHypotenuse(f, l - k);
		m.moveDirection = delta < 0 ? uint16_t(psDroid->rot.direction + back) : uint16_t(psDroid->rot.direction - back);
	}
	else
	{
		// Friction has used up the sideways motion, so the unit moves exactly where it faces.
		m.moveSpeed = f;
		m.moveDirection = psDroid->rot.direction;
	}
}

void velocity(const DROID *psDroid, int32_t &vx, int32_t &vy)
{
	// Velocities are in 1/256 units per second, so that slow movement keeps its fraction.
	// Direction 0 points along +y, hence sine for x and cosine for y.
	vx = iSineR(psDroid->sMove.moveDirection, psDroid->sMove.moveSpeed * 256);
	vy = iCosineR(psDroid->sMove.moveDirection, psDroid->sMove.moveSpeed * 256);
}

void openGatesAhead(DROID *psDroid, int32_t vx, int32_t vy)
{
	// Dividing by 256 leaves one second of travel, so the gate is looked for where the unit would
	// be a second from now.
	moveOpenAlliedGate(psDroid, map_coord(psDroid->pos.x + vx / 256), map_coord(psDroid->pos.y + vy / 256));
}

// Vehicles run over enemy infantry they drive into.
void crushPeople(DROID *psDroid, int32_t vx, int32_t vy, const std::vector<BASE_OBJECT *> &neighbours)
{
	const int64_t t = gameTime;
	// Where this tick's movement would take the unit, rounded by differences of totals as in
	// tickShare; 256000 covers both the 1/256 units and the milliseconds.
	const int32_t nx = psDroid->pos.x + int32_t(int64_t(vx) * (t + deltaGameTime) / 256000 - int64_t(vx) * t / 256000);
	const int32_t ny = psDroid->pos.y + int32_t(int64_t(vy) * (t + deltaGameTime) / 256000 - int64_t(vy) * t / 256000);
	const int64_t r = moveObjRadius(psDroid);
	for (BASE_OBJECT *psObj : neighbours)
	{
		if (psObj->type != OBJ_DROID || psObj->died != 0 || alliedPlayers(psDroid->player, psObj->player))
		{
			continue;
		}
		DROID *psPerson = static_cast<DROID *>(psObj);
		if (psPerson->droidType != DROID_PERSON)
		{
			continue;
		}
		const int64_t dx = int64_t(psPerson->pos.x) - nx, dy = int64_t(psPerson->pos.y) - ny;
		const int64_t rr = r + moveObjRadius(psPerson);
		// Contact needs some overlap: with radii adding up to 40, the squared distance must be
		// under 1066, so the centres are less than about 33 apart.
		if (dx * dx + dy * dy < rr * rr * 2 / 3)
		{
			destroyDroid(psPerson, gameTime);
			control::scoreUpdateVar(WD_BARBARIANS_MOWED_DOWN);
			droidGainKillExperience(psDroid);
		}
	}
}
} // namespace

int32_t moveCalcDroidSpeed(DROID *psDroid)
{
	const PROPULSION_STATS *psProp = psDroid->getPropulsionStats();
	if (psProp == nullptr)
	{
		return 0;
	}
	int64_t speed;
	if (psDroid->droidType == DROID_SUPERTRANSPORTER && missionIsOffworld())
	{
		speed = psProp->speed;
	}
	else
	{
		const TERRAIN_TILE *psTile = mapTile(map_coord(psDroid->pos.x), map_coord(psDroid->pos.y));
		speed = droidSpeedOnTerrain(psDroid->baseSpeed, psTile ? terrainType(psTile) : 0,
		                            psDroid->asBits[COMP_PROPULSION], droidEffectiveLevel(psDroid, false));
	}
	// Positive pitch is uphill and 10922 is about 60 degrees: a 30 degree climb halves the speed,
	// and the same descent adds half. The minimum of 10 keeps steep ground from stopping a unit,
	// and is applied first so that the firing stop below can still give 0.
	speed = std::max<int64_t>(speed * (10922 - int16_t(psDroid->rot.pitch)) / 10922, 10);
	// A first weapon that cannot fire on the move holds the unit still for 1.5 seconds after a
	// shot. The index is checked before the stats are read.
	if (psDroid->numWeaps > 0 && psDroid->asWeaps[0].nStat < asWeaponStats.size() &&
	    !asWeaponStats[psDroid->asWeaps[0].nStat].fireOnMove && psDroid->asWeaps[0].lastFired != 0 &&
	    gameTime - psDroid->asWeaps[0].lastFired < 1500)
	{
		speed = 0;
	}
	if (!psDroid->isVtol() && psDroid->player < MAX_PLAYERS && moveFormationSpeedLimited(psDroid->player) &&
	    psDroid->psFormation && !psDroid->isRetreatingForRepair() && !psDroid->isReturningToBase())
	{
		speed = std::min<int64_t>(speed, psDroid->psFormation->speedLimit);
	}
	if (psDroid->isVtol() && psDroid->sMove.Status == MOVESHUFFLE)
	{
		speed = std::min<int64_t>(speed, 60);
	}
	return int32_t(speed);
}

void moveAlignDroidToTerrain(DROID *psDroid)
{
	if (psDroid->droidType == DROID_PERSON || psDroid->isCyborg() || psDroid->isFlightBasedTransporter() ||
	    psDroid->isFlying())
	{
		return;
	}
	const int32_t x = psDroid->pos.x, y = psDroid->pos.y;
	const int32_t east = map_Height(x + 20, y), west = map_Height(std::max(x - 20, 0), y);
	const int32_t south = map_Height(x, y + 20), north = map_Height(x, std::max(y - 20, 0));
	// This only ever raises the unit, so a caller must first put it back on the ground height for
	// it to come down again.
	psDroid->pos.z = std::max({psDroid->pos.z, (east + west) / 2, (north + south) / 2});
	const int64_t s = iSine(psDroid->rot.direction), c = iCosine(psDroid->rot.direction);
	const int64_t dx = east - west, dy = south - north;
	// Rise along the facing over the 40 units between samples; 2621440 is 40 times the sine scale
	// of 65536. Facing +y with south 20 higher than north gives a slope of 20 / 40, about 27
	// degrees.
	const uint16_t newPitch = iArcTan2(int32_t(std::clamp<int64_t>(s * dx + c * dy, INT32_MIN, INT32_MAX)), 2621440);
	const int32_t fall = int32_t(int16_t(uint16_t(psDroid->rot.pitch - newPitch)));
	// The nose rises at once but drops by at most about 150 degrees a second, so a unit tips
	// gradually over a crest.
	const int32_t maxFall = int32_t(deltaGameTime * 27306 / 1000);
	psDroid->rot.pitch = fall > maxFall ? uint16_t(psDroid->rot.pitch - maxFall) : newPitch;
	psDroid->rot.roll = iArcTan2(int32_t(std::clamp<int64_t>(c * dx - s * dy, INT32_MIN, INT32_MAX)), 2621440);
}

void moveUpdateGroundModel(DROID *psDroid, int32_t aimSpeed, uint16_t aimDir)
{
	MOVE_CONTROL &m = psDroid->sMove;
	if (m.Status == MOVEINACTIVE && aimSpeed == 0 && m.moveSpeed == 0)
	{
		return;
	}
	const PROPULSION_STATS *psProp = psDroid->getPropulsionStats();
	aimSpeed = arrivalSpeed(psDroid, aimSpeed);
	const int32_t f = turnAndAccelerate(psDroid, aimSpeed, aimDir, turnRates(psDroid, *psProp));
	skid(psDroid, f);
	int32_t vx, vy;
	velocity(psDroid, vx, vy);
	openGatesAhead(psDroid, vx, vy);
	const std::vector<BASE_OBJECT *> &neighbours = moveNeighbours(psDroid, vx, vy);
	// Must come before the slides, which may change the velocity that decides who is hit.
	crushPeople(psDroid, vx, vy, neighbours);
	moveCalcDroidSlide(psDroid, &vx, &vy, neighbours);
	const int32_t bx = vx, by = vy;
	uint16_t slideDir = aimDir;
	moveCalcBlockingSlide(psDroid, &vx, &vy, aimDir, &slideDir);
	// The blocking slide bent the path, so the unit turns further toward slideDir, on top of this
	// tick's ordinary turn. The rate grows from a third of b to all of b at spinAngle: for
	// baseSpeed 90, from about 30 to 90 degrees a second.
	if ((bx != vx || by != vy) && m.Status != MOVEPAUSE)
	{
		const int64_t b = int64_t(psDroid->baseSpeed) * 182;
		const int64_t A = std::max(degToAngle(psProp->spinAngle), 1);
		const int64_t a = int16_t(uint16_t(slideDir - psDroid->rot.direction));
		const int64_t rate = std::min<int64_t>(b / 3 + std::llabs(a) * (b - b / 3) / A, b);
		const int64_t step = tickShare(rate);
		psDroid->rot.direction = uint16_t(psDroid->rot.direction + std::clamp<int64_t>(a, -step, step));
	}
	moveUpdateDroidPos(psDroid, vx, vy);
	psDroid->pos.z = map_Height(psDroid->pos.x, psDroid->pos.y);
	moveAlignDroidToTerrain(psDroid);
}

void moveUpdateVtolModel(DROID *psDroid, int32_t aimSpeed, uint16_t aimDir)
{
	MOVE_CONTROL &m = psDroid->sMove;
	if (m.Status == MOVEINACTIVE && aimSpeed == 0 && m.moveSpeed == 0)
	{
		return;
	}
	aimSpeed = arrivalSpeed(psDroid, aimSpeed);
	const int32_t f = turnAndAccelerate(psDroid, aimSpeed, aimDir, turnRates(psDroid, *psDroid->getPropulsionStats()));
	skid(psDroid, f);
	int32_t vx, vy;
	velocity(psDroid, vx, vy);
	if (!psDroid->isTransporter())
	{
		moveCalcBlockingSlide(psDroid, &vx, &vy, aimDir, nullptr);
	}
	moveUpdateDroidPos(psDroid, vx, vy);

	// Banks by four times the angle between motion and facing, up to about 60 degrees. The roll
	// closes three times the gap per second, so a 33 ms tick covers about a tenth of it.
	const int32_t target =
	    std::clamp(4 * int32_t(int16_t(uint16_t(m.moveDirection - psDroid->rot.direction))), -10922, 10922);
	const int32_t roll = int16_t(psDroid->rot.roll);
	psDroid->rot.roll = uint16_t(roll + (target - roll) * int32_t(deltaGameTime) * 3 / 1000);

	if (!droidOnMap(psDroid))
	{
		return;
	}
	const int32_t ground = map_Height(psDroid->pos.x, psDroid->pos.y);
	// The signed cast matters when descending: an unsigned product with a negative vertSpeed would
	// wrap. The speed chosen below takes effect on the next tick.
	psDroid->pos.z = std::max(psDroid->pos.z + int32_t(deltaGameTime) * m.vertSpeed / 1000, ground);
	const bool lowFlight = !(psDroid->isTransporter() && !bMultiPlayer);
	const int32_t minH = lowFlight ? 250 : 500, level = lowFlight ? 300 : 600, maxH = lowFlight ? 350 : 700;
	const int32_t base = int32_t(psDroid->baseSpeed);
	// Below the band the unit climbs, above it the unit sinks, at a quarter of baseSpeed but not
	// slower than a fixed minimum. At baseSpeed 400 a transporter climbs at 100, while a VTOL gets
	// its minimum of 160.
	if (psDroid->pos.z < ground + minH)
	{
		if (psDroid->isTransporter())
		{
			m.vertSpeed = base >= 244 ? base / 4 : 60;
		}
		else
		{
			m.vertSpeed = base >= 644 ? base / 4 : 160;
		}
	}
	else if (psDroid->pos.z >= ground + maxH)
	{
		m.vertSpeed = base >= 244 ? -(base / 4) : -60;
	}
	else if ((psDroid->pos.z < level && m.vertSpeed < 0) || (psDroid->pos.z > level && m.vertSpeed > 0))
	{
		m.vertSpeed = 0;
	}
	psDroid->heightAboveMap = psDroid->pos.z - ground;
}

void moveUpdatePersonModel(DROID *psDroid, int32_t aimSpeed, uint16_t aimDir)
{
	MOVE_CONTROL &m = psDroid->sMove;
	const auto startEvent = [psDroid](uint8_t event)
	{
		psDroid->timeAnimationStarted = gameTime;
		psDroid->animationEvent = event;
	};
	if (m.Status == MOVEINACTIVE && aimSpeed == 0 && m.moveSpeed == 0)
	{
		// A person attacking while standing gets event 2, unless 2 or 3 is already running;
		// restarting it each tick would hold it at its beginning.
		if (psDroid->droidType == DROID_PERSON &&
		    (psDroid->action == DACTION_ATTACK || psDroid->action == DACTION_ROTATETOATTACK) &&
		    psDroid->animationEvent != 2 && psDroid->animationEvent != 3)
		{
			startEvent(2);
		}
		else if (psDroid->animationEvent == 1)
		{
			resetObjectAnimationState(psDroid);
		}
		return;
	}
	const int32_t f = turnAndAccelerate(psDroid, aimSpeed, aimDir, turnRates(psDroid, *psDroid->getPropulsionStats()));
	// People do not skid: motion snaps to the facing, and any sideways speed is dropped at once.
	m.moveSpeed = f;
	m.moveDirection = psDroid->rot.direction;
	int32_t vx, vy;
	velocity(psDroid, vx, vy);
	openGatesAhead(psDroid, vx, vy);
	moveCalcDroidSlide(psDroid, &vx, &vy, moveNeighbours(psDroid, vx, vy));
	moveCalcBlockingSlide(psDroid, &vx, &vy, aimDir, nullptr);
	moveUpdateDroidPos(psDroid, vx, vy);
	psDroid->pos.z = map_Height(psDroid->pos.x, psDroid->pos.y);
	// aimSpeed was reduced by turnAndAccelerate, so a person still turning on the spot does not
	// start event 1.
	if (psDroid->droidType == DROID_PERSON && aimSpeed != 0 && psDroid->animationEvent != 1 &&
	    psDroid->animationEvent != 3)
	{
		startEvent(1);
	}
}

void moveUpdateCyborgModel(DROID *psDroid, int32_t aimSpeed, uint16_t aimDir)
{
	if (psDroid->sMove.Status == MOVEINACTIVE && aimSpeed == 0 && psDroid->sMove.moveSpeed == 0)
	{
		if (psDroid->animationEvent == 1)
		{
			resetObjectAnimationState(psDroid);
		}
		return;
	}
	// Started here because the person model starts event 1 only for DROID_PERSON. Events other
	// than 0 are left running.
	if (psDroid->animationEvent == 0)
	{
		psDroid->timeAnimationStarted = gameTime;
		psDroid->animationEvent = 1;
	}
	moveUpdatePersonModel(psDroid, aimSpeed, aimDir);
	// Keeps cyborgs upright on slopes; moveAlignDroidToTerrain skips them as well.
	psDroid->rot.pitch = 0;
	psDroid->rot.roll = 0;
}

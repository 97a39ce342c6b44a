// Picture buttons: the turning model, its projection centre and scale by kind, and the frame images around it.
#include "src/hci/fancybutton.h"

#include "lib/framework/debug.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/imd.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piestate.h"
#include "src/display/modelbuttons.h"
#include "src/droid/orderdef.h"
#include "src/hci/build.h"
#include "src/hci/commander.h"
#include "src/hci/componentmodels.h"
#include "src/hci/hci.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/statsqueries.h"
#include "src/objects/droid.h"
#include "src/objects/feature.h"
#include "src/objects/unitstats.h"
#include "src/scene/display3d.h"
#include "src/scene/drawshape.h"
#include "src/stats/research.h"
#include "src/stats/statsqueries.h"
#include "src/stats/template.h"
#include "src/structure/structuredef.h"
#include "src/structure/structurequeries.h"

#include <algorithm>

namespace
{
constexpr uint16_t IMAGE_QUESTION_MARK = 147;

// C++ division drops the fraction towards zero; this one rounds down, so the steps stay even when
// values turn negative. For -7 and 2 the quotient is -3 with remainder -1, the signs differ, and
// the result is -4. The divisor must not be zero.
int64_t floorDiv(int64_t a, int64_t b)
{
	return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// What v per second adds over this frame's real time, so that the rounding never adds up.
int increment(int v)
{
	// Widened to signed 64 bits before subtracting and multiplying, so neither step wraps as the
	// clock grows.
	const int64_t now = realTime, before = int64_t(realTime) - int64_t(deltaRealTime);
	// Each frame yields the difference of two rounded totals, so at a constant rate the lost
	// fractions come back later. At 180 per second and 16 ms frames from time 0 the steps are 2,
	// 3, 3, 3, 3, which is 14 after 80 ms, as 14.4 rounded down.
	return int(floorDiv(int64_t(v) * now, 1000) - floorDiv(int64_t(v) * before, 1000));
}

void drawImage(const IMAGEFILE *images, uint16_t id, int x, int y)
{
	if (images != nullptr)
	{
		iV_DrawAtlasImage(images, id, x, y, pie_ScreenOrthoMatrix());
	}
}

// How far a unit's body and running gear reach across the ground: half the width they show turned by the
// picture's resting 45 degrees, in model units.
int unitGroundReach(const BODY_STATS *body, size_t propulsion)
{
	// A reach of 0 makes unitPictureScale return the full 72.
	if (body == nullptr)
		return 0;
	// Both corners start at the origin, so lo never rises above 0 and hi never falls below it, and
	// a missing model leaves the box as it was.
	glm::ivec3 lo{0, 0, 0}, hi{0, 0, 0};
	const auto widen = [&](const iIMDBaseShape *model)
	{
		if (model == nullptr)
			return;
		lo = glm::min(lo, model->boundsMin);
		hi = glm::max(hi, model->boundsMax);
	};
	widen(body->pIMD);
	// Side models lie in pairs by propulsion index: propulsion 3 reads entries 6 and 7. The size
	// check covers bodies whose list is shorter.
	for (size_t side = 2 * propulsion; side < 2 * propulsion + 2 && side < body->propulsionSideModels.size(); ++side)
		widen(body->propulsionSideModels[side]);
	const int x = std::max(-lo.x, hi.x), z = std::max(-lo.z, hi.z);
	// At 45 degrees both axes count by 0.707. Extents of 80 and 60 give 140 * 707 / 1000 = 98.
	return (x + z) * 707 / 1000;
}

// A unit's picture at the scale a button gives it, made smaller when its models reach beyond the 60 by 46 face
// that scale is made for: at 72 percent a reach of 78 units fills the face's width.
int unitPictureScale(int reach)
{
	constexpr int kScale = 72, kFaceReach = 78;
	// The division is reached only with a reach above 78, so never with zero. A reach of 98 gives
	// 72 * 78 / 98 = 57.
	return reach > kFaceReach ? kScale * kFaceReach / reach : kScale;
}

int radiusScale(int radius)
{
	return radius <= 128 ? 55 : 25;
}

// The type tag decides what object.ptr is cast to, so a tag that does not match its pointer reads
// the wrong kind of memory. displayIMD turns away empty objects before calling this.
int modelScaleFor(const ImdObject &object)
{
	switch (object.type)
	{
	case IMDTYPE_DROID:
	case IMDTYPE_DROIDTEMPLATE:
	{
		const bool unit = object.type == IMDTYPE_DROID;
		// Both pointers are formed from the same address, but just the one that matches the tag
		// may be read, hence the test of unit at each use below.
		const auto *droid = static_cast<const DROID *>(object.ptr);
		const auto *design = static_cast<const DROID_TEMPLATE *>(object.ptr);
		const int radius = unit ? getDroidButtonRadius(droid) : getDesignButtonRadius(design);
		// The radius serves this check alone; the scale of a unit comes from its transporter type
		// or its ground reach.
		ASSERT(radius <= 128, "create PIE button big component found");
		const bool transporter = unit ? droid->isTransporter() : templateIsTransporter(design);
		if (transporter)
		{
			const DROID_TYPE type = unit ? droid->droidType : design->droidType;
			return type == DROID_SUPERTRANSPORTER ? 24 : 36;
		}
		// A design may hold a body index beyond the table; it then counts as having no body and
		// gets the full scale.
		const BODY_STATS *body =
		    unit ? droid->getBodyStats()
		         : (design->asParts[COMP_BODY] < asBodyStats.size() ? &asBodyStats[design->asParts[COMP_BODY]]
		                                                            : nullptr);
		return unitPictureScale(
		    unitGroundReach(body, unit ? droid->asBits[COMP_PROPULSION] : design->asParts[COMP_PROPULSION]));
	}
	case IMDTYPE_COMPONENT:
	{
		const auto *component = static_cast<const COMPONENT_STATS *>(object.ptr);
		// The two transporter bodies are shrunk further after the radius has set the scale: 50
		// would become 20 for the first and 30 for the second.
		int scale = buttonScaleFromRadius(getComponentRadius(component), 100, 64);
		if (component->id == "SuperTransportBody")
			scale = int(float(scale) * 0.4f);
		else if (component->id == "TransporterBody")
			scale = int(float(scale) * 0.6f);
		return scale;
	}
	case IMDTYPE_STRUCTURE:
		return structureFootprintMax(static_cast<const STRUCTURE *>(object.ptr)) == 1 ? 55 : 25;
	case IMDTYPE_RESEARCH:
	{
		const int radius = getResearchRadius(static_cast<const RESEARCH *>(object.ptr));
		// Up to 100 the scale follows the radius; above that it falls in steps, 55 up to 128 and
		// 25 beyond.
		return radius <= 100 ? buttonScaleFromRadius(radius, 100, 64) : radiusScale(radius);
	}
	case IMDTYPE_STRUCTURESTAT:
		return structureStatsFootprintMax(static_cast<const STRUCTURE_STATS *>(object.ptr)) == 1 ? 55 : 25;
	case IMDTYPE_FEATURE:
	{
		// For a feature the pointer is the model itself, as statsPictureObject stores it, not the
		// feature's stats.
		const int radius = static_cast<const iIMDShape *>(object.ptr)->sphereRadius;
		// The upper bounds are inclusive: a radius of 64 gives 116, and 65 gives 55.
		return radius <= 40 ? 146 : radius <= 64 ? 116 : radius <= 128 ? 55 : radius <= 256 ? 26 : 16;
	}
	default:
		return radiusScale(static_cast<const iIMDShape *>(object.ptr)->sphereRadius);
	}
}

void drawObject(const ImdObject &object, const glm::ivec3 &rotation, const glm::ivec3 &position, int scale)
{
	switch (object.type)
	{
	case IMDTYPE_DROID:
		displayDroidButton(const_cast<DROID *>(static_cast<const DROID *>(object.ptr)), rotation, position, scale);
		break;
	case IMDTYPE_DROIDTEMPLATE:
		displayDesignButton(static_cast<const DROID_TEMPLATE *>(object.ptr), rotation, position, scale);
		break;
	case IMDTYPE_COMPONENT:
		displayComponentButton(static_cast<const COMPONENT_STATS *>(object.ptr), rotation, position, scale);
		break;
	case IMDTYPE_STRUCTURE:
		displayStructureObjectButton(static_cast<const STRUCTURE *>(object.ptr), rotation, position, scale);
		break;
	case IMDTYPE_RESEARCH:
		displayResearchButton(static_cast<const RESEARCH *>(object.ptr), rotation, position, scale);
		break;
	case IMDTYPE_STRUCTURESTAT:
		displayStructureStatButton(static_cast<const STRUCTURE_STATS *>(object.ptr), rotation, position, scale);
		break;
	// Features come here too, since their pointer is already a model. A new kind that carries
	// anything else needs its own case, here and in modelScaleFor.
	default:
		displayModelButton(const_cast<iIMDShape *>(static_cast<const iIMDShape *>(object.ptr)), rotation, position,
		                   scale);
		break;
	}
}
} // namespace

IntFancyButton::IntFancyButton() = default;

uint16_t IntFancyButton::frameImage() const
{
	// The button type is tested first, so frameStyle has no effect on type 1 buttons.
	const bool down = isDown();
	if (buttonType == 1)
	{
		return down ? 7 : 6;
	}
	if (frameStyle != 0)
	{
		return down ? 447 : 446;
	}
	return down ? 5 : 4;
}

// Advances the turn by this frame's time, so a display method calls it once per draw, before
// displayIMD reads modelRotation. A second call would turn the model twice as fast.
void IntFancyButton::initDisplay()
{
	int &turn = modelRotation.y;
	if (isHighlighted())
	{
		// From standstill the full 90 degrees per second is reached after half a second. The lower
		// bound also drops a negative rate left over from turning back.
		rotationRate = std::clamp(rotationRate + increment(180), 0, 90);
		turn = (turn + increment(rotationRate)) % 360;
		return;
	}
	if (turn == 45)
	{
		return;
	}
	// Away from the highlight the model returns to 45 degrees by the nearer way: backwards from up
	// to 225, forwards from 226 on.
	if (turn >= 45 && turn < 226)
	{
		// The rate falls gradually, so a model still turning forwards slows down before it
		// reverses, and may cross 225 and go on forwards instead.
		rotationRate = std::clamp(rotationRate - increment(630), -450, 90);
		const int next = turn + increment(rotationRate);
		// Stopping at 45 matters: a smaller angle would fall to the next branch and be turned
		// forwards again.
		turn = next < 46 ? 45 : next;
	}
	else if (turn < 45)
	{
		rotationRate = std::clamp(rotationRate + increment(450), 0, 450);
		turn = std::min(turn + increment(rotationRate), 45);
	}
	else
	{
		rotationRate = std::clamp(rotationRate + increment(450), 0, 450);
		turn += increment(rotationRate);
		// Passing the full circle must not skip the resting angle: 370 becomes 10 and goes on
		// turning, while 420 becomes 60 and is held at 45.
		if (turn > 360)
		{
			turn = std::min(turn % 360, 45);
		}
	}
}

// Painted over what is already there, so callers draw the button first.
void IntFancyButton::displayIfHighlight(int xOffset, int yOffset)
{
	if (isHighlighted())
	{
		drawImage(IntImages, buttonType == 1 ? 9 : 8, xOffset + x(), yOffset + y());
	}
}

void IntFancyButton::displayIMD(AtlasImage image, ImdObject object, int xOffset, int yOffset)
{
	if (object.empty())
	{
		displayImage(image, xOffset, yOffset);
		return;
	}
	const int x0 = xOffset + x(), y0 = yOffset + y();
	const bool down = isDown();
	const int d = down ? 1 : 0;
	const uint16_t frame = frameImage();
	const bool unitOrDesign = object.type == IMDTYPE_DROID || object.type == IMDTYPE_DROIDTEMPLATE;
	// This width only places the projection centre; the frame drawn below is still the one
	// frameImage chose.
	const int frameWidth = int(intImageWidth(buttonType == 1 && !down && unitOrDesign ? 4 : frame));
	const int frameHeight = int(intImageHeight(frame));
	const int lift = buttonType == 1 ? (down ? 14 : 12) : (down ? 10 : 8);
	// Must be set before drawObject, because the model is projected around this point. Pressing
	// moves it 2 right and, through lift, 2 down: with x0 at 100 and a width of 60 it goes from
	// 130 to 132.
	pie_SetProjectionCentre(x0 + frameWidth / 2 + (down ? 2 : 0), y0 + frameHeight / 2 + lift);
	modelScale = modelScaleFor(object);
	drawImage(IntImages, frame, x0, y0);
	// Drawn after the frame and before the model, so the model lies on top. Existing units get no
	// picture behind them, though designs do.
	if (object.type != IMDTYPE_DROID && !image.isNull())
	{
		drawImage(image.images, image.id, x0 + 2 * d, y0 + 2 * d);
	}
	drawObject(object, modelRotation, modelPosition, modelScale);
}

void IntFancyButton::displayImage(AtlasImage image, int xOffset, int yOffset)
{
	if (image.isNull())
	{
		displayBlank(xOffset, yOffset, true);
		return;
	}
	const int x0 = xOffset + x(), y0 = yOffset + y();
	drawImage(IntImages, frameImage(), x0, y0);
	drawImage(image.images, image.id, x0, y0);
}

void IntFancyButton::displayBlank(int xOffset, int yOffset, bool withQuestionMark)
{
	const int x0 = xOffset + x(), y0 = yOffset + y();
	const int d = isDown() ? 1 : 0;
	drawImage(IntImages, frameImage(), x0, y0);
	if (withQuestionMark)
	{
		drawImage(IntImages, IMAGE_QUESTION_MARK, x0 + d + 10, y0 + d + 3);
	}
}

// While on hold the highlight is left out, as its image is part of the blinking: images 5 and 8
// alternate every 250 ms of real time, so it goes on blinking when game time stands still.
void IntFancyButton::displayOnHoldOrHighlight(bool onHold, int xOffset, int yOffset)
{
	if (onHold)
	{
		drawImage(IntImages, (realTime / 250) % 2 == 0 ? 5 : 8, xOffset + x(), yOffset + y());
		return;
	}
	displayIfHighlight(xOffset, yOffset);
}

IntObjectButton::IntObjectButton()
{
	buttonType = 1;
}

// Called before psObj is read for drawing, so a button lets go of its object once died exceeds 1;
// values of 0 and 1 keep it.
void IntObjectButton::forgetDeadObject()
{
	if (psObj != nullptr && psObj->died > 1)
	{
		psObj = nullptr;
		intRefreshRequest();
	}
}

void IntObjectButton::display(int xOffset, int yOffset)
{
	initDisplay();
	forgetDeadObject();
	ImdObject object;
	if (psObj != nullptr && psObj->type == OBJ_DROID)
	{
		object = {IMDTYPE_DROID, psObj};
	}
	else if (psObj != nullptr && psObj->type == OBJ_STRUCTURE)
	{
		object = {IMDTYPE_STRUCTURE, psObj};
	}
	else if (psObj != nullptr)
	{
		ASSERT(false, "Invalid structure type");
	}
	// With no object to show, displayIMD falls back to displayImage, and the null picture there
	// leads to the blank frame with a question mark.
	displayIMD(AtlasImage(), object, xOffset, yOffset);
	displayIfHighlight(xOffset, yOffset);
}

IntStatusButton::IntStatusButton()
{
	buttonType = 0;
}

namespace
{
ImdObject statsObject(const BASE_STATS *stats)
{
	if (stats == nullptr)
	{
		debug(LOG_ERROR, "NULL Stats pointer.");
		return {};
	}
	return {IMDTYPE_STRUCTURESTAT, stats};
}

// Finds what a unit is working on. The order of the tests matters, as the first match wins; an
// empty result shows the question mark.
ImdObject unitStatusObject(const DROID *droid)
{
	const bool constructor = droid->droidType == DROID_CONSTRUCT || droid->droidType == DROID_CYB_CONSTRUCT;
	const BASE_STATS *pending = nullptr;
	// Passing null only asks whether a build order is pending. The building under way is shown
	// just when none is, so a newly given order replaces it at once.
	if (constructor && !orderPendingBuildStats(droid, DORDER_BUILD, nullptr) &&
	    (orderStateTarget(droid, DORDER_BUILD) != nullptr || orderStateTarget(droid, DORDER_HELPBUILD) != nullptr))
	{
		return {IMDTYPE_STRUCTURE, droidBuildTarget(droid)};
	}
	if (constructor && orderPendingBuildStats(droid, DORDER_BUILD, &pending))
	{
		return statsObject(pending);
	}
	if (droid->order.type == DORDER_DEMOLISH)
	{
		return statsObject(structGetDemolishStat());
	}
	if (droid->droidType == DROID_COMMAND)
	{
		return {IMDTYPE_STRUCTURE, commanderAssignedFactory(droid)};
	}
	return {};
}
} // namespace

void IntStatusButton::display(int xOffset, int yOffset)
{
	initDisplay();
	forgetDeadObject();
	ImdObject object;
	bool onHold = false;
	if (psObj != nullptr && psObj->type == OBJ_DROID)
	{
		object = unitStatusObject(static_cast<const DROID *>(psObj));
	}
	else if (psObj != nullptr && psObj->type == OBJ_STRUCTURE)
	{
		const auto *building = static_cast<const STRUCTURE *>(psObj);
		const STRUCTURE_TYPE kind = building->pStructureType->type;
		const bool factory = kind == REF_FACTORY || kind == REF_CYBORG_FACTORY || kind == REF_VTOL_FACTORY;
		if (factory && StructureIsManufacturingPending(building))
		{
			// Set inside this branch, so an idle factory keeps an empty object and does not blink.
			object = {IMDTYPE_DROIDTEMPLATE, FactoryGetTemplate(StructureGetFactory(building))};
			onHold = StructureIsOnHoldPending(building);
		}
		else if (kind == REF_RESEARCH && structureIsResearchingPending(building) && psTopic != nullptr)
		{
			onHold = StructureIsOnHoldPending(building);
			object = getResearchObjectImage(psTopic);
		}
	}
	else if (psObj != nullptr)
	{
		ASSERT(false, "Invalid structure type");
	}
	displayIMD(AtlasImage(), object, xOffset, yOffset);
	// Comes after displayIMD so that the blinking or highlight image lies over the model.
	displayOnHoldOrHighlight(onHold, xOffset, yOffset);
}

void IntStatsButton::display(int xOffset, int yOffset)
{
	initDisplay();
	AtlasImage image;
	// May fill both results: a research icon goes behind the model, or stands alone when the topic
	// has no model.
	const ImdObject object = statsPictureObject(psStats, &image);
	displayIMD(image, object, xOffset, yOffset);
	displayIfHighlight(xOffset, yOffset);
}

void IntTransportButton::display(int xOffset, int yOffset)
{
	ASSERT(psDroid != nullptr, "Invalid droid pointer");
	initDisplay();
	displayIMD(AtlasImage(), ImdObject{IMDTYPE_DROID, psDroid}, xOffset, yOffset);
	displayIfHighlight(xOffset, yOffset);
	if (psDroid == nullptr)
	{
		return;
	}
	const int rank = getDroidRankGraphic(psDroid);
	// A rank of -1 means no badge, and must be caught before the cast to an unsigned image number.
	if (rank != -1)
	{
		drawImage(IntImages, uint16_t(rank), xOffset + x() + 50, yOffset + y() + 10);
	}
}

ImdObject getResearchObjectImage(const BASE_STATS *topic)
{
	// A null topic also ends up here as null, so it gives an empty object just like a stat that is
	// not research.
	const auto *research = dynamic_cast<const RESEARCH *>(topic);
	if (research == nullptr)
	{
		return {};
	}
	// What the topic is linked to takes precedence over the topic's own model.
	if (const BASE_STATS *shown = research->psStat)
	{
		if (isStructureStat(shown))
		{
			return {IMDTYPE_STRUCTURESTAT, shown};
		}
		if (componentTypeOfStat(shown) != COMP_NUMCOMPONENTS)
		{
			return {IMDTYPE_COMPONENT, shown};
		}
		ASSERT(false, "Invalid Stat for research button");
		return {IMDTYPE_RESEARCH, nullptr};
	}
	return research->pIMD != nullptr ? ImdObject{IMDTYPE_RESEARCH, research} : ImdObject{};
}

// The image is written only for research with an icon, so the caller must pass one that starts out
// null; a null pointer means the icon is not wanted.
ImdObject statsPictureObject(const BASE_STATS *stats, AtlasImage *image)
{
	if (stats == nullptr)
	{
		return {};
	}
	if (isFeatureStat(stats))
	{
		const auto *feature = static_cast<const FEATURE_STATS *>(stats);
		return {IMDTYPE_FEATURE, displayModelOf(feature->model)};
	}
	if (isStructureStat(stats))
	{
		return {IMDTYPE_STRUCTURESTAT, stats};
	}
	if (isTemplateStat(stats))
	{
		return {IMDTYPE_DROIDTEMPLATE, stats};
	}
	if (isResearchStat(stats))
	{
		const auto *research = static_cast<const RESEARCH *>(stats);
		if (image != nullptr && research->iconID != 0 && IntImages != nullptr)
		{
			*image = AtlasImage{IntImages, research->iconID};
		}
		return getResearchObjectImage(stats);
	}
	if (componentTypeOfStat(stats) != COMP_NUMCOMPONENTS)
	{
		return {IMDTYPE_COMPONENT, stats};
	}
	return {};
}

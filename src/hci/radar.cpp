// The radar: one texel per tile of the scroll area, rebuilt every tenth frame into one of two alternating textures,
// with the objects laid over the terrain, the camera's view trapezoid and a frame drawn every frame.
#include "src/hci/radar.h"

#include "lib/framework/debug.h"
#include "lib/framework/trig.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/ivimage.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/radartexture.h"
#include "lib/ivis_opengl/skybox.h"
#include "lib/netplay/netplayer.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/sound/audio.h"
#include "lib/widget/screen.h"
#include "src/multiplay/playercolour.h"
#include "src/hci/selectedorders.h"
#include "src/hci/camerainput.h"
#include "src/hci/hcisettings.h"
#include "src/hci/interfacescreen.h"
#include "src/texture/radarcolours.h"
#include "src/hci/worldmouse.h"
#include "src/input/keybind.h"
#include "src/map/mapgrid.h"
#include "src/map/mapqueries.h"
#include "src/mission/message.h"
#include "src/mission/viewdata.h"
#include "src/objects/feature.h"
#include "src/multiplay/multiplay.h"
#include "src/objects/multiplaydefs.h"
#include "src/objects/droid.h"
#include "src/objects/objmem.h"
#include "src/structure/structuredef.h"
#include "src/scene/camera.h"
#include "src/scene/sceneswitches.h"
#include "src/scene/tilelevels.h"
#include "src/scene/vexcam.h"
#include "src/mission/campaigninfo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

namespace
{
// Shows the scroll area as a small picture that also takes clicks and drags. resizeRadar sizes the
// image and buffer from the scroll limits, computeRadarSize derives the pixel size and centre, and
// setWidgetGeometry fits the widget around them. For drawing, terrain goes into radarImage and
// objects into radarBuffer, which is then blended over it; clicks travel back through
// radarScreenToTile. All this state is shared by the whole file, so InitRadar must come before
// intAddRadarWidget, and resizeRadar before the first drawing.
constexpr uint8_t MIN_RADAR_ZOOM = 8, MAX_RADAR_ZOOM = 64;
constexpr uint16_t IMAGE_RAD_ARROW = 368;
constexpr int RADAR_REBUILD_FRAMES = 10;
constexpr uint32_t HIT_SHOW_MS = 1999;

// Indexed by colour number modulo 16, not by player; playerColourIndex makes the step from one to
// the other.
const PIELIGHT playerColourTable[16] = {
    {{0, 255, 0, 255}},     {{255, 192, 40, 255}},  {{255, 255, 255, 255}}, {{0, 0, 0, 255}},
    {{255, 0, 0, 255}},     {{20, 20, 255, 255}},   {{255, 0, 192, 255}},   {{0, 255, 255, 255}},
    {{255, 255, 0, 255}},   {{144, 0, 255, 255}},   {{200, 255, 255, 255}}, {{128, 128, 255, 255}},
    {{128, 255, 128, 255}}, {{128, 0, 0, 255}},     {{64, 0, 128, 255}},    {{128, 128, 0, 255}},
};

class RadarWidget;
std::shared_ptr<RadarWidget> radarWidget;
iV_Image radarImage;
// One packed colour per texel, in the same row order as radarImage. Zero means that no object is
// there, and overlayObjects skips it.
std::vector<uint32_t> radarBuffer;
unsigned radarTexWidth = 0, radarTexHeight = 0; // visible columns and rows
uint8_t radarZoom = 16;
float zoomMultiplier = 1.f;
bool sizedTurning = true; // the orientation the radar's size was last computed for
uint64_t radarWidth = 0, radarHeight = 0;
int radarCentreX = 0, radarCentreY = 0;
// Drawings left before the picture is rebuilt; setting it to 0 forces a rebuild at the next one.
int frameSkip = 0;
uint32_t blinkStart = 0;
PIELIGHT colRadarMe{}, colRadarAlly{}, colRadarEnemy{};

float rowScale()
{
	return float(radarHeight) / float(std::max(radarTexHeight, 1u));
}

float columnScale()
{
	return float(radarWidth) / float(std::max(radarTexWidth, 1u));
}

// d turned by minus the camera's yaw when the radar turns with the camera.
void unturn(int &dx, int &dy)
{
	if (!rotateRadar)
		return;
	// Angles are 16-bit with 65536 to the full turn, so the negated yaw simply wraps. The sine and
	// cosine are scaled by 65536, hence the division below. With a yaw of 16384, a quarter turn,
	// (10, 0) becomes (0, -10).
	const uint16_t a = uint16_t(-playerCamera.r.y);
	const int64_t c = iCosine(a), s = iSine(a);
	const int64_t x = dx, y = dy;
	dx = int((x * c - y * s) / 65536);
	dy = int((x * s + y * c) / 65536);
}

void computeRadarSize()
{
	// Zoom 16 is the neutral level. A fixed radar of 64 x 96 tiles is then 64 x 96 pixels; a
	// turning one has the multiplier 128 / 96 and comes out at 85 x 128.
	const double z = double(radarZoom) * zoomMultiplier / 16.0;
	radarWidth = uint64_t(radarTexWidth * z);
	radarHeight = uint64_t(radarTexHeight * z);
	uint64_t d = radarWidth, e = radarHeight;
	// A turning radar reserves a square of its longer side, so its centre keeps the same distance
	// from both screen edges. With a side of 128 on a screen 1920 wide, the centre is at 1920 - 64
	// - 24 = 1832.
	if (rotateRadar)
		d = e = std::max(radarWidth, radarHeight);
	radarCentreX = int(widgScreenWidth() - int64_t(d) / 2 - 24);
	radarCentreY = int(widgScreenHeight() - int64_t(e) / 2 - 24);
}

void setWidgetGeometry();

// A turning radar is scaled to a fixed size and a fixed one is not, so an orientation chosen in the options of
// a running game resizes the radar there and then, rather than at the next level.
void followOrientation()
{
	// An empty buffer means that resizeRadar has not run yet or the radar is shut down, so there
	// is nothing to resize.
	if (sizedTurning != rotateRadar && !radarBuffer.empty())
		resizeRadar();
}

// Images of the proximity blips: read image, then the frames of the unread strobe.
struct BlipImages
{
	uint16_t read, first;
	uint32_t frames;
};
constexpr BlipImages blipEnemy{196, 197, 3}, blipResource{200, 201, 3}, blipArtefact{204, 205, 3},
    blipBurningOil{399, 400, 6};

// The world position and images of a proximity display; false when it is not drawn (or drawing must stop).
bool blipOf(const PROXIMITY_DISPLAY &display, int32_t &worldX, int32_t &worldY, BlipImages &images, bool &stop)
{
	const MESSAGE *message = display.psMessage;
	if (display.type == PROX_DISP_DATA)
	{
		const auto *proximity = message->pViewData
		                            ? dynamic_cast<const VIEW_PROXIMITY *>(message->pViewData->pData.get())
		                            : nullptr;
		if (proximity == nullptr)
			return false;
		images = proximity->proxType == 0 ? blipEnemy : proximity->proxType == 1 ? blipResource : blipArtefact;
		worldX = int32_t(proximity->x);
		worldY = int32_t(proximity->y);
		return true;
	}
	if (display.type == PROX_DISP_OBJECT)
	{
		const BASE_OBJECT *object = message->psObj;
		const auto *feature = object && object->type == OBJ_FEATURE ? static_cast<const FEATURE *>(object) : nullptr;
		if (feature == nullptr || feature->psStats == nullptr)
		{
			ASSERT(false, "Bad feature message");
			// A broken object message ends the drawing of all remaining blips for this frame,
			// while the other failures skip just the one display.
			stop = true;
			return false;
		}
		worldX = feature->pos.x;
		worldY = feature->pos.y;
		images = feature->psStats->subType == FEAT_OIL_RESOURCE
		             ? (fireOnLocation(worldX, worldY) ? blipBurningOil : blipResource)
		             : blipArtefact;
		return true;
	}
	debug(LOG_ERROR, "Bad message type");
	return false;
}

void radarSize()
{
	computeRadarSize();
	debug(LOG_VX, "radar=(%u,%u) tex=(%zu,%zu) size=(%zu,%zu)", unsigned(radarCentreX), unsigned(radarCentreY),
	      size_t(radarTexWidth), size_t(radarTexHeight), size_t(radarWidth), size_t(radarHeight));
	// The widget has to follow every change of size, or its hit area would stay where the radar
	// used to be.
	setWidgetGeometry();
}

PIELIGHT channelsSqrt(PIELIGHT colour, int factor)
{
	// The root of the product is the geometric mean: a channel of 64 under a factor of 255 gives
	// 127. With both in 0 to 255 the result always fits the byte.
	PIELIGHT out = colour;
	out.r = uint8_t(std::sqrt(double(colour.r) * factor));
	out.g = uint8_t(std::sqrt(double(colour.g) * factor));
	out.b = uint8_t(std::sqrt(double(colour.b) * factor));
	return out;
}

PIELIGHT tileColour(int x, int y)
{
	// The outermost ring of the scroll area gets the border colour before the tile is looked at,
	// explored or not.
	const bool border = x == scrollMinX || y == scrollMinY || x == scrollMaxX - 1 || y == scrollMaxY - 1;
	if (border)
		return pal_Colours[0];
	const TERRAIN_TILE *tile = mapTile(x, y);
	if (tile == nullptr)
		return pal_Colours[0];
	const bool seenBySelected = selectedPlayer <= 10 && (tile->tileExploredBits & (1u << selectedPlayer)) != 0;
	if (!(revealAllEnabled() || godMode || seenBySelected))
		return pal_Colours[95];
	PIELIGHT colour{};
	const PIELIGHT texture = getRadarTileColour(tile->texture & TILE_NUMBER_MASK);
	switch (radarTerrainMode)
	{
	case 0:
		colour = channelsSqrt(texture, tile->illumination);
		colour.a = texture.a;
		break;
	case 1:
	{
		// Half the height as a grey level: 300 gives 150, and from 510 upwards it stays at 255.
		const uint8_t h = uint8_t(std::clamp(int32_t(tile->height) / 2, 0, 255));
		colour.r = colour.g = colour.b = h;
		colour.a = pal_Colours[0].a;
		break;
	}
	case 2:
	{
		// Height and light are added before the root, so m can exceed 255 and the result needs the
		// cap. Height 200 and illumination 100 make m 200; a red of 128 then becomes sqrt(12800),
		// which is 113.
		const int m = tile->height / 2 + tile->illumination;
		colour.r = uint8_t(std::min(255.0, std::sqrt(double(m * texture.r / 2))));
		colour.g = uint8_t(std::min(255.0, std::sqrt(double(m * texture.g / 2))));
		colour.b = uint8_t(std::min(255.0, std::sqrt(double(m * texture.b / 2))));
		colour.a = texture.a;
		break;
	}
	case 3:
		return pal_Colours[24];
	default:
		return pal_Colours[0];
	}
	// Only the terrain pictures (modes 0 and 2) darken cliffs and what is out of sight; the height picture
	// shows the bare height.
	if (radarTerrainMode == 1)
		return colour;
	if (terrainType(tile) == TER_CLIFFFACE)
	{
		colour.r /= 2;
		colour.g /= 2;
		colour.b /= 2;
	}
	if (!godMode)
	{
		// A tile counts as in sight when its sensor bits, or those of a satellite uplink, meet the
		// alliance bits of the selected player.
		const bool sensed = selectedPlayer <= 12 && ((tile->sensorBits | satelliteUplinkBits()) &
		                                             (selectedPlayer < MAX_PLAYER_SLOTS ? alliancebits[selectedPlayer] : 0));
		if (!sensed)
		{
			// 43692 / 65536 is close to two thirds: 200 becomes 133. A tile never explored gets
			// this far only through revealAllEnabled and is halved once more below, to 66.
			colour.r = uint8_t(colour.r * 43692 / 65536);
			colour.g = uint8_t(colour.g * 43692 / 65536);
			colour.b = uint8_t(colour.b * 43692 / 65536);
		}
		if (!seenBySelected)
		{
			colour.r /= 2;
			colour.g /= 2;
			colour.b /= 2;
		}
	}
	return colour;
}

void drawRadarTiles()
{
	uint8_t *texels = radarImage.bmp_w();
	if (texels == nullptr)
		return;
	for (int y = scrollMinY; y < scrollMaxY; ++y)
	{
		for (int x = scrollMinX; x < scrollMaxX; ++x)
		{
			// Rows follow one another without padding. The check below matters because resizeRadar
			// caps the image at the map's size, while the loops run over the raw scroll limits.
			const size_t pos = size_t(y - scrollMinY) * radarTexWidth + size_t(x - scrollMinX);
			if (pos >= size_t(radarTexWidth) * radarTexHeight)
			{
				ASSERT(false, "Buffer overrun");
				continue;
			}
			const PIELIGHT colour = tileColour(x, y);
			uint8_t *texel = texels + pos * 4;
			texel[0] = colour.r;
			texel[1] = colour.g;
			texel[2] = colour.b;
			texel[3] = colour.a;
		}
	}
}

bool sharedAllianceVisible(unsigned owner)
{
	return bMultiPlayer && (game.alliance == ALLIANCES_TEAMS || game.alliance == ALLIANCES_UNSHARED) &&
	       selectedPlayer < MAX_PLAYERS && owner < MAX_PLAYERS && alliances[selectedPlayer][owner] == ALLIANCE_FORMED;
}

bool shownOnRadar(const BASE_OBJECT *object)
{
	return object->visibleForLocalDisplay() != 0 || sharedAllianceVisible(object->player);
}

bool recentlyHit(const BASE_OBJECT *object)
{
	// Nothing counts before gameTime 2001, so a timeLastHit of 0 does not light up everything at
	// the start. The subtraction is unsigned: a hit time later than gameTime wraps to a huge age
	// and does not count either.
	return object->player == selectedPlayer && gameTime >= HIT_SHOW_MS + 2 && object->timeLastHit != UINT32_MAX &&
	       gameTime - object->timeLastHit <= HIT_SHOW_MS;
}

PIELIGHT objectColour(const BASE_OBJECT *object, PIELIGHT colour, bool blinkOn)
{
	// A recent hit outranks the owner's colour; a selected object still blinks then, through the
	// lower alpha of the red.
	if (recentlyHit(object))
	{
		PIELIGHT red{{254, 37, 37, 200}};
		if (object->selected && blinkOn)
			red.a = 100;
		return red;
	}
	return object->selected && blinkOn ? halfAlpha(colour) : colour;
}

void writeTexel(int32_t worldX, int32_t worldY, PIELIGHT colour)
{
	const int32_t tx = worldX / TILE_UNITS - scrollMinX, ty = worldY / TILE_UNITS - scrollMinY;
	const size_t pos = size_t(ty) * radarTexWidth + size_t(tx);
	if (tx < 0 || ty < 0 || pos >= radarBuffer.size())
	{
		ASSERT(false, "Buffer overrun");
		return;
	}
	radarBuffer[pos] = colour.rgba;
}

void drawRadarObjects()
{
	std::fill(radarBuffer.begin(), radarBuffer.end(), 0u);
	const uint32_t blink = gameTime - blinkStart;
	// Selected objects blink in step: on for the first 500 ms, then off until the cycle restarts,
	// at the first rebuild more than 999 ms after its start.
	const bool blinkOn = blink < 500;
	PIELIGHT colours[MAX_PLAYERS];
	for (unsigned player = 0; player < MAX_PLAYERS; ++player)
	{
		// With radarObjectMode set the colours tell own, allied and other players apart; without
		// it each player shows in the colour chosen for them.
		if (radarObjectMode)
		{
			colours[player] = player == selectedPlayer                                                  ? colRadarMe
			                  : selectedPlayer <= 10 && alliances[selectedPlayer][player] == ALLIANCE_FORMED ? colRadarAlly
			                                                                                               : colRadarEnemy;
		}
		else
		{
			colours[player] = playerColourTable[playerColourIndex(player) % 16];
		}
	}
	const int32_t minX = scrollMinX * TILE_UNITS, minY = scrollMinY * TILE_UNITS;
	const int32_t maxX = scrollMaxX * TILE_UNITS, maxY = scrollMaxY * TILE_UNITS;
	for (unsigned player = 0; player < MAX_PLAYERS; ++player)
	{
		for (const DROID *droid : apsDroidLists[player])
		{
			// Droids may stand outside the scroll area, where there is no texel for them; they are
			// dropped here, before writeTexel would raise its assertion.
			if (droid->pos.x < minX || droid->pos.y < minY || droid->pos.x >= maxX || droid->pos.y >= maxY)
				continue;
			if (!shownOnRadar(droid))
				continue;
			writeTexel(droid->pos.x, droid->pos.y, objectColour(droid, colours[player], blinkOn));
		}
	}
	for (int y = scrollMinY; y < scrollMaxY; ++y)
	{
		for (int x = scrollMinX; x < scrollMaxX; ++x)
		{
			// Structures are found through the tiles, so one fills a texel for each tile whose
			// psObject names it. They are written after the droids and win where both share a
			// texel.
			const TERRAIN_TILE *tile = mapTile(x, y);
			const BASE_OBJECT *object = tile ? tile->psObject : nullptr;
			if (object == nullptr || object->type != OBJ_STRUCTURE || object->player >= MAX_PLAYERS ||
			    !shownOnRadar(object))
				continue;
			PIELIGHT colour = colours[object->player];
			// A hit is coloured as for droids, but the blinking of a selection is kept to the
			// selected player's own structures.
			if (recentlyHit(object))
				colour = objectColour(object, colour, blinkOn);
			else if (object->selected && object->player == selectedPlayer && blinkOn)
				colour = halfAlpha(colour);
			writeTexel(world_coord(x), world_coord(y), colour);
		}
	}
	if (blink > 999)
		blinkStart = gameTime;
}

void overlayObjects()
{
	uint8_t *texels = radarImage.bmp_w();
	const size_t count = size_t(radarTexWidth) * radarTexHeight;
	if (texels == nullptr || radarBuffer.size() < count || radarImage.width() * radarImage.height() < count)
	{
		ASSERT(false, "Buffer overrun");
		return;
	}
	for (size_t i = 0; i < count; ++i)
	{
		if (radarBuffer[i] == 0)
			continue;
		PIELIGHT src;
		src.rgba = radarBuffer[i];
		uint8_t *dst = texels + i * 4;
		// Ordinary "over" blending with alpha on both sides; dividing by oa undoes the weighting.
		// Red 254 with alpha 100 over an opaque 100 gives 160. When both alphas are 0 the colour
		// is set to 0 instead of dividing by zero.
		const float sa = src.a / 255.f, da = dst[3] / 255.f;
		const float oa = da * (1.f - sa) + sa;
		auto blend = [&](uint8_t s, uint8_t d)
		{
			const float v = oa > 0.f ? (s / 255.f * sa + d / 255.f * da * (1.f - sa)) / oa * 255.f : 0.f;
			return uint8_t(std::clamp(v, 0.f, 255.f));
		};
		dst[0] = blend(src.r, dst[0]);
		dst[1] = blend(src.g, dst[1]);
		dst[2] = blend(src.b, dst[2]);
		dst[3] = uint8_t(std::clamp(oa * 255.f, 0.f, 255.f));
	}
}

void rebuildPicture()
{
	// The order matters: the terrain overwrites the whole image, the buffer is filled next, and
	// the blend needs both finished.
	drawRadarTiles();
	drawRadarObjects();
	overlayObjects();
}

void setViewTrapezoid()
{
	const float ph = rowScale(), pw = columnScale();
	// The nearer the view, the larger dist and the smaller the outline. At a view distance of 2600
	// dist is 2400, which leaves 16 - 4 = 12 for the short half edge and 32 - 6 = 26 for the long
	// one, before scaling.
	const int dist = std::max(int(5000.f - getViewDistance()), 0);
	// 182.04445 angle units make one degree. An r.x of 60074 gives a pitch of 30, so d2 is 29 / 6
	// = 4 and the half height 28 before scaling.
	int pitch = int(playerCamera.r.x / -182.04445 + 360);
	pitch = std::clamp(pitch, 1, 88);
	const int d2 = (pitch - 1) / 6;
	const int shortX = int((64 / 4 - dist / 600) * ph);
	const int longX = int((64 / 2 - dist / 400) * ph);
	const int yDrop = int((64 / 2 - d2) * pw);
	const float cx = float(int(playerCamera.p.x * ph / TILE_UNITS)) - float(scrollMinX) * ph;
	const float cy = float(int(playerCamera.p.z * pw / TILE_UNITS)) - float(scrollMinY) * pw;
	// The wide edge has negative y, the narrow one positive, each listed right before left. The
	// points are turned by the yaw about the origin and only then moved to the camera's place.
	const int corners[4][2] = {{longX, -yDrop}, {-longX, -yDrop}, {shortX, yDrop}, {-shortX, yDrop}};
	const uint16_t yaw = uint16_t(playerCamera.r.y);
	const int64_t c = iCosine(yaw), s = iSine(yaw);
	std::array<glm::ivec3, 4> points;
	for (size_t i = 0; i < 4; ++i)
	{
		const int64_t x = corners[i][0], y = corners[i][1];
		points[i] = glm::ivec3(int(float((x * c + y * s) >> 16) + cx), int(float((y * c - x * s) >> 16) + cy), 0);
	}
	// The points count from the radar's top left corner, not its centre, which is why the limits
	// are 0 to the size and drawRadar draws them with a shifted matrix.
	points = radarViewInsideRadar(points, int(radarWidth), int(radarHeight));
	PIELIGHT colour{{0, 0, 0, 63}};
	switch (getCampaignNumber())
	{
	case 1:
	case 2:
		colour = PIELIGHT{{255, 255, 255, 63}};
		break;
	case 3:
		colour = PIELIGHT{{63, 255, 63, 63}};
		break;
	default:
		break;
	}
	pie_SetRadarViewWindow(points, colour);
}

class RadarWidget : public WIDGET
{
public:
	RadarWidget() = default;

	void clicked(W_CONTEXT *context, WIDGET_KEY key) override
	{
		// The place of the press is kept for each button until released acts on it; pressed has
		// three entries, hence the range check.
		if (key >= 0 && key < 3)
			pressed[key] = glm::ivec2(context->xOffset + context->mx, context->yOffset + context->my);
	}
	bool capturesMouseDrag(WIDGET_KEY key) override { return key == moveKey(); }
	void mouseDragged(WIDGET_KEY key, W_CONTEXT *start, W_CONTEXT *current) override
	{
		if (key != moveKey() || isMouseRotating())
			return;
		const int sx = start->xOffset + start->mx, sy = start->yOffset + start->my;
		const int cx = current->xOffset + current->mx, cy = current->yOffset + current->my;
		// Movements of up to 5 pixels still count as a click. Once the limit is passed, dragging
		// stays set until the release, so returning to the start does not stop the view from
		// following.
		if (!dragging && std::abs(cx - sx) <= 5 && std::abs(cy - sy) <= 5)
			return;
		dragging = true;
		int tileX = 0, tileY = 0;
		radarScreenToTile(cx, cy, &tileX, &tileY);
		centreViewOnTile(tileX, tileY);
		if (isCtrlOrShiftDown())
			playerCamera.r.y = 0;
	}
	void released(W_CONTEXT *, WIDGET_KEY key) override
	{
		if (key < 0 || key >= 3)
			return;
		if (key == orderKey() && pressed[key])
		{
			// The order goes to where the button went down, not to where it came up, and aims at
			// the middle of that tile.
			int tileX = 0, tileY = 0;
			radarScreenToTile(pressed[key]->x, pressed[key]->y, &tileX, &tileY);
			if (selectedPlayer <= 10)
			{
				orderSelectedLoc(selectedPlayer, world_coord(tileX) + TILE_UNITS / 2, world_coord(tileY) + TILE_UNITS / 2,
				                 isCtrlOrShiftDown());
			}
			clampCameraToScrollLimits();
			audio_PlayTrack(8);
		}
		else if (key == moveKey() && !dragging && pressed[key])
		{
			int tileX = 0, tileY = 0;
			radarScreenToTile(pressed[key]->x, pressed[key]->y, &tileX, &tileY);
			// The player's setting decides between jumping to the tile at once and letting the
			// camera glide there. After a drag neither happens, as the view has already moved.
			if (vex_getRadarJump())
				centreViewOnTile(tileX, tileY);
			else
				camAnimateToPosition(world_coord(tileX), world_coord(tileY));
		}
		pressed[key].reset();
		dragging = false;
	}
	void highlight(W_CONTEXT *) override { highlighted = true; }
	void highlightLost() override
	{
		// Forgetting the presses means that a later release finds no place to act on. A drag in
		// progress is left alone; released ends it.
		highlighted = false;
		for (auto &p : pressed)
			p.reset();
	}
	bool hitTest(int x, int y) const override
	{
		if (!WIDGET::hitTest(x, y))
			return false;
		// The widget is a square large enough for every angle, so a point inside it may still lie
		// beside the picture. It is turned back first and then tested against the unturned
		// rectangle.
		int dx = x - radarCentreX, dy = y - radarCentreY;
		unturn(dx, dy);
		return 0 <= dx + int(radarWidth / 2) && dx + int(radarWidth / 2) < int(radarWidth) &&
		       0 <= dy + int(radarHeight / 2) && dy + int(radarHeight / 2) < int(radarHeight);
	}
	void run(W_CONTEXT *) override { followOrientation(); }
	void display(int, int) override
	{
		if (!radarVisible())
			return;
		gfx_api::context::get().debugStringMarker("Draw 3D scene - radar");
		drawRadar();
	}

	bool highlighted = false;
	bool dragging = false;

private:
	// With right-click orders off, key 1 gives orders and key 2 moves the view; with them on, the
	// two change places.
	static WIDGET_KEY orderKey() { return WIDGET_KEY(1 + (getRightClickOrders() ? 1 : 0)); }
	static WIDGET_KEY moveKey() { return WIDGET_KEY(2 - (getRightClickOrders() ? 1 : 0)); }

	std::optional<glm::ivec2> pressed[3];
};

void setWidgetGeometry()
{
	if (!radarWidget)
		return;
	// The diagonal of the framed picture is the side of the square that holds it at any angle: 128
	// x 128 gives sqrt(129² + 129²), rounded up to 183.
	const double w = double(radarWidth) + 1, h = double(radarHeight) + 1;
	const int a = int(std::ceil(std::sqrt(w * w + h * h)));
	radarWidget->setGeometry({radarCentreX - a / 2, radarCentreY - a / 2, radarCentreX - a / 2 + a,
	                          radarCentreY - a / 2 + a});
}
} // namespace

PIELIGHT radarPlayerColour(unsigned colourIndex)
{
	return playerColourTable[colourIndex % 16];
}

uint8_t radarZoomLevel()
{
	return radarZoom;
}

void SetRadarZoom(uint8_t zoom)
{
	const uint8_t clamped = std::clamp(zoom, MIN_RADAR_ZOOM, MAX_RADAR_ZOOM);
	debug(LOG_VX, "Setting radar zoom to %u from %u", unsigned(clamped), unsigned(radarZoom));
	radarZoom = clamped;
	radarSize();
	frameSkip = 0;
	resizeRadar();
}

bool radarUnderPointer()
{
	return radarWidget && radarWidget->highlighted;
}

bool radarBeingDragged()
{
	return radarWidget && radarWidget->dragging;
}

void radarInitVars()
{
	// With no columns or rows the radar has size 0, so no point hits it until resizeRadar has run
	// for the level.
	radarTexWidth = radarTexHeight = 0;
	// A settings file may hold any number; outside 8-64 the radar would be empty (and a click on it divide by a
	// zero pixel size) or wrap round in the byte.
	radarZoom = uint8_t(std::clamp(vex_getRadarZoom(), int(MIN_RADAR_ZOOM), int(MAX_RADAR_ZOOM)));
	debug(LOG_VX, "Resetting radar zoom to %u", unsigned(radarZoom));
	radarSize();
	frameSkip = 0;
}

bool InitRadar()
{
	colRadarMe = pal_Colours[1];
	colRadarAlly = pal_Colours[9];
	colRadarEnemy = pal_Colours[8];
	if (!radarWidget)
		radarWidget = std::make_shared<RadarWidget>();
	return true;
}

bool resizeRadar()
{
	radarImage.clear();
	radarBuffer.clear();
	// The image covers the scroll area, which never reaches past the map, whatever limits a script or a save set.
	radarTexWidth = unsigned(std::clamp<int64_t>(std::abs(int64_t(scrollMaxX) - scrollMinX), 0, std::max(mapWidth, 0)));
	radarTexHeight =
	    unsigned(std::clamp<int64_t>(std::abs(int64_t(scrollMaxY) - scrollMinY), 0, std::max(mapHeight, 0)));
	radarImage.allocate(radarTexWidth, radarTexHeight, 4, true);
	radarBuffer.assign(size_t(radarTexWidth) * radarTexHeight, 0u);
	frameSkip = 0;
	// Noted here so that followOrientation sees the change as handled; otherwise it would resize
	// at every drawing.
	sizedTurning = rotateRadar;
	// Brings the longer side of a turning radar to 128 pixels at zoom 16, whatever the map: 256
	// tiles give 0.5. This must precede radarSize, which uses the multiplier.
	if (rotateRadar)
		zoomMultiplier = 128.f / float(std::max(std::max(radarTexWidth, radarTexHeight), 1u));
	else
		zoomMultiplier = 1.f;
	debug(LOG_VX, "Setting radar zoom to %u", unsigned(radarZoom));
	radarSize();
	if (pie_RadarDrawable(0) != nullptr)
	{
		// The rectangle is placed around the origin because drawRadar moves the origin to the
		// radar's centre.
		pie_SetRadarRect(radarTexWidth, radarTexHeight, -1.f - float(radarWidth) / 2, -1.f - float(radarHeight) / 2,
		                 float(radarWidth), float(radarHeight));
	}
	return true;
}

bool shutdownRadar()
{
	radarImage.clear();
	radarBuffer.clear();
	frameSkip = 0;
	if (radarWidget)
	{
		// The parent form shares ownership of the widget, so dropping the reference held here
		// would not by itself take it off the screen.
		if (auto parent = std::dynamic_pointer_cast<W_FORM>(radarWidget->parent()))
			parent->detach(radarWidget.get());
		radarWidget.reset();
	}
	return true;
}

bool intAddRadarWidget()
{
	ASSERT_OR_RETURN(false, radarWidget != nullptr, "Failed to get radar widget?");
	ASSERT_OR_RETURN(false, psWScreen != nullptr, "Failed to get radar widget?");
	// A repeated call does not attach the widget twice and only refreshes its place. It goes
	// behind its siblings, so panels lying over the radar keep their clicks.
	if (radarWidget->parent() == nullptr)
		psWScreen->psForm->attach(radarWidget, W_FORM::ChildZPos::Back);
	setWidgetGeometry();
	return true;
}

std::shared_ptr<WIDGET> getRadarWidget()
{
	return radarWidget;
}

void radarScreenToTile(int screenX, int screenY, int *tileX, int *tileY)
{
	// The inverse of the drawing: back to the unturned picture, then from pixels to tiles. At 4
	// pixels per tile, 42 pixels from the left edge is column 10. Points beyond the picture give
	// the nearest edge tile of the scroll area.
	int dx = screenX - radarCentreX, dy = screenY - radarCentreY;
	unturn(dx, dy);
	const int tx = int((dx + int(radarWidth / 2)) / rowScale());
	const int ty = int((dy + int(radarHeight / 2)) / columnScale());
	*tileX = tx < 0 ? scrollMinX : std::min(scrollMinX + tx, scrollMaxX - 1);
	*tileY = ty < 0 ? scrollMinY : std::min(scrollMinY + ty, scrollMaxY - 1);
}

void drawRadar()
{
	if (radarImage.bmp() == nullptr || radarBuffer.empty())
	{
		ASSERT(false, "No radar buffer allocated");
		return;
	}
	// Comes first, since a resize changes the scales and the centre that everything below uses and
	// sets frameSkip to 0 for a fresh picture.
	followOrientation();
	setViewTrapezoid();
	if (frameSkip < 1)
	{
		rebuildPicture();
		pie_UploadRadarImage(radarImage);
		// The count drops right after this, so nine drawings reuse the uploaded texture before the
		// next rebuild.
		frameSkip = RADAR_REBUILD_FRAMES;
	}
	--frameSkip;
	// The origin lies at the radar's centre, so the rotation below turns the picture about its
	// middle; the frame, the outline and the blips share this matrix and turn with it.
	glm::mat4 matrix = pie_ScreenOrthoMatrix() * glm::translate(glm::mat4(1.f), glm::vec3(radarCentreX, radarCentreY, 0));
	if (rotateRadar)
	{
		matrix = glm::rotate(matrix, glm::radians(float(playerCamera.r.y) * 360.f / 65536.f), glm::vec3(0, 0, 1));
		if (radarRotationArrow && IntImages != nullptr && IMAGE_RAD_ARROW < IntImages->imageDefs.size())
		{
			iV_DrawAtlasImage(IntImages, IMAGE_RAD_ARROW,
			                  -(int(radarWidth / 2) + int(intImageWidth(IMAGE_RAD_ARROW)) + 1), -int(radarHeight / 2),
			                  matrix);
		}
	}
	pie_DrawRadarTexture(matrix);
	const glm::mat4 quadCorner =
	    matrix * glm::translate(glm::mat4(1.f), glm::vec3(-float(radarWidth) / 2 - 1, -float(radarHeight) / 2 - 1, 0));
	pie_DrawRadarViewWindow(quadCorner);
	drawWindowFrame(FRAME_TRANSPARENT, -1, -1, int(radarWidth) + 2, int(radarHeight) + 2, quadCorner);
	drawRadarBlips(-int(radarWidth / 2) - 1, -int(radarHeight / 2) - 1, rowScale(), columnScale(), matrix);
}

void drawRadarBlips(int radarX, int radarY, float pixSizeH, float pixSizeV, const glm::mat4 &matrix)
{
	if (selectedPlayer >= MAX_PLAYERS || IntImages == nullptr)
		return;
	const float halfWidth = float(radarTexWidth) * pixSizeV / 2.f, halfHeight = float(radarTexHeight) * pixSizeH / 2.f;
	// Only what lies on the radar's own area is drawn, so nothing beyond the scroll limits shows.
	const auto drawBlip = [&](int32_t worldX, int32_t worldY, uint16_t image) {
		const int x = int(float(worldX / 128 - scrollMinX) * pixSizeH);
		const int y = int(float(worldY / 128 - scrollMinY) * pixSizeV);
		if (float(radarX + x) > -halfWidth && float(radarX + x) < halfWidth && float(radarY + y) > -halfHeight &&
		    float(radarY + y) < halfHeight)
		{
			ASSERT_OR_RETURN(, image < IntImages->imageDefs.size(), "Invalid image ID: %u", unsigned(image));
			iV_DrawAtlasImage(IntImages, image, radarX + x, radarY + y, matrix);
		}
	};
	for (PROXIMITY_DISPLAY *display : apsProxDisp[selectedPlayer])
	{
		if (display->psMessage == nullptr || display->psMessage->player != selectedPlayer)
			continue;
		int32_t worldX = 0, worldY = 0;
		BlipImages images{};
		bool stop = false;
		if (!blipOf(*display, worldX, worldY, images, stop))
		{
			if (stop)
				return;
			continue;
		}
		uint16_t image = images.read;
		if (!display->psMessage->read)
		{
			if (realTime - display->blipTime > 150)
			{
				++display->blipFrame;
				display->blipTime = realTime;
			}
			// The remainder is taken even when the frame did not advance, since the set of images
			// can change in between: frame 5 of a burning oil resource becomes frame 2 once the
			// fire is out and only 3 frames remain.
			display->blipFrame %= images.frames;
			image = uint16_t(images.first + display->blipFrame);
		}
		drawBlip(worldX, worldY, image);
	}
	// The place of an alert just heard (an attack, an incoming transport) flashes for a few seconds.
	int32_t alertX = 0, alertY = 0;
	if (audio_GetPreviousQueueTrackRadarBlipPos(&alertX, &alertY))
		drawBlip(alertX, alertY, uint16_t(blipEnemy.read + (realTime / 150) % 3));
}

RadarPictureView radarRebuildPicture()
{
	if (radarImage.bmp() == nullptr || radarBuffer.empty())
		return {};
	// Rebuilds at once, whatever frameSkip says, and uploads nothing. The returned view refers to
	// the picture held here, so resizeRadar and shutdownRadar end its use.
	rebuildPicture();
	return {radarImage.bmp(), radarTexWidth, radarTexHeight};
}

RadarGeometry radarGeometry()
{
	return {unsigned(radarWidth), unsigned(radarHeight), radarCentreX, radarCentreY};
}

std::array<glm::ivec3, 4> radarViewInsideRadar(std::array<glm::ivec3, 4> corners, int width, int height)
{
	// On a map smaller than the view the trapezoid reaches past the radar; the drawing has no clip of its own, so
	// its corners are kept on the radar's picture instead of over the world view around it.
	for (glm::ivec3 &p : corners)
	{
		// std::clamp needs a lower limit no greater than the upper one, so a negative size is
		// raised to 0. With a width of 128, an x of -20 becomes 0 and 150 becomes 128.
		p.x = std::clamp(p.x, 0, std::max(width, 0));
		p.y = std::clamp(p.y, 0, std::max(height, 0));
	}
	return corners;
}

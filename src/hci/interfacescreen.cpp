// The in-game widget screen, the interface mode and the interface image sheet the panels are sized from.
#include "hci/interfacescreen.h"

#include "lib/framework/debug.h"
#include "lib/framework/resource.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/widget/screen.h"
#include "src/data/modding.h"

#include <array>

std::shared_ptr<W_SCREEN> psWScreen;
INTMODE intMode = INT_NORMAL;
IMAGEFILE *IntImages = nullptr;

bool imageInitBitmaps()
{
	IntImages = static_cast<IMAGEFILE *>(resGetData("IMG", "intfac.img"));
	if (IntImages == nullptr)
	{
		logUnableToLoad("intfac.img");
	}
	return IntImages != nullptr;
}

unsigned intImageWidth(uint16_t id)
{
	return IntImages != nullptr ? iV_GetImageWidth(IntImages, id) : 0;
}

unsigned intImageHeight(uint16_t id)
{
	return IntImages != nullptr ? iV_GetImageHeight(IntImages, id) : 0;
}

namespace
{
// Where a fill rectangle is anchored: x0/y0 and x1/y1 are offsets from the frame's edges after the insets.
enum FrameFillKind : int32_t
{
	FILL_NONE = 0,
	FILL_WHOLE = 1,  // (l + x0, t + y0) to (r + x1, b + y1)
	FILL_LEFT = 2,   // (l + x0, t + y0) to (l + x1, b + y1)
	FILL_RIGHT = 3,  // (r + x0, t + y0) to (r + x1, b + y1)
	FILL_TOP = 4,    // (l + x0, t + y0) to (r + x1, t + y1)
	FILL_BOTTOM = 5, // (l + x0, b + y0) to (r + x1, b + y1)
};

struct FrameFill
{
	int32_t kind = FILL_NONE;
	int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
	int32_t colour = 0; // kept with the definition; the fill always uses the default fill colour
};

// One frame style: insets, the corner and edge images (negative: no image) and up to five fills.
struct FrameDefinition
{
	int16_t leftInset, topInset, rightInset, bottomInset;
	int16_t topLeft, topRight, bottomLeft, bottomRight;
	int16_t topEdge, rightEdge, bottomEdge, leftEdge;
	std::array<FrameFill, 5> fills;
};

constexpr std::array<FrameDefinition, 2> frameDefinitions = {{
    // normal: a solid background one pixel short of the top and bottom edges
    {0, 0, 0, 0, 20, 21, 23, 22, 47, 48, 51, 50, {{{FILL_WHOLE, 0, 1, 0, -1, 33}}}},
    // transparent: the border images only
    {0, 0, 0, 0, 20, 21, 23, 22, 47, 48, 51, 50, {}},
}};

int frameImageWidth(int16_t id)
{
	return id < 0 ? 0 : int(intImageWidth(uint16_t(id)));
}

int frameImageHeight(int16_t id)
{
	return id < 0 ? 0 : int(intImageHeight(uint16_t(id)));
}

void fillFrameRect(const FrameFill &fill, int l, int t, int r, int b)
{
	int x0 = l, y0 = t, x1 = r, y1 = b;
	switch (fill.kind)
	{
	case FILL_WHOLE:
		break;
	case FILL_LEFT:
		x1 = l;
		break;
	case FILL_RIGHT:
		x0 = r;
		break;
	case FILL_TOP:
		y1 = t;
		break;
	case FILL_BOTTOM:
		y0 = b;
		break;
	default:
		return;
	}
	pie_FillRectDefaultColour(float(x0 + fill.x0), float(y0 + fill.y0), float(x1 + fill.x1), float(y1 + fill.y1));
}
} // namespace

void drawWindowFrame(FrameStyle style, int x, int y, int width, int height, const glm::mat4 &matrix)
{
	ASSERT_OR_RETURN(, size_t(style) < frameDefinitions.size(), "Invalid frame style %d", int(style));
	if (width == 0 || height == 0)
		return;
	const FrameDefinition &frame = frameDefinitions[size_t(style)];
	const int l = x + frame.leftInset, t = y + frame.topInset;
	const int w = width - frame.leftInset - frame.rightInset, h = height - frame.topInset - frame.bottomInset;
	const int r = l + w, b = t + h;
	for (const FrameFill &fill : frame.fills)
		fillFrameRect(fill, l, t, r, b);
	if (IntImages == nullptr)
		return;
	BatchedImageDrawRequests batch(true);
	const auto image = [&](int16_t id, int atX, int atY) {
		if (id >= 0)
			iV_DrawAtlasImage(IntImages, uint16_t(id), atX, atY, matrix, &batch);
	};
	const auto tiledX = [&](int16_t id, int atX, int atY, int length) {
		if (id >= 0 && length > 0)
			iV_DrawImageTiledX(IntImages, uint16_t(id), atX, atY, length, matrix, false, &batch);
	};
	const auto tiledY = [&](int16_t id, int atX, int atY, int length) {
		if (id >= 0 && length > 0)
			iV_DrawImageTiledY(IntImages, uint16_t(id), atX, atY, length, matrix, &batch);
	};
	const auto iw = frameImageWidth;
	const auto ih = frameImageHeight;
	image(frame.topLeft, l, t);
	image(frame.topRight, r - iw(frame.topRight), t);
	image(frame.bottomRight, r - iw(frame.bottomRight), b - ih(frame.bottomRight));
	image(frame.bottomLeft, l, b - ih(frame.bottomLeft));
	tiledX(frame.topEdge, l + iw(frame.topLeft), t, w - iw(frame.topLeft) - iw(frame.topRight));
	tiledX(frame.bottomEdge, l + iw(frame.bottomLeft), b - ih(frame.bottomEdge),
	       w - iw(frame.bottomLeft) - iw(frame.bottomRight));
	tiledY(frame.leftEdge, l, t + ih(frame.topLeft), h - ih(frame.topLeft) - ih(frame.bottomLeft));
	tiledY(frame.rightEdge, r - iw(frame.rightEdge), t + ih(frame.topRight),
	       h - ih(frame.topRight) - ih(frame.bottomRight));
	batch.draw(true);
}

std::shared_ptr<IntListTabWidget> IntListTabWidget::make(TabAlignment alignment)
{
	auto list = std::make_shared<IntListTabWidget>(alignment);
	list->initialize();
	return list;
}

void IntListTabWidget::initialize()
{
	ListTabWidget::initialize();
	tabs->setHeight(15);
	const auto image = [](uint16_t id) { return AtlasImage{IntImages, id}; };
	const AtlasImage none;
	tabs->addStyle(TabSelectionStyle(image(10), image(14), image(19), none, none, none, none, none, none, 2,
	                                 tabAlignment));
	tabs->addStyle(TabSelectionStyle(image(326), image(328), image(329), none, none, none, none, none, none, 2,
	                                 tabAlignment));
	tabs->addStyle(TabSelectionStyle(image(326), image(328), image(329), image(343), image(344), image(344),
	                                 image(346), image(347), image(347), 2, tabAlignment));
}

// The in-game widget screen, the interface mode and the interface image sheet the panels are sized from.
#include "hci/interfacescreen.h"

#include "lib/framework/resource.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/widget/screen.h"
#include "src/data/modding.h"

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
// Image ids of the frame: corners, then the edges.
enum : uint16_t
{
	FRAME_TL = 20,
	FRAME_TR = 21,
	FRAME_BR = 22,
	FRAME_BL = 23,
	FRAME_TOP = 47,
	FRAME_RIGHT = 48,
	FRAME_LEFT = 50,
	FRAME_BOTTOM = 51,
};
} // namespace

void drawWindowFrame(FrameStyle style, int x, int y, int width, int height, const glm::mat4 &matrix)
{
	if (width == 0 || height == 0)
		return;
	const int l = x, t = y, r = l + width, b = t + height;
	if (style == FRAME_NORMAL)
		pie_FillRectDefaultColour(float(l), float(t + 1), float(r), float(b - 1));
	if (IntImages == nullptr)
		return;
	BatchedImageDrawRequests batch(true);
	auto w = [](uint16_t id) { return int(intImageWidth(id)); };
	auto h = [](uint16_t id) { return int(intImageHeight(id)); };
	iV_DrawAtlasImage(IntImages, FRAME_TL, l, t, matrix, &batch);
	iV_DrawAtlasImage(IntImages, FRAME_TR, r - w(FRAME_TR), t, matrix, &batch);
	iV_DrawAtlasImage(IntImages, FRAME_BR, r - w(FRAME_BR), b - h(FRAME_BR), matrix, &batch);
	iV_DrawAtlasImage(IntImages, FRAME_BL, l, b - h(FRAME_BL), matrix, &batch);
	const int top = width - w(FRAME_TL) - w(FRAME_TR);
	if (top > 0)
		iV_DrawImageTiledX(IntImages, FRAME_TOP, l + w(FRAME_TL), t, top, matrix, false, &batch);
	const int bottom = width - w(FRAME_BL) - w(FRAME_BR);
	if (bottom > 0)
		iV_DrawImageTiledX(IntImages, FRAME_BOTTOM, l + w(FRAME_BL), b - h(FRAME_BOTTOM), bottom, matrix, false, &batch);
	const int left = height - h(FRAME_TL) - h(FRAME_BL);
	if (left > 0)
		iV_DrawImageTiledY(IntImages, FRAME_LEFT, l, t + h(FRAME_TL), left, matrix, &batch);
	const int right = height - h(FRAME_TR) - h(FRAME_BR);
	if (right > 0)
		iV_DrawImageTiledY(IntImages, FRAME_RIGHT, r - w(FRAME_RIGHT), t + h(FRAME_TR), right, matrix, &batch);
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

// The campaign banner (picture, title, author, scrolling description) and the universe and compatibility strip.
#include "src/titleui/campaignbanner.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/ivimage.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/png_util.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/widget/paragraph.h"
#include "lib/widget/scrollablelist.h"
#include "src/data/init.h"
#include "src/data/modinfo.h"

#include <algorithm>
#include <cstdio>

namespace
{
// The trailing space separates the sign from the version text appended to it.
constexpr const char *kGreaterOrEqual = "\u2265 ";

// Null when there is no graphics context yet, so users of the result need a fallback. The caller
// owns the texture; both widgets delete theirs in the destructor.
gfx_api::texture *loadInterfaceTexture(const char *path, gfx_api::texture_type type)
{
	if (!gfx_api::context::isInitialized())
		return nullptr;
	return gfx_api::context::get().loadTextureFromFile(path, type, -1, -1);
}

// Font and text are set before the geometry because the width is measured from them.
std::shared_ptr<W_LABEL> makeTruncatingLabel(iV_fonts font, const std::string &text, int x, int y)
{
	auto label = std::make_shared<W_LABEL>();
	label->fontID = font;
	label->fontColour = pal_Colours[16];
	label->setCanTruncate(true);
	label->setString(VxString::fromUtf8(text));
	label->setGeometry(x, y, label->getMaxLineWidth(), iV_FontLineHeight(font));
	return label;
}

// Keeps x0, y0 and y1 and spans the parent less the same inset on the right.
void stretchInParent(WIDGET *w)
{
	auto parent = w->parent();
	ASSERT_OR_RETURN(, parent != nullptr, "No parent?");
	const VxRect r = w->geometry();
	// With x0 = 40 and a parent 600 wide, the widget becomes 520 wide. A parent narrower than 80
	// gives width 0 instead of a negative one. As x0 is kept, repeated calls give the same result.
	w->setGeometry(VxRect{r.x0, r.y0, r.x0 + std::max(0, parent->width() - 2 * r.x0), r.y1});
}

void drawFrontendIcon(uint16_t id, int x, int y, int size, PIELIGHT colour)
{
	const auto *sheet = static_cast<const IMAGEFILE *>(frontEndImages);
	// The sheet may not be loaded, and an id past its end would read outside imageDefs; in such
	// cases nothing is drawn.
	if (sheet == nullptr || id >= sheet->imageDefs.size() || size <= 0)
		return;
	iV_DrawAtlasImageScaled(sheet, id, float(x), float(y), colour, glm::vec2(float(size), float(size)),
	                        pie_ScreenOrthoMatrix());
}

// The format is usually a translated text and must not ask for more than the one string. Results
// longer than 255 bytes are cut, and a formatting error gives an empty string.
std::string formatOne(const char *format, const std::string &value)
{
	char buffer[256];
	const int n = snprintf(buffer, sizeof(buffer), format, value.c_str());
	return n < 0 ? std::string() : std::string(buffer);
}
} // namespace

// ---- banner

VxCampaignTitleWidget::~VxCampaignTitleWidget()
{
	delete bannerTexture;
}

std::shared_ptr<VxCampaignTitleWidget> VxCampaignTitleWidget::make(std::optional<VxCampaignModInfo> mod)
{
	auto widget = std::make_shared<VxCampaignTitleWidget>();
	// Children are attached here and not in the constructor, so the widget already belongs to a
	// shared_ptr by then.
	widget->initialize(mod);
	return widget;
}

void VxCampaignTitleWidget::initialize(const std::optional<VxCampaignModInfo> &mod)
{
	std::string titleText, author, description;
	if (!mod)
	{
		titleText = _("Original Campaign");
		author = "Vexmoor";
		description = _("Command the forces of The Project in a battle to rebuild the world");
		bannerTexture =
		    loadInterfaceTexture("images/vx_original_campaign_banner.png", gfx_api::texture_type::interface_image);
	}
	else
	{
		titleText = mod->name;
		author = mod->author;
		description = mod->description.getLocalizedString();
		if (!mod->bannerImage.empty())
		{
			iV_Image image;
			// If decoding fails or there is no graphics context, bannerTexture stays null and
			// display() paints the plain background.
			const std::string error = iV_decodePNGFromMemory(mod->bannerImage, image);
			if (!error.empty())
				debug(LOG_ERROR, "Failed to load image from memory buffer: %s", error.c_str());
			else if (gfx_api::context::isInitialized())
				bannerTexture = gfx_api::context::get().loadTextureFromUncompressedImage(
				    std::move(image), gfx_api::texture_type::interface_image, "mem::mod_banner_png", -1, -1);
		}
	}
	titleLabel = makeTruncatingLabel(font_large, titleText, paddingX, paddingY);
	attach(titleLabel);
	// Set after attach, since stretchInParent reports an error for a widget without a parent.
	titleLabel->setCalcLayout(stretchInParent);
	// The author's position follows from the title's height, so the title has to be laid out
	// first; the description in turn starts 20 below the author.
	auto authorLabel =
	    makeTruncatingLabel(font_regular_bold, author, paddingX, titleLabel->y() + titleLabel->height() + titleAuthorSpacing);
	attach(authorLabel);
	authorLabel->setCalcLayout(stretchInParent);
	const int a = authorLabel->y() + authorLabel->height();

	auto paragraph = std::make_shared<Paragraph>();
	paragraph->setFont(font_regular);
	paragraph->setFontColor(pal_Colours[16]);
	// Text over a picture gets a translucent dark backing. Without a picture, display() darkens
	// the whole banner with the same black.
	if (bannerTexture)
		paragraph->setTextBackgroundColor(pal_RGBA(0, 0, 0, 80));
	paragraph->setGeometry(VxRect{paddingX, a + 20, paddingX + 400, a + 60});
	paragraph->addText(description);
	auto list = ScrollableListWidget::make();
	list->addItem(paragraph);
	// The width of 400 is provisional and holds until the parent has a usable size.
	list->setGeometry(VxRect{paddingX, a + 20, paddingX + 400, a + 65});
	attach(list);
	list->setCalcLayout([](WIDGET *w) {
		auto parent = w->parent();
		ASSERT_OR_RETURN(, parent != nullptr, "No parent?");
		const VxRect r = w->geometry();
		// While the parent is still unsized or no wider than both margins together, the old
		// geometry stays. Otherwise a parent 600 wide gives a list from 40 to 560, with a fixed
		// height of 45.
		if (parent->width() >= 2 && parent->height() >= 2 && parent->width() - 2 * r.x0 > 0)
			w->setGeometry(VxRect{r.x0, r.y0, parent->width() - r.x0, r.y0 + 45});
	});
}

void VxCampaignTitleWidget::display(int xOffset, int yOffset)
{
	const int left = xOffset + x(), top = yOffset + y();
	if (bannerTexture)
	{
		pie_DrawTextureRotated(*bannerTexture, left, top, pal_RGBA(255, 255, 255, 255), glm::vec2(0.f, 0.f),
		                       glm::vec2(float(width()), float(height())), 0.f);
		return;
	}
	// The order matters: the second fill is translucent black, about 31 percent, and has to go
	// over the solid palette colour.
	pie_FillRectColour(float(left), float(top), float(left + width()), float(top + height()), pal_Colours[95]);
	pie_FillRectColour(float(left), float(top), float(left + width()), float(top + height()), pal_RGBA(0, 0, 0, 80));
}

void VxCampaignTitleWidget::geometryChanged()
{
	// The children's layouts read the parent's size, so each change of geometry has to run them
	// again.
	for (const auto &child : children())
		child->callCalcLayout();
}

// ---- information strip

VxCampaignSubInfoBox::~VxCampaignSubInfoBox()
{
	delete universeIconTexture;
}

std::shared_ptr<VxCampaignSubInfoBox> VxCampaignSubInfoBox::make(std::optional<VxCampaignModInfo> mod)
{
	auto box = std::make_shared<VxCampaignSubInfoBox>();
	box->initialize(mod);
	return box;
}

void VxCampaignSubInfoBox::initialize(const std::optional<VxCampaignModInfo> &mod)
{
	// Without a mod the strip describes the built-in campaign.
	const VxCampaignUniverse universe = mod ? mod->universe : VxCampaignUniverse::Vexmoor;
	std::string universeText;
	switch (universe)
	{
	case VxCampaignUniverse::Vexmoor:
		universeText = _("Vexmoor Universe");
		break;
	case VxCampaignUniverse::VexmoorExtended:
		universeText = _("VEXMOOR Extended Universe");
		universeIconColour = pal_RGBA(255, 99, 0, 255);
		break;
	case VxCampaignUniverse::Unique:
		universeText = _("Unique Universe");
		break;
	}
	// For a unique universe the texture stays null, and display() draws image 229 of the frontend
	// sheet in its place, as it also does when loading fails.
	if (universe != VxCampaignUniverse::Unique)
		universeIconTexture = loadInterfaceTexture("images/vexmoor.png", gfx_api::texture_type::world_colour);
	universeLabel = makeTruncatingLabel(font_small, universeText, paddingX, paddingY);
	attach(universeLabel);
	universeLabel->setCalcLayout([](WIDGET *w) {
		auto parent = w->parent();
		ASSERT_OR_RETURN(, parent != nullptr, "No parent?");
		const int labelWidth = w->width();
		// Right-aligned: in a parent 600 wide, a label of 100 runs from 460 to 560. The 40 repeats
		// paddingX, which this lambda does not capture, so the two must be changed together.
		w->setGeometry(VxRect{parent->width() - 40 - labelWidth, 0, parent->width() - 40, parent->height()});
	});
	// The built-in campaign has no compatibility label, and display() uses that null pointer to
	// leave out the icon too.
	if (!mod)
		return;
	// The number chooses the text here and the icon in display(), so both places must agree on the
	// meaning of 0, 1 and the rest.
	modCompatibility = int(mod->getModCompatibility());
	std::string text;
	switch (modCompatibility)
	{
	case 0:
		text = formatOne(_("Requires %s"), kGreaterOrEqual + mod->minVersionSupported);
		break;
	case 1:
		text = _("Compatible");
		break;
	default:
		// Without a highest tested version the range is open and only the minimum is shown;
		// otherwise both ends appear.
		text = formatOne(_("Compatible %s"), mod->maxVersionTested.empty()
		                                          ? kGreaterOrEqual + mod->minVersionSupported
		                                          : mod->minVersionSupported + " - " + mod->maxVersionTested);
		break;
	}
	compatibilityLabel = makeTruncatingLabel(font_small, text, paddingX, paddingY);
	attach(compatibilityLabel);
	compatibilityLabel->setCalcLayout([](WIDGET *w) {
		auto *box = dynamic_cast<VxCampaignSubInfoBox *>(w->parent().get());
		ASSERT_OR_RETURN(, box != nullptr, "No parent?");
		// Leaves room for the icon on the left: with a 14 pixel icon the text starts at 40 + 14 +
		// 5 = 59, and the icon fills 40 to 54.
		const int x0 = 40 + box->iconSize + box->iconSpacing;
		w->setGeometry(VxRect{x0, 0, x0 + w->width(), box->height()});
	});
}

void VxCampaignSubInfoBox::geometryChanged()
{
	// Must come before the children's layouts, because the compatibility label reads iconSize. A
	// height of 20 gives 14, a height of 10 gives 8, and a height under 2 gives 0, which hides the
	// sheet icons.
	iconSize = std::clamp(std::min(height() - 2, width()), 0, 14);
	for (const auto &child : children())
		child->callCalcLayout();
}

void VxCampaignSubInfoBox::display(int xOffset, int yOffset)
{
	const int left = xOffset + x(), top = yOffset + y();
	pie_FillRectColour(float(left), float(top), float(left + width()), float(top + height()), pal_RGBA(0, 0, 0, 128));
	// Centres the icon: a strip 20 high with a 14 pixel icon leaves 3 pixels above it.
	const int iconTop = top + (height() - iconSize) / 2;
	const int universeX = left + universeLabel->x() - iconSize - iconSpacing;
	if (universeIconTexture)
		pie_DrawTextureRotated(*universeIconTexture, universeX, iconTop, universeIconColour, glm::vec2(0.f, 0.f),
		                       glm::vec2(float(iconSize + 1), float(iconSize + 1)), 0.f);
	else
		drawFrontendIcon(229, universeX, iconTop, iconSize, pal_RGBA(255, 255, 255, 200));
	if (!compatibilityLabel)
		return;
	// Indexed by modCompatibility: red for a requirement not met, green for compatible, grey for
	// the version range text.
	static const struct
	{
		uint16_t image;
		PIELIGHT colour;
	} icons[] = {{232, pal_RGBA(191, 2, 2, 255)}, {230, pal_RGBA(0, 168, 10, 255)}, {231, pal_RGBA(150, 150, 150, 255)}};
	// Values above 2 share the last icon, just as they share the default text in initialize().
	const auto &icon = icons[std::clamp(modCompatibility, 0, 2)];
	drawFrontendIcon(icon.image, left + compatibilityLabel->x() - iconSize - iconSpacing, iconTop, iconSize,
	                 icon.colour);
}

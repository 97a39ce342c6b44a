// Building and laying out a guide topic's view, its links row and the pictures of its visuals.
#include "src/screens/guidetopicdisplay.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/cachedtext.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/paragraph.h"
#include "lib/widget/screen.h"
#include "lib/widget/scrollablelist.h"
#include "lib/widget/wrappers.h"
#include "src/hci/componentmodels.h"
#include "src/hci/interfacescreen.h"
#include "src/hci/intorder.h"
#include "src/hci/objects_stats.h"
#include "src/hci/reticule.h"
#include "src/objects/feature.h"
#include "src/scene/drawshape.h"
#include "src/screens/guideform.h"
#include "src/screens/guideregistry.h"
#include "src/services/activity.h"
#include "src/stats/availability.h"
#include "src/stats/research.h"
#include "src/stats/stats.h"
#include "src/stats/template.h"
#include "src/structure/structurestats.h"

#include <algorithm>

namespace
{
// Must equal the domain used in guideText, so that titles and contents are translated from the
// same catalogue.
constexpr const char *GUIDE_DOMAIN = "vexmoor_guide";

// A reticule button's picture, found by its image name among the loaded sprite sheets.
class VxGuideRetButtonView : public WIDGET
{
public:
	// Null means that the button has no image name. A name whose image is not found still yields a
	// view, but one with an ideal size of 0 x 0 that draws nothing.
	static std::shared_ptr<VxGuideRetButtonView> make(int retButId)
	{
		const std::optional<std::string> name = getReticuleButtonDisplayFilename(retButId);
		if (!name || name->empty())
		{
			return nullptr;
		}
		auto view = std::make_shared<VxGuideRetButtonView>();
		view->m_imageName = VxString::fromUtf8(*name);
		if (const AtlasImageDef *image = iV_GetImage(*name))
		{
			view->m_imageWidth = image->ImageWidth;
			view->m_imageHeight = image->ImageHeight;
			view->setGeometry(view->x(), view->y(), image->ImageWidth, image->ImageHeight);
		}
		return view;
	}
	void display(int xOffset, int yOffset) override
	{
		// An image that was not found is not drawn: drawing it would assert on every frame.
		if (!m_imageName.isEmpty() && m_imageWidth > 0)
		{
			iV_DrawImage2(m_imageName.toUtf8(), float(xOffset + x()), float(yOffset + y()), float(width()),
			              float(height()));
		}
	}
	int32_t idealWidth() override { return m_imageWidth; }
	int32_t idealHeight() override { return m_imageHeight; }

private:
	VxString m_imageName;
	int32_t m_imageWidth = 0;
	int32_t m_imageHeight = 0;
};

// An image file of the game data, stretched over the widget.
class W_IMAGE : public WIDGET
{
public:
	// The texture is a raw pointer owned by this widget alone. Copying the widget would delete the
	// texture twice, so keep it behind the shared pointer that make returns.
	~W_IMAGE() override { delete pOwnedBackgroundTexture; }
	static std::shared_ptr<W_IMAGE> make(const std::string &path)
	{
		if (!gfx_api::context::isInitialized())
		{
			return nullptr; // no renderer: nothing can be shown
		}
		auto image = std::make_shared<W_IMAGE>();
		image->pOwnedBackgroundTexture =
		    gfx_api::context::get().loadTextureFromFile(path.c_str(), gfx_api::texture_type(0), -1, -1, true);
		ASSERT_OR_RETURN(nullptr, image->pOwnedBackgroundTexture != nullptr, "Failed to load texture from file: %s",
		                 path.c_str());
		const auto [w, h] = image->pOwnedBackgroundTexture->get_dimensions();
		// On this early return the local shared pointer goes out of scope, and the destructor
		// frees the texture already loaded.
		ASSERT_OR_RETURN(nullptr, w <= 4096 && h <= 4096, "Unexpectedly large texture dimensions?: %zu x %zu", w, h);
		image->m_textureWidth = int32_t(w);
		image->m_textureHeight = int32_t(h);
		return image;
	}
	void display(int xOffset, int yOffset) override
	{
		if (pOwnedBackgroundTexture)
		{
			pie_DrawTextureRotated(*pOwnedBackgroundTexture, xOffset + x(), yOffset + y(), pal_RGBA(255, 255, 255, 255),
			                       glm::vec2(0.f, 0.f), glm::vec2(float(width()), float(height())), 0.f);
		}
	}
	int32_t idealWidth() override { return m_textureWidth; }
	int32_t idealHeight() override { return m_textureHeight; }

private:
	gfx_api::texture *pOwnedBackgroundTexture = nullptr;
	int32_t m_textureWidth = 0;
	int32_t m_textureHeight = 0;
};

// One link: the linked topic's title, boxed while under the mouse; its text is rendered only while it is drawn.
class VxGuideLinkedTopicButton : public W_BUTTON
{
public:
	static std::shared_ptr<VxGuideLinkedTopicButton> make(const std::string &displayName)
	{
		auto button = std::make_shared<VxGuideLinkedTopicButton>();
		button->initialize(displayName);
		return button;
	}
	void run(W_CONTEXT *psContext) override
	{
		W_BUTTON::run(psContext);
		// Lets go of the rendered text once it has gone unused for the cache time. The next use()
		// renders it again, so the button can be measured or drawn at any moment.
		m_cachedText.releaseIfExpired(realTime);
	}
	void display(int xOffset, int yOffset) override
	{
		const int x0 = xOffset + x(), y0 = yOffset + y(), w = width(), h = height();
		VxText &text = m_cachedText.use(realTime);
		PIELIGHT colour = pal_Colours[60];
		const bool down = (state & WBUT_DOWN_MASK) != 0;
		// A pressed link gets the dark fill even while hovered, but the outline follows the hover
		// alone: pressed and hovered gives a dark fill with the bright outline, pressed with the
		// mouse elsewhere the faint one.
		if ((state & WBUT_HOVER) != 0 || down)
		{
			pie_FillRectColour(float(x0), float(y0), float(x0 + w - 1), float(y0 + h - 1),
			                   down ? pal_RGBA(50, 50, 50, 65) : pal_RGBA(255, 255, 255, 65));
			const PIELIGHT outline = (state & WBUT_HOVER) != 0 ? pal_RGBA(255, 255, 255, 180) : pal_RGBA(255, 255, 255, 75);
			pie_DrawBoxOutline(x0, y0, x0 + w, y0 + h, outline, outline);
			colour = pal_Colours[16];
		}
		text.renderOutlined(x0 + m_paddingX + m_extraWidth, y0 - m_aboveBase, colour, pal_RGBA(0, 0, 0, 128));
	}
	// Has to agree with the drawing, which starts the text m_paddingX + m_extraWidth from the left
	// edge. A text 80 wide gives 80 + 0 + 2 * 3 = 86, which leaves 3 free on each side.
	int32_t idealWidth() override { return m_cachedText.use(realTime).width() + m_extraWidth + 2 * m_paddingX; }
	int32_t idealHeight() override { return m_cachedText.use(realTime).lineSize(); }

	// Offset between the top of the link and the baseline of its text. The drawing uses it, and so
	// does the paragraph when the link is added, so both must take it from here to keep links and
	// lines aligned.
	int32_t m_aboveBase = 0;

private:
	void initialize(const std::string &displayName)
	{
		m_displayName = VxString::fromUtf8(displayName);
		m_cachedText = VxCachedText(m_displayName, m_font, 100);
		// Measured here because the paragraph asks for the offset right after make, before the
		// button has been drawn.
		m_aboveBase = m_cachedText.use(realTime).aboveBase();
		setGeometry(x(), y(), idealWidth(), idealHeight());
	}

	iV_fonts m_font = font_regular;
	VxString m_displayName;
	VxCachedText m_cachedText{VxString(), font_regular, 100};
	int32_t m_paddingX = 3;
	int32_t m_extraWidth = 0;
};

// The model of a stat or a unit design, turning in a picture button that lets presses through to the guide.
class VxGuideStatPIEView : public DynamicIntFancyButton
{
public:
	VxGuideStatPIEView()
	{
		buttonType = 0;
		setTransparentToClicks(true);
	}
	static std::shared_ptr<VxGuideStatPIEView> make(const VxStatVisual &visual)
	{
		// Features are searched separately, and only when the general lookup finds nothing. An id
		// known to neither gives no view, and the topic is then shown without this picture.
		const BASE_STATS *stat = lookupAnyStatsById(visual.id);
		if (stat == nullptr)
		{
			const int index = featureStatsIndexById(visual.id.c_str());
			if (index < 0 || size_t(index) >= asFeatureStats.size())
			{
				return nullptr;
			}
			stat = &asFeatureStats[size_t(index)];
		}
		// The availability check applies when the visual asks for it outright, or when it asks for
		// it in the campaign and a campaign is being played. In other cases the stat is shown even
		// if the player does not have it.
		const bool test = visual.onlyIfKnown == VxStatVisual::OnlyIfKnown::True ||
		                  (visual.onlyIfKnown == VxStatVisual::OnlyIfKnown::Campaign &&
		                   ActivityManager::instance().getCurrentGameMode() == ActivityManager::GameMode::CAMPAIGN);
		// Decided once, while the topic's view is built. A stat that becomes available later
		// appears only after the topic has been built again.
		if (test && availabilityFor(*stat) == 2)
		{
			return nullptr;
		}
		auto view = std::make_shared<VxGuideStatPIEView>();
		view->m_stat = stat;
		return view;
	}
	static std::shared_ptr<VxGuideStatPIEView> makeFromDroidTemplateJSON(const nlohmann::json &json)
	{
		auto view = std::make_shared<VxGuideStatPIEView>();
		if (!loadTemplateCommon(json, view->m_droidTemplate))
		{
			debug(LOG_ERROR, "Unable to parse template");
			return nullptr;
		}
		// Points into the view itself, so the design lives exactly as long as the view. The view
		// must not be copied or moved afterwards, or m_stat would still refer to the old object's
		// template.
		view->m_stat = &view->m_droidTemplate;
		return view;
	}
	bool isSelected() const override { return false; }
	// Chooses the kind of model from the type of the stat. Structures, templates and components
	// pass the stat itself, while a feature passes its model, which may be null. Component is
	// tested last, through componentTypeOfStat, whose COMP_NUMCOMPONENTS answer means that the
	// stat is no component.
	ImdObject faceObject(AtlasImage *) const override
	{
		if (m_stat == nullptr)
		{
			return {IMDTYPE_COMPONENT, nullptr};
		}
		if (m_stat->hasType(STAT_STRUCTURE))
		{
			return {IMDTYPE_STRUCTURESTAT, m_stat};
		}
		if (m_stat->hasType(STAT_TEMPLATE))
		{
			return {IMDTYPE_DROIDTEMPLATE, m_stat};
		}
		if (m_stat->hasType(STAT_FEATURE))
		{
			const auto *feature = static_cast<const FEATURE_STATS *>(m_stat);
			return {IMDTYPE_FEATURE, feature->model ? displayModelOf(feature->model) : nullptr};
		}
		if (m_stat->hasType(STAT_RESEARCH))
		{
			return getResearchObjectImage(m_stat);
		}
		if (componentTypeOfStat(m_stat) != COMP_NUMCOMPONENTS)
		{
			return {IMDTYPE_COMPONENT, m_stat};
		}
		return {};
	}
	void display(int xOffset, int yOffset) override
	{
		updateLayout();
		displayIMD(AtlasImage(), faceObject(nullptr), xOffset, yOffset);
	}
	int32_t idealWidth() override { return 60; }
	int32_t idealHeight() override { return 46; }

	const BASE_STATS *m_stat = nullptr;
	DROID_TEMPLATE m_droidTemplate;

private:
	// The local player's availability of the stat; 2 hides it.
	static int availabilityFor(const BASE_STATS &stat)
	{
		// Each failed check below answers 0, not 2, so bad or missing data leads to a picture
		// being shown, never to one being hidden.
		if (selectedPlayer >= MAX_PLAYERS)
		{
			ASSERT(false, "Invalid player: %d", int(selectedPlayer));
			return 0;
		}
		// Clears the type bits of ref, which leaves the position of the stat within the array of
		// its own type.
		const size_t index = size_t(stat.ref & ~STAT_MASK);
		if (stat.hasType(STAT_STRUCTURE))
		{
			if (index >= asStructureStats.size() || index >= structureAvailabilityCount)
			{
				ASSERT(false, "Invalid struct stat index: %zu (exceeds numStructureStats: %u)", index,
				       unsigned(asStructureStats.size()));
				return 0;
			}
			// Comparing addresses proves that the index really leads back to this stat. Without it
			// a stat from elsewhere with a matching number would get the availability of another
			// structure.
			if (&asStructureStats[index] != &stat)
			{
				ASSERT(false, "Sanity check failed");
				return 0;
			}
			return structureAvailability[selectedPlayer] ? structureAvailability[selectedPlayer][index] : 0;
		}
		if (stat.hasType(STAT_TEMPLATE) || stat.hasType(STAT_FEATURE))
		{
			return 0;
		}
		if (const COMP_TYPE type = componentTypeOfStat(&stat); type != COMP_NUMCOMPONENTS)
		{
			const size_t count = componentCount(COMPONENT_TYPE(type));
			// Both bounds are needed: the first is the number of loaded stats of this type, the
			// second the size of the player's availability array that is read below.
			if (index >= count || index >= componentAvailabilityCount[type])
			{
				ASSERT(false, "Invalid Stat index: %zu (exceeds component type num: %zu)", index, count);
				return 0;
			}
			const uint8_t *entries = componentAvailability[selectedPlayer][type];
			return entries ? entries[index] : 0;
		}
		if (stat.hasType(STAT_RESEARCH))
		{
			if (index >= asResearch.size())
			{
				ASSERT(false, "Invalid Stat index: %zu (exceeds research num: %zu)", index, asResearch.size());
				return 0;
			}
			const auto &states = playerResearchLists[selectedPlayer];
			if (index >= states.size())
			{
				return 0;
			}
			// The possible flag counts only when the low five status bits are all clear. Then
			// possible research gives 4 and stays visible, while the rest gives 2 and is hidden.
			if ((states[index].ResearchStatus & 0x1F) != 0)
			{
				return 0;
			}
			return states[index].possible ? 4 : 2;
		}
		return 0;
	}
};

std::shared_ptr<ScrollableListWidget> listOf(const std::shared_ptr<WIDGET> &item, const Padding &padding)
{
	auto list = ScrollableListWidget::make();
	list->setPadding(padding);
	list->addItem(item);
	return list;
}
} // namespace

std::shared_ptr<W_ATLASIMAGE> W_ATLASIMAGE::make(const IMAGEFILE *imageFile, const std::vector<uint16_t> &imageIds)
{
	ASSERT_OR_RETURN(nullptr, imageFile != nullptr, "ImageFile is null");
	auto strip = std::make_shared<W_ATLASIMAGE>();
	strip->m_imageFile = imageFile;
	strip->m_imageIds = imageIds;
	// Each id adds one entry to both size lists, valid or not, so that position k means the same
	// picture in all three vectors. The 2 added to each width is the gap after it: widths of 20
	// and 30 give a total of 22 + 32 = 54.
	for (const uint16_t id : imageIds)
	{
		int32_t w = 0, h = 0;
		if (id < imageFile->imageDefs.size())
		{
			w = int32_t(iV_GetImageWidth(imageFile, id));
			h = int32_t(iV_GetImageHeight(imageFile, id));
		}
		else
		{
			ASSERT(false, "Invalid image ID: %u", unsigned(id)); // counts as 0 x 0
		}
		strip->m_imageWidths.push_back(w);
		strip->m_imageHeights.push_back(h);
		strip->m_totalWidth += w + 2;
		strip->m_maxImageHeight = std::max(strip->m_maxImageHeight, h);
	}
	return strip;
}

// Sums the widths and gaps before the picture. For widths of 20 and 30, picture 1 starts at 22,
// and index 2 gives 54, the total width. An index past the end gives that total too.
int32_t W_ATLASIMAGE::imageLeft(size_t index) const
{
	int32_t left = 0;
	for (size_t k = 0; k < index && k < m_imageWidths.size(); ++k)
	{
		left += m_imageWidths[k] + 2;
	}
	return left;
}

int32_t W_ATLASIMAGE::imageTop(size_t index) const
{
	// Centres the picture in the current height of the strip, not in the tallest picture: one 30
	// high in a strip 40 high starts at 5.
	return index < m_imageHeights.size() ? (height() - m_imageHeights[index]) / 2 : 0;
}

void W_ATLASIMAGE::display(int xOffset, int yOffset)
{
	for (size_t k = 0; k < m_imageIds.size(); ++k)
	{
		// An id outside the sheet (0 x 0) is not drawn: drawing it would assert on every frame.
		if (m_imageWidths[k] > 0)
		{
			iV_DrawAtlasImageScaled(m_imageFile, m_imageIds[k], float(xOffset + x() + imageLeft(k)),
			                        float(yOffset + y() + imageTop(k)), pal_RGBA(255, 255, 255, 255), std::nullopt,
			                        pie_ScreenOrthoMatrix());
		}
	}
}

// The first field that is set decides the kind of widget, so a visual with several of them shows
// only one. Null means that there is nothing to show, and callers must expect it.
std::shared_ptr<WIDGET> makeGuideVisualWidget(const VxGuideVisual &visual)
{
	if (visual.retButId)
	{
		return VxGuideRetButtonView::make(*visual.retButId);
	}
	if (visual.stat)
	{
		return VxGuideStatPIEView::make(*visual.stat);
	}
	if (visual.droidTemplate)
	{
		return VxGuideStatPIEView::makeFromDroidTemplateJSON(*visual.droidTemplate);
	}
	if (visual.secondaryUnitOrderButtons)
	{
		const std::vector<uint16_t> images = orderButtonImagesForSecondary(*visual.secondaryUnitOrderButtons);
		if (images.empty())
		{
			return nullptr;
		}
		return W_ATLASIMAGE::make(IntImages, images);
	}
	if (visual.imagePath)
	{
		return W_IMAGE::make(*visual.imagePath);
	}
	return nullptr;
}

std::shared_ptr<W_LABEL> constructParentNavPathWidget(const VxWrappedGuideTopic &wrappedTopic)
{
	std::vector<std::string> titles;
	// Walks up through the weak parent links, so the titles are collected from the nearest
	// category outwards and have to be read backwards below.
	for (auto ancestor = wrappedTopic.parent.lock(); ancestor; ancestor = ancestor->parent.lock())
	{
		titles.push_back(guideText(ancestor->topic->title));
	}
	// A path appears only from two categories up. A topic in "Tanks" inside "Units" gets "Units »
	// Tanks", while one directly in "Units" gets none; the topic's own title is never part of it.
	if (titles.size() < 2)
	{
		return nullptr;
	}
	std::string text;
	for (auto it = titles.rbegin(); it != titles.rend(); ++it)
	{
		text += (text.empty() ? "" : " \u00bb ") + *it;
	}
	auto label = std::make_shared<W_LABEL>();
	label->fontID = font_small_bold;
	label->fontColour = pal_Colours[17];
	label->setString(VxString::fromUtf8(text));
	label->setCanTruncate(true);
	label->setGeometry(0, 0, label->getMaxLineWidth(), widgFontLineHeight(font_small_bold));
	return label;
}

// MARK: - Links

std::shared_ptr<VxGuideLinkedTopicsWidget>
VxGuideLinkedTopicsWidget::make(const std::vector<std::string> &topicIds, const VxGuideTopicsRegistry &registry,
                                const std::function<void(const std::string &)> &onLinkClick)
{
	auto row = std::make_shared<VxGuideLinkedTopicsWidget>();
	if (topicIds.empty())
	{
		// An empty row has neither label nor list, which is why idealHeight and geometryChanged
		// test both pointers first.
		return row;
	}
	row->m_onLinkClick = onLinkClick;
	row->m_seeAlsoLabel = std::make_shared<W_LABEL>();
	row->m_seeAlsoLabel->fontID = font_regular;
	row->m_seeAlsoLabel->fontColour = pal_Colours[60];
	row->m_seeAlsoLabel->setString(_("See Also:"));
	row->m_seeAlsoLabel->setCanTruncate(true);
	row->m_seeAlsoLabel->setGeometry(0, 0, row->m_seeAlsoLabel->getMaxLineWidth(), widgFontLineHeight(font_regular));
	row->attach(row->m_seeAlsoLabel);
	row->m_linksParagraph = std::make_shared<Paragraph>();
	row->m_linksParagraph->setFont(font_regular);
	row->m_linksParagraph->setFontColor(pal_Colours[16]);
	row->m_linksParagraph->setLineSpacing(row->m_lineSpacing);
	row->m_linksParagraph->setGeometry(0, 0, 400, 40);
	// The row owns the links and the links own their handlers. Capturing the row strongly would
	// make it keep itself alive.
	std::weak_ptr<VxGuideLinkedTopicsWidget> weakRow = row;
	for (const std::string &id : topicIds)
	{
		const std::optional<std::string> name = registry.getDisplayNameForTopic(id);
		// An id that is not registered has no title to show, so it is left out without a gap.
		if (!name)
		{
			continue;
		}
		auto link = VxGuideLinkedTopicButton::make(*name);
		link->addOnClickHandler(
		    [weakRow, id](W_BUTTON &)
		    {
			    auto strong = weakRow.lock();
			    ASSERT_OR_RETURN(, strong != nullptr, "No parent?");
			    if (strong->m_onLinkClick)
			    {
				    strong->m_onLinkClick(id);
			    }
		    });
		// The margin separates neighbouring links. The wrapper is what the paragraph places, so it
		// needs a size of its own before it is added.
		auto wrapped = Margin{0, 0, 0, 4}.wrap(link);
		wrapped->setGeometry(0, 0, wrapped->idealWidth(), wrapped->idealHeight());
		row->m_linksParagraph->addWidget(wrapped, link->m_aboveBase);
		row->m_links.push_back(link);
	}
	row->m_listView = listOf(row->m_linksParagraph, Padding{0, 0, 0, 0});
	const int right = row->m_seeAlsoLabel->x() + row->m_seeAlsoLabel->width();
	row->m_listView->setGeometry(right + 10, 0, 400, 45);
	row->attach(row->m_listView);
	return row;
}

int32_t VxGuideLinkedTopicsWidget::idealHeight()
{
	if (!m_seeAlsoLabel || !m_listView)
	{
		return 0;
	}
	return std::max(m_seeAlsoLabel->idealHeight(), m_listView->idealHeight());
}

void VxGuideLinkedTopicsWidget::geometryChanged()
{
	if (!m_seeAlsoLabel || !m_listView || (width() <= 1 && height() <= 1))
	{
		return;
	}
	// The list begins 10 to the right of the label, as in make: with a label 60 wide at 0 and a
	// row 400 wide, it gets 400 - 70 = 330.
	const int left = m_seeAlsoLabel->x() + m_seeAlsoLabel->width() + 10;
	if (width() - left > 1)
	{
		// The list sizes its content by the paragraph's height, which the paragraph knows only once laid out at
		// about the width it gets there; without it the links would be drawn but not take the mouse.
		m_linksParagraph->setGeometry(m_linksParagraph->x(), m_linksParagraph->y(), width() - left,
		                              m_linksParagraph->height());
		m_listView->setGeometry(left, 0, width() - left, height());
	}
}

// MARK: - The topic display

std::shared_ptr<VxGuideTopicDisplayWidget>
VxGuideTopicDisplayWidget::make(const std::shared_ptr<VxWrappedGuideTopic> &wrappedTopic,
                                const std::shared_ptr<VxGuideTopicsRegistry> &registry)
{
	ASSERT_OR_RETURN(nullptr, wrappedTopic && wrappedTopic->topic, "Null topic?");
	auto display = std::make_shared<VxGuideTopicDisplayWidget>();
	// Kept out of the constructor because initialize calls shared_from_this, which works only once
	// a shared pointer owns the object.
	display->initialize(wrappedTopic, registry);
	return display;
}

void VxGuideTopicDisplayWidget::initialize(const std::shared_ptr<VxWrappedGuideTopic> &wrappedTopic,
                                           const std::shared_ptr<VxGuideTopicsRegistry> &registry)
{
	const VxGuideTopic &topic = *wrappedTopic->topic;
	m_topicId = topic.id;
	m_parentNavPathWidget = constructParentNavPathWidget(*wrappedTopic);
	if (m_parentNavPathWidget)
	{
		attach(m_parentNavPathWidget);
	}
	m_titleLabel = std::make_shared<W_LABEL>();
	m_titleLabel->fontID = font_medium_bold;
	m_titleLabel->fontColour = pal_Colours[16];
	m_titleLabel->setString(VxString::fromUtf8(guideText(topic.title)));
	m_titleLabel->setCanTruncate(true);
	m_titleLabel->setGeometry(0, 0, m_titleLabel->getMaxLineWidth(), widgFontLineHeight(font_medium));
	attach(m_titleLabel);
	for (const VxGuideVisual &visual : topic.visuals)
	{
		// Visuals that yield no widget are dropped here, so m_visuals holds no null pointers and
		// the layout need not test for them.
		if (auto widget = makeGuideVisualWidget(visual))
		{
			attach(widget, ChildZPos::Back);
			m_visuals.push_back(widget);
		}
	}
	m_contentsParagraph = std::make_shared<Paragraph>();
	m_contentsParagraph->setFont(font_regular);
	m_contentsParagraph->setFontColor(pal_Colours[16]);
	m_contentsParagraph->setLineSpacing(2);
	m_contentsParagraph->setGeometry(0, 0, 400, 400);
	for (size_t i = 0; i < topic.contents.size(); ++i)
	{
		if (i > 0)
		{
			m_contentsParagraph->addText("\n");
		}
		const char *localized = topic.contents[i].getLocalizedString(GUIDE_DOMAIN);
		// An empty or missing paragraph becomes a single space. It keeps its line in the text, and
		// text[0] below has a character to read.
		const std::string text = localized && *localized ? localized : " ";
		if (text[0] == '#')
		{
			// One leading # selects the larger heading font and two or more select the bold text
			// font. The regular font has to be set again afterwards, or the paragraphs that follow
			// would be headings too.
			m_contentsParagraph->setFont(text.size() > 1 && text[1] == '#' ? font_regular_bold : font_medium_bold);
			m_contentsParagraph->addText(text);
			m_contentsParagraph->setFont(font_regular);
		}
		else
		{
			m_contentsParagraph->addText(text);
		}
	}
	m_contentsList = listOf(m_contentsParagraph, Padding{0, 4, 0, 0});
	m_contentsList->setGeometry(0, 0, 400, 405);
	attach(m_contentsList);

	std::vector<std::string> links;
	for (const std::string &id : topic.links)
	{
		// Links are filtered by what is registered now. A topic registered while this view is open
		// gets its link only when the view is built again.
		const auto it = registry->topicsById.find(id);
		if (it != registry->topicsById.end() && it->second)
		{
			links.push_back(id);
		}
	}
	if (links.empty())
	{
		return;
	}
	std::weak_ptr<VxGuideTopicDisplayWidget> weakSelf =
	    std::static_pointer_cast<VxGuideTopicDisplayWidget>(shared_from_this());
	const auto onLink = [weakSelf](const std::string &id)
	{
		// The click comes from a button inside this display, and showing another topic replaces
		// the form's current one. Deferring the switch lets the button's handler return first; the
		// weak pointer covers a display that is gone by the time the task runs.
		widgDeferTask(
		    [weakSelf, id]
		    {
			    auto self = weakSelf.lock();
			    ASSERT_OR_RETURN(, self != nullptr, "No parent?");
			    auto form = std::dynamic_pointer_cast<VxGuideForm>(self->parent());
			    ASSERT_OR_RETURN(, form != nullptr, "No guide form?");
			    form->showGuideTopic(id, nullptr);
		    });
	};
	m_linkedTopics = VxGuideLinkedTopicsWidget::make(links, *registry, onLink);
	// Room for two lines of links: a line height of 15 with a spacing of 5 would give 2 * 20 = 40.
	// The list scrolls when there are more.
	m_linksMaxHeight = 2 * (widgFontLineHeight(font_regular) + m_linkedTopics->m_lineSpacing);
	m_linkedTopics->setGeometry(0, 0, 400, m_linksMaxHeight);
	attach(m_linkedTopics);
}

void VxGuideTopicDisplayWidget::geometryChanged()
{
	const int W = width(), H = height(), P = m_horizontalPadding, G = m_verticalGap;
	if (W - 2 * P < 2)
	{
		return;
	}
	const int C = std::max(W - 2 * P, 0), R = std::max(W - P, 0);
	int y = G + m_topPadding;
	// Up to the links row, y + remaining equals H. Each block placed from the top must therefore
	// move both by the same amount, or the contents would overlap the links or leave a hole.
	int remaining = H - y;
	for (const auto &label : {m_parentNavPathWidget, m_titleLabel})
	{
		if (label)
		{
			// Each label is as wide as its text but never wider than the content area, where a
			// longer text is cut.
			label->setGeometry(P, y, std::min(label->getMaxLineWidth(), C), label->height());
			y += label->height() + G;
			remaining -= label->height() + G;
		}
	}
	if (!m_visuals.empty())
	{
		int rowHeight = 0;
		for (const auto &visual : m_visuals)
		{
			// The tallest visual sets the row height, up to m_maxVisualHeight. Visuals that turn
			// out too wide and are hidden count here as well.
			rowHeight = std::max(rowHeight, visual->idealHeight());
		}
		rowHeight = std::min(rowHeight, m_maxVisualHeight);
		int x = P;
		for (const auto &visual : m_visuals)
		{
			const int ideal = visual->idealHeight();
			const int h = std::min(ideal, m_maxVisualHeight);
			// Taller visuals are scaled down in proportion: with a limit of 100, one of 300 x 200
			// becomes 150 x 100. Smaller ones keep their size and are never enlarged.
			const int w = ideal == h ? visual->idealWidth() : ideal <= 0 ? 0 : int(double(visual->idealWidth()) * h / ideal);
			// A visual that would cross the right edge is hidden, but the loop goes on, as a
			// narrower one may still fit. With R at 390 and x at 200, a width of 250 is hidden and
			// a following width of 100 is placed.
			if (x + w > R)
			{
				visual->hide();
				continue;
			}
			// Undoes the hiding of an earlier layout, so a visual returns once the display is wide
			// enough.
			visual->show();
			visual->setGeometry(x, y + (rowHeight - h) / 2, w, h);
			x += w + m_visualSpacing;
		}
		y += rowHeight + G;
		remaining -= rowHeight + G;
	}
	if (m_linkedTopics && remaining >= 2)
	{
		// The first call only gives the row its width, because the wrapping of the links, and with
		// it idealHeight, depends on that. The second call uses the measured height to put the row
		// at the bottom.
		m_linkedTopics->setGeometry(P, y, C, m_linksMaxHeight);
		const int h = std::min(m_linkedTopics->idealHeight(), m_linksMaxHeight);
		m_linkedTopics->setGeometry(P, H - h - G, C, h);
		// From here y + remaining is the top of the links row. With H 480, G 8 and a row 36 high,
		// the row starts at 436 and remaining drops by 44.
		remaining -= h + G;
	}
	// The contents take what is left, less one gap that separates them from the links or from the
	// bottom edge. With less than 2 to spare the list keeps its former geometry.
	if (remaining - G >= 2)
	{
		m_contentsList->setGeometry(P, y, C, remaining - G);
	}
}

// One guide topic on screen: its category path, title, row of pictures, body text and "See Also:" links.
#pragma once

#include "lib/widget/widget.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Paragraph;
class ScrollableListWidget;
struct IMAGEFILE;
class VxGuideTopicsRegistry;
struct VxGuideVisual;
struct VxWrappedGuideTopic;

class VxGuideLinkedTopicsWidget : public WIDGET
{
public:
	static std::shared_ptr<VxGuideLinkedTopicsWidget> make(const std::vector<std::string> &topicIds,
	                                                       const VxGuideTopicsRegistry &registry,
	                                                       const std::function<void(const std::string &)> &onLinkClick);
	void geometryChanged() override;
	int32_t idealHeight() override;

	std::shared_ptr<W_LABEL> m_seeAlsoLabel;
	std::shared_ptr<Paragraph> m_linksParagraph;
	std::shared_ptr<ScrollableListWidget> m_listView;
	std::vector<std::shared_ptr<W_BUTTON>> m_links;
	int32_t m_lineSpacing = 2;
	std::function<void(const std::string &)> m_onLinkClick;
};

class VxGuideTopicDisplayWidget : public WIDGET
{
public:
	static std::shared_ptr<VxGuideTopicDisplayWidget> make(const std::shared_ptr<VxWrappedGuideTopic> &wrappedTopic,
	                                                       const std::shared_ptr<VxGuideTopicsRegistry> &registry);
	void geometryChanged() override;
	const std::string &topicId() const { return m_topicId; }

	std::string m_topicId;
	std::shared_ptr<W_LABEL> m_parentNavPathWidget;
	std::shared_ptr<W_LABEL> m_titleLabel;
	std::vector<std::shared_ptr<WIDGET>> m_visuals;
	std::shared_ptr<Paragraph> m_contentsParagraph;
	std::shared_ptr<ScrollableListWidget> m_contentsList;
	std::shared_ptr<VxGuideLinkedTopicsWidget> m_linkedTopics;
	int32_t m_linksMaxHeight = 28;
	int32_t m_verticalGap = 15;
	int32_t m_horizontalPadding = 15;
	int32_t m_topPadding = 10;
	int32_t m_maxVisualHeight = 46;
	int32_t m_visualSpacing = 5;

private:
	void initialize(const std::shared_ptr<VxWrappedGuideTopic> &wrappedTopic,
	                const std::shared_ptr<VxGuideTopicsRegistry> &registry);
};

// Images of a sprite sheet side by side, 2 pixels apart, each at its own size and centred in the widget's height.
class W_ATLASIMAGE : public WIDGET
{
public:
	// Null without a sheet; an id the sheet lacks counts as an empty image.
	static std::shared_ptr<W_ATLASIMAGE> make(const IMAGEFILE *imageFile, const std::vector<uint16_t> &imageIds);
	void display(int xOffset, int yOffset) override;
	int32_t idealWidth() override { return m_totalWidth; }
	int32_t idealHeight() override { return m_maxImageHeight; }
	// Where the image drawn in the given place starts, in the widget's own coordinates.
	int32_t imageLeft(size_t index) const;
	int32_t imageTop(size_t index) const;

private:
	const IMAGEFILE *m_imageFile = nullptr;
	std::vector<uint16_t> m_imageIds;
	std::vector<int32_t> m_imageWidths;
	std::vector<int32_t> m_imageHeights;
	int32_t m_maxImageHeight = 0;
	int32_t m_totalWidth = 0;
};

// The picture of one visual, or null when it makes none.
std::shared_ptr<WIDGET> makeGuideVisualWidget(const VxGuideVisual &visual);
// The category path shown above a topic at least two levels deep; null otherwise.
std::shared_ptr<W_LABEL> constructParentNavPathWidget(const VxWrappedGuideTopic &wrappedTopic);

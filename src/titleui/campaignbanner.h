// The head of the campaign start form: the banner with title, author and description, and the strip that names
// the campaign's story universe and, for a mod, whether it suits this game version.
#pragma once

#include "lib/ivis_opengl/pietypes.h"
#include "lib/widget/widget.h"

#include <memory>
#include <optional>

// Two widgets that fill themselves once from an optional mod, where none means the built-in
// campaign, and afterwards just lay out and draw. make() creates the object and then runs
// initialize(), which attaches the texts as child widgets. A resize reaches those children through
// geometryChanged(), while display() paints the backgrounds, picture and icons. Each widget owns
// the texture it loaded.
struct VxCampaignModInfo;
namespace gfx_api
{
class texture;
}

class VxCampaignTitleWidget : public WIDGET
{
public:
	VxCampaignTitleWidget() : WIDGET(WIDG_UNSPECIFIED) {}
	~VxCampaignTitleWidget() override;
	static std::shared_ptr<VxCampaignTitleWidget> make(std::optional<VxCampaignModInfo> mod);
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	bool hasBanner() const { return bannerTexture != nullptr; }
	const std::shared_ptr<W_LABEL> &title() const { return titleLabel; }

private:
	void initialize(const std::optional<VxCampaignModInfo> &mod);

	int paddingX = 40;
	int paddingY = 20;
	int titleAuthorSpacing = 3;
	// Owned; null selects the plain background.
	gfx_api::texture *bannerTexture = nullptr;
	std::shared_ptr<W_LABEL> titleLabel;
};

class VxCampaignSubInfoBox : public WIDGET
{
public:
	VxCampaignSubInfoBox() : WIDGET(WIDG_UNSPECIFIED) {}
	~VxCampaignSubInfoBox() override;
	static std::shared_ptr<VxCampaignSubInfoBox> make(std::optional<VxCampaignModInfo> mod);
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int iconSide() const { return iconSize; }
	const std::shared_ptr<W_LABEL> &universe() const { return universeLabel; }
	const std::shared_ptr<W_LABEL> &compatibility() const { return compatibilityLabel; }

private:
	void initialize(const std::optional<VxCampaignModInfo> &mod);

	int paddingX = 40;
	int paddingY = 20;
	// Holds only until the first geometryChanged(), which limits it to between 0 and 14.
	int iconSize = 16;
	int iconSpacing = 5;
	gfx_api::texture *universeIconTexture = nullptr;
	PIELIGHT universeIconColour = pal_RGBA(255, 255, 255, 255);
	std::shared_ptr<W_LABEL> universeLabel;
	// Keeps this value without a mod, where display() returns before reading it.
	int modCompatibility = 1;
	std::shared_ptr<W_LABEL> compatibilityLabel;
};

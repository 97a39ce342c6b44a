// The guide window under the mouse: the player moves it by its navigation bar.
#include "src/screens/guideform.h"
#include "src/screens/guidetopics.h"

#include "lib/ivis_opengl/piestate.h"
#include "tests/widget/widget_fixture.h"

namespace
{
class GuideWindowMouse : public WidgetInputFixture
{
protected:
	void SetUp() override
	{
		WidgetInputFixture::SetUp();
		pie_SetRenderWidth(640);
		pie_SetRenderHeight(600); // room below the window to drag it into
	}
	void TearDown() override
	{
		// The guide pauses the game while it is open: the one a test opened by hand closes as the player's would.
		if (guide)
			guide->closeScreen(true);
		guide.reset();
		shutdownGameGuide();
		WidgetInputFixture::TearDown();
	}
	std::shared_ptr<VxGameGuideScreen> guide;
};

TEST_F(GuideWindowMouse, APressOnTheNavigationBarsBackgroundDragsTheWindow)
{
	auto screen = guide = VxGameGuideScreen::make([] {}, false);
	auto form = screen->getGuideForm();
	ASSERT_NE(form, nullptr);
	const int x0 = form->x(), y0 = form->y();
	ASSERT_GE(x0, 100);
	// Between the forward button and the close buttons: only the bar's background and its title are there.
	const int px = form->absolutePosX() + form->width() / 2, py = form->absolutePosY() + 15;
	drag(screen, px, py, px - 100, py + 40);
	EXPECT_EQ(form->x(), x0 - 100);
	EXPECT_EQ(form->y(), y0 + 40);
}
} // namespace

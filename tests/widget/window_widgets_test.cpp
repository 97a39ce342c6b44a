// More widgets in a real window, with fonts and textures: the verification prompts answered by typing, by the
// slider and by dragging the tile; the path bar giving way to "..."; a paragraph of real text.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "framework/log_capture.h"
#include "lib/widget/editbox.h"
#include "lib/widget/gridlayout.h"
#include "lib/widget/jsontable.h"
#include "lib/widget/listwidget.h"
#include "lib/widget/multibutton.h"
#include "lib/widget/paragraph.h"
#include "lib/widget/pathbar.h"
#include "lib/widget/screen.h"
#include "lib/widget/verifyprompt.h"
#include "lib/widget/wrappers.h"
#include "tests/widget/window_fixture.h"

namespace
{
using namespace VxVerifyPrompt;

// A picture of one colour, or none.
class SolidImage : public IvImageProviderInterface
{
public:
	SolidImage(unsigned w, unsigned h, uint8_t grey) : w(w), h(h), grey(grey) {}
	std::optional<iV_Image> GetImage() const override
	{
		// Only the width decides whether there is a picture: 0 x 0 gives none, while 4 x 0 gives
		// an image that holds no pixels. The prompt tests use the two to fail at different stages.
		if (w == 0)
		{
			return std::nullopt;
		}
		iV_Image image;
		image.allocate(w, h, 4, false);
		// Widening w before the product keeps the count from wrapping in unsigned arithmetic; each
		// pixel takes 4 bytes, the last of them opaque alpha.
		for (size_t i = 0; i < size_t(w) * h; ++i)
		{
			uint8_t *p = image.bmp_w() + 4 * i;
			p[0] = p[1] = p[2] = grey;
			p[3] = 255;
		}
		return image;
	}

private:
	unsigned w, h;
	uint8_t grey;
};

class PromptWindow : public WidgetWindowFixture
{
};

TEST_F(PromptWindow, ThePicturePromptTakesOneTypedAnswer)
{
	auto screen = W_SCREEN::make();
	CaptchaVerifyPromptData data;
	data.image = std::make_shared<SolidImage>(300, 80, 200);
	std::vector<std::string> answers;
	auto wrapper = makeCaptchaWidget(std::move(data), [&](VxString text) { answers.push_back(text.toUtf8()); });
	ASSERT_NE(wrapper, nullptr);
	screen->psForm->attach(wrapper);
	// At its ideal size the prompt has room for the whole 300-pixel picture, which is what makes
	// the scale below exactly 1.
	wrapper->setGeometry(20, 20, wrapper->idealWidth(), wrapper->idealHeight());
	auto prompt = std::static_pointer_cast<CaptchaPromptWidget>(wrapper->children().front());
	EXPECT_EQ(prompt->x(), 20) << "the frame's margin";
	EXPECT_EQ(prompt->scale(), 1.0) << "a picture that fits is never enlarged";
	W_EDITBOX &box = prompt->entry();
	// The box sits inside the prompt and its frame, so the click needs absolute coordinates. It
	// comes a frame before the text because an edit box reads text only while it is being edited.
	frame(screen, [&] { click(box.absolutePosX() + 5, box.absolutePosY() + 5); });
	frame(screen, [&] { text("7kq2"); });
	frame(screen, [&] { tap(SDL_SCANCODE_RETURN, SDLK_RETURN); });
	frame(screen, [] {});
	EXPECT_EQ(answers, std::vector<std::string>{"7kq2"});
	W_BUTTON &ok = prompt->button();
	// The answer has already gone out through Return, so this press tries to submit the same text
	// a second time.
	frame(screen, [&] { click(ok.absolutePosX() + 3, ok.absolutePosY() + 3); });
	EXPECT_EQ(answers.size(), 1u) << "one answer only";
	EXPECT_TRUE(prompt->isSubmitted());

	// A prompt smaller than its picture shrinks it; a picture that does not decode gives no widget.
	wrapper->setGeometry(20, 20, 200, wrapper->idealHeight());
	// The frame's margin of 20 on both sides leaves 200 - 2 * 20 = 160 pixels for a picture 300
	// wide.
	EXPECT_DOUBLE_EQ(prompt->scale(), 160.0 / 300.0);
	LogCapture log;
	CaptchaVerifyPromptData broken;
	broken.image = std::make_shared<SolidImage>(0, 0, 0);
	EXPECT_EQ(makeCaptchaWidget(std::move(broken), [](VxString) {}), nullptr);
	// Checked before the next prompt is made, since "Failed to load image" is also the beginning
	// of the message that one logs.
	EXPECT_TRUE(log.contains("Failed to load image") && log.contains("image.has_value()"));
	CaptchaVerifyPromptData empty;
	// Width 4 gets past the test in GetImage, so the image exists and the failure moves on to the
	// texture.
	empty.image = std::make_shared<SolidImage>(4, 0, 0);
	EXPECT_EQ(makeCaptchaWidget(std::move(empty), [](VxString) {}), nullptr);
	EXPECT_TRUE(log.contains("Failed to load image texture") && log.contains("pImageTexture != nullptr"))
	    << "a picture of no pixels fails where the texture is made";
}

TEST_F(PromptWindow, TheSlidePromptAnswersInPicturePixelsBySliderOrByDraggingTheTile)
{
	auto screen = W_SCREEN::make();
	// Builds fresh data for each prompt, so the sliding and the dragging one start from the same
	// tile position.
	const auto makeData = []
	{
		SlideVerifyPromptData data;
		data.image = std::make_shared<SolidImage>(400, 100, 90);
		data.tile = std::make_shared<SolidImage>(40, 40, 250);
		data.tileWidth = data.tileHeight = 40;
		data.tileX = 10;
		data.tileY = 30;
		return data;
	};
	std::vector<std::pair<unsigned, unsigned>> answers;
	// Both prompts report here, the tile's left and top edge in picture pixels; the list is
	// cleared between them.
	const auto answer = [&](unsigned x, unsigned y) { answers.emplace_back(x, y); };

	auto sliding = SlidePromptWidget::make(makeData(), false, answer);
	ASSERT_NE(sliding, nullptr);
	screen->psForm->attach(sliding);
	sliding->setGeometry(0, 0, 400, sliding->idealHeight());
	// The tile starts at 10 and is 40 wide, so it can travel 400 - 40 - 10 = 350 pixels before it
	// meets the right edge.
	EXPECT_EQ(sliding->slider()->numStops, 350) << "one stop a picture pixel";
	const auto &slider = sliding->slider();
	const int sy = slider->absolutePosY() + 10, sx = slider->absolutePosX();
	drag(screen, sx + 2, sy, sx + 150, sy);
	ASSERT_EQ(answers.size(), 1u);
	EXPECT_EQ(answers[0].second, 30u);
	// The slider counts from the tile's starting place, so tileX is added to its position; y stays
	// at tileY because the slider moves the tile sideways only.
	EXPECT_EQ(answers[0].first, 10u + slider->pos);
	// A loose bound on purpose of the check above: it shows that the knob really travelled,
	// without fixing the stop a 148-pixel drag ends on.
	EXPECT_GT(slider->pos, 100);
	EXPECT_FALSE(slider->isEnabled());
	// The first prompt stays attached to the form, so it is hidden to leave the mouse to the
	// second.
	sliding->hide();

	// Drag mode, the picture shrunk to half: a 10-pixel move is 20 picture pixels.
	answers.clear();
	auto dragging = SlidePromptWidget::make(makeData(), true, answer);
	screen->psForm->attach(dragging);
	dragging->setGeometry(0, 100, 200, dragging->idealHeight());
	ASSERT_DOUBLE_EQ(dragging->scale(), 0.5);
	const auto [ox, oy] = dragging->imageOrigin();
	// The picture's top left corner on the screen; the origin is relative to the prompt, so the
	// prompt's own position is added.
	const int left = dragging->absolutePosX() + ox, top = dragging->absolutePosY() + oy;
	// Beside the tile: nothing moves and nothing is answered.
	drag(screen, left + 150, top + 30, left + 170, top + 30);
	EXPECT_TRUE(answers.empty());
	// On the tile (picture 10..50 x 30..70 is screen 5..25 x 15..35).
	frame(screen, [&] { press(left + 10, top + 20); });
	// 10 screen pixels at scale 0.5 are 20 picture pixels, which takes the tile from x 10 to 30.
	frame(screen, [&] { move(left + 20, top + 20); });
	// Far below the picture, y stops where the tile's lower edge meets the picture's: 100 - 40 =
	// 60.
	frame(screen, [&] { move(left + 20, top + 1000); });
	frame(screen, [&] { release(left + 20, top + 1000); });
	ASSERT_EQ(answers.size(), 1u);
	EXPECT_EQ(answers[0], (std::pair<unsigned, unsigned>{30, 60})) << "moved by 20, clamped onto the picture";
}

TEST_F(WidgetWindowFixture, APathBarLeavesOutMiddleComponentsThatDoNotFit)
{
	auto screen = W_SCREEN::make();
	auto bar = PathBarWidget::make(".");
	screen->psForm->attach(bar);
	bar->setGeometry(10, 10, 600, 20);
	// Component 0 is the root and 3 the deepest; the checks below use these indices.
	bar->pushPathComponents({" $ ", "alpha", "beta", "gamma"});
	EXPECT_FALSE(bar->isEllipsisShown());
	EXPECT_EQ(bar->componentButton(1)->x(), bar->componentButton(0)->width() + widgTextWidth(".", iV_fonts(0)))
	    << "left-aligned after the root and a separator";
	// One pixel short of the ideal width is the smallest lack of room, and it must already bring
	// in the ellipsis.
	bar->setGeometry(10, 10, bar->idealWidth() - 1, 20);
	EXPECT_TRUE(bar->isEllipsisShown());
	EXPECT_FALSE(bar->componentButton(1)->visible());
	EXPECT_TRUE(bar->componentButton(3)->visible()) << "the deepest stays";
	// Starts at -1 so that a click that never arrives cannot pass for component 0.
	int clicked = -1;
	bar->onComponentClick = [&](PathBarWidget &, size_t index) { clicked = int(index); };
	const auto &last = bar->componentButton(3);
	frame(screen, [&] { click(last->absolutePosX() + 2, last->absolutePosY() + 2); });
	// The index counts all components, hidden ones included: "gamma" is still 3 although "alpha"
	// is not shown.
	EXPECT_EQ(clicked, 3);
}

TEST_F(WidgetWindowFixture, AParagraphBreaksRealTextIntoLinesAtItsWidth)
{
	auto screen = W_SCREEN::make();
	auto paragraph = std::make_shared<Paragraph>();
	screen->psForm->attach(paragraph);
	// The height of 1 is a placeholder; the layout sets the real one, which is compared with the
	// last line's offset below.
	paragraph->setGeometry(10, 10, 200, 1);
	paragraph->addText("The quick brown fox jumps over the lazy dog and keeps running");
	paragraph->setFontColor(pal_RGBA(255, 200, 0, 255));
	paragraph->addText(" مرحبا بالعالم");
	// Laying out directly makes the line offsets available without drawing a frame first.
	paragraph->updateLayout();
	const auto &offsets = paragraph->getLineOffsets();
	// Has to be an ASSERT, as offsets.back() below needs at least one line.
	ASSERT_GE(offsets.size(), 3u);
	EXPECT_GT(paragraph->height(), int(offsets.back())) << "the height ends with the last line";
	EXPECT_EQ(paragraph->getScrollSnapOffsets(), std::vector<uint32_t>(offsets.begin(), offsets.end()));
	for (const auto &child : paragraph->children())
	{
		// Child positions are relative to the paragraph, so the limit is 200 and not 210. One
		// space more is allowed for a blank that ends a line.
		EXPECT_LE(child->geometry().x1, 200 + widgTextWidth(" ", iV_fonts(0))) << "lines fit the width";
	}
	frame(screen, [] {});
}

// The second gallery: the container, chooser, text and data widgets, each checked for drawing in its rectangle.
TEST_F(WidgetWindowFixture, TheSecondGalleryFrameShowsTheNewerWidgetKinds)
{
	auto screen = W_SCREEN::make();
	std::vector<std::pair<std::string, std::shared_ptr<WIDGET>>> shown;
	// Attaches a widget, gives it its rectangle and remembers it for the drawing check at the end.
	// The widget is kept rather than the rectangle, because a layout may change its size
	// afterwards.
	const auto place = [&](const std::string &what, const std::shared_ptr<WIDGET> &widget, int x, int y, int w, int h)
	{
		screen->psForm->attach(widget);
		widget->setGeometry(x, y, w, h);
		shown.emplace_back(what, widget);
	};

	auto tabs = ListTabWidget::make();
	TabSelectionStyle style;
	style.tabSize = VxSize{24, 16};
	style.gap = 3;
	tabs->tabs->addStyle(style);
	tabs->tabs->setHeight(16);
	tabs->setTitle("Pages");
	tabs->setChildSize(40, 30);
	for (int i = 0; i < 10; ++i)
	{
		auto b = std::make_shared<W_BUTTON>();
		b->setString(VxString::fromUtf8(std::to_string(i)));
		tabs->addWidgetToLayout(b);
	}
	place("tabs", tabs, 10, 10, 200, 56);
	// Ten buttons of 40 x 30 cannot share one page: 200 x 56 has room for a single row of five at
	// most. So there is a second page to turn to.
	tabs->setCurrentPage(1);

	auto chooser = std::make_shared<MultichoiceWidget>(1);
	chooser->setLabel("Difficulty");
	for (int v = 0; v < 3; ++v)
	{
		chooser->addButton(v, VxPanelTabButton::make(v == 0 ? "Easy" : v == 1 ? "Normal" : "Hard"));
	}
	place("chooser", chooser, 220, 10, 320, 30);

	auto paragraph = std::make_shared<Paragraph>();
	// A colour applies to the text added after it, so it is set before each run.
	paragraph->setFontColor(pal_RGBA(230, 230, 230, 255));
	paragraph->addText("A paragraph wraps its words at its width; ");
	paragraph->setFontColor(pal_RGBA(255, 190, 0, 255));
	paragraph->addText("styled runs keep their colour, ");
	paragraph->setFontColor(pal_RGBA(120, 200, 255, 255));
	paragraph->addText("日本語 and مرحبا بالعالم too.");
	place("paragraph", paragraph, 10, 80, 300, 1);

	auto grid = std::make_shared<GridLayout>();
	for (int c = 0; c < 3; ++c)
	{
		auto b = std::make_shared<W_BUTTON>();
		b->setString(VxString::fromUtf8("Cell " + std::to_string(c)));
		b->setGeometry(0, 0, 70, 24);
		grid->place({unsigned(c)}, {0}, Margin{2, 2, 2, 2}.wrap(b));
	}
	auto wide = std::make_shared<W_BUTTON>();
	wide->setString("Spanning two columns");
	wide->setGeometry(0, 0, 150, 24);
	// Starts at column 0 and spans two, leaving the third column of this row empty. With margins
	// the upper row needs 3 * (70 + 4) = 222 of the grid's 300 pixels.
	grid->place({0, 2}, {1}, Margin{2, 2, 2, 2}.wrap(wide));
	place("grid", grid, 330, 60, 300, 60);

	auto bar = PathBarWidget::make(".");
	bar->pushPathComponents({" $ ", "players", "[2]", "units"});
	place("path bar", bar, 10, 170, 300, 18);

	auto json = JSONTableWidget::make("Game state");
	place("JSON table", json, 330, 140, 300, 160);
	// An ordered_json keeps the keys as written, where the plain json type would sort them. The
	// sample mixes an array of objects with a number, a boolean and a null.
	json->updateData(nlohmann::ordered_json::parse(
		R"({"players":[{"id":0,"name":"Ada"},{"id":1,"name":"Bo"}],"turn":12,"paused":false,"note":null})"));
	json->setUpdateButtonFunc([](JSONTableWidget &) {}, 3000);

	auto progress = std::make_shared<W_BUTTON>();
	progress->setString("Progress");
	W_BUTTON::ProgressBorder border;
	border.fixedProgress = 0.6f;
	border.insetLeft = border.insetTop = border.insetRight = border.insetBottom = 1;
	progress->setProgressBorder(border, pal_RGBA(100, 255, 100, 255));
	place("progress border", progress, 10, 200, 120, 28);
	// Without an interval: one that repeats runs for ever, one that does not is drawn whole once and goes.
	auto running = std::make_shared<W_BUTTON>(), once = std::make_shared<W_BUTTON>();
	W_BUTTON::ProgressBorder endless;
	endless.repeats = true;
	running->setProgressBorder(endless);
	once->setProgressBorder(W_BUTTON::ProgressBorder{});
	// These two share one rectangle and are not put in the list of shown widgets: only the state
	// of their borders is checked, not their pixels.
	for (const auto &b : {running, once})
	{
		b->setGeometry(140, 200, 20, 20);
		screen->psForm->attach(b);
	}

	SlideVerifyPromptData data;
	data.image = std::make_shared<SolidImage>(240, 80, 70);
	data.tile = std::make_shared<SolidImage>(30, 30, 230);
	data.tileWidth = data.tileHeight = 30;
	data.tileX = 20;
	data.tileY = 25;
	auto prompt = makeSlideWidget(std::move(data), false, [](unsigned, unsigned) {});
	// Must stop the test here on failure, since the next line asks the prompt for its ideal size.
	ASSERT_NE(prompt, nullptr);
	place("slide prompt", prompt, 10, 240, prompt->idealWidth(), prompt->idealHeight());

	// The one-time border goes away by being drawn, so the two checks below hold only after this
	// frame.
	frame(screen, [] {});
	EXPECT_TRUE(running->getProgressBorder().has_value());
	EXPECT_FALSE(once->getProgressBorder().has_value());
	auto shot = readBack(screen, "gallery2");
	ASSERT_NE(shot, nullptr);
	if (const char *keep = getenv("VX_KEEP_GALLERY2"))
	{
		// Replaces an earlier copy; this form of copy_file throws if the copy fails.
		std::filesystem::copy_file(lastShotPath, keep, std::filesystem::copy_options::overwrite_existing);
	}
	for (const auto &[what, widget] : shown)
	{
		// The picture covers the whole window, so the rectangle is taken in absolute coordinates,
		// and only now that every layout has settled.
		const int x0 = widget->absolutePosX(), y0 = widget->absolutePosY();
		const int drawn = drawnPixels(*shot, VxRect{x0, y0, x0 + widget->width(), y0 + widget->height()});
		// One pixel in 40 is enough: the path bar, 300 x 18, needs more than 135. A widget of no
		// size fails, as 0 is not greater than 0.
		EXPECT_GT(drawn, widget->width() * widget->height() / 40) << what;
	}
}
} // namespace

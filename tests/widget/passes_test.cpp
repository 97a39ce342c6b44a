// The run pass driven by synthetic window-system events (headless): clicks reach the widget under the mouse once,
// overlays shield the screen below in z-order, drags follow the mouse, and removals and tasks wait for the pass end.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "framework/log_capture.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/screen.h"
#include "lib/widget/slider.h"
#include "tests/widget/widget_fixture.h"

namespace
{
class WidgetPass : public WidgetInputFixture
{
};

TEST_F(WidgetPass, AButtonClicksOncePerPressAndReleaseOverItAndNotWhenPressedOutside)
{
	auto screen = W_SCREEN::make();
	auto form = std::make_shared<W_FORM>();
	form->setGeometry(100, 100, 200, 100);
	screen->psForm->attach(form);
	auto button = addButton(form, 7, 10, 10, 80, 20); // screen 110..190 x 110..130
	int clicks = 0;
	button->addOnClickHandler([&](W_BUTTON &) { ++clicks; });

	EXPECT_TRUE(frame(screen, [&] { click(150, 120); }).size() == 1);
	EXPECT_EQ(clicks, 1);
	EXPECT_TRUE(frame(screen, [&] { move(150, 120); }).empty()) << "hovering is not a click";

	// Pressed outside, released over it: no click.
	frame(screen, [&] { press(20, 20); });
	frame(screen, [&] { release(150, 120); });
	// Pressed over it, moved off and released outside: no click either.
	frame(screen, [&] { press(150, 120); });
	frame(screen, [&] { move(400, 400); });
	frame(screen, [&] { release(400, 400); });
	EXPECT_EQ(clicks, 1);

	button->setState(WBUT_DISABLED);
	frame(screen, [&] { click(150, 120); });
	EXPECT_EQ(clicks, 1) << "a disabled button ignores clicks";
	button->setState(WBUT_CLICKLOCK);
	const auto &returned = frame(screen, [&] { click(150, 120); });
	ASSERT_EQ(returned.size(), 1u);
	EXPECT_EQ(returned[0]->id, 7u);
	EXPECT_EQ(clicks, 2);
	button->setState(WBUT_LOCK);
	frame(screen, [&] { click(150, 120); });
	EXPECT_EQ(clicks, 2);

	button->setState(0);
	frame(screen, [&] { click(150, 120, SDL_BUTTON_RIGHT); });
	EXPECT_EQ(clicks, 2) << "the secondary key clicks only with WBUT_ACCEPT_SECONDARY";
	button->style |= WBUT_ACCEPT_SECONDARY;
	frame(screen, [&] { click(150, 120, SDL_BUTTON_RIGHT); });
	EXPECT_EQ(clicks, 3);
	EXPECT_EQ(button->getOnClickButtonPressed(), WKEY_NONE);
}

// The screen holding the mouse highlight is the one whose widget is under the mouse now: a screen whose widget had
// it before an overlay came over it holds it no longer.
TEST_F(WidgetPass, TheHighlightBelongsToTheScreenOfTheWidgetUnderTheMouse)
{
	auto screen = W_SCREEN::make();
	addButton(screen->psForm, 1, 0, 0, 100, 100);
	frame(screen, [&] { move(50, 50); });
	EXPECT_TRUE(widgScreenHasHighlight(screen));
	auto overlay = W_SCREEN::make();
	addButton(overlay->psForm, 2, 0, 0, 100, 100);
	widgRegisterOverlayScreen(overlay, 10);
	frame(screen, [&] { move(51, 51); });
	EXPECT_FALSE(widgScreenHasHighlight(screen));
	EXPECT_TRUE(widgScreenHasHighlight(overlay));
	EXPECT_FALSE(widgScreenHasHighlight(nullptr));
	widgUnregisterOverlayScreen(overlay);
	EXPECT_TRUE(widgScreenHasHighlight(overlay)) << "a closed overlay stays under the pointer until the next pass";
	EXPECT_TRUE(isMouseOverScreenOverlayChild(50, 50));
	frame(screen, [&] { move(50, 50); });
	EXPECT_TRUE(widgScreenHasHighlight(screen));
	EXPECT_FALSE(widgScreenHasHighlight(overlay));
}

// A game's interface closes with the pointer over its background: the screen goes with its widgets, and the next
// game's world takes the pointer as over no widget before its first pass.
TEST_F(WidgetPass, AClosedScreenUnderThePointerGoesAndLeavesThePointerOverNoWidget)
{
	auto screen = W_SCREEN::make();
	addButton(screen->psForm, 1, 0, 0, 100, 100);
	frame(screen, [&] { move(300, 300); }); // beside the button: over the screen's own form
	ASSERT_TRUE(widgScreenHasHighlight(screen));
	const std::weak_ptr<W_SCREEN> closed = screen;
	screen.reset();
	EXPECT_TRUE(closed.expired()) << "the closed screen is kept alive";
	auto next = W_SCREEN::make();
	EXPECT_FALSE(widgMouseOverNonRootWidget(next));
	EXPECT_FALSE(isMouseOverScreenOverlayChild(300, 300));
}

TEST_F(WidgetPass, OverlaysTakeTheMouseInZOrderAndShieldTheScreenBelow)
{
	auto screen = W_SCREEN::make();
	std::vector<uint32_t> clicked;
	const auto probe = [&](const std::shared_ptr<WIDGET> &form, uint32_t id)
	{ addButton(form, id, 0, 0, 100, 100)->addOnClickHandler([&clicked](W_BUTTON &b) { clicked.push_back(b.id); }); };
	probe(screen->psForm, 1);
	const auto overlayAt = [&](uint16_t z, uint32_t id)
	{
		auto overlay = W_SCREEN::make();
		probe(overlay->psForm, id);
		widgRegisterOverlayScreen(overlay, z);
		return overlay;
	};
	auto low = overlayAt(10, 10), high = overlayAt(20, 20);
	EXPECT_TRUE(frame(screen, [&] { click(50, 50); }).empty()) << "an overlay's button reports to its own screen";
	auto same = overlayAt(20, 21); // registered after the other z-order 20 overlay: offered the mouse later
	frame(screen, [&] { click(50, 50); });
	EXPECT_EQ(clicked, (std::vector<uint32_t>{20, 20}));

	// An overlay's root form takes every press that none of its children takes, wherever it is.
	int outside = 0;
	auto modal = W_SCREEN::make(W_FULLSCREENOVERLAY_CLICKFORM::make());
	static_cast<W_FULLSCREENOVERLAY_CLICKFORM *>(modal->psForm.get())->onClick = [&] { ++outside; };
	widgRegisterOverlayScreen(modal, 30);
	frame(screen, [&] { click(300, 300); });
	frame(screen, [&] { click(50, 50); });
	EXPECT_EQ(outside, 2);
	EXPECT_EQ(clicked.size(), 2u);

	// Unregistering takes effect at the next fixed point; re-registering in the same pass keeps it, with a note.
	widgUnregisterOverlayScreen(modal);
	EXPECT_TRUE(widgIsRegisteredOverlayScreen(modal));
	{
		LogCapture log;
		debug_enable_switch("vx");
		widgRegisterOverlayScreen(modal, 30);
		EXPECT_TRUE(log.contains("Overlay was queued for deletion, but is being re-added"));
	}
	frame(screen, [] {});
	EXPECT_TRUE(widgIsRegisteredOverlayScreen(modal));
	for (const auto &overlay : {modal, low, high, same})
	{
		widgUnregisterOverlayScreen(overlay);
	}
	const auto &returned = frame(screen, [&] { click(50, 50); });
	EXPECT_FALSE(widgIsRegisteredOverlayScreen(modal));
	ASSERT_EQ(returned.size(), 1u);
	EXPECT_EQ(returned[0]->id, 1u) << "with the overlays gone the screen gets the click";

	const size_t before = []
	{
		size_t n = 0;
		widgForEachOverlayScreen(
		    [&](auto &, uint16_t)
		    {
			    ++n;
			    return true;
		    });
		return n;
	}();
	widgRegisterOverlayScreen(W_SCREEN::make(), 65532); // the spectator layer, for spectators only
	size_t after = 0;
	widgForEachOverlayScreen(
	    [&](auto &, uint16_t)
	    {
		    ++after;
		    return true;
	    });
	EXPECT_EQ(after, before);
}

// Records the mouse events it is given, in parent coordinates.
class DragProbe : public WIDGET
{
public:
	bool capturesMouseDrag(WIDGET_KEY) override { return true; }
	void clicked(W_CONTEXT *context, WIDGET_KEY) override { events.push_back("click " + at(context)); }
	void mouseDragged(WIDGET_KEY, W_CONTEXT *start, W_CONTEXT *current) override
	{
		events.push_back("drag " + at(start) + " -> " + at(current));
	}
	void released(W_CONTEXT *context, WIDGET_KEY) override
	{
		events.push_back("release " + at(context));
		if (removeOnRelease)
		{
			deleteLater();
		}
	}
	static std::string at(const W_CONTEXT *c) { return std::to_string(c->mx) + "," + std::to_string(c->my); }
	std::vector<std::string> events;
	bool removeOnRelease = false;
};

TEST_F(WidgetPass, ADragReportsEveryMoveRelativeToTheParentAndEndsWithTheRelease)
{
	auto screen = W_SCREEN::make();
	auto form = std::make_shared<W_FORM>();
	form->setGeometry(50, 50, 300, 300);
	screen->psForm->attach(form);
	auto probe = std::make_shared<DragProbe>();
	probe->setGeometry(10, 10, 50, 50);
	form->attach(probe);
	frame(screen, [&] { press(70, 70); });
	frame(screen, [&] { move(90, 75); });
	frame(screen, [] {});                   // no move: nothing
	frame(screen, [&] { move(200, 200); }); // the drag follows outside the widget
	probe->removeOnRelease = true;
	frame(screen,
	      [&]
	      {
		      move(210, 200);
		      release(210, 200);
	      });
	const std::vector<std::string> expected{"click 20,20", "drag 20,20 -> 40,25", "drag 20,20 -> 150,150",
	                                        "drag 20,20 -> 160,150", "release 160,150"};
	EXPECT_EQ(probe->events, expected);
	EXPECT_EQ(probe->parent(), nullptr) << "deleteLater from the release removes it at the end of the pass";
}

TEST_F(WidgetPass, ASliderFollowsADragAlongItsAxisAndReportsOnceWhenLetGo)
{
	auto screen = W_SCREEN::make();
	W_SLDINIT init;
	init.id = 5;
	init.x = 100;
	init.y = 100;
	init.width = 100;
	init.height = 10;
	init.barSize = 20;
	init.numStops = 10;
	W_SLIDER *slider = widgAddSlider(screen, &init);
	ASSERT_NE(slider, nullptr);
	std::vector<int> changes;
	slider->addOnChange([&](W_SLIDER &s) { changes.push_back(s.pos); });
	EXPECT_TRUE(frame(screen, [&] { press(150, 105); }).empty()); // c = 50: stop 5
	frame(screen, [&] { move(154, 300); });                       // off the axis: c = 54, stop 6
	frame(screen, [&] { move(400, 105); });                       // past the end: 10
	EXPECT_EQ(frame(screen, [&] { release(400, 105); }).size(), 1u) << "reported once when let go";
	EXPECT_TRUE(frame(screen, [] {}).empty());
	EXPECT_EQ(changes, (std::vector<int>{5, 6, 10}));
	EXPECT_EQ(slider->pos, 10);
	EXPECT_EQ(frame(screen, [&] { click(110, 105); }).size(), 1u);
	EXPECT_EQ(slider->pos, 0);
	EXPECT_EQ(frame(screen, [&] { click(110, 105); }).size(), 1u) << "reported even when the stop did not change";
	EXPECT_EQ(changes.size(), 4u);
}

TEST_F(WidgetPass, TasksAndRemovalsWaitForTheEndOfThePassAndClicksPassThroughTransparentChildren)
{
	auto screen = W_SCREEN::make();
	auto button = addButton(screen->psForm, 3, 0, 0, 100, 40);
	W_LABINIT labelInit;
	labelInit.width = 50;
	labelInit.height = 20;
	auto label = std::make_shared<W_LABEL>(&labelInit);
	label->setTransparentToClicks(true);
	button->attach(label);
	std::vector<int> order;
	button->addOnClickHandler(
	    [&](W_BUTTON &b)
	    {
		    order.push_back(1);
		    widgDeferTask(
		        [&]
		        {
			        order.push_back(3);
			        widgDeferTask([&] { order.push_back(4); }); // waits one more pass
		        });
		    b.deleteLater();
		    EXPECT_NE(b.parent(), nullptr) << "still in the tree during the pass";
		    order.push_back(2);
	    });
	const auto &returned = frame(screen, [&] { click(10, 10); }); // on the label inside the button
	ASSERT_EQ(returned.size(), 1u);
	EXPECT_EQ(returned[0]->id, 3u);
	EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
	EXPECT_EQ(widgGetFromID(screen, 3), nullptr);
	frame(screen, [] {});
	EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));

	LogCapture log;
	auto twice = std::make_shared<WIDGET>();
	screen->psForm->attach(twice);
	twice->deleteLater();
	twice->deleteLater();
	EXPECT_TRUE(log.contains("Called deleteLater() twice on the same widget."));
	screen->psForm->attach(twice);
	EXPECT_TRUE(log.contains("Bad attach."));
	frame(screen, [] {});
	EXPECT_EQ(twice->parent(), nullptr);
}

// An overlay whose root form is hidden (a frame over a game that keeps running) still runs its children, which take
// their clicks; the root form itself takes none, so a click beside them reaches the screen below.
TEST_F(WidgetPass, AHiddenOverlayRootLetsClicksBesideItsChildrenThroughToTheScreenBelow)
{
	auto screen = W_SCREEN::make();
	std::vector<uint32_t> clicked;
	const auto probe = [&](const std::shared_ptr<WIDGET> &form, uint32_t id)
	{ addButton(form, id, 0, 0, 100, 100)->addOnClickHandler([&clicked](W_BUTTON &b) { clicked.push_back(b.id); }); };
	probe(screen->psForm, 1);
	auto overlay = W_SCREEN::make();
	auto frameForm = std::make_shared<W_FORM>();
	frameForm->setGeometry(0, 0, 200, 200);
	overlay->psForm->attach(frameForm);
	probe(frameForm, 2);
	widgRegisterOverlayScreen(overlay, 10);

	overlay->psForm->hide();
	frame(screen, [&] { click(50, 50); });
	frame(screen, [&] { click(300, 300); }); // beside every child: nothing there, and the root takes nothing
	EXPECT_EQ(clicked, (std::vector<uint32_t>{2}));
	frameForm->hide(); // a hidden form's children are passed over
	frame(screen, [&] { click(50, 50); });
	EXPECT_EQ(clicked, (std::vector<uint32_t>{2, 1}));
	overlay->psForm->show();
	frame(screen, [&] { click(50, 50); });
	EXPECT_EQ(clicked, (std::vector<uint32_t>{2, 1})) << "a shown root form takes what its children do not";
	widgUnregisterOverlayScreen(overlay);
}

TEST_F(WidgetPass, TheMouseTargetIsTheTopmostVisibleChildThatIsNotTransparentToTheMouse)
{
	auto root = std::make_shared<W_FORM>();
	root->setGeometry(0, 0, 200, 200);
	auto under = std::make_shared<WIDGET>(), over = std::make_shared<WIDGET>(), back = std::make_shared<WIDGET>();
	for (const auto &w : {under, over, back})
	{
		w->setGeometry(10, 10, 50, 50);
	}
	root->attach(under);
	root->attach(over);
	root->attach(back, WIDGET::ChildZPos::Back);
	EXPECT_EQ(root->children().front(), back);
	W_CONTEXT context{0, 0, 20, 20};
	EXPECT_EQ(root->findMouseTargetRecursive(&context, WKEY_NONE, true), over);
	over->setTransparentToMouse(true);
	EXPECT_EQ(root->findMouseTargetRecursive(&context, WKEY_NONE, true), under);
	under->hide();
	EXPECT_EQ(root->findMouseTargetRecursive(&context, WKEY_NONE, true), back);

	WidgetGraphicsContext gc;
	const auto clipped = gc.translatedBy(5, 5).clippedBy(VxRect{0, 0, 30, 30});
	EXPECT_TRUE(clipped.clipContains(VxRect{0, 0, 30, 30}));
	EXPECT_FALSE(clipped.clipContains(VxRect{0, 0, 31, 30}));
	VxRect out;
	EXPECT_TRUE(clipped.clipIntersects(VxRect{20, 20, 60, 60}, &out));
	EXPECT_EQ(out, (VxRect{25, 25, 35, 35}));
	EXPECT_FALSE(clipped.clipIntersects(VxRect{30, 0, 40, 10}));
}
} // namespace

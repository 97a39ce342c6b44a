// The defaults, graphics and controls pages and their parts: colour swatches that mirror the owner's colour, the hosting step lists with
// the stored value as an extra choice, and choices on the page reaching the settings and the pending game.
#include "tests/src/titleui/titlefixture.h"

#include "lib/ivis_opengl/gfx_api.h"
#include "lib/netplay/netsettings.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/widget/paragraph.h"
#include "src/hci/hcisettings.h"
#include "src/hci/multibutton.h"
#include "src/multiplay/multiplay.h"
#include "src/titleui/options/controlsoptions.h"
#include "src/titleui/options/hostingchoices.h"
#include "src/titleui/options/optionsforms.h"
#include "src/titleui/options/playercolourselector.h"
#include "src/titleui/widgets/optionsform.h"

#include <SDL3/SDL.h>

#include <optional>

namespace
{
std::vector<bool> locked(const PlayerColorOptionsSelector &selector)
{
	std::vector<bool> states;
	for (const auto &swatch : selector.swatches())
		states.push_back((swatch->getState() & WBUT_LOCK) != 0);
	return states;
}

template <typename T> std::vector<std::string> labels(const OptionChoices<T> &choices)
{
	std::vector<std::string> result;
	for (const auto &choice : choices.choices)
		result.push_back(choice.displayName);
	return result;
}
} // namespace

// The locked swatch is always the owner's colour; a refused or repeated pick changes nothing and tells no one.
TEST(PlayerColourSelector, MirrorsTheOwnersColour)
{
	std::optional<unsigned> stored = 9;
	int selects = 0, changes = 0;
	auto selector = PlayerColorOptionsSelector::make([&] { return stored; },
	                                                 [&](std::optional<unsigned> colour) {
		                                                 ++selects;
		                                                 if (!colour)
			                                                 return false;
		                                                 stored = colour;
		                                                 return true;
	                                                 });
	selector->addOnChangeHandler([&](WIDGET &) { ++changes; });
	selector->addColor(std::nullopt);
	for (unsigned c : {0u, 4u, 5u})
		selector->addColor(c);
	EXPECT_EQ(locked(*selector), (std::vector<bool>{false, false, false, false})) << "9 has no swatch";
	EXPECT_EQ(selector->swatches().front()->doHighlight, 1) << "a swatch lights up under the mouse";
	selector->handleColorPressed(4u);
	EXPECT_EQ(stored, 4u);
	EXPECT_EQ(locked(*selector), (std::vector<bool>{false, false, true, false}));
	selector->handleColorPressed(4u);
	selector->handleColorPressed(std::nullopt);
	EXPECT_EQ(selects, 2) << "the locked colour is not selected again";
	EXPECT_EQ(changes, 1);
	EXPECT_EQ(locked(*selector), (std::vector<bool>{false, false, true, false})) << "a refused colour";
	stored = std::nullopt;
	selector->update(false);
	EXPECT_EQ(locked(*selector), (std::vector<bool>{true, false, false, false}));
}

// Off, the steps, and a stored value that is no step as the current last choice.
TEST(HostingChoices, StoredValueIsAlwaysShown)
{
	vex_setInactivityMinutesMP(15);
	auto inactivity = makeInactivityTimeoutOptionsDropdownPopulateFunc()();
	ASSERT_EQ(inactivity.choices.size(), 9u);
	EXPECT_EQ(inactivity.currentIdx, 8u);
	EXPECT_EQ(inactivity.choices.back().displayName, "15 minutes");
	vex_setInactivityMinutesMP(0);
	EXPECT_EQ(makeInactivityTimeoutOptionsDropdownPopulateFunc()().currentIdx, 0u);

	vex_setHostAutoLagKickSeconds(90);
	auto lag = makeLagKickOptionsDropdownPopulateFunc()();
	EXPECT_EQ(labels(lag), (std::vector<std::string>{"Off", "60 seconds", "90 seconds", "120 seconds"}));
	EXPECT_EQ(lag.currentIdx, 2u);

	vex_setGameTimeLimitMinutesMP(105);
	auto limit = makeGameTimeLimitOptionsDropdownPopulateFunc()();
	ASSERT_EQ(limit.choices.size(), 12u);
	EXPECT_EQ(limit.choices[limit.currentIdx].displayName, "105 minutes");
	EXPECT_EQ(limit.choices[8].displayName, "2.25 hours");
	EXPECT_EQ(limit.choices[9].displayName, "2.5 hours");
	vex_setGameTimeLimitMinutesMP(0);
}

// A pick on the page stores the setting; the time limit also reaches the pending game, the leave mode does not.
TEST_F(TitleFixture, DefaultsPageAppliesChoices)
{
	auto form = makeDefaultsOptionsForm();
	auto dropdown = [&](const char *id) { return form->valueWidget(id); };
	auto leave = std::dynamic_pointer_cast<OptionsDropdown<PLAYER_LEAVE_MODE>>(dropdown("defaults.hosting.onPlayerLeave"));
	ASSERT_NE(leave, nullptr);
	game.playerLeaveMode = PLAYER_LEAVE_MODE::SPLIT_WITH_TEAM;
	leave->pick(1);
	EXPECT_EQ(vex_getPlayerLeaveModeMP(), 0);
	EXPECT_EQ(game.playerLeaveMode, PLAYER_LEAVE_MODE::SPLIT_WITH_TEAM) << "the pending game keeps its mode";

	auto limit = std::dynamic_pointer_cast<OptionsDropdown<unsigned>>(dropdown("defaults.hosting.gameTimeLimit"));
	ASSERT_NE(limit, nullptr);
	limit->pick(5); // 90 minutes
	EXPECT_EQ(vex_getGameTimeLimitMinutesMP(), 90u);
	EXPECT_EQ(game.gameTimeLimitMinutes, 90u);

	auto ipv6 = std::dynamic_pointer_cast<OptionsDropdown<bool>>(dropdown("defaults.lobby.enableipv6"));
	ASSERT_NE(ipv6, nullptr);
	const bool prefer = NETgetPreferIPv6();
	ipv6->pick(0);
	EXPECT_TRUE(vex_getLobbyDisableIPv6());
	EXPECT_EQ(NETgetPreferIPv6(), prefer) << "turning IPv6 off keeps the stored preference";
	ipv6->pick(1);
	EXPECT_FALSE(vex_getLobbyDisableIPv6());

	auto sp = std::dynamic_pointer_cast<PlayerColorOptionsSelector>(dropdown("defaults.campaign.unitColor"));
	ASSERT_NE(sp, nullptr);
	sp->handleColorPressed(4u);
	EXPECT_EQ(vex_getSPcolor(), 4);
	auto mp = std::dynamic_pointer_cast<PlayerColorOptionsSelector>(dropdown("defaults.multiplayer.unitColor"));
	ASSERT_NE(mp, nullptr);
	mp->handleColorPressed(3u);
	EXPECT_EQ(vex_getMPcolour(), 3);
	mp->handleColorPressed(std::nullopt);
	EXPECT_EQ(vex_getMPcolour(), -1);
	vex_setGameTimeLimitMinutesMP(0);
	game.gameTimeLimitMinutes = 0;
}

// Stored values that are none of the fixed choices: a custom choice (signed for the LOD bias), the antialiasing
// sample count as its own choice, and an invalid vertical sync shown as "On".
TEST_F(TitleFixture, GraphicsPageShowsStoredValues)
{
	vex_setLODDistanceBias(-20);
	vex_setAntialiasing(16);
	vex_setVsync(2);
	auto form = makeGraphicsOptionsForm();
	auto lod = std::dynamic_pointer_cast<OptionsDropdown<int>>(form->valueWidget("gfx.lodDistance"));
	ASSERT_NE(lod, nullptr);
	EXPECT_EQ(labels(lod->choices()), (std::vector<std::string>{"Default", "High", "(Custom: -20)"}));
	EXPECT_EQ(lod->choices().currentIdx, 2u);
	auto aa = std::dynamic_pointer_cast<OptionsDropdown<int>>(form->valueWidget("gfx.antialiasing"));
	ASSERT_NE(aa, nullptr);
	EXPECT_EQ(aa->choices().choices.back().displayName, "16x");
	EXPECT_EQ(aa->choices().currentIdx, aa->choices().choices.size() - 1);
	auto vsync = std::dynamic_pointer_cast<OptionsDropdown<gfx_api::context::swap_interval_mode>>(
	    form->valueWidget("gfx.vsync"));
	ASSERT_NE(vsync, nullptr);
	EXPECT_EQ(vsync->choices().currentIdx, 1u);
	EXPECT_EQ(vex_getVsync(), 2) << "the stored value stays";
	for (const char *id : {"gfx.terrainAppearance", "gfx.terrainShadingQuality", "gfx.drawShadowsTerrain",
	                       "gfx.shadowResolution", "gfx.shadowFiltering", "gfx.pointLights", "gfx.textureSizeLimit",
	                       "gfx.backend"})
		EXPECT_NE(form->valueWidget(id), nullptr) << id;
	vex_setLODDistanceBias(0);
	vex_setAntialiasing(0);
	vex_setVsync(1);
}

// The camera mouse buttons follow right-click orders and each other through the form's refresh; the right button is
// offered but cannot be picked while right-click gives orders; a stored cursor size that is no step is shown as is.
TEST_F(TitleFixture, ControlsPageMouseButtonsFollowEachOther)
{
	const bool rightClick = getRightClickOrders();
	const auto rotate0 = getRotateCameraButton(), pan0 = getPanCameraButton();
	const unsigned cursorScale = vex_getCursorScale();
	setRightClickOrders(false);
	ASSERT_TRUE(setRotateCameraButton(MOUSE_RMB));
	ASSERT_TRUE(setPanCameraButton(MOUSE_MMB));
	vex_setCursorScale(110);
	auto form = makeControlsOptionsForm();
	using Button = std::optional<MOUSE_KEY_CODE>;
	auto rotate = std::dynamic_pointer_cast<OptionsDropdown<Button>>(form->valueWidget("controls.mouse.rotateCamera"));
	auto pan = std::dynamic_pointer_cast<OptionsDropdown<Button>>(form->valueWidget("controls.mouse.panCamera"));
	auto orders = std::dynamic_pointer_cast<OptionsDropdown<bool>>(form->valueWidget("controls.mouse.rightClickOrders"));
	auto size = std::dynamic_pointer_cast<OptionsDropdown<unsigned>>(form->valueWidget("controls.mouse.cursorSize"));
	ASSERT_TRUE(rotate && pan && orders && size);
	EXPECT_EQ(labels(rotate->choices()), (std::vector<std::string>{"Disabled", "Mouse Middle", "Mouse Right"}));
	EXPECT_EQ(labels(pan->choices()), (std::vector<std::string>{"Edge Scrolling", "Mouse Middle", "Mouse Right"}));
	EXPECT_EQ(rotate->choices().currentIdx, 2u);
	EXPECT_FALSE(rotate->choices().choices[2].disabled);

	orders->pick(1);
	EXPECT_TRUE(getRightClickOrders());
	EXPECT_EQ(getRotateCameraButton(), Button(MOUSE_MMB)) << "rotation moves off the right button";
	EXPECT_EQ(getPanCameraButton(), std::nullopt);
	EXPECT_EQ(rotate->choices().currentIdx, 1u);
	EXPECT_EQ(pan->choices().currentIdx, 0u);
	EXPECT_TRUE(pan->choices().choices[2].disabled);
	pan->pick(2);
	EXPECT_EQ(getPanCameraButton(), std::nullopt) << "the right button gives orders";
	EXPECT_TRUE(reverseRotationAvailabilityCondition(OptionInfo("", "", "")).available);

	pan->pick(1);
	EXPECT_EQ(getPanCameraButton(), Button(MOUSE_MMB));
	EXPECT_EQ(getRotateCameraButton(), std::nullopt) << "one button does not both pan and rotate";
	EXPECT_EQ(rotate->choices().currentIdx, 0u);
	EXPECT_FALSE(reverseRotationAvailabilityCondition(OptionInfo("", "", "")).available);

	EXPECT_EQ(labels(size->choices()), (std::vector<std::string>{"100%", "125%", "150%", "200%", "(110%)"}));
	EXPECT_EQ(size->choices().currentIdx, 4u);
	size->pick(1);
	EXPECT_EQ(vex_getCursorScale(), 110u) << "no window to build cursors in: refused";

	vex_setCursorScale(cursorScale);
	setRightClickOrders(rightClick);
	setPanCameraButton(std::nullopt);
	setRotateCameraButton(rotate0);
	setPanCameraButton(pan0);
}

namespace
{
// A strip of six tabs 80 pixels wide (untitled: the tab padding is the width) in a 300-pixel window, so the
// content (28 + 480 + 28) scrolls by up to 236 pixels.
struct TabStrip
{
	std::shared_ptr<W_SCREEN> screen = W_SCREEN::make();
	size_t chosen = 0;
	std::shared_ptr<HorizontalButtonsWidget> strip;

	explicit TabStrip(int width)
	{
		strip = HorizontalButtonsWidget::make([this](const std::string &) { ++chosen; }, font_regular, true, 40, 5);
		for (int i = 0; i < 6; ++i)
			strip->addButton("");
		screen->psForm->attach(strip);
		strip->setGeometry(0, 0, width, 30);
		strip->idealWidth(); // lays the tabs out, as drawing would (no drawing here)
	}
	bool arrowsShown() const { return strip->leftArrow()->visible() && strip->rightArrow()->visible(); }
	bool leftEnabled() const { return !(strip->leftArrow()->getState() & WBUT_DISABLED); }
	bool rightEnabled() const { return !(strip->rightArrow()->getState() & WBUT_DISABLED); }
};
} // namespace

// Dragging past 5 pixels scrolls and selects nothing; a shorter wobble is a click; the arrows, the wheel and a
// selection move the strip within its limits; a strip whose tabs fit is centred and never moves.
TEST_F(TitleFixture, TabStripScrollsWhenItsTabsDoNotFit)
{
	TabStrip s(300);
	runFrame(s.screen);
	EXPECT_EQ(s.strip->idealWidth(), 536);
	EXPECT_TRUE(s.arrowsShown());
	EXPECT_FALSE(s.leftEnabled());
	EXPECT_TRUE(s.rightEnabled());

	frame(s.screen, [&] { press(68, 15); });
	frame(s.screen, [&] { move(73, 15); });
	frame(s.screen, [&] { release(73, 15); });
	runFrame(s.screen); // the deferred selection
	EXPECT_EQ(s.chosen, 1u);
	EXPECT_EQ(s.strip->selectedIndex(), 0u);

	drag(s.screen, 150, 15, 144, 15);
	runFrame(s.screen);
	EXPECT_EQ(s.strip->currentScrollOffset(), 6);
	EXPECT_EQ(s.chosen, 1u) << "a drag selects nothing";
	drag(s.screen, 250, 15, 0, 15);
	EXPECT_EQ(s.strip->currentScrollOffset(), 236);
	EXPECT_TRUE(s.leftEnabled());
	EXPECT_FALSE(s.rightEnabled());

	s.strip->selectItem(0);
	EXPECT_EQ(s.strip->currentScrollOffset(), 0) << "the selected tab scrolled back into view";
	// Tabs 0 to 2 are whole; the right arrow brings tab 3 to touch it.
	frame(s.screen, [&] { click(290, 15); });
	EXPECT_EQ(s.strip->currentScrollOffset(), 76);
	frame(s.screen, [&] { click(10, 15); });
	EXPECT_EQ(s.strip->currentScrollOffset(), 0) << "back to tab 0, the first cut off on the left";
	frame(s.screen, [&] {
		move(150, 15);
		SDL_Event e{};
		e.type = SDL_EVENT_MOUSE_WHEEL;
		e.wheel.x = 3;
		e.wheel.mouse_x = 150;
		e.wheel.mouse_y = 15;
		inputHandleMouseWheelEvent(e.wheel);
	});
	EXPECT_EQ(s.strip->currentScrollOffset(), 30);

	s.strip->clear();
	s.strip->addButton("again");
	s.strip->idealWidth();
	EXPECT_EQ(s.strip->currentScrollOffset(), 0);
	EXPECT_EQ(s.strip->tabs().front()->x(), 28);

	TabStrip wide(700);
	runFrame(wide.screen);
	EXPECT_FALSE(wide.arrowsShown());
	drag(wide.screen, 300, 15, 100, 15);
	EXPECT_EQ(wide.strip->currentScrollOffset(), 0);
	EXPECT_EQ(wide.strip->tabs().front()->absolutePosX(), (700 - 536) / 2 + 28) << "centred";

	// Scrolled to its end and then widened until every tab fits, a strip shows all its tabs again.
	TabStrip widened(300);
	runFrame(widened.screen);
	drag(widened.screen, 250, 15, 0, 15);
	ASSERT_EQ(widened.strip->currentScrollOffset(), 236);
	widened.strip->setGeometry(0, 0, 700, 30);
	widened.strip->idealWidth();
	EXPECT_EQ(widened.strip->currentScrollOffset(), 0);
	EXPECT_FALSE(widened.arrowsShown());
	EXPECT_EQ(widened.strip->tabs().front()->absolutePosX(), (700 - 536) / 2 + 28);
}

// The help popover: the option's help, then what is said of the choices (a choice's name in bold), the restart note
// in bold; an unavailable option gives its reasons in bold instead; nothing to say gives no popover.
TEST_F(TitleFixture, HelpPopoverMarksNamesAndNotesInBold)
{
	auto pieces = [](const VxHelpPopoverWidget &popover) {
		std::vector<std::pair<std::string, iV_fonts>> result;
		popover.helpParagraph()->updateLayout();
		for (const auto &child : popover.helpParagraph()->children())
			if (auto *piece = dynamic_cast<ParagraphTextWidget *>(child.get()))
				result.emplace_back(piece->text().toUtf8(), piece->font());
		return result;
	};
	auto fontOf = [](const std::vector<std::pair<std::string, iV_fonts>> &all, const std::string &word) {
		for (const auto &[text, font] : all)
			if (text.find(word) != std::string::npos)
				return font;
		ADD_FAILURE() << word << " not shown";
		return font_count;
	};
	OptionInfo restart("x.restart", "Restart", "Helpful.");
	restart.setRequiresRestart(true);
	auto popover = VxHelpPopoverWidget::make(restart, {{"Alpha", "Plain."}, {"Silent", ""}, {"", "Nameless."}}, 240,
	                                         font_small);
	ASSERT_NE(popover, nullptr);
	EXPECT_EQ(popover->text(), "Helpful.\n \nAlpha: Plain.\n \nNameless.\n \n* Takes effect on game restart");
	const auto all = pieces(*popover);
	EXPECT_EQ(fontOf(all, "Helpful."), font_small);
	EXPECT_EQ(fontOf(all, "Alpha:"), font_small_bold);
	EXPECT_EQ(fontOf(all, "Plain."), font_small);
	EXPECT_EQ(fontOf(all, "restart"), font_small_bold);
	EXPECT_EQ(popover->width(), 260);
	EXPECT_EQ(popover->height(), popover->helpParagraph()->height() + 20);

	OptionInfo locked("x.locked", "Locked", "");
	locked.setRequiresRestart(true);
	locked.addAvailabilityCondition([](const OptionInfo &) { return OptionInfo::AvailabilityResult{false, "Not now."}; });
	auto refused = VxHelpPopoverWidget::make(locked, {{"Alpha", "Plain."}}, 240, font_small);
	ASSERT_NE(refused, nullptr);
	EXPECT_EQ(refused->text(), "Not now.") << "no choice help and no restart note while unavailable";
	EXPECT_EQ(fontOf(pieces(*refused), "Not now."), font_small_bold);

	EXPECT_EQ(VxHelpPopoverWidget::make(OptionInfo("x.none", "None", ""), {{"Alpha", ""}}, 240, font_small), nullptr);
}

// A choice display renders its text when drawn and lets the rendering go once it has not been drawn for 100 ms.
TEST_F(TitleFixture, ChoiceTextIsReleasedWhenNotDrawn)
{
	auto choice = VxOptionsChoiceWidget::make(font_regular);
	choice->setString("Remastered (HQ)");
	const int ideal = choice->idealWidth();
	choice->setGeometry(0, 0, ideal, choice->idealHeight());
	EXPECT_FALSE(choice->holdsRenderedText()) << "measuring renders nothing";
	choice->display(0, 0);
	ASSERT_TRUE(choice->holdsRenderedText());
	choice->run(nullptr);
	EXPECT_TRUE(choice->holdsRenderedText());
	SDL_Delay(150);
	choice->run(nullptr);
	EXPECT_FALSE(choice->holdsRenderedText());
	EXPECT_FALSE(choice->getIsTruncated());
	choice->display(0, 0);
	EXPECT_TRUE(choice->holdsRenderedText()) << "drawn again, rendered again";
}

namespace
{
class Corner : public WIDGET
{
public:
	Corner() : WIDGET(WIDG_UNSPECIFIED) {}
	int32_t idealWidth() override { return 100; }
	int32_t idealHeight() override { return 40; }
};
} // namespace

// In a game the browser has no Defaults page and no configuration button, so the page reaches down to 20 above
// the bottom; in the front end the page ends 20 above the button. The page strip is centred in the room right of
// the corner widget, but never over it; pages are found by their untranslated titles and kept once made.
TEST_F(TitleFixture, OptionsBrowserLaysOutItsPagesAroundTheCornerAndTheButton)
{
	const struct
	{
		bool inGame;
		bool corner;
		size_t pages;
	} cases[] = {{true, false, 5}, {false, true, 6}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.inGame ? "in game" : "front end");
		auto corner = c.corner ? std::make_shared<Corner>() : nullptr;
		auto browser = createOptionsBrowser(c.inGame, corner);
		ASSERT_NE(browser, nullptr);
		EXPECT_EQ(browser->numPages(), c.pages);
		EXPECT_EQ(browser->currentMode(), OptionsBrowserForm::Interface);
		EXPECT_EQ(browser->pageTabs()->selectedIndex(), 0u);
		EXPECT_NE(browser->pageTabs()->tabs().front()->getState() & (WBUT_LOCK | WBUT_CLICKLOCK), 0u);
		EXPECT_EQ(browser->switchToOptionsForm(OptionsBrowserForm::Defaults), !c.inGame);
		if (c.inGame)
		{
			EXPECT_EQ(browser->currentMode(), OptionsBrowserForm::Interface) << "unchanged";
		}
		EXPECT_EQ(browser->configDirButton()->visible(), !c.inGame);

		browser->setGeometry(0, 0, 800, 600);
		const VxRect strip = browser->pageTabs()->geometry();
		const int left = c.corner ? 100 : 0;
		const int sw = std::min(800 - left, browser->pageTabs()->idealWidth());
		EXPECT_EQ(strip.x0, std::max(left, (800 - left - sw) / 2));
		EXPECT_EQ(strip.x1 - strip.x0, sw);
		if (corner)
		{
			EXPECT_EQ(corner->geometry(), (VxRect{0, 0, 100, 40}));
		}
		const int bottom = c.inGame ? 600 : browser->configDirButton()->geometry().y0;
		const VxRect page = browser->currentForm()->geometry();
		EXPECT_EQ(page.x0, 5);
		EXPECT_EQ(page.x1, 795);
		EXPECT_EQ(page.y1, bottom - 20);

		const auto graphics = [&] {
			EXPECT_TRUE(browser->displayOptionsForm(VxString("Graphics")));
			return browser->currentForm();
		}();
		EXPECT_EQ(browser->currentMode(), OptionsBrowserForm::Graphics);
		EXPECT_FALSE(browser->displayOptionsForm(VxString("Grafik"))) << "only the untranslated title";
		EXPECT_TRUE(browser->displayOptionsForm(VxString("Window")));
		EXPECT_TRUE(browser->displayOptionsForm(VxString("Graphics")));
		EXPECT_EQ(browser->currentForm(), graphics) << "the page made first is shown again";
	}
}

// A browser squeezed smaller than its margins lays its page out inside out, without failing.
TEST_F(TitleFixture, OptionsBrowserTooSmallForItsPageStillLaysOut)
{
	auto browser = createOptionsBrowser(true, nullptr);
	browser->setGeometry(0, 0, 4, 4);
	EXPECT_EQ(browser->currentForm()->geometry().x1, -1);
	EXPECT_EQ(browser->currentForm()->geometry().y1, 4 - 20);
}

// Pop-up notifications: the queue's timing and order, the stored preferences (skip, seen, one-time, broken files),
// dismissal by tag, the action button and the panel's pull-down.
#include "tests/src/comms/notificationsfixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// Reads in binary so that the bytes compare exactly, line endings included. A file that can't be
// opened gives an empty string.
std::string readFileText(const std::filesystem::path &path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

class Notifications : public NotificationsFixture
{
};
} // namespace

// Follows two notifications that fall due together. runUntil returns the time that passed until
// its condition held, which is what the bounds below measure, with some slack for the length of a
// frame.
TEST_F(Notifications, OneIsShownAtATimeWhenDueAndTheNextASecondAfterTheFirstHasClosed)
{
	start();
	std::vector<std::string> events;
	for (const char *title : {"First", "Second"})
	{
		VX_Notification n = make(title, 6000);
		// Both callbacks write to one list, so it records their order as well as the fact that
		// they ran.
		n.onDisplay = [&events](const VX_Notification &shownOne)
		{ events.push_back("shown " + shownOne.contentTitle); };
		n.onDismissed = [&events](const VX_Notification &closed, VX_Notification_Dismissal_Reason reason)
		{ events.push_back("closed " + closed.contentTitle + " " + std::to_string(int(reason))); };
		addNotification(n, VX_Notification_Trigger(1000));
	}
	const uint32_t untilShown = runUntil(shown);
	EXPECT_GE(untilShown, 1000u);
	EXPECT_LE(untilShown, 1040u);
	// The widget is dereferenced next, so a panel that did not appear has to end the test here.
	ASSERT_TRUE(shown());
	EXPECT_EQ(currentNotificationWidget()->getRequest()->notification.contentTitle, "First");
	// No buttons: a duration and no action. At most 1 s sliding in (a low panel reaches its place sooner), 6 s
	// shown, 0.5 s sliding out.
	EXPECT_EQ(currentNotificationWidget()->children().size(), 2u);
	const uint32_t untilShownState =
	    runUntil([] { return currentNotificationWidget()->getRequest()->state == VX_Notification_State::shown; });
	EXPECT_LE(untilShownState, 1020u);
	// Counted from the end of the slide in: 6000 ms shown plus 500 ms sliding out.
	const uint32_t onScreen = runUntil([] { return !shown(); });
	EXPECT_NEAR(double(onScreen), 6500.0, 60.0);
	// The 0 is the numeric value of the reason passed when a notification closes because its time
	// ran out.
	EXPECT_EQ(events, (std::vector<std::string>{"shown First", "closed First 0"}));
	// The second was due at the same moment as the first, so this second of waiting comes from the
	// queue's pause after a close, not from its own trigger.
	const uint32_t gap = runUntil(shown);
	EXPECT_NEAR(double(gap), 1000.0, 60.0);
	EXPECT_EQ(currentNotificationWidget()->getRequest()->notification.contentTitle, "Second");
	EXPECT_TRUE(isNotificationTagPresent("", NotificationScope::DISPLAYED_ONLY));
}

TEST_F(Notifications, EmptyTitlesOrTextsAreDroppedWithAnError)
{
	start();
	VX_Notification noTitle = make("");
	VX_Notification noText = make("Title");
	noText.contentText.clear();
	// One tag for both, so a single lookup shows that neither got into the queue.
	noTitle.tag = noText.tag = "bad";
	addNotification(noTitle, {});
	addNotification(noText, {});
	EXPECT_FALSE(isNotificationTagPresent("bad"));
	EXPECT_TRUE(log.contains("addNotification called with empty notification.contentTitle"));
	EXPECT_TRUE(log.contains("addNotification called with empty notification.contentText"));
}

TEST_F(Notifications, StoredPreferencesDecideWhatIsShownAndWrongShapesReadAsDefaults)
{
	// Besides two well-formed entries, this holds a string where a count belongs, a string where a
	// flag belongs, a plain number in place of an entry and a count stored as a float.
	start(R"({"notifications": {"skipped": {"skip": true}, "seenOnce": {"seen": 1},
	          "oddSeen": {"seen": "many", "skip": "yes"}, "notAnObject": 7, "floatSeen": {"seen": 2.0, "note": "é"}},
	          "other": {"kept": true}})");
	VX_Notification_Preferences *prefs = notificationPreferences();
	ASSERT_NE(prefs, nullptr);
	EXPECT_EQ(prefs->getValueForNotification("floatSeen", "seen", 0), 2) << "a count stored as a float still counts";
	EXPECT_EQ(prefs->getValueForNotification("oddSeen", "seen", 0), 0);
	EXPECT_FALSE(prefs->getValueForNotification("oddSeen", "skip", false));
	// The default asked for is true, so the result can't be mistaken for a flag read as false from
	// the 7.
	EXPECT_TRUE(prefs->getValueForNotification("notAnObject", "skip", true));
	EXPECT_TRUE(log.contains("Failed to convert json_variant to int"));
	// A missing entry or key gives the default itself, without a warning.
	EXPECT_EQ(prefs->getJSONValueForNotification("seenOnce", "skip", 5), 5);
	EXPECT_EQ(prefs->getJSONValueForNotification("absent", "seen", 6), 6);
	EXPECT_EQ(prefs->getJSONValueForNotification("seenOnce", "seen", 0), 1);

	std::vector<std::string> ignored;
	// Takes the notification by value, so the callback is set on a copy and oneTimeNew can be
	// queued twice. The ignored titles collect in the order in which the queue drops them.
	auto queue = [&](VX_Notification n)
	{
		n.onIgnored = [&ignored](const VX_Notification &dropped) { ignored.push_back(dropped.contentTitle); };
		addNotification(n, {});
	};
	queue(make("skipped", 500, "skipped"));
	VX_Notification oneTimeSeen = make("seenOnce", 500);
	// The file already has "seen": 1 for this id, so the one display a one-time notification gets
	// is used up.
	oneTimeSeen.displayOptions = VX_Notification_Display_Options::makeOneTime("seenOnce");
	queue(oneTimeSeen);
	VX_Notification oneTimeNew = make("fresh", 500);
	oneTimeNew.displayOptions = VX_Notification_Display_Options::makeOneTime("fresh");
	queue(oneTimeNew);
	// Its "seen" and "skip" can't be read as a number and a flag, so the defaults 0 and false
	// apply and it is shown in its turn.
	queue(make("oddSeen", 500, "oddSeen"));
	runUntil(shown);
	EXPECT_EQ(ignored, (std::vector<std::string>{"skipped", "seenOnce"}));
	EXPECT_EQ(currentNotificationWidget()->getRequest()->notification.contentTitle, "fresh");
	// Has to close before it is queued again: the display is counted by then, and that count makes
	// the second one drop.
	runUntil([] { return !shown(); });
	// Seen once, a one-time notification is dropped the next time.
	queue(oneTimeNew);
	// "oddSeen" was queued before the second "fresh", so it comes up first and the drop shows only
	// after it has closed.
	runUntil(shown);
	EXPECT_EQ(currentNotificationWidget()->getRequest()->notification.contentTitle, "oddSeen");
	runUntil([] { return !shown(); });
	// Gets past the one-second pause after a close, so that the queue reaches the second "fresh".
	frame(1000);
	EXPECT_EQ(ignored.back(), "fresh");

	// The result tells whether an entry was removed, so a predicate that matches nothing gives
	// false.
	EXPECT_FALSE(removeNotificationPreferencesIf([](const std::string &) { return false; }));
	EXPECT_TRUE(removeNotificationPreferencesIf([](const std::string &id) { return id == "skipped"; }));
	const nlohmann::json saved = savedPrefs();
	EXPECT_FALSE(saved["notifications"].contains("skipped"));
	EXPECT_EQ(saved["notifications"]["fresh"]["seen"], 1);
	// The unreadable "many" counted as 0 and was replaced by 1 after one display. The "skip"
	// beside it was not set, so its odd value stays.
	EXPECT_EQ(saved["notifications"]["oddSeen"]["seen"], 1);
	// Everything else the file held is written back as it was, indented by four spaces, non-ASCII kept.
	EXPECT_EQ(saved["other"], (nlohmann::json{{"kept", true}}));
	EXPECT_EQ(saved["notifications"]["notAnObject"], 7);
	EXPECT_EQ(saved["notifications"]["oddSeen"]["skip"], "yes");
	EXPECT_EQ(saved["notifications"]["floatSeen"], (nlohmann::json{{"seen", 2.0}, {"note", "é"}}));
	const std::string text = readFileText(dir / "notifications.json");
	EXPECT_NE(text.find("{\n    \"notifications\": {\n        \""), std::string::npos) << text;
	EXPECT_NE(text.find("\"note\": \"é\""), std::string::npos);
}

// A file within the read bounds is written back whole; one whose indented text would pass what may be read back is
// left as it is; one past the bounds is not read, and is kept beside the one written.
TEST_F(Notifications, WrittenBackPreferencesStayReadableAndAFilePastTheBoundsIsKeptAside)
{
	std::string chains;
	for (int i = 0; i < 200; ++i)
	{
		// Each chain begins with a comma because it follows the entry "a" inside "notifications".
		// It has 1000 brackets, but indented by four spaces a level, 500 levels down and up again
		// take about 2 x 4 x 125,000 = 1 million spaces.
		chains += ",\"c" + std::to_string(i) + "\": " + std::string(500, '[') + std::string(500, ']');
	}
	// 200 chains 500 deep: 200 kB read, some 200 MB indented.
	const std::string deepChains = R"({"notifications": {"a": {"seen": 3, "skip": true, "x": [[[1]]]})" + chains + "}}";
	// 65 << 20 is 68,157,440 bytes of padding, so this one is refused for its size while its
	// structure is trivial.
	const std::string tooLarge = "{\"notifications\": {}, \"pad\": \"" + std::string(65 << 20, 'x') + "\"}";
	// Only about 200 kB, no longer than the deep chains above, so here it is the nesting of
	// 100,000 levels that is refused.
	const std::string tooDeep = "{\"other\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
	// writtenAsRead means the file must keep its exact bytes; keptAside means the text moves to
	// the .bak file and a fresh one is written. With neither set the file is rewritten with the
	// same values.
	const struct
	{
		const char *name;
		std::string text;
		bool writtenAsRead;
		bool keptAside;
	} cases[] = {
	    {"other numbers", R"({"notifications":{"a":{"seen":3,"skip":true},"b":{"seen":1e2,"skip":-0}},"n":[1e2,1e-7]})",
	     false, false},
	    {"escapes", R"({"notifications":{"\u00e9\/":{"seen":3,"skip":true}}})", false, false},
	    {"indented past the bound", deepChains, true, false},
	    // 20 chains: 20 kB read, 20 MB indented, readable but a thousandfold of what was read.
	    {"indented a thousandfold", deepChains.substr(0, deepChains.find(",\"c20\"")) + "}}", true, false},
	    {"too large", tooLarge, false, true},
	    {"too deep", tooDeep, false, true},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		// A backup left by an earlier case would otherwise satisfy or spoil the checks on the .bak
		// file below.
		std::filesystem::remove(dir / "notifications.json.bak");
		const auto begun = std::chrono::steady_clock::now();
		start(c.text);
		const nlohmann::json saved = savedPrefs();
		// Covers reading and saving together, so expanding the deep chains or walking the 100,000
		// levels at length would show up here.
		EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(3));
		const std::string once = readFileText(dir / "notifications.json");
		if (c.writtenAsRead)
		{
			EXPECT_EQ(once, c.text);
		}
		else if (c.keptAside)
		{
			// Nothing from the refused file gets into the new one, which holds just an empty
			// "notifications" object.
			EXPECT_EQ(saved, (nlohmann::json{{"notifications", nlohmann::json::object()}}));
			// Comparing sizes is enough to show that the whole text was kept, without loading 65
			// MB again.
			EXPECT_EQ(std::filesystem::file_size(dir / "notifications.json.bak"), c.text.size());
		}
		else
		{
			EXPECT_EQ(saved, nlohmann::json::parse(c.text));
			EXPECT_FALSE(std::filesystem::exists(dir / "notifications.json.bak"));
		}
		// Read and written again, it stays as it is.
		start(once);
		// Called for its effect of saving; the parsed result isn't needed, since the next check
		// compares raw text.
		savedPrefs();
		EXPECT_EQ(readFileText(dir / "notifications.json"), once);
	}
	// Looked up after the loop because the log gathers the messages of all the cases.
	EXPECT_TRUE(log.contains("notifications.json is too large to read"));
	EXPECT_TRUE(log.contains("notifications.json is not written"));
	EXPECT_TRUE(log.contains("notifications.json is larger or deeper than a preferences file is read; it is kept as "
	                         "notifications.json.bak"));
}

TEST_F(Notifications, BrokenPreferenceFilesBehaveAsEmpty)
{
	// In turn: "notifications" with the wrong type, text that is no JSON, a root that is an array,
	// and a root that is valid JSON but null.
	for (const std::string &text :
	     {std::string("{\"notifications\": []}"), std::string("{not json"), std::string("[1, 2]"), std::string("null")})
	{
		SCOPED_TRACE(text.substr(0, 40));
		const auto begun = std::chrono::steady_clock::now();
		start(text);
		EXPECT_TRUE(notificationPreferences()->canShowNotification(make("Any", 100, "any")));
		// Code that looks up an entry relies on an object being here, so the broken root must have
		// been replaced on reading, not merely on saving.
		EXPECT_TRUE(notificationPreferences()->root()["notifications"].is_object());
		const nlohmann::json saved = savedPrefs();
		EXPECT_TRUE(saved["notifications"].is_object());
		EXPECT_FALSE(saved.contains("other"));
		EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(2));
	}
}

TEST_F(Notifications, TagsCancelQueuedOnesSilentlyAndDismissTheDisplayedOneWithoutCountingIt)
{
	start(R"({"notifications": {"vote": {"seen": 3}}})");
	bool queuedCallbackRan = false;
	// With a duration of 0 the panel doesn't time out, so whatever closes it below is the call
	// under test.
	VX_Notification displayed = make("Vote", 0, "vote");
	displayed.tag = "vote";
	// Starts as a value the test doesn't expect, so the check for PROGRAMMATIC also proves that
	// the callback ran.
	VX_Notification_Dismissal_Reason reason = VX_Notification_Dismissal_Reason::USER_DISMISSED;
	displayed.onDismissed = [&reason](const VX_Notification &, VX_Notification_Dismissal_Reason r) { reason = r; };
	addNotification(displayed, {});
	runUntil(shown);
	ASSERT_TRUE(shown());
	// Waits for the slide in to end, so that the state compared after the queued one is cancelled
	// is a settled one.
	runUntil([] { return currentNotificationWidget()->getRequest()->state == VX_Notification_State::shown; });
	// The box was offered (seen 3 >= 0); ticked, a programmatic close still does not store "skip".
	ASSERT_NE(currentNotificationWidget()->doNotShowAgainCheckbox(), nullptr);
	currentNotificationWidget()->doNotShowAgainCheckbox()->setIsChecked(true);

	VX_Notification queued = make("Later", 0);
	queued.tag = "vote";
	// Both callbacks set the same flag: a cancelled queued notification must report neither a
	// dismissal nor that it was ignored.
	queued.onDismissed = [&](const VX_Notification &, VX_Notification_Dismissal_Reason) { queuedCallbackRan = true; };
	queued.onIgnored = [&](const VX_Notification &) { queuedCallbackRan = true; };
	addNotification(queued, {});
	// Both notifications carry the tag "vote", so the scope alone keeps the displayed one open.
	EXPECT_TRUE(cancelOrDismissNotificationsWithTag("vote", NotificationScope::QUEUED_ONLY));
	EXPECT_FALSE(isNotificationTagPresent("vote", NotificationScope::QUEUED_ONLY));
	EXPECT_EQ(currentNotificationWidget()->getRequest()->state, VX_Notification_State::shown);

	// Without a scope argument the displayed notification is covered too.
	EXPECT_TRUE(cancelOrDismissNotificationsWithTag("vote"));
	runUntil([] { return !shown(); });
	EXPECT_EQ(reason, VX_Notification_Dismissal_Reason::PROGRAMMATIC);
	EXPECT_FALSE(queuedCallbackRan);
	const nlohmann::json saved = savedPrefs();
	// Still 3, not 4: a close by tag doesn't count as a display, unlike a timeout or the action
	// button.
	EXPECT_EQ(saved["notifications"]["vote"]["seen"], 3);
	EXPECT_FALSE(saved["notifications"]["vote"].contains("skip"));
}

TEST_F(Notifications, TheActionButtonRunsItsActionAndCountsTheDisplayButNeverStoresSkip)
{
	start();
	bool acted = false;
	VX_Notification n = make("Update", 0, "update");
	n.action.title = "Get it";
	n.action.onAction = [&acted](const VX_Notification &) { acted = true; };
	VX_Notification_Dismissal_Reason reason = VX_Notification_Dismissal_Reason::USER_DISMISSED;
	n.onDismissed = [&reason](const VX_Notification &, VX_Notification_Dismissal_Reason r) { reason = r; };
	addNotification(n, {});
	runUntil(shown);
	// Kept in a variable so that the same panel is used throughout, without asking for the current
	// one again.
	auto panel = currentNotificationWidget();
	runUntil([&] { return panel->getRequest()->state == VX_Notification_State::shown; });
	ASSERT_NE(panel->doNotShowAgainCheckbox(), nullptr);
	// Ticked on purpose, to show that the box has no effect when the action button closes the
	// panel.
	panel->doNotShowAgainCheckbox()->setIsChecked(true);
	// The buttons are found by widget id, 2 for the action and 3 for Dismiss, so a change to those
	// ids in the panel must be made here too.
	auto action = std::dynamic_pointer_cast<W_BUTTON>(widgFormGetFromID(panel, 2));
	ASSERT_NE(action, nullptr);
	ASSERT_NE(widgFormGetFromID(panel, 3), nullptr); // Dismiss beside it
	W_CONTEXT context;
	// A click is a press and a release. Both go straight to the button, so its position on screen
	// doesn't matter.
	action->clicked(&context, WKEY_PRIMARY);
	action->released(&context, WKEY_PRIMARY);
	EXPECT_TRUE(acted);
	runUntil([] { return !shown(); });
	EXPECT_EQ(reason, VX_Notification_Dismissal_Reason::ACTION_BUTTON_CLICK);
	const nlohmann::json saved = savedPrefs();
	EXPECT_EQ(saved["notifications"]["update"]["seen"], 1);
	EXPECT_FALSE(saved["notifications"]["update"].contains("skip"));
}

TEST_F(Notifications, APullDownIsARubberBandThatSpringsBackAndAPlainClickDismisses)
{
	start();
	addNotification(make("Pull", 0), {});
	runUntil(shown);
	auto panel = currentNotificationWidget();
	runUntil([&] { return panel->getRequest()->state == VX_Notification_State::shown; });
	const int restingY = panel->y();
	// A mouse position 20 right and 10 down from the panel's corner, so inside it. From here on
	// the name hides the fixture's start(), which can't be called by its plain name further down.
	W_CONTEXT start{0, 0, panel->x() + 20, panel->y() + 10};
	W_CONTEXT pulled = start;
	pulled.my += 60;
	panel->clicked(&start, WKEY_PRIMARY);
	EXPECT_TRUE(isDraggingInGameNotification());
	panel->mouseDragged(WKEY_PRIMARY, &start, &pulled);
	// The panel follows with resistance: 60 pixels of pull move it by 17.
	EXPECT_EQ(panel->dragOffsetY(), 17);
	// The offset changes with the drag itself, but the panel takes its new position when the next
	// frame runs.
	frame();
	EXPECT_EQ(panel->y(), restingY + 17);
	panel->released(&pulled, WKEY_PRIMARY);
	EXPECT_FALSE(isDraggingInGameNotification());
	// The spring needs several frames, so it gets up to 3000 ms to return to 0.
	runUntil([&] { return panel->dragOffsetY() == 0; }, 3000);
	// The release that ended the drag must not count as a click, or the panel would be closing by
	// now.
	EXPECT_EQ(panel->getRequest()->state, VX_Notification_State::shown);
	// A plain click (no drag) closes it.
	panel->clicked(&start, WKEY_PRIMARY);
	panel->released(&start, WKEY_PRIMARY);
	// The state changes on release; the panel itself stays until it has slid out, hence the wait
	// that follows.
	EXPECT_EQ(panel->getRequest()->state, VX_Notification_State::closing);
	runUntil([] { return !shown(); });
	EXPECT_FALSE(shown());
}

// Shutting the notification system down saves its preferences and takes its panel down; what is still queued waits
// there until the process ends.
TEST_F(Notifications, ShutdownKeepsWhatIsQueued)
{
	start();
	VX_Notification later = make("Later", 0);
	later.tag = "later";
	// Due only after a minute, so it can't have been displayed before the system is stopped.
	addNotification(later, VX_Notification_Trigger(60000));
	stop();
	EXPECT_EQ(notificationOverlayScreen(), nullptr);
	EXPECT_EQ(notificationPreferences(), nullptr);
	EXPECT_TRUE(isNotificationTagPresent("later", NotificationScope::QUEUED_ONLY));
}

// Input contexts, bindings, the key-function table, the key map file with bad input, and the input manager firing
// key functions by context priority, driven by synthetic key events.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <physfs.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "lib/gamelib/gtime.h"
#include "lib/netplay/netplayer.h"
#include "src/input/context.h"
#include "src/multiplay/debugmappings.h"
#include "src/input/inputmanager.h"
#include "src/input/keybind.h"
#include "src/input/keyfunctions.h"
#include "src/main/loop.h"
#include "src/multiplay/multiplay.h"
#include "src/scene/camera.h"
#include "tests/framework/log_capture.h"

namespace
{
// Fixture with a temporary directory of its own for each test. The tests write and read the key
// map there with plain file streams, while the manager reaches the same file through PhysicsFS.
// Bindings and contexts belong to the fixture's manager, but key events go into the process-wide
// input state, so a test must release the keys it presses.
class InputTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		InputPlatformHooks hooks;
		inputSetPlatformHooks(hooks);
		vxPlatformInit(0, nullptr);
		inputInitialise();
		ASSERT_NE(PHYSFS_init(nullptr), 0);
		std::string pattern = (std::filesystem::temp_directory_path() / "vxkeysXXXXXX").string();
		// mkdtemp replaces the six X characters inside the buffer it is given. The string must
		// therefore be writable, and dir may be taken from it only after the call.
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		dir = pattern;
		// PhysicsFS writes to the write directory but reads only from mounted ones, so the same
		// directory is set as both. Without the mount, a key map saved by the manager could not be
		// loaded again.
		ASSERT_NE(PHYSFS_setWriteDir(dir.c_str()), 0);
		ASSERT_NE(PHYSFS_mount(dir.c_str(), nullptr, 0), 0);
		manager.setKeyMapJsonPath("keymap.json");
	}
	void TearDown() override
	{
		// PhysicsFS lets go of the directory before it is deleted. Shutting down here also matters
		// to the next test, because PHYSFS_init fails when the library is already running.
		PHYSFS_deinit();
		std::filesystem::remove_all(dir);
	}

	static void key(SDL_Scancode scancode, bool down)
	{
		// The braces zero every field not set below. No modifier mask is passed, so a modifier
		// counts only if its own key event was sent, which is why chords list Shift or Ctrl as
		// separate keys.
		SDL_KeyboardEvent e{};
		e.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
		e.scancode = scancode;
		e.down = down;
		inputHandleKeyEvent(e);
	}
	// One frame: the keys go down (in order), the bindings are processed, the keys come up.
	void chord(std::initializer_list<SDL_Scancode> keys)
	{
		for (SDL_Scancode k : keys)
			key(k, true);
		// A change to the debug priority switch shows in the priorities only after this call, so
		// it comes before the bindings are processed.
		manager.contexts().updatePriorityStatus();
		manager.processMappings(true);
		for (SDL_Scancode k : keys)
			key(k, false);
		// Two frames are stepped after the release, so a chord that follows does not share a frame
		// with the key events of this one.
		inputNewFrame();
		inputNewFrame();
	}
	// The temporary stream closes at the end of the statement, so the text is in the file when the
	// function returns. Binary mode keeps the bytes exact for the comparisons with readKeymap.
	void writeKeymap(const std::string &text) { std::ofstream(dir / keymapName, std::ios::binary) << text; }
	std::string readKeymap() const
	{
		std::ifstream in(dir / keymapName, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), {});
	}
	// The binding text of a function's slot, or "" when it has none.
	std::string bound(const char *name, KeyMappingSlot slot = KeyMappingSlot::PRIMARY)
	{
		auto mapping = manager.mappings().get(name, slot);
		return mapping ? mapping->get().toString() : "";
	}

	std::filesystem::path dir;
	// Must name the file the manager was given. A test that changes it also calls
	// setKeyMapJsonPath, or the helpers and the manager would work on different files.
	std::string keymapName = "keymap.json";
	InputManager manager;
};

TEST_F(InputTest, ContextsHaveDefaultStatesPrioritiesAndAStack)
{
	ContextManager &contexts = manager.contexts();
	contexts.resetStates();
	for (const char *active :
	     {InputContext::ALWAYS_ACTIVE, InputContext::BACKGROUND, InputContext::GAMEPLAY, InputContext::RADAR})
		EXPECT_TRUE(contexts.isActive(active)) << active;
	for (const char *inactive :
	     {InputContext::DEBUG_MISC, InputContext::DEBUG_LEVEL_EDITOR, InputContext::DEBUG_HAS_SELECTION, "__NULL"})
		EXPECT_FALSE(contexts.isActive(inactive)) << inactive;
	// A larger number is a higher priority: GAMEPLAY at 1 goes before RADAR at 0, and
	// ALWAYS_ACTIVE has the largest value the type holds.
	EXPECT_EQ(contexts.getPriority(InputContext::GAMEPLAY), 1u);
	EXPECT_EQ(contexts.getPriority(InputContext::RADAR), 0u);
	EXPECT_EQ(contexts.getPriority(InputContext::ALWAYS_ACTIVE), UINT32_MAX);

	contexts.set(InputContext::DEBUG_MISC, InputContext::State::ACTIVE);
	contexts.updatePriorityStatus();
	EXPECT_EQ(contexts.getPriority(InputContext::DEBUG_MISC), 0u);
	// Setting the switch alone is not enough: the update that follows lifts DEBUG_MISC from 0 to
	// UINT32_MAX, level with ALWAYS_ACTIVE.
	manager.debugManager().prioritizeDebugMappings = true;
	contexts.updatePriorityStatus();
	EXPECT_EQ(contexts.getPriority(InputContext::DEBUG_MISC), UINT32_MAX);
	manager.debugManager().prioritizeDebugMappings = false;

	// The push keeps the states as they are now, not the defaults. After the pop DEBUG_MISC is
	// active again, although it is inactive by default and was switched on by hand above.
	contexts.pushState();
	contexts.makeAllInactive();
	EXPECT_TRUE(contexts.isActive(InputContext::ALWAYS_ACTIVE));
	EXPECT_FALSE(contexts.isActive(InputContext::GAMEPLAY));
	contexts.popState();
	EXPECT_TRUE(contexts.isActive(InputContext::GAMEPLAY));
	EXPECT_TRUE(contexts.isActive(InputContext::DEBUG_MISC));

	// The single push has already been popped, so the next pop has no partner and must be
	// reported. A name without a context is logged too and answered with the null context, which
	// is inactive.
	LogCapture log;
	debug_enable_switch("warning");
	contexts.popState();
	EXPECT_TRUE(log.contains("Unbalanced push / pop"));
	EXPECT_FALSE(contexts.isActive("NO_SUCH_CONTEXT"));
	EXPECT_TRUE(
	    log.contains("Tried to get missing input context \"NO_SUCH_CONTEXT\". Returning null context instead!"));
}

TEST_F(InputTest, TheTableHoldsAllKeyFunctionsWithTheirKindsAndDefaults)
{
	const auto entries = keyFunctionConfiguration().allKeyFunctionEntries();
	ASSERT_EQ(entries.size(), 179u);
	EXPECT_EQ(entries.front().get().name, "ChooseManufacture");
	EXPECT_EQ(entries.back().get().name, "ToggleFullscreen");
	int assignable = 0, fixed = 0, hidden = 0, debugRows = 0, unbound = 0;
	for (const KeyFunctionInfo &info : entries)
	{
		// Each comparison adds 0 or 1. The three kinds split the table completely, 150 + 8 + 21 =
		// 179, so a new row changes the total and one of the kinds. The debug and unbound counts
		// cut across the kinds and are not part of that sum.
		assignable += info.type == KeyMappingType::ASSIGNABLE;
		fixed += info.type == KeyMappingType::FIXED;
		hidden += info.type == KeyMappingType::HIDDEN;
		debugRows += info.isDebugMapping;
		unbound += info.defaultMappings.empty();
		EXPECT_TRUE(info.function) << info.name;
	}
	EXPECT_EQ(assignable, 150);
	EXPECT_EQ(fixed, 8);
	EXPECT_EQ(hidden, 21);
	EXPECT_EQ(debugRows, 18);
	EXPECT_EQ(unbound, 19);
	EXPECT_TRUE(keyFunctionConfiguration().keyFunctionInfoByName("QuickSave"));
	// Lookup is exact: "quicksave" differs from "QuickSave" only in case and still finds nothing.
	for (const char *missing : {"quicksave", "", "JumpToMapMarker"})
		EXPECT_FALSE(keyFunctionConfiguration().keyFunctionInfoByName(missing)) << missing;
	const KeyFunctionInfo &zoomIn = keyFunctionConfiguration().keyFunctionInfoByName("ZoomIn")->get();
	ASSERT_EQ(zoomIn.defaultMappings.size(), 2u);
	EXPECT_EQ(zoomIn.defaultMappings[0].second.action, KeyAction::DOWN);
	EXPECT_TRUE(zoomIn.defaultMappings[1].second.input.is(MOUSE_WUP));
}

TEST_F(InputTest, BindingsNormaliseTheirKeysAndSortMetaAndPriorityFirst)
{
	const KeyFunctionInfo &info = keyFunctionConfiguration().keyFunctionInfoByName("QuickSave")->get();
	// The requested DOWN becomes PRESSED for the wheel, since a wheel step cannot be held. A mouse
	// button can be held, so it keeps DOWN.
	EXPECT_EQ(KeyCombination(KEY_IGNORE_META, MOUSE_WUP, KeyAction::DOWN).action, KeyAction::PRESSED);
	EXPECT_EQ(KeyCombination(KEY_IGNORE_META, MOUSE_RMB, KeyAction::DOWN).action, KeyAction::DOWN);
	KeyMappings list;
	// Right Shift is stored as left Shift. The search does not convert its own argument, so
	// looking for KEY_RSHIFT finds nothing even though the binding was added with it; callers must
	// search with the left key.
	list.add(KeyCombination(KEY_RSHIFT, KEY_A), info, KeyMappingSlot::PRIMARY);
	EXPECT_EQ(list.find(KEY_LSHIFT, KEY_A).size(), 1u);
	EXPECT_TRUE(list.find(KEY_RSHIFT, KEY_A).empty());
	// A default input is invalid and equals nothing, not even itself, much as NaN does. Two unset
	// bindings therefore cannot be taken for the same key.
	KeyMappingInput invalid;
	EXPECT_FALSE(invalid == invalid);
	EXPECT_EQ((KeyMapping{info, KeyCombination(KEY_IGNORE_META, invalid), KeyMappingSlot::PRIMARY}.toString()),
	          "NOT VALID");
	// A slot name that is not known falls back to PRIMARY instead of failing.
	EXPECT_EQ(keyMappingSlotByName("tertiary"), KeyMappingSlot::PRIMARY);
	EXPECT_EQ(keyMappingSourceByName("mouse_key"), KeyMappingInputSource::MOUSE_KEY_CODE);
}

// What stands in the way of a new binding: the same input bound in the same context or in an always-active one.
// Only assignable functions give their bindings up; clearing by kind takes that kind alone.
TEST_F(InputTest, ConflictsComeFromTheSameOrAnAlwaysActiveContextAndOnlyAssignableBindingsGiveWay)
{
	const auto info = [](const char *const &context, KeyMappingType type, const char *name)
	{
		return KeyFunctionInfo(
		    context, type, [] {}, name);
	};
	const KeyFunctionInfo always = info(InputContext::ALWAYS_ACTIVE, KeyMappingType::ASSIGNABLE, "always");
	const KeyFunctionInfo radar = info(InputContext::RADAR, KeyMappingType::ASSIGNABLE, "radar");
	const KeyFunctionInfo gameplay = info(InputContext::GAMEPLAY, KeyMappingType::ASSIGNABLE, "gameplay");
	const KeyFunctionInfo fixed = info(InputContext::GAMEPLAY, KeyMappingType::FIXED, "fixed");
	const KeyFunctionInfo hidden = info(InputContext::GAMEPLAY, KeyMappingType::HIDDEN, "hidden");
	KeyMappings list;
	list.add(KeyCombination(KEY_IGNORE_META, KEY_X), always, KeyMappingSlot::PRIMARY);
	list.add(KeyCombination(KEY_IGNORE_META, KEY_X), radar, KeyMappingSlot::PRIMARY);
	list.add(KeyCombination(KEY_IGNORE_META, KEY_Y), gameplay, KeyMappingSlot::PRIMARY);
	list.add(KeyCombination(KEY_IGNORE_META, KEY_Z), fixed, KeyMappingSlot::PRIMARY);
	list.add(KeyCombination(KEY_IGNORE_META, KEY_Z), hidden, KeyMappingSlot::SECONDARY);
	const ContextManager &contexts = manager.contexts();
	const auto names = [](const auto &bindings)
	{
		std::vector<std::string> found;
		for (const KeyMapping &mapping : bindings)
			found.push_back(mapping.info.name);
		return found;
	};
	// The rule runs one way. A new GAMEPLAY binding on X meets the always-active one but not
	// RADAR's, while a new always-active binding on Y is not hindered by the GAMEPLAY one. Fixed
	// and hidden bindings are reported as conflicts as well, though they cannot be removed that
	// way.
	const struct
	{
		KEY_CODE key;
		const char *context;
		std::vector<std::string> expected;
	} cases[] = {
	    {KEY_X, InputContext::GAMEPLAY, {"always"}},
	    {KEY_X, InputContext::RADAR, {"always", "radar"}},
	    {KEY_Y, InputContext::ALWAYS_ACTIVE, {}},
	    {KEY_Z, InputContext::GAMEPLAY, {"fixed", "hidden"}},
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(names(list.findConflicting(KEY_IGNORE_META, c.key, c.context, contexts)), c.expected)
		    << c.key << " in " << c.context;
	}

	// Sorting clears the dirty flag that the additions set, so the flag checked below tells only
	// whether the removal changed the list.
	list.sort(contexts);
	EXPECT_TRUE(list.removeConflicting(KEY_IGNORE_META, KEY_Z, InputContext::GAMEPLAY, contexts).empty());
	EXPECT_FALSE(list.isDirty()) << "nothing was removed";
	// The removed bindings are returned to the caller. For RADAR these are the always-active
	// binding and RADAR's own, the same two that findConflicting listed.
	EXPECT_EQ(names(list.removeConflicting(KEY_IGNORE_META, KEY_X, InputContext::RADAR, contexts)),
	          (std::vector<std::string>{"always", "radar"}));
	EXPECT_TRUE(list.find(KEY_IGNORE_META, KEY_X).empty());
	EXPECT_TRUE(list.isDirty());

	// Sorted again to clear the flag left by the removal. Clearing one kind drops only "hidden"
	// here, whereas clear() without a kind takes the fixed binding too.
	list.sort(contexts);
	list.clear(KeyMappingType::HIDDEN);
	EXPECT_TRUE(list.isDirty());
	EXPECT_EQ(names(list.all()), (std::vector<std::string>{"gameplay", "fixed"}));
	list.clear();
	EXPECT_TRUE(list.all().empty());
}

TEST_F(InputTest, AKeyFiresTheFunctionOfTheHighestContextOnceAndMetaBindingsComeFirst)
{
	manager.contexts().resetStates();
	std::vector<std::string> calls;
	// The recorder keeps a reference to calls, so the vector must live as long as the bindings are
	// processed. Each function appends its own name, which shows both which ones ran and how
	// often.
	const auto recorder = [&](const char *const &context, const char *name)
	{
		return KeyFunctionInfo(
		    context, KeyMappingType::ASSIGNABLE, [&calls, name] { calls.push_back(name); }, name);
	};
	const KeyFunctionInfo gameplay = recorder(InputContext::GAMEPLAY, "gameplay");
	const KeyFunctionInfo always = recorder(InputContext::ALWAYS_ACTIVE, "always");
	const KeyFunctionInfo background = recorder(InputContext::BACKGROUND, "background-shift");
	const KeyFunctionInfo debugOnly = recorder(InputContext::DEBUG_MISC, "debug");
	const KeyFunctionInfo held = recorder(InputContext::GAMEPLAY, "held");
	KeyMappings &list = manager.mappings();
	list.add(KeyCombination(KEY_IGNORE_META, KEY_X), gameplay, KeyMappingSlot::PRIMARY);
	list.add(KeyCombination(KEY_IGNORE_META, KEY_X), always, KeyMappingSlot::PRIMARY);
	list.add(KeyCombination(KEY_LSHIFT, KEY_X), background, KeyMappingSlot::PRIMARY);
	list.add(KeyCombination(KEY_IGNORE_META, KEY_Y), debugOnly, KeyMappingSlot::PRIMARY);
	list.add(KeyCombination(KEY_IGNORE_META, KEY_Z, KeyAction::DOWN), held, KeyMappingSlot::PRIMARY);

	// X is bound plainly in GAMEPLAY and in ALWAYS_ACTIVE. Only the one with the higher priority
	// runs, and the key is then used up for the frame.
	chord({SDL_SCANCODE_X});
	EXPECT_EQ(calls, (std::vector<std::string>{"always"}));
	calls.clear();
	// The binding with a meta key is tried before the plain ones, so it beats even the
	// always-active binding on X, and neither plain binding runs after it.
	chord({SDL_SCANCODE_RSHIFT, SDL_SCANCODE_X}); // the right Shift counts for a left Shift binding
	EXPECT_EQ(calls, (std::vector<std::string>{"background-shift"}));
	calls.clear();
	chord({SDL_SCANCODE_Y});
	EXPECT_TRUE(calls.empty()) << "an inactive context's binding does not fire";

	// Held down: every frame.
	key(SDL_SCANCODE_Z, true);
	// chord would release the key after one frame, so the frames are stepped by hand while Z stays
	// down.
	for (int i = 0; i < 3; ++i)
	{
		manager.processMappings(true);
		inputNewFrame();
	}
	key(SDL_SCANCODE_Z, false);
	EXPECT_EQ(calls, (std::vector<std::string>{"held", "held", "held"}));
}

// The bindings of the file in a running game: Ctrl+S bound to "SetDroidOrderStop" fires in GAMEPLAY; with that
// context switched off (a lower one than ALWAYS_ACTIVE) it does not.
TEST_F(InputTest, AComboFromTheKeyMapFileActsForRealInItsContextOnly)
{
	writeKeymap(R"({"version": 2, "mappings": [
	  {"function": "FaceSouth", "meta": 306, "source": "default", "sub": 107, "slot": "primary", "action": 1},
	  {"function": "SpeedUp", "meta": 5190, "sub": 112, "action": 1}]})");
	// Loads the file written above, so the write must come first. The SpeedUp entry gives neither
	// source nor slot and still works as a keyboard binding.
	manager.resetMappings(false, keyFunctionConfiguration());
	EXPECT_EQ(bound("FaceSouth"), "Ctrl K");
	// Starts from 0 so that only the key can explain the new angle. A full turn is 65536, so 32768
	// is half a turn.
	playerCamera.r.y = 0;
	chord({SDL_SCANCODE_LCTRL, SDL_SCANCODE_K});
	EXPECT_EQ(playerCamera.r.y, 32768);

	resetGameTimeModifier();
	chord({SDL_SCANCODE_P});
	EXPECT_EQ(getGameTimeModifier().numerator, 5);
	EXPECT_EQ(getGameTimeModifier().denominator, 4);

	// The earlier press left 32768 here. Without the reset, a key that does nothing and a key that
	// fires would look the same.
	playerCamera.r.y = 0;
	manager.contexts().pushState();
	manager.contexts().makeAllInactive();
	chord({SDL_SCANCODE_LCTRL, SDL_SCANCODE_K});
	EXPECT_EQ(playerCamera.r.y, 0) << "the GAMEPLAY context is off";
	manager.contexts().popState();
	resetGameTimeModifier();

	// Fixed functions keep their defaults; Escape opens the options whatever the file says.
	EXPECT_EQ(bound("addInGameOptions"), "Escape");
	EXPECT_EQ(bound("QuickSave"), "") << "an assignable function the file does not name has no binding";
}

TEST_F(InputTest, ABadKeyMapFileKeepsTheDefaultsLogsWhatWasSkippedAndIsNotOverwritten)
{
	LogCapture log;
	debug_enable_switch("warning");
	// The first two texts cannot be parsed, so the whole default set stands and QuickSave stays on
	// F7. In the third only the unknown entry is skipped: the entry after it still applies and
	// moves QuickSave to Q.
	const struct
	{
		const char *what;
		std::string text;
		const char *logged;
		const char *function; // keeps its default
		const char *expectedBinding;
	} cases[] = {
	    {"truncated", R"({"version": 2, "mappings": [{"function": "QuickSave", "sub": 2)", "is not a JSON object",
	     "QuickSave", "F7"},
	    {"not JSON", "keys = F7", "is not a JSON object", "QuickSave", "F7"},
	    {"unknown function",
	     R"({"mappings": [{"function": "NoSuchThing", "sub": 97}, {"function": "QuickSave", "meta": 5190, "sub": 113}]})",
	     "Skipping unknown keymap function \"NoSuchThing\".", "QuickSave", "Q"},
	    {"fixed function", R"({"mappings": [{"function": "ScreenDump", "sub": 97}]})",
	     "Skipping non-assignable keymap function \"ScreenDump\".", "ScreenDump", "F10"},
	};
	int n = 0;
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		// Lines from the case before would otherwise satisfy the checks of this one.
		log.lines.clear();
		// A file of its own per case: the log folds a line repeated from the case before.
		keymapName = "keymap" + std::to_string(++n) + ".json";
		manager.setKeyMapJsonPath(keymapName);
		writeKeymap(c.text);
		manager.resetMappings(false, keyFunctionConfiguration());
		EXPECT_TRUE(log.contains(c.logged));
		EXPECT_TRUE(log.contains("is kept unchanged until a binding changes"));
		EXPECT_EQ(readKeymap(), c.text) << "the user's file is not overwritten";
		EXPECT_EQ(bound(c.function), c.expectedBinding);
	}

	// A binding change writes the file.
	ASSERT_TRUE(manager.saveMappings());
	// The last case's file had no version entry, so finding one proves that the save replaced the
	// text. Only loading leaves a faulty file alone; an explicit save does not.
	EXPECT_NE(readKeymap().find("\"version\": 2"), std::string::npos);

	// No file: the defaults, written out; the file then loads back to the same bindings.
	keymapName = "fresh.json";
	manager.setKeyMapJsonPath(keymapName);
	manager.resetMappings(false, keyFunctionConfiguration());
	EXPECT_EQ(bound("ZoomIn", KeyMappingSlot::SECONDARY), "Mouse Wheel Up");
	const std::string written = readKeymap();
	EXPECT_NE(written.find("\"function\": \"QuickSave\""), std::string::npos);
	EXPECT_EQ(written.find("\"ScreenDump\""), std::string::npos) << "fixed functions are never saved";
	// This second reset finds the file that the first one wrote. The comparison below is byte for
	// byte, so loading and writing must keep both the order and the format of the entries.
	manager.resetMappings(false, keyFunctionConfiguration());
	EXPECT_EQ(bound("QuickSave"), "F7");
	EXPECT_EQ(readKeymap(), written);
}

// Entries of known assignable functions load as written, are not checked against each other, and save back
// unchanged; codes the input tables do not hold make bindings that never fire.
TEST_F(InputTest, KeyMapEntriesLoadAsWrittenAndSaveBackUnchanged)
{
	writeKeymap(R"({"version": 2, "mappings": [
	  {"function": "QuickSave", "sub": 113},
	  {"function": "QuickSave", "meta": 5190, "sub": 113, "slot": "secondary"},
	  {"function": "QuickLoad", "meta": 5190, "sub": 113, "action": 1},
	  {"function": "QuickLoad", "meta": 5190, "sub": 114, "action": 1},
	  {"function": "ZoomIn", "meta": 5190, "source": "mouse_key", "sub": 6, "slot": "secondary", "action": 0},
	  {"function": "ZoomOut", "meta": 303, "sub": 122, "action": 1},
	  {"function": "SpeedUp", "meta": 5190, "sub": 99999, "action": 1},
	  {"function": "SlowDown", "meta": 5190, "source": "mouse_key", "sub": -4, "action": 1}]})");
	manager.resetMappings(false, keyFunctionConfiguration());
	auto &list = manager.mappings();

	const auto quickSave = list.get("QuickSave", KeyMappingSlot::PRIMARY);
	ASSERT_TRUE(quickSave);
	EXPECT_EQ(quickSave->get().keys.meta, KEY_CODE(0)) << "a missing meta is the number 0";
	EXPECT_EQ(quickSave->get().keys.action, KeyAction::DOWN) << "a missing action is 0";
	EXPECT_EQ(quickSave->get().keys.input.source, KeyMappingInputSource::KEY_CODE);

	// The same keys with the same meta key stay bound to both functions, and QuickLoad has two primary bindings.
	EXPECT_EQ(list.find(KEY_IGNORE_META, KeyMappingInput(KEY_Q)).size(), 2u);
	int quickLoadPrimaries = 0;
	// Counted by hand because get returns at most one binding for a name and slot.
	for (const KeyMapping &m : list.all())
		quickLoadPrimaries += m.info.name == "QuickLoad" && m.slot == KeyMappingSlot::PRIMARY;
	EXPECT_EQ(quickLoadPrimaries, 2);

	// Loading still normalises: the wheel entry's action 0 would be DOWN but becomes PRESSED, and
	// the right Shift of ZoomOut becomes left Shift.
	EXPECT_EQ(list.get("ZoomIn", KeyMappingSlot::SECONDARY)->get().keys.action, KeyAction::PRESSED);
	EXPECT_EQ(list.get("ZoomOut", KeyMappingSlot::PRIMARY)->get().keys.meta, KEY_LSHIFT);

	// The codes outside the tables never fire and are kept for the next save; the input state reports a key code
	// outside its table at every test.
	resetGameTimeModifier();
	// Created after the load, so the count below covers only the three processed frames, with one
	// message for each.
	LogCapture log;
	for (int frame = 0; frame < 3; ++frame)
	{
		manager.processMappings(true);
		inputNewFrame();
	}
	EXPECT_EQ(getGameTimeModifier().numerator, getGameTimeModifier().denominator);
	EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
	                        [](const auto &line)
	                        { return line.text.find("Invalid keycode of 99999!") != std::string::npos; }),
	          3);
	EXPECT_EQ(list.get("SpeedUp", KeyMappingSlot::PRIMARY)->get().toString(), "???");
	// No test line asked for a save, yet the right Shift entry is gone from the file: when no
	// entry is skipped, the file is written back in its normalised form.
	const std::string written = readKeymap();
	EXPECT_NE(written.find("\"sub\": 99999"), std::string::npos) << written;
	EXPECT_NE(written.find("\"sub\": -4"), std::string::npos);
	EXPECT_EQ(written.find("\"meta\": 303"), std::string::npos) << "right Shift is stored as left Shift";
}

// A key map ten times longer takes about ten times as long to load, not a hundred (entries were dropped one by one
// from the front of the array, each drop moving every later one).
TEST_F(InputTest, AKeyMapTenTimesLongerLoadsInAboutTenTimesTheTime)
{
	auto loadSeconds = [&](int entries)
	{
		std::string text = R"({"version": 2, "mappings": [)";
		// The codes repeat after 50 entries, so most are duplicates. Nothing is dropped for that,
		// and the number of bindings equals the number of entries.
		for (int i = 0; i < entries; ++i)
			text +=
			    std::string(i ? "," : "") + R"({"function": "QuickSave", "sub": )" + std::to_string(100 + i % 50) + "}";
		writeKeymap(text + "]}");
		double best = 1e9; // the best of three, so that a busy machine's pauses do not decide it
		for (int run = 0; run < 3; ++run)
		{
			const auto start = std::chrono::steady_clock::now();
			manager.resetMappings(false, keyFunctionConfiguration());
			best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
		}
		return best;
	};
	const double small = loadSeconds(5000);
	const double large = loadSeconds(50000);
	// Linear loading gives a factor of about 10 and quadratic about 100. With 0.01 s for the small
	// file, the limit is 0.2 s: linear needs about 0.1 s, quadratic about 1 s.
	EXPECT_LT(large, 20 * small) << small << " s for 5,000 entries, " << large << " s for 50,000";
	int quickSaves = 0;
	for (const KeyMapping &m : manager.mappings().all())
		quickSaves += m.info.name == "QuickSave";
	// The file was loaded three times, so a reset that appended instead of replacing would leave
	// more than 50,000.
	EXPECT_EQ(quickSaves, 50000);
}

// Every human player who counts must want debug mappings; in a networked game spectators do not count.
TEST_F(InputTest, DebugMappingsNeedTheWishOfEveryHumanWhoCounts)
{
	// The loop below writes slots 0 to 10 directly, so fewer than 11 would be out of range.
	ASSERT_GE(NetPlay.players.size(), 11u);
	const auto players = NetPlay.players;
	const bool comms = NetPlay.bComms, multi = bMultiPlayer;
	// The first two rows have the same players and the same wish. Networked, slot 1 is a spectator
	// and only slot 0 counts, so the answer is yes; locally slot 1 counts, has no wish, and the
	// answer is no. Without any human there is nobody to object.
	const struct
	{
		const char *what;
		bool networked;
		std::vector<unsigned> humans, spectators, wanting;
		bool allowed;
	} cases[] = {
	    {"networked host wants, spectator not", true, {0, 1}, {1}, {0}, true},
	    {"local game: the spectator's slot counts", false, {0, 1}, {1}, {0}, false},
	    {"one human who wants", false, {0}, {}, {0}, true},
	    {"one human who does not", false, {0}, {}, {}, false},
	    {"no human slot", true, {}, {}, {}, true},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		NetPlay.bComms = c.networked;
		bMultiPlayer = c.networked;
		for (unsigned i = 0; i < 11; ++i)
		{
			NetPlay.players[i].allocated = false;
			NetPlay.players[i].isSpectator = false;
		}
		for (unsigned i : c.humans)
			NetPlay.players[i].allocated = true;
		for (unsigned i : c.spectators)
			NetPlay.players[i].isSpectator = true;
		DebugInputManager permission(11);
		// Rows with an empty wanting list would otherwise call no setter at all. Slot 5 is human
		// in no row, so this call cannot affect the result.
		permission.setPlayerWantsDebugMappings(5, false); // computes the rule once with no wish
		for (unsigned i : c.wanting)
			permission.setPlayerWantsDebugMappings(i, true);
		EXPECT_EQ(permission.debugMappingsAllowed(), c.allowed);
		// A slot that does not exist changes nothing.
		permission.setPlayerWantsDebugMappings(11, !c.allowed);
		EXPECT_EQ(permission.debugMappingsAllowed(), c.allowed);
		EXPECT_FALSE(permission.getPlayerWantsDebugMappings(11));
	}
	// NetPlay and bMultiPlayer are globals shared with other tests. The checks in the loop are
	// EXPECTs, which carry on after a failure, so the restore is still reached.
	NetPlay.players = players;
	NetPlay.bComms = comms;
	bMultiPlayer = multi;
}

TEST_F(InputTest, KeyFunctionsChangeSpeedPauseAndTheCamera)
{
	resetGameTimeModifier();
	ASSERT_FALSE(NetPlay.players.empty());
	const bool wasAllocated = NetPlay.players[0].allocated;
	NetPlay.players[0].allocated = true; // one human who does not want debug mappings: no cheat speeds
	debugInputManager().setPlayerWantsDebugMappings(0, false);
	// Each press moves one step up from normal speed. The last row repeats 2/1 because that is the
	// ceiling while debug mappings are not allowed.
	const struct
	{
		int16_t n, d;
	} speeds[] = {{5, 4}, {3, 2}, {2, 1}, {2, 1}};
	for (const auto &s : speeds)
	{
		kf_SpeedUp();
		EXPECT_EQ(getGameTimeModifier().numerator, s.n);
		EXPECT_EQ(getGameTimeModifier().denominator, s.d);
	}
	kf_NormalSpeed();
	EXPECT_EQ(getGameTimeModifier().numerator, 1);
	EXPECT_EQ(getGameTimeModifier().denominator, 1);

	// The toggle only reverses the current state, so a game already paused would turn the checks
	// below around.
	ASSERT_FALSE(isGamePaused());
	togglePauseMode();
	EXPECT_TRUE(isGamePaused());
	EXPECT_TRUE(isGameTimeStopped());
	togglePauseMode();
	EXPECT_FALSE(isGamePaused());

	playerCamera.r.x = 49600;
	// Set by hand so that the camera steps are the same in every run: the pitch goes down by 84,
	// from 49600 to 49516.
	deltaRealTime = 10;
	kf_PitchForward();
	EXPECT_EQ(playerCamera.r.x, 49516);
	playerCamera.r.y = 100;
	kf_RotateRight();
	// The angle wraps at 65536: 100 - 327 = -227, which becomes 65309.
	EXPECT_EQ(playerCamera.r.y, 65309);
	kf_FaceWest();
	// Facing west sets the angle outright, whatever it was before: 49152 is three quarters of
	// 65536.
	EXPECT_EQ(playerCamera.r.y, 49152);
	NetPlay.players[0].allocated = wasAllocated;
	debugInputManager().setPlayerWantsDebugMappings(0, false);
}
} // namespace

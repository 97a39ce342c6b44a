// The campaign selector and what it is built from: campaign mods found and checked in their archives, the tweak
// options a mod keeps or adds, the selector's column and start form, the overlays and the start of a campaign.
#include "tests/src/titleui/titlefixture.h"

#include "lib/widget/dropdown.h"
#include "lib/widget/paragraph.h"
#include "lib/widget/scrollablelist.h"
#include "src/data/modding.h"
#include "src/droid/difficulty.h"
#include "src/main/clparse.h"
#include "src/mission/campaigninfo.h"
#include "src/titleui/campaignmods.h"
#include "src/titleui/campaignselector.h"
#include "src/titleui/campaignstart.h"
#include "src/titleui/campaigntweaks.h"
#include "src/titleui/campaignwidgets.h"
#include "src/titleui/widgets/frontendimagebutton.h"
#include "src/titleui/widgets/optionsform.h"
#include "tests/src/data/datatest.h"

#include <SDL3/SDL.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <thread>

namespace
{
// The extra text is pasted just before the closing brace, so it must begin with a comma. The JSON
// parser keeps the last of two equal keys, which lets a caller override a member: a second
// "license" in extra replaces the GPL one.
std::string modInfo(const std::string &name, const std::string &type, const std::string &extra = "")
{
	// The name goes in unescaped, twice: "Alt" gives the name "Alt" and the description "About
	// Alt". A quote or backslash in it would break the JSON.
	return R"({"name": ")" + name + R"(", "author": "Tester", "type": ")" + type +
	       R"(", "description": {"en": "About )" + name + R"("}, "license": "GPL-2.0-or-later",
	          "minVersionSupported": "1.0.0", "maxVersionTested": "99.0.0", "difficultyLevels": "default",
	          "universe": "unique")" +
	       extra + "}";
}

std::string alternate(const std::string &name, const std::string &extra = "")
{
	// The listed "one.json" is relative to the archive's "campaigns" folder, so this info needs
	// the oneCampaign file packed beside it to be accepted.
	return modInfo(name, "alternateCampaign", R"(, "campaigns": ["one.json"])" + extra);
}

const std::vector<std::pair<std::string, std::string>> oneCampaign = {
    {"campaigns/one.json", R"({"name": "First", "level": "MOD_1"})"}};

// Takes the files by value, so a shared list such as oneCampaign can be passed again and again
// without gathering info entries.
std::vector<std::pair<std::string, std::string>> archive(const std::string &info,
                                                         std::vector<std::pair<std::string, std::string>> files = {})
{
	files.emplace_back("mod-info.json", info);
	return files;
}

// Builds in memory what a scan would deliver, so the selector can be tested without archives or a
// finished scan. An empty file name becomes the mod's name plus ".vx".
VxCampaignModInfo modRecord(const std::string &name, VxModType type, const std::string &file = "")
{
	VxCampaignModInfo mod;
	mod.name = name;
	mod.type = type;
	mod.modFileName = file.empty() ? name + ".vx" : file;
	mod.minVersionSupported = "1.0.0";
	// One campaign is added whatever the type, and its level can be told from the name: "alpha"
	// gives "LEVEL_alpha".
	mod.campaigns = {{"Mod campaign of " + name, "LEVEL_" + name, "", ""}};
	return mod;
}

class CampaignFixture : public TitleFixture
{
protected:
	void TearDown() override
	{
		// The list is global and one test fills it by hand, so it is emptied before the base class
		// takes its own state down.
		campaignMods.clear();
		// A started campaign's tweaks (fast experience among them) would reach later tests' units.
		setCampaignTweakOptions(nlohmann::json::object());
		TitleFixture::TearDown();
	}
	// Reaches the selector through the real menu button. The result may be null, because a helper
	// that returns a value cannot use ASSERT; callers check it themselves before going on.
	std::shared_ptr<VxCampaignSelectorTitleUI> openSelector()
	{
		std::filesystem::create_directories(writeDir / "campaigns");
		// The temporary stream closes at the end of this statement, so the file is complete on
		// disk before the click that opens the selector.
		std::ofstream(writeDir / "campaigns/cam1.json") << R"({"name": "Campaign One", "level": "CAM_1"})";
		switchToTitleMode(SINGLEPLAYER);
		settle();
		clickWidget(FRONTEND_NEWGAME);
		auto selector = std::dynamic_pointer_cast<VxCampaignSelectorTitleUI>(currentTitleUI);
		EXPECT_NE(selector, nullptr);
		settle();
		return selector;
	}
	static std::shared_ptr<CampaignStartOptionsForm> form(const VxCampaignSelectorTitleUI &selector)
	{
		// Gives null when there is no form or it is of another type, so tests assert the result
		// before using it.
		return std::dynamic_pointer_cast<CampaignStartOptionsForm>(selector.startOptionsForm());
	}
	// Lists the column in shown order and marks a selected entry with a star, so one comparison
	// covers names, order and selection. The original campaign has its own button and is not among
	// them.
	static std::vector<std::string> entries(const VxCampaignSelectorTitleUI &selector)
	{
		std::vector<std::string> names;
		for (const auto &button : selector.selector()->section()->buttons())
			names.push_back(button->getString().toStdString() + (button->selected ? "*" : ""));
		return names;
	}
	// Presses and releases on a widget of any screen, then runs title frames.
	void clickOn(WIDGET &widget)
	{
		// Aims at the middle of the widget in absolute coordinates, so the widget must already
		// have its place; tests settle first after the column changes.
		clickAt(widget.absolutePosX() + widget.width() / 2, widget.absolutePosY() + widget.height() / 2);
		titleFrame();
	}
};
} // namespace

// Archives are mounted one at a time and described; the checks drop what the selector cannot use.
TEST_F(CampaignFixture, CampaignModsAreFoundAndChecked)
{
	const auto folder = writeDir / "mods/campaign";
	// A directory with an archive's extension: it must not turn up among the mods.
	std::filesystem::create_directories(folder / "folder.vx");
	// One good campaign of three is enough to keep the mod. The missing file and the one whose
	// name is a number are each dropped with an error, and the later "license" is the one that
	// counts.
	datatest::writeZip(folder / "alt.vx",
	                   archive(modInfo("Alt", "alternateCampaign",
	                                   R"(, "campaigns": ["one.json", "missing.json", "bad.json"], "license": "MIT")"),
	                           {oneCampaign[0],
	                            {"campaigns/bad.json", R"({"name": 5, "level": "X"})"},
	                            {"mod-banner.png", "not really a png"}}));
	// A balance mod is kept even though its "campaigns" is a number, and its stats and script
	// folders are accepted contents.
	datatest::writeZip(folder / "bal.vx", archive(modInfo("Bal", "campaignBalanceMod", R"(, "campaigns": 5)"),
	                                              {{"stats/a.json", "{}"}, {"script/b.js", ""}}));
	// The same kind of mod with a "maps" folder is refused as a whole.
	datatest::writeZip(folder / "odd.vx", archive(modInfo("Odd", "campaignBalanceMod"), {{"maps/x.txt", ""}}));
	datatest::writeZip(folder / "nomax.vx",
	                   archive(R"({"name": "NoMax", "author": "A", "type": "alternateCampaign", "description": "d",
	                              "license": "CC0-1.0", "minVersionSupported": "1.0.0"})"));
	// Its single listed campaign is not in the archive, which leaves no valid one, so the mod is
	// dropped.
	datatest::writeZip(folder / "gone.vx", archive(modInfo("Gone", "alternateCampaign", R"(, "campaigns": ["x.json"])")));
	datatest::writeZip(folder / "UPPER.VX", archive(alternate("Upper"), oneCampaign));
	datatest::writeZip(folder / ".hidden.vx", archive(alternate("Hidden"), oneCampaign));
	std::ofstream(folder / "broken.vx") << "not an archive";

	// Capturing has to begin before the scan, since the checks below read the messages the scan
	// logs.
	datatest::LogCapture log;
	const auto mods = loadCampaignMods("mods/campaign");
	std::vector<std::string> names;
	for (const auto &mod : mods)
		names.push_back(mod.name);
	// Sorted so that the check does not depend on the order in which the folder is listed.
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names, (std::vector<std::string>{"Alt", "Bal"}));
	for (const auto &mod : mods)
	{
		EXPECT_EQ(mod.modFileName, mod.name == "Alt" ? "alt.vx" : "bal.vx");
		// The real path is the folder, without the archive's name. Comparing as paths keeps a
		// doubled separator from making a difference.
		EXPECT_EQ(std::filesystem::path(mod.modRealPath), std::filesystem::path(writeDir.string() + "/mods/campaign"));
		if (mod.name == "Alt")
		{
			ASSERT_EQ(mod.campaigns.size(), 1u);
			EXPECT_EQ(mod.campaigns[0].level, "MOD_1");
			// The banner arrives as the archive's raw bytes: a file that is no image gets through
			// the scan unchanged.
			EXPECT_EQ(std::string(mod.bannerImage.begin(), mod.bannerImage.end()), "not really a png");
		}
		else
			EXPECT_EQ(mod.type, VxModType::CampaignBalanceMod);
	}
	EXPECT_TRUE(log.contains(LOG_ERROR, "Failed to find: campaigns/missing.json"));
	EXPECT_TRUE(log.contains(LOG_ERROR, "JSON document from VXTempProcessCamMod/campaigns/bad.json is invalid"));
	EXPECT_TRUE(log.contains(LOG_INFO, "Campaign mod has license \"MIT\""));
	EXPECT_TRUE(log.contains(LOG_INFO, "Campaign balance mod contains unsupported contents"));
	EXPECT_TRUE(log.contains(LOG_ERROR, "Alternate campaign mod must list one or more valid campaign JSON files"));
	EXPECT_TRUE(log.contains(LOG_ERROR, "JSON document from VXTempProcessCamMod/mod-info.json is invalid"));
	EXPECT_TRUE(log.contains(LOG_ERROR, "Could not mount"));
	// Archives with an upper-case extension or a leading dot are passed over silently, unlike the
	// refused ones, which leave a message.
	EXPECT_FALSE(log.contains("Upper"));
	EXPECT_FALSE(log.contains("Hidden"));
	EXPECT_FALSE(PHYSFS_exists("VXTempProcessCamMod/mod-info.json")) << "every archive is unmounted again";
	// A folder that does not exist gives an empty list, not a failure.
	EXPECT_TRUE(loadCampaignMods("mods/none").empty());
}

// Scans that overlap (the selector left and opened again while its scan runs) each find every mod under its own
// archive's name.
TEST_F(CampaignFixture, OverlappingScansEachReadEveryArchiveAsItIs)
{
	const auto folder = writeDir / "mods/campaign";
	std::filesystem::create_directories(folder);
	std::vector<std::string> expected;
	for (int i = 0; i < 16; ++i)
	{
		// Starting at 10 keeps every number at two digits, Mod10 to Mod25, so the expected list is
		// already in sorted order.
		const std::string name = "Mod" + std::to_string(10 + i);
		datatest::writeZip(folder / (name + ".vx"), archive(alternate(name), oneCampaign));
		// Pairing the mod's name with its archive's name exposes a scan that reads another
		// archive's info through a shared mount point; the names alone could still look complete.
		expected.push_back(name + " in " + name + ".vx");
	}
	auto scan = []
	{
		std::vector<std::string> found;
		for (const auto &mod : loadCampaignMods("mods/campaign"))
			found.push_back(mod.name + " in " + mod.modFileName);
		std::sort(found.begin(), found.end());
		return found;
	};
	std::vector<std::string> fromThread;
	std::thread other([&] { fromThread = scan(); });
	const std::vector<std::string> fromHere = scan();
	// The other thread writes fromThread, so it may be read only after the join.
	other.join();
	EXPECT_EQ(fromHere, expected);
	EXPECT_EQ(fromThread, expected);
}

// Without a mod all thirteen built-in options; a mod keeps only what it lists and adds its own named ones.
TEST(CampaignTweaks, ModsKeepAndAddOptions)
{
	// No mod at all means the built-in set, which differs from a mod that lists no options: that
	// one gets an empty set, as the last check shows.
	const auto builtIn = buildCampaignTweakOptionSettings(std::nullopt);
	ASSERT_EQ(builtIn.size(), 13u);
	std::vector<std::string> on;
	for (const auto &s : builtIn)
	{
		EXPECT_TRUE(s.editable);
		EXPECT_EQ(s.currentValue, s.defaultValue);
		if (s.defaultValue)
			on.push_back(s.id);
	}
	EXPECT_EQ(on, (std::vector<std::string>{"timerPowerBonus", "victoryHints", "gammaEndBonus", "insanePlus"}));
	EXPECT_EQ(builtIn.front().id, "timerPowerBonus");
	EXPECT_EQ(builtIn.back().id, "towerWars");

	VxCampaignModInfo mod;
	// The first flag is the value and the second whether the player may change it, so fastExp
	// comes out on but locked, against its built-in default of off.
	mod.camTweakOptions.push_back({"fastExp", VxCampaignTweakOption::Type::Bool, true, false, {}, {}});
	VxCampaignTweakOption named{"myOption", VxCampaignTweakOption::Type::Bool, true, true, {}, {}};
	named.displayName = nlohmann::json("My Option").get<VxJsonLocalizedString>();
	// Differs from the option above in having no display name, and for that it is left out: one
	// kept plus one named makes two.
	VxCampaignTweakOption unnamed{"hidden", VxCampaignTweakOption::Type::Bool, true, true, {}, {}};
	mod.customTweakOptions = {named, unnamed};
	const auto changed = buildCampaignTweakOptionSettings(mod);
	ASSERT_EQ(changed.size(), 2u);
	EXPECT_EQ(changed[0].id, "fastExp");
	EXPECT_TRUE(changed[0].currentValue);
	EXPECT_FALSE(changed[0].editable);
	EXPECT_EQ(changed[1].id, "myOption");
	EXPECT_EQ(changed[1].displayName.toUtf8(), "My Option");
	EXPECT_TRUE(buildCampaignTweakOptionSettings(VxCampaignModInfo()).empty());
}

// The help text: option help, then each choice with text, its name in bold, separated by a spaced blank line.
TEST_F(CampaignFixture, HelpPanelTextSkipsChoicesWithoutHelp)
{
	const OptionInfo option("campaign.balancemod", "Balance", "Pick one.");
	auto paragraph = VxCampaignHelpPanel::buildParagraph(
	    option, {{"First", "One."}, {"Silent", ""}, {"", "Two."}}, 300);
	ASSERT_NE(paragraph, nullptr);
	paragraph->updateLayout();
	std::string text;
	for (const auto &child : paragraph->children())
		if (auto *piece = dynamic_cast<ParagraphTextWidget *>(child.get()))
			text += piece->text().toUtf8();
	// Each search starts where the previous piece was found, so the loop checks the order as well
	// as the presence. "Two." must appear although its choice has no name.
	size_t at = 0;
	for (const char *piece : {"Pick one.", "First:", "One.", "Two."})
	{
		const size_t found = text.find(piece, at);
		ASSERT_NE(found, std::string::npos) << piece << " in " << text;
		at = found;
	}
	EXPECT_EQ(text.find("Silent"), std::string::npos);
	// With neither option help nor choice help there is nothing to say, and the result is null.
	// The panel below has to cope with that and shows an empty list.
	EXPECT_EQ(VxCampaignHelpPanel::buildParagraph(OptionInfo("x", "X", ""), {{"Only a name", ""}}, 300), nullptr);
	auto panel = VxCampaignHelpPanel::make(OptionInfo("x", "X", ""), {{"Only a name", ""}}, 300, nullptr);
	EXPECT_EQ(panel->textList()->numItems(), 0u);
	EXPECT_EQ(panel->closeButton(), nullptr);
}

// The selector opens on the original campaign with its rows; delivered mods fill the column in name order and
// enable the balance mods found; choosing an entry rebuilds the form; Escape goes back.
TEST_F(CampaignFixture, SelectorListsCampaignsAndSwitchesForms)
{
	auto selector = openSelector();
	ASSERT_NE(selector, nullptr);
	EXPECT_TRUE(selector->selector()->originalCampaign()->selected);
	EXPECT_EQ(selector->selector()->section()->heading()->getString(), "Additional Campaigns");
	auto original = form(*selector);
	ASSERT_NE(original, nullptr);
	EXPECT_EQ(original->rowTitles(), (std::vector<std::string>{"Difficulty:", "Balance:", "Start at:", "Tweaks:"}));
	// This reference serves only the checks before the mods arrive; afterwards the dropdown is
	// asked for again from the form.
	const auto &balance = *original->balanceDropdown();
	ASSERT_EQ(balance.numItems(), 3u);
	EXPECT_EQ(balance.getSelectedIndex(), 0u);
	EXPECT_NE(balance.getItem(1)->getState() & WBUT_DISABLED, 0u) << "Classic without its mod";
	EXPECT_EQ(original->difficultyDropdown()->numItems(), 5u);

	// Delivered by hand and out of order. Alternate campaigns go to the column and balance mods to
	// the dropdown: the classic one enables the entry already there and the other adds one, so
	// three entries become four.
	selector->receiveCampaignMods({modRecord("beta", VxModType::AlternateCampaign),
	                               modRecord("Alpha", VxModType::AlternateCampaign),
	                               modRecord("Classic stats", VxModType::CampaignBalanceMod, "vexmoor_camclassic.vx"),
	                               modRecord("alpha", VxModType::AlternateCampaign),
	                               modRecord("Extra stats", VxModType::CampaignBalanceMod)});
	EXPECT_EQ(entries(*selector), (std::vector<std::string>{"Alpha", "alpha", "beta"}));
	ASSERT_EQ(original->balanceDropdown()->numItems(), 4u);
	EXPECT_EQ(original->balanceDropdown()->getItem(1)->getState() & WBUT_DISABLED, 0u);
	EXPECT_EQ(original->balance()[3].displayName.toUtf8(), "Extra stats");

	settle();
	auto alphaEntry = selector->selector()->section()->buttons()[1];
	clickOn(*alphaEntry);
	EXPECT_EQ(entries(*selector), (std::vector<std::string>{"Alpha", "alpha*", "beta"}));
	EXPECT_FALSE(selector->selector()->originalCampaign()->selected);
	auto modForm = form(*selector);
	// The test still holds the first form, so its address cannot be reused and a different pointer
	// proves that a new form was built.
	ASSERT_NE(modForm, original);
	EXPECT_EQ(modForm->balanceDropdown(), nullptr);
	EXPECT_EQ(modForm->rowTitles(), (std::vector<std::string>{"Difficulty:", "Start at:"})) << "no tweak is kept";
	ASSERT_EQ(modForm->campaigns().size(), 1u);
	EXPECT_EQ(modForm->campaigns()[0].level, "LEVEL_alpha");
	clickOn(*alphaEntry);
	EXPECT_EQ(form(*selector), modForm) << "the selected entry again changes nothing";
	clickOn(*selector->selector()->originalCampaign());
	EXPECT_TRUE(selector->selector()->originalCampaign()->selected);
	EXPECT_EQ(form(*selector)->rowTitles().size(), 4u);

	tap(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
	titleFrame();
	EXPECT_EQ(currentMode(), SINGLEPLAYER);
	// The title has moved on to the menu, but this pointer still keeps the selector alive. It must
	// be released before the clean-up on destruction can be seen.
	selector.reset();
	EXPECT_TRUE(loadedCampaignMods.empty()) << "the selector empties the cached list when it goes";
}

// Difficulty applies when picked; the tweak editor edits the live list and is the only overlay; Start configures
// the campaign and hands over to the game start.
TEST_F(CampaignFixture, StartingACampaignTakesTheChoices)
{
	// The dropdown opens at the difficulty the player last chose (an earlier game's, kept for the next one).
	setDifficultyLevel(DL_NORMAL);
	auto selector = openSelector();
	ASSERT_NE(selector, nullptr);
	auto start = form(*selector);
	ASSERT_NE(start, nullptr);
	// The selected index is optional; 99 lies outside the five entries, so having no selection
	// fails the check too.
	EXPECT_EQ(start->difficultyDropdown()->getSelectedIndex().value_or(99), 2u) << "the last chosen difficulty";
	start->difficultyDropdown()->setSelectedIndex(3);
	EXPECT_EQ(getDifficultyLevel(), DL_HARD);

	start->openTweakOptionsEditFormOverlay();
	ASSERT_NE(start->overlay(), nullptr);
	// Kept so that the refused second overlay can be told from one that replaced the first.
	auto overlay = start->overlay();
	start->openCampaignBalanceInfoOverlay();
	EXPECT_EQ(start->overlay(), overlay) << "a second overlay is refused";
	// Reaches the editor as the first child of the overlay form's first child; a change in that
	// nesting makes the cast null and stops the test here.
	auto *editor = dynamic_cast<VxCampaignTweakOptionsEditForm *>(
	    overlay->psForm->children().front()->children().front().get());
	ASSERT_NE(editor, nullptr);
	ASSERT_EQ(editor->toggles().size(), 13u);
	// Nothing differs from the defaults yet, so there is nothing to reset.
	EXPECT_NE(editor->resetButton()->getState() & WBUT_DISABLED, 0u);
	auto &first = *editor->toggles()[0]; // timerPowerBonus, on by default
	first.setIsChecked(false);
	editor->resetToDefaults();
	EXPECT_TRUE(first.isChecked());
	(*start->tweaks())[0].currentValue = false;
	(*start->tweaks())[11].currentValue = true; // fastExp
	// The two values above were changed directly in the form's list, not through the toggles. The
	// summary is read after closing and must show them: its first text is "x" for the switched-off
	// timerPowerBonus.
	start->closeOverlay();
	EXPECT_EQ(start->overlay(), nullptr);
	const auto shown = start->tweakSummary()->shownTexts();
	ASSERT_GE(shown.size(), 2u);
	EXPECT_EQ(shown[0], "x") << "the summary shows the edited value";

	// Planted so that the empty list after the start proves the start cleared it.
	campaignMods = {"left-over.vx"};
	start->handleStartGame();
	EXPECT_EQ(currentMode(), STARTGAME);
	// Compared with the form's own first campaign, not with the text openSelector wrote, since the
	// campaign list is read once per process and may come from an earlier test.
	EXPECT_EQ(std::string(aLevelName), start->campaigns().front().level);
	EXPECT_EQ(getCampaignName(), start->campaigns().front().name);
	EXPECT_TRUE(campaignMods.empty()) << "the remastered balance mounts no mod";
	const auto tweaks = getCampaignTweakOptions();
	// All thirteen options are handed over, not just the two that were changed.
	EXPECT_EQ(tweaks.size(), 13u);
	// The fallback is the opposite of the expected value, so a missing key fails as well as a
	// wrong one.
	EXPECT_EQ(tweaks.value("timerPowerBonus", true), false);
	EXPECT_TRUE(campaignTweakFastExp());
	EXPECT_EQ(getDifficultyLevel(), DL_HARD);
	EXPECT_EQ(titleFrame(), TITLECODE_STARTGAME);
}

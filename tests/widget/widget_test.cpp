// Screens of forms, buttons, labels and paged lists: adding by id, finding, deleting, button states and paging.
#include <gtest/gtest.h>

#include "framework/log_capture.h"
#include "lib/widget/listwidget.h"
#include "lib/widget/screen.h"

namespace
{
// Builds small widget trees directly in memory, with no window and no input events, and checks
// what the id-based calls and the paging list report back. Each test makes its own screen or list,
// so the ids of one cannot clash with those of another. A widget that names a parent id needs that
// parent added before it, so the outer form goes in first, then the inner form, then the label.
// Refused buttons are checked by both the null result and the captured log line.
W_FORMINIT form(uint32_t id, uint32_t parent = 0, uint32_t style = WFORM_PLAIN)
{
	W_FORMINIT init;
	init.id = id;
	init.formID = parent;
	init.style = style;
	init.width = 100;
	init.height = 50;
	return init;
}

TEST(WidgetScreen, WidgetsAreAddedUnderTheirFormAndFoundAndDeletedById)
{
	auto screen = W_SCREEN::make();
	const W_FORMINIT outer = form(10), inner = form(11, 10);
	ASSERT_NE(widgAddForm(screen, &outer), nullptr);
	ASSERT_NE(widgAddForm(screen, &inner), nullptr);
	W_LABINIT label;
	label.formID = 11;
	label.id = 12;
	label.text = "00/10";
	W_LABEL *psLabel = widgAddLabel(screen, &label);
	ASSERT_NE(psLabel, nullptr);
	EXPECT_EQ(widgGetFromID(screen, 12), psLabel);
	EXPECT_EQ(psLabel->parent().get(), widgGetFromID(screen, 11));
	// Held as a reference, since a copy would keep "00/10" and could not show that the next call
	// overwrites the string.
	const VxString &shared = widgGetVxString(screen, 12);
	EXPECT_EQ(shared.toStdString(), "00/10");
	psLabel->setString("01/10");
	widgGetVxString(screen, 12);
	EXPECT_EQ(shared.toStdString(), "01/10") << "one shared string, overwritten by the next call";
	EXPECT_TRUE(widgGetVxString(screen, 999).isEmpty());
	const char *first = widgGetString(screen, 12);
	EXPECT_STREQ(first, "01/10");
	psLabel->setString("02/10");
	widgGetString(screen, 12);
	EXPECT_STREQ(first, "02/10") << "one shared buffer, overwritten by the next call";
	// first still points at what an earlier call returned for a five-character text; storage that
	// moved to hold 300 characters would leave it dangling.
	const std::string longer(300, 'x');
	psLabel->setString(VxString::fromUtf8(longer));
	widgGetString(screen, 12);
	EXPECT_EQ(std::string(first), longer) << "a longer text does not move the buffer";
	EXPECT_STREQ(widgGetString(screen, 999), "");
	widgSetUserData(screen, 12, &label);
	EXPECT_EQ(psLabel->userData, &label);

	struct Refusal
	{
		const char *what;
		W_BUTINIT init;
		const char *logged;
	};
	// Ids 20 and 21 are unused, so only the parent can be at fault there; 12 exists but is a
	// label, and is reported just like the missing 99.
	W_BUTINIT taken, noForm, labelParent;
	taken.id = 11;
	noForm.id = 20;
	noForm.formID = 99;
	labelParent.id = 21;
	labelParent.formID = 12;
	const Refusal refusals[] = {
	    {"id in use", taken, "ID number has already been used (11)"},
	    {"no such form", noForm, "Could not find parent form from formID"},
	    {"parent is not a form", labelParent, "Could not find parent form from formID"},
	};
	for (const Refusal &r : refusals)
	{
		SCOPED_TRACE(r.what);
		// A fresh capture for each row, because the last two rows expect the same text and one
		// message must not satisfy both.
		LogCapture log;
		EXPECT_EQ(widgAddButton(screen, &r.init), nullptr);
		EXPECT_TRUE(log.contains(r.logged));
	}

	widgDelete(screen, 10);
	EXPECT_EQ(widgGetFromID(screen, 10), nullptr);
	EXPECT_EQ(widgGetFromID(screen, 12), nullptr) << "the subtree goes with the form";
	widgDelete(screen, 10); // deleting what is not there is allowed
	EXPECT_EQ(widgAddForm(nullptr, &outer), nullptr);
}

TEST(WidgetScreen, ButtonsAndClickFormsKeepTheirOwnStateBits)
{
	auto screen = W_SCREEN::make();
	const W_FORMINIT clickable = form(1, 0, 12);
	W_FORM *psForm = widgAddForm(screen, &clickable);
	ASSERT_NE(dynamic_cast<W_CLICKFORM *>(psForm), nullptr) << "the clickable bit makes a click form";
	W_BUTINIT button;
	button.id = 2;
	ASSERT_NE(widgAddButton(screen, &button), nullptr);
	for (uint32_t id : {1u, 2u})
	{
		WIDGET *psWidget = widgGetFromID(screen, id);
		psWidget->setFlash(true);
		widgSetButtonState(screen, id, WBUT_LOCK);
		EXPECT_EQ(widgGetButtonState(screen, id), unsigned(WBUT_LOCK | WBUT_FLASHING)) << id;
		// Setting replaces the lock bit rather than adding to it: LOCK and FLASHING become
		// FLASHING alone, as PRESSED is ignored and the flash is kept apart.
		widgSetButtonState(screen, id, WBUT_PRESSED); // only the disabled and lock bits are taken
		EXPECT_EQ(widgGetButtonState(screen, id), unsigned(WBUT_FLASHING)) << id;
	}
	const W_FORMINIT plain = form(3);
	ASSERT_NE(widgAddForm(screen, &plain), nullptr);
	LogCapture log;
	EXPECT_EQ(widgGetButtonState(screen, 3), 0u);
	EXPECT_TRUE(log.contains("Can't get widget type 0's state."));
}

TEST(WidgetList, ChildrenFillPagesAndTheListClosesUpWhenOneGoes)
{
	auto list = ListTabWidget::make();
	list->setChildSize(60, 46);
	list->setChildSpacing(2, 2);
	// The corners give 122 by 307. With spacing, (122 + 2) / (60 + 2) is 2 columns and (307 + 2) /
	// (46 + 2) is 6 whole rows, so a page holds 12 and the 13th child opens a second page.
	list->setGeometry(VxRect{5, 15, 127, 322}); // two columns, six rows
	std::vector<std::shared_ptr<WIDGET>> cells;
	for (int i = 0; i < 13; ++i)
	{
		cells.push_back(std::make_shared<WIDGET>());
		list->addWidgetToLayout(cells.back());
	}
	EXPECT_EQ(list->pages(), 2u);
	// Index 3 is the second column of the second row: x = 60 + 2, y = 46 + 2, measured from the
	// list's own corner and not from 5, 15.
	EXPECT_EQ(cells[3]->geometry(), (VxRect{62, 48, 122, 94}));
	EXPECT_TRUE(cells[11]->visible());
	EXPECT_FALSE(cells[12]->visible());
	list->setCurrentPage(5);
	EXPECT_EQ(list->currentPage(), 1u) << "clamped to the last page";
	EXPECT_TRUE(cells[12]->visible());
	EXPECT_FALSE(cells[0]->visible());

	// Detached while its page is showing: 12 children fit one page, so the current page has to
	// fall back from 1 to 0. The cells vector still owns the widget afterwards.
	cells[12]->parent()->detach(cells[12].get());
	EXPECT_EQ(list->pages(), 1u);
	EXPECT_EQ(list->currentPage(), 0u);
	cells[0]->parent()->detach(cells[0].get());
	EXPECT_EQ(cells[1]->geometry().x0, 0) << "the next child moves into the first cell";
	EXPECT_EQ(list->childrenSize(), 11u);
}
} // namespace

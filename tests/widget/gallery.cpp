// A screen holding one of every widget kind, for the gallery frame and its checks.
#include "tests/widget/gallery.h"

#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/widget/dropdown.h"
#include "lib/widget/editbox.h"
#include "lib/widget/popover.h"
#include "lib/widget/slider.h"
#include "lib/widget/table.h"

// Builds a form filled with sample widgets for a picture to be drawn and checked, and draws the
// slider among them. buildGallery creates the form first under id 1, because the later widgets
// either name that id in their init structs or are attached to the form found by it. As widgets
// are added, their screen rectangles are noted in the layout, which also carries a hover point and
// the popover's expected place. gallerySliderDisplay is handed to the slider as its display
// function and paints from the slider's own fields.
void gallerySliderDisplay(WIDGET *psWidget, int xOffset, int yOffset)
{
	// The cast is unchecked, so this function may be installed on a W_SLIDER only.
	auto *slider = static_cast<W_SLIDER *>(psWidget);
	const int x0 = xOffset + slider->x(), y0 = yOffset + slider->y();
	const int travel = slider->width() - slider->barSize;
	// Multiplying before dividing keeps the fraction: position 3 of 10 over a travel of 300 - 20 =
	// 280 gives 84, while 3 / 10 first would give 0. Without stops the knob stays at the left end
	// instead of dividing by zero.
	const int knob = slider->numStops > 0 ? slider->pos * travel / slider->numStops : 0;
	pie_FillRectColour(float(x0), float(y0 + slider->height() / 2 - 2), float(x0 + slider->width()),
	                   float(y0 + slider->height() / 2 + 2), pal_Colours[61]);
	// Drawn after the track so that the knob covers it.
	pie_FillRectColour(float(x0 + knob), float(y0), float(x0 + knob + slider->barSize), float(y0 + slider->height()),
	                   slider->isHighlighted() ? pal_Colours[63] : pal_Colours[60]);
}

GalleryLayout buildGallery(const std::shared_ptr<W_SCREEN> &screen)
{
	GalleryLayout layout;
	// Notes a widget's rectangle as it is now, in screen coordinates, so the widget must already
	// be attached and have its final geometry. A null widget leaves no entry.
	const auto add = [&](const std::string &what, WIDGET *widget)
	{
		if (widget != nullptr)
		{
			layout.items.push_back(
			    {what, VxRect{widget->absolutePosX(), widget->absolutePosY(), widget->absolutePosX() + widget->width(),
			                  widget->absolutePosY() + widget->height()}});
		}
	};
	W_FORMINIT form;
	form.id = 1;
	form.x = 20;
	form.y = 20;
	form.width = 600;
	form.height = 440;
	add("form", widgAddForm(screen, &form));

	W_LABINIT label;
	label.formID = 1;
	label.id = 2;
	label.x = 20;
	label.y = 16;
	label.width = 260;
	label.height = 24;
	label.text = "Vexmoor widgets — مرحبا — 日本語";
	add("label", widgAddLabel(screen, &label));

	const char *names[] = {"button", "button (hover)", "button (disabled)"};
	for (int i = 0; i < 3; ++i)
	{
		W_BUTINIT button;
		button.formID = 1;
		button.id = 10 + uint32_t(i);
		// Steps of 140 with a width of 120 put the buttons at 20, 160 and 300 with gaps of 20.
		button.x = int16_t(20 + i * 140);
		button.y = 60;
		button.width = 120;
		button.height = 30;
		button.pText = i == 2 ? "Disabled" : "Button";
		W_BUTTON *b = widgAddButton(screen, &button);
		add(names[i], b);
		if (i == 2)
		{
			b->setState(WBUT_DISABLED);
		}
		if (i == 1)
		{
			// A point well inside the 120 by 30 button, so that a mouse resting there highlights
			// it.
			layout.hoverX = b->absolutePosX() + 20;
			layout.hoverY = b->absolutePosY() + 10;
		}
	}

	auto check = std::make_shared<VxCheckboxButton>();
	check->setString("Check box");
	check->setIsChecked(true);
	check->setGeometry(20, 110, 160, 24);
	// Attached before it is recorded, since its absolute position depends on the form.
	widgGetFromID(screen, 1)->attach(check);
	add("check box", check.get());

	W_EDBINIT edit;
	edit.formID = 1;
	edit.id = 20;
	edit.x = 20;
	edit.y = 150;
	edit.width = 300;
	edit.height = 24;
	edit.pText = "Edit box text";
	add("edit box", widgAddEditBox(screen, &edit));

	W_BARINIT bar;
	bar.formID = 1;
	bar.id = 30;
	bar.x = 20;
	bar.y = 190;
	bar.width = 300;
	bar.height = 16;
	bar.size = 60;
	bar.minorSize = 80;
	bar.sCol = pal_RGBA(0, 200, 0, 255);
	bar.sMinorCol = pal_RGBA(200, 200, 0, 255);
	add("bar graph", widgAddBarGraph(screen, &bar));

	W_SLDINIT slider;
	slider.formID = 1;
	slider.id = 40;
	slider.x = 20;
	slider.y = 220;
	slider.width = 300;
	slider.height = 20;
	slider.barSize = 20;
	slider.numStops = 10;
	slider.pos = 3;
	slider.displayFunction = gallerySliderDisplay;
	add("slider", widgAddSlider(screen, &slider));

	WIDGET *form1 = widgGetFromID(screen, 1);
	const auto textLabel = [](const std::string &text)
	{
		auto l = std::make_shared<W_LABEL>();
		l->setString(VxString::fromUtf8(text));
		l->setGeometry(0, 0, 120, 20);
		return l;
	};
	auto dropdown = std::make_shared<DropdownWidget>();
	dropdown->setGeometry(20, 260, 200, 24);
	form1->attach(dropdown);
	for (const char *item : {"First choice", "Second choice", "Third choice"})
	{
		dropdown->addItem(textLabel(item));
	}
	dropdown->setSelectedIndex(1);
	add("dropdown", dropdown.get());

	std::vector<TableColumn> columns{{makeTableCellLabel("Name"), TCOL_USER_SIZED}, {makeTableCellLabel("Value"), TCOL_FILL}};
	auto table = ScrollableTableWidget::make(columns, 22);
	table->setGeometry(360, 110, 220, 170);
	form1->attach(table);
	// Twelve rows of 18 need 216 pixels, more than the table's whole height of 170, so the table
	// cannot show them all at once.
	for (int r = 0; r < 12; ++r)
	{
		table->addRow(TableRow::make(
		    {makeTableCellLabel("row " + std::to_string(r)), makeTableCellLabel(std::to_string(r * r))}, 18));
	}
	table->changeColumnWidths({90, 70});
	add("table", table.get());

	auto anchor = std::make_shared<W_BUTTON>();
	anchor->setString("Popover");
	anchor->setGeometry(360, 300, 120, 26);
	form1->attach(anchor);
	add("popover anchor", anchor.get());
	auto content = std::make_shared<W_BUTTON>();
	content->setString("A popover");
	content->setGeometry(0, 0, 160, 50);
	auto popover = PopoverWidget::makePopover(anchor, content, PopoverWidget::Style::NonInteractive,
	                                          PopoverWidget::Alignment::LeftAligned);
	// Worked out by hand from the geometry above: left 20 + 360 = 380, top 20 + 300 + 26 = 346,
	// then the content's 160 by 50 gives 540 and 396. Moving the form or the anchor, or resizing
	// the content, means changing these numbers too.
	layout.popoverRect = VxRect{380, 346, 540, 396}; // below the anchor (form at 20, 20)
	// Hands a reference to the popover to the caller, so it outlives this function.
	layout.keep.push_back(popover);
	return layout;
}

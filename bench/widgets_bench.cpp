// One frame of a full screen of widgets through the headless renderer: the run pass (mouse search, hover, every
// widget's run, the table's layout) and the display pass (callbacks; the headless renderer draws nothing) of
// forms, labels, buttons and a 200-row table, over 1,000 widgets in all.
#include <benchmark/benchmark.h>

#include "lib/ivis_opengl/gfx_api.h"
#include "lib/sdl/inputstate.h"
#include "lib/widget/screen.h"
#include "lib/widget/table.h"

namespace
{
struct NullWindow final : gfx_api::backend_Null_Impl
{
	void swapWindow() override {}
	bool setSwapInterval(gfx_api::context::swap_interval_mode) override { return true; }
	gfx_api::context::swap_interval_mode getSwapInterval() const override
	{
		return gfx_api::context::swap_interval_mode::sync_off;
	}
};

struct NullFactory final : gfx_api::backend_Impl_Factory
{
	std::unique_ptr<gfx_api::backend_Null_Impl> createNullBackendImpl() const override
	{
		return std::make_unique<NullWindow>();
	}
	std::unique_ptr<gfx_api::backend_OpenGL_Impl> createOpenGLBackendImpl() const override { return nullptr; }
	std::unique_ptr<gfx_api::backend_Vulkan_Impl> createVulkanBackendImpl() const override { return nullptr; }
};

struct Screen
{
	std::shared_ptr<W_SCREEN> screen = W_SCREEN::make();
	size_t widgets = 0;

	Screen()
	{
		// Twenty forms of a label and ten buttons each down the left side.
		uint32_t id = 1;
		for (int f = 0; f < 20; ++f)
		{
			W_FORMINIT form;
			form.id = id++;
			form.x = int16_t(10 + (f % 2) * 150);
			form.y = int16_t(10 + (f / 2) * 70);
			form.width = 140;
			form.height = 64;
			widgAddForm(screen, &form);
			const uint32_t formId = form.id;
			W_LABINIT label;
			label.formID = formId;
			label.id = id++;
			label.width = 140;
			label.height = 14;
			label.text = VxString::fromUtf8("Form " + std::to_string(f));
			widgAddLabel(screen, &label);
			for (int b = 0; b < 10; ++b)
			{
				W_BUTINIT button;
				button.formID = formId;
				button.id = id++;
				button.x = int16_t(2 + (b % 5) * 27);
				button.y = int16_t(18 + (b / 5) * 22);
				button.width = 25;
				button.height = 20;
				button.pText = std::to_string(b);
				widgAddButton(screen, &button);
			}
		}
		// A table of 200 rows of three cells on the right.
		std::vector<TableColumn> columns;
		for (const char *title : {"Name", "Kind", "Value"})
		{
			columns.push_back(TableColumn{makeTableCellLabel(title), TCOL_USER_SIZED});
		}
		auto table = ScrollableTableWidget::make(columns);
		table->setGeometry(320, 10, 310, 460);
		screen->psForm->attach(table);
		for (int r = 0; r < 200; ++r)
		{
			table->addRow(TableRow::make({makeTableCellLabel("row " + std::to_string(r)), makeTableCellLabel("label"),
			                              makeTableCellLabel(std::to_string(r * 7))},
			                             16));
		}
		countWidgets(*screen->psForm);
	}
	void countWidgets(const WIDGET &widget)
	{
		++widgets;
		for (const auto &child : widget.children())
		{
			countWidgets(*child);
		}
	}
};

void BM_WidgetScreenFrame(benchmark::State &state)
{
	NullFactory factory;
	gfx_api::context::initialize(factory, 0, gfx_api::context::swap_interval_mode::sync_off, std::nullopt, 0,
	                             gfx_api::backend_type::backend_headless);
	inputInitialise();
	widgStartup();
	Screen screen;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(widgRunScreen(screen.screen).size());
		widgDisplayScreen(screen.screen);
		inputNewFrame();
	}
	state.counters["widgets"] = double(screen.widgets);
	widgShutdown();
	gfx_api::context::shutdownContext();
}
BENCHMARK(BM_WidgetScreenFrame)->Unit(benchmark::kMicrosecond);
} // namespace

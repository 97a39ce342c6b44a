// The widget tree: the base node with its geometry, children and user data, and the forms, buttons, labels and bar
// graphs that screens are built from.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class W_SCREEN;
class WIDGET;
struct W_CONTEXT;

// Corners in the parent's coordinates; x1, y1 exclusive.
struct VxRect
{
	int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
	int32_t width() const { return x1 - x0; }
	int32_t height() const { return y1 - y0; }
	bool operator==(const VxRect &other) const = default;
};

enum WIDGET_TYPE : int32_t
{
	WIDG_FORM,
	WIDG_LABEL,
	WIDG_BUTTON,
	WIDG_EDITBOX,
	WIDG_BARGRAPH,
	WIDG_SLIDER,
	WIDG_UNSPECIFIED,
};

// A hidden widget and its subtree are neither run, drawn nor hit.
constexpr uint32_t WIDG_HIDDEN = 0x8000;

// Form styles.
constexpr uint32_t WFORM_PLAIN = 0;
constexpr uint32_t WFORM_INVISIBLE = 0x02;
constexpr uint32_t WFORM_CLICKABLE = 0x04;

// Button and click-form states.
enum : unsigned
{
	WBUT_DISABLED = 0x01,
	WBUT_LOCK = 0x02,
	WBUT_CLICKLOCK = 0x04,
	WBUT_FLASHING = 0x08,
	WBUT_PRESSED = 0x10,
	WBUT_HOVER = 0x20,
};

using WIDGET_DISPLAY = void (*)(WIDGET *psWidget, int xOffset, int yOffset);
using WIDGET_CALLBACK = void (*)(WIDGET *psWidget, W_CONTEXT *psContext);
using WIDGET_CALCLAYOUT_FUNC = std::function<void(WIDGET *psWidget)>;
using WIDGET_ONDELETE_FUNC = std::function<void(WIDGET *psWidget)>;

// The help entry of a widget: a title, a text and what each mouse key does.
struct WidgetHelp
{
	WidgetHelp &setTitle(std::string text);
	WidgetHelp &setDescription(std::string text);
	WidgetHelp &addInteraction(int trigger, std::string text);

	std::string title;
	std::string description;
	std::vector<std::pair<int, std::string>> interactions;
};

// What every init record holds.
struct W_INIT
{
	uint32_t formID = 0; // parent form; 0 the screen's root form
	uint16_t majorID = 0;
	uint32_t id = 0;
	uint32_t style = 0;
	int16_t x = 0, y = 0;
	uint16_t width = 0, height = 0;
	WIDGET_DISPLAY displayFunction = nullptr;
	WIDGET_CALLBACK callback = nullptr;
	void *userData = nullptr;
	uint32_t userData2 = 0;
	WIDGET_CALCLAYOUT_FUNC calcLayout;
	WIDGET_ONDELETE_FUNC onDelete;
};

struct W_FORMINIT : W_INIT
{
	std::string pTip;
};

struct W_BUTINIT : W_INIT
{
	std::string pTip;
	std::string pText;
};

struct W_LABINIT : W_INIT
{
	std::string pText;
	std::string pTip;
};

struct W_BARINIT : W_INIT
{
	uint16_t size = 0;     // the bar's value
	uint16_t iRange = 100; // the value of a full bar
	std::string pTip;
};

class WIDGET : public std::enable_shared_from_this<WIDGET>
{
public:
	explicit WIDGET(WIDGET_TYPE type = WIDG_UNSPECIFIED);
	WIDGET(const W_INIT *init, WIDGET_TYPE type);
	WIDGET(const WIDGET &) = delete;
	WIDGET &operator=(const WIDGET &) = delete;
	virtual ~WIDGET();

	// A descendant was detached.
	virtual void widgetLost(WIDGET *psChild);
	virtual std::string getTip() { return {}; }
	virtual const WidgetHelp *getHelp() { return nullptr; }
	virtual void geometryChanged() {}
	virtual unsigned getState() const;
	virtual void setState(unsigned state);
	virtual void setFlash(bool flash);
	virtual std::string getString() const;
	virtual void setString(std::string text);
	virtual void setTip(std::string tip);
	virtual void setHelp(std::optional<WidgetHelp> help);
	// Runs the layout function, then the children's.
	virtual void screenSizeDidChange(int oldWidth, int oldHeight, int newWidth, int newHeight);

	// Appends the widget as the topmost child.
	void attach(const std::shared_ptr<WIDGET> &psWidget);
	// Takes the child out; the caller keeps it alive if it needs it.
	void detach(WIDGET *psWidget);
	void setGeometry(const VxRect &rect);
	void setGeometry(int x, int y, int width, int height);
	// Stores the layout function and runs it at once.
	void setCalcLayout(const WIDGET_CALCLAYOUT_FUNC &calcLayout);
	void runCalcLayout();
	void setScreenPointer(const std::shared_ptr<W_SCREEN> &screen);
	void show(bool visible = true);
	void hide() { show(false); }
	bool visible() const { return (style & WIDG_HIDDEN) == 0; }

	int x() const { return dim.x0; }
	int y() const { return dim.y0; }
	int width() const { return dim.width(); }
	int height() const { return dim.height(); }
	const VxRect &geometry() const { return dim; }
	std::shared_ptr<WIDGET> parent() const { return parentWidget.lock(); }
	const std::vector<std::shared_ptr<WIDGET>> &children() const { return childWidgets; }
	std::shared_ptr<W_SCREEN> screenPointer() const { return screen.lock(); }

	uint32_t id = 0xFFFFEEEE;
	WIDGET_TYPE type;
	uint32_t style = 0;
	WIDGET_DISPLAY displayFunction = nullptr;
	WIDGET_CALLBACK callback = nullptr;
	void *userData = nullptr;
	uint32_t userData2 = 0;
	bool dirty = true;

private:
	std::weak_ptr<W_SCREEN> screen;
	WIDGET_CALCLAYOUT_FUNC calcLayout;
	WIDGET_ONDELETE_FUNC onDelete;
	std::weak_ptr<WIDGET> parentWidget;
	std::vector<std::shared_ptr<WIDGET>> childWidgets;
	VxRect dim{0, 0, 1, 1};
};

class W_FORM : public WIDGET
{
public:
	W_FORM();
	explicit W_FORM(const W_FORMINIT *init);
};

// A form that can be clicked and locked down like a button.
class W_CLICKFORM : public W_FORM
{
public:
	explicit W_CLICKFORM(const W_FORMINIT *init);
	unsigned getState() const override;
	void setState(unsigned state) override;
	void setFlash(bool flash) override;
	std::string getTip() override { return pTip; }
	void setTip(std::string tip) override { pTip = std::move(tip); }
	const WidgetHelp *getHelp() override { return help ? &*help : nullptr; }
	void setHelp(std::optional<WidgetHelp> newHelp) override { help = std::move(newHelp); }

	uint32_t state = 0;
	std::string pTip;
	std::optional<WidgetHelp> help;
};

class W_BUTTON : public WIDGET
{
public:
	W_BUTTON();
	explicit W_BUTTON(const W_BUTINIT *init);
	unsigned getState() const override;
	void setState(unsigned state) override;
	void setFlash(bool flash) override;
	std::string getString() const override { return pText; }
	void setString(std::string text) override { pText = std::move(text); }
	std::string getTip() override { return pTip; }
	void setTip(std::string tip) override { pTip = std::move(tip); }
	const WidgetHelp *getHelp() override { return help ? &*help : nullptr; }
	void setHelp(std::optional<WidgetHelp> newHelp) override { help = std::move(newHelp); }

	uint32_t state = 0;
	std::string pText;
	std::string pTip;
	std::optional<WidgetHelp> help;
};

class W_LABEL : public WIDGET
{
public:
	explicit W_LABEL(const W_LABINIT *init);
	std::string getString() const override { return aText; }
	void setString(std::string text) override;
	std::string getTip() override { return pTip; }
	void setTip(std::string tip) override { pTip = std::move(tip); }

	std::string aText;
	std::string pTip;
};

class W_BARGRAPH : public WIDGET
{
public:
	explicit W_BARGRAPH(const W_BARINIT *init);
	std::string getTip() override { return pTip; }
	void setTip(std::string tip) override { pTip = std::move(tip); }

	uint16_t majorSize = 0;
	uint16_t iRange = 100;
	std::string pTip;
};

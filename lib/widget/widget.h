// The widget tree: the base node with its geometry, children, hit testing and the recursive click, drag, run and
// display operations, and the forms, buttons, labels and bar graphs that screens are built from.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lib/framework/vxstring.h"
#include "lib/ivis_opengl/imagefile.h"
#include "lib/ivis_opengl/pietypes.h"

enum iV_fonts : uint32_t;
struct TextLine;
class VxCachedText;

class W_SCREEN;
class WIDGET;
class VxText;

// Corners in the parent's coordinates; x1, y1 exclusive.
struct VxRect
{
	int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
	int32_t width() const { return x1 - x0; }
	int32_t height() const { return y1 - y0; }
	bool empty() const { return x1 <= x0 || y1 <= y0; }
	bool operator==(const VxRect &other) const = default;
};

struct VxSize
{
	int32_t width = 0, height = 0;
	bool operator==(const VxSize &other) const = default;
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
constexpr uint32_t WFORM_NOCLICKMOVE = 0x08;

// Button styles (also taken by click forms).
constexpr uint32_t WBUT_IGNORE_PRIMARY = 0x10;
constexpr uint32_t WBUT_ACCEPT_SECONDARY = 0x20;
constexpr uint32_t WBUT_CENTRE_TEXT = 0x40;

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
constexpr unsigned WBUT_DOWN_MASK = WBUT_PRESSED | WBUT_LOCK | WBUT_CLICKLOCK;

enum WIDGET_KEY : int32_t
{
	WKEY_NONE = 0,
	WKEY_PRIMARY = 1,
	WKEY_SECONDARY = 2,
};

// A screen position and the mouse relative to it; a widget's context holds its parent's position.
struct W_CONTEXT
{
	int32_t xOffset = 0, yOffset = 0;
	int32_t mx = 0, my = 0;
	// The context of this widget's children.
	W_CONTEXT inner(const WIDGET &widget) const;
	bool operator==(const W_CONTEXT &other) const = default;
};

struct WIDGET_KEYSTATE
{
	bool pressed = false;
	W_CONTEXT initialContext;
	W_CONTEXT lastContext;
	std::shared_ptr<WIDGET> dragTarget;
};

// Translation and clip handed down the display pass.
struct WidgetGraphicsContext
{
	int32_t translateX = 0, translateY = 0;
	VxRect clipRect;
	bool clipped = false;
	bool allowChildDisplayRecursiveIfSelfClipped = false;

	WidgetGraphicsContext translatedBy(int dx, int dy) const;
	WidgetGraphicsContext clippedBy(const VxRect &rect) const;
	WidgetGraphicsContext setAllowChildDisplayRecursiveIfSelfClipped(bool allow) const;
	bool clipContains(const VxRect &rect) const;
	bool clipIntersects(const VxRect &rect, VxRect *out = nullptr) const;
};

using WIDGET_DISPLAY = void (*)(WIDGET *psWidget, int xOffset, int yOffset);
using WIDGET_CALLBACK = void (*)(WIDGET *psWidget, W_CONTEXT *psContext);
using WIDGET_AUDIOCALLBACK = void (*)(int audioId);
using WIDGET_CALCLAYOUT_FUNC = std::function<void(WIDGET *psWidget)>;
using WIDGET_ONDELETE_FUNC = std::function<void(WIDGET *psWidget)>;
using WIDGET_HITTEST_FUNC = std::function<bool(const WIDGET *psWidget, int x, int y)>;

// The help entry of a widget: a title, a text and what each mouse key does.
struct WidgetHelp
{
	enum class InteractionTriggers : uint8_t
	{
		ClickTap = 0,
		RightClick = 1,
		ClickTapAndHold = 2,
		Misc = 3,
	};
	WidgetHelp &setTitle(std::string text);
	WidgetHelp &setDescription(std::string text);
	// One interaction may be done in several ways (a right click or a held press).
	WidgetHelp &addInteraction(std::set<InteractionTriggers> triggers, std::string text);
	// A key function's internal name; the help shows the keys mapped to it.
	WidgetHelp &addRelatedKeyFunction(std::string keyFunctionName);

	std::string title;
	std::string description;
	std::vector<std::pair<std::set<InteractionTriggers>, std::string>> interactions;
	std::vector<std::string> relatedKeyFunctions;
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
	WIDGET_HITTEST_FUNC customHitTest;
	std::function<void *()> initUserDataFunction;
};

struct W_FORMINIT : W_INIT
{
	bool childrenSuppressed = false;
	std::string pTip;
};

struct W_BUTINIT : W_INIT
{
	std::string pTip;
	std::string pText;
	iV_fonts FontID = iV_fonts(0);
};

// Label text alignment, kept in the style word: the horizontal value in the low two bits (left 0, centre 1,
// right 2), the vertical bits above them (neither of them centres the block vertically).
enum VxTextAlignment : uint32_t
{
	WLAB_ALIGNLEFT = 0,
	WLAB_ALIGNCENTRE = 0x01,
	WLAB_ALIGNRIGHT = 0x02,
	WLAB_ALIGNTOP = 0x04,
	WLAB_ALIGNBOTTOM = 0x08,
};
constexpr VxTextAlignment operator|(VxTextAlignment a, VxTextAlignment b)
{
	return VxTextAlignment(uint32_t(a) | uint32_t(b));
}

struct W_LABINIT : W_INIT
{
	VxString text;
	std::string tip;
	iV_fonts fontID = iV_fonts(0);
};

// Bar graph orientations: the direction the bar grows in from its base edge.
constexpr int32_t BAR_GROW_RIGHT = 1;
constexpr int32_t BAR_GROW_LEFT = 2;
constexpr int32_t BAR_GROW_DOWN = 3;
constexpr int32_t BAR_GROW_UP = 4;
// Bar graph styles: the rest of the length as a sunken trough (wins over the minor bar), or a minor bar beside it.
constexpr uint32_t WBAR_WITH_TROUGH = 0x01;
constexpr uint32_t WBAR_WITH_MINOR = 0x02;

struct W_BARINIT : W_INIT
{
	int32_t orientation = BAR_GROW_RIGHT;
	uint16_t size = 0;      // the major bar in percent
	uint16_t minorSize = 0; // the minor bar in percent
	uint16_t iRange = 100;  // the value of a full bar
	int32_t denominator = 1;
	int32_t precision = 0;
	PIELIGHT sCol{};
	PIELIGHT sMinorCol{};
	std::string pTip;
};

class WIDGET : public std::enable_shared_from_this<WIDGET>
{
public:
	enum class ChildZPos
	{
		Front,
		Back
	};

	explicit WIDGET(WIDGET_TYPE type = WIDG_UNSPECIFIED);
	WIDGET(const W_INIT *init, WIDGET_TYPE type);
	WIDGET(const WIDGET &) = delete;
	WIDGET &operator=(const WIDGET &) = delete;
	virtual ~WIDGET();

	// A descendant was detached.
	virtual void widgetLost(WIDGET *psChild);
	virtual void focusLost() {}
	virtual void clicked(W_CONTEXT *, WIDGET_KEY = WKEY_PRIMARY) {}
	virtual std::string getTip() { return {}; }
	virtual const WidgetHelp *getHelp() { return nullptr; }
	virtual bool capturesMouseDrag(WIDGET_KEY) { return false; }
	virtual void released(W_CONTEXT *, WIDGET_KEY = WKEY_PRIMARY) {}
	virtual void highlight(W_CONTEXT *) {}
	virtual void highlightLost() {}
	virtual void run(W_CONTEXT *) {}
	virtual void display(int, int) {}
	virtual void geometryChanged() {}
	// x, y in the parent's coordinates.
	virtual bool hitTest(int x, int y) const;
	virtual void mouseDragged(WIDGET_KEY, W_CONTEXT *, W_CONTEXT *) {}
	virtual unsigned getState() const;
	virtual void setState(unsigned state);
	virtual void setFlash(bool flash);
	virtual VxString getString() const;
	virtual void setString(VxString text);
	virtual void setTip(std::string tip);
	virtual void setHelp(std::optional<WidgetHelp> help);
	// Runs the layout function, then the children's.
	virtual void screenSizeDidChange(int oldWidth, int oldHeight, int newWidth, int newHeight);
	virtual int parentRelativeXOffset(int x) const { return x + dim.x0; }
	virtual int parentRelativeYOffset(int y) const { return y + dim.y0; }
	virtual void setGeometryFromScreenRect(const VxRect &rect);
	virtual int32_t idealWidth();
	virtual int32_t idealHeight();
	virtual std::optional<std::vector<uint32_t>> getScrollSnapOffsets() { return std::nullopt; }
	virtual std::shared_ptr<WIDGET> findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed);
	// The context is this widget's inner context.
	virtual void runRecursive(W_CONTEXT *psContext);
	virtual void displayRecursive(const WidgetGraphicsContext &context);

	void attach(const std::shared_ptr<WIDGET> &psWidget, ChildZPos pos = ChildZPos::Front);
	// Takes the child out; the caller keeps it alive if it needs it.
	void detach(const std::shared_ptr<WIDGET> &psWidget);
	void detach(WIDGET *psWidget);
	// Removed after the current pass.
	void deleteLater();
	void setGeometry(const VxRect &rect);
	void setGeometry(int x, int y, int width, int height);
	// Stores the layout function and runs it at once.
	void setCalcLayout(const WIDGET_CALCLAYOUT_FUNC &calcLayout);
	void callCalcLayout();
	void runCalcLayout() { callCalcLayout(); }
	void setOnDelete(const WIDGET_ONDELETE_FUNC &func) { onDelete = func; }
	void setCustomHitTest(const WIDGET_HITTEST_FUNC &func) { customHitTest = func; }
	void setTransparentToClicks(bool on) { transparentToClicks = on; }
	void setTransparentToMouse(bool on) { transparentToMouse = on; }
	bool isTransparentToMouse() const { return transparentToMouse; }
	void setTip(const char *text) { setTip(std::string(text != nullptr ? text : "")); }
	void setScreenPointer(const std::shared_ptr<W_SCREEN> &screen);
	bool isMouseOverWidget() const;
	void processCallbacksRecursive(W_CONTEXT *psContext);
	void manuallyCallRun(W_CONTEXT *psContext) { run(psContext); }
	std::shared_ptr<WIDGET> processClick(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed);
	void processMouseDragEvent(const W_CONTEXT &context, WIDGET_KEY key, WIDGET_KEYSTATE *state, bool wasReleased);
	int absolutePosX() const;
	int absolutePosY() const;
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

protected:
	// Whether the children are skipped by drawing and the mouse search (minimised or suppressed forms).
	virtual bool childrenHidden() const { return false; }

private:
	std::weak_ptr<W_SCREEN> screen;
	std::optional<int32_t> cachedIdealWidth, cachedIdealHeight;
	WIDGET_CALCLAYOUT_FUNC calcLayout;
	WIDGET_ONDELETE_FUNC onDelete;
	WIDGET_HITTEST_FUNC customHitTest;
	std::weak_ptr<WIDGET> parentWidget;
	std::vector<std::shared_ptr<WIDGET>> childWidgets;
	VxRect dim{0, 0, 1, 1};
	bool transparentToClicks = false;
	bool transparentToMouse = false;
};

// The button-like press, hold and release handling that buttons and click forms share.
struct WidgetPress
{
	bool accepts(uint32_t style, WIDGET_KEY key) const;
	void start(WIDGET_KEY key);
	void clear();
	// True once per press after the hold time; the caller asks its clickHeld.
	bool heldLongEnough() const;

	std::optional<uint64_t> pressStartTime; // ms of the platform clock
	std::optional<WIDGET_KEY> pressKey;
};

class W_FORM : public WIDGET
{
public:
	W_FORM();
	explicit W_FORM(const W_FORMINIT *init);
	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	bool capturesMouseDrag(WIDGET_KEY key) override;
	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void highlightLost() override { dirty = true; }
	void display(int xOffset, int yOffset) override;
	bool hitTest(int x, int y) const override;
	void mouseDragged(WIDGET_KEY key, W_CONTEXT *start, W_CONTEXT *current) override;
	void screenSizeDidChange(int oldWidth, int oldHeight, int newWidth, int newHeight) override;
	std::shared_ptr<WIDGET> findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed) override;
	void displayRecursive(const WidgetGraphicsContext &context) override;

	void enableMinimizing(const std::string &title, PIELIGHT titleColour);
	bool toggleMinimized();
	bool isMinimized() const { return minimized != 0; }
	void displayMinimized(int xOffset, int yOffset);

	bool childrenSuppressed = false;
	bool movableByUser = false;

protected:
	bool childrenHidden() const override { return childrenSuppressed || isMinimized(); }

private:
	std::shared_ptr<WIDGET> minimizedTitle;
	VxRect minimizedRect;
	int32_t restoreZoneWidth = 0;
	int32_t minimized = 0;
	std::optional<std::pair<int32_t, int32_t>> dragStart;
	bool minimizingEnabled = false;
};

// A form that can be clicked and locked down like a button.
class W_CLICKFORM : public W_FORM
{
public:
	W_CLICKFORM();
	explicit W_CLICKFORM(const W_FORMINIT *init);
	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void highlight(W_CONTEXT *psContext) override;
	void highlightLost() override;
	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;
	unsigned getState() const override;
	void setState(unsigned state) override;
	void setFlash(bool flash) override;
	std::string getTip() override { return pTip; }
	void setTip(std::string tip) override { pTip = std::move(tip); }
	const WidgetHelp *getHelp() override { return help ? &*help : nullptr; }
	void setHelp(std::optional<WidgetHelp> newHelp) override { help = std::move(newHelp); }
	virtual bool clickHeld(W_CONTEXT *, WIDGET_KEY) { return false; }
	bool isDown() const { return (state & WBUT_DOWN_MASK) != 0; }
	bool isHighlighted() const { return (state & WBUT_HOVER) != 0; }

	uint32_t state = 0;
	std::string pTip;
	std::optional<WidgetHelp> help;

private:
	int16_t highlightSound, clickSound;
	WIDGET_AUDIOCALLBACK soundCallback;
	WidgetPress press;
};

// Covers the whole screen, dims what is beneath except one widget, and takes every event no child takes.
class W_FULLSCREENOVERLAY_CLICKFORM : public W_CLICKFORM
{
public:
	explicit W_FULLSCREENOVERLAY_CLICKFORM(const W_FORMINIT *init);
	static std::shared_ptr<W_FULLSCREENOVERLAY_CLICKFORM> make(uint32_t id = 0);
	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;

	PIELIGHT shadeColour;
	std::function<void()> onClick;
	std::function<void()> onCancel;
	std::weak_ptr<WIDGET> unshadedWidget;
};

// Display function of popover-like full-screen forms: a soft shadow beside and below every child.
void displayChildDropShadows(WIDGET *psWidget, int xOffset, int yOffset);

class W_BUTTON : public WIDGET
{
public:
	struct Images
	{
		AtlasImage normal, down, highlighted, disabled;
	};
	// An animated border around the button: filling clockwise from the top centre once per interval, a running
	// stroke when the interval is 0, or a fixed fraction.
	struct ProgressBorder
	{
		int32_t insetLeft = 0, insetTop = 0, insetRight = 0, insetBottom = 0;
		uint32_t intervalMs = 0;
		uint32_t startingTime = 0;
		std::optional<float> fixedProgress;
		bool repeats = false;
		void resetStartingTime();
	};

	W_BUTTON();
	explicit W_BUTTON(const W_BUTINIT *init);
	~W_BUTTON() override;
	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void highlight(W_CONTEXT *psContext) override;
	void highlightLost() override;
	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;
	unsigned getState() const override;
	void setState(unsigned state) override;
	void setFlash(bool flash) override;
	VxString getString() const override { return text; }
	void setString(VxString newText) override;
	std::string getTip() override { return tip; }
	void setTip(std::string newTip) override { tip = std::move(newTip); }
	const WidgetHelp *getHelp() override { return help ? &*help : nullptr; }
	void setHelp(std::optional<WidgetHelp> newHelp) override { help = std::move(newHelp); }
	virtual bool clickHeld(W_CONTEXT *, WIDGET_KEY) { return false; }

	void setImages(const Images &newImages);
	void setProgressBorder(std::optional<ProgressBorder> border, std::optional<PIELIGHT> colour = std::nullopt);
	const std::optional<ProgressBorder> &getProgressBorder() const { return progressBorder; }
	void displayRecursive(const WidgetGraphicsContext &context) override;
	// Draws the border as it stands at this moment; a finished one-shot border is drawn whole once and cleared.
	void drawProgressBorder(int xOffset, int yOffset);
	void addOnClickHandler(const std::function<void(W_BUTTON &)> &handler);
	WIDGET_KEY getOnClickButtonPressed() const { return clickKeyBeingHandled; }
	bool isHighlighted() const { return (state & WBUT_HOVER) != 0; }
	void unlock();

	uint32_t state = 0;
	VxString text;
	std::string tip;
	Images images;
	iV_fonts fontId = iV_fonts(0);
	std::optional<WidgetHelp> help;
	uint32_t minClickInterval = 0;
	std::optional<ProgressBorder> progressBorder;
	PIELIGHT progressBorderColour;
	WIDGET_AUDIOCALLBACK soundCallback;
	int16_t highlightSound, clickSound;

protected:
	VxText &textCache();

private:
	std::vector<std::function<void(W_BUTTON &)>> onClickHandlers;
	WIDGET_KEY clickKeyBeingHandled = WKEY_NONE;
	uint32_t lastClickTime = 0;
	WidgetPress press;
	std::unique_ptr<VxText> textCacheStorage;
};

// A square text button drawn only while hovered, for the corners of forms.
std::shared_ptr<W_BUTTON> makeFormTransparentCornerButton(const char *text, int buttonPadding,
                                                          PIELIGHT buttonBackgroundColor);
void CornerButtonDisplayFunc(WIDGET *psWidget, int xOffset, int yOffset);
// Borderless text buttons of popover menus; the user data is a VxText owned by whoever made the button.
void PopoverMenuButtonDisplayFunc(WIDGET *psWidget, int xOffset, int yOffset);

// A button with a box ticked by every click, and its label to the right.
class VxCheckboxButton : public W_BUTTON
{
public:
	VxCheckboxButton();
	void display(int xOffset, int yOffset) override;
	std::pair<int, int> calculateDesiredDimensions();
	bool getIsChecked() const { return isChecked; }
	void setIsChecked(bool checked) { isChecked = checked; }

	PIELIGHT textColour;

private:
	bool isChecked = false;
};

class W_LABEL : public WIDGET
{
public:
	W_LABEL();
	explicit W_LABEL(const W_LABINIT *init);
	~W_LABEL() override;
	std::string getTip() override;
	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;
	// The first line's text.
	VxString getString() const override;
	// One unwrapped line; the same text again changes nothing.
	void setString(VxString text) override;
	void setTip(std::string newTip) override { tip = std::move(newTip); }
	int32_t idealWidth() override { return getMaxLineWidth(); }
	int32_t idealHeight() override { return requiredHeight(); }

	// Wraps the text into lines no wider than the width (all bits set: no limit); returns the height they need.
	int setFormattedString(const VxString &text, uint32_t maxLineWidth, iV_fonts font, int lineSpacing = 0,
	                       bool ignoreNewlines = false);
	int requiredHeight();
	int getMaxLineWidth();
	// Replaces the horizontal value and adds the vertical bits the alignment holds.
	void setTextAlignment(VxTextAlignment align);
	void setCanTruncate(bool can) { canTruncate = can; }
	void setCacheNeverExpires(bool never) { cacheNeverExpires = never; }

private:
	std::vector<TextLine> lines;
	int32_t cachedMaxLineWidth = -1;

public:
	// The font of lines set from now on: set it before the text.
	iV_fonts fontID = iV_fonts(0);

private:
	std::string tip;

public:
	PIELIGHT fontColour;

private:
	// One render per entry of lines, in the same order; built when drawn, freed once unused for its cache time.
	std::vector<VxCachedText> displayCache;

public:
	int32_t lineSpacing = 0;

private:
	bool cacheNeverExpires = false;
	bool canTruncate = false;
	bool isTruncated = false;

	// Lets the tests see which renders the cache holds.
	friend struct LabelCacheProbe;
};

// A value shown as a filled bar, with a minor bar beside it or a sunken trough behind it, and an outlined text.
// Values are in the owner's units; the next run turns them into percentages of the range.
class W_BARGRAPH : public WIDGET
{
public:
	explicit W_BARGRAPH(const W_BARINIT *init);
	~W_BARGRAPH() override;
	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;
	std::string getTip() override { return tip; }
	void setTip(std::string newTip) override { tip = std::move(newTip); }
	const WidgetHelp *getHelp() override { return help ? &*help : nullptr; }
	void setHelp(std::optional<WidgetHelp> newHelp) override { help = std::move(newHelp); }

	int32_t orientation;
	uint16_t majorSize, minorSize; // percent of the length
	uint16_t range;
	uint16_t majorValue, minorValue;
	int32_t denominator, precision; // for owners that format their own texts
	PIELIGHT majorColour, minorColour;
	PIELIGHT textColour;
	std::string tip;
	VxString text; // drawn over the bar when not empty
	PIELIGHT backgroundColour;
	bool valueChanged = false;
	std::optional<WidgetHelp> help;

private:
	std::unique_ptr<VxText> textCache;
};

// The interface size the root forms and full-screen forms take: the game size, 640 x 480 before there is one.
int widgScreenWidth();
int widgScreenHeight();
// Text width in a font, 0 while the fonts are not loaded (headless runs without text).
int widgTextWidth(const std::string &text, iV_fonts font);
int widgFontLineHeight(iV_fonts font);

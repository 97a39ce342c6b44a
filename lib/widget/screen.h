// Screens: one widget tree under a root form with its keyboard focus; the calls that add, find and change widgets
// by id; and the per-frame run and display passes that serve a screen and the overlay screens above it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/framework/vxstring.h"
#include "lib/widget/widget.h"

class W_SCREEN : public std::enable_shared_from_this<W_SCREEN>
{
public:
	virtual ~W_SCREEN();
	// A screen over the form, or over a new invisible root form one pixel smaller than the interface.
	static std::shared_ptr<W_SCREEN> make(const std::shared_ptr<W_FORM> &form = nullptr);
	void initialize(const std::shared_ptr<W_FORM> &form);
	void screenSizeDidChange(unsigned oldWidth, unsigned oldHeight, unsigned newWidth, unsigned newHeight);
	// The old focus widget hears focusLost; the new one is not told.
	void setFocus(const std::shared_ptr<WIDGET> &widget);
	void setReturn(const std::shared_ptr<WIDGET> &widget) { retWidgets.push_back(widget); }

	std::shared_ptr<WIDGET> psForm;
	std::weak_ptr<WIDGET> psFocus;
	std::weak_ptr<WIDGET> lastHighlight;
	iV_fonts TipFontID = iV_fonts(0);
	std::vector<std::shared_ptr<WIDGET>> retWidgets;
};

// Library life: started once by the start-up, reset when a level ends, shut down once.
bool widgStartup();
void widgReset();
void widgShutdown();

// Sounds the buttons, click forms and edit boxes take when they are made.
void widgSetSounds(WIDGET_AUDIOCALLBACK callback, int16_t highlightSound, int16_t clickSound, int16_t errorSound);
WIDGET_AUDIOCALLBACK widgGetSoundCallback();
int16_t widgGetHighlightSound();
int16_t widgGetClickSound();
int16_t widgGetErrorSound();
uint32_t widgGetClickHoldTime();

W_FORM *widgAddForm(const std::shared_ptr<W_SCREEN> &psScreen, const W_FORMINIT *psInit);
W_BUTTON *widgAddButton(const std::shared_ptr<W_SCREEN> &psScreen, const W_BUTINIT *psInit);
W_LABEL *widgAddLabel(const std::shared_ptr<W_SCREEN> &psScreen, const W_LABINIT *psInit);
W_BARGRAPH *widgAddBarGraph(const std::shared_ptr<W_SCREEN> &psScreen, const W_BARINIT *psInit);
// Set a bar graph's value, minor value or range by id; the bar shows it from its next run.
void widgSetBarGraphValue(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id, uint16_t value);
void widgSetBarGraphMinorValue(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id, uint16_t value);
void widgSetBarGraphRange(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id, uint16_t value);
struct W_EDBINIT;
class W_EDITBOX;
W_EDITBOX *widgAddEditBox(const std::shared_ptr<W_SCREEN> &psScreen, const W_EDBINIT *psInit);
struct W_SLDINIT;
class W_SLIDER;
W_SLIDER *widgAddSlider(const std::shared_ptr<W_SCREEN> &psScreen, const W_SLDINIT *psInit);
// Attaches a widget made elsewhere to the form the record names; false when its id is taken or there is no such form.
bool widgAddWidget(const std::shared_ptr<W_SCREEN> &psScreen, const W_INIT *psInit,
                   const std::shared_ptr<WIDGET> &widget);
bool widgCheckIDForm(WIDGET *psWidget, uint32_t id);

// The first widget with the id, the root form first; null when none has it.
WIDGET *widgGetFromID(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id);
std::shared_ptr<WIDGET> widgFormGetFromID(const std::shared_ptr<WIDGET> &psRoot, uint32_t id);
// Removes the widget now; nothing when no widget has the id.
void widgDelete(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id);
void widgDelete(WIDGET *psWidget);
void widgClearFocusFrom(WIDGET *psWidget);
void widgHide(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id);
void widgReveal(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id);
void widgSetUserData(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id, void *userData);
void widgSetUserData2(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id, uint32_t userData);
void widgSetTip(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id, std::string tip);
unsigned widgGetButtonState(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id);
void widgSetButtonState(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id, unsigned state);
// The widget's text as UTF-8 in one shared buffer that the next call overwrites ("" when there is no such widget).
const char *widgGetString(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id);
// The widget's text in one shared string that the next call overwrites (an empty one when there is no such widget).
const VxString &widgGetVxString(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id);
void widgSetString(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id, const char *text);
uint32_t widgGetMouseOver(const std::shared_ptr<W_SCREEN> &psScreen);
// Whether the widget under the mouse (the one holding the highlight) belongs to this screen.
bool widgScreenHasHighlight(const std::shared_ptr<W_SCREEN> &psScreen);
bool widgMouseOverNonRootWidget(const std::shared_ptr<W_SCREEN> &psScreen);
unsigned widgGetButtonKey_DEPRECATED(const std::shared_ptr<W_SCREEN> &psScreen);

// The run pass: mouse events, drags, hover, every widget's run, then deferred tasks and removals. Returns the
// widgets activated in the pass, in order.
const std::vector<std::shared_ptr<WIDGET>> &widgRunScreen(const std::shared_ptr<W_SCREEN> &psScreen);
// Callbacks, then drawing in z-order with the tooltip on top (drawing only with a real renderer).
void widgDisplayScreen(const std::shared_ptr<W_SCREEN> &psScreen);
// Runs at the end of the next run pass.
void widgDeferTask(std::function<void()> task);

void widgRegisterOverlayScreen(const std::shared_ptr<W_SCREEN> &psScreen, uint16_t zOrder);
void widgRegisterOverlayScreenAbove(const std::shared_ptr<W_SCREEN> &psScreen,
                                    const std::shared_ptr<W_SCREEN> &psBelowScreen);
// Leaves the overlay list at the next fixed point of a pass.
void widgUnregisterOverlayScreen(const std::shared_ptr<W_SCREEN> &psScreen);
bool widgIsRegisteredOverlayScreen(const std::shared_ptr<W_SCREEN> &psScreen);
void widgForEachOverlayScreen(const std::function<bool(const std::shared_ptr<W_SCREEN> &, uint16_t)> &func);
void widgOverlaysScreenSizeDidChange(int oldWidth, int oldHeight, int newWidth, int newHeight);
bool isMouseOverScreenOverlayChild(int x, int y);
bool isMouseOverScreen(const std::shared_ptr<W_SCREEN> &psScreen);
bool isMouseClickDownOnScreenOverlayChild();
void widgSetInputEnabled(bool enabled);
bool widgGetInputEnabled();
std::weak_ptr<WIDGET> widgGetMouseOverWidget();

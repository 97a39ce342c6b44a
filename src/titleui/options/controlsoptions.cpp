// The controls page: mouse options, camera speeds and buttons, every editable key binding grouped by input context, and the key reset; with
// the key-binding editor and its capture overlay.
#include "src/titleui/options/controlsoptions.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/sound/audio.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/sdl/inputstate.h"
#include "lib/sdl/vxwindow.h"
#include "lib/sdl/displayscale.h"
#include "lib/settings/vexmoorconfig.h"
#include "src/hci/hcisettings.h"
#include "lib/widget/screen.h"
#include "src/input/context.h"
#include "src/input/inputmanager.h"
#include "src/input/keyfunctions.h"
#include "src/titleui/options/optionsforms.h"
#include "src/titleui/widgets/optionsdropdown.h"

#include <algorithm>

// Both the rows built by addKeyBindingOptions() and the jump in KeyOptionsForm::run() form their
// ids here. They must agree, or a jump finds no row.
std::string keyBindingOptionId(const KeyFunctionInfo &info)
{
	return "keybinding." + info.name;
}

// ---- form

std::shared_ptr<KeyOptionsForm> KeyOptionsForm::make()
{
	auto form = std::make_shared<KeyOptionsForm>();
	form->mappingsChanged = false;
	form->initialize();
	return form;
}

// Edits change the input manager's mappings at once, but are saved here, when the page goes away.
// The capture handler sets the flag after an accepted key, so a page closed without one does not
// save.
KeyOptionsForm::~KeyOptionsForm()
{
	if (mappingsChanged)
		gInputManager().saveMappings();
}

// When the input manager reports a current mapping, the page jumps to the row of its function, so
// a binding can be found by using it. The jump comes before the base class runs the form.
void KeyOptionsForm::run(W_CONTEXT *psContext)
{
	if (auto current = gInputManager().findCurrentMapping(false, true))
		jumpToOptionId(keyBindingOptionId(current->get().info));
	OptionsForm::run(psContext);
}

// The modifier keys are restored before the form and its children run, so that they see held
// modifiers in this frame. The capture overlay does the same for itself.
void KeyOptionsForm::runRecursive(W_CONTEXT *psContext)
{
	inputRestoreModifierKeys();
	OptionsForm::runRecursive(psContext);
}

// ---- slot button

OptionsKeyBindingWidget::OptionsKeyBindingWidget() : textColour(pal_Colours[16]), highlightColour(pal_Colours[31]) {}

// Fills in text and state at once through update(). That reads the editor's stored mappings, so
// the editor must have read them before it makes its buttons.
std::shared_ptr<OptionsKeyBindingWidget> OptionsKeyBindingWidget::make(
    const std::shared_ptr<OptionsKeyBindingsEdit> &editor, KeyMappingSlot slot)
{
	auto button = std::make_shared<OptionsKeyBindingWidget>();
	button->update(editor, slot);
	return button;
}

// Takes everything from the editor's stored mapping for the slot, not from the input manager, so
// the editor has to call readMappings() first. A missing or cleared mapping leaves the text empty.
void OptionsKeyBindingWidget::update(const std::shared_ptr<OptionsKeyBindingsEdit> &editor, KeyMappingSlot slot)
{
	isEditable = editor->function().type == KeyMappingType::ASSIGNABLE;
	// The state is reset only when the button was disabled. Resetting it on each refresh would
	// also wipe the other state bits of a button in use.
	if (!isEditable)
		setState(WBUT_DISABLED);
	else if (getState() & WBUT_DISABLED)
		setState(0);
	textColour = pal_Colours[16];
	keyText.clear();
	if (auto mapping = editor->mapping(slot))
	{
		const KeyMapping &m = mapping->get();
		if (!m.keys.input.isCleared())
		{
			// The source is checked before the number, so that only key codes are compared with
			// this range. Both ends count: 256 and 271 get the other colour, 255 and 272 do not.
			if (m.keys.input.source == KeyMappingInputSource::KEY_CODE && m.keys.input.value >= 256 &&
			    m.keys.input.value <= 271)
				textColour = pal_Colours[9];
			keyText = m.toString();
		}
	}
	// Measured at the base font, whatever smaller font display() may settle on.
	textWidth = iV_MeasureTextWidth(VxString::fromUtf8(keyText), baseFont);
}

void OptionsKeyBindingWidget::highlight(W_CONTEXT *psContext)
{
	isHighlighted = true;
	W_BUTTON::highlight(psContext);
}

void OptionsKeyBindingWidget::highlightLost()
{
	isHighlighted = false;
	W_BUTTON::highlightLost();
}

int32_t OptionsKeyBindingWidget::idealHeight()
{
	return iV_FontLineHeight(baseFont) + 2 * paddingY;
}

// Frees the laid-out text of a button that has not been drawn for more than 100 ticks, for
// instance one scrolled out of view. Each display() pushes the expiry forward, so a visible button
// keeps its text.
void OptionsKeyBindingWidget::run(W_CONTEXT *psContext)
{
	if (rendered && vxGetTicks() > renderedExpiry)
		rendered.reset();
	W_BUTTON::run(psContext);
}

void OptionsKeyBindingWidget::display(int xOffset, int yOffset)
{
	const int w = width(), h = height();
	const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + w - 1, y1 = y0 + h - 1;
	const int available = w - 2 * paddingX;
	// Fitted again only when the width or the text changed; the 9-point fonts are as small as a key name gets.
	if (w != lastLayoutWidth || renderedString != keyText)
	{
		renderedString = keyText;
		renderedFont = baseFont;
		rendered = std::make_unique<VxText>(VxString::fromUtf8(keyText), renderedFont);
		// Steps down one font at a time until the name fits, no smaller font exists, or one of the
		// two small fonts is reached. Text that is still too wide is cut with an ellipsis below.
		while (rendered->width() > available && renderedFont != font_small && renderedFont != font_small_bold)
		{
			const auto smaller = iV_NextSmallerFont(renderedFont);
			if (!smaller)
				break;
			renderedFont = *smaller;
			rendered = std::make_unique<VxText>(VxString::fromUtf8(keyText), renderedFont);
		}
		lastLayoutWidth = w;
	}
	// run() may have dropped the text while width and name stayed the same. It is then rebuilt
	// with the font already found, without fitting again.
	if (!rendered)
		rendered = std::make_unique<VxText>(VxString::fromUtf8(renderedString), renderedFont);
	renderedExpiry = uint32_t(vxGetTicks()) + 100;
	const iV_fonts font = renderedFont;
	PIELIGHT normal = pal_Colours[62];
	// A fixed binding looks fainter than an editable one: from alpha 255 the fill becomes 85
	// instead of 127.
	normal.a = uint8_t(isEditable ? normal.a / 2 : normal.a / 3);
	const bool highlighted = isHighlighted && isEditable;
	// Capturing wins over hover: the button is filled with the plain highlight and has no white
	// rim, as the progress border set by the editor marks it instead. A highlight colour with
	// alpha 0 turns both looks off.
	if ((highlighted || isCapturing) && highlightColour.a != 0)
	{
		if (highlighted && !isCapturing)
		{
			pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), pal_RGBA(255, 255, 255, 100));
			pie_FillRectColour(float(x0 + 1), float(y0 + 1), float(x1 - 1), float(y1 - 1), highlightColour);
		}
		else
		{
			pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), highlightColour);
		}
	}
	else
	{
		pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), normal);
	}
	const PIELIGHT colour = isEditable ? textColour : pal_Colours[17];
	isTruncated = rendered->width() > available;
	// With 80 pixels available and an ellipsis of 9, the text is cut at 69. The ellipsis starts 2
	// pixels further on, at 71, and ends exactly at 80.
	const int clip = isTruncated ? available - iV_EllipsisPixelWidth(font) - 2 : available;
	// Text that fits is centred: 50 pixels in 80 start 15 pixels in. Wider text starts at the left
	// padding.
	const int tx = x0 + paddingX + (available - std::min(rendered->width(), available)) / 2;
	const int ty = y0 + (h - rendered->lineSize()) / 2 - rendered->aboveBase();
	// The limit is kept at 1 or more, since a very narrow button can make clip zero or negative.
	rendered->render(float(tx), float(ty), colour, 0.f, std::max(clip, 1));
	if (isTruncated)
		iV_PaintEllipsis(font, colour, float(tx + clip + 2), float(ty), 0.f);
}

// ---- editor

OptionsKeyBindingsEdit::OptionsKeyBindingsEdit(const std::shared_ptr<KeyOptionsForm> &form, InputManager &inputManager,
                                               const KeyFunctionInfo &keyFunction)
    : WIDGET(WIDG_UNSPECIFIED), parentForm(form), inputManager(inputManager), keyFunction(keyFunction)
{
}

// Construction takes two steps because initialize() calls shared_from_this(), which works only
// once a shared_ptr owns the object.
std::shared_ptr<OptionsKeyBindingsEdit> OptionsKeyBindingsEdit::make(const std::shared_ptr<KeyOptionsForm> &form,
                                                                     InputManager &inputManager,
                                                                     const KeyFunctionInfo &keyFunction)
{
	auto editor = std::make_shared<OptionsKeyBindingsEdit>(form, inputManager, keyFunction);
	editor->initialize();
	return editor;
}

// An editor can go away while its capture is open. Without this the overlay would stay registered
// above the page, with handlers whose editor no longer exists.
OptionsKeyBindingsEdit::~OptionsKeyBindingsEdit()
{
	if (overlayScreen)
		widgUnregisterOverlayScreen(overlayScreen);
}

// The slots hold references into the input manager's mappings, not copies. They have to be read
// again after mappings are added or removed, before a button or the layout uses them.
void OptionsKeyBindingsEdit::readMappings()
{
	for (size_t s = 0; s < 2; ++s)
		slotMappings[s] = inputManager.mappings().get(keyFunction, KeyMappingSlot(s));
}

// Empty when the slot has no mapping. The reference is as old as the last readMappings().
std::optional<std::reference_wrapper<KeyMapping>> OptionsKeyBindingsEdit::mapping(KeyMappingSlot slot) const
{
	return slotMappings[size_t(slot)];
}

// The order matters: the buttons read the stored mappings while they are made, and the layout
// needs both buttons to exist.
void OptionsKeyBindingsEdit::initialize()
{
	readMappings();
	auto self = std::static_pointer_cast<OptionsKeyBindingsEdit>(shared_from_this());
	// The editor owns its buttons and they own their click handlers. A shared pointer in a handler
	// would close that circle and keep the editor alive for good.
	std::weak_ptr<OptionsKeyBindingsEdit> weakSelf = self;
	for (size_t s = 0; s < 2; ++s)
	{
		const auto slot = KeyMappingSlot(s);
		slotButtons[s] = OptionsKeyBindingWidget::make(self, slot);
		attach(slotButtons[s]);
		slotButtons[s]->addOnClickHandler([weakSelf, slot](W_BUTTON &) {
			auto editor = weakSelf.lock();
			if (editor == nullptr)
			{
				ASSERT(false, "Null parent?");
				return;
			}
			editor->triggerEditModeForSlot(slot);
		});
	}
	updateLayout();
}

void OptionsKeyBindingsEdit::updateButton(KeyMappingSlot slot)
{
	slotButtons[size_t(slot)]->update(std::static_pointer_cast<OptionsKeyBindingsEdit>(shared_from_this()), slot);
}

// Reads the mappings on every call, forced or not, so changes made elsewhere show up at the next
// update. The layout follows because the second button may have to appear or vanish.
void OptionsKeyBindingsEdit::update(bool)
{
	readMappings();
	updateButton(KeyMappingSlot::PRIMARY);
	updateButton(KeyMappingSlot::SECONDARY);
	updateLayout();
}

// Waits until both dimensions are set, as there is nothing to place in an empty rectangle.
void OptionsKeyBindingsEdit::geometryChanged()
{
	if (width() != 0 && height() != 0)
		updateLayout();
}

// Places the buttons from the right edge, primary outermost, and works out the ideal size. If
// slotButtonWidth were 140 and slotButtonSpacing 5, a row 400 wide would put the primary at 260 to
// 400 and the secondary at 115 to 255, and both would ask for 290.
void OptionsKeyBindingsEdit::updateLayout()
{
	const int w = width(), h = height();
	const auto &secondary = slotMappings[1];
	// The second button shows when its slot is bound, or when the function's defaults give it a
	// second binding. In the latter case it stays visible while empty, so that the user can fill
	// it again.
	const bool showSecond =
	    (secondary && !secondary->get().keys.input.isCleared()) ||
	    (keyFunction.defaultMappings.size() >= 2 && !keyFunction.defaultMappings[1].second.input.isCleared());
	const int column = w / (showSecond ? 2 : 1);
	const int bw = std::min(slotButtonWidth, column);
	const auto &first = slotButtons[0];
	const int h0 = first->idealHeight();
	// initialize() may get here before the row has a size. The width is kept at 1 or more so that
	// the rectangle is never empty.
	first->setGeometry(VxRect{w - slotButtonWidth, (h - h0) / 2, w - slotButtonWidth + std::max(bw, 1), (h - h0) / 2 + h0});
	first->show();
	int ideal = slotButtonSpacing + slotButtonWidth;
	int idealHeight = h0;
	const auto &second = slotButtons[1];
	if (showSecond)
	{
		const int h1 = second->idealHeight();
		const int right = w - slotButtonWidth - slotButtonSpacing;
		second->setGeometry(VxRect{right - std::max(bw, 1), (h - h1) / 2, right, (h - h1) / 2 + h1});
		second->show();
		ideal += slotButtonSpacing + slotButtonWidth;
		idealHeight = std::max(idealHeight, h1);
	}
	else
	{
		second->hide();
	}
	// The minimum keeps rows with one button from asking for too little width.
	idealW = std::max(minIdealWidth, ideal);
	idealH = idealHeight;
}

// Opens the full-screen capture for one slot. Returns false for a function that cannot be assigned
// or an editor that is on no screen, and true once the overlay is registered. Capture ends through
// closeEditModeOverlay(), whether a key was taken, refused or cancelled.
bool OptionsKeyBindingsEdit::triggerEditModeForSlot(KeyMappingSlot slot)
{
	if (keyFunction.type != KeyMappingType::ASSIGNABLE)
		return false;
	auto screen = screenPointer();
	if (screen == nullptr)
	{
		ASSERT(false, "The key-binding editor is not on a screen");
		return false;
	}
	// Called before the overlay exists; its counterpart is called in closeEditModeOverlay() while
	// the overlay is still registered.
	if (startingCapturedEditingHandler)
		startingCapturedEditingHandler(*this);
	overlayScreen = W_SCREEN::make();
	auto overlay = VxFullscreenKeyBindingEditingOverlay::make();
	std::weak_ptr<OptionsKeyBindingsEdit> weakSelf = std::static_pointer_cast<OptionsKeyBindingsEdit>(shared_from_this());
	// The overlay can outlive the editor, so its handlers hold weak pointers and do nothing but
	// report when the editor is gone.
	overlay->pushedKeyComboHandler = [weakSelf, slot](KeyMappingInput input, std::optional<KEY_CODE> meta) {
		auto editor = weakSelf.lock();
		if (editor == nullptr)
		{
			ASSERT(false, "Widget already gone");
			return;
		}
		// Only an accepted key marks the form for saving. The overlay closes either way, so after
		// a refusal the user has to click the slot again.
		if (editor->onPushedKeyCombo(slot, input, meta))
		{
			if (auto form = editor->parentForm.lock())
				form->mappingsChanged = true;
			else
				ASSERT(false, "Unable to inform parent options form?");
		}
		editor->closeEditModeOverlay();
	};
	auto close = [weakSelf] {
		auto editor = weakSelf.lock();
		if (editor == nullptr)
		{
			ASSERT(false, "Widget already gone");
			return;
		}
		editor->closeEditModeOverlay();
	};
	// Escape and a click outside the slot both end the capture and leave the bindings as they
	// were.
	overlay->onCancel = close;
	overlay->onClick = close;
	overlayScreen->psForm->attach(overlay);
	auto &button = slotButtons[size_t(slot)];
	button->isCapturing = true;
	W_BUTTON::ProgressBorder border;
	border.insetLeft = border.insetTop = border.insetRight = border.insetBottom = 1;
	border.repeats = true;
	button->setProgressBorder(border, pal_RGBA(255, 255, 255, 200));
	// The overlay needs the button to tell clicks on the slot being edited, which keep the capture
	// open, from clicks elsewhere.
	overlay->unshadedWidget = button;
	widgRegisterOverlayScreenAbove(overlayScreen, screen);
	return true;
}

// Without an open overlay this only clears the marks on the buttons, so it can be called more than
// once. Both buttons are cleared, as the slot being edited is not remembered.
void OptionsKeyBindingsEdit::closeEditModeOverlay()
{
	if (overlayScreen)
	{
		if (endingCapturedEditingHandler)
			endingCapturedEditingHandler(*this);
		widgUnregisterOverlayScreen(overlayScreen);
		overlayScreen.reset();
	}
	for (auto &button : slotButtons)
	{
		button->isCapturing = false;
		button->setProgressBorder(std::nullopt);
	}
}

// Binds the input to the slot and takes it away from whatever conflicts with it. Returns false,
// with nothing changed, when the function cannot be assigned or a conflicting mapping belongs to a
// context that is always active.
bool OptionsKeyBindingsEdit::onPushedKeyCombo(KeyMappingSlot slot, KeyMappingInput input, std::optional<KEY_CODE> meta)
{
	const KEY_CODE metaKey = meta.value_or(KEY_IGNORE_META);
	if (keyFunction.type != KeyMappingType::ASSIGNABLE)
		return false;
	auto &mappings = inputManager.mappings();
	const auto &contexts = inputManager.contexts();
	// All conflicts are checked before any is removed. Removing them one by one while checking
	// could lose some bindings and then still refuse the key.
	for (const KeyMapping &conflict : mappings.findConflicting(metaKey, input, keyFunction.context, contexts))
	{
		if (contexts.get(conflict.info.context).isAlwaysActive())
		{
			audio_PlayErrorBeepThrottled();
			return false;
		}
	}
	mappings.removeConflicting(metaKey, input, keyFunction.context, contexts);
	// Looked up only now, because the call above may already have removed this slot's old mapping.
	// Rebinding a slot to the key it already has is such a case.
	if (auto own = mappings.get(keyFunction, slot))
		mappings.remove(own->get());
	// The new mapping needs an action as well as a key. A default with the same input lends its
	// action, whatever its modifier; otherwise the primary default does, and without one it is
	// PRESSED. If key A is the primary default and key B the secondary, binding B keeps B's
	// action, while an unlisted key C gets A's.
	std::optional<KeyAction> action;
	for (const auto &[defaultSlot, combination] : keyFunction.defaultMappings)
		if (combination.input == input)
		{
			action = combination.action;
			break;
		}
	if (!action)
		for (const auto &[defaultSlot, combination] : keyFunction.defaultMappings)
			if (defaultSlot == KeyMappingSlot::PRIMARY)
			{
				action = combination.action;
				break;
			}
	mappings.add(KeyCombination(metaKey, input, action.value_or(KeyAction::PRESSED)), keyFunction, slot);
	// The stored references date from before the removals and may point to mappings that are gone,
	// so they are renewed before the buttons read them.
	readMappings();
	updateButton(KeyMappingSlot::PRIMARY);
	updateButton(KeyMappingSlot::SECONDARY);
	for (auto &handler : onChange)
		handler(*this);
	return true;
}

// ---- capture overlay

std::shared_ptr<VxFullscreenKeyBindingEditingOverlay> VxFullscreenKeyBindingEditingOverlay::make()
{
	W_FORMINIT init;
	init.style = WFORM_CLICKABLE;
	init.width = uint16_t(widgScreenWidth() - 1);
	init.height = uint16_t(widgScreenHeight() - 1);
	// The geometry is worked out from the current screen size, so the overlay covers the whole
	// screen again after a resize.
	init.calcLayout = [](WIDGET *widget) { widget->setGeometry(0, 0, widgScreenWidth(), widgScreenHeight()); };
	return std::make_shared<VxFullscreenKeyBindingEditingOverlay>(&init);
}

// Looks for one key or mouse button per frame and hands it over with the held modifier.
// pushedKeyComboHandler must be set before the overlay runs, as it is called without a check;
// onCancel and onClick may be empty.
void VxFullscreenKeyBindingEditingOverlay::run(W_CONTEXT *)
{
	inputRestoreModifierKeys();
	std::optional<KEY_CODE> modifier;
	// One modifier at most is kept, in the order Alt, Ctrl, Shift, Meta, and the right-hand key
	// counts as the left. Right Ctrl, Shift and K together give left Ctrl with K.
	if (keyDown(KEY_RALT) || keyDown(KEY_LALT))
		modifier = KEY_LALT;
	else if (keyDown(KEY_RCTRL) || keyDown(KEY_LCTRL))
		modifier = KEY_LCTRL;
	else if (keyDown(KEY_RSHIFT) || keyDown(KEY_LSHIFT))
		modifier = KEY_LSHIFT;
	else if (keyDown(KEY_RMETA) || keyDown(KEY_LMETA))
		modifier = KEY_LMETA;
	for (int code = 0; code < int(KEY_MAXSCAN); ++code)
	{
		// Keys in this range are not taken as the key itself, so a modifier can be held while the
		// user picks the key to go with it. The test relies on the order of the key codes.
		if (code >= int(KEY_RSHIFT) && code <= int(KEY_LMETA))
			continue;
		if (!keyPressed(KEY_CODE(code)))
			continue;
		if (code == int(KEY_ESC))
		{
			// Escape ends the capture and so cannot be bound here. The input is cleared before the
			// callback, so that the same press does not also act on the page below.
			inputResetState();
			if (onCancel)
				onCancel();
			return;
		}
		// Only the pressed key with the lowest code is taken when several go down in one frame.
		pushedKeyComboHandler(KeyMappingInput(KEY_CODE(code)), modifier);
		break;
	}
	// The left, middle and right buttons are left out and cannot be bound here; a primary click is
	// needed to leave the capture.
	for (MOUSE_KEY_CODE button : {MOUSE_X1, MOUSE_X2, MOUSE_WUP, MOUSE_WDN})
	{
		if (mouseButtonPressed(button))
		{
			pushedKeyComboHandler(KeyMappingInput(button), modifier);
			break;
		}
	}
	// The rest of the frame's input is swallowed, so the captured key does not trigger anything
	// else.
	inputResetState();
}

// Notes whether a primary press began outside the slot being edited; released() acts on it. If the
// slot's button no longer exists, a press anywhere counts as outside.
void VxFullscreenKeyBindingEditingOverlay::clicked(W_CONTEXT *psContext, WIDGET_KEY key)
{
	if (key != WKEY_PRIMARY)
		return;
	if (auto cutout = unshadedWidget.lock())
	{
		// The mouse position is relative to the form, so the offsets are added to compare it with
		// the button's absolute position. The far edges are outside: a button at 100 with width 50
		// covers 100 to 149.
		const int mx = psContext->xOffset + psContext->mx, my = psContext->yOffset + psContext->my;
		const int cx = cutout->absolutePosX(), cy = cutout->absolutePosY();
		if (mx >= cx && mx < cx + cutout->width() && my >= cy && my < cy + cutout->height())
			return;
	}
	clickStartedOutside = true;
}

// Only the place of the press counts, not that of the release. The flag is cleared before the
// callback, so one press closes the overlay once.
void VxFullscreenKeyBindingEditingOverlay::released(W_CONTEXT *, WIDGET_KEY)
{
	if (clickStartedOutside)
	{
		clickStartedOutside = false;
		if (onClick)
			onClick();
	}
}

// ---- page

std::vector<const KeyFunctionInfo *> getEditableKeyFunctions(const KeyFunctionConfiguration &configuration)
{
	// The pointers refer to the configuration's own entries, so the list must not outlive it.
	// Fixed bindings are included, since only HIDDEN ones are left out; their rows are shown
	// disabled.
	std::vector<const KeyFunctionInfo *> functions;
	for (const auto &info : configuration.allKeyFunctionEntries())
		if (info.get().type != KeyMappingType::HIDDEN)
			functions.push_back(&info.get());
	return functions;
}

// Adds a row for each function that is not hidden, under a heading for its context, and returns
// the number of rows. The headings are not counted.
size_t addKeyBindingOptions(const std::shared_ptr<KeyOptionsForm> &form, InputManager &inputManager,
                            const KeyFunctionConfiguration &configuration)
{
	std::vector<std::reference_wrapper<const KeyFunctionInfo>> functions;
	for (const KeyFunctionInfo *info : getEditableKeyFunctions(configuration))
		functions.push_back(*info);
	const auto &contexts = inputManager.contexts();
	auto contextName = [&contexts](const KeyFunctionInfo &info) { return contexts.get(info.context).getDisplayName(); };
	// Sorts by the context's display name, then by the function's. The loop below starts a heading
	// whenever the context changes, so functions of one context have to stand together.
	std::sort(functions.begin(), functions.end(), [&](const KeyFunctionInfo &a, const KeyFunctionInfo &b) {
		if (std::string(a.context) == std::string(b.context))
			return a.displayName < b.displayName;
		return contextName(a) < contextName(b);
	});
	const char *lastContext = nullptr;
	for (const KeyFunctionInfo &info : functions)
	{
		// Contexts are C strings, so their text is compared; equal names need not share an
		// address.
		if (lastContext == nullptr || std::string(lastContext) != info.context)
		{
			form->addSection(OptionsSection(contextName(info), ""), true);
			lastContext = info.context;
		}
		form->addOptionInternal(OptionInfo(keyBindingOptionId(info), info.displayName, ""),
		                        OptionsKeyBindingsEdit::make(form, inputManager, info), true, 0);
	}
	return functions.size();
}

namespace
{
using MouseButtonChoice = std::optional<MOUSE_KEY_CODE>;

// The list of a camera mouse button: no button under the label given, the middle and the right button; the right
// one cannot be chosen while right-click gives orders. A stored button not in the list shows the first choice.
OptionChoices<MouseButtonChoice> mouseButtonChoices(const std::string &noButtonLabel, MouseButtonChoice current)
{
	OptionChoices<MouseButtonChoice> result;
	// The empty value stands for no button, which is a real choice here and not a missing one.
	result.choices.push_back({noButtonLabel, "", std::nullopt});
	for (MOUSE_KEY_CODE button : {MOUSE_MMB, MOUSE_RMB})
	{
		char name[20] = {};
		KeyMapping_mouseKeyName(button, name);
		// The last field disables the right button while right-click gives orders. It is worked
		// out each time the list is built.
		result.choices.push_back({name, "", button, button == MOUSE_RMB && getRightClickOrders()});
	}
	selectChoiceWithValue(result, current);
	return result;
}

// The label is passed untranslated and looked up when the list is built, so it follows the
// language. The setter's result goes back to the dropdown, which lets a setter refuse a button.
std::shared_ptr<WIDGET> mouseButtonDropdown(const char *noButtonLabel, MouseButtonChoice (*get)(),
                                            bool (*set)(MouseButtonChoice))
{
	return OptionsDropdown<MouseButtonChoice>::make(
	    [noButtonLabel, get] { return mouseButtonChoices(_(noButtonLabel), get()); },
	    [set](const MouseButtonChoice &button) { return set(button); }, true, 5);
}

void addMouseOptions(OptionsForm &form)
{
	addOptionsSection(form, "Mouse");
	addOption(form,
	          OptionInfo("controls.mouse.rightClickOrders", "Right-Click Orders",
	                     "By default, Vexmoor uses left-click for both selection and ordering / targeting. If you prefer "
	                     "modern RTS mouse input, set this to On. If you are using a trackpad or touch input, you may "
	                     "want to set this to Off."),
	          OptionsDropdown<bool>::make(
	              [] {
		              OptionChoices<bool> result;
		              result.choices.push_back(
		                  {_("Off"),
		                   _("Use left-click for both selection and ordering / targeting. (The classic Vexmoor default.)"),
		                   false});
		              result.choices.push_back({_("On"),
		                                        _("Order units to move or target with right-click. Select units with "
		                                          "left-click. (Matches other common RTS game defaults.)"),
		                                        true});
		              // The index depends on Off being added before On.
		              result.currentIdx = getRightClickOrders() ? 1 : 0;
		              return result;
	              },
	              [](const bool &on) {
		              setRightClickOrders(on);
		              return true;
	              },
	              true, 5));
	addOption(form, OptionInfo("controls.mouse.trapCursor", "Trap Cursor", ""),
	          OptionsDropdown<TrapCursorMode>::make(
	              [] {
		              OptionChoices<TrapCursorMode> result;
		              result.choices.push_back({_("Off"), "", TrapCursorMode::Disabled});
		              result.choices.push_back({_("On"), "", TrapCursorMode::Enabled});
		              result.choices.push_back({_("Auto"), "", TrapCursorMode::Automatic});
		              selectChoiceWithValue(result, vex_getTrapCursor());
		              return result;
	              },
	              [](const TrapCursorMode &mode) {
		              vex_setTrapCursor(mode);
		              return true;
	              },
	              true, 5));
	addOption(form, OptionInfo("controls.mouse.coloredCursors", "Colored Cursors", ""),
	          offOnDropdown(vex_getColouredCursor, vex_setColouredCursor, true));
	addOption(form, OptionInfo("controls.mouse.cursorSize", "Cursor Size", ""),
	          OptionsDropdown<unsigned>::make(
	              [] {
		              OptionChoices<unsigned> result;
		              for (unsigned scale : {100u, 125u, 150u, 200u})
			              result.choices.push_back({std::to_string(scale) + "%", "", scale});
		              const unsigned current = vex_getCursorScale();
		              char label[32];
		              snprintf(label, sizeof(label), "(%u%%)", current);
		              // A stored size that is not in the list gets an entry of its own in
		              // brackets: 175 appears as "(175%)", so the row shows the true value.
		              selectChoiceOrAdd(result, current, label);
		              return result;
	              },
	              [](const unsigned &scale) { return vxChangeCursorScale(scale); }, true, 5));
}
} // namespace

// Reversing the rotation means something only while a button rotates the camera, so the row is
// unavailable when none is set. No reason text is given.
OptionInfo::AvailabilityResult reverseRotationAvailabilityCondition(const OptionInfo &)
{
	return {getRotateCameraButton().has_value(), ""};
}

std::shared_ptr<OptionsForm> makeControlsOptionsForm()
{
	// This form type is needed for its key handling: it jumps to the row of a used binding and
	// saves changed mappings when it closes.
	auto form = KeyOptionsForm::make();
	addMouseOptions(*form);
	addOptionsSection(*form, "Camera");
	const struct
	{
		const char *id, *name;
		int min, max, step;
		int (*get)();
		void (*set)(int);
	} sliders[] = {{"controls.camMoveSpeed", "Camera Speed", 100, 5000, 100, vex_getCameraSpeed, vex_setCameraSpeed},
	               {"controls.camStartZoom", "Camera Starting Zoom", 1600, 5000, 200, vex_getMapZoom, vex_setMapZoom},
	               {"controls.camZomRate", "Camera Zoom Rate", 200, 1000, 50, vex_getMapZoomRate, vex_setMapZoomRate}};
	for (const auto &s : sliders)
	{
		// Copied because the lambdas outlive the local table.
		auto get = s.get;
		auto set = s.set;
		addOption(*form, OptionInfo(s.id, s.name, ""),
		          OptionsSlider::make(s.min, s.max, s.step, [get] { return get(); }, [set](int v) { set(v); }, false));
	}
	addOption(*form, OptionInfo("controls.mouse.rotateCamera", "Mouse Rotate", ""),
	          mouseButtonDropdown("Disabled", getRotateCameraButton, setRotateCameraButton));
	addOption(*form,
	          OptionInfo("controls.mouse.reverseRotation", "Reverse Rotation", "")
	              .addAvailabilityCondition(reverseRotationAvailabilityCondition),
	          offOnDropdown(getReverseRotation, setReverseRotation, true), 1);
	addOption(*form, OptionInfo("controls.mouse.panCamera", "Mouse Pan", ""),
	          mouseButtonDropdown("Edge Scrolling", getPanCameraButton, setPanCameraButton));
	// This has to be the input manager that the form's destructor saves, or edits would be lost.
	addKeyBindingOptions(form, gInputManager(), keyFunctionConfiguration());
	addOptionsSection(*form, "Reset");
	addOption(*form, OptionInfo("controls.keys.resetKeymappings", "Reset Keys to:", ""),
	          OptionsDropdown<std::string>::make(
	              [] {
		              OptionChoices<std::string> result;
		              result.choices.push_back({_("(Select Profile)"), "", ""});
		              result.choices.push_back({_("Reset Keys to: Defaults"), "", "BUILTIN::DEFAULTS"});
		              return result;
	              },
	              [](const std::string &id) {
		              if (id.empty())
			              return true;
		              // Only the built-in defaults are known as a profile; any other id is refused
		              // and the mappings stay as they are.
		              if (id != "BUILTIN::DEFAULTS")
			              return false;
		              gInputManager().resetMappings(true, keyFunctionConfiguration());
		              return true;
	              },
	              true, 5));
	return form;
}

// The key-binding editor of the controls page: the form that saves the key map when it goes away, the two-slot
// editor of one key function, its slot buttons and the full-screen key capture overlay.
#pragma once

#include "src/input/keymapping.h"
#include "src/titleui/widgets/optionsform.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class InputManager;
class KeyFunctionConfiguration;
class W_SCREEN;
struct KeyFunctionInfo;

class KeyOptionsForm : public OptionsForm
{
public:
	static std::shared_ptr<KeyOptionsForm> make();
	~KeyOptionsForm() override;
	void run(W_CONTEXT *psContext) override;
	void runRecursive(W_CONTEXT *psContext) override;

	bool mappingsChanged = false;
};

class OptionsKeyBindingsEdit;

// Keeps neither its editor nor its slot as a field: both are passed to update(). What it shows
// comes from its own text and colour fields, so update() has to run again when the mapping behind
// it changes.
class OptionsKeyBindingWidget : public W_BUTTON
{
public:
	OptionsKeyBindingWidget();
	static std::shared_ptr<OptionsKeyBindingWidget> make(const std::shared_ptr<OptionsKeyBindingsEdit> &editor,
	                                                     KeyMappingSlot slot);
	void update(const std::shared_ptr<OptionsKeyBindingsEdit> &editor, KeyMappingSlot slot);
	// The full text is offered as a tip only while the button is too narrow to show it; otherwise
	// the tip is empty.
	std::string getTip() override { return isTruncated ? keyText : std::string(); }
	void highlight(W_CONTEXT *psContext) override;
	void highlightLost() override;
	void run(W_CONTEXT *psContext) override;
	void display(int xOffset, int yOffset) override;
	// Left empty on purpose of the override: a new size triggers no work at this point.
	void geometryChanged() override {}
	// Padding counts on both sides: a text 90 wide with paddingX 5 asks for 100.
	int32_t idealWidth() override { return textWidth + 2 * paddingX; }
	int32_t idealHeight() override;
	const std::string &text() const { return keyText; }
	// True only while the cached text object exists, so it is false before the first drawing and
	// again once the cache has been let go.
	bool holdsRenderedText() const { return rendered != nullptr; }

	bool isCapturing = false;

private:
	std::string keyText;
	// The text as drawn: made at the first drawing after a change, let go 100 ms after it was last drawn.
	std::unique_ptr<VxText> rendered;
	std::string renderedString;
	iV_fonts renderedFont = font_regular;
	uint32_t renderedExpiry = 0;
	int lastLayoutWidth = 0;
	iV_fonts baseFont = font_regular;
	PIELIGHT textColour{};
	PIELIGHT highlightColour{};
	int textWidth = 0;
	bool isEditable = true;
	bool isHighlighted = false;
	bool isTruncated = false;
	int paddingX = 5, paddingY = 8;
};

// Edits both slots of one key function. It owns its slot buttons and the capture overlay's screen,
// but only refers to the form, the input manager, the key function and the mappings, whose
// lifetimes it does not control.
class OptionsKeyBindingsEdit : public WIDGET, public OptionValueChangerInterface
{
public:
	OptionsKeyBindingsEdit(const std::shared_ptr<KeyOptionsForm> &form, InputManager &inputManager,
	                       const KeyFunctionInfo &keyFunction);
	static std::shared_ptr<OptionsKeyBindingsEdit> make(const std::shared_ptr<KeyOptionsForm> &form,
	                                                    InputManager &inputManager, const KeyFunctionInfo &keyFunction);
	~OptionsKeyBindingsEdit() override;
	bool triggerEditModeForSlot(KeyMappingSlot slot);
	void closeEditModeOverlay();
	bool onPushedKeyCombo(KeyMappingSlot slot, KeyMappingInput input, std::optional<KEY_CODE> meta);
	void updateButton(KeyMappingSlot slot);
	void updateLayout();
	const KeyFunctionInfo &function() const { return keyFunction; }
	// The result can be empty, so test it before use. A filled one refers to the KeyMapping
	// itself, not to a copy, so changes made through it reach the original.
	std::optional<std::reference_wrapper<KeyMapping>> mapping(KeyMappingSlot slot) const;
	const std::shared_ptr<OptionsKeyBindingWidget> &slotButton(KeyMappingSlot slot) const
	{
		// The slot's numeric value is the array index and is not checked, so it must be 0 or 1.
		return slotButtons[size_t(slot)];
	}
	// Derived from the overlay pointer, so there is no separate flag to keep in step with it.
	bool capturing() const { return overlayScreen != nullptr; }

	void display(int, int) override {}
	void geometryChanged() override;
	int32_t idealWidth() override { return idealW; }
	int32_t idealHeight() override { return idealH; }
	void update(bool force) override;
	void informAvailable(bool) override {}
	// Handlers pile up here, while the two captured-editing setters below replace the handler set
	// before.
	void addOnChangeHandler(std::function<void(WIDGET &)> handler) override { onChange.push_back(std::move(handler)); }
	void addStartingCapturedEditingHandler(std::function<void(WIDGET &)> handler) override
	{
		startingCapturedEditingHandler = std::move(handler);
	}
	void addEndingCapturedEditingHandler(std::function<void(WIDGET &)> handler) override
	{
		endingCapturedEditingHandler = std::move(handler);
	}

private:
	void initialize();
	void readMappings();

	// Weak, so the editor does not keep the form alive; lock it and test the result before each
	// use.
	std::weak_ptr<KeyOptionsForm> parentForm;
	// Held by reference: the input manager and the key function must both outlive this widget.
	InputManager &inputManager;
	const KeyFunctionInfo &keyFunction;
	// An empty entry is a slot without a mapping. The wrappers point at mappings stored elsewhere
	// and dangle if those are destroyed, so they have to be read again after the key map is
	// rebuilt.
	std::array<std::optional<std::reference_wrapper<KeyMapping>>, 2> slotMappings;
	std::array<std::shared_ptr<OptionsKeyBindingWidget>, 2> slotButtons;
	// Non-null means a capture is running; resetting it is what makes capturing() false.
	std::shared_ptr<W_SCREEN> overlayScreen;
	std::vector<std::function<void(WIDGET &)>> onChange;
	std::function<void(WIDGET &)> startingCapturedEditingHandler, endingCapturedEditingHandler;
	int idealW = 0, idealH = 0;
	int minIdealWidth = 10, slotButtonWidth = 110, slotButtonSpacing = 5;
};

// Dims the screen but the edited slot button and reports the next key or extra mouse button with its modifier.
class VxFullscreenKeyBindingEditingOverlay : public W_FULLSCREENOVERLAY_CLICKFORM
{
public:
	explicit VxFullscreenKeyBindingEditingOverlay(const W_FORMINIT *init) : W_FULLSCREENOVERLAY_CLICKFORM(init) {}
	static std::shared_ptr<VxFullscreenKeyBindingEditingOverlay> make();
	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void released(W_CONTEXT *psContext, WIDGET_KEY key) override;
	// Forgets a half-finished click once the pointer leaves, so a later release is not paired with
	// it.
	void highlightLost() override { clickStartedOutside = false; }
	void run(W_CONTEXT *psContext) override;

	// Takes the pushed input and its modifier, which is empty when there is none. Set it before
	// the overlay is used, because calling an empty std::function throws.
	std::function<void(KeyMappingInput, std::optional<KEY_CODE>)> pushedKeyComboHandler;

private:
	bool clickStartedOutside = false;
};

std::string keyBindingOptionId(const KeyFunctionInfo &info);
// "Reverse Rotation" can be chosen only while a mouse button rotates the camera.
OptionInfo::AvailabilityResult reverseRotationAvailabilityCondition(const OptionInfo &);
// The key functions the player may rebind (all but the hidden ones), in table order.
std::vector<const KeyFunctionInfo *> getEditableKeyFunctions(const KeyFunctionConfiguration &configuration);
size_t addKeyBindingOptions(const std::shared_ptr<KeyOptionsForm> &form, InputManager &inputManager,
                            const KeyFunctionConfiguration &configuration);

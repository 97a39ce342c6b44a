// Screens: one widget tree under a root form, and the calls that add, find and change widgets by id.
#include "lib/widget/screen.h"

#include "lib/framework/debug.h"
#include "lib/widget/editbox.h"
#include "lib/widget/slider.h"
#include "lib/widget/widget_local.h"

namespace
{
// Keeps each screen's widgets as a tree under psForm and lets callers reach them by id. The typed
// add functions build a widget from its init struct and hand it to widgAddWidget, which checks the
// id and the parent form before attaching it. Most other calls find their widget with a
// depth-first search from the root form, then act on it. A screen refers to its focused widget
// weakly, and setFocus tells the previous one that it lost focus. The sound settings are shared by
// all screens.
template <typename Widget, typename Init>
Widget *addWidget(const std::shared_ptr<W_SCREEN> &psScreen, const Init *psInit)
{
	ASSERT_OR_RETURN(nullptr, psScreen != nullptr, "Invalid screen pointer");
	auto psWidget = std::make_shared<Widget>(psInit);
	// The parent form owns the widget after success, so the raw pointer is valid only while the
	// widget stays in the tree. On failure the shared pointer destroys it here.
	return widgAddWidget(psScreen, psInit, psWidget) ? psWidget.get() : nullptr;
}

// Tests a widget before its children, so the root itself can match and the first match in that
// order wins. The starting widget must not be null.
WIDGET *findById(WIDGET *psWidget, uint32_t id)
{
	if (psWidget->id == id)
	{
		return psWidget;
	}
	for (const auto &psChild : psWidget->children())
	{
		if (WIDGET *psFound = findById(psChild.get(), id))
		{
			return psFound;
		}
	}
	return nullptr;
}

WIDGET *findOnScreen(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id)
{
	ASSERT_OR_RETURN(nullptr, psScreen != nullptr, "Invalid screen pointer");
	// The root form is null after it has been deleted with widgDelete; every id is then unknown.
	return psScreen->psForm != nullptr ? findById(psScreen->psForm.get(), id) : nullptr;
}
} // namespace

// Members are destroyed after this body, so a focused widget in the tree is still intact when
// focusLost runs. The call is skipped when the library is not started.
W_SCREEN::~W_SCREEN()
{
	if (auto psOldFocus = psFocus.lock(); psOldFocus != nullptr && widget_local::libraryStarted())
	{
		psOldFocus->focusLost();
	}
	psFocus.reset();
}

std::shared_ptr<W_SCREEN> W_SCREEN::make(const std::shared_ptr<W_FORM> &form)
{
	auto psScreen = std::make_shared<W_SCREEN>();
	// Initialization is a separate step because shared_from_this works only once a shared_ptr owns
	// the screen, which is not yet so in a constructor.
	psScreen->initialize(form);
	return psScreen;
}

void W_SCREEN::initialize(const std::shared_ptr<W_FORM> &form)
{
	std::shared_ptr<W_FORM> root = form;
	if (root == nullptr)
	{
		W_FORMINIT init;
		init.style = WFORM_INVISIBLE;
		init.width = uint16_t(widgScreenWidth() - 1);
		init.height = uint16_t(widgScreenHeight() - 1);
		root = std::make_shared<W_FORM>(&init);
	}
	else if (auto psParent = root->parent())
	{
		// A form taken from another tree leaves its old parent first, so it does not end up in two
		// trees.
		psParent->detach(root);
	}
	psForm = root;
	psForm->setScreenPointer(shared_from_this());
}

void W_SCREEN::screenSizeDidChange(unsigned oldWidth, unsigned oldHeight, unsigned newWidth, unsigned newHeight)
{
	ASSERT_OR_RETURN(, psForm != nullptr, "Screen has no root form");
	// The root's size comes from widgScreenWidth and widgScreenHeight, not from the arguments, so
	// those must already report the new size. A root form supplied by the caller is stretched to
	// the full screen too.
	psForm->setGeometry(VxRect{0, 0, widgScreenWidth(), widgScreenHeight()});
	psForm->screenSizeDidChange(int(oldWidth), int(oldHeight), int(newWidth), int(newHeight));
}

void W_SCREEN::setFocus(const std::shared_ptr<WIDGET> &widget)
{
	auto psOldFocus = psFocus.lock();
	if (psOldFocus == widget)
	{
		return;
	}
	// Stored before focusLost is called, so a handler that looks at the screen's focus sees the
	// new widget and not itself. Passing null clears the focus.
	psFocus = widget;
	if (psOldFocus != nullptr && widget_local::libraryStarted())
	{
		psOldFocus->focusLost();
	}
}

namespace
{
WIDGET_AUDIOCALLBACK soundCallback = nullptr;
int16_t highlightSound = -1, clickSound = -1, errorSound = -1;
} // namespace

// Replaces the callback and all three sounds together; there is no way here to change just one.
void widgSetSounds(WIDGET_AUDIOCALLBACK callback, int16_t highlight, int16_t click, int16_t error)
{
	soundCallback = callback;
	highlightSound = highlight;
	clickSound = click;
	errorSound = error;
}

WIDGET_AUDIOCALLBACK widgGetSoundCallback()
{
	return soundCallback;
}

int16_t widgGetHighlightSound()
{
	return highlightSound;
}

int16_t widgGetClickSound()
{
	return clickSound;
}

int16_t widgGetErrorSound()
{
	return errorSound;
}

uint32_t widgGetClickHoldTime()
{
	return 2000;
}

bool widgCheckIDForm(WIDGET *psWidget, uint32_t id)
{
	return psWidget != nullptr && findById(psWidget, id) != nullptr;
}

// All checks come before attach, so a failure leaves the tree as it was. Uniqueness is tested with
// psInit->id across the whole screen, not just the parent form, and ids of children already inside
// the widget are not tested.
bool widgAddWidget(const std::shared_ptr<W_SCREEN> &psScreen, const W_INIT *psInit,
                   const std::shared_ptr<WIDGET> &widget)
{
	ASSERT_OR_RETURN(false, widget != nullptr, "Invalid widget");
	ASSERT_OR_RETURN(false, psScreen != nullptr && psScreen->psForm != nullptr, "Invalid screen pointer");
	ASSERT_OR_RETURN(false, !widgCheckIDForm(psScreen->psForm.get(), psInit->id),
	                 "ID number has already been used (%d)", int(psInit->id));
	// A formID of 0 selects the root form. Any other value must name a form: if id 5 is a button,
	// adding with formID 5 fails.
	WIDGET *psParent = psInit->formID != 0 ? findById(psScreen->psForm.get(), psInit->formID) : psScreen->psForm.get();
	ASSERT_OR_RETURN(false, psParent != nullptr && psParent->type == WIDG_FORM,
	                 "Could not find parent form from formID");
	psParent->attach(widget);
	return true;
}

W_FORM *widgAddForm(const std::shared_ptr<W_SCREEN> &psScreen, const W_FORMINIT *psInit)
{
	if ((psInit->style & WFORM_CLICKABLE) != 0)
	{
		return addWidget<W_CLICKFORM>(psScreen, psInit);
	}
	return addWidget<W_FORM>(psScreen, psInit);
}

W_BUTTON *widgAddButton(const std::shared_ptr<W_SCREEN> &psScreen, const W_BUTINIT *psInit)
{
	return addWidget<W_BUTTON>(psScreen, psInit);
}

W_LABEL *widgAddLabel(const std::shared_ptr<W_SCREEN> &psScreen, const W_LABINIT *psInit)
{
	return addWidget<W_LABEL>(psScreen, psInit);
}

W_BARGRAPH *widgAddBarGraph(const std::shared_ptr<W_SCREEN> &psScreen, const W_BARINIT *psInit)
{
	return addWidget<W_BARGRAPH>(psScreen, psInit);
}

W_EDITBOX *widgAddEditBox(const std::shared_ptr<W_SCREEN> &psScreen, const W_EDBINIT *psInit)
{
	return addWidget<W_EDITBOX>(psScreen, psInit);
}

W_SLIDER *widgAddSlider(const std::shared_ptr<W_SCREEN> &psScreen, const W_SLDINIT *psInit)
{
	return addWidget<W_SLIDER>(psScreen, psInit);
}

WIDGET *widgGetFromID(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id)
{
	return findOnScreen(psScreen, id);
}

// Searches only the given subtree, including its root, and returns a shared pointer, so the result
// stays alive even if it is later removed from the tree.
std::shared_ptr<WIDGET> widgFormGetFromID(const std::shared_ptr<WIDGET> &psRoot, uint32_t id)
{
	ASSERT_OR_RETURN(nullptr, psRoot != nullptr, "Invalid widget pointer");
	WIDGET *psFound = findById(psRoot.get(), id);
	return psFound != nullptr ? psFound->shared_from_this() : nullptr;
}

// Also takes the widget out of its tree, which is how widgDelete removes it: a root form is
// dropped from its screen and a child is detached from its parent. The widget is destroyed on
// return unless something else still holds it. Null is ignored.
void widgClearFocusFrom(WIDGET *psWidget)
{
	if (psWidget == nullptr)
	{
		return;
	}
	const auto keep = psWidget->shared_from_this(); // the parent may hold the last reference
	if (auto psScreen = psWidget->screenPointer())
	{
		auto psFocus = psScreen->psFocus.lock();
		for (auto psAncestor = psFocus != nullptr ? psFocus->parent() : nullptr; psAncestor != nullptr;
		     psAncestor = psAncestor->parent())
		{
			if (psAncestor.get() == psWidget)
			{
				psScreen->setFocus(nullptr);
				break;
			}
		}
		if (psScreen->psForm.get() == psWidget)
		{
			psScreen->psForm.reset();
		}
	}
	if (auto psParent = psWidget->parent())
	{
		psParent->detach(keep);
	}
}

void widgDelete(WIDGET *psWidget)
{
	widgClearFocusFrom(psWidget);
}

// An unknown id is ignored without an assertion, because the null result passes straight through;
// widgHide and widgReveal assert instead.
void widgDelete(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id)
{
	widgDelete(findOnScreen(psScreen, id));
}

void widgHide(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id)
{
	WIDGET *psWidget = findOnScreen(psScreen, id);
	ASSERT_OR_RETURN(, psWidget != nullptr, "Couldn't find widget from id.");
	psWidget->hide();
}

void widgReveal(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id)
{
	WIDGET *psWidget = findOnScreen(psScreen, id);
	ASSERT_OR_RETURN(, psWidget != nullptr, "Couldn't find widget from id.");
	psWidget->show();
}

// The old pointer is overwritten without being freed, so whoever allocated it must release it. An
// unknown id is ignored, in which case the new pointer is not stored anywhere.
void widgSetUserData(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id, void *userData)
{
	if (WIDGET *psWidget = findOnScreen(psScreen, id))
	{
		psWidget->userData = userData;
	}
}

void widgSetUserData2(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id, uint32_t userData)
{
	if (WIDGET *psWidget = findOnScreen(psScreen, id))
	{
		psWidget->userData2 = userData;
	}
}

void widgSetTip(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id, std::string tip)
{
	if (WIDGET *psWidget = findOnScreen(psScreen, id))
	{
		psWidget->setTip(std::move(tip));
	}
}

// An unknown id yields 0, which the caller cannot tell apart from a widget whose state is 0.
unsigned widgGetButtonState(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id)
{
	const WIDGET *psWidget = findOnScreen(psScreen, id);
	ASSERT_OR_RETURN(0, psWidget != nullptr, "Couldn't find widget by ID %u", id);
	return psWidget->getState();
}

void widgSetButtonState(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id, unsigned state)
{
	WIDGET *psWidget = findOnScreen(psScreen, id);
	ASSERT_OR_RETURN(, psWidget != nullptr, "Couldn't find widget by ID %u", id);
	psWidget->setState(state);
}

const char *widgGetString(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id)
{
	// Callers keep the pointer and read the next call's text through it, so the buffer must not move: room is
	// made once, large enough for any widget's text, and only a longer text than that moves it.
	static std::string text = []
	{
		std::string buffer;
		buffer.reserve(4096);
		return buffer;
	}();
	const WIDGET *psWidget = findOnScreen(psScreen, id);
	ASSERT_OR_RETURN("", psWidget != nullptr, "Couldn't find widget by ID %u", id);
	text = psWidget->getString().toStdString();
	return text.c_str();
}

// The reference is to one shared string that the next successful call overwrites, so copy it
// before asking for another widget's text. An unknown id returns a separate empty string and
// leaves the shared one alone.
const VxString &widgGetVxString(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id)
{
	static const VxString empty;
	static VxString text;
	const WIDGET *psWidget = findOnScreen(psScreen, id);
	ASSERT_OR_RETURN(empty, psWidget != nullptr, "Couldn't find widget by ID %u", id);
	text = psWidget->getString();
	return text;
}

void widgSetString(const std::shared_ptr<W_SCREEN> &psScreen, uint32_t id, const char *text)
{
	WIDGET *psWidget = findOnScreen(psScreen, id);
	ASSERT_OR_RETURN(, psWidget != nullptr, "Couldn't find widget by ID %u", id);
	// Focus is taken from an edit box before its text changes, so its focusLost handling runs on
	// the old text and cannot overwrite the new one.
	if (psWidget->type == WIDG_EDITBOX && psScreen->psFocus.lock().get() == psWidget)
	{
		psScreen->setFocus(nullptr);
	}
	psWidget->setString(text != nullptr ? text : "");
}

// The widget under the mouse is tracked for the whole library, so the id may belong to a different
// screen; use widgScreenHasHighlight to test that. The result is 0 when the mouse is over no
// widget.
uint32_t widgGetMouseOver(const std::shared_ptr<W_SCREEN> &psScreen)
{
	ASSERT_OR_RETURN(0, psScreen != nullptr, "Invalid screen pointer");
	auto psOver = widget_local::mouseOverWidget().lock();
	return psOver != nullptr ? psOver->id : 0;
}

bool widgScreenHasHighlight(const std::shared_ptr<W_SCREEN> &psScreen)
{
	auto psOver = widget_local::mouseOverWidget().lock();
	return psScreen != nullptr && psOver != nullptr && psOver->screenPointer() == psScreen;
}

// Only this screen's root form is excluded, so a widget on another screen also gives true.
bool widgMouseOverNonRootWidget(const std::shared_ptr<W_SCREEN> &psScreen)
{
	ASSERT_OR_RETURN(false, psScreen != nullptr, "Invalid screen pointer");
	auto psOver = widget_local::mouseOverWidget().lock();
	return psOver != nullptr && psOver != psScreen->psForm;
}

// The joining screen's button, progress dots, password prompt and status form.
#include "src/screens/joiningscreen/joiningwidgets.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/piestate.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/widget/editbox.h"
#include "lib/widget/paragraph.h"
#include "lib/widget/screen.h"
#include "lib/widget/scrollablelist.h"
#include "src/screens/joiningscreen/joiningscreen.h"

#include <algorithm>

namespace
{
// Builds and draws the form shown during a join, with its button, progress dots and password
// prompt. The form shows either a one-line status or a scrollable paragraph in the same place, and
// may place one extra widget, such as the prompt, above its button. A submitted password goes from
// the prompt through a wrapper made by the form to the caller's callback, after which the prompt
// is locked until it is asked for again. Error views reuse the same labels and turn Cancel into
// Close. The height methods and recalcLayout share their spacing numbers and must change together.
constexpr int kMargin = 20;

PIELIGHT paletteEntry(int index)
{
	return pal_Colours[index];
}

// Keeps a text to at most ten lines: everything from a tenth line break that is not the last character is dropped.
std::string cutToTenLines(const std::string &text)
{
	size_t breaks = 0;
	for (size_t i = 0; i < text.size(); ++i)
	{
		// Only line breaks are counted, because the increment is behind the character test. For
		// twelve lines the count reaches 10 at the end of line ten, and substr drops that break as
		// well, leaving ten lines.
		if (text[i] == '\n' && ++breaks == 10)
			return i + 1 == text.size() ? text : text.substr(0, i);
	}
	return text;
}

// The label starts as wide as its text; layout may later make it narrower, which is why truncation
// is allowed.
std::shared_ptr<W_LABEL> makeLabel(iV_fonts font, int paletteIndex, const char *text)
{
	auto label = std::make_shared<W_LABEL>();
	label->fontID = font;
	label->fontColour = paletteEntry(paletteIndex);
	label->setString(text);
	label->setGeometry(0, 0, iV_MeasureTextWidth(VxString::fromUtf8(text), font), iV_FontLineHeight(font));
	label->setCanTruncate(true);
	return label;
}
} // namespace

// ---- action button ----

VxJoiningActionButton::~VxJoiningActionButton() = default;

std::shared_ptr<VxJoiningActionButton> VxJoiningActionButton::make(const VxString &text)
{
	auto button = std::make_shared<VxJoiningActionButton>();
	button->initialize(text);
	return button;
}

void VxJoiningActionButton::initialize(const VxString &label)
{
	setString(label);
	// Set before measuring, since both the size here and idealHeight depend on the font.
	fontId = font_regular_bold;
	setGeometry(0, 0, iV_MeasureTextWidth(label, fontId) + textMargin, iV_FontLineHeight(fontId) + textMargin);
}

int32_t VxJoiningActionButton::idealHeight()
{
	return iV_FontLineHeight(fontId) + textMargin;
}

void VxJoiningActionButton::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + width(), y1 = y0 + height();
	const unsigned buttonState = getState();
	const bool downOrLocked = (buttonState & 0x16) != 0;
	PIELIGHT colour;
	bool fill;
	// Disabled is tested before hover, so a disabled button under the mouse keeps its disabled
	// colour. Hover always fills the box, while the other two states fill it only when a bit of
	// the mask above is set.
	if (buttonState & WBUT_DISABLED)
	{
		colour = paletteEntry(18);
		fill = downOrLocked;
	}
	else if (buttonState & WBUT_HOVER)
	{
		colour = paletteEntry(16);
		fill = true;
	}
	else
	{
		colour = paletteEntry(17);
		fill = downOrLocked;
	}
	if (fill)
		pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), pal_RGBA(255, 255, 255, 30));
	pie_DrawBoxOutline(x0, y0, x1, y1, colour, colour);
	const std::string label = getString().toStdString();
	if (label.empty())
		return;
	// Created at the first draw that has a label and reused afterwards.
	if (!text)
		text = std::make_unique<VxText>();
	text->setText(VxString::fromUtf8(label), fontId);
	// Centres the text in the box: with a height of 30 and a line of 20, the line's top is 5 below
	// the box's top. Subtracting aboveBase then turns that top into the baseline.
	const int tx = x0 + (width() - text->width()) / 2;
	const int ty = y0 + (height() - text->lineSize()) / 2 - text->aboveBase();
	text->render(float(tx), float(ty), colour);
}

// ---- progress dots ----

VxJoiningIndeterminateIndicatorWidget::VxJoiningIndeterminateIndicatorWidget(iV_fonts font)
    : dotText(std::make_unique<VxText>(VxString::fromUtf8("."), font))
{
}

VxJoiningIndeterminateIndicatorWidget::~VxJoiningIndeterminateIndicatorWidget() = default;

// The dots light up one after another in a cycle of 2250 ms, 750 ms for each. A dot rises from 100
// to 255 in its own third, stays there, and falls back when the cycle wraps. At 1125 ms dot 0 has
// 255, dot 1 is halfway at 100 + 375 * 155 / 750 = 177, and dot 2 is still at 100. The clamp keeps
// the result within uint8_t.
uint8_t VxJoiningIndeterminateIndicatorWidget::dotAlpha(uint32_t realTimeMs, int dot)
{
	const int t = static_cast<int>(realTimeMs % 2250);
	const int s = std::clamp(t - 750 * dot, 0, 750);
	return static_cast<uint8_t>(100 + s * 155 / 750);
}

int32_t VxJoiningIndeterminateIndicatorWidget::idealWidth()
{
	// Three dots and the two gaps of 2 between them, matching the step used in display.
	return 3 * dotText->width() + 4;
}

int32_t VxJoiningIndeterminateIndicatorWidget::idealHeight()
{
	return dotText->lineSize();
}

void VxJoiningIndeterminateIndicatorWidget::display(int xOffset, int yOffset)
{
	const int x0 = x() + xOffset;
	const int baseline = y() + yOffset + (height() - dotText->lineSize()) / 2 - dotText->aboveBase();
	for (int dot = 0; dot < 3; ++dot)
	{
		PIELIGHT colour = paletteEntry(17);
		colour.a = dotAlpha(realTime, dot);
		dotText->render(float(x0 + dot * (dotText->width() + 2)), float(baseline), colour);
	}
}

// ---- password prompt ----

VxJoiningPasswordPrompt::~VxJoiningPasswordPrompt() = default;

std::shared_ptr<VxJoiningPasswordPrompt>
VxJoiningPasswordPrompt::make(std::function<void(const VxString &)> onPasswordSubmit)
{
	auto prompt = std::make_shared<VxJoiningPasswordPrompt>();
	prompt->initialize(std::move(onPasswordSubmit));
	return prompt;
}

// Must run on an object already owned by a shared_ptr, because shared_from_this needs one; that is
// why make calls it after construction.
void VxJoiningPasswordPrompt::initialize(std::function<void(const VxString &)> onSubmit)
{
	onPasswordSubmit = std::move(onSubmit);
	// The prompt owns the box and the button, so a strong pointer in their handlers would form a
	// cycle and the prompt would never be freed.
	std::weak_ptr<WIDGET> weakSelf = shared_from_this();
	passwordEdit = std::make_shared<W_EDITBOX>();
	attach(passwordEdit);
	passwordEdit->setGeometry(0, 0, 280, minimumHeight);
	passwordEdit->setBoxColours(paletteEntry(11), paletteEntry(11), paletteEntry(10));
	passwordEdit->setMaxStringSize(64);
	passwordEdit->setPlaceholder(_("Enter password"));
	passwordEdit->setOnReturnHandler(
	    [weakSelf](W_EDITBOX &box)
	    {
		    auto self = std::static_pointer_cast<VxJoiningPasswordPrompt>(weakSelf.lock());
		    if (!self)
		    {
			    ASSERT(false, "No parent?");
			    return;
		    }
		    // Return and the OK button both end in submitPassword, so the check for an empty text
		    // applies to both.
		    self->submitPassword(box.getString());
	    });
	passwordEdit->setOnEditingStoppedHandler(
	    [weakSelf](W_EDITBOX &box)
	    {
		    auto self = std::static_pointer_cast<VxJoiningPasswordPrompt>(weakSelf.lock());
		    if (!self)
		    {
			    ASSERT(false, "No parent?");
			    return;
		    }
		    // The normal hint and colour come back when editing stops, and only if a refused entry
		    // had replaced them.
		    if (self->showingInvalidEntry)
		    {
			    box.setPlaceholder(_("Enter password"));
			    box.setPlaceholderTextColor(std::nullopt);
			    self->showingInvalidEntry = false;
		    }
	    });
	okButton = VxJoiningActionButton::make(VxString::fromUtf8(_("OK")));
	attach(okButton);
	okButton->addOnClickHandler(
	    [weakSelf](W_BUTTON &)
	    {
		    auto self = std::static_pointer_cast<VxJoiningPasswordPrompt>(weakSelf.lock());
		    if (!self)
		    {
			    ASSERT(false, "No parent?");
			    return;
		    }
		    self->submitPassword(self->passwordEdit->getString());
	    });
}

// Puts the cursor in the box by a simulated click. It is deferred until after the current call,
// and the weak pointer lets the prompt be destroyed before the task runs.
void VxJoiningPasswordPrompt::activate()
{
	std::weak_ptr<W_EDITBOX> weakBox = passwordEdit;
	widgDeferTask(
	    [weakBox]
	    {
		    if (auto box = weakBox.lock())
		    {
			    W_CONTEXT context;
			    box->simulateClick(&context, true);
		    }
	    });
}

// An empty text never reaches the callback, so the prompt stays enabled and no attempt is spent on
// it.
void VxJoiningPasswordPrompt::submitPassword(const VxString &text)
{
	if (text.isEmpty())
	{
		activate(); // the cursor stays in the box
		return;
	}
	if (onPasswordSubmit)
		onPasswordSubmit(text);
}

// Used when the host asks again. An empty box leaves everything as it was; otherwise the entry is
// read before the box is cleared, and the flag makes the editing-stopped handler undo the changed
// placeholder later.
void VxJoiningPasswordPrompt::clearAndSetCurrentEntryAsInvalid()
{
	const std::string rejected = passwordEdit->getString().toStdString();
	if (rejected.empty())
		return;
	passwordEdit->setString(VxString::fromUtf8(std::string()));
	passwordEdit->setPlaceholder(rejected);
	passwordEdit->setPlaceholderTextColor(pal_RGBA(255, 0, 0, 170));
	showingInvalidEntry = true;
}

void VxJoiningPasswordPrompt::setDisabled(bool disabled)
{
	if (disabled)
	{
		// Focus is taken away first, and only if this box has it, so focus held by another widget
		// is not disturbed.
		if (auto screen = screenPointer(); screen && screen->psFocus.lock() == passwordEdit)
			screen->setFocus(nullptr);
	}
	passwordEdit->setState(disabled ? 32 : 0);
	okButton->setState(disabled ? unsigned(WBUT_DISABLED) : 0u);
}

int32_t VxJoiningPasswordPrompt::idealHeight()
{
	return std::max(okButton->idealHeight(), minimumHeight);
}

// Puts the button at the right and gives the box the rest, less a gap of 5. For a width of 360 and
// a button of 60, the button starts at 300 and the box is 295 wide. The row is centred vertically
// and never taller than the prompt.
void VxJoiningPasswordPrompt::geometryChanged()
{
	const int w = width(), h = height();
	const int rowHeight = std::min(std::max(okButton->idealHeight(), minimumHeight), h);
	const int top = std::max(0, (h - rowHeight) / 2);
	const int b = okButton->width();
	okButton->setGeometry(w - b, top, b, rowHeight);
	// With less than 6 left beside the button, nothing useful remains after the gap, so the box
	// gets no width rather than a negative one.
	const int editRight = w - b < 6 ? 0 : w - b - 5;
	passwordEdit->setGeometry(0, top, editRight, rowHeight);
}

// ---- status form ----

VxJoiningStatusForm::~VxJoiningStatusForm() = default;

std::shared_ptr<VxJoiningStatusForm> VxJoiningStatusForm::make()
{
	auto form = std::make_shared<VxJoiningStatusForm>();
	form->initialize();
	return form;
}

void VxJoiningStatusForm::initialize()
{
	titleLabel = makeLabel(font_medium_bold, 16, _("Connecting to Game"));
	attach(titleLabel);
	progressIndicator = std::make_shared<VxJoiningIndeterminateIndicatorWidget>(font_medium_bold);
	progressIndicator->setGeometry(0, 0, progressIndicator->idealWidth(), progressIndicator->idealHeight());
	attach(progressIndicator);
	statusLabel = makeLabel(font_regular_bold, 17, _("Status:"));
	attach(statusLabel);
	statusDescription = makeLabel(font_regular, 16, "");
	statusDescription->setGeometry(0, 0, 0, iV_FontLineHeight(font_regular));
	attach(statusDescription);
	cancelButton = VxJoiningActionButton::make(VxString::fromUtf8(_("Cancel")));
	attach(cancelButton);
	// The handler finds the screen through the button, so it need not capture the form. It stays
	// in place when the button is relabelled Close.
	cancelButton->addOnClickHandler(
	    [](W_BUTTON &button)
	    {
		    if (auto screen = button.screenPointer())
			    shutdownJoiningAttemptInternal(screen);
	    });
	detailsList = ScrollableListWidget::make();
	// A provisional size; recalcLayout sets the real one.
	detailsList->setGeometry(0, 0, 400, 45);
	attach(detailsList);
}

int32_t VxJoiningStatusForm::buttonHeight() const
{
	return cancelButton->height();
}

// Equals idealHeight with a details paragraph but without the button's height: 60 + 190 + 20 =
// 270, or 290 plus the extra widget when one is visible. The paragraph's room is counted even
// while a status line is shown.
int32_t VxJoiningStatusForm::contentHeightForLayout()
{
	int32_t h = titleLabel->height() + statusLabel->height() + 270;
	if (resolvableErrorWidget && resolvableErrorWidget->visible())
		h = titleLabel->height() + statusLabel->height() + 290 + resolvableErrorWidget->idealHeight();
	return h;
}

int32_t VxJoiningStatusForm::idealHeight()
{
	int32_t h = titleLabel->height() + statusLabel->height() + 60;
	// 190 is the gap of 5 under the status label plus the paragraph's 185; a status line needs the
	// same gap plus its own height.
	h += detailsParagraph ? 190 : statusDescription->idealHeight() + 5;
	h += 20;
	if (resolvableErrorWidget && resolvableErrorWidget->visible())
		h += resolvableErrorWidget->idealHeight() + 20;
	return h + cancelButton->height();
}

void VxJoiningStatusForm::recalcLayout()
{
	const int W = width(), H = height();
	if (W <= 0 && H <= 0)
		return;
	const int iw = progressIndicator->idealWidth(), ih = progressIndicator->idealHeight();
	progressIndicator->setGeometry(W - iw - kMargin, kMargin, iw, ih);
	const int titleHeight = iV_FontLineHeight(font_medium_bold);
	// The title ends one margin before the dots. For a width of 500 and dots 24 wide, the dots
	// start at 456 and the title runs from 20 to 436.
	titleLabel->setGeometry(kMargin, kMargin, std::max(0, W - iw - 40 - kMargin), titleHeight);
	const int titleBottom = titleLabel->y() + titleLabel->height();
	const int s = statusLabel->height();
	statusLabel->setGeometry(kMargin, titleBottom + kMargin, W - 2 * kMargin, s);
	const int b = cancelButton->width(), bh = cancelButton->height();
	const int bx = (W - b) / 2;
	cancelButton->setGeometry(bx, H - bh - kMargin, b, bh);
	// 80 is four margins: above the title, between title and status label, and above and below the
	// button. At the ideal height with a paragraph this leaves 190, so the list below gets exactly
	// 185.
	int room = H - titleLabel->height() - s - bh - 80;
	if (resolvableErrorWidget && resolvableErrorWidget->visible())
	{
		// The extra widget gets at most its ideal height, after the status line, its gap of 5 and
		// one margin have been set aside.
		const int height =
		    std::min(resolvableErrorWidget->idealHeight(), room - statusDescription->idealHeight() - 25);
		const int buttonTop = cancelButton->y();
		resolvableErrorWidget->setGeometry(kMargin, buttonTop - height - kMargin, W - 2 * kMargin, height);
		room -= height + kMargin;
	}
	const int statusBottom = statusLabel->y() + statusLabel->height();
	// The description and the list start at the same spot; displayStatus and
	// displayDetailsParagraph each show one and hide the other.
	statusDescription->setGeometry(kMargin, statusBottom + 5, W - 2 * kMargin, statusDescription->idealHeight());
	detailsList->setGeometry(kMargin, statusBottom + 5, W - 2 * kMargin, std::max(0, room - 5));
}

void VxJoiningStatusForm::displayStatus(const VxString &text)
{
	if (detailsParagraph)
	{
		// Dropping the paragraph also matters for size, since idealHeight tests detailsParagraph
		// to choose its formula.
		detailsList->clear();
		detailsParagraph.reset();
	}
	detailsList->hide();
	statusDescription->setFormattedString(text, UINT32_MAX, font_regular, 0);
	statusDescription->show();
}

void VxJoiningStatusForm::displayDetailsParagraph(const VxString &text)
{
	// The old paragraph is removed first, so the list holds one at a time.
	if (detailsParagraph)
		detailsList->clear();
	detailsParagraph = std::make_shared<Paragraph>();
	// The width stays at least 1 even if the form has not been laid out yet.
	detailsParagraph->setGeometry(kMargin, kMargin, std::max(1, width() - kMargin - kMargin), 185);
	detailsParagraph->setFontColor(paletteEntry(16));
	detailsParagraph->setFont(font_regular);
	detailsParagraph->setLineSpacing(5);
	detailsParagraph->addText(cutToTenLines(text.toUtf8()));
	detailsList->addItem(detailsParagraph);
	detailsList->show();
	statusDescription->hide();
}

// Serves the first request and every repeat. The first makes a prompt; a repeat finds it in
// resolvableErrorWidget, gives it the new callback, marks the old entry as refused and unlocks it.
void VxJoiningStatusForm::displayPasswordPrompt(std::function<void(const VxString &)> onPasswordSubmit)
{
	std::weak_ptr<WIDGET> weakSelf = shared_from_this();
	auto wrapper = [weakSelf, onPasswordSubmit](const VxString &password)
	{
		// The callback runs before the form is looked up, because it may destroy the form; the
		// weak pointer then yields null and nothing is locked.
		onPasswordSubmit(password);
		if (auto self = std::static_pointer_cast<VxJoiningStatusForm>(weakSelf.lock()))
		{
			if (auto prompt = std::dynamic_pointer_cast<VxJoiningPasswordPrompt>(self->resolvableErrorWidget))
				prompt->setDisabled(true); // until the host answers
		}
	};
	displayStatus(VxString::fromUtf8(_("Game requires a password to join")));
	// The cast gives null both when there is no extra widget and when it is of another kind;
	// either way a new prompt is made.
	auto prompt = std::dynamic_pointer_cast<VxJoiningPasswordPrompt>(resolvableErrorWidget);
	if (prompt)
	{
		prompt->onPasswordSubmit = wrapper;
		prompt->clearAndSetCurrentEntryAsInvalid();
		prompt->show();
		recalcLayout();
	}
	else
	{
		prompt = VxJoiningPasswordPrompt::make(wrapper);
		displayResolvableJoinErrorWidget(prompt);
	}
	// Undoes the lock the wrapper set after the last submission, before the cursor is put back in
	// the box.
	prompt->setDisabled(false);
	prompt->activate();
}

// Replaces a different widget but keeps the same one attached. The widget must not be null, as it
// is shown through the stored pointer.
void VxJoiningStatusForm::displayResolvableJoinErrorWidget(const std::shared_ptr<WIDGET> &widget)
{
	if (widget != resolvableErrorWidget)
	{
		if (resolvableErrorWidget)
			detach(resolvableErrorWidget);
		resolvableErrorWidget = widget;
		attach(resolvableErrorWidget);
	}
	resolvableErrorWidget->show();
	recalcLayout();
}

// The common end state of a failed join. The extra widget is hidden, not detached, and the height
// methods then leave it out because they test visible().
void VxJoiningStatusForm::displayErrorView(const char *title, const char *label, const VxString &text,
                                           bool asParagraph)
{
	if (resolvableErrorWidget)
		resolvableErrorWidget->hide();
	progressIndicator->hide();
	titleLabel->setString(title);
	statusLabel->setString(label);
	// The label was measured for a shorter text, so it is widened to keep the new one from being
	// truncated; it never shrinks.
	statusLabel->setGeometry(statusLabel->x(), statusLabel->y(),
	                         std::max(statusLabel->width(), iV_MeasureTextWidth(VxString::fromUtf8(label),
	                                                                            font_regular_bold)),
	                         statusLabel->height());
	if (asParagraph)
		displayDetailsParagraph(text);
	else
		displayStatus(text);
	cancelButton->setString(_("Close"));
}

void VxJoiningStatusForm::displayUnableToJoinError(const VxString &text)
{
	displayErrorView(_("Unable to Join Game"), _("Error:"), text, false);
}

// A message from the lobby or the host can have many lines, so both go to the scrollable
// paragraph, cut to ten lines, while a local error uses the status line.
void VxJoiningStatusForm::displayNetLobbyError(const VxString &text)
{
	displayErrorView(_("Unable to Join Game"), _("Message from Lobby:"), text, true);
}

void VxJoiningStatusForm::displayRejectionMessage(const VxString &text)
{
	displayErrorView(_("Join Attempt Rejected"), _("Message from Host:"), text, true);
}

void VxJoiningStatusForm::displaySuccess(const VxString &text)
{
	displayStatus(text);
	// After success there is nothing left to cancel, so the button is both disabled and hidden.
	cancelButton->setState(WBUT_DISABLED);
	cancelButton->hide();
}

// Drawn from back to front: a shadow reaching 6 pixels beyond the form, the fills, then the
// borders. The shadow is clamped to the render area, so for a form at x = 4 it starts at 0, not at
// -2.
void VxJoiningStatusForm::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + width(), y1 = y0 + height();
	const int renderWidth = pie_GetRenderWidth();
	const int renderHeight = pie_GetRenderHeight();
	pie_FillRectColour(float(std::max(0, x0 - 6)), float(std::max(0, y0 - 6)), float(std::min(renderWidth, x1 + 6)),
	                   float(std::min(renderHeight, y1 + 6)), pal_RGBA(0, 0, 0, 40));
	pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), pal_RGBA(255, 255, 255, 50));
	pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), pal_RGBA(0, 0, 0, 70));
	pie_FillRectColour(float(x0), float(y0), float(x1), float(y1), paletteEntry(97));
	pie_DrawBoxOutline(x0, y0, x1, y1, paletteEntry(62), paletteEntry(62));
	const PIELIGHT outer = pal_RGBA(255, 255, 255, 50);
	pie_DrawBoxOutline(x0 - 1, y0 - 1, x1 + 1, y1 + 1, outer, outer);
}

// The direct-connect field of the game browser.
#include "src/titleui/widgets/connecttoform.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textshape.h"
#include "lib/sdl/frame.h"
#include "lib/settings/vexmoorconfig.h"
#include "lib/widget/editbox.h"
#include "lib/widget/popover.h"
#include "lib/widget/screen.h"
#include "src/data/init.h"
#include "src/titleui/widgets/frontendimagebutton.h"
#include "src/titleui/widgets/optionsform.h"

#include <algorithm>

namespace
{
constexpr uint16_t kJoinOptionsImage = 243;

// Compares plain characters instead of calling std::isspace, which is undefined for the negative
// char values that UTF-8 bytes can have.
bool isSpace(char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Text made only of white space comes back empty, as the two ends meet.
std::string trimmed(const std::string &text)
{
	size_t begin = 0, end = text.size();
	while (begin < end && isSpace(text[begin]))
		++begin;
	while (end > begin && isSpace(text[end - 1]))
		--end;
	return text.substr(begin, end - begin);
}

PIELIGHT withAlpha(PIELIGHT colour, uint8_t alpha)
{
	colour.a = alpha;
	return colour;
}

// Dims by halving the alpha with integer division, so 255 becomes 127.
PIELIGHT halvedIfDisabled(PIELIGHT colour, bool disabled)
{
	return disabled ? withAlpha(colour, uint8_t(colour.a / 2)) : colour;
}

void outline(int x0, int y0, int x1, int y1, PIELIGHT colour)
{
	iV_Lines({{x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1}, {x0, y1, x0, y0}}, colour);
}
} // namespace

// Drops a label pasted along with the value: "Game ID: abc" becomes "abc". Only the first colon
// counts, and only with white space after it, so "host:2100" keeps its port.
VxString connectFormPasteFilter(const VxString &pasted)
{
	std::string text = pasted.toUtf8();
	// Done before the label search, so a value on the line below its label is also found: the line
	// break after the colon counts as a space.
	std::replace(text.begin(), text.end(), '\r', ' ');
	std::replace(text.begin(), text.end(), '\n', ' ');
	text = trimmed(text);
	std::string candidate = text;
	const size_t colon = text.find(':');
	// A colon at the very start is no label, and the size test guards the look at the next
	// character.
	if (colon != std::string::npos && colon >= 1 && colon + 1 < text.size() && isSpace(text[colon + 1]))
	{
		size_t after = colon + 1;
		while (after < text.size() && isSpace(text[after]))
			++after;
		if (after < text.size())
			candidate = text.substr(after);
	}
	candidate = trimmed(candidate);
	return VxString::fromUtf8(candidate.empty() ? text : candidate);
}

// The popover's close callback locks a weak pointer to this form. That pointer has already expired
// here, so closing does not set the state of a half-destroyed form.
ConnectToForm::~ConnectToForm()
{
	if (joinOptionsPopover)
		joinOptionsPopover->close();
}

// Two steps, because initialize() calls shared_from_this(), which needs a shared_ptr that already
// owns the form.
std::shared_ptr<ConnectToForm> ConnectToForm::make(const OnSubmit &onSubmitFunc)
{
	auto form = std::make_shared<ConnectToForm>();
	form->initialize(onSubmitFunc);
	return form;
}

void ConnectToForm::initialize(const OnSubmit &submitFunc)
{
	onSubmitFunc = submitFunc;
	if (frontEndImages != nullptr)
		joinOptionsImage = kJoinOptionsImage;
	// The field is a third as opaque as the palette colour at rest and half as opaque under the
	// pointer: from an alpha of 255, that is 85 and 127.
	backgroundColour = withAlpha(pal_Colours[95], uint8_t(pal_Colours[95].a / 3));
	backgroundHoverColour = withAlpha(pal_Colours[95], uint8_t(pal_Colours[95].a >> 1));

	W_EDBINIT init;
	init.pBoxDisplay = [](WIDGET *, int, int) {}; // the form draws the background
	editBox = std::make_shared<W_EDITBOX>(&init);
	attach(editBox);
	// A starting size; geometryChanged replaces it once the form is wide enough.
	editBox->setGeometry(8, 0, 280, 16);
	editBox->setMaxStringSize(256);
	editBox->setPlaceholder(_("GameID or IP:port"));
	editBox->setPlaceholderTextColor(pal_Colours[17]);
	editBox->setOnPasteTransformFunc(connectFormPasteFilter);
	std::weak_ptr<ConnectToForm> weakSelf = std::static_pointer_cast<ConnectToForm>(shared_from_this());
	// Return joins as a player. The box belongs to the form, so the handler holds the form weakly
	// to avoid a cycle.
	editBox->setOnReturnHandler([weakSelf](W_EDITBOX &) {
		auto self = weakSelf.lock();
		ASSERT_OR_RETURN(, self != nullptr, "No parent?");
		self->submitInputBox(false);
	});

	joinButtonText = VxString::fromUtf8(_("Join"));
	joinButtonTextCache.setText(joinButtonText, font_regular);

	// Pressing the join area opens the menu of ways to join; it does not submit by itself.
	addOnClickHandler([weakSelf](W_BUTTON &) {
		auto self = weakSelf.lock();
		ASSERT_OR_RETURN(, self != nullptr, "Null form?");
		self->displayJoinOptionsMenu(self);
	});
}

// Layout, click handling and drawing all take the edge of the join area from here, so they agree
// on where it starts. A long caption counts for at most maxJoinTextWidth; display() cuts the text
// to match.
int ConnectToForm::joinAreaWidth()
{
	return joinAreaPadding + std::min(maxJoinTextWidth, joinButtonTextCache.width()) + joinTextSpacing +
	       joinImageSize + joinAreaPadding;
}

int32_t ConnectToForm::idealHeight()
{
	return std::max(minContentHeight, iV_FontLineHeight(font_regular)) + 2 * verticalPadding;
}

// The box gets what the join area and an inset on either side of it leave over. With width 400, a
// join area of 100 and an inset of 8, that is 284. When nothing is left, it keeps its previous
// geometry.
void ConnectToForm::geometryChanged()
{
	const int room = width() - (joinAreaWidth() + 2 * editBoxInset);
	if (room < 1)
		return;
	editBox->setGeometry(editBoxInset, 0, room, height());
}

std::shared_ptr<WIDGET> ConnectToForm::findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed)
{
	auto target = W_BUTTON::findMouseTargetRecursive(psContext, key, wasPressed);
	isMouseOver = target != nullptr;
	// The frame number lets display() tell a fresh hit from an old one. If the search stops
	// reaching this form, isMouseOver stays true but the frame no longer matches.
	if (isMouseOver)
		lastMouseOverFrame = frameGetFrameNumber();
	return target;
}

// mx is in the parent's coordinates, hence the subtraction of x(). The strip left of the edit box
// does not light up the join button.
void ConnectToForm::highlight(W_CONTEXT *psContext)
{
	if (psContext->mx - x() > editBoxInset)
		W_BUTTON::highlight(psContext);
}

// Splits the form by position. At width 400 with a join area of 100, a press from 300 on acts as
// the button, one within the left inset goes to the edit box, and one in between does nothing
// here.
void ConnectToForm::clicked(W_CONTEXT *psContext, WIDGET_KEY key)
{
	const int mx = psContext->mx - x();
	if (mx >= width() - joinAreaWidth())
	{
		W_BUTTON::clicked(psContext, key);
	}
	else if (mx <= editBoxInset)
	{
		std::weak_ptr<W_EDITBOX> weakBox = editBox;
		// Runs later through the task queue, by which time the box may be gone; hence the weak
		// pointer.
		widgDeferTask([weakBox] {
			auto box = weakBox.lock();
			ASSERT_OR_RETURN(, box != nullptr, "Widget gone?");
			W_CONTEXT context;
			box->simulateClick(&context, false, WKEY_PRIMARY);
		});
	}
}

void ConnectToForm::display(int xOffset, int yOffset)
{
	const int x0 = xOffset + x(), y0 = yOffset + y(), x1 = x0 + width(), y1 = y0 + height();
	const bool editing = editBox->isEditing();
	const bool hovering = isMouseOver && lastMouseOverFrame == frameGetFrameNumber();
	const bool highlighted = (state & WBUT_HOVER) != 0;
	const bool disabled = (state & WBUT_DISABLED) != 0;
	// The pointer is on the form but the button itself is not highlighted, so the text side is the
	// one to emphasise.
	const bool hoverOffJoin = hovering && !highlighted;
	const int jx = x1 - joinAreaWidth();

	pie_FillRectColour(float(x0), float(y0), float(jx), float(y1),
	                   editing ? pal_Colours[95] : (hovering ? backgroundHoverColour : backgroundColour));
	pie_FillRectColour(float(jx), float(y0), float(x1), float(y1), pal_Colours[95]);
	outline(x0 + 1, y0 + 1, x1, y1, halvedIfDisabled(pal_Colours[hoverOffJoin || editing ? 16 : 17], disabled));
	// While the text side is emphasised, the join area gets just a dividing line; otherwise it is
	// framed as a button of its own.
	if (hoverOffJoin || editing)
	{
		pie_Line(jx + 1, y0 + 1, jx + 1, y1, pal_Colours[highlighted ? 16 : 17]);
	}
	else
	{
		const bool down = (state & (WBUT_PRESSED | WBUT_LOCK | WBUT_CLICKLOCK)) != 0;
		// Pressed or locked wins over highlighted, which wins over the plain colour.
		outline(jx + 1, y0 + 1, x1, y1, halvedIfDisabled(pal_Colours[down ? 18 : (highlighted ? 16 : 17)], disabled));
	}

	const PIELIGHT captionColour = halvedIfDisabled(pal_Colours[highlighted ? 16 : 17], disabled);
	const int right = x1 - (joinAreaPadding + joinImageSize + joinTextSpacing / 2);
	if (joinOptionsImage)
		drawFrontendImage(*joinOptionsImage, right + 3, y0 + (height() - joinImageSize) / 2, joinImageSize,
		                  captionColour);
	const int tw = joinButtonTextCache.width();
	// The caption ends at right and grows leftwards, but may not start closer than 8 to the form's
	// left edge.
	const int tx = std::max(right - tw, x0 + 8);
	const int ty = y0 + (height() - joinButtonTextCache.lineSize()) / 2 - joinButtonTextCache.aboveBase();
	if (right - tx < tw)
	{
		// Cut with an ellipsis when the caption does not fit.
		VxText ellipsis(VxString::fromUtf8("\u2026"), font_regular);
		// With x0 at 0, right at 60 and a caption 80 wide, tx is 8 and only 52 remain. An ellipsis
		// 10 wide leaves room for 40 of caption and is drawn at 50, so it ends exactly at right.
		const int room = right - tx - ellipsis.width() - 2;
		joinButtonTextCache.render(float(tx), float(ty), captionColour, 0.f, std::max(room, 0));
		ellipsis.render(float(tx + std::max(room, 0) + 2), float(ty), captionColour);
	}
	else
	{
		joinButtonTextCache.render(float(tx), float(ty), captionColour);
	}
}

void ConnectToForm::submit(VxString text, bool asSpectator)
{
	ASSERT_OR_RETURN(, onSubmitFunc != nullptr, "Missing onSubmitFunc");
	onSubmitFunc(std::move(text), asSpectator);
}

// Clears the box after handing the text over. The menu entries for the last address call submit()
// directly and so leave typed text alone.
void ConnectToForm::submitInputBox(bool asSpectator)
{
	const VxString text = editBox->getString();
	submit(text, asSpectator);
	editBox->setString("");
}

std::shared_ptr<VxClickableOptionsChoiceWidget> addClickableJoinMenuItem(const std::shared_ptr<PopoverMenuWidget> &menu,
                                                                         const VxString &text,
                                                                         const std::function<void(WIDGET_KEY)> &onClick,
                                                                         bool disabled, iV_fonts font)
{
	auto item = VxClickableOptionsChoiceWidget::makeMenuItem(text.toUtf8(), onClick, disabled, font, WLAB_ALIGNRIGHT);
	menu->addMenuItem(item, true);
	return item;
}

// Offers up to two groups: joining with the typed text and joining the last address. An empty box
// hides the first group if there is a last address; with neither, its entries appear disabled.
std::shared_ptr<PopoverMenuWidget> ConnectToForm::buildJoinOptionsMenu()
{
	auto menu = PopoverMenuWidget::make();
	const std::string input = editBox->getString().toStdString();
	const std::string last = vex_getServerName();
	std::weak_ptr<ConnectToForm> weakSelf = std::static_pointer_cast<ConnectToForm>(shared_from_this());
	// Each entry acts on the form only while it still exists.
	auto withForm = [weakSelf](std::function<void(ConnectToForm &)> action) {
		// Adapts an action on the form to the menu's click signature; the key used makes no
		// difference.
		return [weakSelf, action](WIDGET_KEY) {
			auto self = weakSelf.lock();
			ASSERT_OR_RETURN(, self != nullptr, "Null widget?");
			action(*self);
		};
	};
	auto addSpacer = [&menu](int w, int h) {
		auto spacer = std::make_shared<WIDGET>(WIDG_UNSPECIFIED);
		spacer->setGeometry(0, 0, w, h);
		menu->addMenuItem(spacer, false);
	};
	// Typed text is tested here only to choose and enable entries. submitInputBox() reads the box
	// again when an entry is clicked.
	if (!(input.empty() && !last.empty()))
	{
		addClickableJoinMenuItem(menu, VxString::fromUtf8(_("Join as Player")),
		                         withForm([](ConnectToForm &form) { form.submitInputBox(false); }), input.empty(),
		                         font_regular);
		addClickableJoinMenuItem(menu, VxString::fromUtf8(_("Join as Spectator")),
		                         withForm([](ConnectToForm &form) { form.submitInputBox(true); }), input.empty(),
		                         font_regular);
		if (!last.empty())
			addSpacer(10, 10);
	}
	if (!last.empty())
	{
		char heading[512];
		// snprintf cuts an overlong address in the heading; the entries below use the full text.
		snprintf(heading, sizeof(heading), _("Last IP: %s"), last.c_str());
		// No click function and disabled: this entry serves as a heading.
		addClickableJoinMenuItem(menu, VxString::fromUtf8(heading), nullptr, true, font_regular);
		const VxString lastText = VxString::fromUtf8(last);
		addClickableJoinMenuItem(menu, VxString::fromUtf8(_("Join as Player")),
		                         withForm([lastText](ConnectToForm &form) { form.submit(lastText, false); }), false,
		                         font_regular);
		addClickableJoinMenuItem(menu, VxString::fromUtf8(_("Join as Spectator")),
		                         withForm([lastText](ConnectToForm &form) { form.submit(lastText, true); }), false,
		                         font_regular);
		addSpacer(10, 2);
		addClickableJoinMenuItem(menu, VxString::fromUtf8(_("Clear Last IP")),
		                         withForm([](ConnectToForm &) { vex_setServerName(""); }), false, font_small);
	}
	// Capped at the screen height, so a long menu is not made taller than the screen.
	menu->setGeometry(menu->x(), menu->y(), menu->idealWidth(), std::min(menu->idealHeight(), widgScreenHeight()));
	return menu;
}

void ConnectToForm::displayJoinOptionsMenu(const std::shared_ptr<WIDGET> &psParent)
{
	auto menu = buildJoinOptionsMenu();
	setState(WBUT_CLICKLOCK);
	if (joinOptionsPopover)
		joinOptionsPopover->close();
	std::weak_ptr<ConnectToForm> weakSelf = std::static_pointer_cast<ConnectToForm>(shared_from_this());
	// Closing the menu returns the form to its plain state. The weak pointer covers a form
	// destroyed while its menu is open.
	joinOptionsPopover = menu->openMenu(psParent, PopoverWidget::Alignment::RightAligned, 0, 1, [weakSelf] {
		if (auto self = weakSelf.lock())
			self->setState(0);
	});
}

// The JSON table, its rows, navigation, refresh and options popover.
#include "lib/widget/jsontable.h"

#include <algorithm>
#include <cstdio>

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/framework/vxstring.h"
#include "lib/ivis_opengl/pieblitfunc.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/textdraw.h"
#include "lib/ivis_opengl/textfonts.h"
#include "lib/sdl/dialogs.h"
#include "lib/widget/pathbar.h"
#include "lib/widget/screen.h"
#include "lib/widget/scrollablelist.h"
#include "lib/widget/table.h"
#include "lib/widget/widget_local.h"

namespace
{
PIELIGHT dimColour()
{
	// Only the alpha is scaled, so an alpha of 200 becomes 150 while the hue stays that of the
	// palette entry.
	PIELIGHT colour = pal_Colours[17];
	colour.a = uint8_t(float(colour.a) * 0.75f);
	return colour;
}

// Clicks pass through the label, because the click handler for entering a level sits on the row
// that holds it and would otherwise miss clicks landing on the text.
std::shared_ptr<W_LABEL> makeLabel(const std::string &text, PIELIGHT colour, bool truncate)
{
	auto label = std::make_shared<W_LABEL>();
	label->fontID = iV_fonts(0);
	label->fontColour = colour;
	label->setString(VxString::fromUtf8(text));
	label->setCanTruncate(truncate);
	label->setTransparentToClicks(true);
	return label;
}

// A text is drawn as one texture of its whole width, and a renderer draws none wider than its largest texture (a
// value of 2,000 wide letters shows nothing at all), while a script's string of millions takes seconds and
// gigabytes to lay out. So keys and values are cut to this many code points, ending on a whole UTF-8 sequence,
// with "…" when cut.
constexpr size_t MAX_TEXT_CODE_POINTS = 512;

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx). The cut falls at the lead
// byte of code point 513, so the 512 before it stay whole, and a text of exactly 512 comes back
// unchanged. For 513 two-byte letters the cut is at byte 1024 of 1026.
std::string shownText(const std::string &text)
{
	size_t codePoints = 0;
	for (size_t i = 0; i < text.size(); ++i)
	{
		if ((uint8_t(text[i]) & 0xC0) != 0x80 && codePoints++ == MAX_TEXT_CODE_POINTS)
		{
			return text.substr(0, i) + "\u2026";
		}
	}
	return text;
}

// What one value looks like in its row. The flag is set only for objects and arrays with at least
// one entry, so an empty container gets neither an arrow nor a click handler.
struct ValueText
{
	std::string text;
	PIELIGHT colour;
	bool expandable = false;
};

// Containers are summarised by their item count, and other values are shown as JSON text. Strings
// therefore keep their quotes and escapes, and the keys of the special map must carry the
// surrounding quotes too, which setSpecialStrings_Internal adds.
template <typename Json>
ValueText valueText(const Json &value,
                    const std::unordered_map<std::string, JSONTableWidget::SpecialJSONStringTypes> &special)
{
	const size_t n = value.size();
	if (value.is_object())
	{
		return {n >= 1 ? "[Object] (items: " + std::to_string(n) + ")" : "[Object] (empty)", dimColour(), n >= 1};
	}
	if (value.is_array())
	{
		return {n >= 1 ? "[Array][" + std::to_string(n) + "]" : "[Array] (empty)", dimColour(), n >= 1};
	}
	if (value.is_null())
	{
		return {"[null]", pal_Colours[61], false};
	}
	// The strict error handler makes dump throw on a string that is not valid UTF-8. Catching it
	// here turns that one value into an error text, and the rest of the table is still built.
	try
	{
		if (value.is_string())
		{
			std::string dumped = value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::strict);
			// The lookup uses the full dumped text, before shownText shortens it, so a special
			// string longer than the display limit still matches.
			const auto found = special.find(dumped);
			if (found != special.end())
			{
				// A special string loses its outer quotes, so "N/A" is shown as N/A and can be
				// told apart from an ordinary string, which keeps them. The kind then only decides
				// the colour.
				if (!dumped.empty() && dumped.back() == '"')
				{
					dumped.pop_back();
				}
				if (!dumped.empty() && dumped.front() == '"')
				{
					dumped.erase(0, 1);
				}
				const bool placeholder = found->second == JSONTableWidget::SpecialJSONStringTypes::Placeholder;
				return {shownText(dumped), placeholder ? dimColour() : pal_Colours[61], false};
			}
			return {shownText(dumped), pal_Colours[61], false};
		}
		return {shownText(value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::strict)), pal_Colours[61],
		        false};
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "Failed to dump value: %s", e.what());
		return {"<failed to dump value>", pal_RGBA(150, 0, 0, 250), false};
	}
}

// Replaces the rows with the entries of one level and records the widest key and value text,
// measured after shortening. resizeColumnWidths reads these two widths afterwards; the third entry
// stays 0, as the arrow column keeps its own width.
template <typename Json>
void setTableToJson(const Json &level, ScrollableTableWidget &table, std::vector<int> &columnContentWidths,
                    const std::unordered_map<std::string, JSONTableWidget::SpecialJSONStringTypes> &special,
                    const std::weak_ptr<JSONTableWidget> &weakTable)
{
	table.clearRows();
	columnContentWidths = {0, 0, 0};
	const auto addRow = [&](const std::string &key, const Json &value)
	{
		const ValueText shown = valueText(value, special);
		auto keyLabel = makeLabel(shownText(key), pal_Colours[61], true);
		columnContentWidths[0] = std::max(columnContentWidths[0], keyLabel->getMaxLineWidth());
		auto valueLabel = makeLabel(shown.text, shown.colour, true);
		columnContentWidths[1] = std::max(columnContentWidths[1], valueLabel->getMaxLineWidth());
		PIELIGHT arrowColour = pal_Colours[17];
		arrowColour.a = 255;
		auto arrow = makeLabel(shown.expandable ? "\u27A4" : "", arrowColour, false);
		auto row = TableRow::make({keyLabel, valueLabel, arrow}, 24);
		if (shown.expandable)
		{
			row->setHighlightsOnMouseOver(true);
			// The handler captures the full key, not the shortened label text, since enterLevel
			// has to find it in the data. The push is deferred because it rebuilds the table and
			// clears the rows, including the one whose handler is still running. The weak pointer
			// lets the task do nothing if the widget has gone by then.
			row->addOnClickHandler(
			    [key, weakTable](W_BUTTON &)
			    {
				    widgDeferTask(
				        [key, weakTable]
				        {
					        if (auto strongTable = weakTable.lock())
					        {
						        strongTable->pushJSONPath(key);
					        }
				        });
			    });
		}
		table.addRow(row);
	};
	size_t index = 0;
	for (const auto &item : level.items())
	{
		// An array entry is keyed by its decimal index, which enterLevel parses back into a
		// number. A root that is a plain value, such as 5, iterates once as itself and gives a
		// single row with an empty key; a null root gives no rows.
		addRow(level.is_object() ? item.key() : level.is_array() ? std::to_string(index) : std::string(), item.value());
		++index;
	}
}

// Looks at direct children only, which is enough: a deeper level can be reached only through a
// non-empty container at this one. {"a":1,"b":[]} gives false, {"a":[0]} gives true.
template <typename Json> bool hasExpandableChild(const Json &root)
{
	for (const auto &item : root.items())
	{
		const auto &value = item.value();
		if ((value.is_object() || value.is_array()) && !value.empty())
		{
			return true;
		}
	}
	return false;
}

// Enters one level; returns the display name, or nothing when the component is not there.
template <typename Json>
std::optional<std::string> enterLevel(std::vector<const Json *> &pointers, const std::string &component)
{
	// The stack runs from the root to the level on show and points into the widget's own stored
	// copy of the data, so it is valid only until that copy is replaced. When a component is
	// rejected nothing is pushed, and the stack still names the last good level.
	ASSERT_OR_RETURN(std::nullopt, !pointers.empty(), "Should not be empty");
	const Json &current = *pointers.back();
	if (current.is_array())
	{
		bool ok = false;
		const int arrayIndex = VxString::fromUtf8(component).toInt(&ok, 10);
		ASSERT_OR_RETURN(std::nullopt, ok, "Failed to convert %s to int", component.c_str());
		// The sign is tested before the conversion to size_t, which would turn a negative index
		// into a huge one. With three elements "2" is entered and "3" is refused.
		ASSERT_OR_RETURN(std::nullopt, arrayIndex >= 0 && size_t(arrayIndex) < current.size(),
		                 "Array index out of bounds: %d", arrayIndex);
		pointers.push_back(&current[size_t(arrayIndex)]);
		// The brackets are for the path bar only. The caller stores the bare component in
		// currentPathComponents, so that a saved path can be parsed again after an update.
		return "[" + component + "]";
	}
	if (current.is_object())
	{
		const auto it = current.find(component);
		ASSERT_OR_RETURN(std::nullopt, it != current.end(), "Could not find key");
		pointers.push_back(&*it);
		return component;
	}
	// Plain values and null have no levels to enter.
	return std::nullopt;
}

template <typename Json> std::string dumpLevel(const std::vector<const Json *> &pointers)
{
	ASSERT_OR_RETURN(std::string(), !pointers.empty(), "Should not be empty");
	try
	{
		return pointers.back()->dump(1, '\t', true, nlohmann::detail::error_handler_t::strict);
	}
	catch (const std::exception &e)
	{
		debug(LOG_ERROR, "Failed to dump JSON: %s", e.what());
		return {};
	}
}
} // namespace

// The options overlay is registered with the widget system apart from this widget's own tree, so
// it has to be taken down here or it would stay registered after its table has gone.
JSONTableWidget::~JSONTableWidget()
{
	if (optionsOverlayScreen != nullptr)
	{
		widgUnregisterOverlayScreen(optionsOverlayScreen);
	}
}

// Builds the children once the widget is held by a shared pointer, since several handlers need a
// weak pointer to it. They must not hold a strong one: the widget owns the children, and a strong
// reference back would keep both alive for good. The layout callbacks build on each other, from
// the options button to the update button, the path bar and the table.
std::shared_ptr<JSONTableWidget> JSONTableWidget::make(const std::string &title)
{
	auto widget = std::make_shared<JSONTableWidget>();
	std::weak_ptr<JSONTableWidget> weakSelf = widget;
	// Finds the table through the child's parent at call time. The result is null when the parent
	// is missing or of another type, so each caller checks it before use.
	const auto owner = [](WIDGET *psChild) -> JSONTableWidget *
	{
		auto *psParent = dynamic_cast<JSONTableWidget *>(psChild->parent().get());
		ASSERT(psParent != nullptr, "No parent");
		return psParent;
	};
	if (!title.empty())
	{
		widget->titleLabel = std::make_shared<W_LABEL>();
		widget->titleLabel->fontID = iV_fonts(6);
		widget->titleLabel->fontColour = pal_Colours[60];
		widget->titleLabel->setString(VxString::fromUtf8(title));
		widget->titleLabel->setCacheNeverExpires(true);
		widget->titleLabel->setGeometry(0, 0, widgTextWidth(title, iV_fonts(6)) + 10, widgFontLineHeight(iV_fonts(6)));
		widget->attach(widget->titleLabel);
	}
	widget->optionsButton = makeJsonActionButton("\u2699");
	widget->optionsButton->setTip(std::string("Options"));
	widget->attach(widget->optionsButton);
	widget->optionsButton->addOnClickHandler(
	    [owner](W_BUTTON &button)
	    {
		    if (JSONTableWidget *psParent = owner(&button))
		    {
			    psParent->displayOptionsOverlay(button.shared_from_this());
		    }
	    });
	widget->optionsButton->setCalcLayout(
	    [owner](WIDGET *psButton)
	    {
		    if (JSONTableWidget *psParent = owner(psButton))
		    {
			    psButton->setGeometry(psParent->width() - psButton->width(), psButton->y(), psButton->width(),
			                          psButton->height());
		    }
	    });
	widget->updateButton = makeJsonActionButton("\u21BB");
	widget->updateButton->setTip(std::string("Update"));
	widget->attach(widget->updateButton);
	widget->updateButton->addOnClickHandler(
	    [weakSelf](W_BUTTON &)
	    {
		    // Runs after the click has been handled, and checks again that the widget still exists
		    // and still has an update function, as both may have changed in between.
		    widgDeferTask(
		        [weakSelf]
		        {
			        auto strongSelf = weakSelf.lock();
			        if (strongSelf != nullptr && strongSelf->updateButtonFunc)
			        {
				        strongSelf->updateButtonFunc(*strongSelf);
			        }
		        });
	    });
	widget->updateButton->setCalcLayout(
	    [owner](WIDGET *psButton)
	    {
		    if (JSONTableWidget *psParent = owner(psButton))
		    {
			    // Depends on the options button being placed already. In a widget 500 wide with
			    // both buttons 20 wide, options sits at 480 and update at 450; the path bar then
			    // ends at 440, or at 470 while the update button is hidden.
			    const int right = psParent->optionsButton->x() - 10;
			    psButton->setGeometry(right - psButton->width(), psButton->y(), psButton->width(), psButton->height());
		    }
	    });
	widget->updateButton->hide();
	widget->pathBar = PathBarWidget::make(".");
	widget->pathBar->setGeometry(0, 0, 0, widgFontLineHeight(iV_fonts(0)));
	widget->pathBar->pushPathComponent(" $ ");
	widget->pathBar->onComponentClick = [weakSelf](PathBarWidget &bar, size_t index)
	{
		// The root " $ " counts as a component of the bar. With " $ ", "a" and "[2]" shown,
		// clicking index 0 gives 3 - 1 - 0 = 2 pops and returns to the root, while clicking the
		// last one gives 0 and leaves the table alone.
		const size_t pops = bar.numComponents() - 1 - index;
		if (pops != 0)
		{
			widgDeferTask(
			    [weakSelf, pops]
			    {
				    if (auto strongSelf = weakSelf.lock())
				    {
					    strongSelf->popJSONPath(pops);
				    }
			    });
		}
	};
	widget->attach(widget->pathBar);
	widget->pathBar->setCalcLayout(
	    [owner](WIDGET *psBar)
	    {
		    JSONTableWidget *psParent = owner(psBar);
		    if (psParent == nullptr)
		    {
			    return;
		    }
		    const int left = psParent->titleLabel != nullptr ? psParent->titleLabel->geometry().x1 : 0;
		    const int right = psParent->updateButton->visible() ? psParent->updateButton->x() - 10
		                                                        : psParent->optionsButton->x() - 10;
		    // The right edge never falls below the left one, so a long title or a narrow widget
		    // gives a bar of zero width, not a negative one.
		    psBar->setGeometry(VxRect{left, 0, std::max(left, right), psBar->height()});
	    });
	widget->pathBar->hide();
	const auto header = [](const char *text, int width)
	{
		auto label = std::make_shared<W_LABEL>();
		label->setString(text);
		label->setCacheNeverExpires(true);
		// A negative width asks for the label's own ideal width, which keeps the "+" column just
		// wide enough for its header.
		label->setGeometry(0, 0, width < 0 ? label->idealWidth() : width, 0);
		return label;
	};
	auto keyHeader = header("Key", 150), valueHeader = header("Value", 300), plusHeader = header("+", -1);
	widget->table = ScrollableTableWidget::make(
	    {{keyHeader, TCOL_USER_SIZED}, {valueHeader, TCOL_FILL}, {plusHeader, TCOL_FIXED}}, -1);
	widget->attach(widget->table);
	widget->table->setMinimumColumnWidths({size_t(std::max(keyHeader->idealWidth(), 0)),
	                                       size_t(std::max(valueHeader->idealWidth(), 0)),
	                                       size_t(std::max(plusHeader->idealWidth(), 0))});
	widget->table->setCalcLayout(
	    [owner](WIDGET *psTable)
	    {
		    JSONTableWidget *psParent = owner(psTable);
		    if (psParent == nullptr)
		    {
			    return;
		    }
		    const int oldWidth = psTable->width();
		    psTable->setGeometry(
		        VxRect{0, psParent->pathBar->geometry().y1 + 10, psParent->width(), psParent->height()});
		    // A change of height alone leaves the columns as they are. A new width fits them again
		    // without forcing, unlike entering or leaving a level.
		    if (psTable->width() != oldWidth)
		    {
			    psParent->resizeColumnWidths(false);
		    }
	    });
	return widget;
}

void JSONTableWidget::geometryChanged()
{
	// The table is the last child that make creates, so a null table means construction is still
	// under way, and a non-null one means the children used below exist.
	if (table == nullptr)
	{
		return;
	}
	// The order matters: the update button reads the position of the options button, the path bar
	// reads both, and the table starts below the path bar.
	optionsButton->callCalcLayout();
	updateButton->callCalcLayout();
	pathBar->callCalcLayout();
	table->callCalcLayout();
}

void JSONTableWidget::screenSizeDidChange(int oldWidth, int oldHeight, int newWidth, int newHeight)
{
	W_FORM::screenSizeDidChange(oldWidth, oldHeight, newWidth, newHeight);
	// The overlay is a separate screen held by this widget, so the new size is passed on to it
	// here.
	if (optionsOverlayScreen != nullptr)
	{
		optionsOverlayScreen->screenSizeDidChange(oldWidth, oldHeight, newWidth, newHeight);
	}
}

void JSONTableWidget::updateData(const nlohmann::ordered_json &json, bool tryToKeepPath, const SpecialStrings &strings)
{
	updateData_Internal(
	    [this, &json]
	    {
		    // Exactly one of the two stores holds data. The other is emptied together with its
		    // pointers, and the pointer to the root is taken after the copy is made, so that it
		    // refers to the widget's copy and not to the caller's object.
		    _json.reset();
		    _json_currentPointer.clear();
		    _orderedjson = json;
		    _orderedjson_currentPointer = {&*_orderedjson};
	    },
	    tryToKeepPath, strings);
}

void JSONTableWidget::updateData(const nlohmann::json &json, bool tryToKeepPath, const SpecialStrings &strings)
{
	updateData_Internal(
	    [this, &json]
	    {
		    // Readers test the ordered store first, so leaving old data in it would hide the new
		    // data stored here.
		    _orderedjson.reset();
		    _orderedjson_currentPointer.clear();
		    _json = json;
		    _json_currentPointer = {&*_json};
	    },
	    tryToKeepPath, strings);
}

void JSONTableWidget::updateData_Internal(const std::function<void()> &storeData, bool tryToKeepPath,
                                          const SpecialStrings &strings)
{
	// The path and scroll position are read first, because resetPath clears the components and the
	// rebuild replaces the rows.
	std::vector<std::string> savedPath = currentPathComponents;
	const uint32_t scrollPosition = table->getScrollPosition();
	resetPath();
	storeData();
	setSpecialStrings_Internal(strings);
	const bool expandable = rootJsonHasExpandableChildren();
	if (!tryToKeepPath)
	{
		savedPath.clear();
	}
	// The scroll position is put back only if the whole path could be entered again; otherwise the
	// table shows another level, where the old position means nothing. The setter takes 16 bits,
	// so 100000 is clamped to 65535 and does not wrap to 34464.
	if (pushJSONPath(savedPath, !tryToKeepPath))
	{
		table->setScrollPosition(uint16_t(std::min<uint32_t>(scrollPosition, 65535)));
	}
	// Done last because resetPath shows the bar again on each update. With nothing to enter below
	// the root, a path would be of no use, and the options list leaves out its copy entry while
	// the bar is hidden.
	if (!expandable)
	{
		pathBar->hide();
	}
	refreshUpdateButtonState();
}

void JSONTableWidget::setSpecialStrings_Internal(const SpecialStrings &strings)
{
	specialStrings.clear();
	for (const auto &[text, kind] : strings)
	{
		// The quotes match the form in which valueText looks a string up, so N/A is stored as
		// "N/A" with its quotes.
		specialStrings["\"" + text + "\""] = kind;
	}
}

bool JSONTableWidget::rootJsonHasExpandableChildren() const
{
	if (_orderedjson)
	{
		return hasExpandableChild(*_orderedjson);
	}
	if (_json)
	{
		return hasExpandableChild(*_json);
	}
	return false;
}

// The bar always starts with the root, which is not part of currentPathComponents, so it holds one
// component more than that list. The pointer stacks are untouched here; updateData_Internal
// replaces them through storeData straight afterwards.
void JSONTableWidget::resetPath()
{
	pathBar->reset();
	pathBar->pushPathComponent(" $ ");
	pathBar->show();
	currentPathComponents.clear();
}

bool JSONTableWidget::pushJSONPath(const std::string &component)
{
	return pushJSONPath(std::vector<std::string>{component}, true);
}

// Keeps three things in step: the pointer stack, currentPathComponents and the path bar. It stops
// at the first component that cannot be entered and keeps the levels before it. If the saved path
// is a, 2, b and the array a now has two elements, the table shows a and the result is false.
bool JSONTableWidget::pushJSONPath(const std::vector<std::string> &components, bool forceColumnWidths)
{
	std::vector<std::string> names;
	const auto flush = [&]
	{
		// The path bar lays out once for a whole saved path, however deep.
		pathBar->pushPathComponents(names);
		names.clear();
	};
	for (const std::string &component : components)
	{
		std::optional<std::string> name;
		if (_orderedjson)
		{
			name = enterLevel(_orderedjson_currentPointer, component);
		}
		else if (_json)
		{
			name = enterLevel(_json_currentPointer, component);
		}
		if (!name)
		{
			// The names must reach the bar before the message is written, because
			// currentJSONPathStr reads the path from the bar.
			flush();
			debug(LOG_VX, "Path component %s no longer exists at parent path: %s", component.c_str(),
			      currentJSONPathStr().c_str());
			rebuildTableFromJSON(true);
			return false;
		}
		names.push_back(*name);
		currentPathComponents.push_back(component);
	}
	flush();
	rebuildTableFromJSON(forceColumnWidths && !components.empty());
	return true;
}

// Goes up by at most as many levels as lie below the root, which always stays. With root, a and b
// on the stack, a count of 5 pops 2. The bar and the component list are then shortened by the
// number really popped, which is also returned.
size_t JSONTableWidget::popJSONPath(size_t count)
{
	size_t popped = 0;
	// Generic because the two stacks hold pointers to different JSON types.
	const auto pop = [&](auto &pointers)
	{
		if (pointers.empty())
		{
			ASSERT(false, "Should not be empty");
			return;
		}
		popped = std::min(count, pointers.size() - 1);
		pointers.resize(pointers.size() - popped);
	};
	if (_orderedjson)
	{
		pop(_orderedjson_currentPointer);
	}
	else if (_json)
	{
		pop(_json_currentPointer);
	}
	else
	{
		ASSERT(false, "Should not be empty");
	}
	pathBar->popPathComponents(popped);
	// The inner minimum keeps the unsigned subtraction from wrapping if the list is ever shorter
	// than the number popped.
	currentPathComponents.resize(currentPathComponents.size() - std::min(popped, currentPathComponents.size()));
	rebuildTableFromJSON(true);
	return popped;
}

void JSONTableWidget::rebuildTableFromJSON(bool forceColumnWidths)
{
	// The rows get a weak pointer only, as the widget owns the table and the table owns the rows.
	// shared_from_this needs the widget to be held by a shared pointer, as it is when it comes
	// from make.
	std::weak_ptr<JSONTableWidget> weakSelf = std::static_pointer_cast<JSONTableWidget>(shared_from_this());
	if (_orderedjson)
	{
		ASSERT_OR_RETURN(, !_orderedjson_currentPointer.empty(), "Should not be empty");
		setTableToJson(*_orderedjson_currentPointer.back(), *table, columnContentWidths, specialStrings, weakSelf);
	}
	else if (_json)
	{
		ASSERT_OR_RETURN(, !_json_currentPointer.empty(), "Should not be empty");
		setTableToJson(*_json_currentPointer.back(), *table, columnContentWidths, specialStrings, weakSelf);
	}
	resizeColumnWidths(forceColumnWidths);
}

void JSONTableWidget::resizeColumnWidths(bool force)
{
	// Changing widths during a drag would pull the column away from the user's pointer.
	if (table->isUserDraggingColumnHeader())
	{
		return;
	}
	// Starts from the current widths so that the third column keeps its own, and only keys and
	// values are fitted to their content.
	std::vector<size_t> widths = table->getColumnWidths();
	widths[0] = size_t(std::max(columnContentWidths[0], 0));
	widths[1] = size_t(std::max(columnContentWidths[1], 0));
	table->changeColumnWidths(widths, force);
}

void JSONTableWidget::refreshUpdateButtonState()
{
	const bool wasVisible = updateButton->visible();
	if (updateButtonFunc)
	{
		updateButton->show();
		// The progress border and the timer read by run are restarted together, so the border
		// fills up at about the moment the next update is due.
		if (updateInterval)
		{
			W_BUTTON::ProgressBorder border;
			border.insetLeft = border.insetTop = border.insetRight = border.insetBottom = 1;
			border.intervalMs = *updateInterval;
			border.resetStartingTime();
			border.repeats = true;
			updateButton->setProgressBorder(border, pal_RGBA(100, 100, 255, 200));
			lastUpdateTime = widget_local::frameTime();
		}
		else
		{
			updateButton->setProgressBorder(std::nullopt);
		}
	}
	else
	{
		updateButton->hide();
	}
	// The path bar ends at the update button when it is visible and at the options button when
	// not, so it needs a new layout only when that has changed.
	if (wasVisible != updateButton->visible())
	{
		pathBar->callCalcLayout();
	}
}

// An empty function hides the button and also stops the timed updates, even with an interval
// given, since run needs both.
void JSONTableWidget::setUpdateButtonFunc(const UpdateFunc &func, std::optional<uint32_t> interval)
{
	updateButtonFunc = func;
	updateInterval = interval;
	refreshUpdateButtonState();
}

void JSONTableWidget::run(W_CONTEXT *psContext)
{
	W_FORM::run(psContext);
	const uint32_t now = widget_local::frameTime();
	// The unsigned subtraction stays right when the 32-bit clock wraps: from 4294967290 to 10 it
	// gives 16.
	if (!updateInterval || !updateButtonFunc || now - lastUpdateTime < *updateInterval)
	{
		return;
	}
	// A strong reference, so the widget stays alive until the queued task has run. The task tests
	// the function again because it may have been cleared since.
	auto self = std::static_pointer_cast<JSONTableWidget>(shared_from_this());
	widgDeferTask(
	    [self]
	    {
		    if (self->updateButtonFunc)
		    {
			    self->updateButtonFunc(*self);
		    }
		    self->lastUpdateTime = widget_local::frameTime();
		    self->refreshUpdateButtonState();
	    });
	// Set at once, not just in the task, so that a further call to run before the task executes
	// does not queue a second update.
	lastUpdateTime = now;
}

std::string JSONTableWidget::currentJSONPathStr() const
{
	ASSERT_OR_RETURN(std::string(), pathBar != nullptr, "pathBar is null");
	return pathBar->currentPathStr();
}

std::string JSONTableWidget::dumpDataAtCurrentPath() const
{
	if (_orderedjson)
	{
		return dumpLevel(_orderedjson_currentPointer);
	}
	if (_json)
	{
		return dumpLevel(_json_currentPointer);
	}
	return {};
}

void JSONTableWidget::displayOptionsOverlay(const std::shared_ptr<WIDGET> &psParent)
{
	auto lockedScreen = screenPointer();
	ASSERT(lockedScreen != nullptr, "The JSONTableWidget does not have an associated screen pointer?");
	optionsOverlayScreen = W_SCREEN::make();
	std::weak_ptr<JSONTableWidget> weakSelf = std::static_pointer_cast<JSONTableWidget>(shared_from_this());
	std::weak_ptr<W_SCREEN> weakScreen = optionsOverlayScreen;
	auto clickForm = W_FULLSCREENOVERLAY_CLICKFORM::make(0);
	clickForm->displayFunction = displayChildDropShadows;
	// Closes the overlay for both a click outside and a cancel. The pointers are weak because the
	// screen owns the form that stores this closure, and a strong one would keep the screen alive
	// through itself.
	const auto close = [weakSelf, weakScreen]
	{
		if (auto screen = weakScreen.lock())
		{
			widgUnregisterOverlayScreen(screen);
		}
		if (auto strongSelf = weakSelf.lock())
		{
			strongSelf->optionsOverlayScreen.reset();
		}
	};
	clickForm->onClick = close;
	clickForm->onCancel = close;
	optionsOverlayScreen->psForm->attach(clickForm);
	auto popover = createOptionsPopoverForm();
	clickForm->attach(popover);
	std::weak_ptr<WIDGET> weakButton = psParent;
	// Places the list just below the button and shifts it back if it would leave the screen. On a
	// screen 640 wide, a list of 200 starting at 500 is moved to 440.
	popover->setCalcLayout(
	    [weakButton](WIDGET *psPopover)
	    {
		    auto button = weakButton.lock();
		    ASSERT_OR_RETURN(, button != nullptr, "parent is null");
		    int x = button->absolutePosX(), y = button->absolutePosY() + button->height();
		    if (x + psPopover->width() > widgScreenWidth())
		    {
			    x = widgScreenWidth() - psPopover->width();
		    }
		    if (y + psPopover->height() > widgScreenHeight())
		    {
			    y = widgScreenHeight() - psPopover->height();
		    }
		    psPopover->setGeometry(x, y, psPopover->width(), psPopover->height());
	    });
	widgRegisterOverlayScreenAbove(optionsOverlayScreen, lockedScreen);
}

std::shared_ptr<WIDGET> JSONTableWidget::createOptionsPopoverForm()
{
	std::weak_ptr<JSONTableWidget> weakSelf = std::static_pointer_cast<JSONTableWidget>(shared_from_this());
	struct Action
	{
		std::string text;
		std::function<void(JSONTableWidget &)> run;
	};
	std::vector<Action> actions;
	if (pathBar != nullptr && pathBar->visible())
	{
		actions.push_back({_("Copy Path to Clipboard"),
		                   [](JSONTableWidget &t) { vxSetClipboardText(t.currentJSONPathStr().c_str()); }});
	}
	actions.push_back({_("Copy JSON to Clipboard"),
	                   [](JSONTableWidget &t) { vxSetClipboardText(t.dumpDataAtCurrentPath().c_str()); }});
	actions.push_back({_("Dump JSON to StdOut"), [](JSONTableWidget &t)
	                   {
		                   fprintf(stdout, "[Dumped JSON from path]: %s\n%s\n", t.currentJSONPathStr().c_str(),
		                           t.dumpDataAtCurrentPath().c_str());
		                   fflush(stdout);
	                   }});
	auto list = ScrollableListWidget::make();
	list->setBackgroundColor(pal_Colours[10]);
	list->setPadding(Padding{3, 4, 3, 4});
	list->setItemSpacing(1);
	int widest = 0, heights = 0;
	std::vector<std::shared_ptr<W_BUTTON>> buttons;
	for (const Action &action : actions)
	{
		W_BUTINIT init;
		init.pText = action.text;
		init.FontID = iV_fonts(0);
		init.displayFunction = PopoverMenuButtonDisplayFunc;
		// Each button owns a text cache that the display function uses while drawing; onDelete
		// frees it and clears the pointer.
		init.initUserDataFunction = []() -> void * { return new VxText(); };
		init.onDelete = [](WIDGET *psWidget)
		{
			delete static_cast<VxText *>(psWidget->userData);
			psWidget->userData = nullptr;
		};
		init.width = uint16_t(widgTextWidth(action.text, iV_fonts(0)) + 20);
		init.height = uint16_t(widgFontLineHeight(iV_fonts(0)) + 4);
		auto button = std::make_shared<W_BUTTON>(&init);
		const auto run = action.run;
		button->addOnClickHandler(
		    [weakSelf, run](W_BUTTON &)
		    {
			    auto strongSelf = weakSelf.lock();
			    if (strongSelf == nullptr)
			    {
				    return;
			    }
			    // The overlay is unregistered before the action runs, but the reference to it is
			    // dropped last: it owns the button, and with it this handler and its captured
			    // action.
			    if (strongSelf->optionsOverlayScreen != nullptr)
			    {
				    widgUnregisterOverlayScreen(strongSelf->optionsOverlayScreen);
			    }
			    run(*strongSelf);
			    strongSelf->optionsOverlayScreen.reset();
		    });
		widest = std::max(widest, button->width());
		heights += button->height();
		buttons.push_back(button);
	}
	// The extra 8 and 6 cover the paddings of 4 + 4 and 3 + 3, and each button adds one pixel of
	// spacing. Three buttons 18 high give 54 + 3 + 6 = 63.
	list->setGeometry(0, 0, widest + 8, heights + int(buttons.size()) + 6);
	for (const auto &button : buttons)
	{
		list->addItem(button);
	}
	return list;
}

// A null text is treated as empty. The user data made here is what JsonActionButtonDisplayFunc
// casts to VxText, so the two have to be changed together.
std::shared_ptr<W_BUTTON> makeJsonActionButton(const char *text)
{
	W_BUTINIT init;
	init.pText = text != nullptr ? text : "";
	init.FontID = iV_fonts(0);
	init.displayFunction = JsonActionButtonDisplayFunc;
	init.initUserDataFunction = []() -> void * { return new VxText(); };
	init.onDelete = [](WIDGET *psWidget)
	{
		delete static_cast<VxText *>(psWidget->userData);
		psWidget->userData = nullptr;
	};
	init.width = uint16_t(widgTextWidth(init.pText, iV_fonts(0)) + 10);
	init.height = uint16_t(widgFontLineHeight(iV_fonts(0)));
	return std::make_shared<W_BUTTON>(&init);
}

void JsonActionButtonDisplayFunc(WIDGET *psWidget, int xOffset, int yOffset)
{
	auto *psButton = dynamic_cast<W_BUTTON *>(psWidget);
	ASSERT_OR_RETURN(, psButton, "psWidget is null");
	const int x0 = xOffset + psButton->x(), y0 = yOffset + psButton->y();
	const int x1 = x0 + psButton->width(), y1 = y0 + psButton->height();
	const unsigned state = psButton->getState();
	const bool pressed = (state & WBUT_DOWN_MASK) != 0, disabled = (state & WBUT_DISABLED) != 0;
	const PIELIGHT light = pal_RGBA(255, 255, 255, 80);
	// Pressing removes the light top-left edge, which makes the button look sunken. A disabled one
	// has the same light colour on both edges and no highlight outline.
	const PIELIGHT topLeft = pressed ? pal_RGBA(0, 0, 0, 0) : light;
	const PIELIGHT bottomRight = disabled ? light : pal_Colours[62];
	const PIELIGHT fill = disabled || pressed ? pal_RGBA(10, 0, 70, 250) : pal_RGBA(25, 0, 110, 220);
	pie_DrawBorderedBox(x0, y0, x1, y1, 0, topLeft, bottomRight, fill);
	if (!disabled && psButton->isHighlighted())
	{
		pie_DrawBoxOutline(x0 + 2, y0 + 2, x1 - 2, y1 - 2, pal_Colours[63], pal_Colours[63]);
	}
	auto *text = static_cast<VxText *>(psButton->userData);
	if (!psButton->text.isEmpty() && text != nullptr && iV_TextInitialised())
	{
		text->setText(psButton->text, psButton->fontId);
		PIELIGHT colour = pal_Colours[60];
		if (disabled)
		{
			// Halves the alpha to grey the text out, for example from 255 to 127.
			colour.a = uint8_t(colour.a >> 1);
		}
		// Centres the text in the button: a text 20 wide in a button of 30 starts 5 pixels in.
		text->render(float(x0 + (psButton->width() - text->width()) / 2),
		             float(y0 - text->aboveBase() + (psButton->height() - text->lineSize()) / 2), colour);
	}
}

// Value widgets of the option forms: the dropdown of choices a page fills from a populate function, and the slider.
#pragma once

#include "lib/framework/debug.h"
#include "lib/ivis_opengl/cachedtext.h"
#include "lib/widget/dropdown.h"
#include "lib/widget/screen.h"
#include "lib/widget/slider.h"
#include "src/titleui/widgets/optionsform.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

template <typename T>
struct OptionChoice
{
	std::string displayName;     // translated
	std::string helpDescription; // translated
	T value;
	bool disabled = false;
	const AtlasImageDef *icon = nullptr;

	bool sameAs(const OptionChoice &other) const
	{
		return value == other.value && displayName == other.displayName &&
		       helpDescription == other.helpDescription && disabled == other.disabled;
	}
};

template <typename T>
struct OptionChoices
{
	std::vector<OptionChoice<T>> choices;
	size_t currentIdx = 0;
};

// A dropdown restyled for option rows: the selected choice flush right before the caret, a band under the mouse.
class VxOptionsDropdownWidget : public DropdownWidget
{
public:
	VxOptionsDropdownWidget();
	void highlight(W_CONTEXT *) override { setHighlighted(true); }
	void highlightLost() override { setHighlighted(false); }
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	// The dropdown itself takes the mouse, disabled or not: an unavailable row is covered by the form instead.
	std::shared_ptr<WIDGET> findMouseTargetRecursive(W_CONTEXT *psContext, WIDGET_KEY key, bool wasPressed) override
	{
		return WIDGET::findMouseTargetRecursive(psContext, key, wasPressed);
	}
	void drawOpenedHighlight(int xOffset, int yOffset) override;
	// The shown choice is the display child.
	void drawSelectedItem(const std::shared_ptr<WIDGET> &, const VxRect &) override {}
	void onSelectedItemChanged() override;
	int calculateDropdownListScreenPosX() const override;
	int calculateDropdownListDisplayWidth() const override;
	// The closed-state text (the selected choice's name).
	std::string shownText() const
	{
		return selectedItemDisplay ? selectedItemDisplay->getString().toStdString() : std::string();
	}

protected:
	void setHighlighted(bool highlighted);

	std::shared_ptr<VxOptionsChoiceWidget> selectedItemDisplay;
	int selectedItemMargin = 4;
	bool isHighlighted = false;
};

template <typename T>
class OptionsDropdown : public VxOptionsDropdownWidget, public OptionValueChangerInterface
{
public:
	using PopulateFunc = std::function<OptionChoices<T>()>;
	using SetValueFunc = std::function<bool(const T &)>;

	static std::shared_ptr<OptionsDropdown<T>> make(PopulateFunc populate, SetValueFunc setValueFunc,
	                                                bool alwaysRefresh, int maxVisibleItems = 5)
	{
		if (!populate)
		{
			ASSERT(false, "Invalid populate func");
			return nullptr;
		}
		auto widget = std::make_shared<OptionsDropdown<T>>();
		widget->populate = std::move(populate);
		widget->setValueFunc = std::move(setValueFunc);
		widget->maxVisibleItems = maxVisibleItems;
		widget->alwaysRefresh = alwaysRefresh;
		widget->WIDGET::style = (widget->WIDGET::style & ~3u) | WLAB_ALIGNRIGHT;
		widget->current = widget->populate();
		widget->rebuild();
		// Installed after the first selection, so that making the widget applies nothing; every later selection,
		// a rebuild's too, is a pick the set function decides.
		std::weak_ptr<OptionsDropdown<T>> weakSelf = widget;
		widget->setCanChange([weakSelf](DropdownWidget &, size_t index, const std::shared_ptr<WIDGET> &item) {
			auto self = weakSelf.lock();
			if (!self)
			{
				ASSERT(false, "Dropdown no longer exists");
				return false;
			}
			return self->filterSelection(index, item);
		});
		return widget;
	}

	void update(bool force) override
	{
		if (!force && !alwaysRefresh)
			return;
		OptionChoices<T> fresh = populate();
		bool same = fresh.choices.size() == current.choices.size();
		for (size_t i = 0; same && i < fresh.choices.size(); ++i)
			same = fresh.choices[i].sameAs(current.choices[i]);
		if (same)
		{
			if (fresh.currentIdx != current.currentIdx)
			{
				current.currentIdx = fresh.currentIdx;
				selectCurrent();
			}
			return;
		}
		current = std::move(fresh);
		rebuild();
	}
	void informAvailable(bool isAvailable) override { setDisabled(!isAvailable); }
	void addOnChangeHandler(std::function<void(WIDGET &)> handler) override
	{
		setOnChange([handler](DropdownWidget &dropdown) { handler(dropdown); });
	}
	void addStartingCapturedEditingHandler(std::function<void(WIDGET &)> handler) override
	{
		setOnOpen([handler](DropdownWidget &dropdown) { handler(dropdown); });
	}
	void addEndingCapturedEditingHandler(std::function<void(WIDGET &)> handler) override
	{
		setOnClose([handler](DropdownWidget &dropdown) { handler(dropdown); });
	}
	std::optional<OptionChoiceHelpDescription> getHelpDescriptionForCurrentValue() override
	{
		const auto index = getSelectedIndex();
		if (!index)
			return std::nullopt;
		if (*index >= current.choices.size())
		{
			ASSERT(false, "Invalid current index");
			return std::nullopt;
		}
		return OptionChoiceHelpDescription{current.choices[*index].displayName,
		                                   current.choices[*index].helpDescription};
	}
	std::optional<std::vector<OptionChoiceHelpDescription>> getChoiceHelpDescriptions() override
	{
		std::vector<OptionChoiceHelpDescription> result;
		for (const auto &choice : current.choices)
			if (!choice.helpDescription.empty())
				result.push_back({choice.displayName, choice.helpDescription});
		return result;
	}
	const OptionChoices<T> &choices() const { return current; }
	// Selects a choice as a pick by the player would (the set function decides).
	void pick(size_t index) { setSelectedIndex(index); }

private:
	void rebuild()
	{
		clear();
		int rowHeight = 0;
		for (const auto &choice : current.choices)
		{
			auto item = VxOptionsChoiceWidget::make(font_regular);
			item->setString(VxString::fromUtf8(choice.displayName));
			item->setIcon(choice.icon);
			item->setDisabled(choice.disabled);
			item->setGeometry(0, 0, std::max(item->idealWidth(), 1), std::max(item->idealHeight(), 1));
			rowHeight = std::max(rowHeight, item->idealHeight());
			addItem(item);
		}
		setListHeight(10 + rowHeight * std::min<int>(maxVisibleItems, int(current.choices.size())));
		selectCurrent();
	}
	void selectCurrent()
	{
		if (current.currentIdx >= numItems())
		{
			ASSERT(false, "Invalid dropdown item index");
			return;
		}
		setSelectedIndex(current.currentIdx);
	}
	bool filterSelection(size_t index, const std::shared_ptr<WIDGET> &item)
	{
		if (index >= current.choices.size())
		{
			ASSERT(false, "Invalid index");
			return false;
		}
		OptionChoice<T> &choice = current.choices[index];
		if (choice.disabled)
			return false;
		if (!setValueFunc || setValueFunc(choice.value))
		{
			current.currentIdx = index;
			if (alwaysRefresh)
			{
				auto self = std::static_pointer_cast<OptionsDropdown<T>>(shared_from_this());
				widgDeferTask([self] { self->update(false); });
			}
			return true;
		}
		// A refused value stays in the list, dimmed, until the list is filled again.
		choice.disabled = true;
		if (auto choiceWidget = std::dynamic_pointer_cast<VxOptionsChoiceWidget>(item))
			choiceWidget->setDisabled(true);
		return false;
	}

	OptionChoices<T> current;
	PopulateFunc populate;
	SetValueFunc setValueFunc;
	int maxVisibleItems = 5;
	bool alwaysRefresh = false;
};

// An integer option: the slider on the left and its value as a number on the right.
class OptionsSlider : public WIDGET, public OptionValueChangerInterface
{
public:
	OptionsSlider() : WIDGET(WIDG_UNSPECIFIED) {}
	static std::shared_ptr<OptionsSlider> make(int minValue, int maxValue, int stepValue,
	                                           std::function<int()> currentValFunc,
	                                           std::function<void(int)> setValueFunc, bool alwaysRefresh);
	void display(int xOffset, int yOffset) override;
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	void update(bool force) override;
	void informAvailable(bool) override {}
	void addOnChangeHandler(std::function<void(WIDGET &)> handler) override;
	const VxString &shownValueText() const { return valueText; }
	bool valueTextTruncated() const { return isTruncated; }
	W_SLIDER &sliderWidget() { return *slider; }

private:
	void handleSliderPosChanged();
	void cacheIdealTextSize();
	size_t maxNumValueCharacters() const;
	uint16_t positionFor(int value) const;

	std::shared_ptr<W_SLIDER> slider;
	int sliderWidth = 0;
	VxString valueText;
	VxCachedText cachedValueText{VxString(), font_regular, 100};
	iV_fonts textFont = font_regular;
	int idealTextWidth = 0;
	int idealTextHeight = 0;
	int lastLayoutWidth = 0;
	int verticalPadding = 8;
	int horizontalPadding = 10;
	bool isTruncated = false;
	std::function<int()> currentValFunc;
	std::function<void(int)> setValueFunc;
	int minValue = 0;
	int maxValue = 0;
	int stepValue = 1;
	bool alwaysRefresh = false;
};

// The drawing of an options slider's track and knob (the toolkit slider's display function).
void displayOptionsSlider(WIDGET *widget, int xOffset, int yOffset);

// Sets the text in the font, stepping down to smaller fonts while it is wider than available; font ends as drawn.
void fitOptionText(VxText &text, const std::string &string, iV_fonts &font, int available);

// "Off" and "On", the current one selected.
OptionChoices<bool> offOnChoices(bool current);
// A dropdown of "Off" and "On" over a getter and a setter that always accepts; refresh as OptionsDropdown::make.
std::shared_ptr<WIDGET> offOnDropdown(std::function<bool()> get, std::function<void(bool)> set, bool refresh);

// Makes the first choice with the value current; without one the current choice stays.
template <typename T> void selectChoiceWithValue(OptionChoices<T> &result, const T &current)
{
	for (size_t i = 0; i < result.choices.size(); ++i)
		if (result.choices[i].value == current)
		{
			result.currentIdx = i;
			return;
		}
}

// The same, but a value that no choice has is appended with the label and made current.
template <typename T>
void selectChoiceOrAdd(OptionChoices<T> &result, const T &current, const std::string &label)
{
	for (size_t i = 0; i < result.choices.size(); ++i)
		if (result.choices[i].value == current)
		{
			result.currentIdx = i;
			return;
		}
	result.choices.push_back({label, "", current});
	result.currentIdx = result.choices.size() - 1;
}
// Adds a section and its options in display order, each row with a bottom border.
void addOptionsSection(OptionsForm &form, const std::string &sectionId);
void addOption(OptionsForm &form, const OptionInfo &info, const std::shared_ptr<WIDGET> &widget, int16_t indent = 0);

// Value widgets of the option forms: the dropdown of choices a page fills from a populate function, and the slider.
#pragma once

#include "lib/framework/debug.h"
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
	int calculateDropdownListDisplayWidth() const override;
	int calculateDropdownListScreenPosX() const override;
	void setDisabled(bool disabled) { isDisabled = disabled; }
	bool disabled() const { return isDisabled; }
	// The closed-state text (the selected choice's name).
	std::string shownText() const { return selectedItemDisplay ? selectedItemDisplay->getString() : std::string(); }

protected:
	void onSelectedItemChanged();
	void setHighlighted(bool highlighted);

	std::shared_ptr<VxOptionsChoiceWidget> selectedItemDisplay;
	bool isHighlighted = false;
	bool isDisabled = false;
	int selectedItemMargin = 4;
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
		widget->alwaysRefresh = alwaysRefresh;
		widget->maxVisibleItems = maxVisibleItems;
		widget->WIDGET::style = (widget->WIDGET::style & ~3u) | WLAB_ALIGNRIGHT;
		widget->current = widget->populate();
		widget->rebuild();
		std::weak_ptr<OptionsDropdown<T>> weakSelf = widget;
		widget->setOnChange([weakSelf](DropdownWidget &) {
			if (auto self = weakSelf.lock())
				self->selectionChanged();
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
				selectIndex(fresh.currentIdx, true);
			return;
		}
		current = std::move(fresh);
		rebuild();
	}
	void informAvailable(bool isAvailable) override { setDisabled(!isAvailable); }
	void addOnChangeHandler(std::function<void(WIDGET &)> handler) override { onChangeHandler = std::move(handler); }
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
		applyingSelection = true;
		clear();
		int rowHeight = 0;
		for (const auto &choice : current.choices)
		{
			auto item = VxOptionsChoiceWidget::make(font_regular);
			item->setString(choice.displayName);
			item->setIcon(choice.icon);
			item->setDisabled(choice.disabled);
			item->setGeometry(0, 0, std::max(item->idealWidth(), 1), std::max(item->idealHeight(), 1));
			rowHeight = std::max(rowHeight, item->idealHeight());
			addItem(item);
		}
		setListHeight(10 + rowHeight * std::min<int>(maxVisibleItems, int(current.choices.size())));
		selectIndex(current.currentIdx, false);
		applyingSelection = false;
	}
	// With the filter the set function hears the choice, as after a pick.
	void selectIndex(size_t index, bool throughFilter)
	{
		if (index >= numItems())
		{
			ASSERT(false, "Invalid dropdown item index");
			return;
		}
		const bool wasApplying = applyingSelection;
		applyingSelection = !throughFilter;
		setSelectedIndex(index);
		applyingSelection = wasApplying;
		onSelectedItemChanged();
	}
	void selectionChanged()
	{
		if (applyingSelection)
			return;
		const auto index = getSelectedIndex();
		if (!index)
			return;
		const size_t previous = current.currentIdx;
		bool accepted = false;
		if (*index >= current.choices.size())
			ASSERT(false, "Invalid index");
		else if (!current.choices[*index].disabled)
			accepted = !setValueFunc || setValueFunc(current.choices[*index].value);
		if (!accepted)
		{
			if (*index < current.choices.size())
			{
				current.choices[*index].disabled = true;
				if (auto item = std::dynamic_pointer_cast<VxOptionsChoiceWidget>(getItem(*index)))
					item->setDisabled(true);
			}
			// The toolkit has already stored the pick: put the previous choice back without asking again.
			applyingSelection = true;
			if (previous < numItems())
				setSelectedIndex(previous);
			applyingSelection = false;
			onSelectedItemChanged();
			return;
		}
		current.currentIdx = *index;
		onSelectedItemChanged();
		if (alwaysRefresh)
		{
			auto self = std::static_pointer_cast<OptionsDropdown<T>>(shared_from_this());
			widgDeferTask([self] { self->update(false); });
		}
		if (onChangeHandler)
			onChangeHandler(*this);
	}

	OptionChoices<T> current;
	PopulateFunc populate;
	SetValueFunc setValueFunc;
	std::function<void(WIDGET &)> onChangeHandler;
	int maxVisibleItems = 5;
	bool alwaysRefresh = false;
	bool applyingSelection = false;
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
	const std::string &valueText() const { return shownValue; }
	W_SLIDER &sliderWidget() { return *slider; }

private:
	void handleSliderPosChanged();
	void cacheIdealTextSize();
	uint16_t positionFor(int value) const;

	std::shared_ptr<W_SLIDER> slider;
	int sliderWidth = 0;
	std::string shownValue;
	VxText renderedValue;
	std::string drawnValue;              // the value renderedValue holds
	iV_fonts renderedFont = font_count;  // the font it was fitted in; none before the first drawing
	int lastLayoutWidth = 0;
	iV_fonts textFont = font_regular;
	int idealTextWidth = 0, idealTextHeight = 0;
	int verticalPadding = 8, horizontalPadding = 10;
	std::function<int()> currentValFunc;
	std::function<void(int)> setValueFunc;
	int minValue = 0, maxValue = 0, stepValue = 1;
	bool alwaysRefresh = false;
};

// An option row that offers an action: a button whose text and click handlers its update function sets.
class OptionsButton : public W_BUTTON, public OptionValueChangerInterface
{
public:
	static std::shared_ptr<OptionsButton> make(std::function<void(OptionsButton &)> updateButtonFunc,
	                                           bool alwaysRefresh);
	void display(int xOffset, int yOffset) override;
	void setString(std::string text) override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;
	void update(bool force) override;
	void informAvailable(bool isAvailable) override { setState(isAvailable ? 0u : unsigned(WBUT_DISABLED)); }
	void addOnChangeHandler(std::function<void(WIDGET &)>) override {}

private:
	VxText renderedText;
	iV_fonts textFont = font_regular;
	int textWidth = 0;
	int verticalPadding = 10, horizontalPadding = 14;
	std::function<void(OptionsButton &)> updateButtonFunc;
	bool alwaysRefresh = false;
};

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

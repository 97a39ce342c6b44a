// The position chooser: an overlay on the player list with one clickable row over every slot whose position the
// chooser's player may take. Which rows it makes, and what they do, comes from a row factory.
#pragma once

#include "lib/ivis_opengl/textdraw.h"
#include "lib/widget/widget.h"

#include <memory>
#include <vector>

class VxMultiplayerOptionsTitleUI;

class VxPlayerSelectPositionRowFactory
{
public:
	virtual ~VxPlayerSelectPositionRowFactory() = default;
	virtual std::shared_ptr<W_BUTTON> make(uint32_t player, uint32_t playerIdx,
	                                       const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI) const = 0;
};

// Rows that ask the host for the position of the slot they cover.
class VxPlayerSelectionChangePositionRowFactory : public VxPlayerSelectPositionRowFactory
{
public:
	std::shared_ptr<W_BUTTON> make(uint32_t player, uint32_t playerIdx,
	                               const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI) const override;
};

class VxPlayerSelectionChangePositionRow : public W_BUTTON
{
public:
	explicit VxPlayerSelectionChangePositionRow(uint32_t playerIdx) : playerIdx(playerIdx) {}
	static std::shared_ptr<VxPlayerSelectionChangePositionRow>
	make(uint32_t player, uint32_t playerIdx, const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI);
	void display(int xOffset, int yOffset) override;
	uint32_t slot() const { return playerIdx; }

private:
	uint32_t playerIdx;
	VxText caption;
};

// Rows over the player slots a spectator can be swapped into: the host's pick when no player slot is free.
class VxPlayerIndexSwapPositionRowRactory : public VxPlayerSelectPositionRowFactory
{
public:
	std::shared_ptr<W_BUTTON> make(uint32_t player, uint32_t playerIdx,
	                               const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI) const override;
};

// A frame over a slot of the player list (the row beneath shows through); the host's own slot is darkened and
// cannot be picked.
class VxPlayerIndexSwapPositionRow : public W_BUTTON
{
public:
	explicit VxPlayerIndexSwapPositionRow(uint32_t playerIdx) : playerIdx(playerIdx) {}
	static std::shared_ptr<VxPlayerIndexSwapPositionRow>
	make(uint32_t player, uint32_t playerIdx, const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI);
	void display(int xOffset, int yOffset) override;
	uint32_t slot() const { return playerIdx; }

private:
	uint32_t playerIdx;
};

class VxPositionChooser : public WIDGET
{
public:
	struct Row
	{
		std::shared_ptr<W_BUTTON> row;
		uint32_t playerIdx;
	};

	VxPositionChooser(uint32_t player, std::weak_ptr<VxMultiplayerOptionsTitleUI> titleUI)
	    : WIDGET(WIDG_UNSPECIFIED), player(player), titleUI(std::move(titleUI))
	{
	}
	static std::shared_ptr<VxPositionChooser> make(uint32_t player, const VxPlayerSelectPositionRowFactory &factory,
	                                               const std::shared_ptr<VxMultiplayerOptionsTitleUI> &titleUI);
	// Shows each row over its slot's row of the player list, and hides the rows of slots that are no candidates.
	void positionRows();
	const std::vector<Row> &chooserRows() const { return rows; }

	void clicked(W_CONTEXT *psContext, WIDGET_KEY key) override;
	void run(W_CONTEXT *) override { positionRows(); }
	void geometryChanged() override { positionRows(); }

private:
	uint32_t player;
	std::weak_ptr<VxMultiplayerOptionsTitleUI> titleUI;
	std::vector<Row> rows;
};

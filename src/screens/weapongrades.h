// The weapon-grade column of the spectator statistics table: one icon per weapon subclass that some player has
// upgraded, and per row the player's grade under each icon, highlighted where it is the highest.
#pragma once

#include "lib/widget/widget.h"
#include "src/stats/statsdef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace gfx_api
{
class texture;
}
class VxCachedText;

// A button that draws its owned texture centred at a fixed size (header icons of the statistics table).
class VxCenteredColumnIcon : public W_BUTTON
{
public:
	VxCenteredColumnIcon(gfx_api::texture *texture, int32_t width, int32_t height);
	~VxCenteredColumnIcon() override;
	void display(int xOffset, int yOffset) override;

	std::unique_ptr<gfx_api::texture> texture;
	int32_t imageWidth, imageHeight;
};

class VxWeaponGradesColumnManager : public WIDGET
{
public:
	class VxWeapColumnIcon : public VxCenteredColumnIcon
	{
	public:
		static std::shared_ptr<VxWeapColumnIcon> make(WEAPON_SUBCLASS subclass);
		VxWeapColumnIcon(gfx_api::texture *texture, WEAPON_SUBCLASS subclass);
		std::string getTip() override;

		WEAPON_SUBCLASS weapSubclass;
	};
	struct MaxGrade
	{
		uint32_t maxGrade = 0;
		std::unordered_set<uint32_t> playersAtMax;
	};
	using IdealWidthChangedHandler = std::function<void(VxWeaponGradesColumnManager &)>;

	VxWeaponGradesColumnManager();
	~VxWeaponGradesColumnManager() override;
	static std::shared_ptr<VxWeaponGradesColumnManager> make();

	void updateData();
	void addIdealWidthChangedHandler(const IdealWidthChangedHandler &handler);
	void setColImageWidgetPosition(WEAPON_SUBCLASS subclass, size_t position);
	std::shared_ptr<VxCachedText> getGradeText(uint32_t grade);

	void run(W_CONTEXT *psContext) override;
	void geometryChanged() override;
	int32_t idealWidth() override;
	int32_t idealHeight() override;

	std::vector<MaxGrade> maxGrades;
	std::vector<WEAPON_SUBCLASS> displayedSubclasses;
	std::unordered_map<uint32_t, std::shared_ptr<VxCachedText>> gradeTexts;
	std::unordered_map<WEAPON_SUBCLASS, std::shared_ptr<VxWeapColumnIcon>> columnIcons;
	std::vector<IdealWidthChangedHandler> idealWidthChangedHandlers;
	uint32_t updateIntervalMs = 0;
	uint32_t lastUpdateGameTime = 0;
	int32_t rowHeight = 0;
};

// One row's grades, drawn from the manager it shares with the other rows.
class WeaponGradesCol : public WIDGET
{
public:
	WeaponGradesCol(const std::shared_ptr<VxWeaponGradesColumnManager> &manager, uint32_t player);
	void display(int xOffset, int yOffset) override;
	int32_t idealWidth() override;

	std::shared_ptr<VxWeaponGradesColumnManager> manager;
	uint32_t player;
};

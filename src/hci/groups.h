// The unit-groups bar: one button per unit group with its count, the picture of its most common design, the units
// away for repair and a red glow when the group takes heavy damage; clicks select, assign and centre groups.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "src/hci/intforms.h"
#include "src/stats/template.h"

class ListTabWidget;
struct DROID;

struct GroupInfo
{
	uint64_t numberInGroup = 0;
	uint64_t numberInRepair = 0;
	uint64_t totalBodyPoints = 0;
	DROID_TEMPLATE displayTemplate;
	uint8_t lastDamageGlow = 0;
	uint64_t damageThisTick = 0;
	uint64_t unitsLostThisTick = 0;
};

class GroupsUIController
{
public:
	// Recounts the selected player's groups from the unit list.
	void updateData();
	std::array<GroupInfo, 10> groups;
};

class GroupsForum : public IntFormAnimated
{
public:
	GroupsForum() : IntFormAnimated(true) {}
	static std::shared_ptr<GroupsForum> make() { return std::make_shared<GroupsForum>(); }
	void initialize();
	void updateData();
	void updateSelectedGroup(size_t groupNumber);
	void addGroupDamageForCurrentTick(size_t groupNumber, uint64_t damage, bool unitDestroyed);
	void addCommanderGroupDamageForCurrentTick(const DROID *commander, uint64_t damage, bool unitDestroyed);
	const WidgetHelp *getHelp() override { return help ? &*help : nullptr; }
	void setHelp(std::optional<WidgetHelp> newHelp) override { help = std::move(newHelp); }

	std::shared_ptr<ListTabWidget> groupsList;
	std::shared_ptr<GroupsUIController> groupsUIController;

private:
	std::optional<WidgetHelp> help;
};

// The bar while it exists; null otherwise.
extern std::shared_ptr<GroupsForum> groupsUI;

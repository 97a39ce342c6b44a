// The weapon-grade column of the spectator statistics table: the manager that finds each subclass's highest grade
// and lays out the header icons, and the row cells that draw the grades under them.
#include "src/screens/weapongrades.h"

#include "lib/framework/debug.h"
#include "lib/framework/i18n.h"
#include "lib/gamelib/gtime.h"
#include "lib/ivis_opengl/gfx_api.h"
#include "lib/ivis_opengl/imagedraw.h"
#include "lib/ivis_opengl/piepalette.h"
#include "lib/ivis_opengl/cachedtext.h"
#include "lib/netplay/netplayer.h"
#include "lib/widget/screen.h"
#include "src/multiplay/multiplay.h"
#include "src/screens/onlookerwidgets.h"
#include "src/stats/researchresult.h"
#include "src/stats/stats.h"
#include "src/comms/weaponicon.h"

#include <algorithm>

namespace
{
constexpr int32_t iconSize = 16;
constexpr int32_t iconSpacing = 6;
// Distance between the left edges of neighbouring columns, 16 + 6 = 22 pixels. Header icons and
// row grades are both placed by multiples of it, which keeps each grade under its icon.
constexpr int32_t columnPitch = iconSize + iconSpacing;
constexpr uint32_t gradeTextCacheMs = 100;
} // namespace

// Takes ownership of the raw texture pointer, so the caller must not delete it or give it to a
// second icon. A null texture is accepted and draws nothing.
VxCenteredColumnIcon::VxCenteredColumnIcon(gfx_api::texture *newTexture, int32_t width, int32_t height)
    : texture(newTexture), imageWidth(width), imageHeight(height)
{
}

// Defined here rather than in the header, which only forward declares the texture class;
// unique_ptr needs the complete type to delete it.
VxCenteredColumnIcon::~VxCenteredColumnIcon() = default;

void VxCenteredColumnIcon::display(int xOffset, int yOffset)
{
	if (texture == nullptr)
	{
		return;
	}
	// Half the spare room goes on each side: a 16-pixel image in a widget 40 pixels high starts 12
	// pixels down.
	const int drawX = xOffset + x() + (width() - imageWidth) / 2;
	const int drawY = yOffset + y() + (height() - imageHeight) / 2;
	pie_DrawTextureRotated(*texture, drawX, drawY, pal_RGBA(255, 255, 255, 200), glm::vec2(0.f, 0.f),
	                       glm::vec2(float(imageWidth), float(imageHeight)), 0.f);
}

VxWeaponGradesColumnManager::VxWeapColumnIcon::VxWeapColumnIcon(gfx_api::texture *newTexture,
                                                                WEAPON_SUBCLASS subclass)
    : VxCenteredColumnIcon(newTexture, iconSize, iconSize), weapSubclass(subclass)
{
}

std::shared_ptr<VxWeaponGradesColumnManager::VxWeapColumnIcon>
VxWeaponGradesColumnManager::VxWeapColumnIcon::make(WEAPON_SUBCLASS subclass)
{
	return std::make_shared<VxWeapColumnIcon>(loadImageForWeapSubclass(subclass), subclass);
}

std::string VxWeaponGradesColumnManager::VxWeapColumnIcon::getTip()
{
	return std::string(_("Weapon Grade")) + "\n" + getWeaponSubClass(weapSubclass);
}

// Creates one entry per subclass up front, because updateData and the row cells index maxGrades
// directly by subclass value.
VxWeaponGradesColumnManager::VxWeaponGradesColumnManager()
    : WIDGET(WIDG_UNSPECIFIED), maxGrades(size_t(WSC_NUM_WEAPON_SUBCLASSES))
{
}

VxWeaponGradesColumnManager::~VxWeaponGradesColumnManager() = default;

std::shared_ptr<VxWeaponGradesColumnManager> VxWeaponGradesColumnManager::make()
{
	return std::make_shared<VxWeaponGradesColumnManager>();
}

// Raises the recorded maxima, rebuilds the list of shown columns in subclass order, then reports a
// changed width. The maxima carry over from call to call and are never lowered here.
void VxWeaponGradesColumnManager::updateData()
{
	// Has to be read before the list is rebuilt, since idealWidth counts displayedSubclasses.
	const int32_t oldIdealWidth = idealWidth();
	for (int s = 0; s < int(WSC_NUM_WEAPON_SUBCLASSES); ++s)
	{
		MaxGrade &entry = maxGrades[size_t(s)];
		for (uint32_t p = 0; p < uint32_t(game.maxPlayers); ++p)
		{
			const uint32_t grade = getNumWeaponImpactClassUpgrades(p, WEAPON_SUBCLASS(s));
			// Ties share the maximum, while a higher grade empties the set first. For a new entry
			// and grades 2, 3, 3 of players 0, 1, 2 the set becomes {0}, then {1}, then {1, 2}.
			if (grade == entry.maxGrade)
			{
				entry.playersAtMax.insert(p);
			}
			else if (grade > entry.maxGrade)
			{
				entry.playersAtMax.clear();
				entry.maxGrade = grade;
				entry.playersAtMax.insert(p);
			}
		}
	}
	displayedSubclasses.clear();
	for (int s = 0; s < int(WSC_NUM_WEAPON_SUBCLASSES); ++s)
	{
		const auto subclass = WEAPON_SUBCLASS(s);
		// The grade decides, not the set: while nobody has an upgrade, all players tie at 0 and
		// the set is full.
		if (maxGrades[size_t(s)].maxGrade > 0)
		{
			displayedSubclasses.push_back(subclass);
			setColImageWidgetPosition(subclass, displayedSubclasses.size() - 1);
		}
		else if (auto icon = columnIcons.find(subclass); icon != columnIcons.end())
		{
			icon->second->hide();
		}
	}
	// The map entries themselves stay, so a grade that turns up again reuses its text object.
	for (auto &[grade, text] : gradeTexts)
	{
		text->releaseIfExpired(realTime);
	}
	if (idealWidth() != oldIdealWidth)
	{
		const auto handlers = idealWidthChangedHandlers; // a handler may add another
		for (const auto &handler : handlers)
		{
			handler(*this);
		}
	}
}

void VxWeaponGradesColumnManager::addIdealWidthChangedHandler(const IdealWidthChangedHandler &handler)
{
	idealWidthChangedHandlers.push_back(handler);
}

// Creates the subclass's icon on first use; later calls only move it. Position counts shown
// columns from 0, so position 2 puts the icon at x = 44.
void VxWeaponGradesColumnManager::setColImageWidgetPosition(WEAPON_SUBCLASS subclass, size_t position)
{
	auto found = columnIcons.find(subclass);
	if (found == columnIcons.end())
	{
		auto icon = VxWeapColumnIcon::make(subclass);
		const auto result = columnIcons.insert({subclass, icon});
		ASSERT(result.second, "Something is very wrong");
		found = result.first;
		attach(icon);
		icon->setCalcLayout([](WIDGET *psWidget) {
			auto psParent = std::dynamic_pointer_cast<VxWeaponGradesColumnManager>(psWidget->parent());
			ASSERT_OR_RETURN(, psParent != nullptr, "null parent");
			// Keeps the x set by column position and takes the manager's full height, within which
			// display centres the image. The icon must be attached by the time this runs, as the
			// height comes from its parent.
			psWidget->setGeometry(psWidget->x(), 0, iconSize, psParent->height());
		});
	}
	WIDGET &icon = *found->second;
	icon.setGeometry(int(columnPitch * position), icon.y(), icon.width(), icon.height());
}

// Texts are keyed by grade, not by player, so rows with equal grades share one object.
std::shared_ptr<VxCachedText> VxWeaponGradesColumnManager::getGradeText(uint32_t grade)
{
	auto found = gradeTexts.find(grade);
	if (found != gradeTexts.end())
	{
		return found->second;
	}
	auto text =
	    std::make_shared<VxCachedText>(VxString::number(grade), iV_fonts(0), gradeTextCacheMs);
	gradeTexts.emplace(grade, text);
	return text;
}

void VxWeaponGradesColumnManager::run(W_CONTEXT *)
{
	// Measured in game time, so with a non-zero interval nothing refreshes while that clock stands
	// still. With the default interval of 0 the test never holds and every run updates.
	if (gameTime - lastUpdateGameTime < updateIntervalMs)
	{
		return;
	}
	updateData();
	lastUpdateGameTime = gameTime;
	// The range test comes first because it guards the index into the player list.
	if (realSelectedPlayer >= NetPlay.players.size() || !NetPlay.players[realSelectedPlayer].isSpectator)
	{
		widgDeferTask([] { specLayerRemove(); });
	}
}

void VxWeaponGradesColumnManager::geometryChanged()
{
	for (auto &[subclass, icon] : columnIcons)
	{
		icon->callCalcLayout();
	}
}

int32_t VxWeaponGradesColumnManager::idealWidth()
{
	const auto n = int32_t(displayedSubclasses.size());
	// Gaps lie only between icons: three columns need 48 + 12 = 60 pixels. The max keeps an empty
	// table at 0 instead of -6.
	return iconSize * n + iconSpacing * (std::max(n, 1) - 1);
}

int32_t VxWeaponGradesColumnManager::idealHeight()
{
	return std::max(rowHeight, iconSize);
}

WeaponGradesCol::WeaponGradesCol(const std::shared_ptr<VxWeaponGradesColumnManager> &newManager, uint32_t newPlayer)
    : WIDGET(WIDG_UNSPECIFIED), manager(newManager), player(newPlayer)
{
}

int32_t WeaponGradesCol::idealWidth()
{
	ASSERT_OR_RETURN(0, manager != nullptr, "null manager");
	return manager->idealWidth();
}

void WeaponGradesCol::display(int xOffset, int yOffset)
{
	ASSERT_OR_RETURN(, manager != nullptr, "null manager");
	for (size_t i = 0; i < manager->displayedSubclasses.size(); ++i)
	{
		const WEAPON_SUBCLASS subclass = manager->displayedSubclasses[i];
		// The grade is read afresh on each draw, whereas the highlight below dates from the
		// manager's last updateData.
		const uint32_t grade = getNumWeaponImpactClassUpgrades(player, subclass);
		// The reference stays valid after the temporary shared_ptr is gone because gradeTexts
		// holds the object too.
		VxText &text = manager->getGradeText(grade)->use(realTime);
		const auto &atMax = manager->maxGrades[size_t(subclass)].playersAtMax;
		const PIELIGHT colour = atMax.count(player) != 0 ? pal_Colours[16] : pal_Colours[17];
		const int drawX = xOffset + x() + columnPitch * int(i) + (iconSize - text.width()) / 2;
		const int drawY = yOffset + y() + (height() - text.lineSize()) / 2 - text.aboveBase();
		text.render(float(drawX), float(drawY), colour);
	}
}

// The installed DejaVu and Noto CJK faces mounted at "fonts/" under the names the text code loads.
#pragma once

#include "lib/ivis_opengl/textfonts.h"
#include "tests/framework/vfs_fixture.h"

#include <filesystem>
#include <string>

class FontTest : public VfsTest
{
protected:
	static constexpr const char *DEJAVU = "/usr/share/fonts/truetype/dejavu";
	static constexpr const char *NOTO_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

	void SetUp() override
	{
		VfsTest::SetUp();
		PHYSFS_permitSymbolicLinks(1);
	}

	void mountBaseFonts() { ASSERT_NE(PHYSFS_mount(DEJAVU, "fonts", 1), 0) << "fonts-dejavu-core is not installed"; }

	void mountCJKFont()
	{
		std::filesystem::create_directories(root / "fonts");
		std::filesystem::create_symlink(NOTO_CJK, root / "fonts" / "NotoSansCJK-VF.otf.ttc");
	}
};

// The family name of a loaded face; "" for none.
inline std::string familyOf(const FTFace *face)
{
	return face && face->face->family_name ? face->face->family_name : "";
}

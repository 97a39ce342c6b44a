// The lobby's image button: the picture laid over it while the mouse is over it.
#include "src/hci/multibutton.h"

#include "lib/ivis_opengl/imagefile.h"
#include "src/data/init.h"

#include <gtest/gtest.h>

#include <optional>

TEST(LobbyImageButton, OnlyHighlightValueOneLaysTheHighlightThatFitsThePicturesWidth)
{
	// A front-end sheet of pictures with only their widths; never freed, as a sheet not read from a file has no
	// place in the registry of loaded sheets that its destructor leaves.
	static IMAGEFILE *const sheet = []
	{
		auto *made = new IMAGEFILE;
		made->imageDefs.resize(200);
		made->imageDefs[63].ImageWidth = 30;
		made->imageDefs[35].ImageWidth = 37;
		made->imageDefs[70].ImageWidth = 31;
		made->imageDefs[178].ImageWidth = 41;
		return made;
	}();
	void *const kept = frontEndImages;
	frontEndImages = sheet;
	const struct
	{
		uint16_t picture, highlightValue;
		std::optional<uint16_t> highlight;
	} cases[] = {
	    {63, 1, 50}, {35, 1, 54}, {70, 1, std::nullopt},
	    // Any other value lays none: the ready box's 0 drew the sheet's first picture beside the pointer.
	    {178, 0, std::nullopt}, {63, 86, std::nullopt}, {63, 148, std::nullopt},
	};
	for (const auto &c : cases)
	{
		W_BUTINIT init;
		VxMultiButton button(&init);
		button.imNormal = c.picture;
		button.doHighlight = c.highlightValue;
		const AtlasImage highlight = button.highlightPicture();
		EXPECT_EQ(highlight.isNull(), !c.highlight.has_value()) << c.picture << " " << c.highlightValue;
		if (c.highlight && !highlight.isNull())
		{
			EXPECT_EQ(highlight.images, sheet);
			EXPECT_EQ(highlight.id, *c.highlight) << c.picture;
		}
	}
	frontEndImages = kept;
}

// A second call with the same parent and id sets the first button up again where it is asked to stand.
TEST(LobbyImageButton, AddingTheSameIdAgainReusesTheButton)
{
	auto form = std::make_shared<W_FORM>();
	auto first = addMultiBut(*form, 77, 5, 6, 30, 29, "first", 63, 86, 1, 11);
	auto second = addMultiBut(*form, 77, 40, 8, 24, 20, "second", 64, 148, 148, 3, 128);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first, second);
	EXPECT_EQ(form->children().size(), 1u);
	EXPECT_EQ(second->x(), 40);
	EXPECT_EQ(second->y(), 8);
	EXPECT_EQ(second->width(), 24);
	EXPECT_EQ(second->height(), 20);
	EXPECT_EQ(second->getTip(), "second");
	EXPECT_EQ(second->imNormal, 64);
	EXPECT_EQ(second->doHighlight, 148);
	EXPECT_EQ(second->tc, 3);
	EXPECT_EQ(second->alpha, 128);
	for (const auto &[difficulty, image] : {std::pair{0, 34u}, {1, 206u}, {3, 208u}, {4, 209u}, {5, 34u}, {-1, 34u}})
		EXPECT_EQ(difficultyIconImage(difficulty), image) << difficulty;
}

// The animated panel form: it opens and closes only as it is drawn, by the frame clock, and a closing form goes
// and tells its callback once.
#include <gtest/gtest.h>

#include "lib/gamelib/gtime.h"
#include "lib/widget/screen.h"
#include "src/hci/intforms.h"
#include "tests/src/hci/formframes.h"

#include <memory>

namespace
{
class AnimatedForm : public ::testing::Test
{
protected:
	void SetUp() override
	{
		widgStartup();
		savedRealTime = realTime;
		screen = W_SCREEN::make();
	}
	void TearDown() override
	{
		screen.reset();
		widgShutdown();
		realTime = savedRealTime;
	}
	std::shared_ptr<IntFormAnimated> attach(bool animate)
	{
		auto form = std::make_shared<IntFormAnimated>(animate);
		form->setGeometry(10, 10, 200, 100);
		screen->psForm->attach(form);
		return form;
	}
	// One frame at the given real time: the run pass, then the display pass the game would draw.
	void frameAt(uint32_t time)
	{
		realTime = time;
		widgRunScreen(screen);
		widgDisplayScreen(screen);
		if (const auto root = screen->psForm)
			displayAnimatedForms(*root, 0, 0);
	}

	uint32_t savedRealTime = 0;
	std::shared_ptr<W_SCREEN> screen;
};

TEST_F(AnimatedForm, OpensOnlyAsItIsDrawnAndTakesInputAfter166MillisecondsOfRealTime)
{
	auto form = attach(true);
	realTime = 5000;
	for (int i = 0; i < 5; ++i)
	{
		realTime += 100;
		widgRunScreen(screen);
	}
	EXPECT_TRUE(form->childrenSuppressed) << "the run pass does not move the animation";

	struct Step
	{
		uint32_t time;
		bool suppressed;
	};
	// The first drawing starts the clock; the children wake once more than 165 ms have passed since.
	const Step steps[] = {{6000, true}, {6100, true}, {6165, true}, {6166, false}, {9000, false}};
	for (const Step &step : steps)
	{
		frameAt(step.time);
		EXPECT_EQ(form->childrenSuppressed, step.suppressed) << step.time;
		EXPECT_FALSE(form->isClosing()) << step.time;
	}

	auto still = attach(false);
	EXPECT_FALSE(still->childrenSuppressed) << "without the animation it takes input at once";
}

TEST_F(AnimatedForm, AClosingFormGoesAfter166MillisecondsAndTellsItsCallbackOnce)
{
	auto form = attach(false);
	std::weak_ptr<IntFormAnimated> watched = form;
	int calls = 0;
	form->closeAnimateDelete([&](IntFormAnimated &) { ++calls; });
	form.reset();
	EXPECT_TRUE(watched.lock()->childrenSuppressed);
	EXPECT_TRUE(watched.lock()->isClosing());

	frameAt(1000);
	frameAt(1165);
	EXPECT_EQ(calls, 0) << "still closing";
	EXPECT_FALSE(watched.expired());
	frameAt(1166);
	EXPECT_EQ(calls, 1);
	frameAt(2000);
	frameAt(3000);
	EXPECT_EQ(calls, 1);
	EXPECT_TRUE(watched.expired());
}
} // namespace

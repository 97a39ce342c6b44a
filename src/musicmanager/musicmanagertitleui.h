// The front end's music manager screen: the music manager form on the front-end screen with a side caption and a
// back button to the screen that opened it.
#pragma once

#include <memory>

#include "src/titleui/frontend.h"

class MusicManagerForm;

class VxMusicManagerTitleUI : public VxTitleUI
{
public:
	explicit VxMusicManagerTitleUI(std::shared_ptr<VxTitleUI> parent);
	~VxMusicManagerTitleUI() override;
	void start() override;
	TITLECODE run() override;
	void screenSizeDidChange(unsigned, unsigned, unsigned, unsigned) override {}
	const std::shared_ptr<MusicManagerForm> &form() const { return musicManagerForm; }

private:
	std::shared_ptr<VxTitleUI> parent;
	std::shared_ptr<MusicManagerForm> musicManagerForm;
};

// Opens the music manager from the current front-end screen, which it returns to.
void openMusicManagerTitleUI();

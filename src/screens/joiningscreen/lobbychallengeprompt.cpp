// The lobby's challenge records shown with the widget toolkit's verify prompts; the answers go back as the lobby
// reads them.
#include "src/screens/joiningscreen/lobbychallengeprompt.h"

#include "lib/framework/debug.h"
#include "lib/netplay/netlobby/lobbychallenge.h"
#include "lib/widget/verifyprompt.h"

#include <nlohmann/json.hpp>

namespace
{
// A challenge picture as the prompts read it: decoded only when the prompt is built.
class LobbyPicture : public VxVerifyPrompt::IvImageProviderInterface
{
public:
	// Shares ownership of the picture, so the prompt can still decode it after the challenge
	// record is gone.
	explicit LobbyPicture(std::shared_ptr<const netlobby::B64ImageData> picture) : picture(std::move(picture)) {}
	// A null picture gives an empty optional, the same answer type as a picture that yields no
	// image.
	std::optional<iV_Image> GetImage() const override { return picture ? picture->GetImage() : std::nullopt; }

private:
	std::shared_ptr<const netlobby::B64ImageData> picture;
};

std::shared_ptr<WIDGET> makePrompt(const netlobby::CaptchaVerifyPrompt &challenge,
                                   const LobbyErrorResultHandler &resultHandler)
{
	VxVerifyPrompt::CaptchaVerifyPromptData data;
	data.image = std::make_shared<LobbyPicture>(challenge.image);
	// The handler and the token are copied in: the challenge is a local of
	// constructChallengeResolveWidgetFromErrorJson and is gone by the time the player answers.
	auto answered = [resultHandler, token = challenge.token](VxString text)
	{
		resultHandler(std::make_shared<netlobby::LobbyErrorResolutionJsonData>(
		    nlohmann::json(netlobby::CaptchaVerifyResponse{token, std::move(text)})));
	};
	return VxVerifyPrompt::makeCaptchaWidget(std::move(data), answered);
}

// Needs two pictures and the tile's size and start position. dragTile is handed to the widget
// builder separately from the data, and the answer is a position instead of a text.
std::shared_ptr<WIDGET> makePrompt(const netlobby::SlideVerifyPrompt &challenge,
                                   const LobbyErrorResultHandler &resultHandler)
{
	VxVerifyPrompt::SlideVerifyPromptData data;
	data.image = std::make_shared<LobbyPicture>(challenge.image);
	data.tile = std::make_shared<LobbyPicture>(challenge.tile);
	data.tileWidth = challenge.tileWidth;
	data.tileHeight = challenge.tileHeight;
	data.tileX = challenge.tileX;
	data.tileY = challenge.tileY;
	auto answered = [resultHandler, token = challenge.token](unsigned int x, unsigned int y)
	{
		resultHandler(std::make_shared<netlobby::LobbyErrorResolutionJsonData>(
		    nlohmann::json(netlobby::SlideVerifyResponse{token, x, y})));
	};
	return VxVerifyPrompt::makeSlideWidget(std::move(data), challenge.dragTile, answered);
}
} // namespace

std::shared_ptr<WIDGET> constructChallengeResolveWidgetFromErrorJson(const nlohmann::json &payload,
                                                                     const LobbyErrorResultHandler &resultHandler)
{
	const std::optional<netlobby::LobbyChallenge> challenge = netlobby::readLobbyChallengePayload(payload);
	if (!challenge)
		return nullptr;
	// The overload of makePrompt follows from the type held in the variant, so a new challenge
	// type without its own overload fails to compile.
	return std::visit([&](const auto &c) { return makePrompt(c, resultHandler); }, *challenge);
}

std::shared_ptr<WIDGET> GetLobbyErrorResolveWidget(const netlobby::LobbyError &error,
                                                   const LobbyErrorResultHandler &resultHandler)
{
	// A resolvable error may still come without a payload, and the dereference below needs one.
	if (!error.isResolvableLobbyError() || !error.data)
		return nullptr;
	// An empty handler would only throw once the player answers, so it is refused before a prompt
	// is built.
	ASSERT_OR_RETURN(nullptr, resultHandler != nullptr, "Null resultHandler");
	return constructChallengeResolveWidgetFromErrorJson(*error.data, resultHandler);
}

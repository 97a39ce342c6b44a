// The picture challenges a lobby server can demand before it hands out join details ("CAPTCHA_REQUIRED"):
// the challenge records read from the error's payload and the answers sent back under "captcha".
#pragma once

#include "lib/framework/vxstring.h"
#include "lib/netplay/netlobby/lobbyerror.h"
#include "lib/widget/verifyprompt.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class WIDGET;

namespace netlobby
{
enum class ImageType : uint8_t
{
	PNG = 0,
	JPEG = 1
};
void from_json(const json &j, ImageType &v);

// A picture carried as Base64 text of an encoded file.
class B64ImageData : public VxVerifyPrompt::IvImageProviderInterface
{
public:
	std::optional<iV_Image> GetImage() const override;

	std::string data;
	ImageType type = ImageType::PNG;
};
void from_json(const json &j, B64ImageData &v);

struct CaptchaVerifyPrompt
{
	std::string token;
	VxVerifyPrompt::CaptchaVerifyPromptData promptData;
};
void from_json(const json &j, CaptchaVerifyPrompt &v);

struct SlideVerifyPrompt
{
	std::string token;
	VxVerifyPrompt::SlideVerifyPromptData promptData;
};
void from_json(const json &j, SlideVerifyPrompt &v);

struct CaptchaVerifyResponse
{
	std::string token;
	VxString result;
};
void to_json(json &j, const CaptchaVerifyResponse &v);

struct SlideVerifyResponse
{
	std::string token;
	uint32_t x = 0;
	uint32_t y = 0;
};
void to_json(json &j, const SlideVerifyResponse &v);

using LobbyErrorResultHandler = std::function<void(std::shared_ptr<LobbyErrorResolutionData>)>;

// The prompt for a challenge payload; null (and one log line) when it cannot be read or shown.
std::shared_ptr<WIDGET> constructChallengeResolveWidgetFromErrorJson(const json &payload,
                                                                     const LobbyErrorResultHandler &resultHandler);
} // namespace netlobby

// The picture challenges a lobby server can demand before it hands out join details ("CAPTCHA_REQUIRED"):
// the challenge records read from the error's payload and the answers sent back under "captcha". Showing a
// challenge to the player is the game's business; this side only reads and answers it.
#pragma once

#include "lib/framework/vxstring.h"
#include "lib/ivis_opengl/ivimage.h"
#include "lib/netplay/netlobby/lobbyerror.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace netlobby
{
enum class ImageType : uint8_t
{
	PNG = 0,
	JPEG = 1
};
void from_json(const json &j, ImageType &v);

// A picture carried as Base64 text of an encoded file.
class B64ImageData
{
public:
	// Empty (and one log line) when the picture does not decode.
	std::optional<iV_Image> GetImage() const;

	std::string data;
	ImageType type = ImageType::PNG;
};
void from_json(const json &j, B64ImageData &v);

// Type the text shown in a picture.
struct CaptchaVerifyPrompt
{
	std::string token;
	std::shared_ptr<const B64ImageData> image;
};
void from_json(const json &j, CaptchaVerifyPrompt &v);

// Move a tile over a background picture to where it fits: with a slider ("slide") or by dragging it ("dragdrop").
struct SlideVerifyPrompt
{
	std::string token;
	bool dragTile = false;
	std::shared_ptr<const B64ImageData> image;
	std::shared_ptr<const B64ImageData> tile;
	uint32_t tileWidth = 0, tileHeight = 0;
	uint32_t tileX = 0, tileY = 0;
};
void from_json(const json &j, SlideVerifyPrompt &v);

using LobbyChallenge = std::variant<CaptchaVerifyPrompt, SlideVerifyPrompt>;

// The challenge in an error's payload; empty with one log line when it cannot be read or is of an unknown type.
std::optional<LobbyChallenge> readLobbyChallengePayload(const json &payload);
// The challenge a resolvable error carries; empty when the error is not resolvable or has no payload.
std::optional<LobbyChallenge> readLobbyChallenge(const LobbyError &error);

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
} // namespace netlobby

// A unit design inside a game message: u8 droid type, 7 × u32 part indices in asParts order, u8 weapon count,
// that many u32 weapon indices, string name (at most 255 bytes), u32 design id.
#pragma once

struct DROID_TEMPLATE;
class MessageWriter;
class MessageReader;

void encodeDesign(MessageWriter &w, const DROID_TEMPLATE &design);
// False when the design names a droid type or component that is not loaded (the reader may still be fine).
bool decodeDesign(MessageReader &r, DROID_TEMPLATE &design);

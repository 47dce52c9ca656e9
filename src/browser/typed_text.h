// A typed key as text of the index: the bytes it stands for in the
// encoding the index is shown in, so that what the user types meets the
// index's own bytes in searches and letter jumps.
#pragma once

#include <string>

#include "console/encoding.h"
#include "console/platform.h"

namespace xov::browser {

// The bytes of the character `k` in `view`: one byte in code page 437 and
// Latin-1, its UTF-8 sequence in UTF-8; empty when the encoding has no such
// character or `k` is no character (controls and extended keys).
std::string TypedBytes(const console::KeyStroke& k, console::Encoding view);

}  // namespace xov::browser

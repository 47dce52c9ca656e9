// How the index's bytes are read as characters: guessed once at load, and
// switched by the user for the rest of the run when the guess is wrong.
#pragma once

#include <cstdint>

namespace xov::console {

enum class Encoding : uint8_t { Cp437, Utf8, Latin1 };

// The encoding the index is shown, typed into and searched in, for the run.
Encoding ViewEncoding();
void SetViewEncoding(Encoding e);

}  // namespace xov::console

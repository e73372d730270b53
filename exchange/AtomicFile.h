// A whole file replaced at once: the new bytes go to a temporary file beside it, which is
// synced and then renamed over it, so a reader sees the old file or the new one, never half.
#pragma once

#include <filesystem>
#include <string_view>

// true once the file holds bytes; false leaves any old file as it was.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

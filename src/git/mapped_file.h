// A whole file mapped read-only, for the repository's binary files the log reads in place (packs, their
// indexes, commit-graph files).
#pragma once

#include <cstddef>
#include <string>

namespace vx::git {

// Maps all of `path`; false, with the outputs untouched, when it cannot be opened or mapped or is empty.
// The mapping stays after the file is closed; `unmap_file` gives it back.
bool map_file(const std::string& path, const unsigned char*& data, std::size_t& size);
void unmap_file(const unsigned char* data, std::size_t size);

}  // namespace vx::git

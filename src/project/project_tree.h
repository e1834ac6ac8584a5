// The project tree and the two source scans, all relative to the canonical project folder.
#pragma once

#include <string>
#include <vector>

#include "lib/result.h"
#include "project/project_records.h"

namespace vx::project {

// Entries down to this recursion level are listed; a walk at a deeper level yields nothing.
inline constexpr int kDeepestLevel = 10;

Result<std::vector<FileNode>> read_directory(const std::string& path);
Result<std::vector<SourceFile>> scan_vexorin_sources(const std::string& path);
Result<std::vector<SourceFile>> scan_stdlib_sources(const std::string& path);

// Siblings' order: folders first, then the lower-cased labels as UTF-8 bytes (stable for equal keys).
bool tree_node_less(const FileNode& a, const FileNode& b);
// Stable sort of one folder's nodes by tree_node_less.
void sort_siblings(std::vector<FileNode>& nodes);

}  // namespace vx::project

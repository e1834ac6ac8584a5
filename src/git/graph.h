// The lane graph of the commit log: for each row, the column of its node and the segments to draw.
//
// Rows are made one at a time in walk order (newest first), so the log can write each row as soon as its
// commit is read; the graph keeps only the lanes and the colours of commits that rows are still waiting for.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "git/git_commands.h"

namespace vx::git {

template <class Id, class Hash = std::hash<Id>, class Equal = std::equal_to<Id>>
class LaneGraph {
public:
    // The next commit of the walk with its parents (first parent first): fills `lines` with the row's
    // segments and returns the column of its node. Same walk, same rows.
    std::uint32_t next(const Id& id, const Id* parents, std::size_t parent_count, std::vector<GraphLine>& lines) {
        lines.clear();
        const std::size_t col = find_or_claim(id);
        const std::uint32_t colour = colour_or_next(id);
        for (std::size_t j = 0; j < slots_.size(); ++j) {
            if (j == col || !slots_[j]) continue;
            const auto jj = static_cast<std::uint32_t>(j);
            lines.push_back(GraphLine{jj, jj, colour_of(*slots_[j])});
        }
        slots_[col].reset();
        // A walk in topological order never shows this commit again: only waiting commits keep a colour.
        colours_.erase(id);

        const auto c = static_cast<std::uint32_t>(col);
        if (parent_count > 0) {
            const Id& first = parents[0];
            colours_.try_emplace(first, colour);  // the first parent continues the child's colour
            const long joined = find(first);
            std::size_t target = col;
            if (joined >= 0) target = static_cast<std::size_t>(joined);
            else slots_[col] = first;
            lines.push_back(GraphLine{c, static_cast<std::uint32_t>(target), colour});
        }
        for (std::size_t p = 1; p < parent_count; ++p) {
            const std::uint32_t parent_colour = colour_or_next(parents[p]);
            const std::size_t target = find_or_claim(parents[p]);
            lines.push_back(GraphLine{c, static_cast<std::uint32_t>(target), parent_colour});
        }
        return c;
    }

private:
    static constexpr std::uint32_t kColours = 8;

    // Index of the first slot waiting for `id`, or -1.
    long find(const Id& id) const {
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i] && equal_(*slots_[i], id)) return static_cast<long>(i);
        return -1;
    }
    // The first slot waiting for `id`; else the first empty one, now holding it; else a new one.
    std::size_t find_or_claim(const Id& id) {
        if (long at = find(id); at >= 0) return static_cast<std::size_t>(at);
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (!slots_[i]) {
                slots_[i] = id;
                return i;
            }
        }
        slots_.push_back(id);
        return slots_.size() - 1;
    }
    // The colour of `id`, made from the next colour when it has none.
    std::uint32_t colour_or_next(const Id& id) {
        auto [it, inserted] = colours_.try_emplace(id, next_colour_);
        if (inserted) next_colour_ = (next_colour_ + 1) % kColours;
        return it->second;
    }
    std::uint32_t colour_of(const Id& id) const {
        auto it = colours_.find(id);
        return it == colours_.end() ? 0 : it->second;
    }

    std::vector<std::optional<Id>> slots_;  // a slot's index is its column; empty slots stay for reuse
    std::unordered_map<Id, std::uint32_t, Hash, Equal> colours_;
    std::uint32_t next_colour_ = 0;
    Equal equal_;
};

}  // namespace vx::git

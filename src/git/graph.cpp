#include "git/graph.h"

#include <unordered_map>

namespace vx::git {

namespace {

constexpr std::uint32_t kColours = 8;

class Lanes {
public:
    // Index of the first slot waiting for `id`, or -1.
    long find(const std::string& id) const {
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i] == id) return static_cast<long>(i);
        return -1;
    }
    // The first empty slot, now holding `id`; appended when every slot is taken.
    std::size_t claim(const std::string& id) {
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].empty()) {
                slots_[i] = id;
                return i;
            }
        }
        slots_.push_back(id);
        return slots_.size() - 1;
    }
    std::size_t find_or_claim(const std::string& id) {
        long at = find(id);
        return at >= 0 ? static_cast<std::size_t>(at) : claim(id);
    }
    std::vector<std::string>& slots() { return slots_; }

private:
    std::vector<std::string> slots_;  // empty text: a free slot (ids are never empty)
};

class Colours {
public:
    // The entry of `id`, made from the next colour when it has none.
    std::uint32_t of_or_next(const std::string& id) {
        auto [it, inserted] = table_.try_emplace(id, next_);
        if (inserted) next_ = (next_ + 1) % kColours;
        return it->second;
    }
    // The entry of `id`, made as `inherited` when it has none; the next colour is not advanced.
    void inherit(const std::string& id, std::uint32_t inherited) { table_.try_emplace(id, inherited); }
    std::uint32_t of(const std::string& id) const {
        auto it = table_.find(id);
        return it == table_.end() ? 0 : it->second;
    }

private:
    std::unordered_map<std::string, std::uint32_t> table_;
    std::uint32_t next_ = 0;
};

}  // namespace

std::vector<LaneRow> compute_lanes(const std::vector<LaneCommit>& commits) {
    Lanes lanes;
    Colours colours;
    std::vector<LaneRow> rows;
    rows.reserve(commits.size());
    for (const LaneCommit& c : commits) {
        LaneRow row;
        const std::size_t col = lanes.find_or_claim(c.id);
        row.col = static_cast<std::uint32_t>(col);
        const std::uint32_t colour = colours.of_or_next(c.id);

        auto& slots = lanes.slots();
        for (std::size_t j = 0; j < slots.size(); ++j) {
            if (j == col || slots[j].empty()) continue;
            const auto jj = static_cast<std::uint32_t>(j);
            row.lines.push_back(GraphLine{jj, jj, colours.of(slots[j])});
        }
        slots[col].clear();

        if (!c.parents.empty()) {
            const std::string& first = c.parents.front();
            colours.inherit(first, colour);
            long joined = lanes.find(first);
            std::size_t target = col;
            if (joined >= 0) target = static_cast<std::size_t>(joined);
            else slots[col] = first;
            row.lines.push_back(GraphLine{row.col, static_cast<std::uint32_t>(target), colour});
        }
        for (std::size_t p = 1; p < c.parents.size(); ++p) {
            const std::string& parent = c.parents[p];
            const std::uint32_t parent_colour = colours.of_or_next(parent);
            const std::size_t target = lanes.find_or_claim(parent);
            row.lines.push_back(GraphLine{row.col, static_cast<std::uint32_t>(target), parent_colour});
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace vx::git

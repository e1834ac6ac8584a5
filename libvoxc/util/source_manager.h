#pragma once
// The sources of a context, in insertion order, and their identities.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "util/component.h"
#include "util/context.h"
#include "util/source.h"

namespace voxc {

// Trees and symbols refer to their source by this number.
using SourceId = uint64_t;
inline constexpr SourceId kNoSource = ~SourceId(0);

class SourceManager : public Component {
public:
    static std::shared_ptr<SourceManager> instance(const ContextPtr& context);
    std::string getName() const override { return "SourceManager"; }

    // Adds each source unless one with an equal URI is there, and records it (and its children,
    // recursively) under its root.
    void addSources(const std::vector<SourcePtr>& sources);
    SourcePtr find(const Uri& uri) const;
    // Every source in the order it was first added.
    const std::vector<SourcePtr>& sources() const { return sources_; }
    SourcePtr rootOf(const Source* source) const;

    // Sources with equal URIs share one identity; the first source asked for keeps it.
    SourceId identityOf(const SourcePtr& source);
    SourcePtr sourceOf(SourceId id) const;
    Uri uriOf(SourceId id) const;

private:
    void recordRoot(const SourcePtr& source, const SourcePtr& root);

    std::vector<SourcePtr> sources_;
    std::unordered_map<Uri, size_t, UriHash> byUri_;
    std::unordered_map<const Source*, SourcePtr> roots_;
    std::unordered_map<Uri, SourceId, UriHash> ids_;
    std::vector<SourcePtr> byId_;
};

}  // namespace voxc

/*
 * Keeps two separate registries: the added sources with their roots, and the numeric identities
 * given out on request. Both treat sources with equal URIs as one, while roots are kept per source
 * object. An identity is a position in byId_, not in sources_.
 */
#include "util/source_manager.h"

namespace voxc {

std::shared_ptr<SourceManager> SourceManager::instance(const ContextPtr& context) {
    return Context::instance<SourceManager>(context);
}

void SourceManager::addSources(const std::vector<SourcePtr>& sources) {
    for (const auto& source : sources) {
        if (!source) continue;
        Uri uri = source->getUri();
        if (!byUri_.count(uri)) {
            byUri_.emplace(uri, sources_.size());
            sources_.push_back(source);
        }
        // Runs for a skipped duplicate too, so rootOf also knows that object.
        recordRoot(source, source);
    }
}

// A source reached again under another root takes the later root.
void SourceManager::recordRoot(const SourcePtr& source, const SourcePtr& root) {
    roots_[source.get()] = root;
    for (const auto& child : source->childSources())
        if (child) recordRoot(child, root);
}

SourcePtr SourceManager::find(const Uri& uri) const {
    auto it = byUri_.find(uri);
    return it == byUri_.end() ? nullptr : sources_[it->second];
}

SourcePtr SourceManager::rootOf(const Source* source) const {
    auto it = roots_.find(source);
    return it == roots_.end() ? nullptr : it->second;
}

SourceId SourceManager::identityOf(const SourcePtr& source) {
    if (!source) return kNoSource;
    Uri uri = source->getUri();
    auto it = ids_.find(uri);
    if (it != ids_.end()) return it->second;
    SourceId id = byId_.size();
    ids_.emplace(std::move(uri), id);
    byId_.push_back(source);
    return id;
}

// kNoSource is the largest SourceId, beyond the list, so it gives null.
SourcePtr SourceManager::sourceOf(SourceId id) const { return id < byId_.size() ? byId_[id] : nullptr; }

Uri SourceManager::uriOf(SourceId id) const { return id < byId_.size() ? byId_[id]->getUri() : Uri{}; }

}  // namespace voxc

#pragma once
// The open project's sources as documents, one per URI.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ide/document.h"
#include "ide/ide_records.h"
#include "util/uri.h"

namespace voxc {

class IDEWorkspace {
public:
    using Map = std::unordered_map<Uri, DocumentPtr, UriHash>;

    DocumentPtr find(const Uri& uri) const;
    const Map& documents() const { return documents_; }

    // Creates the document, or replaces the one the URI has.
    void didCreateSource(const Uri& uri, const std::string& text);
    void didChangeSource(const Uri& uri, const std::string& text);
    // A URI without a document gets one made of the change's text alone.
    void didChangeSourceIncremental(const Uri& uri, const TextChange& change);
    // The changes in order, as one notice: one trace line and one lookup for all of them.
    void didChangeSourceEdits(const Uri& uri, const std::vector<TextChange>& changes);
    void didDeleteSource(const Uri& uri);
    // Moves the document, replacing one already at the new URI; a URI without a document is ignored.
    void didRenameSource(const Uri& uri, const Uri& newUri);

    // Advanced by every compilation or removal that changes a file's classes, so a file can tell
    // whether other files changed since its own last whole compilation.
    uint64_t generation() const { return generation_; }
    void advance() { ++generation_; }

private:
    // A URI without a document gets one made of the first change's text; the others apply to it.
    void applyChanges(const Uri& uri, const TextChange* first, const TextChange* last);

    Map documents_;
    uint64_t generation_ = 0;
};

}  // namespace voxc

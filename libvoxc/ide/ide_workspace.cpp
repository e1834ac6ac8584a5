/*
 * Keeps each source's text in a map from URI to a shared document and applies the editor's notices
 * to it. Creation puts a new object in the map, changes to a known URI alter its document in
 * place, and a rename carries the same object to another key.
 */
#include "ide/ide_workspace.h"

#include <string>

#include "util/trace.h"

namespace voxc {

DocumentPtr IDEWorkspace::find(const Uri& uri) const {
    auto it = documents_.find(uri);
    return it == documents_.end() ? nullptr : it->second;
}

void IDEWorkspace::didCreateSource(const Uri& uri, const std::string& text) {
    traceLine("IDEWorkspace::didCreateSource: " + uri.toString());
    // A new object rather than new text in the old one, so nothing recorded on the old document
    // carries over.
    documents_[uri] = std::make_shared<Document>(text);
}

void IDEWorkspace::didChangeSource(const Uri& uri, const std::string& text) {
    traceLine("IDEWorkspace::didChangeSource: " + uri.toString());
    // The document stays, so what its last compilation was made of stays with it.
    auto it = documents_.find(uri);
    if (it == documents_.end()) documents_.emplace(uri, std::make_shared<Document>(text));
    else it->second->setText(text);
}

void IDEWorkspace::didChangeSourceIncremental(const Uri& uri, const TextChange& change) {
    traceLine("IDEWorkspace::didChangeSourceIncremental: " + uri.toString());
    applyChanges(uri, &change, &change + 1);
}

void IDEWorkspace::didChangeSourceEdits(const Uri& uri, const std::vector<TextChange>& changes) {
    // applyChanges reads the first change of an unknown URI without checking that there is one, so
    // an empty batch has to stop here.
    if (changes.empty()) return;
    traceLine("IDEWorkspace::didChangeSourceEdits: " + uri.toString() + ", " + std::to_string(changes.size()) +
              " changes");
    applyChanges(uri, changes.data(), changes.data() + changes.size());
}

void IDEWorkspace::applyChanges(const Uri& uri, const TextChange* first, const TextChange* last) {
    auto it = documents_.find(uri);
    if (it == documents_.end()) {
        // The first change supplies the whole content, so it is skipped below and the second one
        // applies to that text.
        it = documents_.emplace(uri, std::make_shared<Document>(first->newText)).first;
        ++first;
    }
    for (; first != last; ++first) it->second->applyChange(*first);
}

void IDEWorkspace::didDeleteSource(const Uri& uri) {
    traceLine("IDEWorkspace::didDeleteSource: " + uri.toString());
    documents_.erase(uri);
}

void IDEWorkspace::didRenameSource(const Uri& uri, const Uri& newUri) {
    auto it = documents_.find(uri);
    if (it == documents_.end()) return;
    traceLine("IDEWorkspace::didRenameSource, origin: " + uri.toString() + ", new: " + newUri.toString());
    // Without this return the erase below would drop the entry just assigned.
    if (uri == newUri) return;
    // Copied out first, because the insertion below may rehash the map and invalidate the
    // iterator.
    DocumentPtr document = it->second;
    documents_[newUri] = document;
    documents_.erase(uri);
}

}  // namespace voxc

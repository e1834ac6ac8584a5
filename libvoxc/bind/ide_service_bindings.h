#pragma once
// The bound class IDEService is registered once (bind_ide_service.cpp); each area of requests adds its
// operations in its own file through one of these functions, called from there.
#include <emscripten/bind.h>

#include "ide/ide_service.h"

namespace voxc::bind {

using IDEServiceClass = emscripten::class_<IDEService>;

// Compilation and the source notifications.
void bindCompileRequests(const IDEServiceClass& service);
// lintFile and lintAll.
void bindLintRequests(const IDEServiceClass& service);
// format, smartEnter and generateEvent.
void bindEditingRequests(const IDEServiceClass& service);
// complete.
void bindCompletionRequests(const IDEServiceClass& service);
// hover and signatureHelp.
void bindHoverRequests(const IDEServiceClass& service);
// highlight, sourceElements and workspaceElements.
void bindElementRequests(const IDEServiceClass& service);
// findDefinition, findReferences, prepareRename and rename.
void bindNavigationRequests(const IDEServiceClass& service);
// parseKVLEntity.
void bindLayoutRequests(const IDEServiceClass& service);
// The static text functions formatText, newLine and indentAdvance.
void bindTextFunctions(const IDEServiceClass& service);

}  // namespace voxc::bind

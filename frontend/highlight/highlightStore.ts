// The highlighting's public module for the rest of the page: the per-editor highlighter and the clearing of
// every engine document, which the project reset runs.
import { highlightService } from './highlightService';

export { WasmHighlighter } from './WasmHighlighter';

export const clearHighlightDocuments = () => highlightService.clearHighlightDocuments();

// The highlighting's public module for the rest of the page: the per-editor highlighter, the clearing of every
// engine document, which the project reset runs, and the description's colours, which the editor's theme uses.
import { highlightService } from './highlightService';

export { TOKEN_PALETTE } from './highlightClasses';
export { WasmHighlighter } from './WasmHighlighter';

export const clearHighlightDocuments = () => highlightService.clearHighlightDocuments();

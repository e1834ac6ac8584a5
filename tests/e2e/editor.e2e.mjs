// The code editor end to end in Chromium (browser mode): the flows of lib/editorFlows.mjs, which the product
// window runs too (window-editor.e2e.mjs).
import { editorTests } from './lib/editorFlows.mjs';
import { chromiumIde } from './lib/ide.mjs';

editorTests(chromiumIde);

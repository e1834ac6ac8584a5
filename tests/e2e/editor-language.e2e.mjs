// 岚枢 language features end to end in Chromium (browser mode): the flows of lib/languageFlows.mjs, which the
// product window runs too (window-language.e2e.mjs).
// e2e: alone (its scroll and pointer steps miss their frames on a loaded machine; run with nothing beside it)
import { languageTests } from './lib/languageFlows.mjs';
import { chromiumIde } from './lib/ide.mjs';

languageTests(chromiumIde);

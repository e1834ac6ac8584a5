// 岚枢 language features in the product window: the flows of lib/languageFlows.mjs (the same as in Chromium)
// with the X server's own pointer and keys, so a click, a double-click, a drag, Ctrl+click and hover are hit
// tested by WebKitGTK as a person's are. Pictures of the hover and of a selection are kept (committed in
// tests/screens/ as window-hover.png and window-selection.png).
// e2e: alone (the X pointer's events land late on a loaded machine; run with nothing beside it)
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { languageTests } from './lib/languageFlows.mjs';
import { windowIde } from './lib/ide.mjs';
import { screensDir } from './window-lib.mjs';

const SCREENS = screensDir();
mkdirSync(SCREENS, { recursive: true });

languageTests(windowIde, { shot: (d, name) => d.screenshot(path.join(SCREENS, `window-${name}.png`)) });

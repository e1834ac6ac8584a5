// The splash's own texts, and the faces they are drawn in asked for as the page's scripts start.
//
// The page's Chinese text comes in a hundred or so small faces, one per range of characters, each fetched when
// text first needs it. Left to the splash's first frame, that frame starts their fetches and is drawn in a
// fallback face, then laid out and drawn again as each arrives, all while the compiler module's bytes wait
// for the same main thread. Asked for as the bundle starts to run, they
// arrive while it runs.
import { STATUS } from './startup';

export const SPLASH_TITLE = '岚枢';
export const SPLASH_PRODUCT = 'VexOrinIDE';
export const SPLASH_VERSION = 'v1.2.0-alpha';

// The default interface family, as the theme names it, with its Chinese face.
const SPLASH_FONT = "16px 'Inter', 'Noto Sans SC'";

// Asked for as this module runs: the page's entry imports it first, ahead of the libraries.
if (typeof document !== 'undefined')
  document.fonts
    ?.load(SPLASH_FONT, [SPLASH_TITLE, SPLASH_PRODUCT, SPLASH_VERSION, ...Object.values(STATUS)].join(''))
    .catch(() => {});

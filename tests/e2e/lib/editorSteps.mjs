// Steps around the editor page on a flow driver (lib/driver.mjs), the same in Chromium and in the window.
import { control, testId } from './driver.mjs';

export const EDITOR = '[data-testid="code-editor"]';
// The editor's text area as shown (its lines' box reaches past the view in a long file).
export const EDITOR_TEXT = { css: `${EDITOR} .editor-scrollable` };
export const tab = (id) => ({ css: `[data-tab-id="${id}"]` });
export const treeRow = (id) => ({ css: `[role="treeitem"][data-id="${id}"] > *` });

// Shows the project panel, unless it is shown (its button toggles it).
export async function showProjectPanel(d) {
  if ((await d.count('[data-testid="project-panel"]')) === 0) await d.click(control('项目'));
  await d.waitFor('[data-testid="project-panel"]');
}

// Waits until the code editor shows `rel`.
export const shownFile = (d, rel, options) =>
  d.waitFor(`${EDITOR}[data-file="${rel}"] .view-lines`, `the editor showing ${rel}`, options);

// Opens `rel` from the file tree with clicks, its folders opened first.
export async function openFromTree(d, rel) {
  await showProjectPanel(d);
  const parts = rel.split('/');
  for (let i = 1; i < parts.length; i++) {
    const id = parts.slice(0, i).join('/');
    const open = await d.run(
      (id) => document.querySelector(`[role="treeitem"][data-id="${id}"]`)?.getAttribute('aria-expanded'),
      id,
    );
    if (open !== 'true') await d.click(treeRow(id));
  }
  await d.click(treeRow(rel));
  await shownFile(d, rel);
}

// What the editor draws, line by line (the editor draws blanks as no-break spaces).
export const shownText = (d) =>
  d.run(() =>
    [...document.querySelectorAll('[data-testid="code-editor"] .view-line')]
      .map((l) => ({ top: parseFloat(l.style.top), text: l.textContent.replace(/\u00a0/g, ' ') }))
      .sort((a, b) => a.top - b.top)
      .map((l) => l.text)
      .join('\n'),
  );

// Gives the editor the keyboard (as a tab switch or the outline does) without a click.
export const focusEditor = (d) => d.run(() => document.querySelector('[data-testid="code-editor"] textarea').focus());

// Moves the cursor with the editor's go-to-line box, which takes a drawn column (a tab reaches the next stop of
// two, a wide character takes two) and shows the character column in the status bar.
export async function goTo(d, source, line, column) {
  let drawn = 0;
  for (const ch of source.split('\n')[line - 1].slice(0, column - 1))
    drawn = ch === '\t' ? drawn + 2 - (drawn % 2) : drawn + (/[\u2e80-\u9fff\uff00-\uffef]/.test(ch) ? 2 : 1);
  await focusEditor(d);
  await d.press('Control+g');
  await d.until(() => document.activeElement?.closest('.quick-input-widget'), 'the go-to-line box');
  await d.type(`${line}:${drawn + 1}`);
  await d.press('Enter');
  await d.cursorAt({ line, column });
}

// The shown hover's text, or '' while none is shown.
export const hoverText = (d) =>
  d.run(() =>
    [...document.querySelectorAll('.monaco-hover:not(.hidden)')]
      .filter((h) => h.getBoundingClientRect().height > 0)
      .map((h) => h.textContent)
      .join('\n'),
  );

// The page's text anywhere (notifications, messages).
export const pageShows = (d, text) =>
  d.until((text) => document.body.innerText.includes(text), `"${text}" on the page`, {}, text);

// The code editor's page menu: right-clicked at `target`; answers the pointer's point.
export const editorMenu = {
  open: (d, target = EDITOR_TEXT) => d.rightClick(target),
  item: (label) => ({ css: '[data-testid="context-menu"] [role="menuitem"]', text: label }),
  disabled: (d, label) =>
    d.run(
      (label) =>
        [...document.querySelectorAll('[data-testid="context-menu"] [role="menuitem"]')]
          .find((m) => m.textContent.startsWith(label))
          ?.getAttribute('aria-disabled') ?? null,
      label,
    ),
};

export async function openSettings(d, section) {
  const from = (await d.count('[data-testid="title-bar"]')) > 0 ? 'title-bar' : 'welcome-page';
  await d.click(control('设置', { inside: `[data-testid="${from}"]` }));
  // The page slides in over the others; a click lands where it shows once it stands still.
  await d.until(() => {
    const overlay = document.querySelector('[data-testid="settings-overlay"]');
    return overlay && getComputedStyle(overlay).transform === 'none';
  }, 'the settings page in place');
  await d.click(testId(`settings-nav-${section}`));
  await d.waitFor(`[data-testid="settings-section-${section}"]`);
}

export async function leaveSettings(d) {
  await d.click(control('返回'));
  await d.waitGone('[data-testid="settings-page"]');
}

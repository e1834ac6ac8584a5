// What an end-to-end flow does to the page, written once for both places the page runs: Debian's Chromium
// (lib/chromiumDriver.mjs, playwright-core) and the product window (lib/windowDriver.mjs, WebKitWebDriver for
// scripts and the X server's own pointer and keys through xdotool). Each implementation gives the primitives
//
//   name                        'chromium' or 'window'
//   run(fn, ...args)            runs a page function with JSON arguments; a promise it answers is awaited
//   mouseMove(x, y)             the pointer to a viewport point (CSS pixels)
//   mouseDown(button) / mouseUp(button)      'left' or 'right'
//   mouseClick(x, y, {button, count, modifiers})
//   press(combo)                one key with modifiers, written 'Control+Shift+ArrowLeft', 'F12', 'a'
//   type(text)                  text typed as keys into whatever has the focus
//   screenshot(file)            a PNG of the page
//   logs()                      the page's console lines so far
//
// and `withSteps` adds what flows use on top of them: pointer actions at targets, waiting on the page, the
// status bar's cursor. A target is a viewport point, or an element found in the page (`locate` below).
import assert from 'node:assert/strict';

// Runs in the page: the viewport point of `target`, or null while it is not there.
//   {x, y}                      that point
//   {css, text?, exact?, name?, inside?, at?}
//                               the first shown element matching `css` (within `inside`) whose text contains
//                               `text` (is it, with `exact`) or whose accessible name or text is `name`;
//                               `at` = [fx, fy] the point as fractions of its box (default its centre)
//   {line, word, nth?, char?}   the editor's drawn text: the `nth` (from 0) `word` on model line `line`; with
//                               `char` = k the left part of the word's character k, where a click puts the
//                               cursor before it, else the word's middle
// The point counts once it stays put over two frames (a page or a menu sliding in moves its elements) and nothing
// around it is still coming in: a menu grows in from the pointer, and on a loaded machine the first frames of
// that can repeat its starting point, a nearly transparent menu at three quarters of its size, over another row.
export function locate(target) {
  if (typeof target.x === 'number' && typeof target.y === 'number' && !target.css) return target;
  const first = find();
  if (!first) return null;
  return new Promise((resolve) =>
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        const again = find();
        resolve(again && Math.abs(again.x - first.x) < 0.5 && Math.abs(again.y - first.y) < 0.5 ? again : null);
      }),
    ),
  );

  function find() {
    // The point, once nothing lies over the element there (a closing menu's backdrop takes clicks until it goes)
    // and neither it nor a box it lies in is still animating (an endless animation, a spinner's, does not count).
    const reaches = (el, x, y) => {
      for (let box = el; box; box = box.parentElement)
        if (
          box
            .getAnimations?.()
            .some((a) => a.playState === 'running' && a.effect?.getComputedTiming().endTime !== Infinity)
        )
          return null;
      const top = document.elementFromPoint(x, y);
      return top && (el.contains(top) || top.contains(el)) ? { x, y } : null;
    };
    const shown = (el) => {
      const r = el.getBoundingClientRect();
      return r.width > 0 && r.height > 0 && getComputedStyle(el).visibility !== 'hidden';
    };
    if (target.css) {
      const scope = target.inside ? document.querySelector(target.inside) : document;
      if (!scope) return null;
      const named = (el) => el.getAttribute('aria-label') === target.name || el.textContent.trim() === target.name;
      const el = [...scope.querySelectorAll(target.css)].find(
        (e) =>
          shown(e) &&
          (target.name === undefined || named(e)) &&
          (target.text === undefined ||
            (target.exact ? e.textContent.trim() === target.text : e.textContent.includes(target.text))),
      );
      if (!el) return null;
      let r = el.getBoundingClientRect();
      // Outside its panel's view (a long list, the tab bar): the panel scrolled to it, as a person scrolls to
      // what they click. The code editor scrolls itself.
      for (let box = el.closest('.monaco-editor') ? null : el.parentElement; box; box = box.parentElement) {
        const style = getComputedStyle(box);
        const view = box.getBoundingClientRect();
        if (box.scrollHeight > box.clientHeight && style.overflowY !== 'visible')
          if (r.top < view.top || r.bottom > view.bottom)
            box.scrollTop += r.top + r.height / 2 - (view.top + view.height / 2);
        if (box.scrollWidth > box.clientWidth && style.overflowX !== 'visible')
          if (r.left < view.left || r.right > view.right)
            box.scrollLeft += r.left + r.width / 2 - (view.left + view.width / 2);
        r = el.getBoundingClientRect();
      }
      const [fx, fy] = target.at ?? [0.5, 0.5];
      return reaches(el, r.left + r.width * fx, r.top + r.height * fy);
    }
    const root = document.querySelector('[data-testid="code-editor"]');
    if (!root) return null;
    // A model line's drawn line is the one at the height of its line number.
    const number = [...root.querySelectorAll('.line-numbers')].find(
      (n) => n.textContent.trim() === String(target.line),
    );
    if (!number) return null;
    const top = number.getBoundingClientRect().top;
    const line = [...root.querySelectorAll('.view-line')].find(
      (l) => Math.abs(l.getBoundingClientRect().top - top) < 2,
    );
    if (!line) return null;
    const nodes = [];
    const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
    while (walker.nextNode()) nodes.push(walker.currentNode);
    const text = nodes.map((n) => n.data).join('');
    let start = -1;
    for (let i = 0, from = 0; i <= (target.nth ?? 0); i++, from = start + 1) {
      start = text.indexOf(target.word, from);
      if (start < 0) return null;
    }
    // The text node and offset of a character of the line.
    const at = (offset) => {
      for (const n of nodes) {
        if (offset < n.data.length) return [n, offset];
        offset -= n.data.length;
      }
      return null;
    };
    const box = (from, to) => {
      const range = document.createRange();
      range.setStart(...at(from));
      range.setEnd(...at(to - 1));
      range.setEnd(range.endContainer, range.endOffset + 1);
      return range.getBoundingClientRect();
    };
    if (target.char !== undefined) {
      const r = box(start + target.char, start + target.char + 1);
      return reaches(root, r.left + r.width * 0.25, r.top + r.height / 2);
    }
    const r = box(start, start + target.word.length);
    return reaches(root, r.left + r.width / 2, r.top + r.height / 2);
  }
}

// A control by its accessible name or its text.
export const control = (name, extra = {}) => ({
  css: 'button, [role="button"], [role="tab"], [role="menuitem"], [role="switch"], [role="option"]',
  name,
  ...extra,
});

export const testId = (id, extra = {}) => ({ css: `[data-testid="${id}"]`, ...extra });

export function withSteps(d) {
  const steps = {
    // Polls a page function until it answers something truthy, and answers that.
    async until(fn, what, { timeout = 20000 } = {}, ...args) {
      const end = Date.now() + timeout;
      let last;
      for (;;) {
        try {
          last = await d.run(fn, ...args);
          if (last) return last;
        } catch (e) {
          last = String(e);
        }
        if (Date.now() > end) assert.fail(`timed out waiting for ${what}; last: ${JSON.stringify(last)}`);
        await new Promise((r) => setTimeout(r, 100));
      }
    },
    // Polls a test-side check (files on disk, the page through `run`) until it holds; `seen` tells what was
    // there instead when it never does.
    async check(fn, what, { timeout = 20000, seen } = {}) {
      const end = Date.now() + timeout;
      for (;;) {
        const last = await fn();
        if (last) return last;
        if (Date.now() > end)
          assert.fail(`timed out waiting for ${what}; last: ${JSON.stringify(seen ? await seen() : last)}`);
        await new Promise((r) => setTimeout(r, 100));
      }
    },
    // The viewport point of a target, waiting until it is there.
    point: (target, what = JSON.stringify(target)) =>
      steps.until(locate, what, {}, typeof target === 'string' ? { css: target } : target),
    async click(target, options = {}) {
      const p = await steps.point(target);
      await d.mouseClick(p.x, p.y, options);
      return p;
    },
    doubleClick: (target, options = {}) => steps.click(target, { ...options, count: 2 }),
    rightClick: (target, options = {}) => steps.click(target, { ...options, button: 'right' }),
    async hover(target) {
      const p = await steps.point(target);
      await d.mouseMove(p.x, p.y);
      return p;
    },
    // A press at `from`, the pointer moved to `to` in a few steps, and the release there.
    async drag(from, to) {
      const a = await steps.point(from);
      const b = await steps.point(to);
      await d.mouseMove(a.x, a.y);
      await d.mouseDown('left');
      for (let i = 1; i <= 5; i++) await d.mouseMove(a.x + ((b.x - a.x) * i) / 5, a.y + ((b.y - a.y) * i) / 5);
      await d.mouseUp('left');
      return [a, b];
    },
    // The text of the first element matching `css`, or null.
    text: (css) => d.run((css) => document.querySelector(css)?.textContent ?? null, css),
    count: (css) => d.run((css) => document.querySelectorAll(css).length, css),
    waitFor: (css, what = css, options) => steps.until((css) => !!document.querySelector(css), what, options, css),
    waitGone: (css, what = `${css} gone`, options) =>
      steps.until((css) => !document.querySelector(css), what, options, css),
    // The status bar's cursor: {line, column, selected}, or null while it shows none.
    cursor: () =>
      d.run(() => {
        const bar = document.querySelector('[data-testid="status-bar"]')?.textContent ?? '';
        const m = /行 (\d+), 列 (\d+)(?: \((\d+) 已选\))?/.exec(bar);
        return m ? { line: Number(m[1]), column: Number(m[2]), selected: Number(m[3] ?? 0) } : null;
      }),
    // Waits until the status bar shows the cursor as `expected` ({line, column, selected}; unnamed members are
    // not looked at, except that a selection is expected to be empty unless named).
    cursorAt: (expected, what = `the cursor at ${JSON.stringify(expected)}`, options = {}) =>
      steps.check(
        async () => {
          const shown = await steps.cursor();
          return shown && Object.entries({ selected: 0, ...expected }).every(([k, v]) => shown[k] === v);
        },
        what,
        { ...options, seen: steps.cursor },
      ),
  };
  return Object.assign(d, steps);
}

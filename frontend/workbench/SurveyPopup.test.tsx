import { act } from 'react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { useTestRoot } from '../base/testRoot';

const opened: string[] = [];
let opener: 'works' | 'refuses' | 'absent' = 'works';
vi.mock('../base/host', () => ({
  hasHost: () => opener !== 'absent',
  openUrl: (url: string) => {
    if (opener === 'refuses') return Promise.reject('Not allowed to open url ' + url);
    opened.push('opener ' + url);
    return Promise.resolve();
  },
}));

const { useLayoutStore } = await import('../base/layoutStore');
const { SURVEY_FORM_URL } = await import('../base/external');
const { SurveyPopup } = await import('./SurveyPopup');

const root = useTestRoot();
const S = 1000;
const MIN = 60 * S;

beforeEach(() => {
  vi.useFakeTimers();
  opened.length = 0;
  opener = 'works';
  vi.spyOn(window, 'open').mockImplementation((url) => {
    opened.push('window ' + String(url));
    return null;
  });
  useLayoutStore.setState({ surveyPopupEnabled: true });
  root.render(<SurveyPopup />);
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const shown = () => document.querySelector('[data-testid="survey-popup"]') !== null;
let now = 0;
beforeEach(() => (now = 0));
const advanceTo = (t: number) => {
  act(() => vi.advanceTimersByTime(t - now));
  now = t;
};
const press = (name: string) => {
  const b = [...document.querySelectorAll<HTMLElement>('[data-testid="survey-popup"] button')].find(
    (e) => e.textContent === name || e.getAttribute('aria-label') === name,
  )!;
  act(() => b.click());
};
const setEnabled = (on: boolean) => act(() => useLayoutStore.getState().setSurveyPopupEnabled(on));

describe('survey reminder timing', () => {
  type Step = [number, 'shown' | 'hidden'] | [number, 'close' | 'later' | 'off' | 'on'];
  test.each<[string, Step[]]>([
    [
      'at 30 s, then every 15 minutes however often it is closed',
      [
        [29 * S, 'hidden'],
        [30 * S, 'shown'],
        [31 * S, 'close'],
        [15 * MIN - S, 'hidden'],
        [15 * MIN, 'shown'],
        [16 * MIN, 'later'],
        [30 * MIN - S, 'hidden'],
        [30 * MIN, 'shown'],
      ],
    ],
    [
      'off at 10 s shows nothing; on again at 60 s shows it at 90 s and counts from there',
      [
        [10 * S, 'off'],
        [40 * S, 'hidden'],
        [60 * S, 'on'],
        [89 * S, 'hidden'],
        [90 * S, 'shown'],
        [91 * S, 'close'],
        [15 * MIN + 59 * S, 'hidden'],
        [15 * MIN + 60 * S, 'shown'],
      ],
    ],
    [
      'turning it off hides a card on screen and stops the repeats',
      [
        [30 * S, 'shown'],
        [40 * S, 'off'],
        [41 * S, 'hidden'],
        [45 * MIN, 'hidden'],
      ],
    ],
  ])('%s', (_, steps) => {
    for (const [t, what] of steps) {
      advanceTo(t);
      if (what === 'shown' || what === 'hidden') expect(shown(), `at ${t / S} s`).toBe(what === 'shown');
      else if (what === 'close') press('关闭');
      else if (what === 'later') press('稍后再说');
      else setEnabled(what === 'on');
    }
  });
});

describe('filling in the questionnaire', () => {
  test.each([
    ['through the host opener', 'works', ['opener ' + SURVEY_FORM_URL]],
    ['in a new window when the opener refuses', 'refuses', ['window ' + SURVEY_FORM_URL]],
    ['in a new window outside the host', 'absent', ['window ' + SURVEY_FORM_URL]],
  ] as const)('%s, and the card closes', async (_, how, expected) => {
    opener = how;
    vi.spyOn(console, 'error').mockImplementation(() => {});
    advanceTo(30 * S);
    press('填写问卷');
    await act(async () => {});
    // The card fades out before it leaves the page.
    advanceTo(31 * S);
    expect(opened).toEqual(expected);
    expect(shown()).toBe(false);
  });
});

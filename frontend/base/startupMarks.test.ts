import { afterEach, describe, expect, it, vi } from 'vitest';
import { markWhenPainted } from './startupMarks';

type Frame = () => void;

describe('start-up marks', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    delete (window as { webkit?: unknown }).webkit;
  });

  it('posts each mark once, after the frame that shows it, and only where the window listens', () => {
    const frames: Frame[] = [];
    vi.stubGlobal('requestAnimationFrame', (f: Frame) => frames.push(f));
    const posted: string[] = [];
    (window as { webkit?: unknown }).webkit = {
      messageHandlers: { vexorinStartup: { postMessage: (m: string) => posted.push(m) } },
    };
    const step = () => frames.splice(0).forEach((f) => f());

    markWhenPainted('welcome-painted');
    markWhenPainted('welcome-painted');
    step();
    expect(posted).toEqual([]);
    step();
    expect(posted).toEqual(['welcome-painted']);

    // Without the window's channel (browser mode, or no --report-startup) a mark goes nowhere.
    delete (window as { webkit?: unknown }).webkit;
    markWhenPainted('diagnostics-shown');
    step();
    expect(() => step()).not.toThrow();
    expect(posted).toEqual(['welcome-painted']);
  });
});

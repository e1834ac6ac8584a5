// One terminal on a canvas: mounts a TerminalViewController on its container and canvas, attaches it to the
// terminal's output, and keeps it told about the settings, the theme and whether it is the one shown.
import { Box } from '@mui/material';
import { useTheme } from '@mui/material/styles';
import { useEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import { copyText, readText } from '../base/clipboard';
import { useLayoutStore } from '../base/layoutStore';
import { playBell } from './terminalBell';
import { attachTerminalView, terminalDebug, useTerminalStore } from './terminalStore';
import { TerminalViewController, type TerminalViewSettings } from './terminalViewController';

export function TerminalView({ terminalId, visible }: { terminalId: string; visible: boolean }) {
  const containerRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const inputRef = useRef<HTMLTextAreaElement>(null);
  const controllerRef = useRef<TerminalViewController | null>(null);
  // The text field takes the keys and an input method's text; while a composition is being made it is shown at
  // the cursor with the text so far.
  const [composing, setComposing] = useState<CSSProperties | null>(null);
  const font = useLayoutStore((s) => s.fontSettings);
  const terminal = useLayoutStore((s) => s.terminalSettings);
  const { palette } = useTheme();

  const settings = useMemo<TerminalViewSettings>(
    () => ({
      fontFamily: font.terminalFontFamily,
      fontSize: font.terminalFontSize,
      lineHeight: font.terminalLineHeight,
      cursorStyle: terminal.cursorStyle,
      cursorBlink: terminal.cursorBlink,
      copyOnSelect: terminal.copyOnSelect,
      rightClickPaste: terminal.rightClickPaste,
      bellSound: terminal.bellSound,
      colors: {
        text: palette.text.primary,
        background: palette.background.default,
        cursor: palette.primary.main,
        dark: palette.mode === 'dark',
      },
    }),
    [font, terminal, palette],
  );
  const settingsRef = useRef(settings);
  settingsRef.current = settings;

  useEffect(() => {
    const { sendInput, resizeTerminal, markExited } = useTerminalStore.getState();
    const controller = new TerminalViewController(
      containerRef.current!,
      canvasRef.current!,
      settingsRef.current,
      useLayoutStore.getState().terminalSettings.scrollback,
      {
        send: (data) => sendInput(terminalId, data),
        resize: (cols, rows) => {
          terminalDebug(`调整尺寸: ${terminalId} ${cols}x${rows}`);
          resizeTerminal(terminalId, cols, rows);
        },
        exited: () => markExited(terminalId),
        copy: (text) => void copyText(text),
        paste: readText,
        bell: playBell,
      },
    );
    controllerRef.current = controller;
    const detach = attachTerminalView(terminalId, controller);
    return () => {
      detach();
      controller.dispose();
      controllerRef.current = null;
    };
  }, [terminalId]);

  useEffect(() => controllerRef.current?.setSettings(settings), [settings]);
  useEffect(() => controllerRef.current?.setVisible(visible), [visible]);

  const on = () => controllerRef.current!;
  const showComposition = () => {
    const { left, top, height } = on().cursorPlace();
    setComposing({ left, top, height, lineHeight: `${height}px` });
  };
  return (
    <Box
      ref={containerRef}
      className="terminal-canvas-container"
      data-testid="terminal-view"
      // The page's key handler leaves the terminal its keys, except its own combinations with modifiers.
      data-key-scope="terminal"
      tabIndex={0}
      // The container passes its focus on to the text field, where an input method can compose.
      onFocus={(e) => {
        if (e.target === e.currentTarget) inputRef.current?.focus();
      }}
      onKeyDown={(e) => on().keyDown(e, e.nativeEvent.isComposing)}
      onMouseDown={(e) => on().mouseDown(e)}
      onMouseMove={(e) => on().mouseMove(e)}
      onMouseUp={() => on().endDrag()}
      onMouseLeave={() => on().endDrag()}
      onDoubleClick={(e) => on().doubleClick(e)}
      onClick={() => containerRef.current?.focus()}
      onWheel={(e) => on().wheel(e.deltaY)}
      onContextMenu={(e) => {
        e.preventDefault();
        on().contextMenu();
      }}
      sx={{
        display: visible ? 'flex' : 'none',
        flex: 1,
        minWidth: 0,
        minHeight: 0,
        height: '100%',
        boxSizing: 'border-box',
        p: '4px',
        position: 'relative',
        outline: 'none',
        cursor: 'text',
        userSelect: 'none',
        bgcolor: 'background.default',
        overflow: 'hidden',
      }}
    >
      <canvas ref={canvasRef} style={{ display: 'block', maxWidth: '100%', maxHeight: '100%' }} />
      <textarea
        ref={inputRef}
        data-testid="terminal-input"
        aria-label="终端输入"
        autoComplete="off"
        autoCorrect="off"
        autoCapitalize="off"
        spellCheck={false}
        onCompositionStart={showComposition}
        onCompositionUpdate={showComposition}
        onCompositionEnd={(e) => {
          setComposing(null);
          on().typedText(e.currentTarget);
        }}
        onInput={(e) => {
          if (!(e.nativeEvent as InputEvent).isComposing) on().typedText(e.currentTarget);
        }}
        style={{
          position: 'absolute',
          resize: 'none',
          border: 'none',
          outline: 'none',
          padding: 0,
          margin: 0,
          overflow: 'hidden',
          whiteSpace: 'nowrap',
          fontFamily: font.terminalFontFamily,
          fontSize: font.terminalFontSize,
          color: palette.text.primary,
          background: palette.background.default,
          ...(composing
            ? { ...composing, width: '50%', zIndex: 1, textDecoration: 'underline' }
            : // Out of sight but still shown, so that drivers can type into it like any field.
              {
                left: 0,
                top: 0,
                width: 1,
                height: 1,
                color: 'transparent',
                background: 'transparent',
                caretColor: 'transparent',
              }),
        }}
      />
    </Box>
  );
}

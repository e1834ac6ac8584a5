import { Box, CssBaseline, Slide } from '@mui/material';
import { StyledEngineProvider, ThemeProvider } from '@mui/material/styles';
import { Suspense, useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import { UnsavedChangesDialog } from '../editor/UnsavedChangesDialog';
import { preloadMainCopy, useVexorinStore } from '../editor/vexorinStore';
import { useProjectStore } from '../project/projectStore';
import { BG_IMAGE_EVENT } from '../base/backgroundImageDb';
import { DocsPage, EditorPage, preloadLaterPages, preloadWelcomePage, SettingsPage, WelcomePage } from './laterPages';
import { NotificationStack } from './NotificationStack';
import { useNotificationStore } from '../base/notificationStore';
import { useLayoutStore } from '../base/layoutStore';
import { createProjectWatcher } from './projectWatcher';
import { isProjectResetting, resetProjectState } from './resetProjectState';
import { SplashScreen } from './SplashScreen';
import { SurveyPopup } from './SurveyPopup';
import { defaultStartupDeps, runStartup, startReadsEarly, STATUS, type StartupDeps } from './startup';
import { buildAppTheme, isDarkMode } from '../base/theme';
import { applyZoom, effectiveZoomPercent } from '../base/zoom';
import { afterPaint, markWhenPainted } from '../base/startupMarks';
import { installKeyDispatcher } from './keyDispatcher';
import { PAGE_ACTIONS } from './pageActions';
import { guardWindowClose } from './windowClose';

let startupStarted = false;
let startupDeps: StartupDeps | null = null;
let welcomeLoaded: Promise<unknown> | null = null;

// Starts the start-up sequence's reads and the welcome page's fetch once (called as the page's scripts run, before
// the root is rendered) and answers the deps that hand the sequence those same reads.
export function startStartupReads(): StartupDeps {
  welcomeLoaded ??= preloadWelcomePage();
  return (startupDeps ??= startReadsEarly(
    defaultStartupDeps(
      () => useProjectStore.getState().fetchRecentProjects(),
      () => useVexorinStore.getState().loadWasm(),
      () => useVexorinStore.getState().error,
    ),
  ));
}

const projectWatcher = createProjectWatcher({
  currentPath: () => useProjectStore.getState().currentProjectPath,
  resetProjectState,
  isProjectResetting,
  languageState: () => useVexorinStore.getState(),
  openProject: (path) => void useVexorinStore.getState().openProject(path),
});

function useSplash() {
  const [shown, setShown] = useState(true);
  const [exiting, setExiting] = useState(false);
  // The first commit holds the splash alone, so that it paints as soon as it can. The welcome page under it is
  // drawn once the frame showing the last step is on screen, during that step's 300 ms: drawn any earlier, it
  // would hold up the replies of the reads the steps wait on. At the latest it is drawn with the fade.
  // (Not as a transition: the splash's own steps would then wait for it.)
  const [welcomeDrawn, setWelcomeDrawn] = useState(false);
  useLayoutEffect(() => markWhenPainted('first-paint'), []);
  const [progress, setProgress] = useState(0);
  const [statusText, setStatusText] = useState<string>(STATUS.initial);
  const [errorText, setErrorText] = useState<string | null>(null);
  const [bgImage, setBgImage] = useState<string | null>(null);
  // Right as the root mounts, before its first frame: the reads it waits on were started earlier, so its first
  // steps show in that frame.
  useLayoutEffect(() => {
    // Once per page load, also when the mount step runs twice.
    if (startupStarted) return;
    startupStarted = true;
    const deps = startStartupReads();
    let failure: string | null = null;
    void runStartup(deps, {
      progress: (p, text) => {
        setProgress(p);
        setStatusText(text);
        if (p === 100) void afterPaint().then(() => setWelcomeDrawn(true));
      },
      background: setBgImage,
      error: (text) => {
        failure = text;
        setErrorText(text);
      },
      fadeOut: () => {
        setWelcomeDrawn(true);
        setExiting(true);
      },
      done: () => {
        setShown(false);
        // The welcome page's chunk is in long before this; the mark waits for it all the same.
        if (useLayoutStore.getState().currentPage === 'welcome')
          void welcomeLoaded?.then(() => markWhenPainted('welcome-painted'));
        void afterPaint().then(() => {
          void preloadLaterPages();
          preloadMainCopy();
        });
        // The splash is gone within a second; the failure stays on screen until the user closes it.
        if (failure) useNotificationStore.getState().notify('error', '启动时出错', failure, 0);
      },
    });
  }, []);
  return { shown, exiting, welcomeDrawn, progress, statusText, errorText, bgImage, setBgImage };
}

function useBackgroundImage(bgImage: string | null, setBgImage: (v: string | null) => void, blur: number) {
  useEffect(() => {
    const onChange = (e: Event) => setBgImage(((e as CustomEvent).detail as string | null) || null);
    window.addEventListener(BG_IMAGE_EVENT, onChange);
    return () => window.removeEventListener(BG_IMAGE_EVENT, onChange);
  }, [setBgImage]);
  useEffect(() => {
    const root = document.getElementById('root');
    if (!root || !bgImage) return;
    root.style.setProperty('--bg-image', `url(${bgImage})`);
    root.classList.add('bg-active');
    document.body.style.backgroundColor = 'transparent';
    return () => {
      root.style.removeProperty('--bg-image');
      root.style.removeProperty('--bg-blur');
      root.classList.remove('bg-active');
      document.body.style.removeProperty('background-color');
    };
  }, [bgImage]);
  useEffect(() => {
    const root = document.getElementById('root');
    if (root && bgImage) root.style.setProperty('--bg-blur', `${blur}px`);
  }, [bgImage, blur]);
}

function useZoom() {
  const uiScale = useLayoutStore((s) => s.appearanceSettings.uiScale);
  const percent = effectiveZoomPercent(uiScale);
  const first = useRef(true);
  useEffect(() => {
    const factor = percent / 100;
    // At start the window is at its natural size already.
    if (first.current && factor === 1) {
      first.current = false;
      return;
    }
    first.current = false;
    return applyZoom(factor);
  }, [percent]);
}

function useProjectOpenWatcher() {
  const path = useProjectStore((s) => s.currentProjectPath);
  const wasmReady = useVexorinStore((s) => s.wasmReady);
  useEffect(() => {
    void projectWatcher.run(path, wasmReady);
  }, [path, wasmReady]);
}

function useBasePages(enableAnimations: boolean) {
  const currentPage = useLayoutStore((s) => s.currentPage);
  const [welcomeMounted, setWelcomeMounted] = useState(currentPage === 'welcome');
  const [editorMounted, setEditorMounted] = useState(currentPage === 'editor');
  const [editorEntering, setEditorEntering] = useState(false);
  const [welcomeExiting, setWelcomeExiting] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const welcomeRef = useRef(welcomeMounted);
  welcomeRef.current = welcomeMounted;
  useEffect(() => {
    const stopTimer = () => {
      if (timer.current) clearTimeout(timer.current);
      timer.current = null;
    };
    if (currentPage === 'welcome') {
      stopTimer();
      setWelcomeMounted(true);
      setEditorMounted(false);
      setEditorEntering(false);
      setWelcomeExiting(false);
    } else if (currentPage === 'editor' && welcomeRef.current) {
      stopTimer();
      setEditorMounted(true);
      if (enableAnimations) {
        setEditorEntering(true);
        setWelcomeExiting(true);
        timer.current = setTimeout(() => {
          timer.current = null;
          setWelcomeMounted(false);
          setEditorEntering(false);
          setWelcomeExiting(false);
        }, 400);
      } else {
        setWelcomeMounted(false);
      }
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [currentPage]);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);
  return { currentPage, welcomeMounted, editorMounted, editorEntering, welcomeExiting };
}

export function rootClasses(flags: { acrylic: boolean; gpu: boolean; animations: boolean; bgImage: boolean }): string {
  return [
    flags.acrylic && 'acrylic-enabled',
    flags.gpu && 'gpu-accelerated',
    !flags.animations && 'no-animations',
    flags.bgImage && 'has-bg-image',
  ]
    .filter(Boolean)
    .join(' ');
}

export function AppRoot() {
  const themeMode = useLayoutStore((s) => s.themeMode);
  const customThemes = useLayoutStore((s) => s.customThemes);
  const acrylicEnabled = useLayoutStore((s) => s.acrylicEnabled);
  const acrylicBlur = useLayoutStore((s) => s.acrylicBlur);
  const acrylicOpacity = useLayoutStore((s) => s.acrylicOpacity);
  const gpuAcceleration = useLayoutStore((s) => s.gpuAcceleration);
  const appearance = useLayoutStore((s) => s.appearanceSettings);
  const fonts = useLayoutStore((s) => s.fontSettings);
  const splash = useSplash();
  const { bgImage } = splash;
  useBackgroundImage(bgImage, splash.setBgImage, appearance.backgroundBlur);
  useZoom();
  useProjectOpenWatcher();
  useEffect(guardWindowClose, []);
  useEffect(
    () =>
      installKeyDispatcher(
        window,
        () => useLayoutStore.getState().keyBindings,
        () => PAGE_ACTIONS,
      ),
    [],
  );
  const pages = useBasePages(appearance.enableAnimations);

  const surfaceAlpha = bgImage ? 1 - appearance.backgroundOpacity : undefined;
  const theme = useMemo(
    () => buildAppTheme(themeMode, customThemes, surfaceAlpha, fonts.uiFontFamily, fonts.uiFontSize),
    [themeMode, customThemes, surfaceAlpha, fonts.uiFontFamily, fonts.uiFontSize],
  );
  const dark = isDarkMode(themeMode);
  const rootStyle = {
    '--resize-handle-active': theme.palette.primary.main,
    '--scrollbar-thumb': dark ? 'rgba(255,255,255,0.2)' : 'rgba(0,0,0,0.2)',
    '--scrollbar-thumb-hover': dark ? 'rgba(255,255,255,0.35)' : 'rgba(0,0,0,0.35)',
    '--acrylic-blur': `${acrylicBlur}px`,
    '--acrylic-opacity': String(acrylicOpacity),
    '--acrylic-bg-light': `rgba(255, 255, 255, ${acrylicOpacity})`,
    '--acrylic-bg-dark': `rgba(30, 30, 30, ${acrylicOpacity})`,
    '--selection-bg': dark ? 'rgba(38, 79, 120, 0.6)' : 'rgba(173, 214, 255, 0.7)',
    '--selection-color': dark ? '#d4d4d4' : '#1e1e1e',
    WebkitFontSmoothing:
      fonts.fontSmoothing === 'antialiased' ? 'antialiased' : fonts.fontSmoothing === 'none' ? 'none' : 'auto',
    position: 'relative',
    overflow: 'hidden',
    width: '100vw',
    height: '100vh',
  } as CSSProperties;
  const slideMs = appearance.enableAnimations ? 250 : 0;
  const overlaySx = {
    position: 'absolute',
    inset: 0,
    zIndex: 1200,
    ...(bgImage ? { backdropFilter: 'blur(20px)' } : {}),
  } as const;

  return (
    <StyledEngineProvider injectFirst>
      <ThemeProvider theme={theme}>
        <CssBaseline />
        <div
          id="app-root"
          className={rootClasses({
            acrylic: acrylicEnabled,
            gpu: gpuAcceleration,
            animations: appearance.enableAnimations,
            bgImage: !!bgImage,
          })}
          data-theme={themeMode === 'light' ? 'light' : undefined}
          style={rootStyle}
        >
          {splash.shown && (
            <SplashScreen
              className={splash.exiting ? 'splash-exit' : undefined}
              progress={splash.progress}
              statusText={splash.statusText}
              bgImage={bgImage}
              errorText={splash.errorText}
            />
          )}
          {pages.welcomeMounted && splash.welcomeDrawn && (
            <Box
              className={pages.welcomeExiting ? 'page-exit-welcome' : undefined}
              sx={
                pages.welcomeExiting
                  ? { position: 'absolute', inset: 0, zIndex: 2 }
                  : { position: 'relative', zIndex: 1, width: '100%', height: '100%' }
              }
            >
              <Suspense fallback={null}>
                <WelcomePage />
              </Suspense>
            </Box>
          )}
          {pages.editorMounted && (
            <Box
              className={pages.editorEntering ? 'page-enter-editor' : undefined}
              sx={{ position: 'relative', zIndex: 1, width: '100%', height: '100%' }}
            >
              <Suspense fallback={null}>
                <EditorPage />
              </Suspense>
            </Box>
          )}
          <Slide direction="left" in={pages.currentPage === 'settings'} timeout={slideMs} mountOnEnter unmountOnExit>
            <Box sx={overlaySx} data-testid="settings-overlay">
              <Suspense fallback={null}>
                <SettingsPage />
              </Suspense>
            </Box>
          </Slide>
          <Slide direction="left" in={pages.currentPage === 'docs'} timeout={slideMs} mountOnEnter unmountOnExit>
            <Box sx={overlaySx} data-testid="docs-overlay">
              <Suspense fallback={null}>
                <DocsPage />
              </Suspense>
            </Box>
          </Slide>
          <SurveyPopup />
          <UnsavedChangesDialog />
          <NotificationStack />
        </div>
      </ThemeProvider>
    </StyledEngineProvider>
  );
}

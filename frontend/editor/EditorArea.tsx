// The centre of the editor page: the tab bar, the breadcrumbs of the active file, and the active tab's content
// (the code editor, a diff, or the empty state). It keeps the outline of the active 岚枢 file current.
import { Box, Typography } from '@mui/material';
import { useTheme } from '@mui/material/styles';
import { lazy, Suspense, useEffect, useMemo } from 'react';
import { useLayoutStore } from '../base/layoutStore';
import { isStdlibPath } from '../base/stdlibPaths';
import { isDiffTab, useProjectStore } from '../project/projectStore';
import { Breadcrumbs } from './Breadcrumbs';
import { editorColors } from './editorOptions';
import { useEditorStore } from './editorStore';
import { GitDiffView } from './GitDiffView';
import { useOutlineStore } from './outlineStore';
import { TabBar } from './TabBar';
import { useVexorinStore } from './vexorinStore';

// The editor library is large: it loads when the first file is shown, not with the page.
const CodeEditorView = lazy(() => import('./CodeEditorView').then((m) => ({ default: m.CodeEditorView })));

function EmptyState() {
  return (
    <Box
      data-testid="editor-empty"
      sx={{ height: '100%', display: 'flex', flexDirection: 'column', alignItems: 'center', justifyContent: 'center' }}
    >
      <Box component="img" src="/pi.png" alt="" sx={{ width: 128, height: 128, opacity: 0.15 }} />
      <Typography sx={{ mt: '12px', color: 'text.secondary', fontSize: '0.85rem' }}>打开一个文件开始编辑</Typography>
    </Box>
  );
}

// Refreshes the outline store for the active 岚枢 file after every lint result; clears it otherwise. A component
// of its own that draws nothing, so a lint result renders no more than this.
function ActiveFileOutline({ activeTab }: { activeTab: string | null }) {
  const ready = useVexorinStore((s) => s.ready);
  const diagnosticsVersion = useVexorinStore((s) => s.diagnosticsVersion);
  const source = activeTab !== null && !isDiffTab(activeTab) && activeTab.endsWith('.vx') ? activeTab : null;
  useEffect(() => {
    const outline = useOutlineStore.getState();
    if (source === null || !ready) outline.clear();
    else void outline.refresh(source);
  }, [source, ready, diagnosticsVersion]);
  return null;
}

export function EditorArea() {
  const openTabs = useProjectStore((s) => s.openTabs);
  const activeTab = useProjectStore((s) => s.activeTab);
  const diffTabs = useProjectStore((s) => s.diffTabs);
  const themeMode = useLayoutStore((s) => s.themeMode);
  const editorSettings = useLayoutStore((s) => s.editorSettings);
  const fontSettings = useLayoutStore((s) => s.fontSettings);
  const animate = useLayoutStore((s) => s.appearanceSettings.enableAnimations);
  const palette = useTheme().palette;
  const background = palette.background;
  const colors = useMemo(
    () => editorColors(themeMode === 'highContrast' ? themeMode : palette.mode, background),
    [themeMode, palette.mode, background],
  );
  const tabs = useEditorStore((s) => s.tabs);
  const modelVersion = useEditorStore((s) => s.modelVersion);
  const onContentChange = useEditorStore((s) => s.contentChanged);

  const active = activeTab !== null && openTabs.includes(activeTab) ? activeTab : null;
  const diff = active !== null && isDiffTab(active) ? diffTabs.get(active) : undefined;
  const model = active !== null && !isDiffTab(active) ? tabs.get(active)?.model : undefined;

  let content;
  if (active === null) content = <EmptyState />;
  else if (isDiffTab(active)) content = diff ? <GitDiffView filePath={diff.filePath} staged={diff.staged} /> : null;
  else if (model)
    content = (
      <CodeEditorView
        model={model}
        isDark={palette.mode === 'dark'}
        colors={colors}
        editorSettings={editorSettings}
        fontSettings={fontSettings}
        fileName={active}
        onContentChange={onContentChange}
        modelVersion={modelVersion}
        readOnly={isStdlibPath(active) && editorSettings.stdlibProtection}
      />
    );

  return (
    <Box
      data-testid="editor-area"
      sx={{ flex: 1, minWidth: 0, height: '100%', display: 'flex', flexDirection: 'column', minHeight: 0 }}
    >
      <ActiveFileOutline activeTab={activeTab} />
      {openTabs.length > 0 && (
        <TabBar
          openTabs={openTabs}
          activeTab={active}
          animate={animate}
          changedOutside={(id) => tabs.get(id)?.changedOutside ?? false}
        />
      )}
      {active !== null && !isDiffTab(active) && <Breadcrumbs tab={active} />}
      <Box sx={{ flex: 1, minHeight: 0, position: 'relative' }}>
        <Suspense fallback={null}>{content}</Suspense>
      </Box>
    </Box>
  );
}

import { Box } from '@mui/material';
import { EditorArea } from '../editor/EditorArea';
import { BottomPanel } from './BottomPanel';
import { useLayoutStore } from '../base/layoutStore';
import { LeftSidebar } from './LeftSidebar';
import { RightSidebar } from './Sidebars';
import { StatusBar } from './StatusBar';
import { TitleBar } from './TitleBar';

// The workbench: title bar, left sidebar, editor area with the right sidebar, bottom panel and status bar.
export function EditorPage() {
  const showMenuBar = useLayoutStore((s) => s.appearanceSettings.showMenuBar);
  const showStatusBar = useLayoutStore((s) => s.appearanceSettings.showStatusBar);
  return (
    <Box
      data-testid="editor-page"
      sx={{
        height: '100vh',
        width: '100vw',
        overflow: 'hidden',
        display: 'flex',
        flexDirection: 'column',
        bgcolor: 'background.default',
        color: 'text.primary',
      }}
    >
      {showMenuBar && <TitleBar />}
      <Box sx={{ flex: 1, display: 'flex', minHeight: 0 }}>
        <LeftSidebar />
        <Box sx={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column' }}>
          <Box sx={{ flex: 1, display: 'flex', minHeight: 0 }}>
            <EditorArea />
            <RightSidebar />
          </Box>
          <BottomPanel />
        </Box>
      </Box>
      {showStatusBar && <StatusBar />}
    </Box>
  );
}

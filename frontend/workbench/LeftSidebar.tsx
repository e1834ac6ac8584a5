import SettingsIcon from '@mui/icons-material/Settings';
import { Box, IconButton, Tooltip } from '@mui/material';
import { useLayoutStore } from '../base/layoutStore';
import { ResizeHandle } from '../base/ResizeHandle';
import { ActivityStrip, leftActivityPanels, SidePanel, useDragWidth } from './Sidebars';
import { ProjectPanel, useFileTreeParts } from '../project/FileTree';

// The editor page's left edge: the activity strip and the active panel. It holds the file tree's state, so the
// tree's expansion, menus and inputs last while the editor page does, across panel switches.
export function LeftSidebar() {
  const panel = useLayoutStore((s) => s.leftSidebar);
  const activeId = useLayoutStore((s) => s.leftActivePanel);
  const choose = useLayoutStore((s) => s.setLeftActivePanel);
  const setWidth = useLayoutStore((s) => s.setLeftSidebarWidth);
  const drag = useDragWidth(180, 500, 1, setWidth);
  const parts = useFileTreeParts();
  return (
    <>
      <ActivityStrip
        side="left"
        entries={leftActivityPanels}
        activeId={activeId}
        panelVisible={panel.visible}
        onChoose={choose}
        footer={
          <>
            <Box sx={{ flex: 1 }} />
            <Tooltip title="设置" placement="right">
              <IconButton
                aria-label="设置"
                onClick={() => useLayoutStore.getState().setCurrentPage('settings')}
                sx={{ color: 'text.secondary' }}
              >
                <SettingsIcon />
              </IconButton>
            </Tooltip>
          </>
        }
      />
      {panel.visible && (
        <>
          <SidePanel
            side="left"
            entries={leftActivityPanels}
            activeId={activeId}
            width={panel.width}
            fallbackLabel="项目"
            panelRef={drag.panelRef}
          >
            {activeId === 'project' ? <ProjectPanel parts={parts} /> : undefined}
          </SidePanel>
          <ResizeHandle direction="horizontal" onResize={drag.onResize} onResizeEnd={drag.onResizeEnd} />
        </>
      )}
    </>
  );
}

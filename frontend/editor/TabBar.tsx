// The strip of open tabs: a dot in the file's colour (or the diff glyph), the title and a close button per tab,
// scroll buttons when the strip overflows, the wheel scrolling it sideways, and the tab menu on a right click.
import CloseIcon from '@mui/icons-material/Close';
import DifferenceIcon from '@mui/icons-material/Difference';
import { Box, Tab, Tabs } from '@mui/material';
import { useEffect, useRef, useState, type KeyboardEvent, type MouseEvent, type WheelEvent } from 'react';
import { ContextMenu, type MenuPosition } from '../base/ContextMenu';
import { copyText } from '../base/clipboard';
import { isDiffTab, useProjectStore } from '../project/projectStore';
import { copiedPath, fileColor, tabMenuItems, tabTitle, type TabMenuAction } from './tabBar';

const ENTER_MS = 250;

// The tabs that just appeared, for the entry animation; none on the first tabs of an empty bar.
function useEnteringTabs(openTabs: readonly string[], animate: boolean): ReadonlySet<string> {
  const lastSeen = useRef<readonly string[]>(openTabs);
  const [entering, setEntering] = useState<ReadonlySet<string>>(new Set());
  useEffect(() => {
    const before = lastSeen.current;
    lastSeen.current = openTabs;
    if (!animate || before.length === 0) return;
    const added = openTabs.filter((t) => !before.includes(t));
    if (added.length === 0) return;
    setEntering(new Set(added));
    const timer = setTimeout(() => setEntering(new Set()), ENTER_MS);
    return () => clearTimeout(timer);
  }, [openTabs, animate]);
  return entering;
}

function TabLabel({ id, changedOutside, onClose }: { id: string; changedOutside: boolean; onClose(): void }) {
  const title = tabTitle(id);
  const close = (e: MouseEvent | KeyboardEvent) => {
    e.stopPropagation();
    e.preventDefault();
    onClose();
  };
  return (
    <Box sx={{ display: 'flex', alignItems: 'center', gap: '6px' }}>
      {isDiffTab(id) ? (
        <DifferenceIcon sx={{ fontSize: 14, color: '#e2b93d' }} />
      ) : (
        <Box sx={{ width: 8, height: 8, borderRadius: '50%', bgcolor: fileColor(id), flexShrink: 0 }} />
      )}
      <Box component="span" sx={{ whiteSpace: 'nowrap' }}>
        {title}
      </Box>
      {changedOutside && (
        <Box
          component="span"
          data-testid="tab-changed-outside"
          title="文件已在外部更改，编辑器中保留着未保存的内容"
          sx={{ color: 'warning.main', fontWeight: 700, lineHeight: 1 }}
        >
          !
        </Box>
      )}
      <Box
        component="span"
        role="button"
        tabIndex={0}
        aria-label={`关闭 ${title}`}
        onClick={close}
        onKeyDown={(e) => {
          if (e.key === 'Enter' || e.key === ' ') close(e);
        }}
        sx={{
          display: 'flex',
          borderRadius: '4px',
          opacity: 0.5,
          '&:hover, &:focus-visible': { opacity: 1, bgcolor: 'action.hover' },
        }}
      >
        <CloseIcon sx={{ fontSize: 14 }} />
      </Box>
    </Box>
  );
}

export interface TabBarProps {
  openTabs: string[];
  activeTab: string | null;
  changedOutside: (id: string) => boolean;
  animate: boolean;
}

export function TabBar({ openTabs, activeTab, changedOutside, animate }: TabBarProps) {
  const entering = useEnteringTabs(openTabs, animate);
  const [menu, setMenu] = useState<{ position: MenuPosition; id: string } | null>(null);
  const project = () => useProjectStore.getState();

  const act = (action: TabMenuAction, id: string) => {
    switch (action) {
      case 'close':
        return project().closeFile(id);
      case 'closeOthers':
        return project().closeOtherFiles(id);
      case 'closeToRight':
        return project().closeFilesToRight(id);
      case 'closeAll':
        return project().closeAllFiles();
      default: {
        const text = copiedPath(action, id, project().currentProjectPath);
        if (text !== null) void copyText(text);
      }
    }
  };

  // The wheel's vertical movement scrolls the strip sideways.
  const onWheel = (e: WheelEvent) => {
    const scroller = (e.currentTarget as HTMLElement).querySelector<HTMLElement>('.MuiTabs-scroller');
    if (scroller && e.deltaY !== 0) scroller.scrollLeft += e.deltaY;
  };

  return (
    <Box data-testid="editor-tabs" onWheel={onWheel} sx={{ borderBottom: 1, borderColor: 'divider', flexShrink: 0 }}>
      <Tabs
        value={activeTab !== null && openTabs.includes(activeTab) ? activeTab : false}
        onChange={(_e, id: string) => project().setActiveTab(id)}
        variant="scrollable"
        scrollButtons="auto"
        sx={{ minHeight: 35, '& .MuiTabs-scrollButtons.Mui-disabled': { opacity: 0.3 } }}
      >
        {openTabs.map((id) => (
          <Tab
            key={id}
            value={id}
            component="div"
            data-tab-id={id}
            className={entering.has(id) ? 'tab-enter-active' : undefined}
            onContextMenu={(e: MouseEvent) => {
              e.preventDefault();
              e.stopPropagation();
              setMenu({ position: { mouseX: e.clientX, mouseY: e.clientY }, id });
            }}
            label={<TabLabel id={id} changedOutside={changedOutside(id)} onClose={() => project().closeFile(id)} />}
            sx={{
              minHeight: 35,
              py: 0,
              px: '12px',
              textTransform: 'none',
              fontSize: '0.8rem',
              borderRight: 1,
              borderColor: 'divider',
            }}
          />
        ))}
      </Tabs>
      <ContextMenu
        items={menu ? tabMenuItems(openTabs, menu.id) : []}
        position={menu?.position ?? null}
        onClose={() => setMenu(null)}
        onAction={(action) => menu && act(action as TabMenuAction, menu.id)}
      />
    </Box>
  );
}

// The strip of open tabs: a dot in the file's colour (or the diff glyph), the title and a close button per tab,
// scroll buttons when the strip overflows, the wheel scrolling it sideways, and the tab menu on a right click.
// A tab holding unsaved text shows a filled dot in its close button, which then stays fully visible (the cross
// comes on hover and focus); a tab whose file was deleted says so after its title.
import CloseIcon from '@mui/icons-material/Close';
import DifferenceIcon from '@mui/icons-material/Difference';
import { Box, Tab, Tabs } from '@mui/material';
import { useEffect, useRef, useState, type KeyboardEvent, type MouseEvent, type WheelEvent } from 'react';
import { ContextMenu, type MenuPosition } from '../base/ContextMenu';
import { copyText } from '../base/clipboard';
import { shortcutOf } from '../base/keyCombo';
import { useLayoutStore } from '../base/layoutStore';
import { changedFile } from '../git/gitStore';
import { isDiffTab, useProjectStore } from '../project/projectStore';
import { useEditorStore } from './editorStore';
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

const DOT_SX = { width: 8, height: 8, borderRadius: '50%', flexShrink: 0 } as const;

interface TabLabelProps {
  id: string;
  changedOutside: boolean;
  unsaved: boolean;
  deleted: boolean;
  onClose(): void;
}

function TabLabel({ id, changedOutside, unsaved, deleted, onClose }: TabLabelProps) {
  const title = tabTitle(id);
  const marked = unsaved || deleted;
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
        <Box sx={{ ...DOT_SX, bgcolor: fileColor(id) }} />
      )}
      <Box component="span" sx={{ whiteSpace: 'nowrap', textDecoration: deleted ? 'line-through' : undefined }}>
        {title}
      </Box>
      {deleted && (
        <Box component="span" data-testid="tab-deleted" sx={{ color: 'error.main', fontSize: '0.7rem' }}>
          已删除
        </Box>
      )}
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
        title={marked ? '未保存' : undefined}
        data-unsaved={marked ? 'true' : undefined}
        onClick={close}
        onKeyDown={(e) => {
          if (e.key === 'Enter' || e.key === ' ') close(e);
        }}
        sx={{
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          width: 14,
          height: 14,
          borderRadius: '4px',
          opacity: marked ? 1 : 0.5,
          '& .tab-unsaved-dot': { display: marked ? 'block' : 'none' },
          '& .tab-close-cross': { display: marked ? 'none' : 'block' },
          '&:hover, &:focus-visible': {
            opacity: 1,
            bgcolor: 'action.hover',
            '& .tab-unsaved-dot': { display: 'none' },
            '& .tab-close-cross': { display: 'block' },
          },
        }}
      >
        <Box className="tab-unsaved-dot" data-testid="tab-unsaved" sx={{ ...DOT_SX, bgcolor: 'text.primary' }} />
        <CloseIcon className="tab-close-cross" sx={{ fontSize: 14 }} />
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
  const unsavedTabs = useProjectStore((s) => s.unsavedTabs);
  const deletedTabs = useProjectStore((s) => s.deletedTabs);
  const project = () => useProjectStore.getState();
  const editor = () => useEditorStore.getState();

  const act = (action: TabMenuAction, id: string) => {
    switch (action) {
      case 'close':
        return void editor().closeTab(id);
      case 'closeOthers':
        return void editor().closeOtherTabs(id);
      case 'closeToRight':
        return void editor().closeTabsToRight(id);
      case 'closeAll':
        return void editor().closeAllTabs();
      default: {
        const text = copiedPath(action, id, project().currentProjectPath, changedFile);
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
            label={
              <TabLabel
                id={id}
                changedOutside={changedOutside(id)}
                unsaved={unsavedTabs.has(id)}
                deleted={deletedTabs.has(id)}
                onClose={() => void editor().closeTab(id)}
              />
            }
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
        items={
          menu ? tabMenuItems(openTabs, menu.id, shortcutOf(useLayoutStore.getState().keyBindings, 'closeTab')) : []
        }
        position={menu?.position ?? null}
        onClose={() => setMenu(null)}
        onAction={(action) => menu && act(action as TabMenuAction, menu.id)}
      />
    </Box>
  );
}

import DescriptionOutlinedIcon from '@mui/icons-material/DescriptionOutlined';
import FolderOutlinedIcon from '@mui/icons-material/FolderOutlined';
import { Box, Typography } from '@mui/material';
import { useEffect, useState } from 'react';
import { ContextMenu, type MenuPosition } from '../shell/ContextMenu';
import { useProjectStore, type FileNode } from './projectStore';

function Node({ node, depth, onMenu }: { node: FileNode; depth: number; onMenu(e: React.MouseEvent, node: FileNode): void }) {
  const openFile = useProjectStore((s) => s.openFile);
  const folder = Array.isArray(node.children);
  return (
    <>
      <Box
        role="treeitem"
        onClick={() => !folder && void openFile(node.id)}
        onContextMenu={(e) => onMenu(e, node)}
        sx={{ display: 'flex', alignItems: 'center', gap: '4px', pl: `${8 + depth * 12}px`, py: '1px', cursor: 'pointer', '&:hover': { bgcolor: 'action.hover' } }}
      >
        {folder ? <FolderOutlinedIcon sx={{ fontSize: 16, color: 'text.secondary' }} /> : <DescriptionOutlinedIcon sx={{ fontSize: 16, color: 'text.secondary' }} />}
        <Typography noWrap sx={{ fontSize: '0.8125rem' }}>{node.label}</Typography>
      </Box>
      {folder && node.children!.map((c) => <Node key={c.id} node={c} depth={depth + 1} onMenu={onMenu} />)}
    </>
  );
}

// The project's files as a plain tree; a click on a file opens it.
export function FileTreePanel() {
  const path = useProjectStore((s) => s.currentProjectPath);
  const tree = useProjectStore((s) => s.fileTree);
  const [menu, setMenu] = useState<{ position: MenuPosition; node: FileNode | null } | null>(null);
  const openMenu = (e: React.MouseEvent, node: FileNode | null) => {
    e.preventDefault();
    e.stopPropagation();
    setMenu({ position: { mouseX: e.clientX, mouseY: e.clientY }, node });
  };
  const onAction = (id: string) => {
    const node = menu?.node;
    if (id === 'open' && node) void useProjectStore.getState().openFile(node.id);
    if (id === 'refresh' && path) void useProjectStore.getState().loadFileTree(path);
  };
  useEffect(() => {
    if (path) void useProjectStore.getState().loadFileTree(path);
  }, [path]);
  if (!path) return <Typography sx={{ p: '8px', color: 'text.secondary', fontSize: '0.8125rem' }}>未打开项目</Typography>;
  return (
    <Box role="tree" data-testid="file-tree" sx={{ py: '4px', minHeight: '100%' }} onContextMenu={(e) => openMenu(e, null)}>
      {tree.map((n) => (
        <Node key={n.id} node={n} depth={0} onMenu={openMenu} />
      ))}
      <ContextMenu
        position={menu?.position ?? null}
        onClose={() => setMenu(null)}
        onAction={onAction}
        items={[
          { id: 'open', label: '打开', disabled: !menu?.node || Array.isArray(menu.node.children) },
          { id: 'refresh', label: '刷新' },
        ]}
      />
    </Box>
  );
}

import DescriptionOutlinedIcon from '@mui/icons-material/DescriptionOutlined';
import FolderOutlinedIcon from '@mui/icons-material/FolderOutlined';
import { Box, Typography } from '@mui/material';
import { useEffect } from 'react';
import { useProjectStore, type FileNode } from './projectStore';

function Node({ node, depth }: { node: FileNode; depth: number }) {
  const openFile = useProjectStore((s) => s.openFile);
  const folder = Array.isArray(node.children);
  return (
    <>
      <Box
        role="treeitem"
        onClick={() => !folder && void openFile(node.id)}
        sx={{ display: 'flex', alignItems: 'center', gap: '4px', pl: `${8 + depth * 12}px`, py: '1px', cursor: 'pointer', '&:hover': { bgcolor: 'action.hover' } }}
      >
        {folder ? <FolderOutlinedIcon sx={{ fontSize: 16, color: 'text.secondary' }} /> : <DescriptionOutlinedIcon sx={{ fontSize: 16, color: 'text.secondary' }} />}
        <Typography noWrap sx={{ fontSize: '0.8125rem' }}>{node.label}</Typography>
      </Box>
      {folder && node.children!.map((c) => <Node key={c.id} node={c} depth={depth + 1} />)}
    </>
  );
}

// The project's files as a plain tree; a click on a file opens it.
export function FileTreePanel() {
  const path = useProjectStore((s) => s.currentProjectPath);
  const tree = useProjectStore((s) => s.fileTree);
  useEffect(() => {
    if (path) void useProjectStore.getState().loadFileTree(path);
  }, [path]);
  if (!path) return <Typography sx={{ p: '8px', color: 'text.secondary', fontSize: '0.8125rem' }}>未打开项目</Typography>;
  return (
    <Box role="tree" sx={{ py: '4px' }}>
      {tree.map((n) => (
        <Node key={n.id} node={n} depth={0} />
      ))}
    </Box>
  );
}

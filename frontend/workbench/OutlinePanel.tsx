import DataObjectIcon from '@mui/icons-material/DataObject';
import CodeIcon from '@mui/icons-material/Code';
import EventIcon from '@mui/icons-material/Event';
import ExpandMoreIcon from '@mui/icons-material/ExpandMore';
import ChevronRightIcon from '@mui/icons-material/ChevronRight';
import EditIcon from '@mui/icons-material/Edit';
import FunctionsIcon from '@mui/icons-material/Functions';
import TuneIcon from '@mui/icons-material/Tune';
import VisibilityIcon from '@mui/icons-material/Visibility';
import { Box, Collapse, List, ListItemButton, Typography } from '@mui/material';
import { useState, type ReactNode } from 'react';
import { useOutlineStore } from '../editor/outlineStore';
import { useProjectStore } from '../project/projectStore';
import { convertElements, scanScriptOutline, type OutlineItem, type OutlineKind } from './outline';

const img = (src: string, alt: string) => (
  <Box component="img" src={src} alt={alt} sx={{ width: 16, height: 16, objectFit: 'contain' }} />
);
const KIND_ICONS: Record<OutlineKind, () => ReactNode> = {
  function: () => <FunctionsIcon sx={{ fontSize: 16, color: '#dcdcaa' }} />,
  method: () => <FunctionsIcon sx={{ fontSize: 16, color: '#dcdcaa' }} />,
  class: () => img('/Rg.png', '类'),
  interface: () => <DataObjectIcon sx={{ fontSize: 16, color: '#4ec9b0' }} />,
  constant: () => img('/var-icon.svg', '常量'),
  type: () => <CodeIcon sx={{ fontSize: 16, color: '#4ec9b0' }} />,
  variable: () => img('/var-icon.svg', '变量'),
  getter: () => <VisibilityIcon sx={{ fontSize: 16, color: '#dcdcaa' }} />,
  setter: () => <EditIcon sx={{ fontSize: 16, color: '#dcdcaa' }} />,
  event: () => <EventIcon sx={{ fontSize: 16, color: '#c586c0' }} />,
  parameter: () => img('/var-icon.svg', '参数'),
  annotation: () => <TuneIcon sx={{ fontSize: 16, color: '#d7ba7d' }} />,
};
const kindIcon = (kind: string) => (KIND_ICONS[kind as OutlineKind] ?? (() => <CodeIcon sx={{ fontSize: 16 }} />))();

function Row({ item, depth }: { item: OutlineItem; depth: number }) {
  const [expanded, setExpanded] = useState(true);
  const setPendingGoto = useProjectStore((s) => s.setPendingGoto);
  const hasChildren = !!item.children?.length;
  return (
    <>
      <ListItemButton
        data-kind={item.kind}
        sx={{ py: '1px', pl: `${4 + depth * 6}px`, minHeight: 26 }}
        onClick={() => {
          if (hasChildren) setExpanded((v) => !v);
          setPendingGoto({ line: item.line, col: item.col });
        }}
      >
        <Box sx={{ width: 20, display: 'flex', flexShrink: 0 }}>
          {hasChildren &&
            (expanded ? <ExpandMoreIcon sx={{ fontSize: 14 }} /> : <ChevronRightIcon sx={{ fontSize: 14 }} />)}
        </Box>
        <Box sx={{ minWidth: 24, display: 'flex' }}>{kindIcon(item.kind)}</Box>
        <Typography noWrap sx={{ fontSize: '0.8125rem', fontFamily: "'JetBrains Mono', 'Noto Sans Mono', monospace" }}>
          {item.label}
        </Typography>
      </ListItemButton>
      {hasChildren && (
        <Collapse in={expanded} timeout="auto" unmountOnExit>
          {item.children!.map((c) => (
            <Row key={c.id} item={c} depth={depth + 1} />
          ))}
        </Collapse>
      )}
    </>
  );
}

export function OutlinePanel() {
  const activeTab = useProjectStore((s) => s.activeTab);
  const getFileContent = useProjectStore((s) => s.getFileContent);
  const cachedFile = useOutlineStore((s) => s.cachedFile);
  const elements = useOutlineStore((s) => s.elements);
  const message = (text: string) => (
    <Typography variant="body2" sx={{ p: '8px', color: 'text.secondary' }}>
      {text}
    </Typography>
  );
  if (!activeTab) return message('打开文件以查看大纲');
  const items = activeTab.endsWith('.vx')
    ? cachedFile === activeTab && elements.length > 0
      ? convertElements(elements)
      : []
    : scanScriptOutline(getFileContent(activeTab) ?? '', activeTab);
  if (items.length === 0) return message('暂无大纲');
  return (
    <List dense disablePadding data-testid="outline-list">
      {items.map((item) => (
        <Row key={item.id} item={item} depth={0} />
      ))}
    </List>
  );
}

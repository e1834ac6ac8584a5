// The active file's path, segment by segment, followed by the chain of 岚枢 symbols around the cursor.
import ChevronRightIcon from '@mui/icons-material/ChevronRight';
import FolderIcon from '@mui/icons-material/Folder';
import InsertDriveFileOutlinedIcon from '@mui/icons-material/InsertDriveFileOutlined';
import { Box } from '@mui/material';
import { Fragment, useMemo, type ReactNode } from 'react';
import { useCursorStore } from '../base/cursorStore';
import { useOutlineStore } from './outlineStore';
import { symbolIcon } from './symbolIcon';
import { symbolChain, type SymbolStep } from './tabBar';
import type { OutlineNode } from './outlineStore';

const chevron = <ChevronRightIcon sx={{ fontSize: 14, color: 'text.secondary', flexShrink: 0 }} />;

function Crumb({
  icon,
  text,
  strong,
  bold = false,
}: {
  icon: ReactNode;
  text: string;
  strong: boolean;
  bold?: boolean;
}) {
  return (
    <Box
      data-testid="breadcrumb"
      sx={{
        display: 'flex',
        alignItems: 'center',
        gap: '4px',
        whiteSpace: 'nowrap',
        color: strong ? 'text.primary' : 'text.secondary',
        fontWeight: bold ? 500 : 400,
      }}
    >
      {icon}
      <span>{text}</span>
    </Box>
  );
}

const NO_ELEMENTS: OutlineNode[] = [];

export function Breadcrumbs({ tab }: { tab: string }) {
  const cachedFile = useOutlineStore((s) => s.cachedFile);
  const elements = useOutlineStore((s) => s.elements);
  const isSource = tab.endsWith('.vx');
  const outline = isSource && cachedFile === tab ? elements : NO_ELEMENTS;
  // Read as text, so a cursor move within the same symbols (every key typed) draws nothing again.
  const chain = useCursorStore((s) =>
    outline.length > 0 ? JSON.stringify(symbolChain(outline, s.cursorLine - 1, s.cursorColumn - 1)) : '[]',
  );
  const symbols = useMemo(() => JSON.parse(chain) as SymbolStep[], [chain]);
  const segments = tab.split('/');
  return (
    <Box
      data-testid="breadcrumbs"
      sx={{
        display: 'flex',
        alignItems: 'center',
        gap: '2px',
        px: '12px',
        height: 24,
        fontSize: '0.75rem',
        overflow: 'hidden',
        flexShrink: 0,
        borderBottom: 1,
        borderColor: 'divider',
      }}
    >
      {segments.map((segment, i) => {
        const last = i === segments.length - 1;
        const icon = !last ? (
          <FolderIcon sx={{ fontSize: 14, color: '#dcb67a' }} />
        ) : isSource ? (
          <Box component="img" src="/od.png" alt="" sx={{ width: 14, height: 14, objectFit: 'contain' }} />
        ) : (
          <InsertDriveFileOutlinedIcon sx={{ fontSize: 14 }} />
        );
        return (
          <Fragment key={i}>
            {i > 0 && chevron}
            <Crumb icon={icon} text={segment} strong={last && symbols.length === 0} />
          </Fragment>
        );
      })}
      {symbols.map((s, i) => (
        <Fragment key={`symbol-${i}`}>
          {chevron}
          <Crumb
            icon={symbolIcon(s.kind)}
            text={s.name}
            strong={i === symbols.length - 1}
            bold={i === symbols.length - 1}
          />
        </Fragment>
      ))}
    </Box>
  );
}

import CallSplitIcon from '@mui/icons-material/CallSplit';
import CheckCircleIcon from '@mui/icons-material/CheckCircle';
import ErrorOutlineIcon from '@mui/icons-material/ErrorOutlineOutlined';
import WarningAmberIcon from '@mui/icons-material/WarningAmber';
import { Box, Typography } from '@mui/material';
import { useEffect, useLayoutEffect, useRef, type ReactNode } from 'react';
import { useVexorinStore } from '../editor/vexorinStore';
import { useGitStore } from '../git/gitStore';
import { useProjectStore } from '../project/projectStore';
import { languageDisplayName, useCursorStore, type CursorState } from '../base/cursorStore';

function Item({ icon, children, testId }: { icon?: ReactNode; children: ReactNode; testId?: string }) {
  return (
    <Box data-testid={testId} sx={{ display: 'flex', alignItems: 'center', gap: '2px' }}>
      {icon}
      <Typography component="span" sx={{ fontSize: 11 }}>
        {children}
      </Typography>
    </Box>
  );
}

export function cursorText(line: number, column: number, selection: number): string {
  return `行 ${line}, 列 ${column}` + (selection > 0 ? ` (${selection} 已选)` : '');
}

// The branch of the open project's repository, or null for a project that is no repository. The summary is read
// once when a project opens and again whenever the window gets the focus back (a branch switched in a terminal
// or elsewhere); Git's own actions and the Git panel's refresh read it too, so nothing polls for it here.
function useCurrentBranch(): string | null {
  const path = useProjectStore((s) => s.currentProjectPath);
  const info = useGitStore((s) => s.repoInfo);
  useEffect(() => {
    if (path === null) return;
    const read = () => void useGitStore.getState().fetchRepoInfo(path);
    read();
    window.addEventListener('focus', read);
    return () => window.removeEventListener('focus', read);
  }, [path]);
  if (path === null || !info?.is_repo) return null;
  // An unborn or detached HEAD, as the Git panel's branch chip names it.
  return info.branch ?? 'HEAD';
}

// The cursor's place: the one text that follows every move of the cursor, written straight into its own text
// node. Drawn by React it cost a render and commit at each key; the item around it is drawn once.
function CursorText() {
  const span = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    const text = span.current!.appendChild(document.createTextNode(''));
    const show = ({ cursorLine, cursorColumn, selectionLength }: CursorState) => {
      const shown = cursorText(cursorLine, cursorColumn, selectionLength);
      if (text.data !== shown) text.data = shown;
    };
    show(useCursorStore.getState());
    const stop = useCursorStore.subscribe(show);
    return () => {
      stop();
      text.remove();
    };
  }, []);
  return <span ref={span} />;
}

export function StatusBar() {
  const branch = useCurrentBranch();
  const activeTab = useProjectStore((s) => s.activeTab);
  const errorCount = useVexorinStore((s) => s.errorCount);
  const warningCount = useVexorinStore((s) => s.warningCount);
  const icon = { fontSize: 14 };
  return (
    <Box
      data-testid="status-bar"
      sx={{
        height: 24,
        flexShrink: 0,
        width: '100%',
        bgcolor: 'primary.dark',
        color: 'primary.contrastText',
        fontSize: 11,
        display: 'flex',
        alignItems: 'center',
        px: '8px',
        gap: '8px',
      }}
    >
      {branch !== null && (
        <Item icon={<CallSplitIcon sx={icon} />} testId="status-branch">
          {branch}
        </Item>
      )}
      <Item icon={<ErrorOutlineIcon sx={icon} />} testId="status-errors">
        {errorCount}
      </Item>
      {warningCount > 0 && (
        <Item icon={<WarningAmberIcon sx={icon} />} testId="status-warnings">
          {warningCount}
        </Item>
      )}
      <Item icon={<CheckCircleIcon sx={icon} />}>就绪</Item>
      <Box sx={{ flex: 1 }} />
      {activeTab && (
        <>
          <Item testId="status-cursor">
            <CursorText />
          </Item>
          <Item>UTF-8</Item>
          <Item>{languageDisplayName(activeTab)}</Item>
        </>
      )}
      <Item>岚枢 v1.2.0-alpha</Item>
    </Box>
  );
}

// One file's changes as an editor tab: a header with the file, its side and line counts, then every hunk line
// by line with old and new line numbers. The diff comes from the Git store.
import AddIcon from '@mui/icons-material/Add';
import EditNoteIcon from '@mui/icons-material/EditNote';
import RemoveIcon from '@mui/icons-material/Remove';
import { Box, Typography } from '@mui/material';
import { useEffect } from 'react';
import { useGitStore, type DiffHunk, type DiffLine } from '../git/gitStore';
import { baseName, useProjectStore } from '../project/projectStore';
import { countChanges, shownFileDiff } from './gitDiff';

const ADDED = '#73c991';
const DELETED = '#f44747';
const ROW_TINT: Record<string, { row: string; hover: string; numbers: string }> = {
  '+': { row: 'rgba(115, 201, 145, 0.12)', hover: 'rgba(115, 201, 145, 0.2)', numbers: 'rgba(115,201,145,0.06)' },
  '-': { row: 'rgba(244, 71, 71, 0.12)', hover: 'rgba(244, 71, 71, 0.2)', numbers: 'rgba(244,71,71,0.06)' },
};
const NUMBER_CELL = {
  width: 48,
  flexShrink: 0,
  textAlign: 'right',
  pr: '8px',
  userSelect: 'none',
  borderRight: 1,
  borderColor: 'divider',
  fontSize: 11,
  color: 'text.secondary',
} as const;

function Line({ line }: { line: DiffLine }) {
  const tint = ROW_TINT[line.origin];
  const numbers = tint ? { bgcolor: tint.numbers } : {};
  return (
    <Box
      data-testid="diff-line"
      data-origin={line.origin}
      sx={{
        display: 'flex',
        minHeight: 20,
        lineHeight: '20px',
        bgcolor: tint?.row ?? 'transparent',
        '&:hover': { bgcolor: tint?.hover ?? 'action.hover' },
      }}
    >
      <Box sx={{ ...NUMBER_CELL, ...numbers }}>{line.old_lineno ?? ''}</Box>
      <Box sx={{ ...NUMBER_CELL, ...numbers }}>{line.new_lineno ?? ''}</Box>
      <Box
        sx={{
          width: 20,
          flexShrink: 0,
          textAlign: 'center',
          userSelect: 'none',
          fontWeight: 'bold',
          fontSize: 12,
          color: line.origin === '+' ? ADDED : line.origin === '-' ? DELETED : 'text.secondary',
        }}
      >
        {line.origin}
      </Box>
      <Box sx={{ flex: 1, whiteSpace: 'pre', fontSize: 12, color: 'text.primary', pl: '4px' }}>
        {line.content.replace(/\r?\n$/, '')}
      </Box>
    </Box>
  );
}

function Hunk({ hunk, first }: { hunk: DiffHunk; first: boolean }) {
  return (
    <Box data-testid="diff-hunk" sx={{ minWidth: 'max-content' }}>
      <Box
        sx={{
          position: 'sticky',
          top: 0,
          zIndex: 1,
          bgcolor: 'rgba(86, 156, 214, 0.08)',
          backdropFilter: 'blur(8px)',
          borderTop: first ? 0 : 1,
          borderBottom: 1,
          borderColor: 'divider',
          px: '8px',
          lineHeight: '22px',
          fontSize: 11,
          color: 'text.secondary',
          whiteSpace: 'pre',
        }}
      >
        {hunk.header}
      </Box>
      {hunk.lines.map((line, i) => (
        <Line key={i} line={line} />
      ))}
    </Box>
  );
}

export function GitDiffView({ filePath, staged }: { filePath: string; staged: boolean }) {
  const projectPath = useProjectStore((s) => s.currentProjectPath);
  const results = useGitStore((s) => s.diffResults);
  const answer = useGitStore((s) => s.diffAnswer);

  useEffect(() => {
    if (projectPath !== null) void useGitStore.getState().fetchDiff(projectPath, filePath, staged);
  }, [projectPath, filePath, staged]);

  const diff = projectPath === null ? null : shownFileDiff(results, answer, { path: projectPath, filePath, staged });
  const { additions, deletions } = countChanges(diff);
  const hunks = diff?.hunks ?? [];
  return (
    <Box data-testid="git-diff-view" sx={{ height: '100%', display: 'flex', flexDirection: 'column', minHeight: 0 }}>
      <Box
        sx={{
          display: 'flex',
          alignItems: 'center',
          gap: '8px',
          px: '12px',
          py: '6px',
          bgcolor: 'background.paper',
          borderBottom: 1,
          borderColor: 'divider',
          flexShrink: 0,
        }}
      >
        <EditNoteIcon sx={{ fontSize: 14, color: 'text.secondary' }} />
        <Typography sx={{ fontSize: '0.75rem', fontWeight: 500 }}>{baseName(filePath)}</Typography>
        <Typography noWrap sx={{ fontSize: '0.65rem', color: 'text.secondary', minWidth: 0 }}>
          {filePath}
        </Typography>
        <Box sx={{ flex: 1 }} />
        <Box
          data-testid="diff-side"
          sx={{
            height: 18,
            px: '6px',
            borderRadius: '9px',
            display: 'flex',
            alignItems: 'center',
            fontSize: '0.6rem',
            bgcolor: staged ? 'rgba(78,201,176,0.15)' : 'rgba(206,145,120,0.15)',
            color: staged ? '#4ec9b0' : '#ce9178',
          }}
        >
          {staged ? '暂存区' : '工作区'}
        </Box>
        {additions > 0 && (
          <Box data-testid="diff-additions" sx={{ display: 'flex', alignItems: 'center', color: ADDED, fontSize: 12 }}>
            <AddIcon sx={{ fontSize: 14 }} />
            {additions}
          </Box>
        )}
        {deletions > 0 && (
          <Box
            data-testid="diff-deletions"
            sx={{ display: 'flex', alignItems: 'center', color: DELETED, fontSize: 12 }}
          >
            <RemoveIcon sx={{ fontSize: 14 }} />
            {deletions}
          </Box>
        )}
      </Box>
      {hunks.length === 0 ? (
        <Box sx={{ flex: 1, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
          <Typography sx={{ color: 'text.secondary', fontSize: '0.8rem' }}>无差异内容</Typography>
        </Box>
      ) : (
        <Box
          data-testid="diff-body"
          sx={{
            flex: 1,
            overflow: 'auto',
            minHeight: 0,
            fontFamily: "'JetBrains Mono', 'Noto Sans Mono', 'Consolas', monospace",
          }}
        >
          {hunks.map((hunk, i) => (
            <Hunk key={i} hunk={hunk} first={i === 0} />
          ))}
        </Box>
      )}
    </Box>
  );
}

// The foldable statistics at the foot of the Git panel: line totals with their bar, records per status,
// branch and commit counts, and the link to the history.
import ExpandMoreIcon from '@mui/icons-material/ExpandMore';
import { Box, ButtonBase, Collapse, Link, Tooltip, Typography } from '@mui/material';
import { useMemo, type MouseEvent } from 'react';
import { gitStats } from './gitStats';
import { useGitStore } from './gitStore';
import { ADDED_COLOR, DELETED_COLOR, statusLook } from './statusLook';

export function GitStatsSection({
  open,
  onToggle,
  onHistory,
  onContextMenu,
}: {
  open: boolean;
  onToggle(): void;
  onHistory(): void;
  onContextMenu(e: MouseEvent): void;
}) {
  const records = useGitStore((s) => s.fileStatuses);
  const log = useGitStore((s) => s.logEntries);
  const branches = useGitStore((s) => s.branches);
  const stats = useMemo(() => gitStats(records, log, branches), [records, log, branches]);
  const lines = stats.additions + stats.deletions;
  const small = { fontSize: 11 };
  return (
    <Box data-testid="git-stats" sx={{ borderTop: 1, borderColor: 'divider', flexShrink: 0 }}>
      <Box onContextMenu={onContextMenu} sx={{ display: 'flex', alignItems: 'center', px: '4px', height: 24 }}>
        <ButtonBase onClick={onToggle} sx={{ gap: '2px', flex: 1, justifyContent: 'flex-start' }}>
          <ExpandMoreIcon
            sx={{ fontSize: 16, transform: open ? 'none' : 'rotate(-90deg)', transition: 'transform .15s' }}
          />
          <Typography sx={{ fontSize: 11, fontWeight: 600 }}>统计</Typography>
        </ButtonBase>
        <Tooltip title="查看提交历史">
          <Link component="button" underline="hover" onClick={onHistory} sx={{ fontSize: 11 }}>
            历史
          </Link>
        </Tooltip>
      </Box>
      <Collapse in={open}>
        <Box sx={{ px: '8px', pb: '6px', display: 'flex', flexDirection: 'column', gap: '4px' }}>
          {lines > 0 && (
            <>
              <Box sx={{ display: 'flex', gap: '8px', ...small }}>
                <Box component="span" sx={{ color: ADDED_COLOR }}>
                  +{stats.additions}
                </Box>
                <Box component="span" sx={{ color: DELETED_COLOR }}>
                  -{stats.deletions}
                </Box>
              </Box>
              <Box sx={{ display: 'flex', height: 4, borderRadius: '2px', overflow: 'hidden' }}>
                <Box sx={{ width: `${(stats.additions / lines) * 100}%`, bgcolor: ADDED_COLOR }} />
                <Box sx={{ width: `${(stats.deletions / lines) * 100}%`, bgcolor: DELETED_COLOR }} />
              </Box>
            </>
          )}
          {stats.byStatus.length > 0 && (
            <Box sx={{ display: 'flex', flexWrap: 'wrap', gap: '4px' }}>
              {stats.byStatus.map(([status, count]) => {
                const look = statusLook(status);
                return (
                  <Box
                    key={status}
                    component="span"
                    sx={{ ...small, px: '4px', borderRadius: '4px', color: look.color, bgcolor: `${look.color}22` }}
                  >
                    {look.letter} {count}
                  </Box>
                );
              })}
            </Box>
          )}
          <Typography sx={{ ...small, color: 'text.secondary' }}>
            {stats.localBranches} 本地{stats.remoteBranches > 0 && ` / ${stats.remoteBranches} 远程`}
          </Typography>
          {stats.commits > 0 && (
            <Typography sx={{ ...small, color: 'text.secondary' }}>{stats.commits} 次提交</Typography>
          )}
        </Box>
      </Collapse>
    </Box>
  );
}

import ChevronRightIcon from '@mui/icons-material/ChevronRight';
import CodeIcon from '@mui/icons-material/Code';
import DataObjectIcon from '@mui/icons-material/DataObject';
import DescriptionOutlinedIcon from '@mui/icons-material/DescriptionOutlined';
import ErrorIcon from '@mui/icons-material/ErrorOutlineOutlined';
import ExpandMoreIcon from '@mui/icons-material/ExpandMore';
import HtmlIcon from '@mui/icons-material/Html';
import ImageOutlinedIcon from '@mui/icons-material/ImageOutlined';
import InfoOutlinedIcon from '@mui/icons-material/InfoOutlined';
import InsertDriveFileOutlinedIcon from '@mui/icons-material/InsertDriveFileOutlined';
import ArticleOutlinedIcon from '@mui/icons-material/ArticleOutlined';
import SettingsApplicationsIcon from '@mui/icons-material/SettingsApplications';
import UnfoldLessIcon from '@mui/icons-material/UnfoldLess';
import UnfoldMoreIcon from '@mui/icons-material/UnfoldMore';
import WarningAmberIcon from '@mui/icons-material/WarningAmber';
import { Box, IconButton, Tooltip, Typography } from '@mui/material';
import { useMemo, useState, type KeyboardEvent, type ReactNode } from 'react';
import { useVexorinStore } from '../editor/vexorinStore';
import { useProjectStore } from '../project/projectStore';
import { extensionOf } from '../base/cursorStore';
import { groupProblems, type ProblemGroup, type ProblemItem } from './problems';

export function FileIcon({ path }: { path: string }) {
  const sx = (color: string) => ({ fontSize: 14, color, flexShrink: 0 });
  switch (extensionOf(path)) {
    case 'vx':
      return (
        <Box
          component="img"
          src="/od.png"
          alt="vx"
          sx={{ width: 14, height: 14, objectFit: 'contain', flexShrink: 0 }}
        />
      );
    case 'tsx':
    case 'jsx':
      return <CodeIcon sx={sx('#61dafb')} />;
    case 'ts':
      return <CodeIcon sx={sx('#3178c6')} />;
    case 'js':
      return <CodeIcon sx={sx('#f7df1e')} />;
    case 'json':
      return <DataObjectIcon sx={sx('#cb8c15')} />;
    case 'html':
      return <HtmlIcon sx={sx('#e44d26')} />;
    case 'css':
    case 'scss':
    case 'less':
      return <DescriptionOutlinedIcon sx={sx('#563d7c')} />;
    case 'md':
      return <ArticleOutlinedIcon sx={sx('#519aba')} />;
    case 'png':
    case 'jpg':
    case 'svg':
    case 'ico':
      return <ImageOutlinedIcon sx={sx('#a074c4')} />;
    case 'toml':
    case 'yaml':
    case 'yml':
      return <SettingsApplicationsIcon sx={sx('#6d8086')} />;
    default:
      return <InsertDriveFileOutlinedIcon sx={sx('#858585')} />;
  }
}

function LevelIcon({ level }: { level: string }) {
  const sx = { fontSize: 12, mt: '3px', flexShrink: 0 };
  if (level === 'error') return <ErrorIcon sx={{ ...sx, color: 'error.main' }} />;
  if (level === 'warning') return <WarningAmberIcon sx={{ ...sx, color: 'warning.main' }} />;
  return <InfoOutlinedIcon sx={{ ...sx, color: 'info.main' }} />;
}

function Note({ text }: { text: string }) {
  return (
    <Box sx={{ display: 'flex', alignItems: 'center', gap: '4px', p: '6px' }}>
      <InfoOutlinedIcon sx={{ fontSize: 14, color: 'text.disabled' }} />
      <Typography sx={{ fontSize: 12, color: 'text.secondary' }}>{text}</Typography>
    </Box>
  );
}

const activate = (run: () => void, keys: string[]) => (e: KeyboardEvent) => {
  if (keys.includes(e.key)) {
    e.preventDefault();
    run();
  }
};

function Badge({ count, color }: { count: number; color: string }) {
  if (count === 0) return null;
  return (
    <Box sx={{ display: 'flex', alignItems: 'center', gap: '2px', mr: '2px', color }}>
      {color === 'error.main' ? <ErrorIcon sx={{ fontSize: 10 }} /> : <WarningAmberIcon sx={{ fontSize: 10 }} />}
      <Typography sx={{ fontSize: 10 }}>{count}</Typography>
    </Box>
  );
}

function ProblemRow({ file, item }: { file: string; item: ProblemItem }) {
  // Opening a problem also moves the cursor to it; without that a click would leave the user hunting for it.
  const open = () => {
    const project = useProjectStore.getState();
    void project.openFile(file).then(() => project.setPendingGoto({ line: item.line, col: item.col }));
  };
  return (
    <Box
      role="button"
      tabIndex={0}
      data-testid="problem-row"
      onClick={open}
      onKeyDown={activate(open, ['Enter'])}
      sx={{
        display: 'flex',
        alignItems: 'flex-start',
        minHeight: 20,
        py: '1px',
        pl: '16px',
        pr: '4px',
        gap: '3px',
        cursor: 'pointer',
        '&:hover': { bgcolor: 'action.hover' },
      }}
    >
      <LevelIcon level={item.level} />
      <Typography sx={{ flex: 1, fontSize: 12, color: 'text.primary', lineHeight: 1.4, wordBreak: 'break-word' }}>
        {item.message}
      </Typography>
      <Typography
        sx={{
          fontSize: 10,
          color: 'text.disabled',
          whiteSpace: 'nowrap',
          mt: '2px',
          fontFamily: "'JetBrains Mono', 'Noto Sans Mono', monospace",
        }}
      >
        [{item.line}:{item.col}]
      </Typography>
    </Box>
  );
}

function GroupHeader({ group, collapsed, onToggle }: { group: ProblemGroup; collapsed: boolean; onToggle(): void }) {
  const slash = group.file.lastIndexOf('/');
  const name = group.file.slice(slash + 1);
  const errors = group.items.filter((i) => i.level === 'error').length;
  const warnings = group.items.filter((i) => i.level === 'warning').length;
  return (
    <Box
      role="button"
      tabIndex={0}
      aria-expanded={!collapsed}
      data-testid="problem-group"
      onClick={onToggle}
      onKeyDown={activate(onToggle, ['Enter', ' '])}
      sx={{
        display: 'flex',
        alignItems: 'center',
        minHeight: 22,
        py: '1px',
        px: '2px',
        gap: '2px',
        cursor: 'pointer',
        userSelect: 'none',
        bgcolor: 'action.selected',
        '&:hover': { bgcolor: 'action.focus' },
      }}
    >
      {collapsed ? (
        <ChevronRightIcon sx={{ fontSize: 16, color: 'text.secondary' }} />
      ) : (
        <ExpandMoreIcon sx={{ fontSize: 16, color: 'text.secondary' }} />
      )}
      <FileIcon path={group.file} />
      <Typography sx={{ fontSize: 12, fontWeight: 600, color: 'text.primary', lineHeight: 1.4 }}>{name}</Typography>
      {slash >= 0 && (
        <Typography sx={{ fontSize: 11, color: 'text.disabled', ml: '2px' }}>{group.file.slice(0, slash)}</Typography>
      )}
      <Box sx={{ flex: 1 }} />
      <Badge count={errors} color="error.main" />
      <Badge count={warnings} color="warning.main" />
    </Box>
  );
}

export function ProblemsList() {
  const ready = useVexorinStore((s) => s.ready);
  const diagnostics = useVexorinStore((s) => s.diagnostics);
  const version = useVexorinStore((s) => s.diagnosticsVersion);
  const errorCount = useVexorinStore((s) => s.errorCount);
  const warningCount = useVexorinStore((s) => s.warningCount);
  const activeTab = useProjectStore((s) => s.activeTab);
  const [collapsed, setCollapsed] = useState<Set<string>>(() => new Set());
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const groups = useMemo(() => groupProblems(diagnostics, activeTab), [diagnostics, activeTab, version]);
  let body: ReactNode;
  if (!ready) body = <Note text="编译器未就绪" />;
  else if (groups.length === 0) body = <Note text="没有检测到问题" />;
  else {
    const toggle = (file: string) =>
      setCollapsed((s) => {
        const next = new Set(s);
        if (next.has(file)) next.delete(file);
        else next.add(file);
        return next;
      });
    body = (
      <>
        <Box
          sx={{
            display: 'flex',
            alignItems: 'center',
            minHeight: 24,
            py: '1px',
            px: '4px',
            gap: '6px',
            borderBottom: 1,
            borderColor: 'divider',
            fontSize: 11,
            color: 'text.secondary',
          }}
        >
          <ErrorIcon sx={{ fontSize: 12, color: 'error.main' }} />
          <span>{errorCount}</span>
          <WarningAmberIcon sx={{ fontSize: 12, color: 'warning.main' }} />
          <span>{warningCount}</span>
          <Box sx={{ flex: 1 }} />
          <Tooltip title="全部折叠">
            <IconButton
              size="small"
              aria-label="全部折叠"
              onClick={() => setCollapsed(new Set(groups.map((g) => g.file)))}
            >
              <UnfoldLessIcon sx={{ fontSize: 14 }} />
            </IconButton>
          </Tooltip>
          <Tooltip title="全部展开">
            <IconButton size="small" aria-label="全部展开" onClick={() => setCollapsed(new Set())}>
              <UnfoldMoreIcon sx={{ fontSize: 14 }} />
            </IconButton>
          </Tooltip>
        </Box>
        {groups.map((g) => (
          <Box key={g.file}>
            <GroupHeader group={g} collapsed={collapsed.has(g.file)} onToggle={() => toggle(g.file)} />
            {!collapsed.has(g.file) && g.items.map((item, i) => <ProblemRow key={i} file={g.file} item={item} />)}
          </Box>
        ))}
      </>
    );
  }
  return (
    <Box className="bottom-panel-content" data-testid="problems-list" sx={{ height: '100%', overflow: 'auto' }}>
      {body}
    </Box>
  );
}

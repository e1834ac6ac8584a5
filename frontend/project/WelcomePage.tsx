import AccountTreeIcon from '@mui/icons-material/AccountTree';
import CheckCircleIcon from '@mui/icons-material/CheckCircleOutlined';
import CloseIcon from '@mui/icons-material/Close';
import CodeIcon from '@mui/icons-material/Code';
import CreateNewFolderIcon from '@mui/icons-material/CreateNewFolderOutlined';
import DeleteSweepIcon from '@mui/icons-material/DeleteSweepOutlined';
import ExpandLessIcon from '@mui/icons-material/ExpandLess';
import ExpandMoreIcon from '@mui/icons-material/ExpandMore';
import FeedbackIcon from '@mui/icons-material/FeedbackOutlined';
import FolderOpenIcon from '@mui/icons-material/FolderOpen';
import FolderIcon from '@mui/icons-material/FolderOutlined';
import HistoryIcon from '@mui/icons-material/History';
import InfoIcon from '@mui/icons-material/InfoOutlined';
import NewReleasesIcon from '@mui/icons-material/NewReleasesOutlined';
import {
  alpha,
  Box,
  Button,
  Card,
  Chip,
  Collapse,
  Divider,
  IconButton,
  List,
  ListItemButton,
  Tooltip,
  Typography,
} from '@mui/material';
import { Fragment, useEffect, useState } from 'react';
import { DRAG_REGION_ATTR } from '../base/dragRegion';
import { openExternalUrl, SURVEY_FORM_URL } from '../base/external';
import { useLayoutStore } from '../base/layoutStore';
import { WindowControls } from '../base/WindowControls';
import { useProjectStore } from './projectStore';
import { formatRelativeTime } from './relativeTime';

const VERSION = 'v1.2.0-alpha';

const openSurvey = () => openExternalUrl(SURVEY_FORM_URL);

const RELEASE_NOTES = {
  features: [
    '文件树支持新建、重命名、复制、剪切、粘贴与删除',
    '欢迎页显示最近项目及其打开时间',
    '编辑器标签随重命名与删除自动更新',
  ],
  fixes: ['粘贴到文件所在文件夹时生成副本，不再清空原文件', '保存、重命名或删除后的文件可从文件树再次打开'],
};

// Opens a project folder: recorded as recent, made current, and the editor page shown.
async function openProject(path: string) {
  const project = useProjectStore.getState();
  await project.addRecentProject(path);
  project.setCurrentProjectPath(path);
  useLayoutStore.getState().setCurrentPage('editor');
}

function RecentList() {
  const recentProjects = useProjectStore((s) => s.recentProjects);
  const [hovered, setHovered] = useState<string | null>(null);
  if (recentProjects.length === 0) {
    return (
      <Card
        variant="outlined"
        data-testid="recent-empty"
        sx={{ p: 4, display: 'flex', flexDirection: 'column', alignItems: 'center', gap: 1 }}
      >
        <FolderIcon sx={{ fontSize: 48, opacity: 0.5 }} />
        <Typography>暂无最近项目</Typography>
        <Typography variant="body2" sx={{ color: 'text.secondary' }}>
          点击"打开项目"选择一个文件夹
        </Typography>
      </Card>
    );
  }
  return (
    <Card variant="outlined">
      <List disablePadding data-testid="recent-projects">
        {recentProjects.map((p, i) => (
          <Fragment key={p.path}>
            {i > 0 && <Divider component="li" />}
            <ListItemButton
              data-testid="recent-project"
              onMouseEnter={() => setHovered(p.path)}
              onMouseLeave={() => setHovered((h) => (h === p.path ? null : h))}
              onClick={() => void openProject(p.path)}
              sx={{ gap: 1.5 }}
            >
              <CodeIcon color="primary" />
              <Box sx={{ flex: 1, minWidth: 0 }}>
                <Typography noWrap sx={{ fontWeight: 500, fontSize: '0.875rem' }}>
                  {p.name}
                </Typography>
                <Typography noWrap sx={{ fontSize: '0.75rem', color: 'text.secondary' }}>
                  {p.path}
                </Typography>
              </Box>
              <Typography variant="caption" sx={{ color: 'text.secondary', flexShrink: 0 }}>
                {formatRelativeTime(p.opened_at)}
              </Typography>
              {hovered === p.path && (
                <Tooltip title="从列表中移除">
                  <IconButton
                    size="small"
                    aria-label="从列表中移除"
                    onClick={(e) => {
                      e.stopPropagation();
                      void useProjectStore.getState().removeRecentProject(p.path);
                    }}
                  >
                    <CloseIcon fontSize="small" />
                  </IconButton>
                </Tooltip>
              )}
            </ListItemButton>
          </Fragment>
        ))}
      </List>
    </Card>
  );
}

function ReleaseNotes() {
  const [open, setOpen] = useState(false);
  const notes = (title: string, items: string[], color: string) => (
    <Box sx={{ mt: 1 }}>
      <Typography variant="subtitle2" sx={{ fontWeight: 600 }}>
        {title}
      </Typography>
      {items.map((n) => (
        <Box key={n} sx={{ display: 'flex', alignItems: 'flex-start', gap: 1, mt: 0.5 }}>
          <CheckCircleIcon sx={{ fontSize: 16, color, mt: '2px' }} />
          <Typography variant="body2">{n}</Typography>
        </Box>
      ))}
    </Box>
  );
  return (
    <Card
      variant="outlined"
      sx={(t) => ({
        borderColor: 'primary.main',
        background: `linear-gradient(135deg, ${alpha(t.palette.primary.main, 0.08)} 0%, ${alpha(t.palette.primary.main, 0.02)} 100%)`,
      })}
    >
      <Box
        onClick={() => setOpen((o) => !o)}
        sx={{ display: 'flex', alignItems: 'center', gap: 1, p: 2, cursor: 'pointer' }}
      >
        <NewReleasesIcon color="primary" />
        <Typography sx={{ fontWeight: 600 }}>{VERSION} 更新日志</Typography>
        <Chip label="最新" size="small" color="primary" />
        <Box sx={{ flex: 1 }} />
        <IconButton size="small" aria-label={open ? '收起' : '展开'}>
          {open ? <ExpandLessIcon /> : <ExpandMoreIcon />}
        </IconButton>
      </Box>
      <Collapse in={open}>
        <Box sx={{ px: 2, pb: 2 }}>
          {notes('新功能', RELEASE_NOTES.features, 'success.main')}
          {notes('优化与修复', RELEASE_NOTES.fixes, 'info.main')}
        </Box>
      </Collapse>
    </Card>
  );
}

function AboutCard() {
  const [open, setOpen] = useState(false);
  return (
    <Card variant="outlined">
      <Box sx={{ display: 'flex', alignItems: 'center', gap: 1, p: 2 }}>
        <InfoIcon color="primary" />
        <Typography sx={{ fontWeight: 600, flex: 1 }}>关于项目</Typography>
        <IconButton size="small" aria-label={open ? '收起' : '展开更多'} onClick={() => setOpen((o) => !o)}>
          {open ? <ExpandLessIcon /> : <ExpandMoreIcon />}
        </IconButton>
      </Box>
      <Collapse in={open}>
        <Box sx={{ px: 2, pb: 2 }}>
          <Typography variant="body2" sx={{ color: 'text.secondary' }}>
            岚枢 VexOrinIDE 是为中文关键字编程语言岚枢打造的桌面开发环境：项目管理、代码编辑、语言服务、Git
            与终端集于一处。
          </Typography>
        </Box>
      </Collapse>
    </Card>
  );
}

export function WelcomePage() {
  const recentCount = useProjectStore((s) => s.recentProjects.length);
  const setCurrentPage = useLayoutStore((s) => s.setCurrentPage);

  useEffect(() => {
    void useProjectStore.getState().fetchRecentProjects();
  }, []);

  const pick = async () => {
    const path = await useProjectStore.getState().openFolder();
    if (path) await openProject(path);
  };
  const sideButton = { justifyContent: 'flex-start', color: 'text.secondary' } as const;

  return (
    <Box
      data-testid="welcome-page"
      sx={{
        position: 'relative',
        width: '100%',
        height: '100%',
        display: 'flex',
        bgcolor: 'background.default',
        color: 'text.primary',
      }}
    >
      <Box
        {...{ [DRAG_REGION_ATTR]: '' }}
        sx={{ position: 'absolute', top: 0, left: 0, right: 3 * 46, height: 30, zIndex: 1 }}
      />
      <WindowControls absolute />
      <Box
        sx={{
          width: 320,
          flexShrink: 0,
          bgcolor: 'background.paper',
          borderRight: 1,
          borderColor: 'divider',
          p: 4,
          pt: 6,
          display: 'flex',
          flexDirection: 'column',
          gap: 2,
        }}
      >
        <Box sx={{ display: 'flex', alignItems: 'center', gap: 1.5 }}>
          <Box component="img" src="/RJ.png" alt="VexOrinIDE" sx={{ width: 36, height: 36, objectFit: 'contain' }} />
          <Box>
            <Typography variant="h6" sx={{ fontWeight: 700, color: 'primary.main', lineHeight: 1.2 }}>
              岚枢
            </Typography>
            <Typography variant="body2" sx={{ color: 'text.secondary' }}>
              VexOrinIDE {VERSION}
            </Typography>
          </Box>
        </Box>
        <Button fullWidth variant="contained" startIcon={<CreateNewFolderIcon />} sx={{ justifyContent: 'flex-start' }}>
          新建项目
        </Button>
        <Button
          fullWidth
          variant="outlined"
          startIcon={<FolderOpenIcon />}
          sx={{ justifyContent: 'flex-start' }}
          onClick={() => void pick()}
        >
          打开项目
        </Button>
        <Button fullWidth variant="outlined" startIcon={<AccountTreeIcon />} sx={{ justifyContent: 'flex-start' }}>
          从 Git 克隆
        </Button>
        <Divider />
        <Box sx={{ flex: 1 }} />
        <Box sx={{ display: 'flex', gap: 1 }}>
          <Button size="small" sx={sideButton} onClick={() => setCurrentPage('settings')}>
            设置
          </Button>
          <Button size="small" sx={sideButton} onClick={() => setCurrentPage('docs')}>
            文档
          </Button>
          <Button size="small" sx={sideButton} onClick={() => openSurvey()}>
            问卷反馈
          </Button>
        </Box>
      </Box>
      <Box
        sx={{ flex: 1, minWidth: 0, p: 4, pt: 6, overflow: 'auto', display: 'flex', flexDirection: 'column', gap: 2 }}
      >
        <Box sx={{ display: 'flex', alignItems: 'center', gap: 1 }}>
          <HistoryIcon />
          <Typography sx={{ fontWeight: 700, flex: 1 }}>最近项目</Typography>
          {recentCount > 0 && (
            <Tooltip title="清空全部">
              <IconButton
                size="small"
                aria-label="清空全部"
                onClick={() => void useProjectStore.getState().clearRecentProjects()}
              >
                <DeleteSweepIcon fontSize="small" />
              </IconButton>
            </Tooltip>
          )}
        </Box>
        <RecentList />
        <ReleaseNotes />
        <Card
          variant="outlined"
          onClick={() => openSurvey()}
          sx={{
            p: 2,
            display: 'flex',
            alignItems: 'center',
            gap: 1.5,
            cursor: 'pointer',
            '&:hover': { borderColor: 'primary.main', bgcolor: 'action.hover' },
          }}
        >
          <FeedbackIcon color="primary" />
          <Box sx={{ flex: 1 }}>
            <Typography sx={{ fontWeight: 600 }}>帮助我们改进 VexorinIDE</Typography>
            <Typography variant="body2" sx={{ color: 'text.secondary' }}>
              花一分钟填写问卷，你的反馈对我们非常重要
            </Typography>
          </Box>
          <Typography variant="body2" color="primary">
            填写问卷 →
          </Typography>
        </Card>
        <AboutCard />
        <Card
          variant="outlined"
          sx={{ p: 2, bgcolor: 'warning.light', borderColor: 'warning.main', color: 'warning.contrastText' }}
        >
          <Typography sx={{ fontWeight: 600 }}>⚠️ 当前为测试版</Typography>
          <Typography variant="body2">
            暂不支持构建项目，部分功能无法使用。请使用群内提供的项目文件，通过「打开项目」加载使用。
          </Typography>
        </Card>
      </Box>
    </Box>
  );
}

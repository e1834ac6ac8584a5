import FolderOpenIcon from '@mui/icons-material/FolderOpen';
import HelpOutlineIcon from '@mui/icons-material/MenuBook';
import RateReviewIcon from '@mui/icons-material/RateReview';
import SettingsIcon from '@mui/icons-material/Settings';
import { Box, Button, List, ListItemButton, ListItemText, Typography } from '@mui/material';
import { openExternalUrl, SURVEY_FORM_URL } from '../shell/external';
import { useLayoutStore } from '../shell/layoutStore';
import { WindowControls } from '../shell/WindowControls';
import { DRAG_REGION_ATTR } from '../shell/dragRegion';
import { useProjectStore } from './projectStore';

async function openProject(path: string) {
  const project = useProjectStore.getState();
  await project.addRecentProject(path);
  project.setCurrentProjectPath(path);
  useLayoutStore.getState().setCurrentPage('editor');
}

export function WelcomePage() {
  const recentProjects = useProjectStore((s) => s.recentProjects);
  const openFolder = useProjectStore((s) => s.openFolder);
  const setCurrentPage = useLayoutStore((s) => s.setCurrentPage);
  const pick = async () => {
    const path = await openFolder();
    if (path) await openProject(path);
  };
  const sideButton = { justifyContent: 'flex-start', color: 'text.secondary', px: '12px' } as const;
  return (
    <Box
      data-testid="welcome-page"
      sx={{ position: 'relative', width: '100%', height: '100%', display: 'flex', bgcolor: 'background.default', color: 'text.primary' }}
    >
      <Box {...{ [DRAG_REGION_ATTR]: '' }} sx={{ position: 'absolute', top: 0, left: 0, right: 0, height: 30 }} />
      <WindowControls absolute />
      <Box sx={{ flex: 1, display: 'flex', flexDirection: 'column', justifyContent: 'center', px: '64px', gap: '24px', minWidth: 0 }}>
        <Box sx={{ display: 'flex', alignItems: 'center', gap: '16px' }}>
          <Box component="img" src="/RJ.png" alt="VexOrinIDE" sx={{ width: 56, height: 56, objectFit: 'contain' }} />
          <Box>
            <Typography variant="h4" sx={{ fontWeight: 700, color: 'primary.main' }}>
              岚枢 VexOrinIDE
            </Typography>
            <Typography sx={{ color: 'text.secondary', fontSize: '0.8rem' }}>v1.2.0-alpha</Typography>
          </Box>
        </Box>
        <Box>
          <Button variant="contained" startIcon={<FolderOpenIcon />} onClick={() => void pick()}>
            打开文件夹
          </Button>
        </Box>
        <Box sx={{ maxWidth: 560 }}>
          <Typography sx={{ color: 'text.secondary', fontSize: '0.8rem', mb: '4px' }}>最近项目</Typography>
          {recentProjects.length === 0 ? (
            <Typography sx={{ color: 'text.secondary', fontSize: '0.75rem', opacity: 0.7 }}>暂无最近项目</Typography>
          ) : (
            <List dense disablePadding data-testid="recent-projects">
              {recentProjects.map((p) => (
                <ListItemButton key={p.path} onClick={() => void openProject(p.path)} sx={{ borderRadius: '4px' }}>
                  <ListItemText
                    primary={p.name}
                    secondary={p.path}
                    slotProps={{ secondary: { noWrap: true, sx: { fontSize: '0.7rem' } } }}
                  />
                </ListItemButton>
              ))}
            </List>
          )}
        </Box>
      </Box>
      <Box
        sx={{ width: 200, borderLeft: 1, borderColor: 'divider', display: 'flex', flexDirection: 'column', justifyContent: 'center', gap: '4px', px: '12px' }}
      >
        <Button sx={sideButton} startIcon={<SettingsIcon />} onClick={() => setCurrentPage('settings')}>
          设置
        </Button>
        <Button sx={sideButton} startIcon={<HelpOutlineIcon />} onClick={() => setCurrentPage('docs')}>
          文档
        </Button>
        <Button sx={sideButton} startIcon={<RateReviewIcon />} onClick={() => openExternalUrl(SURVEY_FORM_URL)}>
          问卷反馈
        </Button>
      </Box>
    </Box>
  );
}

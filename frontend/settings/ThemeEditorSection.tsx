import AddIcon from '@mui/icons-material/Add';
import FileDownloadIcon from '@mui/icons-material/FileDownloadOutlined';
import FileUploadIcon from '@mui/icons-material/FileUploadOutlined';
import { Box, Typography } from '@mui/material';
import { useState } from 'react';
import { useLayoutStore, type CustomTheme } from '../base/layoutStore';
import { ActionCard, Column, Group, SectionTitle } from './controls';
import { downloadTextFile, useFilePicker } from './fileTransfer';
import { ThemeCard } from './ThemeCard';
import {
  ALL_THEMES_FILE,
  allThemesFileText,
  copyThemeRecord,
  createThemeRecord,
  importThemes,
  newThemeId,
  themeFileName,
  themeFileText,
  type BaseMode,
} from './themeFiles';

const ids = () => useLayoutStore.getState().customThemes.map((t) => t.id);

// The user's own colour themes: made from a built-in one, edited live, and exchanged as files.
export function ThemeEditorSection() {
  const themes = useLayoutStore((s) => s.customThemes);
  const themeMode = useLayoutStore((s) => s.themeMode);
  const store = useLayoutStore.getState;
  // View state only: gone when the section is left.
  const [openId, setOpenId] = useState<string | null>(null);
  const [message, setMessage] = useState<string | null>(null);

  const addAndOpen = (theme: CustomTheme) => {
    store().addCustomTheme(theme);
    setOpenId(theme.id);
  };
  const create = (mode: BaseMode) => addAndOpen(createThemeRecord(mode, newThemeId(Date.now(), ids())));
  const copy = (source: CustomTheme) => addAndOpen(copyThemeRecord(source, newThemeId(Date.now(), ids())));

  const picker = useFilePicker('.json', (file) => {
    file.text().then(
      (text) => {
        const result = importThemes(text, Date.now(), ids());
        for (const t of result.themes) store().addCustomTheme(t);
        setMessage(result.message);
      },
      // A file that cannot be read changes nothing.
      (err) => console.error('[App] 主题文件读取失败:', err),
    );
  });

  return (
    <Column>
      {picker.input}
      <SectionTitle title="主题编辑器" description="创建和管理自定义主题，个性化你的编辑器配色。" />
      <Box sx={{ display: 'flex', gap: '12px' }}>
        <ActionCard width={140} icon={<AddIcon />} label="基于深色创建" onClick={() => create('dark')} />
        <ActionCard width={140} icon={<AddIcon />} label="基于浅色创建" onClick={() => create('light')} />
      </Box>
      <Box sx={{ display: 'flex', gap: '8px' }}>
        <ActionCard small icon={<FileUploadIcon fontSize="small" />} label="导入主题" onClick={picker.open} />
        {themes.length > 0 && (
          <ActionCard
            small
            icon={<FileDownloadIcon fontSize="small" />}
            label="导出全部"
            onClick={() => downloadTextFile(ALL_THEMES_FILE, allThemesFileText(themes))}
          />
        )}
      </Box>
      {message && (
        <Typography variant="caption" color="error" data-testid="import-message">
          {message}
        </Typography>
      )}
      {themes.length > 0 && (
        <>
          <Group title={`我的主题 (${themes.length})`} />
          {themes.map((t) => (
            <ThemeCard
              key={t.id}
              theme={t}
              applied={themeMode === t.id}
              editing={openId === t.id}
              onApply={() => store().setThemeMode(t.id)}
              onToggleEdit={() => setOpenId(openId === t.id ? null : t.id)}
              onExport={() => downloadTextFile(themeFileName(t.name), themeFileText(t))}
              onCopy={() => copy(t)}
              onDelete={() => {
                store().deleteCustomTheme(t.id);
                if (openId === t.id) setOpenId(null);
              }}
              onChange={(changes) => store().updateCustomTheme(t.id, changes)}
            />
          ))}
        </>
      )}
    </Column>
  );
}

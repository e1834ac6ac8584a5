import AddPhotoAlternateIcon from '@mui/icons-material/AddPhotoAlternateOutlined';
import DeleteOutlineIcon from '@mui/icons-material/DeleteOutlined';
import { Box, Typography } from '@mui/material';
import { useEffect, useState } from 'react';
import {
  announceBackgroundImage,
  clearBackgroundImage,
  loadBackgroundImage,
  saveBackgroundImage,
} from '../base/backgroundImageDb';
import { useLayoutStore } from '../base/layoutStore';
import { ActionCard, Column, SliderRow } from './controls';
import { readAsDataUrl, useFilePicker } from './fileTransfer';

const percent = (v: number) => `${Math.round(v * 100)}%`;

// The window's background picture: chosen from a file, cleared, and its translucency and blur.
export function BackgroundImageSection() {
  const [image, setImage] = useState<string | null>(null);
  const opacity = useLayoutStore((s) => s.appearanceSettings.backgroundOpacity);
  const blur = useLayoutStore((s) => s.appearanceSettings.backgroundBlur);
  const setAppearance = useLayoutStore((s) => s.setAppearanceSettings);

  useEffect(() => {
    let live = true;
    loadBackgroundImage().then(
      (stored) => live && setImage(stored),
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);

  // Shown and announced only once the database holds it; a failure leaves the previous picture.
  const picker = useFilePicker('image/*', (file) => {
    void readAsDataUrl(file)
      .then(async (dataUrl) => {
        await saveBackgroundImage(dataUrl);
        setImage(dataUrl);
        announceBackgroundImage(dataUrl);
      })
      .catch((err) => console.error('[App] 背景图片保存失败:', err));
  });
  const clear = () => {
    clearBackgroundImage().then(
      () => {
        setImage(null);
        announceBackgroundImage(null);
      },
      (err) => console.error('[App] 背景图片清除失败:', err),
    );
  };

  return (
    <Column gap={8}>
      {picker.input}
      <Box sx={{ display: 'flex', gap: '8px' }}>
        <ActionCard small icon={<AddPhotoAlternateIcon fontSize="small" />} label="选择图片" onClick={picker.open} />
        {image && (
          <ActionCard small color="error" icon={<DeleteOutlineIcon fontSize="small" />} label="清除" onClick={clear} />
        )}
      </Box>
      {image && (
        <>
          <Box sx={{ display: 'flex', alignItems: 'center', gap: '12px' }}>
            <Box
              component="img"
              src={image}
              alt="背景预览"
              sx={{ width: 80, height: 50, objectFit: 'cover', borderRadius: '4px', border: 1, borderColor: 'divider' }}
            />
            <Typography variant="caption" color="textSecondary">
              当前背景
            </Typography>
          </Box>
          <SliderRow
            label="透明度"
            heading={`透明度: ${percent(opacity)}`}
            min={0.05}
            max={0.5}
            step={0.05}
            value={opacity}
            format={percent}
            onChange={(v) => setAppearance({ backgroundOpacity: v })}
          />
          <SliderRow
            label="模糊"
            heading={`模糊: ${blur}px`}
            min={0}
            max={20}
            step={1}
            value={blur}
            format={(v) => `${v}px`}
            onChange={(v) => setAppearance({ backgroundBlur: v })}
          />
        </>
      )}
    </Column>
  );
}

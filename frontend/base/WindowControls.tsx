import CloseIcon from '@mui/icons-material/Close';
import CropSquareIcon from '@mui/icons-material/CropSquare';
import FilterNoneIcon from '@mui/icons-material/FilterNone';
import RemoveIcon from '@mui/icons-material/Remove';
import { Box, ButtonBase } from '@mui/material';
import { useEffect } from 'react';
import { create } from 'zustand';
import { appWindow, type UnlistenFn } from './host';

// The window's maximised state as the host last reported it.
interface WindowState {
  maximized: boolean;
  refresh(): void;
  minimize(): void;
  toggleMaximize(): void;
  close(): void;
}

export const useWindowStore = create<WindowState>()((set) => ({
  maximized: false,
  refresh: () => {
    appWindow.isMaximized().then(
      (maximized) => set({ maximized: maximized === true }),
      () => {},
    );
  },
  minimize: () => void appWindow.minimize().catch(() => {}),
  toggleMaximize: () => void appWindow.toggleMaximize().catch(() => {}),
  close: () => void appWindow.close().catch(() => {}),
}));

function useMaximizedTracking() {
  const refresh = useWindowStore((s) => s.refresh);
  useEffect(() => {
    let unlisten: UnlistenFn | null = null;
    let gone = false;
    refresh();
    appWindow
      .onResized(() => refresh())
      .then((fn) => {
        if (gone) fn();
        else unlisten = fn;
      })
      .catch(() => {});
    return () => {
      gone = true;
      unlisten?.();
    };
  }, [refresh]);
}

const buttonSx = {
  width: 46,
  height: 30,
  borderRadius: 0,
  color: 'text.secondary',
  '&:hover': { bgcolor: 'action.hover', color: 'text.primary' },
} as const;

export function WindowControls({ absolute = false }: { absolute?: boolean }) {
  useMaximizedTracking();
  const { maximized, minimize, toggleMaximize, close } = useWindowStore();
  return (
    <Box
      data-testid="window-controls"
      sx={
        absolute
          ? { position: 'absolute', top: 0, right: 0, zIndex: 10, display: 'flex' }
          : { display: 'flex', ml: '4px' }
      }
    >
      <ButtonBase disableRipple aria-label="最小化" sx={buttonSx} onClick={minimize}>
        <RemoveIcon sx={{ fontSize: 18 }} />
      </ButtonBase>
      <ButtonBase disableRipple aria-label={maximized ? '还原' : '最大化'} sx={buttonSx} onClick={toggleMaximize}>
        {maximized ? <FilterNoneIcon sx={{ fontSize: 14 }} /> : <CropSquareIcon sx={{ fontSize: 16 }} />}
      </ButtonBase>
      <ButtonBase
        disableRipple
        aria-label="关闭"
        sx={{ ...buttonSx, '&:hover': { bgcolor: '#e81123', color: '#ffffff' } }}
        onClick={close}
      >
        <CloseIcon sx={{ fontSize: 18 }} />
      </ButtonBase>
    </Box>
  );
}

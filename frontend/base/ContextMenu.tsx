import { Divider, ListItemIcon, ListItemText, Menu, MenuItem, Typography } from '@mui/material';
import { useTheme } from '@mui/material/styles';
import {
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type MouseEvent,
  type ReactElement,
  type ReactNode,
} from 'react';
import { glassItemSx, glassPaperSx } from './glass';

export interface ContextMenuItem {
  id: string;
  label: string;
  icon?: ReactNode;
  shortcut?: string;
  disabled?: boolean;
  dividerAfter?: boolean;
  // Drawn in the error colour: the item throws work away.
  danger?: boolean;
}

const dangerItemSx = {
  ...glassItemSx,
  color: 'error.main',
  '& .MuiListItemIcon-root': { ...glassItemSx['& .MuiListItemIcon-root'], color: 'error.main' },
};

export interface MenuPosition {
  mouseX: number;
  mouseY: number;
}

interface CommonProps {
  items: ContextMenuItem[];
  onAction(id: string): void;
  minWidth?: number;
}
type ControlledProps = CommonProps & { position: MenuPosition | null; onClose(): void; children?: never };
type SelfProps = CommonProps & {
  position?: undefined;
  onClose?: undefined;
  children(onContextMenu: (e: MouseEvent) => void): ReactElement;
};

// The page's one right-click menu. Controlled when the owner passes a position or onClose; otherwise it keeps the
// position itself and hands its children the handler that opens it.
export function ContextMenu(props: ControlledProps | SelfProps) {
  const controlled = props.position !== undefined || props.onClose !== undefined;
  const [ownPosition, setOwnPosition] = useState<MenuPosition | null>(null);
  const position = controlled ? (props.position ?? null) : ownPosition;
  const dark = useTheme().palette.mode === 'dark';
  const open = position !== null;

  // The focus goes back to where it was when the menu opened as soon as the menu closes, before a chosen entry
  // acts. The menu's own focus trap would give it back only after the entry, at a moment that races with the
  // entry's own focus (the editor's rename box takes it a few promises later): the box could lose it, and the
  // typed name land in the element the menu was opened over. So the trap neither holds nor gives back focus.
  const opener = useRef<HTMLElement | null>(null);
  useLayoutEffect(() => {
    if (open) opener.current = document.activeElement as HTMLElement | null;
  }, [open]);
  const close = () => {
    opener.current?.focus?.();
    opener.current = null;
    if (controlled) props.onClose?.();
    else setOwnPosition(null);
  };

  useEffect(() => {
    if (!open) return;
    const onBlur = () => close();
    window.addEventListener('blur', onBlur);
    return () => window.removeEventListener('blur', onBlur);
  }, [open, controlled, props]);

  const onContextMenu = (e: MouseEvent) => {
    e.preventDefault();
    e.stopPropagation();
    setOwnPosition({ mouseX: e.clientX, mouseY: e.clientY });
  };

  return (
    <>
      {!controlled && (props as SelfProps).children(onContextMenu)}
      <Menu
        open={open}
        onClose={close}
        disableRestoreFocus
        disableEnforceFocus
        anchorReference="anchorPosition"
        anchorPosition={position ? { top: position.mouseY, left: position.mouseX } : undefined}
        slotProps={{
          paper: {
            sx: { ...glassPaperSx(dark), minWidth: props.minWidth ?? 160 },
            'data-testid': 'context-menu',
          } as object,
        }}
      >
        {props.items.flatMap((item) => {
          const entry = (
            <MenuItem
              key={item.id}
              sx={item.danger ? dangerItemSx : glassItemSx}
              disabled={item.disabled}
              onClick={() => {
                if (item.disabled) return;
                close();
                props.onAction(item.id);
              }}
            >
              {item.icon && <ListItemIcon>{item.icon}</ListItemIcon>}
              <ListItemText>{item.label}</ListItemText>
              {item.shortcut && (
                <Typography
                  variant="caption"
                  sx={{ fontSize: '0.65rem', color: 'text.secondary', fontFamily: 'monospace', ml: '8px' }}
                >
                  {item.shortcut}
                </Typography>
              )}
            </MenuItem>
          );
          return item.dividerAfter
            ? [entry, <Divider key={`${item.id}--divider`} sx={{ my: '2px !important' }} />]
            : [entry];
        })}
      </Menu>
    </>
  );
}

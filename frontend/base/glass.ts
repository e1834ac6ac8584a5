// The one glass look shared by the page's menus.
export function glassPaperSx(dark: boolean) {
  return {
    backdropFilter: 'blur(20px)',
    WebkitBackdropFilter: 'blur(20px)',
    backgroundColor: dark ? 'rgba(30, 30, 30, 0.92)' : 'rgba(255, 255, 255, 0.92)',
    backgroundImage: 'none',
    boxShadow: dark ? '0 8px 32px rgba(0,0,0,0.5)' : '0 8px 32px rgba(0,0,0,0.15)',
    border: 1,
    borderColor: 'divider',
  } as const;
}

export const glassItemSx = {
  py: '2px',
  px: '6px',
  fontSize: '0.75rem',
  minHeight: 28,
  '& .MuiListItemIcon-root': { minWidth: 24 },
  '& .MuiListItemText-primary': { fontSize: '0.75rem' },
  '& .MuiSvgIcon-root': { fontSize: 16 },
} as const;

// The icon of an outline element's kind, as the breadcrumbs show it.
import CodeIcon from '@mui/icons-material/Code';
import EditIcon from '@mui/icons-material/Edit';
import EventIcon from '@mui/icons-material/Event';
import FunctionsIcon from '@mui/icons-material/Functions';
import TuneIcon from '@mui/icons-material/Tune';
import VisibilityIcon from '@mui/icons-material/Visibility';
import { Box } from '@mui/material';
import type { ReactNode } from 'react';

const picture = (src: string, alt: string, size: number) => (
  <Box component="img" src={src} alt={alt} sx={{ width: size, height: size, objectFit: 'contain', flexShrink: 0 }} />
);

export function symbolIcon(kind: number, size = 14): ReactNode {
  const glyph = { fontSize: size, flexShrink: 0 };
  switch (kind) {
    case 1:
      return picture('/Rg.png', '类', size);
    case 2:
      return picture('/var-icon.svg', '变量', size);
    case 3:
      return <FunctionsIcon sx={{ ...glyph, color: '#dcdcaa' }} />;
    case 4:
      return <VisibilityIcon sx={{ ...glyph, color: '#dcdcaa' }} />;
    case 5:
      return <EditIcon sx={{ ...glyph, color: '#dcdcaa' }} />;
    case 6:
    case 7:
      return <EventIcon sx={{ ...glyph, color: '#c586c0' }} />;
    case 8:
      return picture('/var-icon.svg', '参数', size);
    case 9:
      return <TuneIcon sx={{ ...glyph, color: '#d7ba7d' }} />;
    default:
      return <CodeIcon sx={{ ...glyph, color: 'text.primary' }} />;
  }
}

// How a status word looks: its letter, colour and icon. A word not listed looks like "modified".
import AddCircleIcon from '@mui/icons-material/AddCircleOutlineOutlined';
import EditIcon from '@mui/icons-material/EditOutlined';
import FiberNewIcon from '@mui/icons-material/FiberNewOutlined';
import RemoveCircleIcon from '@mui/icons-material/RemoveCircleOutlineOutlined';
import WarningIcon from '@mui/icons-material/WarningAmberOutlined';
import { Typography } from '@mui/material';
import type SvgIcon from '@mui/material/SvgIcon';

type SvgIconComponent = typeof SvgIcon;

export interface StatusLook {
  letter: string;
  color: string;
  Icon: SvgIconComponent;
}

const LOOKS: Record<string, StatusLook> = {
  modified: { letter: 'M', color: '#e2b93d', Icon: EditIcon },
  added: { letter: 'A', color: '#73c991', Icon: AddCircleIcon },
  deleted: { letter: 'D', color: '#f44747', Icon: RemoveCircleIcon },
  untracked: { letter: 'U', color: '#73c991', Icon: FiberNewIcon },
  conflicted: { letter: 'C', color: '#f44747', Icon: WarningIcon },
};

export function statusLook(status: string): StatusLook {
  return Object.hasOwn(LOOKS, status) ? LOOKS[status] : LOOKS.modified;
}

export const ADDED_COLOR = '#73c991';
export const DELETED_COLOR = '#f44747';

export function StatusLetter({ look }: { look: StatusLook }) {
  return (
    <Typography
      data-testid="git-status-letter"
      sx={{ fontSize: 12, fontWeight: 600, color: look.color, width: 12, textAlign: 'center', flexShrink: 0 }}
    >
      {look.letter}
    </Typography>
  );
}

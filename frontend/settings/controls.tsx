// The pieces every settings section is built from, so that all sections look and behave alike: every control
// writes its value the moment it changes; there is no apply step anywhere.
import {
  Box,
  ButtonBase,
  Divider,
  FormControl,
  InputLabel,
  MenuItem,
  Paper,
  Select,
  Slider,
  Switch,
  TextField,
  Typography,
} from '@mui/material';
import { alpha } from '@mui/material/styles';
import type { ReactNode } from 'react';

export function SectionTitle({ title, description }: { title: string; description?: string }) {
  return (
    <Box>
      <Typography variant="h6" sx={{ fontWeight: 600 }}>
        {title}
      </Typography>
      {description && (
        <Typography variant="body2" color="textSecondary">
          {description}
        </Typography>
      )}
    </Box>
  );
}

export function GroupTitle({ children }: { children: ReactNode }) {
  return (
    <Typography variant="subtitle2" color="primary" sx={{ fontWeight: 600 }}>
      {children}
    </Typography>
  );
}

// A group boundary: the divider, then the group's subtitle when it has one.
export function Group({ title }: { title?: string }) {
  return (
    <>
      <Divider />
      {title && <GroupTitle>{title}</GroupTitle>}
    </>
  );
}

// The items of a section, one column.
export function Column({ gap = 12, children }: { gap?: number; children: ReactNode }) {
  return <Box sx={{ display: 'flex', flexDirection: 'column', gap: `${gap}px`, minWidth: 0 }}>{children}</Box>;
}

// A control that does not apply at the moment: still shown with its value, but it cannot be used.
export function Dimmed({ when, children }: { when: boolean; children: ReactNode }) {
  return (
    <Box sx={when ? { opacity: 0.4, pointerEvents: 'none' } : undefined} aria-disabled={when || undefined}>
      {children}
    </Box>
  );
}

export function SwitchRow(props: {
  label: string;
  caption?: string;
  checked: boolean;
  onChange(value: boolean): void;
}) {
  return (
    <Box sx={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', gap: '12px', maxWidth: 400 }}>
      <Box sx={{ minWidth: 0 }}>
        <Typography variant="body2">{props.label}</Typography>
        {props.caption && (
          <Typography variant="caption" color="textSecondary">
            {props.caption}
          </Typography>
        )}
      </Box>
      <Switch
        checked={props.checked}
        onChange={(e) => props.onChange(e.target.checked)}
        slotProps={{ input: { 'aria-label': props.label } }}
      />
    </Box>
  );
}

// A slider under its label; it writes on every movement and shows its value while hovered or dragged.
export function SliderRow(props: {
  label: string;
  min: number;
  max: number;
  step: number;
  value: number;
  ticks?: boolean;
  // Labelled marks, in place of plain ticks.
  marks?: Array<{ value: number; label: string }>;
  format(value: number): string;
  onChange(value: number): void;
  // A line shown instead of the plain label (for a label that carries the value).
  heading?: string;
}) {
  return (
    <Box sx={{ maxWidth: 300 }}>
      <Typography variant="body2">{props.heading ?? props.label}</Typography>
      <Slider
        size="small"
        min={props.min}
        max={props.max}
        step={props.step}
        marks={props.marks ?? props.ticks ?? false}
        value={props.value}
        valueLabelDisplay="auto"
        valueLabelFormat={props.format}
        onChange={(_e, v) => props.onChange(v as number)}
        aria-label={props.label}
      />
    </Box>
  );
}

// A small outlined text field with its grey hint line; every keystroke is stored as typed.
export function TextFieldRow(props: { label: string; hint: string; value: string; onChange(value: string): void }) {
  return (
    <TextField
      size="small"
      label={props.label}
      helperText={props.hint}
      value={props.value}
      onChange={(e) => props.onChange(e.target.value)}
      sx={{ maxWidth: 300 }}
      fullWidth
    />
  );
}

export interface SelectOption {
  value: string;
  label: ReactNode;
  // A divider before this option.
  dividerBefore?: boolean;
}

// A small outlined drop-down whose floating label is its caption.
export function SelectBox(props: {
  label: string;
  value: string;
  options: SelectOption[];
  onChange(value: string): void;
  maxWidth?: number;
  testId?: string;
  disabled?: boolean;
}) {
  const id = `select-${props.testId ?? props.label}`;
  const items: ReactNode[] = [];
  for (const o of props.options) {
    if (o.dividerBefore) items.push(<Divider key={`divider-${o.value}`} />);
    items.push(
      <MenuItem key={o.value} value={o.value}>
        {o.label}
      </MenuItem>,
    );
  }
  // A value that none of the options has shows no option chosen.
  const known = props.options.some((o) => o.value === props.value);
  return (
    <FormControl size="small" sx={{ maxWidth: props.maxWidth ?? 300 }} fullWidth disabled={props.disabled}>
      <InputLabel id={id}>{props.label}</InputLabel>
      <Select
        labelId={id}
        label={props.label}
        value={known ? props.value : ''}
        onChange={(e) => props.onChange(String(e.target.value))}
        data-testid={props.testId}
      >
        {items}
      </Select>
    </FormControl>
  );
}

export function HintBox({ children }: { children: string }) {
  return (
    <Paper
      variant="outlined"
      sx={(theme) => ({ maxWidth: 400, p: '12px', bgcolor: alpha(theme.palette.primary.main, 0.06) })}
    >
      <Typography variant="caption" color="textSecondary" component="p">
        {children}
      </Typography>
    </Paper>
  );
}

// A clickable card with an icon above its caption.
export function ActionCard(props: {
  icon: ReactNode;
  label: string;
  onClick(): void;
  width?: number;
  color?: 'primary' | 'error';
  small?: boolean;
}) {
  const color = props.color ?? 'primary';
  return (
    <Paper
      variant="outlined"
      component={ButtonBase}
      onClick={props.onClick}
      sx={{
        width: props.width,
        display: 'flex',
        flexDirection: props.small ? 'row' : 'column',
        alignItems: 'center',
        justifyContent: 'center',
        gap: props.small ? '6px' : '4px',
        p: props.small ? '6px 12px' : '16px 12px',
        color: color === 'error' ? 'error.main' : 'text.primary',
        '& .MuiSvgIcon-root': { color: `${color}.main` },
        '&:hover': { borderColor: `${color}.main` },
      }}
    >
      {props.icon}
      <Typography variant={props.small ? 'body2' : 'caption'} component="span">
        {props.label}
      </Typography>
    </Paper>
  );
}

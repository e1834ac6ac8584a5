// The right sidebar's help: quick start, the shortcut reference, the feature guide and the credits.
import ChevronRightIcon from '@mui/icons-material/ChevronRight';
import ExpandMoreIcon from '@mui/icons-material/ExpandMore';
import InfoIcon from '@mui/icons-material/InfoOutlined';
import KeyboardIcon from '@mui/icons-material/KeyboardOutlined';
import OpenInNewIcon from '@mui/icons-material/OpenInNew';
import RocketLaunchIcon from '@mui/icons-material/RocketLaunchOutlined';
import SettingsIcon from '@mui/icons-material/SettingsOutlined';
import { Box, ButtonBase, Chip, Collapse, Divider, Link, Tooltip, Typography } from '@mui/material';
import { Fragment, useState, type ReactElement, type ReactNode } from 'react';
import { useLayoutStore } from '../base/layoutStore';
import { PRODUCT_LINE, PRODUCT_NAME, QuickHelpCredits } from './Credits';
import { SOURCE_EXTENSION } from './docContent';
import { KeyCaps } from './KeyCaps';
import { featureGuideCards, quickStartSteps, shortcutGroups } from './quickHelpData';

type SectionKey = 'quickstart' | 'shortcuts' | 'guide' | 'about';

const chevron = (open: boolean, size: number) =>
  open ? <ExpandMoreIcon sx={{ fontSize: size }} /> : <ChevronRightIcon sx={{ fontSize: size }} />;

const slot = (width: number, child: ReactNode) => (
  <Box sx={{ width, flexShrink: 0, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>{child}</Box>
);

// A clickable row that opens and closes what follows it: a section, a shortcut group or a guide card.
function ToggleRow({
  open,
  onClick,
  chevronSize = 14,
  chevronSlot = 20,
  spacing,
  children,
}: {
  open: boolean;
  onClick(): void;
  chevronSize?: number;
  chevronSlot?: number;
  spacing: { pl: string; pr: string; py: string; minHeight?: number };
  children: ReactNode;
}) {
  return (
    <ButtonBase
      onClick={onClick}
      aria-expanded={open}
      sx={{ width: '100%', justifyContent: 'flex-start', ...spacing, '&:hover': { bgcolor: 'action.hover' } }}
    >
      {slot(chevronSlot, chevron(open, chevronSize))}
      {children}
    </ButtonBase>
  );
}

export function QuickHelpSectionHeader({
  title,
  icon,
  open,
  onClick,
}: {
  title: string;
  icon: ReactNode;
  open: boolean;
  onClick(): void;
}) {
  return (
    <ToggleRow
      open={open}
      onClick={onClick}
      chevronSize={16}
      chevronSlot={24}
      spacing={{ pl: '6px', pr: '6px', py: '3px' }}
    >
      {slot(28, icon)}
      <Typography sx={{ fontSize: '0.8125rem', fontWeight: 600 }}>{title}</Typography>
    </ToggleRow>
  );
}

function QuickStart() {
  return (
    <Box sx={{ px: '8px', pb: '6px' }}>
      <Box sx={{ display: 'flex', flexDirection: 'column', gap: '3px' }}>
        {quickStartSteps.map((s) => (
          <Box key={s.step} sx={{ display: 'flex', alignItems: 'flex-start', gap: '6px' }}>
            <Chip
              label={s.step}
              color="primary"
              size="small"
              sx={{
                width: 18,
                height: 18,
                flexShrink: 0,
                fontSize: '0.65rem',
                fontWeight: 700,
                '& .MuiChip-label': { px: 0 },
              }}
            />
            <Typography sx={{ fontSize: '0.75rem', lineHeight: 1.5, color: 'text.primary' }}>{s.text}</Typography>
          </Box>
        ))}
      </Box>
      <Box
        sx={{ mt: '4px', p: '4px', borderRadius: '4px', bgcolor: 'action.hover', border: 1, borderColor: 'divider' }}
      >
        <Typography variant="caption" component="div" sx={{ color: 'text.secondary', lineHeight: 1.5 }}>
          💡 创建 <code>{SOURCE_EXTENSION}</code> 文件即可体验 VexOrin 中文编程，IDE 会自动启动编译器并提供智能提示。
        </Typography>
      </Box>
    </Box>
  );
}

function Shortcuts({
  openGroups,
  toggle,
  customise,
}: {
  openGroups: Set<string>;
  toggle(title: string): void;
  customise(): void;
}) {
  return (
    <Box sx={{ pb: '6px' }}>
      {shortcutGroups.map((g) => {
        const open = openGroups.has(g.title);
        return (
          <Fragment key={g.title}>
            <ToggleRow
              open={open}
              onClick={() => toggle(g.title)}
              spacing={{ pl: '12px', pr: '6px', py: '1px', minHeight: 28 }}
            >
              <Typography sx={{ fontSize: '0.75rem', fontWeight: 500 }}>{g.title}</Typography>
            </ToggleRow>
            {open &&
              g.items.map((item) => (
                <Box
                  key={item.keys}
                  data-testid="shortcut-row"
                  sx={{
                    minHeight: 26,
                    pl: '22px',
                    pr: '6px',
                    display: 'flex',
                    alignItems: 'center',
                    '&:hover': { bgcolor: 'action.hover' },
                  }}
                >
                  <Typography sx={{ fontSize: '0.7rem', color: 'text.secondary', flexShrink: 0, mr: '4px' }}>
                    {item.label}
                  </Typography>
                  <Box sx={{ ml: 'auto' }}>
                    <KeyCaps keys={item.keys} />
                  </Box>
                </Box>
              ))}
          </Fragment>
        );
      })}
      <Link
        component="button"
        variant="caption"
        underline="hover"
        onClick={customise}
        sx={{ fontSize: '0.7rem', color: 'primary.main', cursor: 'pointer', px: '12px', pt: '4px' }}
      >
        在设置中自定义快捷键 →
      </Link>
    </Box>
  );
}

function Guide({ openCards, toggle }: { openCards: Set<string>; toggle(title: string): void }) {
  return (
    <Box sx={{ pb: '6px' }}>
      {featureGuideCards.map((card) => {
        const open = openCards.has(card.title);
        return (
          <Fragment key={card.title}>
            <ToggleRow
              open={open}
              onClick={() => toggle(card.title)}
              spacing={{ pl: '10px', pr: '6px', py: '2px', minHeight: 30 }}
            >
              {slot(26, card.icon)}
              <Typography sx={{ fontSize: '0.75rem', fontWeight: 500 }}>{card.title}</Typography>
            </ToggleRow>
            {open && (
              <Typography
                sx={{ fontSize: '0.7rem', color: 'text.secondary', lineHeight: 1.6, pl: '28px', pr: '6px', pb: '4px' }}
              >
                {card.content}
              </Typography>
            )}
          </Fragment>
        );
      })}
    </Box>
  );
}

function toggled(set: Set<string>, key: string): Set<string> {
  const next = new Set(set);
  if (!next.delete(key)) next.add(key);
  return next;
}

const sections: { key: SectionKey; title: string; icon: ReactNode }[] = [
  { key: 'quickstart', title: '快速入门', icon: <RocketLaunchIcon sx={{ fontSize: 16 }} color="primary" /> },
  { key: 'shortcuts', title: '快捷键参考', icon: <KeyboardIcon sx={{ fontSize: 16 }} color="secondary" /> },
  { key: 'guide', title: '功能指南', icon: <InfoIcon sx={{ fontSize: 16 }} color="info" /> },
  { key: 'about', title: '关于项目', icon: <InfoIcon sx={{ fontSize: 16 }} color="warning" /> },
];

function FooterChip({
  label,
  tooltip,
  icon,
  onClick,
}: {
  label: string;
  tooltip: string;
  icon: ReactElement;
  onClick(): void;
}) {
  return (
    <Tooltip title={tooltip}>
      <Chip
        label={label}
        icon={icon}
        size="small"
        variant="outlined"
        clickable
        onClick={onClick}
        sx={{ height: 24, fontSize: '0.7rem', cursor: 'pointer' }}
      />
    </Tooltip>
  );
}

export function QuickHelpPanel() {
  const setCurrentPage = useLayoutStore((s) => s.setCurrentPage);
  // The open groups and cards belong to the panel, so a section closed and opened again shows them as they were.
  const [open, setOpen] = useState<Record<SectionKey, boolean>>({
    quickstart: true,
    shortcuts: false,
    guide: false,
    about: false,
  });
  const [openGroups, setOpenGroups] = useState<Set<string>>(new Set());
  const [openCards, setOpenCards] = useState<Set<string>>(new Set());
  const bodies: Record<SectionKey, () => ReactNode> = {
    quickstart: () => <QuickStart />,
    shortcuts: () => (
      <Shortcuts
        openGroups={openGroups}
        toggle={(t) => setOpenGroups((s) => toggled(s, t))}
        customise={() => setCurrentPage('settings')}
      />
    ),
    guide: () => <Guide openCards={openCards} toggle={(t) => setOpenCards((s) => toggled(s, t))} />,
    about: () => <QuickHelpCredits />,
  };

  return (
    <Box data-testid="quick-help-panel" sx={{ height: '100%', display: 'flex', flexDirection: 'column' }}>
      <Box
        sx={{
          px: '8px',
          py: '6px',
          display: 'flex',
          alignItems: 'center',
          gap: '6px',
          borderBottom: 1,
          borderColor: 'divider',
        }}
      >
        <Box component="img" src="/RJ.png" alt="VexOrinIDE" sx={{ width: 28, height: 28, objectFit: 'contain' }} />
        <Box>
          <Typography variant="subtitle2" sx={{ fontWeight: 700, color: 'primary.main', lineHeight: 1.2 }}>
            {PRODUCT_NAME}
          </Typography>
          <Typography variant="caption" component="div" sx={{ fontSize: '0.65rem', color: 'text.secondary' }}>
            {PRODUCT_LINE}
          </Typography>
        </Box>
      </Box>
      <Box sx={{ flex: 1, minHeight: 0, overflow: 'auto' }}>
        {sections.map((s, i) => (
          <Fragment key={s.key}>
            {i > 0 && <Divider />}
            <QuickHelpSectionHeader
              title={s.title}
              icon={s.icon}
              open={open[s.key]}
              onClick={() => setOpen((o) => ({ ...o, [s.key]: !o[s.key] }))}
            />
            <Collapse in={open[s.key]} timeout="auto" unmountOnExit>
              {bodies[s.key]()}
            </Collapse>
          </Fragment>
        ))}
      </Box>
      <Box
        sx={{
          borderTop: 1,
          borderColor: 'divider',
          px: '6px',
          py: '4px',
          display: 'flex',
          flexWrap: 'wrap',
          gap: '2px',
        }}
      >
        <FooterChip
          label="设置"
          tooltip="打开设置"
          icon={<SettingsIcon sx={{ fontSize: 14 }} />}
          onClick={() => setCurrentPage('settings')}
        />
        <FooterChip
          label="文档"
          tooltip="查看完整文档"
          icon={<OpenInNewIcon sx={{ fontSize: 14 }} />}
          onClick={() => setCurrentPage('docs')}
        />
      </Box>
    </Box>
  );
}

// The section "Agent 权限": agent mode on or off and what the agent may do — run mode, each tool's switch and
// confirmation, path rules, limits, blocked extensions and leaving the project folder. Every change is written
// to the agent store at once.
import AddIcon from '@mui/icons-material/Add';
import BoltIcon from '@mui/icons-material/Bolt';
import CreateNewFolderIcon from '@mui/icons-material/CreateNewFolderOutlined';
import DeleteIcon from '@mui/icons-material/DeleteOutlined';
import DescriptionIcon from '@mui/icons-material/DescriptionOutlined';
import DriveFileRenameIcon from '@mui/icons-material/DriveFileRenameOutline';
import EditIcon from '@mui/icons-material/EditOutlined';
import ExpandLessIcon from '@mui/icons-material/ExpandLess';
import ExpandMoreIcon from '@mui/icons-material/ExpandMore';
import FolderIcon from '@mui/icons-material/FolderOutlined';
import LockIcon from '@mui/icons-material/LockOutlined';
import NoteAddIcon from '@mui/icons-material/NoteAddOutlined';
import ShieldIcon from '@mui/icons-material/ShieldOutlined';
import TerminalIcon from '@mui/icons-material/Terminal';
import WarningIcon from '@mui/icons-material/WarningAmber';
import {
  Box,
  ButtonBase,
  Chip,
  Divider,
  FormControlLabel,
  IconButton,
  MenuItem,
  Paper,
  Select,
  Switch,
  TextField,
  Tooltip,
  Typography,
} from '@mui/material';
import { useState, type ReactNode } from 'react';
import { useAgentStore, type AgentMode, type PathRule } from '../ai/agentStore';
import { Column, SliderRow } from './controls';

const CARD_WIDTH = 500;

const PERMISSION_NOTE =
  '提示：建议使用「监督模式」，所有文件操作需要你逐步确认后才会执行。 路径规则中 deny（禁止）优先于 allow（允许）。 ' +
  '所有配置存储在本地，不会上传到任何服务器。';
const KIB = 1024;
// The size slider moves in steps of this many KiB.
export const SIZE_STEP_KIB = 32;

type IconColor = 'info' | 'success' | 'primary' | 'error' | 'warning' | 'secondary' | 'action';

const toolIcons: Record<string, { icon: typeof DescriptionIcon; color: IconColor | 'text.secondary' }> = {
  read_file: { icon: DescriptionIcon, color: 'info' },
  create_file: { icon: NoteAddIcon, color: 'success' },
  edit_file: { icon: EditIcon, color: 'primary' },
  delete_file: { icon: DeleteIcon, color: 'error' },
  create_directory: { icon: CreateNewFolderIcon, color: 'warning' },
  rename_path: { icon: DriveFileRenameIcon, color: 'secondary' },
  run_terminal: { icon: TerminalIcon, color: 'text.secondary' },
};

function ToolIcon({ tool }: { tool: string }) {
  const entry = toolIcons[tool];
  if (!entry) return <Box sx={{ width: 20 }} />;
  const Icon = entry.icon;
  const color = entry.color === 'text.secondary' ? 'text.secondary' : `${entry.color}.main`;
  return <Icon sx={{ fontSize: 20, color }} />;
}

// The size label: the stored limit in KB, to the nearest whole number.
export const sizeLabel = (bytes: number) => `最大文件大小: ${Math.round(bytes / KIB)} KB`;

// A slider value as stored: always a whole number of steps.
export const sizeFromSlider = (kib: number) => Math.max(1, Math.round(kib / SIZE_STEP_KIB)) * SIZE_STEP_KIB * KIB;

function Foldable({
  label,
  icon,
  open,
  onToggle,
  testId,
}: {
  label: string;
  icon?: ReactNode;
  open: boolean;
  onToggle(): void;
  testId: string;
}) {
  return (
    <ButtonBase
      onClick={onToggle}
      aria-expanded={open}
      data-testid={testId}
      sx={{ justifyContent: 'flex-start', gap: '6px', py: '4px', borderRadius: '4px' }}
    >
      {icon}
      <Typography variant="subtitle2" sx={{ fontWeight: 600 }}>
        {label}
      </Typography>
      {open ? <ExpandLessIcon fontSize="small" /> : <ExpandMoreIcon fontSize="small" />}
    </ButtonBase>
  );
}

function ToolRows() {
  const permissions = useAgentStore((s) => s.permissionConfig.permissions);
  const { updatePermission } = useAgentStore.getState();
  return (
    <>
      <Typography variant="subtitle2" sx={{ fontWeight: 600 }}>
        工具权限
      </Typography>
      {permissions.map((p) => (
        <Box key={p.tool} data-testid={`tool-row-${p.tool}`} sx={{ display: 'flex', alignItems: 'center', gap: '8px' }}>
          <ToolIcon tool={p.tool} />
          <Box sx={{ flex: 1, minWidth: 0 }}>
            <Typography variant="body2">{p.label}</Typography>
            <Typography variant="caption" color="textDisabled" component="div">
              {p.description}
            </Typography>
          </Box>
          <Tooltip title={p.requireConfirm ? '需要确认' : '自动执行'}>
            <Chip
              size="small"
              variant="outlined"
              color={p.requireConfirm ? 'warning' : 'success'}
              label={p.requireConfirm ? '确认' : '自动'}
              onClick={() => updatePermission(p.tool, { requireConfirm: !p.requireConfirm })}
              sx={{ height: 20, fontSize: '0.7rem' }}
            />
          </Tooltip>
          <Switch
            size="small"
            checked={p.enabled}
            onChange={(e) => updatePermission(p.tool, { enabled: e.target.checked })}
            slotProps={{ input: { 'aria-label': p.label } }}
          />
        </Box>
      ))}
    </>
  );
}

function PathRules() {
  const rules = useAgentStore((s) => s.permissionConfig.pathRules);
  const { addPathRule, removePathRule } = useAgentStore.getState();
  const [open, setOpen] = useState(false);
  const [mode, setMode] = useState<PathRule['mode']>('deny');
  const [pattern, setPattern] = useState('');
  const add = () => {
    if (pattern.trim() === '') return;
    addPathRule({
      pattern: pattern.trim(),
      mode,
      description: `${mode === 'deny' ? '禁止操作 ' : '允许操作 '}${pattern}`,
    });
    setPattern('');
  };
  return (
    <>
      <Foldable
        label={`路径规则 (${rules.length})`}
        icon={<FolderIcon fontSize="small" />}
        open={open}
        onToggle={() => setOpen(!open)}
        testId="path-rules-toggle"
      />
      {open && (
        <Box sx={{ display: 'flex', flexDirection: 'column', gap: '6px' }} data-testid="path-rules">
          {rules.map((r) => (
            <Box key={r.id} data-testid="path-rule" sx={{ display: 'flex', alignItems: 'center', gap: '8px' }}>
              <Chip
                size="small"
                color={r.mode === 'deny' ? 'error' : 'success'}
                label={r.mode === 'deny' ? '禁止' : '允许'}
                sx={{ height: 20, fontSize: '0.7rem' }}
              />
              <Typography variant="body2" sx={{ flex: 1, minWidth: 0, fontFamily: 'monospace' }} noWrap>
                {r.pattern}
              </Typography>
              <Tooltip title={r.description}>
                <IconButton size="small" aria-label={`删除规则 ${r.pattern}`} onClick={() => removePathRule(r.id)}>
                  <DeleteIcon fontSize="small" />
                </IconButton>
              </Tooltip>
            </Box>
          ))}
          <Box sx={{ display: 'flex', alignItems: 'center', gap: '8px' }}>
            <Select
              size="small"
              value={mode}
              onChange={(e) => setMode(e.target.value as PathRule['mode'])}
              inputProps={{ 'aria-label': '规则类型' }}
              sx={{ minWidth: 80 }}
            >
              <MenuItem value="deny">禁止</MenuItem>
              <MenuItem value="allow">允许</MenuItem>
            </Select>
            <TextField
              size="small"
              fullWidth
              value={pattern}
              placeholder="路径模式，如 src/**"
              onChange={(e) => setPattern(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter') add();
              }}
              slotProps={{ htmlInput: { 'aria-label': '路径模式' } }}
            />
            <Tooltip title="添加">
              <span>
                <IconButton size="small" aria-label="添加规则" disabled={pattern.trim() === ''} onClick={add}>
                  <AddIcon fontSize="small" />
                </IconButton>
              </span>
            </Tooltip>
          </Box>
        </Box>
      )}
    </>
  );
}

function Advanced() {
  const config = useAgentStore((s) => s.permissionConfig);
  const { setPermissionConfig } = useAgentStore.getState();
  const [open, setOpen] = useState(false);
  return (
    <>
      <Foldable label="高级设置" open={open} onToggle={() => setOpen(!open)} testId="advanced-toggle" />
      {open && (
        <Box sx={{ display: 'flex', flexDirection: 'column', gap: '10px' }} data-testid="agent-advanced">
          <SliderRow
            label="每轮最大工具调用"
            heading={`每轮最大工具调用: ${config.maxToolCallsPerTurn}`}
            min={1}
            max={30}
            step={1}
            value={config.maxToolCallsPerTurn}
            format={String}
            onChange={(maxToolCallsPerTurn) => setPermissionConfig({ maxToolCallsPerTurn })}
          />
          <SliderRow
            label="最大文件大小"
            heading={sizeLabel(config.maxFileSizeBytes)}
            min={SIZE_STEP_KIB}
            max={2048}
            step={SIZE_STEP_KIB}
            value={config.maxFileSizeBytes / KIB}
            format={(kib) => `${Math.round(kib)} KB`}
            onChange={(kib) => setPermissionConfig({ maxFileSizeBytes: sizeFromSlider(kib) })}
          />
          <Typography variant="body2">禁止的文件扩展名</Typography>
          <Box sx={{ display: 'flex', gap: '4px', flexWrap: 'wrap' }} data-testid="blocked-extensions">
            {config.blockedExtensions.map((ext) => (
              <Chip
                key={ext}
                size="small"
                color="error"
                variant="outlined"
                label={ext}
                onDelete={() =>
                  setPermissionConfig({ blockedExtensions: config.blockedExtensions.filter((e) => e !== ext) })
                }
              />
            ))}
          </Box>
          <FormControlLabel
            control={
              <Switch
                size="small"
                checked={config.allowOutsideProject}
                onChange={(e) => setPermissionConfig({ allowOutsideProject: e.target.checked })}
              />
            }
            label={<Typography variant="body2">允许操作项目目录外的文件（危险）</Typography>}
            // The small switch has less padding than the label's offset allows for; it lines up with the chips.
            sx={{ ml: '-4px' }}
          />
        </Box>
      )}
    </>
  );
}

export function AgentPermissionSection() {
  const agentEnabled = useAgentStore((s) => s.agentEnabled);
  const mode = useAgentStore((s) => s.permissionConfig.mode);
  const { setAgentEnabled, setPermissionConfig } = useAgentStore.getState();
  return (
    <Box sx={{ display: 'flex', flexDirection: 'column', gap: '10px' }}>
      <Box sx={{ display: 'flex', alignItems: 'center', gap: '8px' }}>
        <ShieldIcon sx={{ color: agentEnabled ? 'success.main' : 'action.disabled' }} />
        <Typography variant="subtitle1" sx={{ fontWeight: 600, flex: 1 }}>
          Agent 代码编写
        </Typography>
        <Switch
          checked={agentEnabled}
          onChange={(e) => setAgentEnabled(e.target.checked)}
          slotProps={{ input: { 'aria-label': 'Agent 代码编写' } }}
        />
      </Box>
      {!agentEnabled ? (
        <Typography variant="body2" color="textSecondary">
          启用后，AI 可以直接创建、编辑、删除项目文件
        </Typography>
      ) : (
        <>
          <Box sx={{ display: 'flex', alignItems: 'center', gap: '8px' }}>
            <ShieldIcon fontSize="small" sx={{ color: mode === 'supervised' ? 'warning.main' : 'info.main' }} />
            <Typography variant="body2" sx={{ flex: 1 }}>
              运行模式
            </Typography>
            <Select
              size="small"
              value={mode}
              onChange={(e) => setPermissionConfig({ mode: e.target.value as AgentMode })}
              inputProps={{ 'aria-label': '运行模式' }}
              data-testid="agent-mode"
            >
              <MenuItem value="supervised">
                <LockIcon fontSize="small" sx={{ verticalAlign: 'middle' }} /> 监督模式（每步确认）
              </MenuItem>
              <MenuItem value="autonomous">
                <BoltIcon fontSize="small" sx={{ verticalAlign: 'middle' }} /> 自主模式（自动执行）
              </MenuItem>
            </Select>
          </Box>
          {mode === 'autonomous' && (
            <Box
              data-testid="autonomous-warning"
              sx={{ display: 'flex', alignItems: 'center', gap: '6px', color: 'warning.main' }}
            >
              <WarningIcon fontSize="small" />
              <Typography variant="caption">自主模式下，无需确认的操作将自动执行，请谨慎配置权限</Typography>
            </Box>
          )}
          <Divider />
          <ToolRows />
          <Divider />
          <PathRules />
          <Divider />
          <Advanced />
        </>
      )}
    </Box>
  );
}

export function AgentPermissionPage() {
  return (
    <Column>
      <Typography variant="h6" sx={{ fontWeight: 600 }}>
        Agent 权限配置
      </Typography>
      <Typography variant="body2" color="textSecondary">
        配置 AI Agent 的代码编写能力和安全权限。启用后，AI 可以直接创建、编辑、删除项目文件。
      </Typography>
      <Paper variant="outlined" sx={{ maxWidth: CARD_WIDTH, p: '16px' }}>
        <AgentPermissionSection />
      </Paper>
      <Paper variant="outlined" sx={{ maxWidth: CARD_WIDTH, p: '12px', bgcolor: 'action.hover' }}>
        <Typography variant="caption" color="textSecondary" component="p">
          {PERMISSION_NOTE}
        </Typography>
      </Paper>
    </Column>
  );
}

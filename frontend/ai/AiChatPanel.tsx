// The assistant's panel in the right sidebar: the conversation, the error line, what the next message will
// carry (context and attachments), the switches, and the input with send and stop. The conversation belongs to
// the panel's chat session and ends with the panel.
import AttachFileIcon from '@mui/icons-material/AttachFile';
import DeleteSweepIcon from '@mui/icons-material/DeleteSweepOutlined';
import DescriptionIcon from '@mui/icons-material/DescriptionOutlined';
import ErrorIcon from '@mui/icons-material/ErrorOutlined';
import SendIcon from '@mui/icons-material/Send';
import SmartToyIcon from '@mui/icons-material/SmartToyOutlined';
import StorageIcon from '@mui/icons-material/StorageOutlined';
import CodeIcon from '@mui/icons-material/Code';
import { Box, Chip, CircularProgress, Divider, IconButton, TextField, Tooltip, Typography } from '@mui/material';
import { memo, useEffect, useMemo, useRef, useState, type MouseEvent, type ReactNode } from 'react';
import { useLayoutStore } from '../base/layoutStore';
import { useAgentStore } from './agentStore';
import { useAiChatStore } from './aiChatStore';
import { MessageBubble, type WaitingCall } from './ChatMessageParts';
import { attachmentChips, contextChips } from './chatParts';
import { chatErrorText, createChatSession, isBusy, isConfigured, type ChatSession } from './chatSession';

export interface AiChatPanelProps {
  // The open project's folder, or null; its index status is read whenever it changes.
  projectPath: string | null;
  // The editor's active tab key, or null.
  activeTab: string | null;
}

const chipSx = { height: 22, fontSize: '0.7rem' };

// A call that waits for the user is answered through the agent store; one function for every card.
const answerApproval = (approved: boolean) => useAgentStore.getState().answerApproval(approved);

// The panel itself follows only the turn's status, so a streamed character redraws the reply it belongs to and
// nothing else (the input's height measuring and every other bubble stay as they are).
export function AiChatPanel({ projectPath, activeTab }: AiChatPanelProps) {
  const [session] = useState<ChatSession>(createChatSession);
  const busy = session.useSession(isBusy);
  const error = session.useSession((s) => s.error);
  const empty = session.useSession((s) => s.messages.length === 0);

  const settings = useAiChatStore((s) => s.settings);
  const enabledRules = useAiChatStore((s) => s.rules.filter((r) => r.enabled).length);
  const enabledSkills = useAiChatStore((s) => s.skills.filter((k) => k.enabled).length);
  const attachedFiles = useAiChatStore((s) => s.attachedFiles);
  const indexExists = useAiChatStore((s) => s.indexStatus.exists);
  const agentEnabled = useAgentStore((s) => s.agentEnabled);
  const configured = isConfigured(settings.presets.find((p) => p.id === settings.activePresetId));

  useEffect(() => {
    if (projectPath !== null) void useAiChatStore.getState().refreshIndexStatus(projectPath);
  }, [projectPath]);

  // A turn must not outlive its panel: its request is ended and a call still waiting for approval refused.
  useEffect(() => () => void session.stop(), [session]);

  const openSettings = () => useLayoutStore.getState().setCurrentPage('settings');
  const flip = (key: 'includeActiveFile' | 'useCodeIndex') =>
    useAiChatStore.getState().setSettings({ [key]: !settings[key] });

  const chips = contextChips({
    enabledRules,
    enabledSkills,
    includeActiveFile: settings.includeActiveFile,
    activeTab,
    useCodeIndex: settings.useCodeIndex,
    indexExists,
    agentEnabled,
  });
  const attachments = attachmentChips(attachedFiles);

  return (
    <Box data-testid="ai-chat-panel" sx={{ display: 'flex', flexDirection: 'column', height: '100%', minHeight: 0 }}>
      <Conversation session={session} configured={configured} busy={busy} />

      {error && (
        <Box
          data-testid="chat-error"
          sx={{ display: 'flex', alignItems: 'center', gap: '4px', px: '8px', py: '4px', color: 'error.main' }}
        >
          <ErrorIcon sx={{ fontSize: 16 }} />
          <Typography variant="caption" sx={{ wordBreak: 'break-word' }}>
            {chatErrorText(error)}
          </Typography>
        </Box>
      )}

      <Box
        data-testid="chat-context"
        sx={{
          display: 'flex',
          flexWrap: 'wrap',
          gap: '4px',
          px: '8px',
          py: '4px',
          borderTop: 1,
          borderColor: 'divider',
        }}
      >
        {chips.map((c) => (
          <Chip
            key={c.key}
            size="small"
            variant="outlined"
            color={c.tone}
            label={c.label}
            icon={c.key === 'file' ? <DescriptionIcon /> : undefined}
            sx={{ ...chipSx, ...(c.key === 'file' ? { maxWidth: 150 } : null) }}
          />
        ))}
      </Box>

      {attachments.length > 0 && (
        <Box
          data-testid="chat-attachments"
          sx={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', gap: '4px', px: '8px', pb: '4px' }}
        >
          <AttachFileIcon sx={{ fontSize: 16, color: 'text.secondary' }} />
          {attachments.map((a) => (
            <Chip
              key={a.entry}
              size="small"
              variant="outlined"
              color={a.folder ? 'warning' : 'default'}
              label={a.label}
              title={a.entry}
              onDelete={() => useAiChatStore.getState().removeAttachedFile(a.entry)}
              sx={{ ...chipSx, maxWidth: 160 }}
            />
          ))}
          {attachments.length >= 2 && (
            <Chip
              size="small"
              color="error"
              variant="outlined"
              label="清除全部"
              onClick={() => useAiChatStore.getState().clearAttachedFiles()}
              sx={{ ...chipSx, maxWidth: 160 }}
            />
          )}
        </Box>
      )}

      <Box sx={{ display: 'flex', justifyContent: 'center', alignItems: 'center', gap: '2px', py: '2px' }}>
        <Tooltip title="清空对话">
          <span>
            <IconButton size="small" aria-label="清空对话" disabled={empty && !busy} onClick={session.clear}>
              <DeleteSweepIcon fontSize="small" />
            </IconButton>
          </span>
        </Tooltip>
        <Divider orientation="vertical" flexItem sx={{ mx: '4px', my: '6px' }} />
        <ToggleButton
          on={settings.includeActiveFile}
          onTitle="已附加当前文件代码"
          offTitle="附加当前文件代码"
          color="primary"
          onClick={() => flip('includeActiveFile')}
          icon={<CodeIcon fontSize="small" />}
        />
        <ToggleButton
          on={settings.useCodeIndex}
          onTitle="已启用代码索引检索"
          offTitle="启用代码索引检索"
          color="secondary"
          onClick={() => flip('useCodeIndex')}
          icon={<StorageIcon fontSize="small" />}
        />
        <ToggleButton
          on={agentEnabled}
          onTitle="Agent 已启用（点击配置）"
          offTitle="启用 Agent 代码编写"
          color="warning"
          onClick={() => (agentEnabled ? useAgentStore.getState().setAgentEnabled(false) : openSettings())}
          onContextMenu={openSettings}
          icon={<SmartToyIcon fontSize="small" />}
        />
      </Box>

      <ChatInput session={session} configured={configured} busy={busy} />
    </Box>
  );
}

function ToggleButton(props: {
  on: boolean;
  onTitle: string;
  offTitle: string;
  color: 'primary' | 'secondary' | 'warning';
  icon: ReactNode;
  onClick(): void;
  onContextMenu?(): void;
}) {
  const title = props.on ? props.onTitle : props.offTitle;
  return (
    <Tooltip title={title}>
      <IconButton
        size="small"
        aria-label={title}
        aria-pressed={props.on}
        onClick={props.onClick}
        onContextMenu={(e: MouseEvent) => {
          if (!props.onContextMenu) return;
          e.preventDefault();
          props.onContextMenu();
        }}
        sx={{ color: props.on ? `${props.color}.main` : 'text.secondary' }}
      >
        {props.icon}
      </IconButton>
    </Tooltip>
  );
}

interface PartProps {
  session: ChatSession;
  configured: boolean;
  busy: boolean;
}

// The messages, redrawn as they stream; a bubble whose message did not change is not drawn again.
const Conversation = memo(function Conversation({ session, configured, busy }: PartProps) {
  const messages = session.useSession((s) => s.messages);
  const summaries = session.useSession((s) => s.summaries);
  const pendingApproval = useAgentStore((s) => s.pendingApproval);
  const waiting = useMemo<WaitingCall | null>(
    () =>
      typeof pendingApproval?.toolCallId === 'string'
        ? {
            toolCallId: pendingApproval.toolCallId,
            details: Array.isArray(pendingApproval.details) ? (pendingApproval.details as WaitingCall['details']) : [],
          }
        : null,
    [pendingApproval],
  );

  // To the bottom on a new message, at the start and end of a turn, and when a call starts waiting, so its
  // approve and reject controls are in view; not on every streamed character.
  const scroller = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const el = scroller.current;
    if (el) el.scrollTop = el.scrollHeight;
  }, [messages.length, busy, pendingApproval]);

  return (
    <Box
      ref={scroller}
      data-testid="chat-messages"
      className="ai-chat-scroll"
      sx={{
        flex: 1,
        minHeight: 0,
        overflowY: 'auto',
        p: '8px',
        display: 'flex',
        flexDirection: 'column',
        gap: '10px',
      }}
    >
      {messages.length === 0 ? (
        <Box
          sx={{
            flex: 1,
            display: 'flex',
            flexDirection: 'column',
            alignItems: 'center',
            justifyContent: 'center',
            gap: '8px',
            color: 'text.secondary',
            textAlign: 'center',
          }}
        >
          <SmartToyIcon sx={{ fontSize: 48, opacity: 0.6 }} />
          <Typography variant="body2">
            {configured ? '开始对话吧（已接入 AI SDK）' : '请先在设置 → AI 助手中配置 API'}
          </Typography>
        </Box>
      ) : (
        messages.map((m) => (
          <MessageBubble
            key={m.id}
            message={m}
            summary={summaries.get(m.id)}
            waiting={waiting}
            onAnswer={answerApproval}
          />
        ))
      )}
      {busy && (
        <Box sx={{ display: 'flex', justifyContent: 'center' }}>
          <CircularProgress size={16} data-testid="chat-busy" />
        </Box>
      )}
    </Box>
  );
});

// The input follows only its own text: typing redraws it alone, and a streamed reply leaves it alone.
const ChatInput = memo(function ChatInput({ session, configured, busy }: PartProps) {
  const input = session.useSession((s) => s.input);
  const setInput = session.useSession((s) => s.setInput);
  return (
    <Box sx={{ display: 'flex', alignItems: 'flex-end', gap: '4px', px: '8px', pb: '8px' }}>
      <TextField
        multiline
        maxRows={4}
        size="small"
        fullWidth
        value={input}
        disabled={!configured}
        placeholder={configured ? '输入消息...（AI SDK 驱动）' : '请先配置 API'}
        onChange={(e) => setInput(e.target.value)}
        onKeyDown={(e) => {
          // Enter while an input method composes a word picks the word; it sends nothing.
          if (e.key !== 'Enter' || e.shiftKey || e.nativeEvent.isComposing) return;
          e.preventDefault();
          void session.send();
        }}
        slotProps={{ htmlInput: { 'aria-label': '消息' } }}
        sx={{ '& .MuiInputBase-root': { fontSize: '0.8125rem' } }}
      />
      {busy ? (
        <Tooltip title="停止">
          <IconButton aria-label="停止" onClick={() => void session.stop()}>
            <Box sx={{ width: 12, height: 12, bgcolor: 'error.main', borderRadius: '2px' }} />
          </IconButton>
        </Tooltip>
      ) : (
        <Tooltip title="发送 (Enter)">
          <span>
            <IconButton
              aria-label="发送"
              color="primary"
              disabled={!configured || input.trim() === ''}
              onClick={() => void session.send()}
            >
              <SendIcon fontSize="small" />
            </IconButton>
          </span>
        </Tooltip>
      )}
    </Box>
  );
});

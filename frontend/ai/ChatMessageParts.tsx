// How one message of the conversation is drawn: the context summary of the send it answers, the bubble (plain
// text for the user, Markdown for the assistant), and one card per tool call with the approval controls of a
// call that waits for the user.
import ContentCopyIcon from '@mui/icons-material/ContentCopy';
import ExpandLessIcon from '@mui/icons-material/ExpandLess';
import ExpandMoreIcon from '@mui/icons-material/ExpandMore';
import PersonIcon from '@mui/icons-material/Person';
import SmartToyIcon from '@mui/icons-material/SmartToyOutlined';
import BuildIcon from '@mui/icons-material/BuildOutlined';
import { Avatar, Box, Button, Chip, Divider, IconButton, Tooltip, Typography } from '@mui/material';
import type { UIMessage } from 'ai';
import { memo, useEffect, useRef, useState, type ReactNode } from 'react';
import Markdown, { type Components } from 'react-markdown';
import { copyText } from '../base/clipboard';
import type { ApprovalDetail } from './agentStore';
import { asJson, collectToolParts, messageText, toolOutputText, toolStateLabel, type ToolCallView } from './chatParts';
import type { ChatContextSummary } from './promptAssembly';

const MONO_BLOCK = '"Cascadia Code", "Fira Code", "JetBrains Mono", monospace';
const MONO_INLINE = '"Cascadia Code", "Fira Code", monospace';

// The element styles of an assistant reply. Raw HTML never becomes elements (it arrives as text), and a link
// whose target was emptied as unsafe is drawn as plain text, so it cannot be followed.
export const markdownElements: Components = {
  p: ({ children }) => (
    <Typography
      component="p"
      sx={{ fontSize: '0.8125rem', lineHeight: 1.6, m: 0, mb: '6px', '&:last-child': { mb: 0 } }}
    >
      {children}
    </Typography>
  ),
  h1: ({ children }) => (
    <Typography variant="subtitle1" component="h1" sx={{ fontWeight: 700 }}>
      {children}
    </Typography>
  ),
  h2: ({ children }) => (
    <Typography variant="subtitle2" component="h2" sx={{ fontWeight: 700 }}>
      {children}
    </Typography>
  ),
  h3: ({ children }) => (
    <Typography variant="body2" component="h3" sx={{ fontWeight: 700 }}>
      {children}
    </Typography>
  ),
  // The box of a fenced block is drawn by its code element.
  pre: ({ children }) => <>{children}</>,
  code: ({ className, children }) =>
    className?.startsWith('language-') ? (
      <Box
        component="pre"
        sx={{
          bgcolor: 'background.default',
          borderRadius: '6px',
          p: '8px',
          my: '6px',
          overflowX: 'auto',
          fontSize: '0.75rem',
          lineHeight: 1.5,
          fontFamily: MONO_BLOCK,
        }}
      >
        <code className={className}>{children}</code>
      </Box>
    ) : (
      <Box
        component="code"
        sx={{
          bgcolor: 'background.default',
          borderRadius: '3px',
          px: '4px',
          fontSize: '0.75rem',
          fontFamily: MONO_INLINE,
          whiteSpace: 'pre-wrap',
          wordBreak: 'break-word',
        }}
      >
        {children}
      </Box>
    ),
  ul: ({ children }) => (
    <Box component="ul" sx={{ pl: '20px', my: '4px', fontSize: '0.8125rem', listStyle: 'disc' }}>
      {children}
    </Box>
  ),
  ol: ({ children }) => (
    <Box component="ol" sx={{ pl: '20px', my: '4px', fontSize: '0.8125rem', listStyle: 'decimal' }}>
      {children}
    </Box>
  ),
  li: ({ children }) => (
    <Box component="li" sx={{ lineHeight: 1.6 }}>
      {children}
    </Box>
  ),
  a: ({ href, children }) =>
    href ? (
      <Box
        component="a"
        href={href}
        target="_blank"
        rel="noopener noreferrer"
        sx={{ color: 'primary.light', textDecoration: 'underline' }}
      >
        {children}
      </Box>
    ) : (
      <span>{children}</span>
    ),
  blockquote: ({ children }) => (
    <Box
      component="blockquote"
      sx={{ borderLeft: 3, borderColor: 'divider', m: 0, my: '4px', pl: '8px', opacity: 0.85 }}
    >
      {children}
    </Box>
  ),
  hr: () => <Divider sx={{ my: '6px' }} />,
};

export function ReplyMarkdown({ text }: { text: string }) {
  return <Markdown components={markdownElements}>{text}</Markdown>;
}

const COPIED_MS = 1500;

function CopyButton({ text }: { text: string }) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = async () => {
    if (!(await copyText(text))) return;
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };
  return (
    <Tooltip title={copied ? '已复制' : '复制'}>
      <IconButton
        className="bubble-copy"
        size="small"
        aria-label={copied ? '已复制' : '复制'}
        onClick={() => void copy()}
        sx={{ position: 'absolute', top: 2, right: 2, p: '2px', opacity: 0, transition: 'opacity 0.15s' }}
      >
        <ContentCopyIcon sx={{ fontSize: 14 }} />
      </IconButton>
    </Tooltip>
  );
}

function Collapsible({
  header,
  open,
  onToggle,
  children,
}: {
  header: ReactNode;
  open: boolean;
  onToggle(): void;
  children: ReactNode;
}) {
  return (
    <>
      <Box
        role="button"
        aria-expanded={open}
        tabIndex={0}
        onClick={onToggle}
        onKeyDown={(e) => {
          if (e.key === 'Enter' || e.key === ' ') {
            e.preventDefault();
            onToggle();
          }
        }}
        sx={{ display: 'flex', alignItems: 'center', gap: '4px', cursor: 'pointer', minWidth: 0 }}
      >
        {open ? <ExpandLessIcon sx={{ fontSize: 16 }} /> : <ExpandMoreIcon sx={{ fontSize: 16 }} />}
        {header}
      </Box>
      {open && children}
    </>
  );
}

const scrollBox = (maxHeight: number) => ({
  m: 0,
  p: '6px',
  maxHeight,
  overflow: 'auto',
  bgcolor: 'background.default',
  borderRadius: '4px',
  fontSize: '0.7rem',
  fontFamily: MONO_BLOCK,
  whiteSpace: 'pre-wrap' as const,
  wordBreak: 'break-word' as const,
});

// The call that waits for the user's decision, and what its card shows besides the arguments.
export interface WaitingCall {
  toolCallId: string;
  details: ApprovalDetail[];
}

export function ToolCallCard({
  call,
  waiting,
  onAnswer,
}: {
  call: ToolCallView;
  // Set while the call waits for the user's decision: the card stays open with its controls.
  waiting: WaitingCall | null;
  onAnswer(approved: boolean): void;
}) {
  const [open, setOpen] = useState(false);
  const { label, tone } = toolStateLabel(call.state, waiting !== null);
  const color = `${tone}.main`;
  return (
    <Box
      data-testid="tool-call-card"
      data-tool={call.toolName}
      data-state={waiting ? 'waiting' : call.state}
      sx={{ borderLeft: 3, borderColor: color, bgcolor: 'action.hover', borderRadius: '4px', p: '4px 8px', mt: '4px' }}
    >
      <Collapsible
        open={open || waiting !== null}
        onToggle={() => setOpen((o) => !o)}
        header={
          <>
            <BuildIcon sx={{ fontSize: 14, color }} />
            <Typography variant="caption" sx={{ fontWeight: 700, flex: 1, minWidth: 0 }} noWrap>
              {call.toolName}
            </Typography>
            <Typography variant="caption" sx={{ color, flexShrink: 0 }}>
              {label}
            </Typography>
          </>
        }
      >
        <Box sx={{ mt: '4px', display: 'flex', flexDirection: 'column', gap: '4px' }}>
          {waiting?.details.map((d) => (
            <Box key={d.label} data-testid="approval-detail">
              <Typography variant="caption">{d.label}:</Typography>
              <Box component="pre" sx={scrollBox(150)}>
                {d.text}
              </Box>
            </Box>
          ))}
          <Typography variant="caption">参数:</Typography>
          <Box component="pre" sx={scrollBox(150)}>
            {asJson(call.input ?? {})}
          </Box>
          {call.state === 'output-available' && (
            <>
              <Typography variant="caption">结果:</Typography>
              <Box component="pre" sx={scrollBox(200)}>
                {toolOutputText(call.output)}
              </Box>
            </>
          )}
          {call.state === 'output-error' && (
            <>
              <Typography variant="caption">错误:</Typography>
              <Typography variant="caption" sx={{ color: 'error.main', whiteSpace: 'pre-wrap' }}>
                {call.errorText}
              </Typography>
            </>
          )}
          {waiting && (
            <Box sx={{ display: 'flex', gap: '8px', justifyContent: 'flex-end' }}>
              <Button size="small" color="error" variant="outlined" onClick={() => onAnswer(false)}>
                拒绝
              </Button>
              <Button size="small" color="success" variant="contained" onClick={() => onAnswer(true)}>
                允许执行
              </Button>
            </Box>
          )}
        </Box>
      </Collapsible>
    </Box>
  );
}

const summaryLists = (s: ChatContextSummary) =>
  [
    { items: s.rules, unit: ' 规则', tone: 'info' },
    { items: s.skills, unit: ' 技能', tone: 'success' },
    { items: s.indexHits, unit: ' 索引', tone: 'secondary' },
    { items: s.files, unit: ' 文件', tone: 'warning' },
  ] as const;

export function ContextSummaryView({ summary }: { summary: ChatContextSummary }) {
  const [open, setOpen] = useState(false);
  const lists = summaryLists(summary).filter((l) => l.items.length > 0);
  const { problems } = summary;
  if (!lists.length && !problems.length) return null;
  const line = (text: string) => (
    <Typography variant="caption" component="div" key={text} sx={{ wordBreak: 'break-all' }}>
      {text}
    </Typography>
  );
  return (
    <Box data-testid="context-summary" sx={{ mb: '4px', opacity: 0.7, '&:hover': { opacity: 1 } }}>
      <Collapsible
        open={open}
        onToggle={() => setOpen((o) => !o)}
        header={
          <>
            <Typography variant="caption">上下文摘要</Typography>
            {lists.map((l) => (
              <Chip
                key={l.unit}
                size="small"
                variant="outlined"
                color={l.tone}
                label={`${l.items.length}${l.unit}`}
                sx={{ height: 18, fontSize: '0.65rem' }}
              />
            ))}
            <Typography variant="caption" sx={{ ml: 'auto', flexShrink: 0 }}>
              {summary.promptLength} 字符
            </Typography>
          </>
        }
      >
        <Box sx={{ pl: '20px', py: '2px' }}>
          {summary.rules.length > 0 && line(`规则: ${summary.rules.join('、')}`)}
          {summary.skills.length > 0 && line(`技能: ${summary.skills.join('、')}`)}
          {summary.indexHits.length > 0 && (
            <>
              {line('索引命中:')}
              {summary.indexHits.map((h) => line(`• ${h.kind} ${h.name} (${h.file})`))}
            </>
          )}
          {summary.files.length > 0 && (
            <>
              {line('文件上下文:')}
              {summary.files.map((f) => line(`• ${f}`))}
            </>
          )}
        </Box>
      </Collapsible>
      {/* Shown without opening: the user should not have to look for what is missing from the answer. */}
      {problems.length > 0 && (
        <Box data-testid="context-problems" sx={{ pl: '20px', color: 'warning.main' }}>
          {problems.map((p) => line(`⚠ ${p}`))}
        </Box>
      )}
    </Box>
  );
}

// Memoised: while a reply streams only its own message changes (each change is a new message object), so the
// bubbles above it are not parsed and drawn again for every character.
export const MessageBubble = memo(function MessageBubble({
  message,
  summary,
  waiting,
  onAnswer,
}: {
  message: UIMessage;
  summary: ChatContextSummary | undefined;
  // The tool call that waits for the user, if any.
  waiting: WaitingCall | null;
  onAnswer(approved: boolean): void;
}) {
  const isUser = message.role === 'user';
  const isAssistant = message.role === 'assistant';
  const text = messageText(message);
  const calls = isAssistant ? collectToolParts(message) : [];
  return (
    <Box data-testid="chat-message" data-role={message.role}>
      {isAssistant && summary && <ContextSummaryView summary={summary} />}
      <Box
        sx={{ display: 'flex', flexDirection: isUser ? 'row-reverse' : 'row', gap: '8px', alignItems: 'flex-start' }}
      >
        <Avatar sx={{ width: 28, height: 28, bgcolor: isUser ? 'primary.main' : 'secondary.main' }}>
          {isUser ? <PersonIcon sx={{ fontSize: 18 }} /> : <SmartToyIcon sx={{ fontSize: 18 }} />}
        </Avatar>
        <Box sx={{ maxWidth: '85%', minWidth: 0, display: 'flex', flexDirection: 'column' }}>
          {text !== '' &&
            (isUser ? (
              <Box
                data-testid="chat-bubble"
                sx={{
                  bgcolor: 'primary.dark',
                  color: 'primary.contrastText',
                  borderRadius: '8px',
                  px: '10px',
                  py: '6px',
                  fontSize: '0.8125rem',
                  lineHeight: 1.6,
                  whiteSpace: 'pre-wrap',
                  wordBreak: 'break-word',
                }}
              >
                {text}
              </Box>
            ) : (
              <Box
                data-testid="chat-bubble"
                sx={{
                  position: 'relative',
                  bgcolor: 'action.hover',
                  borderRadius: '8px',
                  px: '10px',
                  py: '6px',
                  pr: '24px',
                  wordBreak: 'break-word',
                  '&:hover .bubble-copy': { opacity: 1 },
                }}
              >
                <ReplyMarkdown text={text} />
                <CopyButton text={text} />
              </Box>
            ))}
          {calls.map((call, i) => (
            <ToolCallCard
              key={call.toolCallId || i}
              call={call}
              waiting={waiting !== null && call.toolCallId === waiting.toolCallId ? waiting : null}
              onAnswer={onAnswer}
            />
          ))}
        </Box>
      </Box>
    </Box>
  );
});

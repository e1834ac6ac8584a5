// The section "AI 助手": the model service of each preset (its key goes to the credential store through the
// assistant's store), the project's code index, the rules, the skills and the generation settings. Every edit
// is written to the assistant's store at once.
import AddIcon from '@mui/icons-material/Add';
import CheckIcon from '@mui/icons-material/Check';
import DeleteIcon from '@mui/icons-material/DeleteOutlined';
import EditIcon from '@mui/icons-material/EditOutlined';
import {
  Box,
  Button,
  Chip,
  IconButton,
  LinearProgress,
  Paper,
  Switch,
  TextField,
  Tooltip,
  Typography,
} from '@mui/material';
import { Fragment, useEffect, useState, type ReactNode } from 'react';
import { useAiChatStore, type AiRule, type AiSkill, type IndexStatus } from '../ai/aiChatStore';
import { useProjectStore } from '../project/projectStore';
import { Column, Group, HintBox, SectionTitle, SelectBox, SliderRow, SwitchRow } from './controls';

const CARD_WIDTH = 600;

const STORAGE_NOTE =
  '提示：API Key 保存在系统密钥服务中，只随请求发送给你配置的服务地址；其余配置保存在本机。 支持所有兼容 OpenAI Chat Completions API 的服务商。';

// Keywords as the user types them: split at ASCII and full-width commas and white space, empty pieces dropped.
export const splitKeywords = (text: string): string[] => text.split(/[,，\s]+/).filter((k) => k !== '');

const filled = (text: string) => text.trim() !== '';

function Field(props: {
  label: string;
  value: string;
  onChange(value: string): void;
  hint?: string;
  placeholder?: string;
  rows?: number;
  password?: boolean;
  autoFocus?: boolean;
}) {
  return (
    <TextField
      size="small"
      fullWidth
      label={props.label}
      value={props.value}
      helperText={props.hint}
      placeholder={props.placeholder}
      type={props.password ? 'password' : undefined}
      autoComplete={props.password ? 'off' : undefined}
      multiline={props.rows !== undefined}
      minRows={props.rows}
      autoFocus={props.autoFocus}
      onChange={(e) => props.onChange(e.target.value)}
    />
  );
}

function ModelService() {
  const settings = useAiChatStore((s) => s.settings);
  const { setSettings, updatePreset } = useAiChatStore.getState();
  const preset = settings.presets.find((p) => p.id === settings.activePresetId);
  return (
    <>
      <Group title="模型服务" />
      <SelectBox
        label="服务商"
        value={settings.activePresetId}
        options={settings.presets.map((p) => ({ value: p.id, label: p.name }))}
        onChange={(activePresetId) => setSettings({ activePresetId })}
        testId="ai-preset"
      />
      {preset && (
        <Box sx={{ maxWidth: 400, display: 'flex', flexDirection: 'column', gap: '12px' }}>
          <Field
            label="API 地址"
            value={preset.apiUrl}
            hint="OpenAI 兼容的 API 基础地址（不含 /chat/completions）"
            placeholder="https://api.example.com/v1"
            onChange={(apiUrl) => updatePreset(preset.id, { apiUrl })}
          />
          <Field
            label="API Key"
            password
            value={preset.apiKey}
            hint="密钥保存在系统密钥服务中，只发送给你配置的服务地址"
            placeholder="sk-..."
            onChange={(apiKey) => updatePreset(preset.id, { apiKey })}
          />
          <Field
            label="模型名称"
            value={preset.model}
            hint="例如: deepseek-chat, glm-4-flash, gpt-4o-mini"
            placeholder="deepseek-chat"
            onChange={(model) => updatePreset(preset.id, { model })}
          />
        </Box>
      )}
    </>
  );
}

function IndexStatusCard({ status }: { status: IndexStatus }) {
  const meta = status.exists ? status.meta : null;
  return (
    <Paper variant="outlined" sx={{ maxWidth: CARD_WIDTH, p: '12px' }} data-testid="index-status">
      {meta ? (
        <Box sx={{ display: 'flex', flexDirection: 'column', gap: '6px' }}>
          <Typography variant="body2" sx={{ fontWeight: 600 }}>
            索引已创建
          </Typography>
          <Box sx={{ display: 'flex', gap: '6px', flexWrap: 'wrap' }}>
            <Chip size="small" label={`${meta.file_count} 个文件`} />
            <Chip size="small" label={`${meta.snippet_count} 个代码片段`} />
            <Chip size="small" label={`${meta.total_lines} 行代码`} />
          </Box>
          <Typography variant="caption" color="textSecondary">
            创建时间: {new Date(meta.created_at).toLocaleString()}
          </Typography>
        </Box>
      ) : (
        <Typography variant="body2" color="textSecondary">
          尚未创建索引
        </Typography>
      )}
    </Paper>
  );
}

function CodeIndex() {
  const projectPath = useProjectStore((s) => s.currentProjectPath);
  const status = useAiChatStore((s) => s.indexStatus);
  const building = useAiChatStore((s) => s.indexBuilding);
  const useCodeIndex = useAiChatStore((s) => s.settings.useCodeIndex);
  const maxSearchResults = useAiChatStore((s) => s.settings.maxSearchResults);
  const { setSettings, refreshIndexStatus, buildIndex, resetIndex } = useAiChatStore.getState();
  useEffect(() => {
    if (projectPath !== null) void refreshIndexStatus(projectPath);
  }, [projectPath, refreshIndexStatus]);
  return (
    <>
      <Group title="本地代码索引库" />
      <Typography variant="body2" color="textSecondary">
        构建项目代码索引，AI 对话时自动检索相关代码片段作为上下文，提升回答准确性。
      </Typography>
      {projectPath === null ? (
        <HintBox>请先打开一个项目文件夹，才能构建代码索引。</HintBox>
      ) : (
        <>
          <IndexStatusCard status={status} />
          {building && <LinearProgress sx={{ maxWidth: CARD_WIDTH }} data-testid="index-progress" />}
          <Box sx={{ display: 'flex', gap: '8px' }}>
            <Button
              variant="contained"
              size="small"
              // Dimmed but still there while a build runs; the store starts no second build.
              sx={building ? { opacity: 0.5 } : undefined}
              aria-disabled={building || undefined}
              onClick={() => void buildIndex(projectPath)}
            >
              {status.exists ? '重新构建' : '构建索引'}
            </Button>
            {status.exists && (
              <Button variant="outlined" size="small" color="error" onClick={() => void resetIndex(projectPath)}>
                重置索引
              </Button>
            )}
          </Box>
          <SwitchRow
            label="启用索引检索"
            caption="发送消息时自动检索相关代码"
            checked={useCodeIndex}
            onChange={(v) => setSettings({ useCodeIndex: v })}
          />
          <SliderRow
            label="最大检索结果数"
            heading={`最大检索结果数: ${maxSearchResults}`}
            min={1}
            max={15}
            step={1}
            value={maxSearchResults}
            format={String}
            onChange={(v) => setSettings({ maxSearchResults: v })}
          />
        </>
      )}
    </>
  );
}

// One card of a rule or skill list, with its switch, edit and delete buttons.
function ItemCard(props: {
  testId: string;
  name: string;
  enabled: boolean;
  onToggle(): void;
  onEdit(): void;
  onDelete(): void;
  children: ReactNode;
}) {
  return (
    <Paper variant="outlined" sx={{ maxWidth: CARD_WIDTH, p: '8px 12px' }} data-testid={props.testId}>
      <Box sx={{ display: 'flex', alignItems: 'flex-start', gap: '8px' }}>
        <Box sx={{ flex: 1, minWidth: 0 }}>
          <Typography variant="body2" sx={{ fontWeight: 600 }}>
            {props.name}
          </Typography>
          {props.children}
        </Box>
        <Switch
          size="small"
          checked={props.enabled}
          onChange={props.onToggle}
          slotProps={{ input: { 'aria-label': `启用 ${props.name}` } }}
        />
        <Tooltip title="编辑">
          <IconButton size="small" aria-label="编辑" onClick={props.onEdit}>
            <EditIcon fontSize="small" />
          </IconButton>
        </Tooltip>
        <Tooltip title="删除">
          <IconButton size="small" aria-label="删除" onClick={props.onDelete}>
            <DeleteIcon fontSize="small" />
          </IconButton>
        </Tooltip>
      </Box>
    </Paper>
  );
}

function EditCard({ testId, children, actions }: { testId: string; children: ReactNode; actions: ReactNode }) {
  return (
    <Paper
      variant="outlined"
      sx={{ maxWidth: CARD_WIDTH, p: '12px', display: 'flex', flexDirection: 'column', gap: '10px' }}
      data-testid={testId}
    >
      {children}
      <Box sx={{ display: 'flex', justifyContent: 'flex-end', gap: '8px' }}>{actions}</Box>
    </Paper>
  );
}

function AddCard({ label, onClick }: { label: string; onClick(): void }) {
  return (
    <Button
      variant="outlined"
      startIcon={<AddIcon />}
      onClick={onClick}
      sx={{ maxWidth: CARD_WIDTH, borderStyle: 'dashed', justifyContent: 'flex-start' }}
    >
      {label}
    </Button>
  );
}

const DoneButton = ({ onClick }: { onClick(): void }) => (
  <Button size="small" startIcon={<CheckIcon />} onClick={onClick}>
    完成
  </Button>
);

function FormButtons({ ready, onCancel, onConfirm }: { ready: boolean; onCancel(): void; onConfirm(): void }) {
  return (
    <>
      <Button size="small" onClick={onCancel}>
        取消
      </Button>
      <Button size="small" variant="contained" disabled={!ready} onClick={onConfirm}>
        确认添加
      </Button>
    </>
  );
}

// A list of rules or skills: one card per item, or its editor while it is edited (one at a time), then the
// card that opens the form for a new item, or that form.
function EditableList<T extends { id: string; name: string; enabled: boolean }>(props: {
  title: string;
  description: string;
  items: T[];
  cardTestId: string;
  addLabel: string;
  onToggle(id: string): void;
  onDelete(id: string): void;
  // What a card shows under the item's name.
  details(item: T): ReactNode;
  editor(item: T, done: () => void): ReactNode;
  newForm(close: () => void): ReactNode;
}) {
  const [editing, setEditing] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  return (
    <>
      <Group title={props.title} />
      <Typography variant="body2" color="textSecondary">
        {props.description}
      </Typography>
      {props.items.map((item) =>
        editing === item.id ? (
          <Fragment key={item.id}>{props.editor(item, () => setEditing(null))}</Fragment>
        ) : (
          <ItemCard
            key={item.id}
            testId={props.cardTestId}
            name={item.name}
            enabled={item.enabled}
            onToggle={() => props.onToggle(item.id)}
            onEdit={() => setEditing(item.id)}
            onDelete={() => props.onDelete(item.id)}
          >
            {props.details(item)}
          </ItemCard>
        ),
      )}
      {adding ? (
        props.newForm(() => setAdding(false))
      ) : (
        <AddCard label={props.addLabel} onClick={() => setAdding(true)} />
      )}
    </>
  );
}

function RuleFields({
  rule,
  onChange,
}: {
  rule: Pick<AiRule, 'name' | 'content'>;
  onChange(c: Partial<AiRule>): void;
}) {
  return (
    <>
      <Field label="规则名称" value={rule.name} onChange={(name) => onChange({ name })} autoFocus />
      <Field label="规则内容" value={rule.content} rows={2} onChange={(content) => onChange({ content })} />
    </>
  );
}

function NewRule({ onClose }: { onClose(): void }) {
  const [form, setForm] = useState({ name: '', content: '' });
  const add = () => {
    useAiChatStore.getState().addRule({ name: form.name.trim(), content: form.content.trim(), enabled: true });
    onClose();
  };
  return (
    <EditCard
      testId="new-rule"
      actions={<FormButtons ready={filled(form.name) && filled(form.content)} onCancel={onClose} onConfirm={add} />}
    >
      <RuleFields rule={form} onChange={(c) => setForm({ ...form, ...c })} />
    </EditCard>
  );
}

function Rules() {
  const rules = useAiChatStore((s) => s.rules);
  const { updateRule, toggleRule, deleteRule } = useAiChatStore.getState();
  return (
    <EditableList
      title="AI 规则"
      description="定义 AI 回答时遵循的规则，启用的规则会自动注入到系统提示词中。"
      items={rules}
      cardTestId="rule-card"
      addLabel="添加规则"
      onToggle={toggleRule}
      onDelete={deleteRule}
      details={(rule) => (
        <Typography variant="caption" color="textSecondary" sx={{ whiteSpace: 'pre-wrap' }}>
          {rule.content}
        </Typography>
      )}
      editor={(rule, done) => (
        <EditCard testId="rule-card" actions={<DoneButton onClick={done} />}>
          <RuleFields rule={rule} onChange={(c) => updateRule(rule.id, c)} />
        </EditCard>
      )}
      newForm={(close) => <NewRule onClose={close} />}
    />
  );
}

interface SkillForm {
  name: string;
  description: string;
  keywords: string;
  template: string;
}

function SkillFields({ form, onChange }: { form: SkillForm; onChange(c: Partial<SkillForm>): void }) {
  return (
    <>
      <Field label="技能名称" value={form.name} onChange={(name) => onChange({ name })} autoFocus />
      <Field label="描述" value={form.description} onChange={(description) => onChange({ description })} />
      <Field label="触发关键词（逗号分隔）" value={form.keywords} onChange={(keywords) => onChange({ keywords })} />
      <Field
        label="提示词模板"
        value={form.template}
        rows={3}
        hint="可使用 {code} 和 {description} 占位符"
        onChange={(template) => onChange({ template })}
      />
    </>
  );
}

// Editing a stored skill writes every change at once. The keyword field keeps its text as typed while it is
// edited (a comma just typed would otherwise vanish as the list is joined again); the list stored is its split.
function SkillEditor({ skill, onDone }: { skill: AiSkill; onDone(): void }) {
  const { updateSkill } = useAiChatStore.getState();
  const [keywords, setKeywords] = useState(() => skill.triggerKeywords.join(', '));
  const form: SkillForm = {
    name: skill.name,
    description: skill.description,
    keywords,
    template: skill.promptTemplate,
  };
  const change = (c: Partial<SkillForm>) => {
    if (c.keywords !== undefined) {
      setKeywords(c.keywords);
      updateSkill(skill.id, { triggerKeywords: splitKeywords(c.keywords) });
    }
    if (c.name !== undefined) updateSkill(skill.id, { name: c.name });
    if (c.description !== undefined) updateSkill(skill.id, { description: c.description });
    if (c.template !== undefined) updateSkill(skill.id, { promptTemplate: c.template });
  };
  return (
    <EditCard testId="skill-card" actions={<DoneButton onClick={onDone} />}>
      <SkillFields form={form} onChange={change} />
    </EditCard>
  );
}

function NewSkill({ onClose }: { onClose(): void }) {
  const [form, setForm] = useState<SkillForm>({ name: '', description: '', keywords: '', template: '' });
  const add = () => {
    useAiChatStore.getState().addSkill({
      name: form.name.trim(),
      description: form.description.trim(),
      triggerKeywords: splitKeywords(form.keywords),
      promptTemplate: form.template.trim(),
      enabled: true,
    });
    onClose();
  };
  return (
    <EditCard
      testId="new-skill"
      actions={<FormButtons ready={filled(form.name) && filled(form.template)} onCancel={onClose} onConfirm={add} />}
    >
      <SkillFields form={form} onChange={(c) => setForm({ ...form, ...c })} />
    </EditCard>
  );
}

function Skills() {
  const skills = useAiChatStore((s) => s.skills);
  const { toggleSkill, deleteSkill } = useAiChatStore.getState();
  return (
    <EditableList
      title="AI 技能"
      description="定义 AI 的专项技能，当用户消息匹配触发关键词时，自动使用对应的提示词模板。"
      items={skills}
      cardTestId="skill-card"
      addLabel="添加技能"
      onToggle={toggleSkill}
      onDelete={deleteSkill}
      details={(skill) => (
        <>
          <Typography variant="caption" color="textSecondary" component="div">
            {skill.description}
          </Typography>
          <Box sx={{ display: 'flex', gap: '4px', flexWrap: 'wrap', mt: '4px' }}>
            {skill.triggerKeywords.map((k) => (
              <Chip key={k} size="small" label={k} sx={{ height: 18, fontSize: '0.65rem' }} />
            ))}
          </Box>
        </>
      )}
      editor={(skill, done) => <SkillEditor skill={skill} onDone={done} />}
      newForm={(close) => <NewSkill onClose={close} />}
    />
  );
}

function Conversation() {
  const settings = useAiChatStore((s) => s.settings);
  const { setSettings } = useAiChatStore.getState();
  return (
    <>
      <Group title="对话参数" />
      <Box sx={{ maxWidth: 400 }}>
        <Field
          label="系统提示词"
          value={settings.systemPrompt}
          rows={3}
          hint="设定 AI 的角色和行为"
          onChange={(systemPrompt) => setSettings({ systemPrompt })}
        />
      </Box>
      <Box>
        <SliderRow
          label="温度 (Temperature)"
          heading={`温度 (Temperature): ${settings.temperature.toFixed(1)}`}
          min={0}
          max={2}
          step={0.1}
          value={settings.temperature}
          format={(v) => v.toFixed(1)}
          // Steps of 0.1 add up to binary fractions such as 0.30000000000000004; the stored value is the step's.
          onChange={(v) => setSettings({ temperature: Math.round(v * 10) / 10 })}
        />
        <Typography variant="caption" color="textSecondary">
          越低越确定，越高越有创意
        </Typography>
      </Box>
      <SliderRow
        label="最大 Token 数"
        heading={`最大 Token 数: ${settings.maxTokens}`}
        min={256}
        max={8192}
        step={256}
        value={settings.maxTokens}
        format={String}
        onChange={(maxTokens) => setSettings({ maxTokens })}
      />
      <SwitchRow
        label="流式输出"
        caption="逐字显示 AI 回复"
        checked={settings.streamEnabled}
        onChange={(streamEnabled) => setSettings({ streamEnabled })}
      />
      <SwitchRow
        label="附加当前文件代码"
        caption="发送消息时自动将当前编辑文件作为上下文"
        checked={settings.includeActiveFile}
        onChange={(includeActiveFile) => setSettings({ includeActiveFile })}
      />
      <HintBox>{STORAGE_NOTE}</HintBox>
    </>
  );
}

export function AiAssistantSection() {
  return (
    <Column>
      <SectionTitle
        title="AI 助手"
        description="配置 AI 对话功能，支持 OpenAI API 兼容协议（DeepSeek、智谱 GLM、OpenAI 等）。"
      />
      <ModelService />
      <CodeIndex />
      <Rules />
      <Skills />
      <Conversation />
    </Column>
  );
}

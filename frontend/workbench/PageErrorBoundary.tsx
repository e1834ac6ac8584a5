// An error while the page draws shows what went wrong and a way to start again, instead of a blank window.
// The panel uses no theme: it may be what failed. The editor's texts outlive the drawing, so the panel still
// asks about unsaved text (before its reload, and when the window is asked to close, whose question would
// otherwise wait for a dialog that is no longer drawn); should the editor's store fail too, the panel stays
// usable without the question.
import { Component, type CSSProperties, type ErrorInfo, type ReactNode } from 'react';
import { useEditorStore } from '../editor/editorStore';

interface State {
  error: Error | null;
}

function errorText(error: Error): string {
  return error.message || String(error);
}

// `reload` starts the page again (a stand-in in tests).
export function PageErrorPanel({ error, reload }: { error: Error; reload: () => void }) {
  return (
    <div
      role="alert"
      data-testid="page-error"
      style={{
        position: 'fixed',
        inset: 0,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        background: '#1e1e1e',
        color: '#cccccc',
        fontFamily: 'Inter, "Noto Sans SC", sans-serif',
      }}
    >
      <div style={{ maxWidth: 560, padding: 24, border: '1px solid #3c3c3c', borderRadius: 8, background: '#252526' }}>
        <div style={{ fontSize: 18, fontWeight: 600, marginBottom: 12 }}>出错了</div>
        <pre
          style={{
            margin: '0 0 16px',
            whiteSpace: 'pre-wrap',
            wordBreak: 'break-word',
            fontSize: 12,
            maxHeight: 240,
            overflow: 'auto',
            color: '#f48771',
          }}
        >
          {errorText(error)}
        </pre>
        <WithoutFailing fallback={<ReloadButton onClick={reload} />}>
          <QuestionOrReload reload={reload} />
        </WithoutFailing>
      </div>
    </div>
  );
}

const BUTTON: CSSProperties = {
  padding: '6px 16px',
  marginRight: 8,
  border: 'none',
  borderRadius: 4,
  background: '#3c3c3c',
  color: '#ffffff',
  cursor: 'pointer',
};
const MAIN_BUTTON: CSSProperties = { ...BUTTON, background: '#0e639c' };

// Reloading drops what the editor holds: it asks about unsaved text first, as leaving a project does.
async function reloadKeepingText(reload: () => void): Promise<void> {
  let leave = true;
  try {
    leave = await useEditorStore.getState().confirmLeavingTabs();
  } catch (e) {
    console.error('[App] 无法确认未保存的更改:', e);
  }
  if (leave) reload();
}

function ReloadButton({ onClick }: { onClick: () => void }) {
  return (
    <button type="button" onClick={onClick} style={MAIN_BUTTON}>
      重新加载
    </button>
  );
}

// The editor's open question ("保存" / "不保存" / "取消") in place of the reload button while it is asked.
function QuestionOrReload({ reload }: { reload: () => void }) {
  const files = useEditorStore((s) => s.question);
  const answer = useEditorStore((s) => s.answer);
  if (files === null) return <ReloadButton onClick={() => void reloadKeepingText(reload)} />;
  return (
    <div role="dialog" data-testid="unsaved-dialog">
      <div style={{ fontSize: 13 }}>以下文件的更改尚未保存，是否保存？</div>
      <ul style={{ margin: '8px 0 16px', paddingLeft: 20, fontSize: 12, maxHeight: 160, overflow: 'auto' }}>
        {files.map((file) => (
          <li key={file} data-testid="unsaved-file" style={{ wordBreak: 'break-all' }}>
            {file}
          </li>
        ))}
      </ul>
      <button type="button" autoFocus onClick={() => answer('save')} style={MAIN_BUTTON}>
        保存
      </button>
      <button type="button" onClick={() => answer('discard')} style={BUTTON}>
        不保存
      </button>
      <button type="button" onClick={() => answer('cancel')} style={BUTTON}>
        取消
      </button>
    </div>
  );
}

// Draws `fallback` instead of its children when they fail.
class WithoutFailing extends Component<{ children: ReactNode; fallback: ReactNode }, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  render() {
    return this.state.failed ? this.props.fallback : this.props.children;
  }
}

const reloadPage = () => window.location.reload();

export class PageErrorBoundary extends Component<{ children: ReactNode; reload?: () => void }, State> {
  state: State = { error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('[App] 页面绘制出错:', error, info.componentStack);
  }

  render() {
    return this.state.error ? (
      <PageErrorPanel error={this.state.error} reload={this.props.reload ?? reloadPage} />
    ) : (
      this.props.children
    );
  }
}

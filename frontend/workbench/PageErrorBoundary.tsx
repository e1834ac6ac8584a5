// An error while the page draws shows what went wrong and a way to start again, instead of a blank window.
// The panel uses no theme and no store: either may be what failed.
import { Component, type ErrorInfo, type ReactNode } from 'react';

interface State {
  error: Error | null;
}

function errorText(error: Error): string {
  return error.message || String(error);
}

export function PageErrorPanel({ error }: { error: Error }) {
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
        <button
          type="button"
          onClick={() => window.location.reload()}
          style={{
            padding: '6px 16px',
            border: 'none',
            borderRadius: 4,
            background: '#0e639c',
            color: '#ffffff',
            cursor: 'pointer',
          }}
        >
          重新加载
        </button>
      </div>
    </div>
  );
}

export class PageErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('[App] 页面绘制出错:', error, info.componentStack);
  }

  render() {
    return this.state.error ? <PageErrorPanel error={this.state.error} /> : this.props.children;
  }
}

import { startTransition } from 'react';
import { createRoot } from 'react-dom/client';
import { AppRoot } from './workbench/AppRoot';
import { PageErrorBoundary } from './workbench/PageErrorBoundary';
import { installDragRegions } from './base/dragRegion';
import './base/webFonts';

// The page offers its own menus; the web view's menu never shows.
document.addEventListener('contextmenu', (e) => e.preventDefault());
installDragRegions();

const root = document.getElementById('root');
if (root) {
  // Rendered as a transition, so the first render gives way to other work every few milliseconds instead of
  // holding the main thread until it is done: in WebKit the compiler worker's fetches pass through this thread.
  const reactRoot = createRoot(root);
  startTransition(() =>
    reactRoot.render(
      <PageErrorBoundary>
        <AppRoot />
      </PageErrorBoundary>,
    ),
  );
}

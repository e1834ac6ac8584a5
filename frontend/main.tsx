// First: the splash's faces are asked for before the libraries below run (see splashFonts.ts).
import './workbench/splashFonts';
import { createRoot } from 'react-dom/client';
import { AppRoot, startStartupReads } from './workbench/AppRoot';
import { PageErrorBoundary } from './workbench/PageErrorBoundary';
import { installDragRegions } from './base/dragRegion';
import './base/webFonts';

// The page offers its own menus; the web view's menu never shows.
document.addEventListener('contextmenu', (e) => e.preventDefault());
installDragRegions();
startStartupReads();

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <PageErrorBoundary>
      <AppRoot />
    </PageErrorBoundary>,
  );
}

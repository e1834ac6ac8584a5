import { createRoot } from 'react-dom/client';
import { AppRoot } from './shell/AppRoot';
import { installDragRegions } from './shell/dragRegion';
import { loadWebFonts } from './shell/webFonts';

// The page offers its own menus; the web view's menu never shows.
document.addEventListener('contextmenu', (e) => e.preventDefault());
installDragRegions();
loadWebFonts();

const root = document.getElementById('root');
if (root) createRoot(root).render(<AppRoot />);

// The page's text fonts, bundled with the page from the npm font packages (the build names each family as the
// page does: Inter, JetBrains Mono, Noto Sans Mono, Noto Sans SC). Each family comes as one variable font per
// character subset, so a face is loaded only when text needs it, every weight from the same file, and nothing
// is ever asked of a server outside the page's own.
import '@fontsource-variable/inter';
import '@fontsource-variable/jetbrains-mono';
import '@fontsource-variable/noto-sans-mono';
import '@fontsource-variable/noto-sans-sc';

// The text fonts come from the public web-font service. The style sheet is added after the page has started, so
// that an unreachable service (an offline machine) never holds up the first paint; until and unless the fonts
// arrive, the local faces of the page's font lists are used.
export const WEB_FONTS_URL =
  'https://fonts.googleapis.com/css2?family=JetBrains+Mono:wght@400;500;700&family=Inter:wght@300;400;500;600;700' +
  '&family=Noto+Sans+Mono:wght@400;500;700&family=Noto+Sans+SC:wght@300;400;500;600;700&display=swap';

export function loadWebFonts(): void {
  const link = document.createElement('link');
  link.rel = 'stylesheet';
  link.href = WEB_FONTS_URL;
  link.onerror = () => link.remove();
  document.head.appendChild(link);
}

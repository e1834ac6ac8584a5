import { hasHost, openUrl } from './host';

// The questionnaire's address: an outside form, the same for the welcome page, the reminder and the about page.
export const SURVEY_FORM_URL = 'https://forms.vexorin-ide.org/feedback';

// Opens an outside address with the system inside the host, or in a new browser window outside it. With
// `fallback`, an address the host's opener refuses opens in a new window of the page instead.
export function openExternalUrl(url: string, { fallback = false }: { fallback?: boolean } = {}): void {
  if (hasHost()) {
    openUrl(url).catch((e) => {
      console.error('[App] 打开链接失败:', e);
      if (fallback) window.open(url, '_blank', 'noopener');
    });
    return;
  }
  window.open(url, '_blank', 'noopener');
}

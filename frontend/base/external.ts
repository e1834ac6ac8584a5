import { hasHost, openUrl } from './host';

// The questionnaire's address: an outside form, the same for the welcome page, the reminder and the about page.
export const SURVEY_FORM_URL = 'https://forms.vexorin-ide.org/feedback';

// Opens an outside address with the system's browser through the host's opener; outside the host, or when the
// opener refuses or fails, in a new window of the page instead. Never reports an error to the caller: in the
// window a new window is itself handed to the system's browser by the host, or refused.
export function openExternalUrl(url: string): void {
  const inNewWindow = () => {
    try {
      window.open(url, '_blank', 'noopener');
    } catch {
      // Nothing more to try.
    }
  };
  if (!hasHost()) return inNewWindow();
  openUrl(url).catch((e) => {
    console.error('[App] 打开链接失败:', e);
    inNewWindow();
  });
}

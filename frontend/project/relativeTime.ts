// How long ago a recent project was opened, as the welcome page shows it.
const MINUTE = 60_000;

export function formatRelativeTime(stamp: string, now: number = Date.now()): string {
  const date = new Date(stamp);
  const elapsed = now - date.getTime();
  const minutes = Math.floor(elapsed / MINUTE);
  const hours = Math.floor(minutes / 60);
  const days = Math.floor(hours / 24);
  // A time in the future counts as just now; a text that is no time falls through to the locale's own text.
  if (minutes < 1) return '刚刚';
  if (minutes < 60) return `${minutes} 分钟前`;
  if (hours < 24) return `${hours} 小时前`;
  if (days === 1) return '昨天';
  if (days < 7) return `${days} 天前`;
  if (days < 30) return `${Math.floor(days / 7)} 周前`;
  return date.toLocaleDateString('zh-CN');
}

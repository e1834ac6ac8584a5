// Notifications: the visible toasts, the last 50 in a history, and the settings that govern them (in memory).
import { create } from 'zustand';
import { clamp } from './layoutStore';

export type NotificationType = 'info' | 'success' | 'warning' | 'error';

export interface AppNotification {
  id: string;
  type: NotificationType;
  title: string;
  message?: string;
  duration: number;
  createdAt: number;
}

export interface NotificationState {
  notifications: AppNotification[];
  history: AppNotification[];
  position: string;
  maxCount: number;
  defaultDuration: number;
  notifyOnSave: boolean;
  notifyOnAutoSave: boolean;
  notify(type: NotificationType, title: string, message?: string, duration?: number): string;
  dismiss(id: string): void;
  clearAll(): void;
  clearHistory(): void;
  setPosition(position: string): void;
  setMaxCount(n: number): void;
  setDefaultDuration(ms: number): void;
  setNotifyOnSave(value: boolean): void;
  setNotifyOnAutoSave(value: boolean): void;
}

export const HISTORY_LIMIT = 50;
let counter = 0;

export const useNotificationStore = create<NotificationState>()((set, get) => ({
  notifications: [],
  history: [],
  position: 'bottom-right',
  maxCount: 5,
  defaultDuration: 4000,
  notifyOnSave: true,
  notifyOnAutoSave: false,

  notify(type, title, message, duration) {
    const now = Date.now();
    counter += 1;
    const id = `notif-${now}-${counter}`;
    const record: AppNotification = {
      id,
      type,
      title,
      ...(message !== undefined ? { message } : {}),
      duration: duration ?? get().defaultDuration,
      createdAt: now,
    };
    set((s) => ({
      notifications: [...s.notifications, record].slice(-Math.max(1, s.maxCount)),
      history: [...s.history, record].slice(-HISTORY_LIMIT),
    }));
    if (record.duration > 0) setTimeout(() => get().dismiss(id), record.duration);
    return id;
  },
  dismiss(id) {
    if (!get().notifications.some((n) => n.id === id)) return;
    set((s) => ({ notifications: s.notifications.filter((n) => n.id !== id) }));
  },
  clearAll: () => set({ notifications: [] }),
  clearHistory: () => set({ history: [] }),
  setPosition: (position) => set({ position }),
  setMaxCount: (n) => set({ maxCount: clamp(Math.round(n), 1, 10) }),
  setDefaultDuration: (ms) => set({ defaultDuration: clamp(ms, 1000, 30000) }),
  setNotifyOnSave: (notifyOnSave) => set({ notifyOnSave }),
  setNotifyOnAutoSave: (notifyOnAutoSave) => set({ notifyOnAutoSave }),
}));

// Where the stack sits for a position text; an unknown text sits at the bottom centre.
export function stackPlacement(position: string): Record<string, number | string> {
  const vertical: Record<string, number> = position.startsWith('top') ? { top: 16 } : { bottom: 16 };
  if (position.endsWith('right')) return { ...vertical, right: 16 };
  if (position.endsWith('left')) return { ...vertical, left: 16 };
  return { ...vertical, left: '50%', transform: 'translateX(-50%)' };
}

const two = (n: number) => String(n).padStart(2, '0');
export function clockTime(ms: number): string {
  const d = new Date(ms);
  return `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`;
}

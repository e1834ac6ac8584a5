// Files in and out of the page through the web view itself: the system's file chooser for reading one file,
// and a download of an in-memory file for saving one, which the window answers with its save dialog and a
// browser with its own download.
import { useRef, type ReactNode } from 'react';

export function downloadTextFile(fileName: string, text: string, type = 'application/json'): void {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  // The download has taken the data once it started (also while a save dialog stays open); the address is let go
  // after that.
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

export function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (typeof reader.result === 'string' ? resolve(reader.result) : reject(new Error('empty')));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

// The system's file chooser for one file: `open()` shows it; `onFile` receives the chosen file, and nothing
// happens when the chooser is cancelled. Render `input` somewhere in the component.
export function useFilePicker(accept: string, onFile: (file: File) => void): { open(): void; input: ReactNode } {
  const ref = useRef<HTMLInputElement>(null);
  const input = (
    <input
      ref={ref}
      type="file"
      accept={accept}
      hidden
      onChange={(e) => {
        const file = e.target.files?.[0];
        // Cleared so that choosing the same file again is a change too.
        e.target.value = '';
        if (file) onFile(file);
      }}
    />
  );
  return { open: () => ref.current?.click(), input };
}

// The background picture, kept in the indexed database "vexorin-bg" because it is too large for local storage.
const DB_NAME = 'vexorin-bg';
const STORE = 'images';
const KEY = 'background';

export const BG_IMAGE_EVENT = 'bg-image-changed';

export function openBackgroundDb(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DB_NAME, 1);
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

function writeTransaction(run: (store: IDBObjectStore) => void): Promise<void> {
  return openBackgroundDb().then(
    (db) =>
      new Promise<void>((resolve, reject) => {
        const tx = db.transaction(STORE, 'readwrite');
        tx.oncomplete = () => {
          db.close();
          resolve();
        };
        tx.onerror = () => {
          db.close();
          reject(tx.error);
        };
        tx.onabort = () => {
          db.close();
          reject(tx.error);
        };
        run(tx.objectStore(STORE));
      }),
  );
}

export function saveBackgroundImage(dataUrl: string): Promise<void> {
  return writeTransaction((store) => store.put(dataUrl, KEY));
}

export function clearBackgroundImage(): Promise<void> {
  return writeTransaction((store) => store.delete(KEY));
}

export function loadBackgroundImage(): Promise<string | null> {
  return openBackgroundDb().then(
    (db) =>
      new Promise<string | null>((resolve, reject) => {
        const request = db.transaction(STORE, 'readonly').objectStore(STORE).get(KEY);
        request.onsuccess = () => {
          db.close();
          resolve(typeof request.result === 'string' ? request.result : null);
        };
        request.onerror = () => {
          db.close();
          reject(request.error);
        };
      }),
  );
}

// Tells the running page about a new picture (or null after a clear); sent after the database has finished.
export function announceBackgroundImage(dataUrl: string | null): void {
  window.dispatchEvent(new CustomEvent(BG_IMAGE_EVENT, { detail: dataUrl }));
}

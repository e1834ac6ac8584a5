// The background picture, kept in the indexed database "vexorin-bg" because it is too large for local storage.
const DB_NAME = 'vexorin-bg';
const STORE = 'images';
const KEY = 'background';

export const BG_IMAGE_EVENT = 'bg-image-changed';

function openAt(version: number | undefined): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = version === undefined ? indexedDB.open(DB_NAME) : indexedDB.open(DB_NAME, version);
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
    };
    request.onsuccess = () => {
      // A connection left open would hold up the upgrade that repairs the database elsewhere.
      request.result.onversionchange = () => request.result.close();
      resolve(request.result);
    };
    request.onerror = () => reject(request.error);
  });
}

// Opens the database at whatever version it has, creating it (version 1, with its store) when it does not exist.
// A database that exists without the store, as an empty one made by some other opener would, is upgraded to the
// next version and given the store, so the picture can always be saved.
export async function openBackgroundDb(): Promise<IDBDatabase> {
  const db = await openAt(undefined);
  if (db.objectStoreNames.contains(STORE)) return db;
  const next = db.version + 1;
  db.close();
  const repaired = await openAt(next);
  if (repaired.objectStoreNames.contains(STORE)) return repaired;
  repaired.close();
  throw new Error(`数据库 ${DB_NAME} 缺少 ${STORE}`);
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

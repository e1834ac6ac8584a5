// Resources a component or controller makes and must let go of together: listeners, timers, observers, editor
// objects. A `DisposableStore` takes each as it is made and disposes them all at once, the last made first, so a
// resource goes before the ones it was built on. Every disposal runs even when an earlier one throws; the first
// error is thrown again afterwards.

export interface Disposable {
  dispose(): void;
}

export function toDisposable(release: () => void): Disposable {
  let done = false;
  return {
    dispose() {
      if (done) return;
      done = true;
      release();
    },
  };
}

// A DOM listener that goes when disposed; the handler names the event type it expects.
export function listen<E extends Event>(target: EventTarget, type: string, handler: (e: E) => void): Disposable {
  const listener = handler as unknown as EventListener;
  target.addEventListener(type, listener);
  return toDisposable(() => target.removeEventListener(type, listener));
}

export class DisposableStore implements Disposable {
  private items: Disposable[] = [];
  private disposed = false;

  // Takes `item` and answers it; one added after the store was disposed is disposed at once.
  add<T extends Disposable>(item: T): T {
    if (this.disposed) item.dispose();
    else this.items.push(item);
    return item;
  }

  dispose(): void {
    this.disposed = true;
    const items = this.items.reverse();
    this.items = [];
    let failure: { error: unknown } | null = null;
    for (const item of items) {
      try {
        item.dispose();
      } catch (error) {
        failure ??= { error };
      }
    }
    if (failure) throw failure.error;
  }
}

// One resource at a time: setting another disposes the one held before.
export class DisposableSlot<T extends Disposable = Disposable> implements Disposable {
  private item: T | null = null;

  get value(): T | null {
    return this.item;
  }

  set value(next: T | null) {
    if (next === this.item) return;
    const old = this.item;
    this.item = next;
    old?.dispose();
  }

  dispose(): void {
    this.value = null;
  }
}

// Data that goes with a local-storage entry but is kept elsewhere: the assistant's API keys, for instance, sit in
// the system's credential store, not in "vexorin-ai". The store that owns such data registers how to remove it;
// the storage settings run that step whenever the user clears the entry, so clearing never leaves it behind.
type CleanupStep = () => Promise<void>;

const steps = new Map<string, CleanupStep>();

// Registers the step for `storageKey`, replacing an earlier one; the returned function unregisters it.
export function registerStoredEntryCleanup(storageKey: string, step: CleanupStep): () => void {
  steps.set(storageKey, step);
  return () => {
    if (steps.get(storageKey) === step) steps.delete(storageKey);
  };
}

// Runs the step registered for `storageKey`, if any; its failure is the caller's to report.
export async function runStoredEntryCleanup(storageKey: string): Promise<void> {
  await steps.get(storageKey)?.();
}

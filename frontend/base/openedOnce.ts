import { useState } from 'react';

// True from the first render in which `open` is true on. What is closed at start (a dialog, an overlay page) is
// then not mounted until it first opens, so its first render does not weigh on the page's first frame; once
// mounted it stays, so that its closing transition still plays and it opens again at once.
export function useOpenedOnce(open: boolean): boolean {
  const [opened, setOpened] = useState(open);
  if (open && !opened) setOpened(true);
  return opened || open;
}

// The shells a terminal can start, by the value the terminal settings store. The stored values are kept as they
// always were; each is labelled by what the native side starts for it (src/terminal's shell_command).
export const TERMINAL_SHELLS: Array<{ value: string; label: string }> = [
  { value: 'powershell', label: '默认 Shell（$SHELL）' },
  { value: 'cmd', label: 'sh（/bin/sh）' },
  { value: 'wsl', label: '登录 Shell（$SHELL -l）' },
  { value: 'gitbash', label: 'bash（bash --login -i）' },
];

// The labels as one sentence lists them: "甲、乙、丙或丁".
export const terminalShellList = (): string => {
  const labels = TERMINAL_SHELLS.map((s) => s.label);
  return `${labels.slice(0, -1).join('、')}或${labels[labels.length - 1]}`;
};

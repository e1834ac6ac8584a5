import { Box } from '@mui/material';
import { Fragment } from 'react';

// "F3 / Shift + F3" → [["F3"], ["Shift", "F3"]]. A "/" is the slash key, not a separator, where it follows a
// "+" ("Ctrl + /"); elsewhere it separates alternatives ("Alt + ↑/↓", "Ctrl + = / -").
export function splitKeyCaps(keys: string): string[][] {
  const alternatives: string[] = [];
  let start = 0;
  for (let i = 0; i < keys.length; i++) {
    if (keys[i] !== '/') continue;
    if (keys.slice(0, i).trimEnd().endsWith('+')) continue;
    alternatives.push(keys.slice(start, i));
    start = i + 1;
  }
  alternatives.push(keys.slice(start));
  return alternatives.map((alt) => alt.trim().split(/\s*\+\s*/));
}

const separator = (text: string, fontSize: string) => (
  <Box component="span" aria-hidden sx={{ fontSize, color: 'text.disabled', mx: '1px' }}>
    {text}
  </Box>
);

export function KeyCaps({ keys }: { keys: string }) {
  return (
    <Box
      component="span"
      aria-label={keys}
      sx={{ display: 'inline-flex', flexWrap: 'wrap', alignItems: 'center', gap: '2px', justifyContent: 'flex-end' }}
    >
      {splitKeyCaps(keys).map((alternative, i) => (
        <Fragment key={i}>
          {i > 0 && separator('/', '0.65rem')}
          {alternative.map((key, j) => (
            <Fragment key={j}>
              {j > 0 && separator('+', '0.6rem')}
              <Box
                component="kbd"
                sx={{
                  display: 'inline-flex',
                  alignItems: 'center',
                  height: 18,
                  px: '3px',
                  borderRadius: '3px',
                  bgcolor: 'action.selected',
                  fontSize: '0.65rem',
                  fontFamily: "'JetBrains Mono', 'Noto Sans Mono', monospace",
                }}
              >
                {key}
              </Box>
            </Fragment>
          ))}
        </Fragment>
      ))}
    </Box>
  );
}
